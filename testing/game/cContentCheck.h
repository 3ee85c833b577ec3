#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

/*
===============================================================================

    cContentCheck

    Walks what the game reads from a content folder and finds every name
    with the game's own readers, never by searching bytes:

      - level scripts (cScriptImage): every node's actions that set the
        grid data path, the grid assets path, the light map and the next
        tutorial's script (which is walked in turn);
      - the grids they name (cGridImage): each cell's scene, or with an
        assets path its collision scene (cLevel's names), and the
        collision text beside it (cCollisionShapeSet's name);
      - the level's asset scene and its light map (cLevel's names; the
        animated part only when there is one);
      - the asset table's rows (cAssetTable::ROWS) and the clip list of
        every row whose scene loads as a character (cAssetEntry).

    Each name must resolve through the engine's file layer (PPathResolver:
    a component missing as written is matched without regard to case) to
    a file, and no folder on its way may hold two entries that differ only
    in letter case, since which of them a name finds would then depend on
    their byte order. A problem is kept with the file that named the path.

    The script and grid reads go through the game's file device rooted at
    the folder. CheckAssetTable loads the character rows' scenes: the
    engine must be running and the working folder must be the content
    folder, as for the game.

        cContentCheck check(contentFolder);
        check.CheckScript("Assets/GameData/Levels/Scripts/ui_level9.bin", "the start-up group");
        check.CheckAssetTable();
        for (const cContentCheck::cProblem& problem : check.GetProblems()) {
            ADD_FAILURE() << problem.Describe();
        }

===============================================================================
*/
class cContentCheck {
public:
    struct cProblem {
        std::string path;                       // as it was named
        std::string namedBy;                    // the file (or the part of the game) that named it
        std::string what;

        std::string Describe() const { return namedBy + " names " + path + ": " + what; }
    };

    explicit cContentCheck(std::string root);

    // A level script and what it names; each script is walked once.
    void CheckScript(const std::string& path, const std::string& namedBy);
    void CheckAssetTable();

    const std::vector<cProblem>& GetProblems() const { return mProblems; }
    // The distinct files found, by their resolved path below the folder.
    const std::set<std::string>& GetFilesFound() const { return mFound; }

private:
    enum eNeed { REQUIRED, WHEN_PRESENT };

    // True when the path names a file; a missing required file or a case clash on the way is a problem.
    bool Check(const std::string& path, const std::string& namedBy, eNeed need);
    // Reads a file through the game's file device; false (and a problem) when it cannot be read.
    bool Read(const std::string& path, const std::string& namedBy, size_t capacity, std::vector<uint32_t>* buffer,
              size_t* size);
    void CheckGrid(const std::string& path, const std::string& assets, const std::string& namedBy);
    void CheckLevelAssets(const std::string& assets, const std::string& lightMap, const std::string& namedBy);
    void AddProblem(const std::string& path, const std::string& namedBy, const std::string& what);
    const std::vector<std::string>& ListFolder(const std::string& folder);

    std::string mRoot;
    std::set<std::string> mWalked;              // scripts, grids with their assets path, asset scenes
    std::set<std::string> mReported;
    std::set<std::string> mFound;
    std::map<std::string, std::vector<std::string>> mFolders;
    std::vector<cProblem> mProblems;
};

/*
 * Follows the file names that scripts, grids and the asset table contain, and collects a problem
 * for each file that is missing, badly named or damaged. A script leads to grids, level assets and
 * further scripts, and a grid leads to the scenes of its cells; each of these names goes through
 * Check, which compares it with the folders on disk and then asks the engine's path resolver. The
 * sets of walked items, listed folders and reported problems are kept in the object, so repeated
 * names cost little and are reported once per place that names them.
 */
#include "testing/game/cContentCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/core/database/PSceneLoader.h"
#include "engine/core/streams/PPathResolver.h"
#include "game/core/assets/cAssetEntry.h"
#include "game/core/assets/cAssetPath.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/level/cCollisionShapeSet.h"
#include "game/core/level/cGridImage.h"
#include "game/core/level/cLevel.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

namespace {

constexpr uint32_t CHARACTER_LOAD_CLASS = 1;
constexpr size_t SCENE_ENDING = 8;              // ".vrdx.gz", which the clip list's name replaces by ".txt"

// Folds only the letters a to z; other bytes, such as those of accented letters, must be equal.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        x = x >= 'a' && x <= 'z' ? (char)(x - 'a' + 'A') : x;
        y = y >= 'a' && y <= 'z' ? (char)(y - 'a' + 'A') : y;
        if (x != y) {
            return false;
        }
    }
    return true;
}

// A path named as "NONE" (or not at all) names no file.
bool NamesNothing(const std::string& path) { return path.empty() || path == "NONE"; }

// Keeps the order in which the values were first seen.
void AddOnce(std::vector<std::string>* values, std::string value) {
    if (std::find(values->begin(), values->end(), value) == values->end()) {
        values->push_back(std::move(value));
    }
}

} // namespace

// Check puts one slash after the root and later cuts root length plus one from the resolved path,
// so trailing slashes are dropped: "/data//" becomes "/data". A lone "/" stays.
cContentCheck::cContentCheck(std::string root) : mRoot(std::move(root)) {
    while (mRoot.size() > 1 && mRoot.back() == '/') {
        mRoot.pop_back();
    }
}

// The same problem of the same path is listed again only when another file or row names it.
void cContentCheck::AddProblem(const std::string& path, const std::string& namedBy, const std::string& what) {
    if (mReported.insert(namedBy + '\n' + path + '\n' + what).second) {
        mProblems.push_back({path, namedBy, what});
    }
}

// Each folder is read from disk once, so later changes on disk are not seen. A folder that cannot
// be opened yields an empty list, which is remembered as well.
const std::vector<std::string>& cContentCheck::ListFolder(const std::string& folder) {
    auto [it, added] = mFolders.try_emplace(folder);
    if (added) {
        std::error_code failure;
        for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
            it->second.push_back(entry.path().filename().string());
        }
        std::sort(it->second.begin(), it->second.end());
    }
    return it->second;
}

// Answers true only for a regular file that the engine's resolver finds. A malformed name or an
// ambiguous folder is a problem whatever the need; plain absence is one only for REQUIRED.
bool cContentCheck::Check(const std::string& path, const std::string& namedBy, eNeed need) {
    const std::string name = cAssetPath::WithoutScheme(path.c_str());
    std::vector<char> normalised(name.size() + 1);
    if (VRDX::PPathResolver::normalize(name.c_str(), normalised.data(), normalised.size()) != VRDX::PE_NO_ERROR ||
        !cAssetPath::IsContentPath(normalised.data())) {
        AddProblem(path, namedBy, "names no file below the content folder");
        return false;
    }

    // Every folder on the way: two entries that differ only in case make the match depend on their order.
    std::string folder = mRoot;
    const std::string relative = normalised.data();
    // For "a/b" the components are "a" (start 0, end 1) and "b" (start 2, end 3); start then
    // becomes 4, past the size of 3, and the loop ends.
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find('/', start);
        end = end == std::string::npos ? relative.size() : end;
        const std::string component = relative.substr(start, end - start);
        std::vector<std::string> matches;
        for (const std::string& entry : ListFolder(folder)) {
            if (SameIgnoringCase(entry, component)) {
                matches.push_back(entry);
            }
        }
        if (matches.size() > 1) {
            std::string names;
            for (const std::string& match : matches) {
                names += (names.empty() ? "" : " and ") + match;
            }
            AddProblem(path, namedBy, "its folder holds " + names + ", which differ only in letter case");
            return false;
        }
        // Not reported here: the resolver below has the last word, and need decides whether
        // absence matters.
        if (matches.empty()) {
            break;
        }
        // Goes on with the spelling found on disk, so that the next folder can be listed even
        // where the name differs in case.
        folder += "/" + matches[0];
        start = end + 1;
    }

    // The engine's own answer.
    const std::string full = mRoot + "/" + relative;
    // A folder of the right name does not count as found, hence the test for a regular file.
    std::vector<char> resolved(full.size() + 1);
    struct stat status = {};
    const bool found = VRDX::PPathResolver::resolve(full.c_str(), resolved.data(), resolved.size()) ==
                           VRDX::PE_NO_ERROR &&
                       stat(resolved.data(), &status) == 0 && S_ISREG(status.st_mode);
    if (!found) {
        if (need == REQUIRED) {
            AddProblem(path, namedBy, "missing");
        }
        return false;
    }
    // Stored relative to the root and as the resolver spelled it: with root "/c", "/c/a.txt" is
    // cut at 3 and gives "a.txt".
    mFound.insert(std::string(resolved.data()).substr(mRoot.size() + 1));
    return true;
}

// Fills buffer with the file and sets size to its length in bytes; on failure a problem is added
// and size is left alone.
bool cContentCheck::Read(const std::string& path, const std::string& namedBy, size_t capacity,
                         std::vector<uint32_t>* buffer, size_t* size) {
    cTkPCFileDevice device;
    const std::string root = mRoot + "/";
    // Whole words keep the data aligned for the images read from it. The extra one covers the
    // division's remainder: a capacity of 10 gives 3 words, 12 bytes.
    buffer->assign(capacity / sizeof(uint32_t) + 1, 0);
    const int32_t read = device.SetRootPath(root.c_str())
                             ? device.Read(path.c_str(), buffer->data(), nullptr, capacity)
                             : -1;
    if (read < 0) {
        AddProblem(path, namedBy, join("cannot be read whole (larger than ", capacity, " bytes?)"));
        return false;
    }
    *size = (size_t)read;
    return true;
}

// The path is entered in mWalked before the script is read, so scripts that name each other in a
// ring do not recurse forever.
void cContentCheck::CheckScript(const std::string& path, const std::string& namedBy) {
    if (!mWalked.insert("script\n" + path).second || !Check(path, namedBy, REQUIRED)) {
        return;
    }
    std::vector<uint32_t> buffer;
    size_t size = 0;
    if (!Read(path, namedBy, cScriptImage::MAX_SIZE, &buffer, &size)) {
        return;
    }
    // Damage ends the walk here, before any node is followed. That is why the answer of the later
    // Read is not looked at.
    const cScriptImage::cProblem damage = cScriptImage::Check(buffer.data(), size);
    if (damage.what != nullptr) {
        AddProblem(path, namedBy, std::string("a damaged script: ") + damage.what);
        return;
    }
    cScriptImage image;
    (void)image.Read(buffer.data(), size, path.c_str());

    // Every node, whichever way its branches go: a path set only on one side is read in some game.
    std::vector<std::string> grids;
    std::vector<std::string> assets;
    std::vector<std::string> lightMaps;
    std::vector<std::string> scripts;
    // Pairs each tweakable's name with the list that gathers its values; only string actions on
    // these four are collected.
    const std::pair<const char*, std::vector<std::string>*> named[] = {
        {tweak::sGridDataPath.GetName(), &grids},
        {tweak::sGridAssetsPath.GetName(), &assets},
        {tweak::acLightMapFile.GetName(), &lightMaps},
        {tweak::acNextTutorialScript.GetName(), &scripts},
    };
    // A stack of nodes still to visit instead of recursion, so deep nesting does not use up the
    // call stack.
    std::vector<const cScriptNode*> nodes = {&image.GetRoot()};
    while (!nodes.empty()) {
        const cScriptNode* node = nodes.back();
        nodes.pop_back();
        const cScriptAction* actions = node->GetActions();
        for (int32_t i = 0; actions != nullptr && i < node->actionCount; ++i) {
            const cScriptAction& action = actions[i];
            if (action.operation != SCRIPT_OP_STRING) {
                continue;
            }
            const std::string name(action.name, action.NameLength());
            for (const auto& [tweakable, values] : named) {
                if (name == tweakable) {
                    AddOnce(values, std::string(action.string, action.StringLength()));
                }
            }
        }
        const cScriptBranch* branches = node->GetBranches();
        for (int32_t i = 0; branches != nullptr && i < node->branchCount; ++i) {
            for (const cScriptNode* next : {branches[i].GetThen(), branches[i].GetElse()}) {
                if (next != nullptr) {
                    nodes.push_back(next);
                }
            }
        }
    }

    // A script that never sets a path leaves the tweakable's default in force, so the default is
    // what gets checked. Grids have no such fallback: without one, only the level assets are
    // checked.
    if (assets.empty()) {
        assets.push_back(tweak::sGridAssetsPath.GetStringDefault());
    }
    if (lightMaps.empty()) {
        lightMaps.push_back(tweak::acLightMapFile.GetStringDefault());
    }
    // The walk does not record which values were set together, so every combination is tried: two
    // grids and two asset paths make four grid checks.
    for (const std::string& grid : grids) {
        for (const std::string& asset : assets) {
            CheckGrid(grid, asset, path);
        }
    }
    for (const std::string& asset : assets) {
        for (const std::string& lightMap : lightMaps) {
            CheckLevelAssets(asset, lightMap, path);
        }
    }
    for (const std::string& script : scripts) {
        if (!script.empty()) {
            CheckScript(script, path);
        }
    }
}

// "NONE" is dropped before anything is recorded or reported. The key includes the assets path
// because the same grid names other scenes under another one.
void cContentCheck::CheckGrid(const std::string& path, const std::string& assets, const std::string& namedBy) {
    if (NamesNothing(path) || !mWalked.insert("grid\n" + path + '\n' + assets).second ||
        !Check(path, namedBy, REQUIRED)) {
        return;
    }
    std::vector<uint32_t> buffer;
    size_t size = 0;
    if (!Read(path, namedBy, cGridImage::MAX_SIZE, &buffer, &size)) {
        return;
    }
    const cGridImage::cProblem damage = cGridImage::Check(buffer.data(), size);
    if (damage.what != nullptr) {
        AddProblem(path, namedBy, std::string("a damaged grid: ") + damage.what);
        return;
    }
    cGridImage grid;
    (void)grid.Read(buffer.data(), size, path.c_str());
    for (int32_t cell = 0; cell < grid.GetCellCount(); ++cell) {
        const char* named = grid.GetCellName(cell);
        if (named == nullptr || named[0] == 0) {
            continue;
        }
        char scene[cAssetEntry::PATH_SIZE];
        // The name is built in a buffer of fixed size; one that does not fit is reported against
        // the grid, and the other cells are still checked.
        if (!cLevel::MakeCellSceneName(named, assets.c_str(), scene)) {
            AddProblem(named, path, "names no file (too long)");
            continue;
        }
        // The collision text is looked for only beside a scene that exists, so a missing scene
        // gives one problem, not two.
        if (Check(scene, path, REQUIRED)) {
            char text[cAssetEntry::PATH_SIZE];
            if (cCollisionShapeSet::MakeTextName(scene, text)) {
                (void)Check(text, path, REQUIRED);
            }
        }
    }
}

// Derives the animated scene and the light map from the asset scene's name. Where no name can be
// made, the check in question is left out without a problem.
void cContentCheck::CheckLevelAssets(const std::string& assets, const std::string& lightMap,
                                     const std::string& namedBy) {
    char scene[cAssetEntry::PATH_SIZE];
    if (!mWalked.insert("assets\n" + assets + '\n' + lightMap).second ||
        !cLevel::MakeAssetSceneName(assets.c_str(), scene)) {
        return;
    }
    (void)Check(scene, namedBy, REQUIRED);
    char name[cAssetEntry::PATH_SIZE];
    if (cLevel::MakeAnimSceneName(scene, name)) {
        (void)Check(name, namedBy, WHEN_PRESENT);    // the animated part, when the level has one
    }
    if (cLevel::MakeLightMapName(scene, lightMap.c_str(), name)) {
        (void)Check(name, namedBy, REQUIRED);
    }
}

// Row 0 is passed over. Each other row's file is checked, and rows of the character class are also
// loaded to learn whether a clip list must exist.
void cContentCheck::CheckAssetTable() {
    for (int32_t id = 1; id < cAssetTable::ROW_COUNT; ++id) {
        const cAssetTable::cRow& row = cAssetTable::ROWS[id];
        const std::string namedBy = join("asset row ", id);
        char path[cAssetEntry::PATH_SIZE];
        if (!cAssetPath::Format(path, "%s", row.path)) {
            AddProblem(row.path, namedBy, "names no file (too long)");
            continue;
        }
        cAssetPath::Normalise(path);            // as the table's load hands it to the engine
        if (!Check(path, namedBy, REQUIRED) || row.loadClass != CHARACTER_LOAD_CLASS) {
            continue;
        }
        // A character's pool reads the clip list beside its scene.
        cAssetEntry entry;
        // The load class alone does not settle it: the scene has to load and really contain a
        // character.
        entry.Clear();
        const bool character = entry.Load(path, true) && entry.character != 0;
        // Unloaded whether or not a character was found, so scenes do not pile up over the table.
        // The answer was taken from the entry beforehand.
        if (entry.database != 0) {
            (void)VRDX::unloadDatabaseAndDependencies(entry.database);
        }
        const size_t length = std::strlen(path);
        // The length test keeps the subtraction below from wrapping around. "a/hero.vrdx.gz" has
        // 14 characters, so the first 6 remain and the list is "a/hero.txt".
        if (!character || length < SCENE_ENDING) {
            continue;
        }
        (void)Check(std::string(path, length - SCENE_ENDING) + ".txt", namedBy, REQUIRED);
    }
}

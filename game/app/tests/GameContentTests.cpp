#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/registration/PEngineRuntime.h"
#include "game/core/screens/cScreenGroups.h"
#include "game/ui/frontend/cSelectionScreen.h"
#include "testing/game/cContentCheck.h"
#include "testing/streams/TempFolder.h"
#include "tools/content/game/GridWriter/GridWriter.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

using namespace VRDX;

namespace {

const char* const SCRIPTS = "Assets/GameData/Levels/Scripts";

std::vector<std::string> Describe(const cContentCheck& check) {
    std::vector<std::string> problems;
    for (const cContentCheck::cProblem& problem : check.GetProblems()) {
        problems.push_back(problem.Describe());
    }
    return problems;
}

// Every file the game names in the demo content, from the scripts its screens load (the level selection's four
// tables among them, and every other script of the scripts folder) and from the asset table, is there and found
// without a case clash; the walk reaches every kind of file.
TEST(GameContent, EveryFileTheGameNamesIsFound) {
    char oldFolder[4096] = {};
    ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
    ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);      // the asset rows load from the working folder, as in the game
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);

    cContentCheck check(VRDX_CONTENT_DIR);
    check.CheckScript(cStartupGroup::MENU_LEVEL_PATH, "the start-up group");
    check.CheckScript(cFrontEndGroup::MENU_LEVEL_PATH, "the front-end group");
    const struct {
        const cLevelRecord* records;
        int32_t count;
        const char* name;
    } tables[] = {
        {cLevelTables::LEVELS, cLevelTables::LEVEL_ENTRIES, "the level selection"},
        {cLevelTables::CHALLENGES, cLevelTables::CHALLENGE_COUNT, "the challenge selection"},
        {cLevelTables::COOP, cLevelTables::LEVEL_ENTRIES, "the co-operative selection"},
        {cLevelTables::VERSUS, cLevelTables::VERSUS_ENTRIES, "the versus selection"},
    };
    for (const auto& table : tables) {
        for (int32_t i = 0; i < table.count; ++i) {
            check.CheckScript(table.records[i].scriptPath, table.name);
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VRDX_CONTENT_DIR) + "/" + SCRIPTS)) {
        check.CheckScript(std::string(SCRIPTS) + "/" + entry.path().filename().string(), "the scripts folder");
    }
    check.CheckAssetTable();
    engine.stop();
    ASSERT_EQ(chdir(oldFolder), 0);

    EXPECT_EQ(Describe(check), std::vector<std::string>{});
    const char* const reached[] = {
        "Assets/GameData/Levels/Scripts/Tutorial_2.bin",            // through the first tutorial's next script
        "Assets/GameData/Levels/Scripts/Level12_survival.bin",      // the level tables' last entries
        "Assets/GameData/Levels/Scripts/coop12_survival.bin",
        "Assets/GameData/Levels/Scripts/versus12_survival.bin",
        "Assets/GameData/Levels/Scripts/challenge22.bin",
        "Assets/GameData/Levels/MENU9/MENU9.grd",
        "Assets/GameData/Levels/ARENA1/ARENA1_WALL_COLLISION.vrdx.gz",
        "Assets/GameData/Levels/ARENA1/ARENA1_WALL_COLLISION.TXT",
        "Assets/GameData/Levels/MENU1/MENU1",                       // the asset scene
        "Assets/GameData/Levels/MENU1/MENU1.TGA",
        "Assets/GameData/Characters/zombies/zombies.vrdx.gz",
        "Assets/GameData/Characters/zombies/zombies.txt",           // a character's clip list
    };
    for (const char* file : reached) {
        EXPECT_EQ(check.GetFilesFound().count(file), 1u) << file;
    }
    EXPECT_GT(check.GetFilesFound().size(), 150u);
}

// A script that names one grid in lower case and a missing one in a branch; the grid names one scene with
// backslashes and another whose folder holds two spellings of it. The names that resolve pass; the missing
// grid and the case clash are each reported with the file that named them.
TEST(GameContent, MissingFilesAndCaseClashesAreReportedWithTheirNamer) {
    Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string level = "Assets/GameData/Levels/BROKEN/";
    Tools::GridWriter grid(2, 1);
    grid.cell(0, 0).scene = level + "FLOOR.vrdx";
    grid.cell(1, 0).scene = "assets\\gamedata\\levels\\broken\\wall.vrdx";
    ASSERT_TRUE(grid.write(folder.path + "/" + level + "BROKEN.grd"));
    for (const char* file : {"FLOOR.vrdx", "floor.vrdx", "FLOOR_COLLISION.TXT", "WALL.vrdx", "WALL_COLLISION.TXT"}) {
        folder.write(level + file, "x");
    }
    Tools::ScriptWriter script;
    script.setString(0, "sGridDataPath", "assets/gamedata/levels/broken/broken.grd");
    const int branch = script.branchTo(0, Tools::ScriptWriter::Branch::atLevelStart());
    script.setString(branch, "sGridDataPath", "Assets/GameData/Levels/GONE/GONE.grd");
    ASSERT_TRUE(script.write(folder.path + "/" + SCRIPTS + "/Test.bin"));

    cContentCheck check(folder.path);
    check.CheckScript(std::string(SCRIPTS) + "/test.bin", "the title");
    const std::vector<std::string> expected = {
        "assets/gamedata/levels/broken/broken.grd names ASSETS/GAMEDATA/LEVELS/BROKEN/FLOOR.VRDX: its folder holds "
        "FLOOR.vrdx and floor.vrdx, which differ only in letter case",
        "Assets/GameData/Levels/Scripts/test.bin names Assets/GameData/Levels/GONE/GONE.grd: missing",
    };
    EXPECT_EQ(Describe(check), expected);
    for (const char* file : {"Assets/GameData/Levels/Scripts/Test.bin", "Assets/GameData/Levels/BROKEN/BROKEN.grd",
                             "Assets/GameData/Levels/BROKEN/WALL.vrdx",
                             "Assets/GameData/Levels/BROKEN/WALL_COLLISION.TXT"}) {
        EXPECT_EQ(check.GetFilesFound().count(file), 1u) << file;
    }
}

// The file layer matches a missing name without regard to case, so two content paths that differ only in case
// would make the file read depend on the folder's order.
TEST(GameContent, NoTwoPathsDifferOnlyInCase) {
    std::map<std::string, std::string> seen;
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VRDX_CONTENT_DIR)) {
        const std::string path = entry.path().lexically_relative(VRDX_CONTENT_DIR).string();
        std::string folded = path;
        for (char& c : folded) {
            c = (char)std::tolower((unsigned char)c);
        }
        const auto [it, added] = seen.emplace(folded, path);
        EXPECT_TRUE(added) << path << " and " << it->second;
        files++;
    }
    EXPECT_GT(files, 100u);
}

} // namespace

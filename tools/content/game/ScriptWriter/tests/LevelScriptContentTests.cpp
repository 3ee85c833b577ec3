#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/core/level/script/cLevelScript.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/level/script/cScriptWalk.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/ui/cUITweakables.h"
#include "game/world/effects/cPickupTweakables.h"
#include "testing/SeedCorpus.h"
#include "tools/content/game/GridWriter/Arenas.h"
#include "tools/content/game/ScriptWriter/LevelScripts.h"
#include "tools/content/game/tests/LoadedContent.h"

using VRDX::Tools::LevelScripts;
using VRDX::Tools::ScriptWriter;

namespace {

// A generated script read as the world reads it: through the file device into a 409,600-byte buffer.
typedef VRDX::Testing::LoadedContent<cScriptImage> LoadedScript;

// The core's and the user interface's tweakables (a script may set the HUD's switches too), registered afresh,
// at their defaults and unlocked.
std::unique_ptr<cTweakableRegistry> FreshTweakables() {
    auto registry = std::make_unique<cTweakableRegistry>();
    EXPECT_TRUE(RegisterCoreTweakables(*registry));
    EXPECT_TRUE(RegisterUITweakables(*registry));
    // ----- The pick-ups' (a level's own pick-up life).
    EXPECT_TRUE(RegisterPickupTweakables(*registry));
    // -----
    for (int i = 0; i < CORE_TWEAKABLE_COUNT; ++i) {
        CORE_TWEAKABLES[i]->Reset();
        CORE_TWEAKABLES[i]->SetLocked(false);
    }
    for (int i = 0; i < UI_TWEAKABLE_COUNT; ++i) {
        UI_TWEAKABLES[i]->Reset();
        UI_TWEAKABLES[i]->SetLocked(false);
    }
    return registry;
}

// A script of the content read and run to its level start over fresh tweakables; nothing runs when the file
// could not be read (the caller asserts `script.read`).
struct StartedScript {
    explicit StartedScript(const std::string& path) : script(path) {
        if (script.read) {
            walker.SetRoot(script.image.GetRoot());
            walker.RunLevelStart();
        }
    }
    std::unique_ptr<cTweakableRegistry> registry = FreshTweakables();
    LoadedScript script;
    cLevelScript walker{registry.get()};
};

// A spawning manager's walk: the records of one kind, branches keyed by depth.
struct SpawnWalk {
    SpawnWalk(int32_t kind, int32_t value) : kind(kind), value(value) {}
    int32_t kind;
    int32_t value;
    uint32_t mask = 0;
    std::vector<cSpawnRecord> started;

    void VisitNode(const cScriptNode& node, int32_t) {
        for (int32_t i = 0; i < node.spawnCount; ++i) {
            if (node.GetSpawns()[i].kind == kind) {
                started.push_back(node.GetSpawns()[i]);
            }
        }
    }
    bool TestBranch(const cScriptBranch& branch, int32_t, int32_t depth) {
        return TestScriptBranch(branch, ScriptBranchBit(depth), SCRIPT_WALK_NOTIFY, mask, value,
                                [] { return (int32_t)0; });
    }
};

// Every node, every record (a walk that takes every then-node; the writer's scripts have no else-nodes).
struct EveryNode {
    std::vector<const cScriptNode*> nodes;
    void VisitNode(const cScriptNode& node, int32_t) { nodes.push_back(&node); }
    bool TestBranch(const cScriptBranch&, int32_t, int32_t) { return true; }
};

TEST(LevelScriptContentTest, EveryScriptIsWrittenAsTheWriterMakesItAndReadsSound) {
    const auto scripts = LevelScripts::all();
    ASSERT_EQ(scripts.size(), 165u);          // 17 tuned ones (8 tutorials) and 148 the level selection names
    auto registry = FreshTweakables();
    for (const auto& [name, writer] : scripts) {
        SCOPED_TRACE(name);
        const std::string path = std::string(LevelScripts::FOLDER) + "/" + name;
        std::ifstream in(std::string(VRDX_CONTENT_DIR) + "/" + path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, writer.bytes());
        EXPECT_EQ(bytes.size() % 4, 0u);

        LoadedScript script(path);
        ASSERT_TRUE(script.read);
        EveryNode walk;
        WalkScriptTree(script.image.GetRoot(), walk);
        EXPECT_EQ((int)walk.nodes.size(), writer.nodeCount());
        for (const cScriptNode* node : walk.nodes) {
            for (int32_t i = 0; i < node->actionCount; ++i) {
                const cScriptAction& action = node->GetActions()[i];
                EXPECT_NE(registry->Find(action.name), nullptr) << action.name;    // the core's, HUD's, pick-ups'
                EXPECT_NE(GetScriptName(SCRIPT_LIST_OPERATION, action.operation), nullptr);
            }
            for (int32_t i = 0; i < node->spawnCount; ++i) {
                const cSpawnRecord& spawn = node->GetSpawns()[i];
                EXPECT_NE(GetScriptName(SCRIPT_LIST_RECORD_KIND, spawn.kind), nullptr);
                EXPECT_NE(GetScriptName(SCRIPT_LIST_ZOMBIE_KIND, spawn.zombieKind), nullptr);
                EXPECT_NE(GetScriptName(SCRIPT_LIST_DIFFICULTY, spawn.difficulty), nullptr);
                EXPECT_TRUE(spawn.placement >= 0 && spawn.placement <= SCRIPT_PLACE_SPAWN_POINT);
                EXPECT_TRUE(spawn.spawnPoint >= -1 && spawn.spawnPoint < 150);
                EXPECT_GE(spawn.count, 1);
            }
        }
    }
}

// The level-start walk of each script sets and locks its level's settings.
TEST(LevelScriptContentTest, LevelStartSetsEachLevelsSettings) {
    struct Row {
        const char* file;
        const char* grid;
        const char* music;
        int32_t players;
        int32_t gameplayMode;
        float maxPlayTime;
        bool defence;
        int32_t survival;
        bool challenge;
        bool tutorial;
        int32_t gold;                           // 0: a menu level, no medals
    };
    const char* ARENA1 = "Assets/GameData/Levels/ARENA1/ARENA1.grd";
    const Row rows[] = {
        {"ui_level9.bin", "Assets/GameData/Levels/MENU9/MENU9.grd", "Track1", 1, 0, 0.0f, false, 0, false, false, 0},
        {"ui_level1.bin", "Assets/GameData/Levels/MENU1/MENU1.grd", "Track1", 1, 0, 0.0f, false, 0, false, false, 0},
        {"Level1_free.bin", ARENA1, "Track2", 1, 0, 0.0f, false, 0, false, false, 15000},
        {"Level1_timed.bin", ARENA1, "Track3", 1, 0, 15.0f, false, 0, false, false, 15000},
        {"Level1_defense.bin", ARENA1, "Track4", 1, 0, 0.0f, true, 0, false, false, 15000},
        {"Level1_survival.bin", ARENA1, "Track2", 1, 0, 0.0f, false, 1, false, false, 15000},
        {"coop1_free.bin", ARENA1, "Track2", 2, 1, 0.0f, false, 0, false, false, 15000},
        {"versus1_free.bin", ARENA1, "Track5", 2, 2, 0.0f, false, 0, false, false, 15000},
        {"challenge1.bin", ARENA1, "Track6", 1, 0, 120.0f, false, 0, true, false, 15000},
        {"Tutorial_1.bin", ARENA1, "Track1", 1, 0, 0.0f, false, 0, false, true, 15000},
        {"Tutorial_2.bin", ARENA1, "Track1", 1, 0, 0.0f, false, 0, false, true, 15000},
        // Copies of the templates with medal scores of their own (gold three times bronze).
        {"test_level.bin", ARENA1, "Track2", 1, 0, 0.0f, false, 0, false, false, 12000},
        {"Level12_survival.bin", ARENA1, "Track2", 1, 0, 0.0f, false, 1, false, false, 31125},
        {"coop7_defense.bin", ARENA1, "Track4", 2, 1, 0.0f, true, 0, false, false, 83250},
        {"versus3_timed.bin", ARENA1, "Track5", 2, 2, 15.0f, false, 0, false, false, 136875},
        {"versus12_survival.bin", ARENA1, "Track5", 2, 2, 0.0f, false, 1, false, false, 151125},
        {"challenge22.bin", ARENA1, "Track6", 1, 0, 120.0f, false, 0, true, false, 225000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        StartedScript started(std::string("Assets\\GameData\\Levels\\Scripts\\") + row.file);
        ASSERT_TRUE(started.script.read);
        EXPECT_STREQ(tweak::sGridDataPath.GetString(), row.grid);
        EXPECT_TRUE(tweak::sGridDataPath.IsLocked());
        const std::string assets = std::string(row.grid).substr(0, std::strlen(row.grid) - 4);
        EXPECT_EQ(std::string(tweak::sGridAssetsPath.GetString()), assets);
        EXPECT_STREQ(tweak::acLevelMusic.GetString(), row.music);
        EXPECT_EQ(tweak::iNumOfPlayers.GetInt(), row.players);
        EXPECT_EQ(tweak::iGameplayMode.GetInt(), row.gameplayMode);
        EXPECT_EQ(tweak::fMaxPlayTime.GetFloat(), row.maxPlayTime);
        EXPECT_EQ(tweak::bIsDefenceObjectGoingToSpawn.GetBool(), row.defence);
        // The first defence level defends the girlfriend; every other keeps the teddy.
        EXPECT_EQ(tweak::bIsDefenseObjectKickable.GetBool(), std::string(row.file) != "Level1_defense.bin");
        EXPECT_EQ(tweak::Survival.GetInt(), row.survival);
        EXPECT_EQ(tweak::bIsChallenge.GetBool(), row.challenge);
        EXPECT_EQ(tweak::bEnabledDanceSwitch.GetBool(), row.challenge);
        EXPECT_EQ(tweak::bIsTutorial.GetBool(), row.tutorial);
        if (row.gold != 0) {
            EXPECT_EQ(tweak::iGoldScore.GetInt(), row.gold);
            EXPECT_TRUE(tweak::iGoldScore.IsLocked());
            started.walker.RunMode1();
            EXPECT_EQ(tweak::iStartDynamite.GetInt(), 2);
        }

        // The root's objects: a player start first, then the spawn points.
        const cScriptNode& root = started.script.image.GetRoot();
        ASSERT_GE(root.objectCount, 5);
        EXPECT_EQ(root.GetObjects()[0].kind, LEVEL_OBJECT_PLAYER_START);
        for (int32_t i = 1; i < 5; ++i) {
            EXPECT_EQ(root.GetObjects()[i].kind, LEVEL_OBJECT_ZOMBIE_SPAWN);
            EXPECT_EQ(root.GetObjects()[i].spawnPoint, i - 1);
        }
    }
}

// Every script the level selection adds sets medal scores of its own, rising from bronze to the developers'
// medal; no two of them share a bronze score.
TEST(LevelScriptContentTest, SelectionScriptsHaveMedalScoresOfTheirOwn) {
    const std::set<std::string> tuned = {"ui_level9.bin",  "ui_level1.bin",    "Level1_free.bin", "Level1_timed.bin",
                                         "Level1_defense.bin", "Level1_survival.bin", "coop1_free.bin",
                                         "versus1_free.bin", "challenge1.bin", "Tutorial_1.bin", "Tutorial_2.bin",
                                         "Tutorial_3.bin", "Tutorial_4.bin", "Tutorial_5.bin", "Tutorial_6.bin",
                                         "Tutorial_7.bin", "Tutorial_8.bin"};
    std::set<int32_t> bronzes;
    for (const auto& [name, writer] : LevelScripts::all()) {
        if (tuned.count(name) != 0) {
            continue;
        }
        SCOPED_TRACE(name);
        StartedScript started(std::string(LevelScripts::FOLDER) + "/" + name);
        ASSERT_TRUE(started.script.read);
        const int32_t bronze = tweak::iBronzeScore.GetInt();
        EXPECT_LT(bronze, tweak::iSilverScore.GetInt());
        EXPECT_LT(tweak::iSilverScore.GetInt(), tweak::iGoldScore.GetInt());
        EXPECT_LT(tweak::iGoldScore.GetInt(), tweak::iDevScore.GetInt());
        EXPECT_TRUE(bronzes.insert(bronze).second) << bronze;
    }
    EXPECT_EQ(bronzes.size(), 148u);
}

// Tutorial 1 names tutorial 2, which loads; from counter 6 the first moves on and the second ends.
TEST(LevelScriptContentTest, TutorialsChainAndEnd) {
    auto registry = FreshTweakables();
    LoadedScript first("Assets/GameData/Levels/Scripts/Tutorial_1.bin");
    ASSERT_TRUE(first.read);
    cLevelScript walker(registry.get());
    walker.SetRoot(first.image.GetRoot());
    walker.RunLevelStart();
    EXPECT_EQ(tweak::kiTutorialNumber.GetInt(), 1);
    EXPECT_TRUE(tweak::bTutorialKillCount.GetBool());
    EXPECT_EQ(tweak::iKillCountTarget.GetInt(), 10);
    walker.RunMode1();
    for (int32_t counter = 0; counter <= 6; ++counter) {
        EXPECT_FALSE(tweak::bNextTutorial.GetBool()) << counter;
        tweak::iLevelCounter.SetInt(counter, false);
        walker.Notify(&tweak::iLevelCounter);
    }
    EXPECT_TRUE(tweak::bNextTutorial.GetBool());
    EXPECT_FALSE(tweak::bNextTutorial.IsLocked());

    LoadedScript second(tweak::acNextTutorialScript.GetString());
    ASSERT_TRUE(second.read);
    walker.SetRoot(second.image.GetRoot());
    walker.RunLevelStart();
    EXPECT_FALSE(tweak::bNextTutorial.GetBool());
    EXPECT_EQ(tweak::kiTutorialNumber.GetInt(), 2);
    EXPECT_TRUE(tweak::bTutorialComboCount.GetBool());
    EXPECT_FALSE(tweak::bTutorialKillCount.GetBool());
    EXPECT_STREQ(tweak::acNextTutorialScript.GetString(), "");
    tweak::iLevelCounter.SetInt(5, false);
    walker.Notify(&tweak::iLevelCounter);
    EXPECT_FALSE(tweak::bTutorialEnd.GetBool());
    tweak::iLevelCounter.SetInt(6, false);
    walker.Notify(&tweak::iLevelCounter);
    EXPECT_TRUE(tweak::bTutorialEnd.GetBool());
}

// Tutorials 3 to 8: each a tutorial with its number and a target, naming the next; from counter 6 each moves
// on, the last one ends.
TEST(LevelScriptContentTest, LaterTutorialsChainToTheLastWhichEnds) {
    for (int32_t number = 3; number <= 8; ++number) {
        SCOPED_TRACE(number);
        StartedScript started("Assets/GameData/Levels/Scripts/Tutorial_" + std::to_string(number) + ".bin");
        ASSERT_TRUE(started.script.read);
        EXPECT_TRUE(tweak::bIsTutorial.GetBool());
        EXPECT_EQ(tweak::kiTutorialNumber.GetInt(), number);
        EXPECT_TRUE(tweak::bTutorialKillCount.GetBool() || tweak::bTutorialComboCount.GetBool() ||
                    tweak::bTutorialRemoteExp.GetBool() || tweak::bTutorialBatKills.GetBool());
        const std::string next =
            number < 8 ? "Assets/GameData/Levels/Scripts/Tutorial_" + std::to_string(number + 1) + ".bin" : "";
        EXPECT_EQ(std::string(tweak::acNextTutorialScript.GetString()), next);
        started.walker.RunMode1();
        tweak::iLevelCounter.SetInt(6, false);
        started.walker.Notify(&tweak::iLevelCounter);
        EXPECT_EQ(tweak::bNextTutorial.GetBool(), number < 8);
        EXPECT_EQ(tweak::bTutorialEnd.GetBool(), number == 8);
    }
}

// The menu level's zombies as the zombie manager would start them on the world's counter.
TEST(LevelScriptContentTest, MenuLevelsSendZombieWaves) {
    LoadedScript script("Assets/GameData/Levels/Scripts/ui_level9.bin");
    ASSERT_TRUE(script.read);
    const struct {
        int32_t counter;
        int32_t records;
    } steps[] = {{0, 1}, {1, 2}, {2, 2}, {3, 3}, {6, 3}, {7, 2}};
    for (const auto& step : steps) {
        SpawnWalk zombies{SCRIPT_RECORD_ZOMBIE, step.counter};
        WalkScriptTree(script.image.GetRoot(), zombies);
        EXPECT_EQ((int32_t)zombies.started.size(), step.records) << step.counter;
        SpawnWalk weapons{SCRIPT_RECORD_WEAPON, step.counter};
        WalkScriptTree(script.image.GetRoot(), weapons);
        EXPECT_TRUE(weapons.started.empty());
    }
    SpawnWalk opening{SCRIPT_RECORD_ZOMBIE, 0};
    WalkScriptTree(script.image.GetRoot(), opening);
    ASSERT_EQ(opening.started.size(), 1u);
    EXPECT_EQ(opening.started[0].count, 6);
    EXPECT_EQ(opening.started[0].placement, SCRIPT_PLACE_CIRCLE);
}

// The playable levels: ARENA1's zombie spawn point 2 burns, and every fourth counter brings the other shapes.
TEST(LevelScriptContentTest, PlayableLevelsUseEveryFormation) {
    for (const char* file : {"Level1_free.bin", "Level1_timed.bin", "coop1_free.bin"}) {
        LoadedScript script(std::string("Assets/GameData/Levels/Scripts/") + file);
        ASSERT_TRUE(script.read) << file;
        const cScriptNode& root = script.image.GetRoot();
        for (int32_t i = 0; i < root.objectCount; ++i) {
            const cLevelObject& object = root.GetObjects()[i];
            EXPECT_EQ(object.burning != 0, object.kind == LEVEL_OBJECT_ZOMBIE_SPAWN && object.spawnPoint == 2)
                << file << ", object " << i;
        }

        SpawnWalk zombies{SCRIPT_RECORD_ZOMBIE, 4};
        WalkScriptTree(root, zombies);
        bool horizontal = false, vertical = false, pushed = false, random = false, queuedSquare = false;
        for (const cSpawnRecord& record : zombies.started) {
            horizontal |= record.placement == SCRIPT_PLACE_HORIZ_SINE;
            vertical |= record.placement == SCRIPT_PLACE_VERT_SINE;
            pushed |= record.directionAngle >= 0.0f && record.offsetDistance > 0 && record.rotationAngle > 0.0f;
            random |= record.randomRotation != 0 && record.randomDirection != 0;
            queuedSquare |= record.placement == SCRIPT_PLACE_SQUARE && record.interval > 0;
        }
        EXPECT_TRUE(horizontal && vertical && pushed && random && queuedSquare) << file;
    }
}

// The timed level's opening circle brings a RUSHER, a RIOT zombie and an EXPLODER beside its four NORMAL ones, so
// that play shows their accessories and a blast near the player start: the EXPLODER a circle of one turned off
// the others' +x (no two stand on one spot) and no farther than the NORMAL ones. The free level's opening stays.
TEST(LevelScriptContentTest, TheTimedLevelOpensWithARusherARiotZombieAndAnExploder) {
    const int32_t rusher = FindScriptName(SCRIPT_LIST_ZOMBIE_KIND, "RUSHER");
    const int32_t riot = FindScriptName(SCRIPT_LIST_ZOMBIE_KIND, "RIOT");
    const int32_t normal = FindScriptName(SCRIPT_LIST_ZOMBIE_KIND, "NORMAL");
    const int32_t exploder = FindScriptName(SCRIPT_LIST_ZOMBIE_KIND, "EXPLODER");
    ASSERT_GE(rusher, 0);
    ASSERT_GE(riot, 0);
    ASSERT_GE(exploder, 0);
    const struct {
        const char* file;
        std::vector<int32_t> kinds;
    } levels[] = {{"Level1_timed.bin", {normal, rusher, riot, exploder}}, {"Level1_free.bin", {normal}}};
    for (const auto& level : levels) {
        LoadedScript script(std::string("Assets/GameData/Levels/Scripts/") + level.file);
        ASSERT_TRUE(script.read) << level.file;
        SpawnWalk opening{SCRIPT_RECORD_ZOMBIE, 0};
        WalkScriptTree(script.image.GetRoot(), opening);
        std::vector<int32_t> kinds;
        int32_t normalSize = 0;
        for (const cSpawnRecord& record : opening.started) {
            EXPECT_EQ(record.placement, SCRIPT_PLACE_CIRCLE) << level.file;
            kinds.push_back(record.zombieKind);
            if (record.zombieKind == normal) {
                normalSize = record.formationSize;
            }
            if (record.zombieKind == exploder) {
                EXPECT_EQ(record.count, 1);
                EXPECT_GT(record.rotationAngle, 0.0f) << "on the +x of the other circles of one";
                EXPECT_LT(record.rotationAngle, 6.2831853f);
                EXPECT_GT(record.formationSize, 0);
                EXPECT_LE(record.formationSize, normalSize) << "beyond the opening circle";
            }
        }
        EXPECT_EQ(kinds, level.kinds) << level.file;
    }
}

// The timed level's weapons: its opening and later records spawn at its weapon spawn points (placement 11), which
// lie on open floor of ARENA1, each a weapon type of the table (0 to 12).
TEST(LevelScriptContentTest, TheTimedLevelSpawnsWeaponsAtArena1sWeaponSpawnPoints) {
    LoadedScript script("Assets/GameData/Levels/Scripts/Level1_timed.bin");
    ASSERT_TRUE(script.read);
    const cScriptNode& root = script.image.GetRoot();
    const auto grids = VRDX::Tools::Arenas::all();
    ASSERT_NE(grids[0].first.find("ARENA1"), std::string::npos);
    const VRDX::Tools::GridWriter& arena = grids[0].second;
    std::set<int32_t> points;
    for (int32_t i = 0; i < root.objectCount; ++i) {
        const cLevelObject& object = root.GetObjects()[i];
        if (object.kind != LEVEL_OBJECT_WEAPON_SPAWN) {
            continue;
        }
        EXPECT_TRUE(points.insert(object.spawnPoint).second) << "spawn point " << object.spawnPoint << " twice";
        ASSERT_TRUE(object.column >= 0 && object.column < arena.columns() && object.row >= 0 &&
                    object.row < arena.rows());
        EXPECT_TRUE(arena.cell(object.column, object.row).walkable) << object.column << ", " << object.row;
    }
    // Point 2 is the opening Health pick-up's (weapons and pick-ups share the kind).
    EXPECT_EQ(points, (std::set<int32_t>{0, 1, 2}));
    // Counter 0 brings a weapon to each of the first two points; counter 3 may bring another to the first.
    for (const int32_t counter : {0, 3}) {
        SpawnWalk weapons{SCRIPT_RECORD_WEAPON, counter};
        WalkScriptTree(root, weapons);
        EXPECT_EQ(weapons.started.size(), counter == 0 ? 2u : 1u) << counter;
        for (const cSpawnRecord& record : weapons.started) {
            EXPECT_EQ(record.placement, 11) << counter;
            EXPECT_TRUE(record.spawnPoint == 0 || record.spawnPoint == 1) << counter << ": spawn point " << record.spawnPoint;
            EXPECT_TRUE(record.weaponType >= 0 && record.weaponType <= 12) << record.weaponType;
        }
    }
}

// The playable levels' opening brings a PROPANERED to the prop spawn point (placement 11), which lies on open,
// unburnable floor of ARENA1 well away from the player start: an exploder's 6.0 blast next to the player, or the
// opening's zombies and weapons round him, do not reach it, so that play shows the barrel standing.
TEST(LevelScriptContentTest, PlayableLevelsOpenWithARedBarrelFarFromTheStart) {
    const int32_t barrel = FindScriptName(SCRIPT_LIST_PROP_TYPE, "PROPANERED");
    ASSERT_GE(barrel, 0);
    const auto grids = VRDX::Tools::Arenas::all();
    ASSERT_NE(grids[0].first.find("ARENA1"), std::string::npos);
    const VRDX::Tools::GridWriter& arena = grids[0].second;
    for (const char* file : {"Level1_timed.bin", "Level1_free.bin", "Level1_survival.bin", "coop1_free.bin",
                             "versus1_free.bin", "challenge1.bin", "Level7_defense.bin"}) {
        SCOPED_TRACE(file);
        LoadedScript script(std::string("Assets/GameData/Levels/Scripts/") + file);
        ASSERT_TRUE(script.read);
        const cScriptNode& root = script.image.GetRoot();
        SpawnWalk props{SCRIPT_RECORD_PROP, 0};
        WalkScriptTree(root, props);
        ASSERT_EQ(props.started.size(), 1u);
        EXPECT_EQ(props.started[0].propType, barrel);
        EXPECT_EQ(props.started[0].placement, 11);
        const cLevelObject* start = nullptr;
        const cLevelObject* point = nullptr;
        for (int32_t i = 0; i < root.objectCount; ++i) {
            const cLevelObject& object = root.GetObjects()[i];
            start = object.kind == LEVEL_OBJECT_PLAYER_START ? &object : start;
            if (object.kind == LEVEL_OBJECT_PROP_SPAWN && object.spawnPoint == props.started[0].spawnPoint) {
                point = &object;
            }
        }
        ASSERT_NE(start, nullptr);
        ASSERT_NE(point, nullptr) << "no prop spawn point " << props.started[0].spawnPoint;
        const VRDX::Tools::GridWriter::Cell& cell = arena.cell(point->column, point->row);
        EXPECT_TRUE(cell.walkable);
        EXPECT_FALSE(cell.flammable);
        // Cells are 2 units; the barrel lands within a unit of its cell's centre.
        const float dx = 2.0f * (float)(point->column - start->column);
        const float dz = 2.0f * (float)(point->row - start->row);
        EXPECT_GE(std::sqrt(dx * dx + dz * dz) - 1.5f, 2.0f * 6.0f) << "within two blasts of the start";
    }
}

// One survival level rains for ever; the timed level the run plays does not.
TEST(LevelScriptContentTest, TheSurvivalLevelRainsForEver) {
    const struct {
        const char* file;
        bool rain;
    } rows[] = {{"Level1_survival.bin", true}, {"Level1_timed.bin", false}, {"Level1_free.bin", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        StartedScript started(std::string("Assets/GameData/Levels/Scripts/") + row.file);
        ASSERT_TRUE(started.script.read);
        EXPECT_EQ(tweak::kbRainForever.GetBool(), row.rain);
    }
}

// One level stands the laser switch in the open north of the start, with the HUD's button prompt that arms it;
// the free level the run plays has neither.
TEST(LevelScriptContentTest, TheLaserSwitchLevelEnablesTheSwitchAndTheButtonPrompt) {
    const struct {
        const char* file;
        bool laser;
    } rows[] = {{"Level2_free.bin", true}, {"Level1_free.bin", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        StartedScript started(std::string("Assets/GameData/Levels/Scripts/") + row.file);
        ASSERT_TRUE(started.script.read);
        EXPECT_EQ(tweak::bEnabledLaserSwitch.GetBool(), row.laser);
        EXPECT_EQ(tweak::kbHUDButtonEnabled.GetBool(), row.laser);
        EXPECT_EQ(tweak::fSwitchX.GetFloat(), row.laser ? 16.0f : 34.0f);
        EXPECT_EQ(tweak::fSwitchZ.GetFloat(), row.laser ? 18.0f : 22.0f);
    }
}

// The timed level's Health pick-up: counter 0 spawns one at a weapon and pick-up spawn point of its own, on a cell
// apart from the pistol's (point 0), and the level's start makes it last 30 seconds.
TEST(LevelScriptContentTest, TheTimedLevelOpensWithAHealthPickUpOnACellOfItsOwn) {
    LoadedScript script("Assets/GameData/Levels/Scripts/Level1_timed.bin");
    ASSERT_TRUE(script.read);
    const cScriptNode& root = script.image.GetRoot();
    SpawnWalk pickups{SCRIPT_RECORD_PICKUP, 0};
    WalkScriptTree(root, pickups);
    ASSERT_EQ(pickups.started.size(), 1u);
    const cSpawnRecord& record = pickups.started[0];
    EXPECT_EQ(record.pickupKind, 1) << "Health";
    EXPECT_EQ(record.placement, 11);
    std::map<int32_t, std::pair<int32_t, int32_t>> cells;
    for (int32_t i = 0; i < root.objectCount; ++i) {
        const cLevelObject& object = root.GetObjects()[i];
        if (object.kind == LEVEL_OBJECT_WEAPON_SPAWN) {
            cells[object.spawnPoint] = {object.column, object.row};
        }
    }
    ASSERT_EQ(cells.count(record.spawnPoint), 1u);
    EXPECT_NE(cells[record.spawnPoint], cells[0]) << "the pistol's cell";
    auto registry = FreshTweakables();
    tweak::kfHealthLifeDuration.SetFloat(10.0f, false);
    cLevelScript walker(registry.get());
    walker.SetRoot(root);
    walker.RunLevelStart();
    EXPECT_EQ(tweak::kfHealthLifeDuration.GetFloat(), 30.0f);
    tweak::kfHealthLifeDuration.SetFloat(10.0f, false);
}

// With VRDX_SEED_CORPUS set, writes the seeds of the level script fuzz target into that folder: every demo
// script, and the damaged shapes the game refuses (cut short, a cycle, a node shared by two branches, an
// offset out of the file, a chain too deep).
TEST(LevelScriptContentTest, WriteFuzzSeeds) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    for (const auto& [name, writer] : LevelScripts::all()) {
        seeds[name] = writer.bytes();
    }
    const std::string level = LevelScripts::all()[2].second.bytes();
    seeds["truncated"] = level.substr(0, level.size() - 100);

    ScriptWriter cyclic;
    const int child = cyclic.branchTo(0, ScriptWriter::Branch::inRange(0, -1));
    cyclic.setInt(child, "iLevelCounter", 1);
    ScriptWriter::Branch back = ScriptWriter::Branch::multipleOf(2);
    back.thenNode = 0;
    cyclic.addBranch(child, back);
    seeds["cyclic"] = cyclic.bytes();

    ScriptWriter shared;
    const int node = shared.branchTo(0, ScriptWriter::Branch::inRange(0, 0));
    shared.addSpawn(node, ScriptWriter::zombies("RUSHER", 2, "LINE"));
    ScriptWriter::Branch again = ScriptWriter::Branch::withChance(50);
    again.elseNode = node;
    shared.addBranch(0, again);
    seeds["shared-node"] = shared.bytes();

    std::string outside = level;
    const uint32_t far = 0x00100000;
    std::memcpy(&outside[12], &far, sizeof(far));       // the root's actions far past the end
    seeds["out-of-range"] = outside;

    ScriptWriter deep;
    int at = 0;
    for (int i = 0; i < 70; ++i) {
        at = deep.branchTo(at, ScriptWriter::Branch::edgeBranch());
    }
    seeds["too-deep"] = deep.bytes();
    seeds["empty-node"] = std::string(32, '\0');
    VRDX::Testing::writeSeeds(folder, seeds);
}

} // namespace

namespace {

// ----- The timed level's HUD: at the start of play (not before) the kill-count combo's time target, script text 1
// for 3.5 seconds and the first wave counted, its text up as long.
TEST(LevelScriptContentTest, TheTimedLevelStartsItsHudTextsAtTheStartOfPlay) {
    auto registry = FreshTweakables();
    LoadedScript script("Assets/GameData/Levels/Scripts/Level1_timed.bin");
    ASSERT_TRUE(script.read);
    cLevelScript walker(registry.get());
    walker.SetRoot(script.image.GetRoot());
    walker.RunLevelStart();
    EXPECT_FALSE(tweak::kbWaveCountIncrement.GetBool()) << "not before play";
    EXPECT_EQ(tweak::kfScriptTextDisplayTime.GetFloat(), 0.0f);
    walker.RunMode1();
    EXPECT_EQ(tweak::fComboMaxTimeTargetKillCount.GetFloat(), 8.0f);
    EXPECT_EQ(tweak::kiScriptTextID.GetInt(), 1);
    EXPECT_EQ(tweak::kfScriptTextDisplayTime.GetFloat(), 3.5f);
    EXPECT_TRUE(tweak::kbWaveCountIncrement.GetBool());
    EXPECT_EQ(tweak::kfWaveTextDisplayTime.GetFloat(), 3.5f);
}

} // namespace

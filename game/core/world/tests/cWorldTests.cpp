/*
 * Drives one world through loading, updating, unloading and releasing a level, and compares what
 * it asks of its systems with the expected order. The systems are recorders that write each call
 * as text into one shared log, so most checks compare lists of strings. Nothing runs in the
 * background here: Load is polled, and the queued file jobs run by hand between polls, which makes
 * the states in between visible. The fixture binds files in memory, heaps, tint and registry to
 * the world before each test, and each test then clears or filters the log around the step it
 * looks at.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "heaps/cHeap.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/world/cWorld.h"
#include "testing/PrintCapture.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/Arenas.h"
#include "tools/content/game/ScriptWriter/LevelScripts.h"

using VRDX::Tools::Arenas;
using VRDX::Tools::GridWriter;
using VRDX::Tools::LevelScripts;
using VRDX::Tools::ScriptWriter;

namespace {

// Both paths serve as keys of the in-memory files and as arguments of Load, so the two uses must
// stay the same string.
const char* const MENU_SCRIPT = "Assets/GameData/Levels/Scripts/ui_level9.bin";
const char* const PLAY_SCRIPT = "Assets/GameData/Levels/Scripts/play.bin";

// A row's position is its heap index. HEAP_WORLD_DATA sizes the array, so "World Data" has to stay
// the last row; the tests look that heap up by this index.
const cHeapConfig WORLD_HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096},
    {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 4096},
    {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

// Lives as long as the program, so a value set by one test is still there in the next. Tests that
// check it set it first.
cTweakable gZombieIdleSpeed("ZombieIdleSpeed", 1.0f);

// Takes the first script whose name matches exactly. An unknown name gives an empty string, which
// SetUp turns into a failure.
std::string FileOf(const std::vector<std::pair<std::string, ScriptWriter>>& scripts, const char* name) {
    for (const auto& script : scripts) {
        if (script.first == name) {
            return script.second.bytes();
        }
    }
    return std::string();
}

// Matches on part of the arena's name and takes the first hit, so a name contained in two arenas
// depends on their order in the list. No hit gives an empty string.
std::string ArenaGrid(const char* name) {
    for (const auto& arena : Arenas::all()) {
        if (arena.first.find(name) != std::string::npos) {
            return arena.second.bytes();
        }
    }
    return std::string();
}

// A playable script that names a grid data file (or none) and no asset scene.
std::string PlayableScript(const char* grid) {
    ScriptWriter script;
    script.setString(0, "sGridDataPath", grid);
    script.setString(0, "sGridAssetsPath", "NONE");
    return script.bytes();
}

// Does nothing when run; it only takes up a place in the job queue.
void NoJob(uintptr_t, uintptr_t) {}

// The recording systems in the order the program gives the world, with the world's own weather and menu clock.
cWorldSystemOrder ProgramOrder(cWorld& world, cRecordingSystems& s) {
    // The weather and the menu clock belong to the world itself, so the order holds pointers into
    // the world and must not be used after it is gone.
    cWorldSystem* const weather = &world.GetWeatherSystem();
    cWorldSystemOrder order;
    // Each step has its own list, since the sequences differ: zombies come before weapons here but
    // after them in the load step. Props and player lights take no part in the reset.
    EXPECT_TRUE(order.Add(WORLD_STEP_RESET, {&s.players, &s.zombies, &s.weapons, weather, &s.fires, &s.pickups,
                                             &s.projectiles, &s.gibs}));
    // The position in this list is the number GetLoadStep reports: players are 0, zombies 3, the
    // weather 4 and the player lights 9. Moving an entry changes the step numbers the tests
    // expect.
    EXPECT_TRUE(order.Add(WORLD_STEP_LOAD, {&s.players, &s.props, &s.weapons, &s.zombies, weather, &s.fires,
                                            &s.pickups, &s.projectiles, &s.gibs, &s.playerLights}));
    EXPECT_TRUE(order.Add(WORLD_STEP_UPDATE, {&s.zombies, &s.players, &world.GetMenuLevelClock(), &s.weapons,
                                              &s.props, weather, &s.playerLights, &s.fires, &s.pickups,
                                              &s.projectiles, &s.gibs}));
    EXPECT_TRUE(order.Add(WORLD_STEP_UNLOAD, {&s.players, &s.props, &s.zombies, &s.weapons, weather,
                                              &s.playerLights, &s.fires, &s.pickups, &s.projectiles, &s.gibs}));
    // Gibs, weather and player lights are left out, so releasing the pools does not reach them.
    EXPECT_TRUE(order.Add(WORLD_STEP_RELEASE_POOLS, {&s.players, &s.props, &s.zombies, &s.weapons, &s.fires,
                                                     &s.pickups, &s.projectiles}));
    return order;
}

// Fixture that gives each test a freshly bound world, together with helpers to poll a load to its
// end and to filter the call log.
class cWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The global registry outlives a single test, so the core tweakables are registered only
        // when a probe for one of them finds nothing.
        if (gTweakableRegistry.Find("iUIWorldLevelCounter") == nullptr) {
            ASSERT_TRUE(RegisterCoreTweakables(gTweakableRegistry));
        }
        registry.Register(&gZombieIdleSpeed);
        // Init without Start: no thread takes jobs, so a queued read waits until RunJobs.
        ioThread.Init();
        ASSERT_TRUE(heaps.Setup(WORLD_HEAPS, HEAP_WORLD_DATA + 1));
        const auto scripts = LevelScripts::all();
        files.files[MENU_SCRIPT] = FileOf(scripts, "ui_level9.bin");
        files.files["Assets/GameData/Levels/MENU9/MENU9.grd"] = ArenaGrid("MENU9");
        files.files[PLAY_SCRIPT] = PlayableScript("NONE");
        // Checked here because a script that is not found still loads, as the empty script, and
        // the tests would then fail far from the cause.
        ASSERT_FALSE(files.files[MENU_SCRIPT].empty());
        ASSERT_FALSE(files.files["Assets/GameData/Levels/MENU9/MENU9.grd"].empty());

        cWorldBinding binding;
        binding.roles = roles.Roles();
        binding.ioThread = &ioThread;
        binding.files = &files;
        binding.heaps = &heaps;
        binding.settings = &settings;
        binding.tint = &tint;
        binding.registry = &registry;
        world.Bind(binding);
        world.BindSystems(ProgramOrder(world, roles.systems));
        world.Init();
        // The counter is global and the menu clock raises it, so it goes back to 0 for each test.
        tweak::iUIWorldLevelCounter.SetInt(0, false);
        // Init has already logged the resets. Clearing them lets tests compare the whole log
        // instead of a part of it.
        log.Clear();
    }

    // Runs the queued jobs on the calling thread until none is left.
    void RunJobs() {
        while (ioThread.RunNextJob()) {
        }
    }

    // Polls Load, running the jobs after each call, until it answers true; the states after each call (and the
    // load steps of the systems' state).
    std::vector<int32_t> LoadAll(const char* path, bool uiWorld, int* trueAnswers = nullptr,
                                 std::vector<int32_t>* loadSteps = nullptr) {
        std::vector<int32_t> states;
        int answers = 0;
        // The limit of 400 calls ends a load that never finishes. The answer count then stays 0,
        // which the callers' checks report.
        for (int call = 0; call < 400 && answers == 0; ++call) {
            if (world.Load(path, uiWorld)) {
                ++answers;
            }
            // Sampled before the jobs run, so it shows the state Load itself left behind and not
            // the effect of a finished read.
            states.push_back(world.GetState());
            if (loadSteps != nullptr && world.GetState() == cWorld::STATE_SYSTEM_ASSETS) {
                loadSteps->push_back(world.GetLoadStep());
            }
            RunJobs();
        }
        // The loop ends at the first true answer, so this is 0 or 1.
        if (trueAnswers != nullptr) {
            *trueAnswers = answers;
        }
        return states;
    }

    // Keeps the calls that begin with one of the given texts, in log order and not in the order of
    // the arguments. Since only the beginning counts, "Player" also catches "PlayerLight Load",
    // while "Player Load" does not. A call that fits two of the texts is listed twice.
    std::vector<std::string> CallsOf(const std::vector<std::string>& operations) const {
        std::vector<std::string> seen;
        for (const std::string& call : log.calls) {
            for (const std::string& operation : operations) {
                if (call.rfind(operation, 0) == 0) {
                    seen.push_back(call);
                }
            }
        }
        return seen;
    }

    // The order of the members matters. The roles take the log by reference and so follow it, and
    // the world comes last because it is bound to the members above it and must be destroyed
    // before them.
    VRDX::Testing::PrintCapture capture;
    cCallLog log;
    cRecordingRoles roles{log};
    cTkIOThread ioThread;
    cMemoryFileDevice files;
    cHeapManager heaps;
    cGameSettings settings;
    cSceneTint tint;
    cTweakableRegistry registry;
    cWorld world;
};

TEST_F(cWorldTest, AMenuLevelLoadsThroughEveryStateInOrderAndAnswersTrueOnce) {
    // Each system's load step says "not yet" once, so that every step shows between two calls (the weather's
    // start, step 4, is the world's own).
    for (const char* step : {"Player Load", "Prop Load", "Weapon Load", "Zombie Load", "Fire Load", "Pickup Load",
                             "Projectile Load", "Gib Load", "PlayerLight Load"}) {
        log.notYet[step] = 1;
    }
    int answers = 0;
    std::vector<int32_t> steps;
    const std::vector<int32_t> states = LoadAll(MENU_SCRIPT, true, &answers, &steps);
    EXPECT_EQ(answers, 1);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), cWorld::STATE_PLAYING);
    // A state may repeat between calls but must not go back. The comparison relies on the state
    // constants rising in load order.
    for (size_t i = 1; i < states.size(); ++i) {
        EXPECT_LE(states[i - 1], states[i]) << "call " << i;
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, 8, 9}));   // one call waits on each, in order
    // Each system that answered "not yet" once appears twice, first refused and then done.
    // StartRain had no such answer set and appears once.
    EXPECT_EQ(CallsOf({"Player Load", "Prop Load", "Weapon Load", "Zombie Load", "StartRain", "Fire Load",
                       "Pickup Load", "Projectile Load", "Gib Load", "PlayerLight Load"}),
              (std::vector<std::string>{"Player Load", "Player Load", "Prop Load", "Prop Load", "Weapon Load",
                                        "Weapon Load", "Zombie Load", "Zombie Load", "StartRain",     "Fire Load",
                                        "Fire Load", "Pickup Load", "Pickup Load", "Projectile Load",
                                        "Projectile Load", "Gib Load", "Gib Load", "PlayerLight Load",
                                        "PlayerLight Load"}));
    // The script flags follow a read in progress, not the level: both are down again although the
    // script is in place.
    EXPECT_FALSE(world.IsNotReady());
    EXPECT_FALSE(world.IsScriptLoaded());
    EXPECT_FALSE(world.IsScriptLoading());
    EXPECT_EQ(world.GetScriptChecks(), 1);
    EXPECT_FALSE(world.GetScript().IsEmpty());
    EXPECT_GT(world.GetLevel().GetCellCount(), 0);      // the script named MENU9's grid
    // The level has the root's objects: a player start and four zombie spawn points, in the script buffer.
    const cLevel& level = world.GetLevel();
    ASSERT_EQ(level.GetObjectCount(), world.GetScript().GetRoot().objectCount);
    ASSERT_GT(level.GetObjectCount(), 0);
    // The level points straight at the objects in the script buffer and holds no copy, so they are
    // valid only as long as that buffer is.
    EXPECT_EQ(level.GetObject(0), world.GetScript().GetRoot().GetObjects());
    // An index equal to the count is already out of range and gives null.
    EXPECT_EQ(level.GetObject(level.GetObjectCount()), nullptr);
    int32_t starts = 0;
    for (int32_t i = 0; i < level.GetObjectCount(); ++i) {
        starts += level.GetObject(i)->kind == LEVEL_OBJECT_PLAYER_START ? 1 : 0;
    }
    EXPECT_EQ(starts, 1);
    // A menu level waits for no image sets.
    EXPECT_TRUE(CallsOf({"GameImages"}).empty());
    // The four spawn queues emptied, then one notification each in order, with the menu counter.
    const std::vector<std::string> expected = {
        "ZombieManager ResetSpawnQueue", "WeaponManager ResetSpawnQueue", "PropManager ResetSpawnQueue",
        "PickupManager ResetSpawnQueue", "ZombieManager SetLevelScript ptr",     "WeaponManager SetLevelScript ptr",
        "PropManager SetLevelScript ptr",        "PickupManager SetLevelScript ptr"};
    // The bare manager names catch every call on the four managers, so an extra reset or
    // notification would fail the comparison too.
    EXPECT_EQ(CallsOf({"ZombieManager", "WeaponManager", "PropManager", "PickupManager"}), expected);
    // The log writes pointers just as "ptr", so which tweakable was passed on has to be checked
    // apart from it.
    EXPECT_EQ(roles.systems.zombies.manager.notified, &tweak::iUIWorldLevelCounter);
    EXPECT_EQ(world.GetLevelScript().GetNotifiedValue(), &tweak::iUIWorldLevelCounter);
    // The script buffer is the first block of "World Data", handed to the asset loaders.
    EXPECT_EQ(world.GetScriptBuffer(), heaps.GetHeap(HEAP_WORLD_DATA)->GetBase());
    EXPECT_EQ(roles.systems.pickups.lastScript, &world.GetScript().GetRoot());
}

TEST_F(cWorldTest, APlayableLevelWaitsForTheImageSetsAndNotifiesNoOne) {
    // Two refusals and then a success make three Load lines in the log.
    log.notYet["GameImages Load"] = 2;
    int answers = 0;
    LoadAll(PLAY_SCRIPT, false, &answers);
    EXPECT_EQ(answers, 1);
    // Released once, then the load polled until done.
    EXPECT_EQ(CallsOf({"GameImages"}), (std::vector<std::string>{"GameImages Release", "GameImages Load",
                                                                   "GameImages Load", "GameImages Load"}));
    EXPECT_TRUE(CallsOf({"ZombieManager", "WeaponManager", "PropManager", "PickupManager"}).empty());
    EXPECT_EQ(world.GetLevel().GetCellCount(), 0);      // "NONE": no grid
}

TEST_F(cWorldTest, ACallWhileTheScriptIsReadChangesNothing) {
    // This call queues the read. No job is run in this test, so the world stays in the waiting
    // phase throughout.
    EXPECT_FALSE(world.Load(MENU_SCRIPT, true));
    EXPECT_EQ(ioThread.GetJobCount(), 1);
    EXPECT_TRUE(world.IsScriptLoading());
    const std::vector<std::string> before = log.calls;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(world.Load(MENU_SCRIPT, true));
    }
    EXPECT_EQ(ioThread.GetJobCount(), 1);
    EXPECT_EQ(world.GetState(), cWorld::STATE_INITIAL);
    EXPECT_EQ(world.GetScriptChecks(), 0);
    EXPECT_EQ(log.calls, before);
    // The file is opened by the job and not by Load, so nothing has been read yet.
    EXPECT_EQ(files.reads, 0);
}

TEST_F(cWorldTest, AFullJobQueueIsAskedAgainOnTheNextCall) {
    for (int i = 0; i < cTkIOThread::MAX_JOBS; ++i) {
        // Fills every place in the queue, so that Load cannot add its read.
        ASSERT_GE(ioThread.AddJob(NoJob, 0, 0), 0);
    }
    EXPECT_FALSE(world.Load(MENU_SCRIPT, true));
    EXPECT_FALSE(world.IsScriptLoading());                 // nothing pending: the next call starts again
    EXPECT_EQ(ioThread.GetJobCount(), (int)cTkIOThread::MAX_JOBS);
    RunJobs();                                             // the queue drains; no read ran
    EXPECT_EQ(files.reads, 0);
    int answers = 0;
    LoadAll(MENU_SCRIPT, true, &answers);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(files.reads >= 1, true);
    // The refused attempt left no trace: one read went through and one script was checked.
    EXPECT_EQ(world.GetScriptChecks(), 1);
}

TEST_F(cWorldTest, AMissingScriptLoadsAsTheEmptyScriptWithoutAGrid) {
    int answers = 0;
    // The load still runs to its end and answers true. Only the empty script and the printed path
    // tell that the file was absent.
    LoadAll("Assets/GameData/Levels/Scripts/missing.bin", true, &answers);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(world.GetScript().IsEmpty());
    EXPECT_EQ(world.GetLevel().GetCellCount(), 0);
    EXPECT_NE(capture.output.find("missing.bin"), std::string::npos) << capture.output;
}

// "NONE" names no file, compared exactly; any other spelling is a file name.
TEST_F(cWorldTest, OnlyTheExactNoneNamesNoGridFile) {
    struct Case {
        const char* grid;
        int32_t cells;
    };
    // Stored under the name "None", so a script with that spelling finds a real grid, the one of
    // 64 cells.
    files.files["None"] = ArenaGrid("MENU9");
    for (const Case& c : {Case{"NONE", 0}, Case{"None", 64}}) {
        SCOPED_TRACE(c.grid);
        files.files[PLAY_SCRIPT] = PlayableScript(c.grid);
        // On the first pass nothing is loaded and Unload simply answers true. The one at the end
        // of the loop makes the next Load read the rewritten script.
        ASSERT_TRUE(world.Unload());
        int answers = 0;
        LoadAll(PLAY_SCRIPT, false, &answers);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(world.GetLevel().GetCellCount(), c.cells);
        ASSERT_TRUE(world.Unload());
    }
}

TEST_F(cWorldTest, InitResetsTheSystemsInTheirOrder) {
    world.Init();
    // "Player" would also catch a player light or pool call, so the list shows that neither
    // happens during Init.
    EXPECT_EQ(CallsOf({"Player", "Zombie", "Weapon", "SetRain", "Fire", "Pickup", "Projectile", "Gib"}),
              (std::vector<std::string>{"Player Reset", "Zombie Reset", "Weapon Reset", "SetRain ptr 0 2", "Fire Reset",
                                        "Pickup Reset", "Projectile Reset", "Gib Reset"}));
}

TEST_F(cWorldTest, UpdateCallsTheManagersInTheirOrder) {
    struct Case {
        bool uiWorld;
        const char* path;
    };
    for (const Case& c : {Case{false, PLAY_SCRIPT}, Case{true, MENU_SCRIPT}}) {
        SCOPED_TRACE(c.path);
        LoadAll(c.path, c.uiWorld);
        log.Clear();
        world.Update(0.25f);
        std::vector<std::string> expected = {"Zombie Update 0.25"};
        if (!c.uiWorld) {
            expected.push_back("Player Update 0.25");       // nobody plays in a menu level
        }
        for (const char* line : {"Weapon Update 0.25", "Prop Update 0.25",
                                  "UpdateRain ptr 0.25",        // the weather role, once, from the cameras
                                  "PlayerLight Update 0.25", "Fire Update 0.25", "Pickup Update 0.25",
                                  "Projectile Update 0.25", "Gib Update 0.25"}) {
            expected.push_back(line);
        }
        // Compares the whole log, so an extra call fails as well. The menu clock logs nothing
        // here, as a quarter of a second is far from its ten.
        EXPECT_EQ(log.calls, expected);
        ASSERT_TRUE(world.Unload());
    }
}

TEST_F(cWorldTest, TheMenuCounterTicksEveryTenSecondsFromTheLoadsEnd) {
    LoadAll(MENU_SCRIPT, true);
    EXPECT_FLOAT_EQ(world.GetLevelCounterTimer(), 0.0f);
    const int32_t start = tweak::iUIWorldLevelCounter.GetInt();
    log.Clear();
    // 19 frames of 0.5 s make 9.5 s, just short of a tick. Halves add up exactly in binary, so the
    // next frame lands on 10 with no rounding error.
    for (int i = 0; i < 19; ++i) {
        // Set to another value and locked before each frame, so the checks below show that the
        // world writes 0.2 over a lock and takes the lock off.
        gZombieIdleSpeed.SetFloat(1.0f, true);
        world.Update(0.5f);
        EXPECT_FLOAT_EQ(gZombieIdleSpeed.GetFloat(), 0.2f);    // forced and unlocked every frame
        EXPECT_FALSE(gZombieIdleSpeed.IsLocked());
    }
    EXPECT_EQ(tweak::iUIWorldLevelCounter.GetInt(), start);
    world.Update(0.5f);                                      // 10 s
    EXPECT_EQ(tweak::iUIWorldLevelCounter.GetInt(), start + 1);
    EXPECT_EQ(CallsOf({"ZombieManager SetLevelScript", "WeaponManager SetLevelScript", "PropManager SetLevelScript", "PickupManager SetLevelScript"}),
              (std::vector<std::string>{"ZombieManager SetLevelScript ptr", "WeaponManager SetLevelScript ptr",
                                        "PropManager SetLevelScript ptr", "PickupManager SetLevelScript ptr"}));
    // The remainder is dropped: 12 s of frames of 3 s tick once and leave the timer at 0.
    for (int i = 0; i < 4; ++i) {
        // The timer starts from 0 after the tick above and goes 3, 6, 9; the fourth frame reaches
        // 12, ticks, and the 2 s left over are lost.
        world.Update(3.0f);
    }
    EXPECT_EQ(tweak::iUIWorldLevelCounter.GetInt(), start + 2);
    EXPECT_FLOAT_EQ(world.GetLevelCounterTimer(), 0.0f);
}

TEST_F(cWorldTest, APlayableLevelNeverTicksTheMenuCounter) {
    LoadAll(PLAY_SCRIPT, false);
    gZombieIdleSpeed.SetFloat(1.0f, false);
    log.Clear();
    // 40 s would be several ticks in a menu level.
    for (int i = 0; i < 40; ++i) {
        world.Update(1.0f);
    }
    EXPECT_EQ(tweak::iUIWorldLevelCounter.GetInt(), 0);
    EXPECT_TRUE(CallsOf({"ZombieManager SetLevelScript"}).empty());
    EXPECT_FLOAT_EQ(gZombieIdleSpeed.GetFloat(), 1.0f);
}

TEST_F(cWorldTest, UnloadActsOnlyOnALoadedLevel) {
    // Before a load, and half-way through one, Unload changes nothing.
    EXPECT_TRUE(world.Unload());
    EXPECT_EQ(world.GetState(), cWorld::STATE_INITIAL);
    // More refusals than the loop below has calls, so the load cannot get past the zombies.
    log.notYet["Zombie Load"] = 1000;
    for (int i = 0; i < 400 && world.GetState() != cWorld::STATE_SYSTEM_ASSETS; ++i) {
        world.Load(MENU_SCRIPT, true);
        RunJobs();
    }
    ASSERT_EQ(world.GetState(), cWorld::STATE_SYSTEM_ASSETS);
    // Steps that answer at once are passed within a single call: players, props and weapons are
    // done by the time this state is first seen.
    EXPECT_EQ(world.GetLoadStep(), 3);                     // the zombies' step
    log.Clear();
    // Answers true although it released nothing, so a true answer alone does not mean that a level
    // was unloaded.
    EXPECT_TRUE(world.Unload());
    EXPECT_EQ(world.GetState(), cWorld::STATE_SYSTEM_ASSETS);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(cWorldTest, UnloadReleasesEveryLiveRecordRewindsTheHeapsAndAReloadReadsAFreshScript) {
    LoadAll(MENU_SCRIPT, true);
    EXPECT_GT(heaps.GetHeap(HEAP_WORLD_DATA)->Used(), 0u);
    log.Clear();
    EXPECT_TRUE(world.Unload());
    const std::vector<std::string> expected = {
        "Player Release", "Prop Release",        "Zombie Release", "Weapon Release",     "ReleaseRain ptr",
        "PlayerLight Release", "Fire Release", "Pickup Release", "Projectile Release", "Gib Release"};
    // The releases follow the unload list of ProgramOrder, and nothing else is called.
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(world.GetState(), cWorld::STATE_UNLOADED);
    EXPECT_EQ(heaps.GetHeap(HEAP_WORLD_DATA)->Used(), 0u);
    EXPECT_EQ(world.GetLevel().GetObjectCount(), 0);       // they lay in the rewound buffer
    EXPECT_FALSE(world.IsUnloading());
    const int32_t reads = files.reads;
    int answers = 0;
    LoadAll(MENU_SCRIPT, true, &answers);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(world.GetScriptChecks(), 2);                 // once per read
    EXPECT_GT(files.reads, reads);
    EXPECT_FALSE(world.GetScript().IsEmpty());
}

TEST_F(cWorldTest, ReleaseAllClearsTheLivePoolsButTheGiblets) {
    world.ReleaseAll();
    const std::vector<std::string> expected = {"PlayerPool ResetLive", "PropPool ResetLive",   "ZombiePool ResetLive",
                                               "WeaponPool ResetLive", "FirePool ResetLive",   "PickupPool ResetLive",
                                               "ProjectilePool ResetLive"};
    EXPECT_EQ(log.calls, expected);
}

TEST_F(cWorldTest, ATintBlackenedByTheWeatherComesBackInHalfASecond) {
    tint.base[0] = 0.8f;
    tint.base[1] = 0.4f;
    tint.base[2] = 0.0f;
    tint.SetBlack();
    // Half of the half second gives half of the base: 0.8 becomes 0.4 and 0.4 becomes 0.2. No
    // level is loaded, so the tint recovers without one.
    world.Update(0.25f);
    EXPECT_FLOAT_EQ(tint.colour[0], 0.4f);
    EXPECT_FLOAT_EQ(tint.colour[1], 0.2f);
    EXPECT_FLOAT_EQ(tint.colour[2], 0.0f);
    // 0.75 s in all would give 1.2 for the first channel if the colour were not held at its base
    // of 0.8.
    world.Update(0.5f);                                    // never past the base
    EXPECT_FLOAT_EQ(tint.colour[0], 0.8f);
    EXPECT_FLOAT_EQ(tint.colour[1], 0.4f);
}

TEST_F(cWorldTest, LoadScriptAsyncReadsAFurtherScriptIntoTheSameBuffer) {
    LoadAll(PLAY_SCRIPT, false);
    const void* buffer = world.GetScriptBuffer();
    const size_t used = heaps.GetHeap(HEAP_WORLD_DATA)->Used();
    bool done = false;
    for (int i = 0; i < 5 && !done; ++i) {
        // Polled like Load: the read runs in RunJobs, and a later call reports it done. It
        // overwrites the earlier script, so pointers taken into that one no longer hold.
        done = world.LoadScriptAsync(MENU_SCRIPT);
        RunJobs();
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(world.GetScriptBuffer(), buffer);
    // Unchanged use shows that the second script took no new block from the heap.
    EXPECT_EQ(heaps.GetHeap(HEAP_WORLD_DATA)->Used(), used);
    EXPECT_EQ(world.GetScriptChecks(), 2);
    EXPECT_EQ(world.GetScript().GetSize(), files.files[MENU_SCRIPT].size());
}

} // namespace

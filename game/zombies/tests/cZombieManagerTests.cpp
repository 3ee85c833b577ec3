// The zombie manager: its level load over frames with a test input/output thread (the test runs the queued jobs
// as the worker would, one a frame), the spawn points bound from the level objects, the death-wait table, the
// unload of the dance tracks and rumbles, a second load that makes no pool, the EXPLODER cap, and the dance clock
// against a recording game link, timed by a zombie model assembled from the demo content.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/player/character/cCharacterModels.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieTweakables.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"
#include "testing/game/cGlobalScene.h"
#include "testing/game/cRecordingRoles.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"

using VRDX::Testing::join;
using VRDX::Tools::ScriptWriter;

using namespace VRDX;

namespace {

// Lines or numbers joined by commas, as the expectations write them.
template <typename T> std::string Commas(const std::vector<T>& items) {
    std::string text;
    for (const T& item : items) {
        text += (text.empty() ? "" : ",") + join(item);
    }
    return text;
}

const cHeapConfig ZOMBIE_TEST_HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096},
    {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 4 << 20},
    {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", 4096},
};

// The game link as a log: every call one line, the four tracks by their event names, rumble slots 5 and 6.
class cRecordingZombieLink final : public cZombieGameLink, cRecordingObject {
public:
    explicit cRecordingZombieLink(cCallLog& log) : cRecordingObject(log) {}

    void PlaySfx(const char* name) override { VRDX_RECORD(name); }
    cTkSoundHandle GetMusicEvent(const char* name) override {
        const cTkSoundHandle handle = events.Alloc((const float*)nullptr);
        mLog.Label(handle.record, name);
        VRDX_RECORD(name);
        return handle;
    }
    void StartSound(const cTkSoundHandle& sound) override { VRDX_RECORD((const void*)sound.record); }
    void StopSound(const cTkSoundHandle& sound) override { VRDX_RECORD((const void*)sound.record); }
    void SetSoundVolume(const cTkSoundHandle& sound, float set) override {
        volume = set;
        VRDX_RECORD((const void*)sound.record);
    }
    void FreeSound(const cTkSoundHandle& sound) override {
        VRDX_RECORD((const void*)sound.record);
        events.Free(sound);
    }
    float GetMusicVolume() override { return musicVolume; }
    void SetMusicScale(float set) override {
        scale = set;
        VRDX_RECORD();
    }
    int32_t StartRumbleTimed(int32_t pad, float strength, float seconds) override {
        VRDX_RECORD(pad, strength, seconds);
        return 5 + pad;
    }
    void StopRumble(int32_t& slot) override {
        VRDX_RECORD(slot);
        slot = -1;
    }
    void CountDance() override { VRDX_RECORD(); }
    // A player's own rumble: slot 10 + pad; an intensity of 0 or less ends the slot.
    int32_t StartRumble(int32_t pad, float strength, float seconds) override {
        VRDX_RECORD(pad, strength, seconds);
        return 10 + pad;
    }
    bool UpdateRumble(int32_t& slot, float strength, float seconds) override {
        VRDX_RECORD(slot, strength, seconds);
        if (strength <= 0.0f) {
            slot = -1;
            return true;
        }
        return false;
    }

    float musicVolume = 1.0f;
    float volume = -1.0f;                       // the last track volume and music scale set
    float scale = -1.0f;
    cObjectPool<cTkSoundEvent, 16, cTkSoundEventHooks> events;
};

// A script whose root lists level objects: zombie points 3 and 149, one of index 150, a weapon point 4, a player
// start.
std::vector<uint32_t> ScriptWithPoints() {
    ScriptWriter script;
    const int root = 0;
    auto object = [&](int32_t kind, int32_t index, int32_t column) {
        ScriptWriter::Object record;
        record.kind = kind;
        record.spawnPoint = index;
        record.column = column;
        record.row = 2;
        script.addObject(root, record);
    };
    object(1, 3, 1);
    object(1, 150, 2);
    object(2, 4, 3);
    object(1, 149, 4);
    object(0, 0, 5);
    const std::string bytes = script.bytes();
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

// The manager over a Characters heap and a test input/output thread, with no content: its character pools stay
// empty (no character models), the other pools get their items.
class cZombieManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(heaps.Setup(ZOMBIE_TEST_HEAPS, HEAP_WORLD_DATA + 1));
        io.Init();
        words = ScriptWithPoints();
        ASSERT_TRUE(image.Read(words.data(), words.size() * 4, "points"));
        cZombieBinding binding;
        binding.game = &link;
        binding.models.ioThread = &io;
        binding.models.heaps = &heaps;
        binding.effects.heaps = &heaps;
        manager.Bind(binding);
    }

    void TearDown() override {
        while (io.RunNextJob()) {
        }
    }

    // One frame of the level load; then the worker runs one queued job. Answers the load's result.
    bool Frame() {
        const bool done = manager.LoadAssets(&image.GetRoot());
        (void)io.RunNextJob();
        return done;
    }

    void LoadAll() {
        bool done = false;
        for (int frame = 0; frame < 200 && !done; ++frame) {
            done = Frame();
        }
        ASSERT_TRUE(done);
    }

    size_t CharactersUsed() const { return heaps.GetHeap(HEAP_CHARACTERS)->Used(); }

    Testing::PrintCapture capture;
    cHeapManager heaps;
    cTkIOThread io;
    std::vector<uint32_t> words;
    cScriptImage image;
    cCallLog log;
    cRecordingZombieLink link{log};
    cZombieManager manager;
};

TEST_F(cZombieManagerTest, TheLoadStepsThroughItsStatesOverFramesAndPreloadsOnTheWorker) {
    std::vector<int32_t> states;
    std::vector<int32_t> subStates;
    bool done = false;
    int frames = 0;
    for (; frames < 200 && !done; ++frames) {
        done = manager.LoadAssets(&image.GetRoot());
        states.push_back(manager.GetLoaderState());
        if (manager.GetLoaderState() == 12) {
            subStates.push_back(manager.GetLoaderSubState());
        }
        if (manager.GetLoaderState() == cZombieManager::LOADED_STATE && manager.IsJobQueued()) {
            // Queued, not run: the preload's pools are made only by the worker.
            EXPECT_FALSE(manager.IsLoaded());
            EXPECT_FALSE(manager.GetPreloadModels(0).IsCreated());
        }
        (void)io.RunNextJob();
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(manager.GetLoaderState(), 0);
    EXPECT_FALSE(manager.IsLoaded()) << "the flag is cleared once the load has used it";
    // One pool a frame: every state from 1 to 16 is waited in, in order.
    std::vector<int32_t> seen;
    for (int32_t state : states) {
        if (seen.empty() || seen.back() != state) {
            seen.push_back(state);
        }
    }
    EXPECT_EQ(Commas(seen), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,0");
    std::vector<int32_t> subSeen;
    for (int32_t sub : subStates) {
        if (subSeen.empty() || subSeen.back() != sub) {
            subSeen.push_back(sub);
        }
    }
    EXPECT_EQ(Commas(subSeen), "7,8,9,10,11,13,14,15,19");
    // The pools it made, with their assets: giblets at sub-state + 72, the preload's four, the effect pools.
    for (int32_t sub : {7, 8, 9, 10, 11, 13, 14, 15, 19}) {
        EXPECT_TRUE(manager.GetGibletModels(sub).IsCreated()) << sub;
        EXPECT_EQ(manager.GetGibletModels(sub).GetAssetId(), sub + 72) << sub;
        EXPECT_EQ(manager.GetGibletModels(sub).GetCapacity(), 10) << sub;
    }
    EXPECT_FALSE(manager.GetGibletModels(12).IsCreated());
    const int32_t preloadAssets[] = {105, 10, 11, 92};
    const int32_t preloadCounts[] = {100, 100, 100, 5};
    for (int32_t i = 0; i < cZombieManager::PRELOAD_POOL_COUNT; ++i) {
        EXPECT_EQ(manager.GetPreloadModels(i).GetAssetId(), preloadAssets[i]);
        EXPECT_EQ(manager.GetPreloadModels(i).GetCapacity(), preloadCounts[i]);
    }
    const int32_t effects[] = {0, 4, 5, 6, 7, 8, 9, 10, 6, 28, 17, 18, 26, 27, 19, 20, 21, 22, 23};
    for (int32_t i = 0; i < cZombieManager::EFFECT_POOL_COUNT; ++i) {
        EXPECT_TRUE(manager.GetEffectPool(i).IsCreated()) << i;
        EXPECT_EQ(manager.GetEffectPool(i).GetEffect(), effects[i]) << i;
    }
    EXPECT_EQ(manager.GetEffectPool(3).GetCapacity(), 40);
    EXPECT_EQ(manager.GetEffectPool(16).GetCapacity(), 50);
    EXPECT_EQ(manager.FindEffectPool(21), &manager.GetEffectPool(16));
    EXPECT_EQ(manager.FindEffectPool(1), nullptr);
    EXPECT_EQ(capture.output.find("room for"), std::string::npos) << "no pool came out short";
}

TEST_F(cZombieManagerTest, APreloadRefusedByAFullQueueIsQueuedAgainOnALaterCall) {
    // Up to the call in which the last model pool completes; the worker then stops taking jobs and the queue fills.
    while (!(manager.GetLoaderState() == 15 && manager.GetSuperMoleModels().IsDone())) {
        ASSERT_FALSE(Frame());
    }
    auto idle = [](uintptr_t, uintptr_t) {};
    while (io.AddJob(idle, 0, 0) >= 0) {
    }
    for (int call = 0; call < 3; ++call) {
        EXPECT_FALSE(manager.LoadAssets(&image.GetRoot())) << call;
        EXPECT_EQ(manager.GetLoaderState(), cZombieManager::LOADED_STATE);
        EXPECT_FALSE(manager.IsJobQueued()) << "refused: not taken for queued";
    }
    while (io.RunNextJob()) {
    }
    EXPECT_FALSE(manager.LoadAssets(&image.GetRoot()));
    EXPECT_TRUE(manager.IsJobQueued());
    EXPECT_EQ(io.GetJobCount(), 1);
    ASSERT_TRUE(io.RunNextJob());
    EXPECT_TRUE(manager.LoadAssets(&image.GetRoot()));
}

TEST_F(cZombieManagerTest, TheLoadBindsTheZombiePointsOfTheLevelAndFillsTheDeathWaits) {
    tweak::fZombieLawnMowerDeathWaitInFloor.SetFloat(2.5f, false);
    ASSERT_NO_FATAL_FAILURE(LoadAll());
    tweak::fZombieLawnMowerDeathWaitInFloor.SetFloat(0.43f, false);

    const cLevelObject* objects = image.GetRoot().GetObjects();
    for (int32_t i = 0; i < cZombieManager::SPAWN_POINT_COUNT; ++i) {
        SCOPED_TRACE(join("point ", i));
        EXPECT_EQ(manager.cSpawnManager::GetSpawnPoint(i), &manager.GetSpawnPoint(i));
        const bool bound = i == 3 || i == 149;
        EXPECT_EQ(manager.GetSpawnPoint(i).IsActive(), bound);
        EXPECT_EQ(manager.GetSpawnPoint(i).GetManager(), &manager);
    }
    EXPECT_EQ(manager.GetSpawnPoint(3).GetRecord(), &objects[0]);
    EXPECT_EQ(manager.GetSpawnPoint(149).GetRecord(), &objects[3]);
    EXPECT_FALSE(manager.GetSpawnPoint(4).IsActive()) << "a weapon point";

    // By weapon type: the tweakables, 0 for the types without one and past the table.
    const float waits[cZombieManager::DEATH_WAIT_COUNT] = {1.0f, 1.0f, 0.0f, 1.0f, 2.5f, 1.0f, 0.0f,
                                                          0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    for (int32_t type = 0; type < cZombieManager::DEATH_WAIT_COUNT; ++type) {
        EXPECT_FLOAT_EQ(manager.GetDeathWait(type), waits[type]) << type;
    }
    EXPECT_EQ(manager.GetDeathWait(13), 0.0f);
    EXPECT_EQ(manager.GetDeathWait(-1), 0.0f);
    // The dance clock stands idle with its four tracks held and both pads' rumbles kept.
    EXPECT_EQ(manager.GetDanceAnimation(), 19);
    EXPECT_EQ(manager.GetDanceLength(), 0.0f);
    EXPECT_EQ(Commas(log.Starting("GetMusicEvent")),
              "GetMusicEvent Thriller0,GetMusicEvent Thriller1,GetMusicEvent Conga,GetMusicEvent RoboticDance");
    EXPECT_EQ(Commas(log.Starting("StartRumbleTimed")), "StartRumbleTimed 0 0.001 0.001,StartRumbleTimed 1 0.001 0.001");
    EXPECT_EQ(manager.GetRumble(0), 5);
    EXPECT_EQ(manager.GetRumble(1), 6);
}

TEST_F(cZombieManagerTest, UnloadFreesTheDanceTracksAndBothRumblesAndASecondLoadMakesNoPool) {
    ASSERT_NO_FATAL_FAILURE(LoadAll());
    const size_t used = CharactersUsed();
    EXPECT_GT(used, 0u);
    log.Clear();
    EXPECT_TRUE(manager.Unload());
    EXPECT_EQ(Commas(log.calls), "StopRumble 5,StopRumble 6,FreeSound Thriller0,FreeSound Thriller1,FreeSound Conga,"
                               "FreeSound RoboticDance");
    EXPECT_EQ(link.events.Count(), 0);
    for (int32_t k = 0; k < cZombieManager::DANCE_COUNT; ++k) {
        EXPECT_FALSE(manager.GetDanceTrack(k).IsValid()) << k;
    }
    EXPECT_EQ(manager.GetRumble(0), -1);
    EXPECT_EQ(manager.GetRumble(1), -1);

    // The world's unload rewinds the heaps; the pools stay made, so the next load takes nothing from them and
    // queues only the preload, which finds its pools made.
    heaps.ResetAll();
    int jobs = 0;
    bool done = false;
    for (int frame = 0; frame < 50 && !done; ++frame) {
        done = manager.LoadAssets(&image.GetRoot());
        jobs += io.RunNextJob() ? 1 : 0;
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(jobs, 1);
    EXPECT_EQ(CharactersUsed(), 0u);
    EXPECT_EQ(manager.GetZombieModels().GetAssetId(), 1);
    EXPECT_EQ(link.events.Count(), 4) << "the tracks are held again";

    // Reset forgets the pools: the load after it makes them again.
    manager.Reset();
    EXPECT_FALSE(manager.GetMoleModels().IsCreated());
    EXPECT_FALSE(manager.GetEffectPool(0).IsCreated());
    ASSERT_NO_FATAL_FAILURE(LoadAll());
    EXPECT_EQ(CharactersUsed(), used);
}

// A player's rumble: the running slot is changed (and forgotten once an intensity of 0 ends it), else one is
// started for the player; players other than 0 and 1 have none. With no dance running, StopAll only sets the
// music scale back.
TEST_F(cZombieManagerTest, RumblePlayerChangesTheRunningSlotOrStartsOneAndStopAllWithoutADance) {
    log.Clear();
    manager.RumblePlayer(1, 0.5f, 0.25f);
    EXPECT_EQ(manager.GetRumble(1), 11);
    manager.RumblePlayer(1, 0.75f, 0.5f);
    EXPECT_EQ(manager.GetRumble(1), 11);
    manager.RumblePlayer(1, 0.0f, 1.0f);
    EXPECT_EQ(manager.GetRumble(1), -1);
    manager.RumblePlayer(1, 0.25f, 1.0f);
    manager.RumblePlayer(2, 0.5f, 1.0f);
    manager.RumblePlayer(-1, 0.5f, 1.0f);
    EXPECT_EQ(Commas(log.calls),
              "StartRumble 1 0.5 0.25,UpdateRumble 11 0.75 0.5,UpdateRumble 11 0 1,StartRumble 1 0.25 1");
    EXPECT_EQ(manager.GetRumble(0), -1);

    log.Clear();
    link.scale = -1.0f;
    manager.StopAll();
    EXPECT_EQ(Commas(log.calls), "SetMusicScale");
    EXPECT_EQ(link.scale, 1.0f);
}

// ---------------------------------------------------------------------------------------------------------
// The dance clock

// The manager loaded without content, and one zombie whose model is assembled from the demo content's zombie
// asset (60-frame dances: 2 seconds each), so the dances have their real lengths.
class cZombieDanceTest : public cZombieManagerTest {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
        {
            PDatabaseWriteLock lock(scene, false);
            lock.get()->markLoaded();
        }
        renderList.SetDatabase(scene);
        assets.Load();
        ASSERT_TRUE(files.SetRootPath(""));
        ASSERT_NO_FATAL_FAILURE(cZombieManagerTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadAll());

        cModelPool::cContext context;
        context.assets = &assets;
        context.renderList = &renderList;
        context.ioThread = &io;
        context.files = &files;
        context.heaps = &heaps;
        context.characterModels = &characters;
        models.Bind(context);
        for (int frame = 0; frame < 10 && !models.CreateCharactersAsync(1, 1, 3, 3); ++frame) {
            (void)io.RunNextJob();
        }
        ASSERT_TRUE(models.IsCreated());
        model = static_cast<cModelInstance*>(models.Pop());
        ASSERT_NE(model, nullptr);
        for (int32_t k = 0; k < cZombieManager::DANCE_COUNT; ++k) {
            ASSERT_GT(model->GetClipLength(cZombieManager::DANCES[k].animation), 0.0f) << k;
        }
        // A record of the pool carrying the model by hand (the manager's own character pool is empty here).
        cZombieManager::cPool& pool = manager.GetPool();
        const cZombieManager::cPool::Handle handle = pool.Alloc(&pool, PVector3(1.0f, 0.0f, 1.0f), nullptr);
        ASSERT_TRUE(handle.IsValid());
        handle.Get()->state.kind = ZOMBIE_NORMAL;
        handle.Get()->mModel.SetInstance(model);
        log.Clear();
    }

    void TearDown() override {
        manager.GetPool().ReleaseAll();
        cZombieManagerTest::TearDown();
        engine.stop();
        ASSERT_EQ(chdir(oldFolder), 0);
    }

    // The index of the dance whose track is flagged playing, -1 for none.
    int32_t PlayingTrack() const {
        int32_t playing = -1;
        for (int32_t k = 0; k < cZombieManager::DANCE_COUNT; ++k) {
            if (manager.IsDanceTrackPlaying(k)) {
                EXPECT_EQ(playing, -1) << "one track at a time";
                playing = k;
            }
        }
        return playing;
    }

    char oldFolder[4096] = {};
    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    PRootNode* root = nullptr;
    cRenderList renderList;
    cAssetTable assets;
    cTkPCFileDevice files;
    cCharacterModels characters;
    cModelPool models;
    cModelInstance* model = nullptr;
};

TEST_F(cZombieDanceTest, TheFirstDancerStartsAPauseThenEachDanceOneLengthNeverTheSameTwiceInARow) {
    const float dt = 0.1f;
    manager.AddDancer(nullptr, cPoolHandle<cZombie>());
    EXPECT_EQ(Commas(log.Starting("CountDance")), "CountDance");
    EXPECT_EQ(Commas(log.Starting("PlaySfx")), "PlaySfx TunningSound");
    EXPECT_FLOAT_EQ(manager.GetDanceTimer(), -tweak::fNoiseTunningTime.GetFloat());
    int32_t dance = manager.GetDanceIndex();
    EXPECT_EQ(manager.GetDanceAnimation(), cZombieManager::DANCES[dance].animation);
    EXPECT_FLOAT_EQ(manager.GetDanceLength(), model->GetClipLength(cZombieManager::DANCES[dance].animation));
    EXPECT_EQ(PlayingTrack(), -1) << "silent through the pause";

    // Every dance: silent while the timer is below 0, its own track from 0 up to its length, then the next.
    int dances = 0;
    for (int frame = 0; frame < 400; ++frame) {
        const int32_t index = manager.GetDanceIndex();
        const size_t tunings = log.Starting("PlaySfx").size();
        manager.Update(dt);
        if (log.Starting("PlaySfx").size() > tunings) {
            ++dances;
            EXPECT_NE(manager.GetDanceIndex(), index) << "never the same dance twice in a row";
            EXPECT_FLOAT_EQ(manager.GetDanceTimer(), -1.0f);
            EXPECT_EQ(PlayingTrack(), -1) << frame;
            dance = manager.GetDanceIndex();
        } else if (manager.GetDanceTimer() >= 0.0f && manager.GetDanceTimer() < manager.GetDanceLength()) {
            EXPECT_EQ(PlayingTrack(), dance) << frame;
        } else {
            EXPECT_EQ(PlayingTrack(), -1) << frame;
        }
    }
    EXPECT_GE(dances, 10);
    EXPECT_EQ(log.Starting("PlaySfx").size(), (size_t)dances + 1) << "one TunningSound a dance";
    // Each dance's track started once, the last one's only when its pause is over.
    EXPECT_EQ(log.Starting("StartSound").size(), (size_t)dances + (manager.GetDanceTimer() >= 0.0f ? 1 : 0));

    // StopAll ends the dance: tracks stopped, the clock idle, the music no longer ducked.
    log.Clear();
    manager.StopAll();
    EXPECT_EQ(PlayingTrack(), -1);
    EXPECT_EQ(manager.GetDancers(), 0);
    EXPECT_EQ(log.calls.back(), "SetMusicScale");
    EXPECT_EQ(link.scale, 1.0f);
}

TEST_F(cZombieDanceTest, TheTracksFollowTheDancersAndTheMusicVolume) {
    struct Row {
        int32_t dancers;
        float volume;       // of the track, at music volume m
        float scale;        // of the game music
    };
    const float m = 0.5f;
    link.musicVolume = m;
    const Row rows[] = {{1, 0.608f, 0.392f}, {25, 0.8f, 0.2f}, {50, 1.0f, 0.0f}, {80, 1.0f, 0.0f}};
    int32_t dancers = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(join(row.dancers, " dancers"));
        while (dancers < row.dancers) {
            manager.AddDancer(nullptr, cPoolHandle<cZombie>());
            ++dancers;
        }
        // Into the dance: the timer past 0.
        while (manager.GetDanceTimer() < 0.0f) {
            manager.Update(0.25f);
        }
        manager.Update(0.1f);
        log.Clear();
        manager.UpdateDanceMusic();
        const std::string track = cZombieManager::DANCES[manager.GetDanceIndex()].name;
        EXPECT_EQ(Commas(log.calls), join("SetSoundVolume ", track, ",SetMusicScale"));
        EXPECT_FLOAT_EQ(link.volume, m * row.volume);
        EXPECT_NEAR(link.scale, row.scale, 1e-6f);
    }
    log.Clear();
    manager.AddDancer(nullptr, cPoolHandle<cZombie>());
    EXPECT_EQ(log.Starting("PlaySfx").size(), 0u) << "later dancers start no dance";

    // A music volume of 0 leaves the game music unducked; a change of the setting reaches the track next update.
    link.musicVolume = 0.0f;
    manager.Update(0.0f);
    EXPECT_EQ(link.scale, 1.0f);
    EXPECT_EQ(link.volume, 0.0f);
    link.musicVolume = 0.3f;
    log.Clear();
    manager.Update(0.0f);
    const std::string track = cZombieManager::DANCES[manager.GetDanceIndex()].name;
    EXPECT_EQ(Commas(log.calls), join("SetSoundVolume ", track, ",SetMusicScale"));
    EXPECT_FLOAT_EQ(link.volume, 0.3f);
    EXPECT_EQ(link.scale, 0.0f);
    EXPECT_FLOAT_EQ(manager.GetAppliedMusicVolume(), 0.3f);
    log.Clear();
    manager.Update(0.0f);
    EXPECT_TRUE(log.calls.empty()) << "nothing changed: nothing applied";
}

// The sync window: from the dance's start (timer 0, included) up to fSyncroDanceEpsilon (0.2, excluded); never in
// the pause before it.
TEST_F(cZombieDanceTest, TheSyncWindowOpensAtTheDancesStartForItsWidth) {
    manager.AddDancer(nullptr, cPoolHandle<cZombie>());
    ASSERT_EQ(manager.GetDanceTimer(), -1.0f);
    const struct {
        float step;
        float timer;
        bool inSync;
    } rows[] = {{0.0f, -1.0f, false}, {0.75f, -0.25f, false}, {0.25f, 0.0f, true}, {0.1875f, 0.1875f, true},
                {0.0625f, 0.25f, false}, {1.0f, 1.25f, false}};
    for (const auto& row : rows) {
        manager.Update(row.step);
        ASSERT_EQ(manager.GetDanceTimer(), row.timer);
        EXPECT_EQ(manager.IsDanceInSync(), row.inSync) << row.timer;
    }
}

TEST_F(cZombieDanceTest, WithoutDancersNothingPlaysAndTheSyncWindowFollowsTheTimer) {
    for (int frame = 0; frame < 20; ++frame) {
        manager.Update(0.1f);
    }
    EXPECT_EQ(log.Starting("PlaySfx").size(), 0u);
    EXPECT_EQ(PlayingTrack(), -1);
    manager.AddDancer(nullptr, cPoolHandle<cZombie>());
    EXPECT_FALSE(manager.IsDanceInSync()) << "in the pause";
    while (manager.GetDanceTimer() < 0.0f) {
        manager.Update(0.05f);
    }
    EXPECT_TRUE(manager.IsDanceInSync());
    manager.Update(0.2f);
    EXPECT_FALSE(manager.IsDanceInSync());
}

} // namespace

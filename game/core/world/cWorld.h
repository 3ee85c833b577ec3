#pragma once

#include <cstdint>

#include "engine/core/platform/PSpinLock.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/level/cLevel.h"
#include "game/core/level/script/cLevelScript.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/services/cRoles.h"

class cHeapManager;
class cTkFileDevice;
class cTkInputDevice;
class cTkIOThread;
class cTweakableRegistry;

// The scene tint: a colour the weather turns black, and the base colour it comes back to.
struct cSceneTint {
    static constexpr float RECOVERY_SECONDS = 0.5f;

    float colour[3] = {1.0f, 1.0f, 1.0f};
    float base[3] = {1.0f, 1.0f, 1.0f};

    void SetBlack() { colour[0] = colour[1] = colour[2] = 0.0f; }
    // Each channel moves towards the base, linearly, the whole way from black in RECOVERY_SECONDS.
    void Recover(float dt);
};

// What the world works with, bound once by the program's composition before Init. The managers live in
// their subsystems: the world walks them as its systems (cWorld::BindSystems), and reaches the rest through
// their roles.
struct cWorldBinding {
    cRoles roles;
    cTkIOThread* ioThread = nullptr;
    cTkFileDevice* files = nullptr;
    cHeapManager* heaps = nullptr;
    cRenderList* renderList = nullptr;
    const cGameSettings* settings = nullptr;
    cSceneTint* tint = nullptr;
    cCameraMessageSink* screen = nullptr;
    cTweakableRegistry* registry = nullptr;     // null: the program's registry
};

/*
===============================================================================

    cWorld

    The container of everything that lives in a level: the managers of
    players, props, zombies, weapons, fire, pick-ups, projectiles and
    giblets (its systems, cWorldSystem, walked in the order the program's
    composition gave: BindSystems), the world's camera system with the
    weather, the level script walker and the level. It loads a level as a
    chain of states polled once a frame, updates the systems in their
    order each frame, ticks the level counter of a menu level itself, and
    unloads a level by releasing every live record and rewinding the
    heaps. The weather and the menu level's clock are systems of the
    world's own (GetWeatherSystem, GetMenuLevelClock) that the order
    places among the others.

    States (mState):

         0 after Init              4 level (grid, cells)
         1 image sets released    5 the systems' assets, one after the
         2 image sets loaded         other (GetLoadStep); then a menu
         3 level-start walk          level's spawn queues emptied and
                                     managers notified
                                   6 playing
                                   7 unloaded

    Load (path, uiWorld) answers true once, in the call that reaches 15.
    Its first call takes the 409,600-byte script buffer from "World Data"
    (rewound first) and queues the script read on the input/output
    thread; a full queue is asked again on the next call. While the read
    runs Load answers false and changes nothing. The script is checked
    once per read (cScriptImage: a missing or damaged file is the empty
    script and the level loads without a grid); a state that is not done
    ends the call and is polled again on the next; a done state falls
    through. A menu level (uiWorld) does not wait for the game's image sets.

    The path is not copied: it must stay valid until the read has run.

        world.Bind(binding);
        world.BindSystems(order);               // the program's composition fills the order
        world.Init();
        while (!world.Load("Assets/GameData/Levels/Scripts/ui_level9.bin", true)) { ...next frame... }
        world.Update(dt);                       // every frame
        world.Unload();

    The script flags are shared with the input/output thread and are read
    and written under its lock, one access per critical section. All else
    runs on the main thread.

===============================================================================
*/
class cWorld {
public:
    static constexpr int32_t SCRIPT_BUFFER_SIZE = (int32_t)cScriptImage::MAX_SIZE;
    static constexpr float LEVEL_COUNTER_SECONDS = 10.0f;
    static constexpr float UI_ZOMBIE_IDLE_SPEED = 0.2f;

    enum eState : int32_t {
        STATE_INITIAL = 0,
        STATE_IMAGES_RELEASED = 1,
        STATE_IMAGES_LOADING = 2,
        STATE_LEVEL_START = 3,
        STATE_LEVEL = 4,
        STATE_SYSTEM_ASSETS = 5,
        STATE_PLAYING = 6,
        STATE_UNLOADED = 7,
    };

    cWorld();
    cWorld(const cWorld&) = delete;
    cWorld& operator=(const cWorld&) = delete;

    // The roles and services; binds the level and the camera system too. Once, before Init.
    void Bind(const cWorldBinding& binding);
    // The systems each step walks, in their order (until then: the weather and the menu level's clock alone).
    // Once, before Init.
    void BindSystems(const cWorldSystemOrder& order) { mSystems = order; }
    const cWorldSystemOrder& GetSystems() const { return mSystems; }
    // The world's own systems for the order: the camera system's weather (reset with the cameras, started,
    // updated and released with the level) and a menu level's clock (its frame: the zombies' idle speed and the
    // level counter's tick, in a menu level while it plays).
    cWorldSystem& GetWeatherSystem() { return mWeather; }
    cWorldSystem& GetMenuLevelClock() { return mMenuClock; }

    void Init();
    bool Load(const char* path, bool uiWorld);
    bool LoadScriptAsync(const char* path);
    bool Unload();
    void Update(float dt);
    void ReleaseAll();

    // The input/output job: argument A is the world.
    static void LoadScriptJob(uintptr_t world, uintptr_t unused);
    void ReadScriptFile();

    // The flags shared with the job, each under the lock on its own.
    bool IsScriptLoaded() const;
    void SetScriptLoaded(bool loaded);
    bool IsScriptLoading() const;
    void SetScriptLoading(bool loading);

    int32_t GetState() const { return mState; }
    // The system of the load order whose assets load next while in STATE_SYSTEM_ASSETS.
    int32_t GetLoadStep() const { return mLoadStep; }
    bool IsNotReady() const { return mbNotReady; }
    bool IsUIWorld() const { return mbUIWorld; }
    bool IsUnloading() const { return mbUnloading; }
    float GetLevelCounterTimer() const { return mLevelCounterTimer; }
    const void* GetScriptBuffer() const { return mpScriptBuffer; }
    const cScriptImage& GetScript() const { return mScript; }
    // Script checks since the world was made (one per read).
    int32_t GetScriptChecks() const { return mScriptChecks; }

    cCameraSystem& GetCameras() { return mCameras; }
    cLevelScript& GetLevelScript() { return mLevelScript; }
    cLevel& GetLevel() { return mLevel; }

    // The transform the front-end and start-up screens set before they load their background level.
    void SetStoredTransform(const cCameraTransform& transform) { mStoredTransform = transform; }
    const cCameraTransform& GetStoredTransform() const { return mStoredTransform; }

    int32_t mDifficulty = 0;                    // eDifficulty (game/core/vocabulary/cGameSettings.h)
    // The level chosen in the menus (a level, a challenge or a tutorial by the level kind), written by the
    // level selection and by a tutorial's start; and the best one-player score and time that the level's
    // end keeps for it. The rules read and write them through their context.
    int32_t mLevelNumber = 0;
    uint64_t mBestScore = 0;
    float mBestTime = 0.0f;

private:
    bool QueueScriptRead();
    void RelocateScript();
    void DropScript();
    bool RunState();
    void NotifyManagers(cTweakable* counter);
    void ForceZombieIdleSpeed();
    void TickMenuLevel(float dt);
    // Each system of the step's order, in it.
    template <typename Call>
    void Walk(eWorldStep step, Call call) {
        for (int32_t i = 0; i < mSystems.GetCount(step); ++i) {
            call(mSystems.Get(step, i));
        }
    }

    class cWeather final : public cWorldSystem {
    public:
        explicit cWeather(cCameraSystem& cameras) : mCameras(cameras) {}
        void ResetSystem() override;
        bool LoadSystemAssets(const cScriptNode& script) override;
        void UpdateSystem(float dt) override;
        void ReleaseSystem() override;

    private:
        cCameraSystem& mCameras;
    };
    class cMenuLevelClock final : public cWorldSystem {
    public:
        explicit cMenuLevelClock(cWorld& world) : mWorld(world) {}
        void UpdateSystem(float dt) override { mWorld.TickMenuLevel(dt); }

    private:
        cWorld& mWorld;
    };

    bool mbNotReady = true;
    cWorldBinding mBinding;
    cCameraSystem mCameras;
    cLevelScript mLevelScript;
    cLevel mLevel;
    cScriptImage mScript;
    int32_t mState = STATE_INITIAL;
    int32_t mLoadStep = 0;
    cWorldSystemOrder mSystems;
    cWeather mWeather{mCameras};
    cMenuLevelClock mMenuClock{*this};
    void* mpScriptBuffer = nullptr;
    int32_t mScriptSize = -1;                   // written by the job before the loaded flag
    bool mbScriptLoaded = false;                // under the lock
    bool mbScriptLoading = false;               // under the lock
    const char* mpScriptPath = nullptr;
    VRDX::PSpinLock mOwnLock;                   // the lock until Bind hands over the input/output thread's
    VRDX::PSpinLock* mpLoaderLock = &mOwnLock;
    bool mbUIWorld = false;
    float mLevelCounterTimer = 0.0f;
    bool mbUnloading = false;
    bool mbReadQueued = false;                  // the job of this read has been queued
    int32_t mScriptChecks = 0;
    cCameraTransform mStoredTransform;
};

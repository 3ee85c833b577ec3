#pragma once

#include <cstdint>
#include <initializer_list>

#include "heaps/cObjectPool.h"
#include "game/core/services/cSpawnManagerLink.h"

struct cScriptNode;

/*
===============================================================================

    cWorldSystem

    One subsystem's part in the world's lifecycle, as the world drives
    it: each manager that lives in a level (players, weapons,
    projectiles, zombies, props, pick-ups, fires, giblets, the player
    light) implements it, and the world walks them in the order the
    program's composition gave (cWorldSystemOrder).

        ResetSystem         the world's Init: every record back to its
                            start
        LoadSystemAssets    one step of a level's load, from the root
                            of the world's checked script; false while
                            not done yet (polled again next frame)
        UpdateSystem        one frame of play
        ReleaseSystem       the level's unload: what the level made goes;
                            by default the pool's live records
        GetSystemPool       the pool of its records, null for none
        GetSpawnManager     the spawn queue it walks the level script
                            with, null for none

    A step a system has no part in does nothing. UpdatesInMenuLevel is
    false for a system that a menu level's background does not run (the
    players: nobody plays there).

    Main thread only.

===============================================================================
*/
class cWorldSystem {
public:
    virtual void ResetSystem() {}
    virtual bool LoadSystemAssets(const cScriptNode& script) { return (void)script, true; }
    virtual void UpdateSystem(float dt) { (void)dt; }
    virtual void ReleaseSystem() {
        if (cPoolControl* pool = GetSystemPool()) {
            pool->ResetLive();
        }
    }
    virtual cPoolControl* GetSystemPool() { return nullptr; }
    virtual cSpawnManagerLink* GetSpawnManager() { return nullptr; }
    virtual bool UpdatesInMenuLevel() const { return true; }

    virtual ~cWorldSystem() = default;
};

/*
===============================================================================

    cWorldSystems

    The world's systems by name, for what asks one of them in particular
    (the rules clear the pools at a level's start and step the spawn
    managers with the level counter, the screens release the props). A
    null pointer is a system that is not bound; the helpers below pass it
    by.

===============================================================================
*/
struct cWorldSystems {
    cWorldSystem* players = nullptr;
    cWorldSystem* weapons = nullptr;
    cWorldSystem* projectiles = nullptr;
    cWorldSystem* zombies = nullptr;
    cWorldSystem* props = nullptr;
    cWorldSystem* pickups = nullptr;
    cWorldSystem* fires = nullptr;
    cWorldSystem* gibs = nullptr;
    cWorldSystem* playerLights = nullptr;
    // The game-wide systems, driven by the game and its global scene rather than in the world's walk: the
    // decals (reset as the game starts, loaded by the global scene's loader job, their fades in its update)
    // and the particles (loaded in the start-up steps, their timed effects each frame). Neither reads the
    // script root their load is handed.
    cWorldSystem* decals = nullptr;
    cWorldSystem* particles = nullptr;
    // The post-processing chain: its parameters reset and its load at the global scene's render size (a step of
    // the global scene's loader), its frame step in the global scene's update.
    cWorldSystem* postChain = nullptr;
    // The game's image sets (the HUD's), which the world's load of a playable level releases (ReleaseSystem) and
    // then loads (LoadSystemAssets, polled until done) before the level starts.
    cWorldSystem* gameImages = nullptr;

    // The system's pool; null for an unbound system or one without a pool.
    static cPoolControl* PoolOf(cWorldSystem* system) {
        return system != nullptr ? system->GetSystemPool() : nullptr;
    }
    static void ClearPool(cWorldSystem* system) {
        if (cPoolControl* pool = PoolOf(system)) {
            pool->Clear();
        }
    }

    // The spawn managers, in the order the level counter reaches them: zombies, weapons, props, (the level
    // script,) pick-ups.
    void ResetSpawnQueues() const {
        for (cWorldSystem* system : {zombies, weapons, props, pickups}) {
            if (cSpawnManagerLink* manager = system != nullptr ? system->GetSpawnManager() : nullptr) {
                manager->ResetSpawnQueue();
            }
        }
    }
    // The level counter's change told to the spawn managers, the level script's walk (notifyScript) between
    // the props and the pick-ups.
    template <typename NotifyScript>
    void NotifyLevelCounter(cTweakable* counter, NotifyScript notifyScript) const {
        const auto notify = [counter](cWorldSystem* system) {
            if (cSpawnManagerLink* manager = system != nullptr ? system->GetSpawnManager() : nullptr) {
                manager->SetLevelScript(counter);
            }
        };
        notify(zombies);
        notify(weapons);
        notify(props);
        notifyScript(counter);
        notify(pickups);
    }
};

// The steps of the world's lifecycle that walk its systems, each in an order of its own.
enum eWorldStep : int32_t {
    WORLD_STEP_RESET = 0,                       // Init: ResetSystem
    WORLD_STEP_LOAD = 1,                        // Load: LoadSystemAssets, one system after the other
    WORLD_STEP_UPDATE = 2,                      // Update: UpdateSystem
    WORLD_STEP_UNLOAD = 3,                      // Unload: ReleaseSystem
    WORLD_STEP_RELEASE_POOLS = 4,               // ReleaseAll: the pool's ResetLive
    WORLD_STEP_COUNT = 5,
};

/*
===============================================================================

    cWorldSystemOrder

    The systems each step of the world walks, in the order they are
    called: the program's composition fills it once (the world's own
    weather and menu-level clock take their places among them). Add
    passes null systems by and refuses a list past CAPACITY whole.

===============================================================================
*/
class cWorldSystemOrder {
public:
    static constexpr int32_t CAPACITY = 16;

    bool Add(eWorldStep step, std::initializer_list<cWorldSystem*> systems) {
        int32_t count = mCounts[step];
        for (cWorldSystem* system : systems) {
            count += system != nullptr ? 1 : 0;
        }
        if (count > CAPACITY) {
            return false;
        }
        for (cWorldSystem* system : systems) {
            if (system != nullptr) {
                mSystems[step][mCounts[step]++] = system;
            }
        }
        return true;
    }
    int32_t GetCount(eWorldStep step) const { return mCounts[step]; }
    cWorldSystem& Get(eWorldStep step, int32_t index) const { return *mSystems[step][index]; }

private:
    cWorldSystem* mSystems[WORLD_STEP_COUNT][CAPACITY] = {};
    int32_t mCounts[WORLD_STEP_COUNT] = {};
};

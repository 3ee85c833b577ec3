#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/entity/cEntity.h"
#include "heaps/cObjectPool.h"
#include "game/core/services/null/cNullRoles.h"

class cLevel;
class cRenderList;

/*
===============================================================================

    cStandinZombie

    A zombie of the program's stand-in cast: an entity of the zombie kind
    with a pooled model, a goal and a pursuit. It wanders towards a
    walkable cell drawn at random until an entity alerts it (brain
    message 5 after an alert target was set); then it runs at its target
    for PURSUIT_SECONDS, or for as long as it keeps being alerted.

    Each frame (Steer) its heading is the sum of

        seek            towards the goal (or the target), unit length
        separation      x SEPARATION_WEIGHT, away from zombies nearer
                        than 1.9 units
        cohesion        x COHESION_WEIGHT, towards the neighbours' centre
        alignment       x ALIGNMENT_WEIGHT, along the neighbours' motions
        fire            x FIRE_WEIGHT, away from cells burning for long

    over the cell lists of the 3 x 3 cells around it (cZombieSteering),
    flattened onto the ground and scaled to its speed; the motion follows
    the heading with a lag of about a quarter second. A step is taken
    only onto a walkable cell of the level: a step that would leave the
    walkable cells slides along x or z alone when that stays on them, and
    otherwise the zombie stops and draws a new goal. So a zombie placed on
    a walkable cell never leaves the walkable cells.

    Its model (a pooled copy of the zombies' asset) joins the scene
    through the render list when the zombie is made, follows its
    position and heading, and leaves the scene and goes back to its pool
    when the zombie is released.

===============================================================================
*/
class cStandinZombie final : public cEntity {
public:
    static constexpr float WANDER_SPEED = 1.0f;
    static constexpr float PURSUIT_SPEED = 2.5f;
    static constexpr float PURSUIT_SECONDS = 2.0f;
    static constexpr float SEPARATION_WEIGHT = 1.5f;
    static constexpr float COHESION_WEIGHT = 0.2f;
    static constexpr float ALIGNMENT_WEIGHT = 0.3f;
    static constexpr float FIRE_WEIGHT = 1.0f;
    static constexpr float TURN_RATE = 4.0f;    // of the motion towards the heading, per second

    // The pool's hooks.
    void Init(uint32_t packedId, const void* pool, const VRDX::PVector3& position, cModelPool* models,
              cRenderList* renderList);
    void Release();
    void ResetPooled();
    // Draws a new wandering goal when the old one is reached or its time has run out.
    void PreUpdate(float dt);

    // One frame of movement on the level.
    void Steer(const cLevel& level, float dt);

    void SetAlertTarget(const cPoolHandle<cEntity>& target) { mTarget = target; }
    // A wandering goal given from outside, kept for as long as a drawn one.
    void SetGoal(const VRDX::PVector3& goal);
    void HandleMessage(uint32_t message);
    bool IsPursuing() const { return mPursuit > 0.0f && mTarget.IsValid(); }
    const VRDX::PVector3& GetGoal() const { return mGoal; }
    cModelItem* GetModel() const { return mpModel; }

    // Whether the position lies on a walkable cell of the level.
    static bool IsWalkable(const cLevel& level, const VRDX::PVector3& position);

private:
    void DrawGoal(const cLevel& level);
    void PlaceModel();

    VRDX::PVector3 mGoal = VRDX::PVector3(0.0f);
    float mGoalTime = 0.0f;                     // seconds left for the wandering goal
    cPoolHandle<cEntity> mTarget;
    float mPursuit = 0.0f;                      // seconds of pursuit left
    float mHeading = 0.0f;                      // about y, radians
    cModelPool* mpModels = nullptr;
    cModelItem* mpModel = nullptr;
    cRenderList* mpRenderList = nullptr;
};

/*
===============================================================================

    cStandinZombies

    The zombies the program runs with until the zombies subsystem lands:
    a pool of ZOMBIE_COUNT stand-in zombies behind the zombies role, and a
    model pool of the zombies' asset (row 1 of the asset table) with one
    copy per zombie. The world drives them like the real manager: the
    pool's PreUpdate draws the wandering goals, ZombieUpdate steers every
    live zombie, ZombieUnload releases them (models back, out of the
    scene) and lets the models go with the heaps.

    The level's zombie assets step (ZombieLoadAssets) makes the model
    pool. The zombie manager's spawner (GetZombieManager) ignores the
    script's spawn records; each level-counter notification (the start
    of play, every tick after it, the menu level's own counter) tops the
    pool up to ZOMBIE_COUNT: the k-th zombie made in the level stands on
    the ((k x 37) mod n)-th of the level's n walkable cells, in index
    order, off its centre by a small amount of its own. A level without
    walkable cells gets none.

    AsZombie answers the stand-in records only, by address, and
    GetBodyPosition their positions. Everything else answers as the null
    zombies do.

        cStandinZombies zombies;
        zombies.Bind(modelContext);             // the asset table, render list, heaps
        world binding: zombies = &zombies;      // the world loads, updates and unloads them

===============================================================================
*/
class cStandinZombies : public cNullZombies {
public:
    static constexpr int32_t ZOMBIE_COUNT = 100;
    static constexpr int32_t ZOMBIE_ASSET = 1;

    using cPool = cObjectPool<cStandinZombie, ZOMBIE_COUNT>;

    void Bind(const cModelPool::cContext& models);

    cSpawnManagerLink& GetZombieManager() override { return mManager; }
    void ZombieReset() override;
    bool ZombieLoadAssets(const cScriptNode& root) override;
    void ZombieUpdate(float dt) override;
    void ZombieUnload() override;
    cPoolControl& GetZombiePool() override { return mZombies; }

    cZombie* AsZombie(cEntity* entity) override;
    void SetAlertTarget(cZombie* zombie, const cPoolHandle<cEntity>& target) override;
    void SendBrainMessage(cZombie* zombie, uint32_t message, uintptr_t parameter) override;
    void SetGoalPosition(cZombie* zombie, const VRDX::PVector3& goal) override;
    // Its entity's position; a stand-in zombie is never dead and never passed through.
    VRDX::PVector3 GetBodyPosition(const cZombie* zombie) override;

    // Makes one zombie at the position (the level must hold it); null when the pool is full.
    cStandinZombie* Spawn(const VRDX::PVector3& position);
    // Tops the pool up to ZOMBIE_COUNT on the level's walkable cells.
    void Fill();
    cPool& GetPool() { return mZombies; }
    cModelPool& GetModels() { return mModels; }

private:
    // The spawner of the role: a level-counter notification fills the pool, nothing else does anything.
    class cManager final : public cSpawnManagerLink {
    public:
        explicit cManager(cStandinZombies& owner) : mOwner(owner) {}
        void SetLevelScript(cTweakable*) override { mOwner.Fill(); }
        void ResetSpawnQueue() override {}
        void UpdateSpawnQueue(float) override {}

    private:
        cStandinZombies& mOwner;
    };

    cStandinZombie* FromSeam(cZombie* zombie);

    cModelPool::cContext mContext;
    cPool mZombies;
    cModelPool mModels;
    cManager mManager{*this};
    int32_t mMade = 0;                          // zombies made in this level
};

#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/entity/cEntity.h"
#include "heaps/cObjectPool.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/zombies/cZombieManager.h"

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

    The zombies the program runs with until the zombies' own records and
    behaviour land: a pool of ZOMBIE_COUNT stand-in zombies behind the
    zombies role, made by the zombie manager (cZombieManager) through its
    spawn hook. The manager answers the role's manager operations (its
    spawn head, reset, level load, update with the dance clock, unload,
    the horde-wide switches); the stand-ins keep the record operations
    and the steering: ZombieUpdate runs the manager's update, then steers
    every live stand-in; ZombieUnload releases them (models back to the
    manager's zombie pool, out of the scene), then the manager's unload.

    Each stand-in takes a model from the manager's zombie pool when it is
    made and gives it back when it is released; with the pool empty (or
    no manager bound) it has none.

    AsZombie answers the stand-in records only, by address,
    GetBodyPosition their positions and GetTurnTargets every live one. Everything else answers as the null
    zombies do.

        cStandinZombies zombies;
        zombies.Bind(modelContext, &manager);   // the render list; the manager, whose hook it becomes
        world binding: zombies = &zombies;      // the world loads, updates and unloads them

===============================================================================
*/
class cStandinZombies : public cNullZombies, public cZombieSpawnHook {
public:
    static constexpr int32_t ZOMBIE_COUNT = 100;
    static constexpr int32_t ZOMBIE_ASSET = 1;

    using cPool = cObjectPool<cStandinZombie, ZOMBIE_COUNT>;

    // The render list of the models, and the manager that spawns (null: none; the null zombies' answers).
    void Bind(const cModelPool::cContext& models, cZombieManager* manager);

    cSpawnManagerLink& GetZombieManager() override;
    void SetAllWandering() override;
    void StopAll() override;
    void KillAll() override;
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
    // Every live stand-in (none spawns), its aim point and position both its entity's position.
    int32_t GetTurnTargets(cZombieTarget* targets, int32_t capacity) override;

    // The manager's spawn hook: one stand-in at the position, whatever the kind and grade.
    cPoolHandle<cEntity> SpawnZombie(const VRDX::PVector3& position, int32_t kind, int32_t grade) override;

    // Makes one zombie at the position (the level must hold it); null when the pool is full.
    cStandinZombie* Spawn(const VRDX::PVector3& position);
    cPool& GetPool() { return mZombies; }
    cZombieManager* GetManager() const { return mpManager; }

private:
    cStandinZombie* FromSeam(cZombie* zombie);
    cModelPool* GetModels();

    cModelPool::cContext mContext;
    cZombieManager* mpManager = nullptr;
    cPool mZombies;
};

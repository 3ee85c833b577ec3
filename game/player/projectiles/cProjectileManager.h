#pragma once

#include <cstdint>

#include "game/core/assets/cModelPool.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldSystem.h"
#include "game/player/projectiles/cProjectile.h"
#include "heaps/cObjectPool.h"

class cCollisionRole;
class cFiresRole;

/*
===============================================================================

    cProjectileManager

    The world's shots in flight: a fixed pool of 512 projectiles and one
    model pool per kind (kinds 0..5 are made; 6 and 7 fly unseen). It
    answers the projectiles role: the world resets it, loads its models
    and updates it once a frame after the pick-ups; the shooters launch
    through LaunchProjectile.

    Update (dt), each step over the live projectiles in pool order:
      1. cProjectile::Update: finished at its range; the first frame's
         move untested, later moves tested against the level's shapes
         (SegmentHitsShapes: a hit finishes the shot where it flew to);
         the model placed and faded in over the first half of the range,
         out over the second.
      2. StepProjectiles: a shot that is not solid sets fire to the cell
         under it; then every player, zombie or prop listed in the 3 x 3
         cells round the previous and the current cell (the same cell once)
         that lies in the box round this frame's segment (lengthened by
         the hit radius + 0.5 at both ends, that wide on each side) is
         offered to the contact handler until one contact is accepted
         (an entity both blocks cover may be offered twice). A solid shot
         is released on its accepted contact.
      3. Finished shots released.

        manager.Bind(binding);
        manager.Reset();                        // world initialisation
        manager.LoadAssets();                   // world load: the six model pools
        manager.LaunchProjectile(shot);         // false: pool full, nothing launched
        manager.Update(dt);

    Without a level (none bound to the entities) shots fly their range
    and touch nothing; without a collision role nothing stops them;
    without a fire role nothing burns. Main thread only.

===============================================================================
*/
class cProjectileManager final : public cProjectilesRole, public cWorldSystem {
public:
    static constexpr int32_t PROJECTILE_COUNT = 512;
    static constexpr float CONTACT_MARGIN = 0.5f;
    static constexpr float SEGMENT_RADIUS = 1.0f;           // the level test's radius

    using cPool = cObjectPool<cProjectile, PROJECTILE_COUNT>;

    struct cBinding {
        cModelPool::cContext models;            // the model pools' context (render list, asset table...)
        cCollisionRole* collision = nullptr;    // the level's shapes
        cFiresRole* fires = nullptr;            // cells set on fire
    };

    cProjectileManager() = default;
    cProjectileManager(const cProjectileManager&) = delete;
    cProjectileManager& operator=(const cProjectileManager&) = delete;

    void Bind(const cBinding& binding);
    const cBinding& GetBinding() const { return mBinding; }

    // Every record reset, the model pools not created.
    void Reset();
    // Used bits and count cleared, the six model pools made (kinds 0, 4, 5, 1, 2, 3). True.
    bool LoadAssets();
    void Update(float dt);
    void StepProjectiles(float dt);

    // A free record initialised at the position; the null handle when the pool is full.
    cPoolHandle<cProjectile> Alloc(const VRDX::PVector3& position);
    // Alloc, Launch, the contact handler, Step: the record, or null when the pool was full.
    cProjectile* Launch(const cProjectileShot& shot);
    // Released, bit cleared, count lowered.
    void Free(cProjectile& projectile);

    cPool& GetPool() { return mProjectiles; }
    // The model pool of a kind 0..7; null outside.
    cModelPool* GetModelPool(int32_t kind);

    // cWorldSystem: Reset, LoadAssets, Update and the pool's live records released with the level.
    void ResetSystem() override { Reset(); }
    bool LoadSystemAssets(const cScriptNode&) override { return LoadAssets(); }
    void UpdateSystem(float dt) override { Update(dt); }
    cPoolControl* GetSystemPool() override { return &mProjectiles; }

    // cProjectilesRole.
    bool LaunchProjectile(const cProjectileShot& shot) override { return Launch(shot) != nullptr; }

private:
    // The contacts of one live projectile; true when it was solid and is spent.
    bool Contact(cProjectile& projectile);

    cBinding mBinding;
    cPool mProjectiles;
    cModelPool mModels[cProjectile::KIND_COUNT];
};

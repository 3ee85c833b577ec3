/*
 * Owns the shots in flight and the model pools they borrow from, and runs each frame in three
 * passes: flight, contacts, release. Launch takes a free record and fills it in a fixed order,
 * after which Update alone drives it. The contact pass looks up entities through the level's cell
 * lists, narrows them with a box round the frame's segment and leaves the verdict to the shot's
 * contact handler.
 */
#include "game/player/projectiles/cProjectileManager.h"

#include <cmath>

#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cWorldRoles.h"

using namespace VRDX;

namespace {

// The model pools in the order they are made: kind, asset, count.
struct cProjectileModelRow {
    int32_t kind;
    int32_t asset;
    int32_t count;
};
// Rows are in creation order, not kind order, so each row names the pool it fills. Kinds 6 and 7
// have no row and their pools are never created.
constexpr cProjectileModelRow PROJECTILE_MODEL_ROWS[cProjectile::MODEL_KIND_COUNT] = {
    {0, 50, 100}, {4, 54, 200}, {5, 55, 100}, {1, 51, 100}, {2, 52, 100}, {3, 53, 100},
};

constexpr uint32_t PROJECTILE_TARGET_KINDS = cEntity::KIND_PLAYER | cEntity::KIND_ZOMBIE | cEntity::KIND_PROP;
constexpr int32_t PROJECTILE_NEIGHBOURS = 9;    // NeighbourCell 0..8, the cell itself last

} // namespace

void cProjectileManager::Bind(const cBinding& binding) {
    mBinding = binding;
    for (cModelPool& pool : mModels) {
        pool.Bind(binding.models);
    }
}

void cProjectileManager::Reset() {
    // Records go first: they drop their model pointers, so none still holds a model when the pools
    // are reset.
    mProjectiles.ResetRecords();
    for (cModelPool& pool : mModels) {
        pool.Reset();
    }
}

bool cProjectileManager::LoadAssets() {
    mProjectiles.ClearBits();
    for (const cProjectileModelRow& row : PROJECTILE_MODEL_ROWS) {
        (void)mModels[row.kind].Create(row.count, row.asset);
    }
    return true;
}

cModelPool* cProjectileManager::GetModelPool(int32_t kind) {
    return kind >= 0 && kind < cProjectile::KIND_COUNT ? &mModels[kind] : nullptr;
}

cPoolHandle<cProjectile> cProjectileManager::Alloc(const PVector3& position) {
    return mProjectiles.Alloc(this, position);
}

cProjectile* cProjectileManager::Launch(const cProjectileShot& shot) {
    const cPoolHandle<cProjectile> handle = Alloc(shot.position);
    cProjectile* projectile = handle.Get();
    if (projectile == nullptr) {
        return nullptr;
    }
    (void)projectile->Launch(shot.kind, shot.owner, shot.direction, shot.range, shot.speed, shot.muzzleRadius,
                             shot.radiusGrowth);
    projectile->SetContactHandler(shot.handler);
    // Must follow Launch, which sets the velocity used here and zeroes the distance that this adds
    // to.
    projectile->Step(shot.step);
    return projectile;
}

void cProjectileManager::Free(cProjectile& projectile) {
    mProjectiles.Free(cPoolHandle<cEntity>::Pack(projectile.GetHandle().index, projectile.GetSerial()));
}

void cProjectileManager::Update(float dt) {
    mProjectiles.Update(dt);
    // Contacts run before the release below, so a shot finished by a wall or its range in this
    // update can still touch a target.
    StepProjectiles(dt);
    mProjectiles.ForEachLive([this](cProjectile& projectile) {
        if (projectile.IsFinished()) {
            Free(projectile);
        }
    });
}

void cProjectileManager::StepProjectiles(float) {
    mProjectiles.ForEachLive([this](cProjectile& projectile) {
        if (Contact(projectile)) {
            Free(projectile);
        }
    });
}

bool cProjectileManager::Contact(cProjectile& projectile) {
    const cLevel* level = cEntity::GetBinding().level;
    if (level == nullptr) {
        return false;
    }
    const PVector3 current = projectile.GetPosition();
    const int32_t currentCell = level->WorldToCell(current);
    // Done before the handler test, so a passing shot without a handler still sets fire to its
    // cell.
    if (!projectile.IsSolid() && currentCell >= 0 && mBinding.fires != nullptr) {
        mBinding.fires->IgniteCell(currentCell);
    }
    cContactHandler* handler = projectile.GetContactHandler();
    if (handler == nullptr) {
        return false;
    }
    const float r = projectile.GetHitRadius(projectile.GetDistance()) + CONTACT_MARGIN;
    const PVector3 forward = projectile.GetForward();
    const PVector3 side = projectile.GetSide();
    const PVector3 previous = projectile.GetPreviousPosition();
    const int32_t previousCell = level->WorldToCell(previous);
    const int32_t blocks[2] = {previousCell, currentCell};
    // Starting at the second block when both cells are equal keeps the same nine lists from being
    // searched twice.
    const int32_t first = previousCell == currentCell ? 1 : 0;
    const cPoolHandle<cEntity> self = projectile.GetHandle();
    for (int32_t b = first; b < 2; ++b) {
        for (int32_t d = 0; d < PROJECTILE_NEIGHBOURS; ++d) {
            const cCellList* list = level->GetCellList(level->NeighbourCell(d, blocks[b]));
            if (list == nullptr) {
                continue;
            }
            // A contact may take an entity out of this list: the count is read again each time round.
            for (int32_t i = 0; i < list->count && i < cCellList::CAPACITY; ++i) {
                // This has to come before Get, whose result is used below without a null test.
                if (!list->IsLive(i)) {
                    continue;
                }
                const cPoolHandle<cEntity> target = list->entries[i];
                cEntity* entity = target.Get();
                if ((entity->GetKindFlags() & PROJECTILE_TARGET_KINDS) == 0) {
                    continue;
                }
                const PVector3 p = entity->GetPosition();
                // With flight along z from 0 to 4 and r = 0.6, targets from z = -0.6 to 4.6 and
                // within 0.6 sideways pass. The up axis is not tested.
                if (dot(forward, p - previous) < -r || dot(forward, p - current) > r ||
                    std::fabs(dot(side, p - current)) > r) {
                    continue;
                }
                if (handler->OnContact(self, target)) {
                    // An accepted contact ends the search for either sort of shot, but one that is
                    // not solid returns false, flies on and can touch again next frame.
                    return projectile.IsSolid();
                }
            }
        }
    }
    return false;
}

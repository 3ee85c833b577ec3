// The melee weapons' sweep: an arc in front of the holder, swept from its left edge to its right during a bat's
// swing window (each zombie hit once a swing) or taken whole every frame by the other melee weapons, and the hit
// on every zombie and prop inside the arc and within reach.

#include <algorithm>
#include <cmath>

#include "game/core/entity/cCellList.h"
#include "game/core/entity/cEntity.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponHolder.h"
#include "game/player/weapons/cWeaponManager.h"

using VRDX::PVector3;
using VRDX::PVector4;

namespace {

constexpr float MELEE_SUPER_SWIPE_END = 0.2f;
constexpr int32_t MELEE_CELLS = 9;              // the holder's cell and its eight neighbours

bool IsMeleeBat(int32_t type) { return type == cWeaponTypeInfo::TYPE_BASEBALLBAT || type == cWeaponTypeInfo::TYPE_CRICKETBAT; }

// One attached hit effect: the effect on a bone of the weapon's model for duration seconds after a delay.
struct cMeleeHitEffect {
    int32_t effect;
    float duration;
    float delay;
    float rate;
    int32_t bone;
};

} // namespace

void cWeapon::StartSweepWindow(int32_t attack, bool superSwipe) {
    if (IsMeleeBat(mType)) {
        const cWeaponTypeInfo& row = Row();
        const int32_t a = attack >= 0 && attack < row.attackCount ? attack : 0;
        mSweepTime = 0.0f;
        if (superSwipe) {
            mSweepStart = 0.0f;
            mSweepEnd = MELEE_SUPER_SWIPE_END;
        } else {
            mSweepStart = row.swingStarts != nullptr ? row.swingStarts[a] : 0.0f;
            mSweepEnd = row.swingEnds != nullptr ? row.swingEnds[a] : 0.0f;
        }
        mContinuousSweep = 0;
    } else {
        // Never closes while the weapon is active: every frame takes the whole arc.
        mContinuousSweep = 1;
        mSweepTime = mUseTickTimer;
        mSweepEnd = mUseTickTimer;
        mSweepStart = 0.0f;
    }
    ClearSwingHits();
}

void cWeapon::MeleeSweep(float dt) {
    if (mSweepTime > mSweepEnd) {
        return;
    }
    // 1. How much of the arc is swept by now.
    mSweepTime += dt;
    const float spread = mpRecord != nullptr ? mpRecord->spread : 0.0f;
    float swept = spread;
    if (mContinuousSweep != 0) {
        mSweepTime = 0.0f;
    } else {
        const float window = mSweepEnd - mSweepStart;
        const float progress = window > 0.0f ? std::min(2.0f * (mSweepTime - mSweepStart) / window, 1.0f) : 1.0f;
        swept = spread * progress;
    }

    // 2. Every zombie and prop of the nine cells around the holder inside the swept part of the arc and within
    //    reach. A cell met twice (the grid's edge clamps its neighbours) is walked once.
    cLevel* level = cEntity::GetBinding().level;
    if (mpHolder == nullptr || level == nullptr || mpRecord == nullptr) {
        return;
    }
    const PVector3 at = mpHolder->GetHolderEntity().GetPosition();
    const int32_t own = level->WorldToCell(at);
    if (own < 0) {
        return;
    }
    const PVector3 forward = HolderForward();
    const PVector4 side = mpHolder->GetHolderEntity().GetWorldMatrix().getCol(0);
    const PVector3 right(side.x, 0.0f, side.z);
    int32_t walked[MELEE_CELLS];
    int32_t walkedCount = 0;
    for (int32_t direction = 0; direction < MELEE_CELLS; ++direction) {
        const int32_t cell = level->NeighbourCell(direction, own);
        cCellList* list = level->GetCellList(cell);
        if (list == nullptr || std::find(walked, walked + walkedCount, cell) != walked + walkedCount) {
            continue;
        }
        walked[walkedCount++] = cell;
        // A hit may take an entity out of this list: the count is read again each time round.
        for (int32_t i = 0; i < list->count && i < cCellList::CAPACITY; ++i) {
            if (!list->IsLive(i)) {
                continue;
            }
            const cPoolHandle<cEntity> handle = list->entries[i];
            cEntity* entity = handle.Get();
            if (!entity->IsKind(KIND_ZOMBIE) && !entity->IsKind(KIND_PROP)) {
                continue;
            }
            PVector3 toward = entity->GetPosition() - at;
            toward.y = 0.0f;
            const float d = toward.length();
            if (d > mpRecord->range) {
                continue;
            }
            if (d > 0.0f) {
                toward = toward * (1.0f / d);
            }
            float angle = std::acos(std::clamp(dot(forward, toward), -1.0f, 1.0f));
            if (dot(right, toward) < 0.0f) {
                angle = -angle;
            }
            const float a = spread * 0.5f + angle;
            if (a >= 0.0f && a <= swept) {
                MeleeHit(entity, handle);
            }
        }
    }
}

void cWeapon::MeleeHit(cEntity* entity, const cPoolHandle<cEntity>& handle) {
    if (entity == nullptr || !handle.IsValid() || mpRecord == nullptr) {
        return;
    }
    const cRoles* roles = Roles();
    const float damage = (float)mpRecord->damage;
    // 1. A prop takes every hit.
    if (entity->IsKind(KIND_PROP)) {
        (void)HitAsWeapon(entity, damage);
        return;
    }
    cZombiesRole* zombies = roles != nullptr ? roles->zombies : nullptr;
    cZombie* zombie = zombies != nullptr ? zombies->AsZombie(entity) : nullptr;
    if (zombie == nullptr) {
        return;
    }
    // 2. Once a bat swing.
    const int32_t slot = zombies->GetZombieState(zombie)->poolIndex;
    if (IsSwingHit(slot)) {
        return;
    }
    // 3. The living that have finished rising.
    if (zombies->GetZombieState(zombie)->dead || zombies->GetBrainState(zombie) == ZOMBIE_BRAIN_SPAWN) {
        return;
    }
    if (IsMeleeBat(mType)) {
        MarkSwingHit(slot);
    }
    if (mpRecord->ignites != 0 && roles->fires != nullptr) {
        (void)roles->fires->IgniteCharacter(handle, HolderSlot());
    }
    if (!handle.IsValid() || zombies->GetZombieState(zombie)->dead) {
        return;
    }
    cWeaponGameLink* game = Game();
    if (mType != cWeaponTypeInfo::TYPE_PLANK && game != nullptr) {
        game->PlaySfx("ZombieHit");
    }
    const bool killing = mSuperSwipe != 0 && zombies->GetZombieState(zombie)->kind != ZOMBIE_KIND_SUPER;
    const bool killed = HitAsWeapon(entity, killing ? SUPER_SWIPE_DAMAGE : damage);
    StartHitEffects();
    if (killed) {
        AwardZombieKill(handle);
    }
}

void cWeapon::StartHitEffects() {
    static constexpr cMeleeHitEffect BAT[] = {{9, 0.5f, 0.3f, 30.0f, BONE_BAT_SHAFT_2}};
    // Bones 18 "B_LawM_Blood" and 19 "B_LawM_Rotor" of the mower, 20 "B_ChaS_Teeth02" of the saw.
    static constexpr cMeleeHitEffect LAWNMOWER[] = {{11, 2.0f, 1.0f, 30.0f, 18}, {6, 1.0f, 0.5f, 30.0f, 19}};
    static constexpr cMeleeHitEffect CHAINSAW[] = {{6, 1.0f, 0.5f, 30.0f, 20}};
    const cRoles* roles = Roles();
    if (roles == nullptr || roles->effects == nullptr) {
        return;
    }
    const cMeleeHitEffect* first = nullptr;
    int32_t count = 0;
    if (IsMeleeBat(mType)) {
        first = BAT;
        count = 1;
    } else if (mType == cWeaponTypeInfo::TYPE_LAWNMOWER) {
        first = LAWNMOWER;
        count = 2;
    } else if (mType == cWeaponTypeInfo::TYPE_CHAINSAW) {
        first = CHAINSAW;
        count = 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const cMeleeHitEffect& e = first[i];
        (void)roles->effects->Start(&mEffects, e.effect, PVector3(e.duration, e.delay, e.rate), e.bone, nullptr,
                                    PVector3(0.0f), false, 0.0f);
    }
}

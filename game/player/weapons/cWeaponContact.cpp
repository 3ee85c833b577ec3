// What a weapon's shot does to what it touches: solid shots hurt, flames set zombies alight, the dance gun's
// wave makes zombies dance, the brain gun catches a zombie ahead of the holder, the mower makes zombies ahead
// face it, and riot and super zombies stop shots that meet them from the front.

#include <algorithm>
#include <cmath>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/projectiles/cProjectile.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponHolder.h"
#include "game/player/weapons/cWeaponManager.h"

using VRDX::PVector3;
using VRDX::PVector4;

namespace {

constexpr int32_t CONTACT_ZOMBIE_RIOT = 8;
constexpr int32_t CONTACT_RIOT_WRIST_BONE = 34;         // "Z_Wrist_L": where the riot shield stops a shot
constexpr float CONTACT_SUPER_BLOCK_RISE = 1.0f;
constexpr float CONTACT_BLOCK_RATE = 20.0f;
constexpr float CONTACT_BLOCK_START = 0.0f;
constexpr float CONTACT_BLOCK_END = 0.2f;
constexpr float CONTACT_TINY_LENGTH = 1.5258789e-05f;   // 1/65536

// Prop types every shot passes through.
bool ShotPassesProp(int32_t type) {
    switch (type) {
    case 3:
    case 4:
    case 9:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
        return true;
    default:
        return false;
    }
}

// The dot of two directions made unit length, clamped to -1..1; 0 when either has no length.
float ContactUnitDot(PVector3 a, PVector3 b) {
    if (a.lengthSquared() <= 0.0f || b.lengthSquared() <= 0.0f) {
        return 0.0f;
    }
    a.normalizeInPlace();
    b.normalizeInPlace();
    return std::clamp(dot(a, b), -1.0f, 1.0f);
}

PVector3 ContactForwardOf(const cEntity& entity) {
    const PVector4 axis = entity.GetWorldMatrix().getCol(2);
    return PVector3(axis.x, axis.y, axis.z);
}

} // namespace

bool cWeapon::HitAsWeapon(cEntity* target, float damage) {
    const cPoolHandle<cEntity> self = GetHandle();
    return target->OnHit(damage, this, ((uint32_t)self.index << 16) | self.serial, true, false, 0, 0);
}

int32_t cWeapon::HolderSlot() const { return mpHolder != nullptr ? mpHolder->GetHolderSlot() : 2; }

bool cWeapon::IsAheadOfHolder(const PVector3& point) const {
    if (mpHolder == nullptr) {
        return true;
    }
    PVector3 toward = point - mpHolder->GetHolderEntity().GetPosition();
    const float length = toward.length();
    if (length <= CONTACT_TINY_LENGTH) {
        return true;
    }
    toward = toward * (1.0f / length);
    const cModelInstance* model = mpHolder->GetHolderBodyModel();
    const PVector3 forward = model != nullptr ? model->GetTransform().col[2] : HolderForward();
    return dot(toward, forward) > 0.0f;
}

bool cWeapon::OnContact(const cPoolHandle<cEntity>& projectile, const cPoolHandle<cEntity>& entity) {
    cEntity* target = entity.Get();
    // Only the weapon's own shots carry it as their contact handler.
    const cProjectile* shot = static_cast<const cProjectile*>(projectile.Get());
    if (target == nullptr || shot == nullptr) {
        return false;
    }
    // 1. Players are never hit by weapons.
    if (target->IsKind(KIND_PLAYER)) {
        return false;
    }
    const cRoles* roles = Roles();
    cZombiesRole* zombies = roles != nullptr ? roles->zombies : nullptr;
    cZombie* zombie = target->IsKind(KIND_ZOMBIE) && zombies != nullptr ? zombies->AsZombie(target) : nullptr;
    cPropsRole* props = roles != nullptr ? roles->props : nullptr;
    cPropState* prop = target->IsKind(KIND_PROP) && props != nullptr ? props->AsProp(target) : nullptr;
    const int32_t kind = shot->GetKind();

    // 2. The dead are passed by.
    if (zombie != nullptr && zombies->GetZombieState(zombie)->dead) {
        return false;
    }

    // 3. Riot and super zombies stop what meets their front; a super zombie all of it. Flames and the dance
    //    gun's wave get through.
    const int32_t zombieKind = zombie != nullptr ? zombies->GetZombieState(zombie)->kind : -1;
    if ((zombieKind == CONTACT_ZOMBIE_RIOT || zombieKind == ZOMBIE_KIND_SUPER) &&
        kind != cWeaponTypeInfo::SHOT_DANCEGUN && kind != cWeaponTypeInfo::SHOT_FLAMETHROWER) {
        // The shot from the front half: the angle to the zombie's reversed facing at most a right angle.
        const bool fromFront = ContactUnitDot(shot->GetForward(), ContactForwardOf(*target) * -1.0f) >= 0.0f;
        if (fromFront || zombieKind == ZOMBIE_KIND_SUPER) {
            PVector3 at = target->GetPosition() + PVector3(0.0f, CONTACT_SUPER_BLOCK_RISE, 0.0f);
            if (zombieKind == CONTACT_ZOMBIE_RIOT) {
                const cModelInstance* model = zombies->GetZombieModel(zombie);
                const VRDX::PNode* wrist = model != nullptr ? model->GetNamedNode(CONTACT_RIOT_WRIST_BONE) : nullptr;
                if (wrist != nullptr) {
                    const PVector4 p = wrist->getWorldMatrix().getCol(3);
                    at = PVector3(p.x, p.y, p.z);
                }
            }
            cEffectPool* block = mpManager != nullptr ? mpManager->FindWeaponEffects(EFFECT_BLOCK) : nullptr;
            if (block != nullptr) {
                (void)block->SpawnAt(at, CONTACT_BLOCK_RATE, CONTACT_BLOCK_START, CONTACT_BLOCK_END);
            }
            if (cWeaponGameLink* game = Game()) {
                game->PlaySfx("RiotBlock");
            }
            if (zombieKind == CONTACT_ZOMBIE_RIOT && zombies->GetTuning().riotStopEnabled) {
                // The message's parameter is read during the call.
                zombies->SendBrainMessage(zombie, cAIMessages::MSG_HIT, (uintptr_t)&mType);
            }
            return true;
        }
    }

    // 4. Props of the see-through types let shots by.
    if (prop != nullptr && ShotPassesProp(prop->type)) {
        return false;
    }

    // 5. Flames.
    if (!shot->IsSolid()) {
        if (zombie != nullptr) {
            if (roles->fires != nullptr) {
                (void)roles->fires->IgniteCharacter(entity, HolderSlot());
            }
        } else if (prop != nullptr) {
            prop->chain = 0;
            (void)target->OnHit(FLAME_PROP_DAMAGE, nullptr, 0, true, false, 0, 0);
        }
        return true;
    }

    // 6. Solid shots by kind.
    switch (kind) {
    case cWeaponTypeInfo::SHOT_DANCEGUN:
        if (zombie == nullptr) {
            return true;
        }
        if (cZombieRecordState& state = *zombies->GetZombieState(zombie); !state.diseased) {
            state.danceTime = zombies->GetTuning().danceDuration;
            zombies->SendBrainMessage(zombie, cAIMessages::MSG_DANCE, 0);
        }
        // The wave goes on through the crowd.
        return false;
    case cWeaponTypeInfo::SHOT_BRAINGUN:
        if (zombie != nullptr && mActive != 0 && mHoldingBrain == 0 && !mSuckedZombie.IsValid()) {
            if (!IsAheadOfHolder(target->GetPosition())) {
                return false;
            }
            zombies->SendBrainMessage(zombie, cAIMessages::MSG_BRAIN_GUN, (uintptr_t)this);
        }
        return true;
    case cWeaponTypeInfo::SHOT_LAWNMOWER:
        if (zombie != nullptr && IsAheadOfHolder(target->GetPosition())) {
            zombies->SendBrainMessage(zombie, cAIMessages::MSG_LAWNMOWER, (uintptr_t)this);
        }
        return false;
    default:
        // A kill scores only for a zombie: a prop's destruction is no zombie kill.
        if (HitAsWeapon(target, mpRecord != nullptr ? (float)mpRecord->damage : 0.0f) && zombie != nullptr) {
            AwardZombieKill(entity);
        }
        return true;
    }
}

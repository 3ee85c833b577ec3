// The melee attack: the zombie stands, turns to its target and swings one attack clip after another, one hit per
// swing half a second in, while the target stays within reach; a swing once started is played out.
#include <algorithm>
#include <cmath>

#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

constexpr float ATTACK_BLEND = 0.2f;
constexpr int32_t ATTACK_SUPER_CLIP = 3;
constexpr int32_t ATTACK_PROP_CLIP = 20;
constexpr int32_t ATTACK_CLIP = 5;
// The swing's effect on the hands: emitting from start-up until the attack ends.
constexpr int32_t ATTACK_EFFECT = 18;
constexpr float ATTACK_EFFECT_DURATION = 0.01f;
constexpr float ATTACK_EFFECT_DELAY = 0.01f;
constexpr float ATTACK_EFFECT_RATE = 25.0f;
constexpr float ATTACK_EFFECT_SPREAD = 0.01f;
constexpr int32_t ATTACK_LEFT_HAND_BONE = 34;
constexpr int32_t ATTACK_RIGHT_HAND_BONE = 33;

cEffectsRole* AttackEffects(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr ? services->effects : nullptr;
}

// The swing's effect on the bone, kept until the attack stops it; its slot, or -1.
int32_t AttackStartEffect(cZombie& zombie, int32_t bone) {
    cEffectsRole* effects = AttackEffects(zombie);
    if (effects == nullptr) {
        return -1;
    }
    return effects->Start(&zombie.mEffects, ATTACK_EFFECT,
                          PVector3(ATTACK_EFFECT_DURATION, ATTACK_EFFECT_DELAY, ATTACK_EFFECT_RATE), bone, nullptr,
                          PVector3(1.0f, 0.0f, 0.0f), true, ATTACK_EFFECT_SPREAD);
}

void AttackPlaySound(const cZombie& zombie, const char* name) {
    const cZombie::cServices* services = zombie.GetServices();
    cZombieGameLink* game =
        services != nullptr && services->manager != nullptr ? services->manager->GetBinding().game : nullptr;
    if (game != nullptr) {
        game->PlaySfx(name);
    }
}

// The attack clip is playing on the zombie's body.
bool AttackIsSwinging(const cZombie& zombie, int32_t clip) {
    const cModelInstance* body = zombie.GetModelInstance();
    return body != nullptr && body->IsAnimPlaying(clip);
}

} // namespace

void cZombieStateAttack::Enter(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    mSwingTimer = SWING_LEAD;
    GetModel().SetMoving(false);
    mEffectSlot = -1;
    mSecondEffectSlot = -1;
    if (zombie.state.kind == ZOMBIE_SUPER) {
        mAttackAnim = ATTACK_SUPER_CLIP;
        return;
    }
    if (IsTargetValid() && zombie.state.target.Get()->GetKindFlags() == cEntity::KIND_PROP) {
        // Props and the defended object: both hands.
        mAttackAnim = ATTACK_PROP_CLIP;
        mEffectSlot = AttackStartEffect(zombie, ATTACK_LEFT_HAND_BONE);
        mSecondEffectSlot = AttackStartEffect(zombie, ATTACK_RIGHT_HAND_BONE);
        return;
    }
    mAttackAnim = ATTACK_CLIP;
    if (zombie.mEffects.owner != nullptr) {
        mEffectSlot = AttackStartEffect(zombie, ATTACK_RIGHT_HAND_BONE);
    }
}

void cZombieStateAttack::Update(float dt) {
    cZombie& zombie = *mpZombie;
    if (!IsTargetValid()) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    mInRange = false;
    PVector3 towards;
    const float distance = PursuitDistance(std::min(mSwingTimer, SWING_LEAD), &towards);
    const float range = tweak::fZombieAttackRange.GetFloat();
    mInRange = DefendedObjectTest(distance, range);
    if (distance > range && !mInRange && !AttackIsSwinging(zombie, mAttackAnim)) {
        ChangeState(cZombieStateIds::PURSUE, 0, false);
        return;
    }
    if (towards.lengthSquared() > 0.0f) {
        zombie.TurnTowards(towards, 0.0f);
    } else {
        // On the target's predicted point: no direction to turn to, the facing stays.
        const float heading = GetModel().GetHeading();
        zombie.TurnTowards(PVector3(std::sin(heading), 0.0f, std::cos(heading)), 0.0f);
    }
    Swing(dt);
}

void cZombieStateAttack::Exit(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    GetModel().SetMoving(true);
    if (cModelInstance* body = zombie.GetModelInstance()) {
        body->StopAnim(mAttackAnim, 0.0f);
    }
    // Only this attack's own effects: a diseased zombie's cloud goes on.
    for (const int32_t slot : {mEffectSlot, mSecondEffectSlot}) {
        zombie.mEffects.StopSlot(slot);
    }
}

void cZombieStateAttack::Swing(float dt) {
    cZombie& zombie = *mpZombie;
    mSwingTimer -= dt;
    if (!AttackIsSwinging(zombie, mAttackAnim)) {
        if (cModelInstance* body = zombie.GetModelInstance()) {
            (void)body->PlayAnimOnce(mAttackAnim, 1.0f, ATTACK_BLEND, ATTACK_BLEND, 0.0f);
        }
        mSwingTimer = SWING_LEAD;
        AttackPlaySound(zombie, "ZombieAttack");
    }
    if (!(mSwingTimer < 0.0f) || !IsTargetValid()) {
        return;
    }
    cEntity& target = *zombie.state.target.Get();
    const float range = tweak::fZombieAttackRange.GetFloat();
    if (!mInRange && !((target.GetPosition() - zombie.GetPosition()).length() < range)) {
        return;                                 // stepped away: this swing misses
    }
    float damage = 1.0f;
    if (zombie.state.burning != 0) {
        damage = zombie.mBurningFactor;
    } else if (zombie.state.diseased != 0) {
        damage = zombie.mDiseaseFactor;
    }
    // The zombie's handle as attacker, hit kind 1, not forced.
    (void)target.OnHit(damage, &zombie, zombie.GetHandle().PackedId(), true, false, 0, 0);
    mSwingTimer = SWING_PARKED;
}

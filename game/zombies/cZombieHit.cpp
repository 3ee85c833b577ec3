// The zombie's hit handling (entity slot 1): refusals, damage, the exploder's blast, the hit feedback of a
// zombie that survives, and the death set-up of one that does not, chosen by what killed it; with the per-kind
// kill counters and the body-bone bag the blood effects draw their bones from.

#include <cmath>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/body/cWeaponUseState.h"
#include "game/player/cPlayer.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/cPlayerManager.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

using WeaponType = cWeaponTypeInfo;

const int32_t HIT_BODY_BONES[cZombie::BODY_BONE_COUNT] = {13, 14, 15, 16, 17, 6};

// Bones of the zombie character the blood sits on.
const int32_t HIT_BONE_CHEST = 13;
const int32_t HIT_BONE_HEAD = 5;
const int32_t HIT_BONE_PELVIS = 6;

// Effect ids of the blood.
const int32_t HIT_BLOOD = 0;
const int32_t HIT_BLOOD_CLOUD = 6;
const int32_t HIT_BLOOD_SPURT = 7;
const int32_t HIT_BLOOD_SPLAT = 8;
const int32_t HIT_BLOOD_SPITTLE = 9;

// Death animations the hit chooses.
const int32_t HIT_DEATH_GIBS = 7;
const int32_t HIT_DEATH_DEFAULT = 8;
const int32_t HIT_DEATH_HEADLESS = 16;
const int32_t HIT_DEATH_CHAINSAW = 18;
const int32_t HIT_DEATH_BRAIN = 27;
const int32_t HIT_DEATH_LAWNMOWER = 37;
const int32_t HIT_DEATH_SWIPE_FIRST = 39;       // 39, 40 or 41
const int32_t HIT_DEATH_FIRE = 43;
const int32_t HIT_DEATH_UFO = 59;

// Combo kinds of the HUD's per-kill-kind counters.
enum eHitCombo : int32_t {
    HIT_COMBO_ANY = 0,
    HIT_COMBO_BASEBALLBAT = 1,
    HIT_COMBO_CRICKETBAT = 2,
    HIT_COMBO_CHAINSAW = 3,
    HIT_COMBO_GATLINGUN = 4,
    HIT_COMBO_LAWNMOWER = 5,
    HIT_COMBO_PISTOL = 6,
    HIT_COMBO_SHOTGUN = 7,
    HIT_COMBO_MACHINEGUN = 8,
};

// Achievements a kill asks for, and the progress record's lifetime counters it raises.
const int32_t HIT_ACHIEVEMENT_EXTINCTION = 0;
const int32_t HIT_ACHIEVEMENT_RED_SHIRT = 2;
const int32_t HIT_ACHIEVEMENT_BRAIN_SURGERY = 5;
const int32_t HIT_COUNTER_TOTAL_KILLS = 0;
const int32_t HIT_COUNTER_BRAIN_KILLS = 3;

const int32_t HIT_PICKUP_RAMPAGE = 5;
const int32_t HIT_PROP_UFO_SWITCH = 17;
const float HIT_TINY_LENGTH = 1.52587890625e-05f;   // 2^-16
const float HIT_FAST_DISSOLVE = 1.5f;
const float HIT_BEND_SECONDS = 0.5f;
const int32_t HIT_WEAPON_TYPE_COUNT = 13;

// The death sound and dissolve rate of each weapon type (an empty name plays nothing).
const char* const HIT_DEATH_SOUNDS[HIT_WEAPON_TYPE_COUNT] = {
    "DeathPistol",  "DeathBaseballBat", "",  "DeathShotgun",  "DeathLawnMower", "DeathChainsaw",
    "DeathGatlingGun", "DeathDynamite", "DeathMachineGun", "", "DeathBrainGun", "", "DeathCricketSwipe",
};
const float HIT_DISSOLVE_RATES[HIT_WEAPON_TYPE_COUNT] = {
    0.17f, 0.17f, 0.17f, 0.17f, 100.0f, 0.17f, 1.5f, 0.17f, 1.5f, 0.17f, 0.17f, 0.17f, 0.17f,
};
const float HIT_DEFAULT_DISSOLVE = 0.17f;

// The per-kind kill counters' storage order: NORMAL, CRAZY, SCAREDYCAT, EXPLODER, RUSHER, TREK, diseased
// NORMAL, NOXIOUS, RIOT, SUPER. By kind; -1 counts nothing (SLEEPER).
const int32_t HIT_KILL_SLOTS[ZOMBIE_KIND_COUNT] = {0, 4, 2, -1, 3, 9, 1, 7, 8, 5};
const int32_t HIT_KILL_SLOT_DISEASED_NORMAL = 6;

// The hit's attacker, resolved once: the entity behind a valid handle and what it is.
struct cHitAttacker {
    cPoolHandle<cEntity> handle;                // the null handle for none or a stale one
    cEntity* entity = nullptr;                  // null: none, or a stale handle
    cWeapon* weapon = nullptr;
    cPlayer* holder = nullptr;                  // the weapon's; may be null
    cZombie* zombie = nullptr;
    int32_t propType = -1;                      // a prop's type, -1 for anything else
};

cHitAttacker HitResolve(cEntity* entity, uint32_t packedId, const cRoles* roles) {
    cHitAttacker attacker;
    const cPoolHandle<cEntity> handle = cPoolHandle<cEntity>::Make(entity, packedId);
    if (!handle.IsValid()) {
        return attacker;
    }
    attacker.handle = handle;
    attacker.entity = entity;
    if (entity->IsKind(cEntity::KIND_WEAPON)) {
        attacker.weapon = static_cast<cWeapon*>(entity);
        attacker.holder = attacker.weapon->GetHolder();
    } else if (entity->IsKind(cEntity::KIND_ZOMBIE)) {
        attacker.zombie = static_cast<cZombie*>(entity);
    } else if (entity->IsKind(cEntity::KIND_PROP) && roles != nullptr && roles->props != nullptr) {
        const cPropState* prop = roles->props->AsProp(entity);
        attacker.propType = prop != nullptr ? prop->type : -1;
    }
    return attacker;
}

// The horizontal direction from a to b, normalised when it is longer than 2^-16.
PVector3 HitFlatDirection(const PVector3& a, const PVector3& b) {
    PVector3 d(b.x - a.x, 0.0f, b.z - a.z);
    if (d.length() > HIT_TINY_LENGTH) {
        d.normalizeInPlace();
    }
    return d;
}

// What one hit works with: the zombie, its roles and game link, and the resolved attacker.
struct cHit {
    cZombie& zombie;
    const cRoles* roles;
    cZombieGameLink* game;
    cZombieManager* manager;
    cHitAttacker attacker;
    PVector3 position;

    // Effect n (duration, delay, rate, bone) on the zombie, along the direction when one is given.
    void Effect(int32_t effect, float duration, float delay, float rate, int32_t bone,
                const PVector3* along = nullptr) {
        cEffectsRole* effects = zombie.GetServices() != nullptr ? zombie.GetServices()->effects : nullptr;
        if (effects == nullptr) {
            return;
        }
        (void)effects->Start(&zombie.mEffects, effect, PVector3(duration, delay, rate), bone, along,
                             along != nullptr ? *along : PVector3(0.0f, 0.0f, 1.0f), false, 0.0f);
    }
    void Sound(const char* name) {
        if (game != nullptr && name != nullptr && name[0] != '\0') {
            game->PlaySfx(name);
        }
    }
    // The holder's pad rumble; nothing without a holder.
    void Rumble(const cTweakable& intensity, const cTweakable& time) {
        if (manager != nullptr && attacker.holder != nullptr) {
            manager->RumblePlayer(attacker.holder->GetPlayerIndex(), intensity.GetFloat(), time.GetFloat());
        }
    }
    void Combo(int32_t kind) { zombie.SendHudMessage(kind, attacker.holder); }
    bool Tutorial() const { return game != nullptr && game->IsTutorial(); }
    void SessionMessage(cSessionMessage message) {
        if (game != nullptr) {
            game->SendSessionMessage(message);
        }
    }
    void Achievement(int32_t achievement) {
        if (game != nullptr) {
            game->OfferAchievement(achievement, 0);
        }
    }
    // The total-kills counter and its achievement, not in a tutorial.
    void CountTotalKill() {
        if (!Tutorial() && game != nullptr) {
            game->AddKill(HIT_COUNTER_TOTAL_KILLS);
            Achievement(HIT_ACHIEVEMENT_EXTINCTION);
        }
    }
    PVector3 GibVelocity() const { return PVector3(-5.0f * zombie.state.goal.x, 2.0f, -5.0f * zombie.state.goal.z); }
    void Gibs(const PVector3& velocity) {
        if (roles != nullptr && roles->gibs != nullptr) {
            zombie.mGib = roles->gibs->GibSpawn(position, velocity);
        }
    }
    // The goal towards the holder's weapon bone, when that is not at the zombie's position; none without a holder.
    void GoalTowardsWeapon() {
        if (attacker.holder == nullptr) {
            return;
        }
        const PVector4 bone = attacker.weapon->GetHolderBoneMatrix().col[3];
        const PVector3 v = PVector3(bone.x, bone.y, bone.z) - position;
        const float length = v.length();
        if (length > HIT_TINY_LENGTH) {
            zombie.state.goal = v * (1.0f / length);
            zombie.state.goalFlag = 1;
        }
    }
    // The holder's current weapon-use state bends its loop sound, while the weapon still lives.
    void BendLoop(const cTweakable& pitch) {
        if (!attacker.handle.IsValid() || attacker.holder == nullptr) {
            return;
        }
        cWeaponUseState* use = attacker.holder->GetBody().GetUseState();
        if (use != nullptr) {
            use->BendLoopPitch(pitch.GetFloat(), HIT_BEND_SECONDS);
        }
    }
    bool WeaponStillValid() const { return attacker.handle.IsValid(); }
    // Model parts: the accessory hidden, then head, body, legs, belt and vest.
    void Parts(bool head, bool body, bool legs) { zombie.GetModel().SetPartsVisible(false, head, body, legs, false, false); }
};

// The hit feedback of a zombie that survives; false.
bool HitSurvive(cHit& hit, bool byFire) {
    cZombie& zombie = hit.zombie;
    if (byFire || zombie.state.dead != 0) {
        return false;
    }
    zombie.PlayHitSound(hit.attacker.handle);
    if (hit.attacker.weapon == nullptr) {
        zombie.mBrain.HandleMessage(cAIMessages::MSG_HIT, 0);
        return false;
    }
    const int32_t type = hit.attacker.weapon->GetType();
    // Without a holder the blood has no direction.
    const PVector3 d =
        hit.attacker.holder != nullptr ? HitFlatDirection(hit.attacker.holder->GetPosition(), hit.position) : PVector3(0.0f);
    if (zombie.state.kind != ZOMBIE_SUPER) {
        switch (type) {
        case WeaponType::TYPE_GUN:
            hit.Effect(HIT_BLOOD_SPURT, 0.7f, 0.3f, 10.0f, HIT_BONE_CHEST, &d);
            hit.Effect(HIT_BLOOD_CLOUD, 0.5f, 0.01f, 10.0f, HIT_BONE_CHEST);
            break;
        case WeaponType::TYPE_MACHINEGUN:
            hit.Effect(HIT_BLOOD_SPURT, 1.0f, 0.5f, 10.0f, zombie.DrawBodyBone(), &d);
            hit.Effect(HIT_BLOOD_SPLAT, 0.5f, 0.05f, 10.0f, HIT_BONE_CHEST);
            break;
        case WeaponType::TYPE_BASEBALLBAT:
        case WeaponType::TYPE_CRICKETBAT:
            hit.Effect(HIT_BLOOD_SPITTLE, 0.5f, 0.3f, 10.0f, HIT_BONE_CHEST, &d);
            hit.Effect(HIT_BLOOD_SPLAT, 0.5f, 0.05f, 10.0f, HIT_BONE_CHEST);
            if (type == WeaponType::TYPE_BASEBALLBAT) {
                hit.Rumble(tweak::fBaseballHitRumbleIntensity, tweak::fBaseballHitRumbleTime);
            } else {
                hit.Rumble(tweak::fCricketHitRumbleIntensity, tweak::fCricketHitRumbleTime);
            }
            break;
        default:
            break;
        }
    }
    // The state handles the message before the call returns: the type may live on the stack.
    const int32_t weaponType = type;
    zombie.mBrain.HandleMessage(cAIMessages::MSG_HIT, (uintptr_t)&weaponType);
    return false;
}

// The weapon kill's per-type step; answers the death animation.
int32_t HitWeaponDeath(cHit& hit, int32_t type, const PVector3& d) {
    cZombie& zombie = hit.zombie;
    cWeapon& weapon = *hit.attacker.weapon;
    switch (type) {
    case WeaponType::TYPE_GUN:
        hit.Combo(HIT_COMBO_PISTOL);
        hit.Parts(false, true, true);
        hit.Effect(HIT_BLOOD_CLOUD, 0.5f, 0.01f, 50.0f, HIT_BONE_CHEST);
        hit.Effect(HIT_BLOOD, 0.5f, 0.3f, 50.0f, HIT_BONE_CHEST);
        return HIT_DEATH_HEADLESS;
    case WeaponType::TYPE_SHOTGUN:
        hit.Combo(HIT_COMBO_SHOTGUN);
        hit.Effect(HIT_BLOOD, 2.0f, 0.5f, 10.0f, HIT_BONE_HEAD);
        hit.Effect(HIT_BLOOD_CLOUD, 1.0f, 0.5f, 10.0f, HIT_BONE_HEAD);
        hit.Gibs(d * 2.0f);
        hit.Parts(false, false, true);
        return HIT_DEATH_HEADLESS;
    case WeaponType::TYPE_MACHINEGUN:
        hit.Effect(HIT_BLOOD_SPURT, 1.0f, 0.5f, 10.0f, zombie.DrawBodyBone(), &d);
        hit.Effect(HIT_BLOOD_SPLAT, 0.5f, 0.05f, 10.0f, HIT_BONE_CHEST);
        hit.Combo(HIT_COMBO_MACHINEGUN);
        zombie.state.goalFlag = 0;
        return HIT_DEATH_HEADLESS;
    case WeaponType::TYPE_GATLINGUN: {
        hit.Combo(HIT_COMBO_GATLINGUN);
        hit.GoalTowardsWeapon();
        const int32_t bones[5] = {13, 14, 15, 16, HIT_BONE_PELVIS};
        for (int32_t bone : bones) {
            hit.Effect(HIT_BLOOD_SPURT, 1.0f, 0.5f, 10.0f, bone, &d);
        }
        hit.Effect(HIT_BLOOD_SPLAT, 1.0f, 0.05f, 10.0f, HIT_BONE_CHEST);
        return HIT_DEATH_GIBS;
    }
    case WeaponType::TYPE_CHAINSAW:
        hit.Combo(HIT_COMBO_CHAINSAW);
        hit.Effect(HIT_BLOOD, 2.0f, 0.5f, 10.0f, HIT_BONE_HEAD);
        hit.Effect(HIT_BLOOD_CLOUD, 2.0f, 0.5f, 10.0f, HIT_BONE_CHEST);
        hit.Rumble(tweak::fChainsawHitRumbleIntensity, tweak::fChainsawHitRumbleTime);
        hit.BendLoop(tweak::fPitchChainsaw);
        return HIT_DEATH_CHAINSAW;
    case WeaponType::TYPE_LAWNMOWER: {
        hit.Combo(HIT_COMBO_LAWNMOWER);
        hit.GoalTowardsWeapon();
        hit.Gibs(zombie.GetModel().GetWorldTransform().getCol(2));
        if (cModelInstance* body = zombie.GetModelInstance()) {
            body->StopAnim(6, 0.0f);
        }
        hit.Effect(HIT_BLOOD, 2.0f, 0.5f, 10.0f, HIT_BONE_HEAD);
        hit.Effect(HIT_BLOOD_CLOUD, 2.0f, 0.5f, 10.0f, HIT_BONE_CHEST);
        hit.Rumble(tweak::fLawnmowerHitRumbleIntensity, tweak::fLawnmowerHitRumbleTime);
        hit.BendLoop(tweak::fPitchLawnmower);
        zombie.mpKillerModel = hit.attacker.holder != nullptr ? hit.attacker.holder->GetBody().GetModel() : nullptr;
        return HIT_DEATH_LAWNMOWER;
    }
    case WeaponType::TYPE_CRICKETBAT:
    case WeaponType::TYPE_BASEBALLBAT: {
        const bool cricket = type == WeaponType::TYPE_CRICKETBAT;
        hit.Combo(cricket ? HIT_COMBO_CRICKETBAT : HIT_COMBO_BASEBALLBAT);
        if (!cricket) {
            hit.SessionMessage(cSessionMessage::Make<cSessionMessages::MSG_BAT_KILL>());
        }
        if (weapon.IsSuperSwipe()) {
            const int32_t animation = HIT_DEATH_SWIPE_FIRST + random15() % 3;
            hit.GoalTowardsWeapon();
            hit.Sound(cricket ? "DeathCricketSSwipe" : "DeathBaseballSSwipe");
            hit.Effect(HIT_BLOOD_CLOUD, 2.0f, 0.5f, 10.0f, HIT_BONE_CHEST);
            if (hit.WeaponStillValid()) {
                if (cricket) {
                    hit.Rumble(tweak::fCricketSuperKillRumbleIntensity, tweak::fCricketSuperKillRumbleTime);
                } else {
                    hit.Rumble(tweak::fBaseballSuperKillRumbleIntensity, tweak::fBaseballSuperKillRumbleTime);
                }
            }
            return animation;
        }
        if (!cricket) {
            hit.Sound("DeathBaseballBat");
            hit.Effect(HIT_BLOOD_SPITTLE, 0.5f, 0.3f, 10.0f, HIT_BONE_CHEST, &d);
            hit.Effect(HIT_BLOOD_SPLAT, 0.5f, 0.05f, 10.0f, HIT_BONE_CHEST);
        }
        if (hit.WeaponStillValid()) {
            if (cricket) {
                hit.Rumble(tweak::fCricketKillRumbleIntensity, tweak::fCricketKillRumbleTime);
            } else {
                hit.Rumble(tweak::fBaseballKillRumbleIntensity, tweak::fBaseballKillRumbleTime);
            }
        }
        return HIT_DEATH_DEFAULT;
    }
    case WeaponType::TYPE_BRAINGUN:
        hit.Parts(false, true, true);
        hit.Effect(HIT_BLOOD_CLOUD, 1.0f, 0.3f, 10.0f, HIT_BONE_CHEST);
        hit.Effect(HIT_BLOOD, 2.0f, 1.5f, 10.0f, HIT_BONE_HEAD);
        if (!hit.Tutorial() && hit.game != nullptr) {
            hit.game->AddKill(HIT_COUNTER_BRAIN_KILLS);
            hit.Achievement(HIT_ACHIEVEMENT_BRAIN_SURGERY);
        }
        return HIT_DEATH_BRAIN;
    default:                                    // PLANK, DYNAMITE, FLAMETHROWER, DANCEGUN
        return HIT_DEATH_DEFAULT;
    }
}

// The death set-up of a killing hit; true when this call killed the zombie.
bool HitKill(cHit& hit, bool noReward, bool byFire) {
    cZombie& zombie = hit.zombie;
    // 1. A killing blow puts the fire out; the burning flag stays.
    cFiresRole* fires = hit.roles != nullptr ? hit.roles->fires : nullptr;
    if (fires != nullptr) {
        if (cFireState* fire = fires->GetLiveFire(zombie.mFire)) {
            zombie.GetModel().SetFireAmount(0.2f);
            fires->ReleaseFire(fire);
            zombie.mFire.Clear();
        }
    }
    // 2. Already dying.
    if (zombie.mBrain.IsIn(cZombieStateIds::DEATH)) {
        return false;
    }
    // 3. The trekker's rampage pick-up.
    if (zombie.state.kind == ZOMBIE_TREK) {
        if (hit.roles != nullptr && hit.roles->pickups != nullptr) {
            (void)hit.roles->pickups->SpawnPickup(hit.position, HIT_PICKUP_RAMPAGE, -zombie.state.goal);
        }
        hit.Achievement(HIT_ACHIEVEMENT_RED_SHIRT);
    }
    // 4. How the body dies, by what killed it.
    int32_t animation = HIT_DEATH_DEFAULT;
    const cHitAttacker& attacker = hit.attacker;
    if (attacker.weapon != nullptr) {
        const int32_t type = attacker.weapon->GetType();
        const bool known = type >= 0 && type < HIT_WEAPON_TYPE_COUNT;
        const PVector3 d =
            attacker.holder != nullptr ? HitFlatDirection(attacker.holder->GetPosition(), hit.position) : PVector3(0.0f);
        hit.SessionMessage(cSessionMessage::Make<cSessionMessages::MSG_KILL>());
        hit.CountTotalKill();
        zombie.CountKillByKind();
        hit.Sound(known ? HIT_DEATH_SOUNDS[type] : nullptr);
        zombie.mDissolveRate = known ? HIT_DISSOLVE_RATES[type] : HIT_DEFAULT_DISSOLVE;
        zombie.mFloorTime = hit.manager != nullptr ? hit.manager->GetDeathWait(type) : 0.0f;
        if (zombie.state.kind != ZOMBIE_SUPER) {
            animation = HitWeaponDeath(hit, type, d);
        }
    } else if (attacker.zombie != nullptr && attacker.zombie->state.kind == ZOMBIE_SUPER && zombie.state.kind != ZOMBIE_SUPER) {
        // The super zombie's thump.
        animation = HIT_DEATH_GIBS;
        zombie.mDissolveRate = HIT_FAST_DISSOLVE;
        zombie.mFloorTime = tweak::fZombieExplosionDeathWaitInFloor.GetFloat();
        hit.Gibs(hit.GibVelocity());
    } else if (attacker.propType == HIT_PROP_UFO_SWITCH && zombie.state.kind != ZOMBIE_SUPER) {
        animation = HIT_DEATH_UFO;
        zombie.mFloorTime = 0.0f;
        zombie.mDissolveRate = 0.5f;
        zombie.mKnockBackTime = 1.0f;
    } else if (byFire) {
        zombie.mFireDeath = 1;
        zombie.mDissolveRate = HIT_FAST_DISSOLVE;
        animation = HIT_DEATH_FIRE;
        zombie.mFloorTime = tweak::fZombieFireDeathWaitInFloor.GetFloat();
    } else {
        animation = HIT_DEATH_GIBS;
        zombie.mDissolveRate = HIT_FAST_DISSOLVE;
        zombie.mFloorTime = tweak::fZombieExplosionDeathWaitInFloor.GetFloat();
        const PVector3 v = hit.GibVelocity();
        hit.Gibs(v);
        if (!noReward) {
            if (hit.roles != nullptr && hit.roles->pickups != nullptr) {
                hit.roles->pickups->OnZombieKilled(hit.position, zombie.state.burning != 0, v);
            }
            zombie.CountKillByKind();
            hit.SessionMessage(cSessionMessage::Make<cSessionMessages::MSG_KILL>());
            hit.CountTotalKill();
        }
    }
    // The death state enters inside this call and may change the record: everything below reads it again.
    zombie.mBrain.HandleMessage(cAIMessages::MSG_KILLED, (uintptr_t)&animation);

    // 5. A burning zombie that a player set alight takes a step off the score multiplier.
    if (zombie.state.burning != 0 && zombie.mpIgniter != nullptr) {
        const bool versus = hit.game != nullptr && hit.game->GetPlayersMode() == cZombieGameLink::PLAYERS_MODE_VERSUS;
        cPlayerManager* players = hit.manager != nullptr ? hit.manager->GetBinding().players : nullptr;
        cPlayer* loser = versus ? zombie.mpIgniter : players != nullptr ? players->GetRecord(0) : nullptr;
        if (loser != nullptr) {
            loser->SetMultiplier(loser->GetMultiplier() > 0 ? loser->GetMultiplier() - 1 : 0);
        }
    }
    // 6. The combo report and the drop, unless an explosion caught the zombie.
    if (attacker.weapon != nullptr && attacker.handle.IsValid() && zombie.state.blast == 0) {
        hit.Combo(HIT_COMBO_ANY);
        if (hit.roles != nullptr && hit.roles->pickups != nullptr) {
            const PVector4 axis = attacker.holder != nullptr ? attacker.holder->GetWorldMatrix().getCol(2) : PVector4(0.0f, 0.0f, 0.0f, 0.0f);
            const PVector3 forward(axis.x, axis.y, axis.z);
            hit.roles->pickups->OnZombieKilled(hit.position, zombie.state.burning != 0, forward);
        }
    }
    return true;
}

} // namespace

bool cZombie::OnHit(float damage, cEntity* attackerEntity, uint32_t attackerId, bool noReward, bool byFire, uint32_t,
                    uint32_t) {
    if (!(damage > 0.0f)) {
        return false;
    }
    cZombieManager* manager = mpServices != nullptr ? mpServices->manager : nullptr;
    const cRoles* roles = manager != nullptr ? &manager->GetBinding().roles : nullptr;
    cHit hit{*this, roles, manager != nullptr ? manager->GetBinding().game : nullptr, manager,
             HitResolve(attackerEntity, attackerId, roles), GetPosition()};

    // Refusals, and the weapon's mark on the zombie. A zombie's hit on itself is refused, but for the exploder's
    // end after its own blast: that one counts as a hit without an attacker which sets off no second blast.
    bool blownUp = false;
    if (hit.attacker.entity == this && state.kind == ZOMBIE_EXPLODER && mBrain.IsIn(cZombieStateIds::EXPLODE)) {
        hit.attacker = cHitAttacker();
        blownUp = true;
    }
    if (hit.attacker.entity != nullptr) {
        cEntity* attacker = hit.attacker.entity;
        if (attacker == this) {
            return false;
        }
        if (hit.attacker.zombie != nullptr && state.kind == ZOMBIE_SUPER && hit.attacker.zombie->state.kind == ZOMBIE_SUPER) {
            return false;
        }
        const cWeaponData* record = hit.attacker.weapon != nullptr ? hit.attacker.weapon->GetRecord() : nullptr;
        if (record != nullptr) {
            mKnockBackStrength = record->knockBackStrength;
            mKnockBackTime = record->knockBackTime;
        }
        const uint32_t kind = attacker->GetKindFlags();
        if (IsSpawning() && (kind == cEntity::KIND_WEAPON || kind == cEntity::KIND_PLAYER)) {
            return false;
        }
        if (hit.attacker.weapon != nullptr) {
            const int32_t type = hit.attacker.weapon->GetType();
            const bool hurtsSuper = type == WeaponType::TYPE_BASEBALLBAT || type == WeaponType::TYPE_CRICKETBAT ||
                                    type == WeaponType::TYPE_CHAINSAW || type == WeaponType::TYPE_LAWNMOWER ||
                                    type == WeaponType::TYPE_DYNAMITE;
            if (state.kind == ZOMBIE_SUPER && !hurtsSuper) {
                GetModel().SetFlashAmount(1.0f);
                return false;
            }
            if (hit.attacker.holder != nullptr) {
                GetModel().Flash(1.0f, hit.attacker.holder->GetPlayerIndex());
            }
        }
    }

    // Damage, and the blood on the floor.
    if (state.kind == ZOMBIE_SUPER) {
        damage *= tweak::fSuperZombieDamageDamp.GetFloat();
    }
    mHealth -= damage;
    if (!byFire && roles != nullptr && roles->decals != nullptr) {
        roles->decals->AddBloodDecal(hit.position, 0.0f, 0.0f, 1);
    }

    // An exploder goes off at any hit and dies as by no attacker.
    if (state.kind == ZOMBIE_EXPLODER) {
        int32_t owner = state.attackerIndex;
        if (hit.attacker.holder != nullptr && hit.attacker.holder->GetPlayerIndex() != NO_ATTACKER) {
            owner = hit.attacker.holder->GetPlayerIndex();
        }
        if (owner < 0 || owner > 1) {           // never set: no player is credited
            owner = NO_ATTACKER;
        }
        const bool dying = mBrain.IsIn(cZombieStateIds::DEATH);
        const bool explode =
            hit.attacker.zombie != nullptr ? hit.attacker.zombie->state.kind == ZOMBIE_SUPER && !dying : !dying;
        if (explode && !blownUp && roles != nullptr && roles->props != nullptr) {
            roles->props->SpawnDynamiteExplosion(hit.position, state.chainValue, false, owner, false);
        }
        mHealth = 0.0f;
        hit.attacker = cHitAttacker();
        byFire = false;
    }

    if (mHealth > 0.0f) {
        return HitSurvive(hit, byFire);
    }
    return HitKill(hit, noReward, byFire);
}

int32_t cZombie::ResetBodyBoneBag() {
    for (int32_t i = 0; i < BODY_BONE_COUNT; ++i) {
        mBodyBones[i] = HIT_BODY_BONES[i];
    }
    mBodyBoneCount = BODY_BONE_COUNT;
    return BODY_BONE_COUNT;
}

void cZombie::CountKillByKind() {
    cZombieManager* manager = mpServices != nullptr ? mpServices->manager : nullptr;
    cZombieGameLink* game = manager != nullptr ? manager->GetBinding().game : nullptr;
    if (game == nullptr || game->GetPlayersMode() == cZombieGameLink::PLAYERS_MODE_VERSUS || state.kind < 0 ||
        state.kind >= ZOMBIE_KIND_COUNT) {
        return;
    }
    const int32_t slot = state.kind == ZOMBIE_NORMAL && state.diseased != 0 ? HIT_KILL_SLOT_DISEASED_NORMAL : HIT_KILL_SLOTS[state.kind];
    if (slot >= 0) {
        game->AddKindKill(slot);
    }
}

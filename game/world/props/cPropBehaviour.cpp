// What a prop does each frame (Update, the bait's pull, the proximity mine) and when hit (OnHit).

#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/player/character/cModelInstance.h"
#include "game/core/assets/cEffectPlacement.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/props/cPropManager.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

constexpr float BEHAVIOUR_GRAVITY = 9.8f;
constexpr float BEHAVIOUR_AIRBORNE = 0.001f;    // at or above this height the prop falls
constexpr float BEHAVIOUR_MOVING = 0.001f;      // a squared speed at or above it moves the prop
constexpr float BEHAVIOUR_REST = 1.0f;          // an explosive rests below this squared speed (and on the floor)
constexpr float BEHAVIOUR_SWEEP_RADIUS = 0.5f;
constexpr float BEHAVIOUR_BOUNCE = 0.3f;        // what a landing leaves of the velocity
constexpr float BEHAVIOUR_COOL_TIME = 2.0f;     // the renewable explosive re-arms after it
constexpr float BEHAVIOUR_IMMUNE_AGE = 2.0f;    // bait and player giblets take no hit before it
constexpr float BEHAVIOUR_CARCASS_REST = 5.0f;
constexpr float BEHAVIOUR_CARCASS_FADE = 0.25f; // per second
constexpr float BEHAVIOUR_CARCASS_DRY = 0.8f;   // from this fade on the blood stops
constexpr float BEHAVIOUR_GIB_REST = 3.0f;
constexpr float BEHAVIOUR_GIB_FADE = 0.5f;
constexpr int32_t BEHAVIOUR_MINE_CELLS = 9;     // the mine's 3 x 3 cells: neighbour directions 0 to 8
// The defended character's hit sound: parameter 0 by the health left, at least 0.66, at least 0.33, below.
constexpr float BEHAVIOUR_BAND_HIGH = 0.66f;
constexpr float BEHAVIOUR_BAND_LOW = 0.33f;
constexpr float BEHAVIOUR_HIT_VOICE[3] = {2.5f, 1.5f, 0.5f};

cPropGameLink* BehaviourGame(const cProp& prop) {
    return prop.mpManager != nullptr ? prop.mpManager->GetBinding().game : nullptr;
}

const cRoles* BehaviourRoles(const cProp& prop) {
    return prop.mpManager != nullptr ? &prop.mpManager->GetBinding().roles : nullptr;
}

void BehaviourPlay(const cProp& prop, const char* sound) {
    if (cPropGameLink* game = BehaviourGame(prop)) {
        game->PlaySfx(sound);
    }
}

void BehaviourTellRules(const cProp& prop, cSessionMessage message) {
    if (cPropGameLink* game = BehaviourGame(prop)) {
        game->SendSessionMessage(message);
    }
}

// The prop given back to the pool; its record is not touched after.
void BehaviourFree(cProp& prop) {
    if (prop.mpManager != nullptr) {
        prop.mpManager->FreeProp(cPoolHandle<cProp>(&prop, prop.GetSerial(), prop.GetHandle().index));
    }
}

bool BehaviourRests(const cProp& prop) {
    return prop.GetPosition().y < BEHAVIOUR_AIRBORNE && prop.state.velocity.lengthSquared() < BEHAVIOUR_REST;
}

// Where zombies path to when they chase the prop.
void BehaviourRefreshNavigation(cProp& prop) {
    prop.FindVisibleGridPoint();
    prop.FindNearestGridPoint();
}

void BehaviourAnimate(cProp& prop) {
    if (prop.mpModel != nullptr) {
        static_cast<cModelInstance*>(prop.mpModel)->UpdateAnimation();
    }
}

// Barrels and sticks of dynamite: the fuse burns while armed; one run out goes off once the prop rests.
// False when the prop exploded (and is gone).
bool BehaviourFuse(cProp& prop, float dt) {
    if (prop.mArmed == 0) {
        return true;
    }
    if (prop.mFuse > 0.0f) {
        prop.mFuse -= dt;
        return true;
    }
    if (!BehaviourRests(prop)) {
        return true;
    }
    // Barrels go off on player 0's behalf, thrown dynamite on its thrower's.
    const int32_t owner = IsDynamitePropType(prop.state.type) ? prop.state.owner : 0;
    prop.mArmed = 0;
    prop.ExplodeAt(prop.state.chain, owner);
    return false;
}

// The gas's life burns down; every player inside it is hurt by the frame's time. False when it ran out.
bool BehaviourGas(cProp& prop, float dt) {
    prop.state.health -= dt;
    const cRoles* roles = BehaviourRoles(prop);
    cRosterRole* roster = roles != nullptr ? roles->roster : nullptr;
    if (roster != nullptr) {
        const float radius = tweak::fNoxiousGasMaxRadius.GetFloat();
        const PVector3 at = prop.GetPosition();
        for (int32_t slot = 0; slot < 2; ++slot) {
            cPlayer* player = roster->GetPlayer(slot);
            if (player != nullptr && (roster->GetPlayerState(player)->entity->GetPosition() - at).lengthSquared() < radius * radius) {
                roster->HitPlayer(player, dt, prop.GetHandle());
            }
        }
    }
    if (prop.state.health <= 0.0f) {
        prop.state.health = 0.0f;
        BehaviourFree(prop);
        return false;
    }
    return true;
}

// The carcass bleeds while it rests, then dissolves. False when it is gone.
bool BehaviourCarcass(cProp& prop, float dt) {
    prop.mRestTimer += dt;
    BehaviourAnimate(prop);
    if (prop.mRestTimer < BEHAVIOUR_CARCASS_REST) {
        return true;
    }
    prop.mRestTimer = BEHAVIOUR_CARCASS_REST;
    prop.mFade += dt * BEHAVIOUR_CARCASS_FADE;
    if (prop.mpModel != nullptr) {
        prop.mpModel->SetDisintegrateAmount(prop.mFade);
    }
    if (prop.mFade >= BEHAVIOUR_CARCASS_DRY) {
        for (cEffectInstance* blood : prop.mpBloodEffects) {
            if (blood != nullptr) {
                cEffectPlacement::SetEmissionRate(blood, 0.0f);
            }
        }
    }
    if (prop.mFade >= 1.0f) {
        // The blood effects go back to their pools with the release.
        BehaviourFree(prop);
        return false;
    }
    return true;
}

// The super zombie's giblet rests, then fades. False when it is gone.
bool BehaviourGib(cProp& prop, float dt) {
    prop.mRestTimer += dt;
    if (prop.mRestTimer < BEHAVIOUR_GIB_REST) {
        return true;
    }
    prop.mRestTimer = BEHAVIOUR_GIB_REST;
    prop.mFade += dt * BEHAVIOUR_GIB_FADE;
    if (prop.mFade >= 1.0f) {
        BehaviourFree(prop);
        return false;
    }
    return true;
}

// The type's step of the frame; false when it freed the prop.
bool BehaviourOfType(cProp& prop, float dt) {
    switch (prop.state.type) {
    case PROP_PROPANE_RED:
    case PROP_PROPANE_BLUE:
    case PROP_DYNAMITE:
    case PROP_FLAMMABLE_DYNAMITE:
    case PROP_REMOTE_DYNAMITE:
        return BehaviourFuse(prop, dt);
    case PROP_BAIT:
    case PROP_PLAYER_GIB:
        // (The bait's second glow is placed with its models.)
        prop.mAge += dt;
        BehaviourRefreshNavigation(prop);
        prop.AttractZombies();
        return true;
    case PROP_DEFENCE_OBJECT:
        BehaviourRefreshNavigation(prop);
        prop.AttractZombies();
        return true;
    case PROP_NOXIOUS_GAS:
        return BehaviourGas(prop, dt);
    case PROP_RENEWABLE_EXPLOSIVE:
        if (prop.mCooling != 0) {
            prop.mCoolTime += dt;
            if (prop.mCoolTime > BEHAVIOUR_COOL_TIME) {
                prop.mCoolTime = 0.0f;
                prop.mCooling = 0;
            }
        }
        return true;
    case PROP_CARCASS:
        return BehaviourCarcass(prop, dt);
    case PROP_SUPER_ZOMBIE_GIB:
        return BehaviourGib(prop, dt);
    default:
        // The switches run their arena effects; the teddy and types 19 to 22 do nothing.
        if (IsModelSwitchPropType(prop.state.type)) {
            prop.UpdateSwitch(dt);
        }
        return true;
    }
}

// The hit on a defended object (and on bait or a player giblet past its first two seconds).
void BehaviourHitDefended(cProp& prop, float damage, const cEntity* attacker) {
    cPropGameLink* game = BehaviourGame(prop);
    if (game != nullptr && game->GetPlayersMode() == cPropGameLink::PLAYERS_MODE_VERSUS) {
        return;
    }
    // A zombie's hit always counts; any other only while a blast's chain mark is on the prop.
    const bool byZombie = attacker != nullptr && attacker->IsKind(cEntity::KIND_ZOMBIE);
    if (!byZombie && !(prop.state.chain > 0 && tweak::bExplosionsHurtGirlfriend.GetBool())) {
        return;
    }
    if (prop.state.chain > 0) {
        prop.state.chain = 0;
        prop.state.health -= tweak::fExplGirlfriendDamageMulti.GetFloat() * damage;
    } else {
        prop.state.health -= damage;
    }

    switch (prop.state.type) {
    case PROP_KICKABLE_DEFENCE_OBJECT:
        BehaviourPlay(prop, "TeddyHit");
        break;
    case PROP_BAIT:
        BehaviourPlay(prop, "BrainKicked");
        break;
    case PROP_DEFENCE_OBJECT:
        if (game != nullptr) {
            // One voice at a time, pitched by the health left.
            if (!prop.mHitSound.IsValid()) {
                prop.mHitSound = game->PlaySound("GirlFriendHit");
            }
            if (prop.mHitSound.IsValid()) {
                const float left = prop.state.maxHealth > 0.0f ? prop.state.health / prop.state.maxHealth : 0.0f;
                const int32_t band = left >= BEHAVIOUR_BAND_HIGH ? 0 : left >= BEHAVIOUR_BAND_LOW ? 1 : 2;
                game->SetSoundParameter(prop.mHitSound, BEHAVIOUR_HIT_VOICE[band]);
                game->StartSound(prop.mHitSound);
            }
        }
        break;
    default:
        break;
    }

    if (prop.state.health > 0.0f) {
        return;
    }
    prop.state.health = 0.0f;
    // The defended character stays for its death; the others go, and a lost teddy is reported.
    if (prop.state.type == PROP_DEFENCE_OBJECT) {
        return;
    }
    const bool teddy = prop.state.type == PROP_KICKABLE_DEFENCE_OBJECT;
    BehaviourFree(prop);
    if (teddy && game != nullptr) {
        game->SendSessionMessage(cSessionMessage::Make<cSessionMessages::MSG_DEFENDED_OBJECT_HIT>());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The frame

void cProp::Update(float dt) {
    // 1. The shadow under the prop.
    SyncAttachedNode();

    // 2. The defended character stays where it is put.
    if (state.type == PROP_DEFENCE_OBJECT) {
        state.velocity = PVector3(0.0f);
    }

    // 3. Gravity, the level and the floor.
    PVector3 at = GetPosition();
    if (at.y >= BEHAVIOUR_AIRBORNE || state.velocity.lengthSquared() >= BEHAVIOUR_MOVING) {
        state.velocity.y -= dt * BEHAVIOUR_GRAVITY;
        const PVector3 target = at + state.velocity * dt;
        const cRoles* roles = BehaviourRoles(*this);
        cCollisionRole* collision = roles != nullptr ? roles->collision : nullptr;
        if (collision == nullptr) {
            at = target;
        } else if (collision->SweepMoveGib(at, target, BEHAVIOUR_SWEEP_RADIUS)) {
            // Down on top of a box: back the way it came.
            BehaviourPlay(*this, "PropBounce");
            state.velocity = -state.velocity;
        }
        if (at.y < 0.0f) {
            at.y = 0.0f;
            state.velocity.y = -state.velocity.y;
            state.velocity = state.velocity * BEHAVIOUR_BOUNCE;
        }
        SetPosition(at);
    }

    // 4, 5. The type's behaviour, the proximity mine's search; a prop freed there is done.
    if (!BehaviourOfType(*this, dt)) {
        return;
    }
    if (state.type == PROP_FLAMMABLE_DYNAMITE) {
        UpdateFlammableDynamite(dt);
    }

    // 6. The models' placement (gas has none).
    if (state.type != PROP_NOXIOUS_GAS) {
        PlaceModels(dt);
    }

    // 7. The defended character's voice, state and chair.
    if (state.type == PROP_DEFENCE_OBJECT) {
        GirlfriendVoice(dt);
        UpdateDefenceCharacter(dt);
        PlaceChair();
    }

    // 8. The animated models' blending, but the giblets' and the carcass's (whose behaviour advances it).
    const bool animated = mpManager != nullptr && IsPropType(state.type) && mpManager->GetTypeInfo(state.type).animated != 0;
    if (animated && state.type != PROP_PLAYER_GIB && state.type != PROP_CARCASS && state.type != PROP_SUPER_ZOMBIE_GIB) {
        BehaviourAnimate(*this);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Drawing zombies near

void cProp::AttractZombies() {
    const cEntityBinding& binding = GetBinding();
    const bool gameOver = binding.gameOverShown != nullptr && *binding.gameOverShown != 0;
    cLevel* level = binding.level;
    cZombiesRole* zombies = binding.zombies;
    if (gameOver || level == nullptr || zombies == nullptr) {
        return;
    }
    // The defended character has shapes and no cell of its own: the cell under the prop.
    const PVector3 at = GetPosition();
    int32_t cells[cLevel::BLOCK_CELLS];
    const int32_t count = level->GetBlockCells(level->WorldToCell(at), cells);
    const float reach = tweak::fBaitAttractDistance.GetFloat();
    const cPoolHandle<cEntity> self = GetHandle();
    for (int32_t c = 0; c < count; ++c) {
        cCellList* list = level->GetCellList(cells[c]);
        if (list == nullptr) {
            continue;
        }
        list->ForEachLive([&](cEntity* entity) {
            cZombie* zombie = entity->IsKind(KIND_ZOMBIE) ? zombies->AsZombie(entity) : nullptr;
            if (zombie != nullptr && (entity->GetPosition() - at).lengthSquared() < reach * reach) {
                zombies->GetZombieState(zombie)->target = self;
                zombies->SendBrainMessage(zombie, cAIMessages::MSG_TARGET_FOUND, 0);
            }
            return true;
        });
    }
}

void cProp::UpdateFlammableDynamite(float dt) {
    if (mArmDelay > 0.0f) {
        mArmDelay -= dt;
        return;
    }
    const cEntityBinding& binding = GetBinding();
    cLevel* level = binding.level;
    cZombiesRole* zombies = binding.zombies;
    const PVector3 at = GetPosition();
    const int32_t own = level != nullptr ? level->WorldToCell(at) : -1;
    if (zombies == nullptr || own < 0) {
        return;
    }
    const float reach = tweak::fFlamableDynamiteRadius.GetFloat();
    for (int32_t direction = 0; direction < BEHAVIOUR_MINE_CELLS; ++direction) {
        cCellList* list = level->GetCellList(level->NeighbourCell(direction, own));
        if (list == nullptr) {
            continue;
        }
        bool found = false;
        list->ForEachLive([&](cEntity* entity) {
            cZombie* zombie = entity->IsKind(KIND_ZOMBIE) ? zombies->AsZombie(entity) : nullptr;
            if (zombie != nullptr && !zombies->GetZombieState(zombie)->dead &&
                zombies->GetBrainState(zombie) != ZOMBIE_BRAIN_SPAWN) {
                found = (entity->GetPosition() - at).length() <= reach;
            }
            return !found;
        });
        if (found) {
            mFuse = 0.0f;
            mArmed = 1;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Hits

bool cProp::OnHit(float damage, cEntity* attacker, uint32_t attackerId, bool, bool byFire, uint32_t, uint32_t) {
    // An attacker counts only while it is still the entity the id names.
    const cEntity* by = cPoolHandle<cEntity>::Make(attacker, attackerId).IsValid() ? attacker : nullptr;
    switch (state.type) {
    case PROP_PROPANE_RED:
    case PROP_PROPANE_BLUE:
    case PROP_DYNAMITE:
    case PROP_FLAMMABLE_DYNAMITE:
        mFuse = 0.0f;
        mArmed = 1;
        break;
    case PROP_REMOTE_DYNAMITE:
        // Only blasts and its thrower's detonation (no attacker) set it off.
        if (by != nullptr) {
            break;
        }
        mFuse = 0.0f;
        if (mArmed == 0) {
            mArmed = 1;
            if (tweak::bTutorialRemoteExp.GetBool()) {
                BehaviourTellRules(*this, cSessionMessage::Make<cSessionMessages::MSG_REMOTE_EXPLOSIVE>());
            }
        }
        break;
    case PROP_RENEWABLE_EXPLOSIVE:
        if (mCooling == 0) {
            mCooling = 1;
            ExplodeAt(state.chain, 0);
        }
        break;
    case PROP_NOXIOUS_GAS:
        // Fire thins the cloud away; nothing else touches it.
        if (byFire) {
            state.health -= damage;
            if (state.health <= 0.0f) {
                state.health = 0.0f;
                BehaviourFree(*this);
            }
        }
        break;
    case PROP_BAIT:
    case PROP_PLAYER_GIB:
        if (mAge >= BEHAVIOUR_IMMUNE_AGE) {
            BehaviourHitDefended(*this, damage, by);
        }
        break;
    case PROP_DEFENCE_OBJECT:
    case PROP_KICKABLE_DEFENCE_OBJECT:
        BehaviourHitDefended(*this, damage, by);
        break;
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// The manager's frame

void cPropManager::Update(float dt) {
    UpdateSpawnQueue(dt);
    mProps.Update(dt);
}

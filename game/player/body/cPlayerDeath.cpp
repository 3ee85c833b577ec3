// The body's death and respawn: the three ways into a death, the dying, defence-lost, time-over and respawning
// states, the drop-in model and effect, the grabbing hands and the drop-in kill.

#include <algorithm>
#include <cmath>

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PRandom.h"
#include "game/core/assets/cEffectPlacement.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cEffectInstance.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/player/binding/cPlayerBinding.h"
#include "game/player/binding/cPlayerBodyOwner.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

// PlaySfx gets these by name: the first as the dying state begins, the next two as the death clip
// starts (hands for death variant 1, disintegration for 0), the last two at the drop-in (electric
// for respawn variant 1, normal for 0).
constexpr const char* DEATH_SOUND = "PlayerDeath";
constexpr const char* DEATH_HANDS_SOUND = "PlayerDeathZombiesHands";
constexpr const char* DEATH_DISINTEGRATE_SOUND = "PlayerDeathDisintegration";
constexpr const char* RESPAWN_ELECTRIC_SOUND = "PlayerRespawnLeccy";
constexpr const char* RESPAWN_NORMAL_SOUND = "PlayerNormalRespawn";
// Below this length the direction to a zombie on the drop-in spot is left as it was.
constexpr float DEATH_TINY_LENGTH = 1.52587890625e-5f;

// Button states are codes and pressed is 0, so the test compares values; testing for non-zero
// would miss a fresh press and take released (1) and idle (3) for down.
bool IsDeathButtonDown(int32_t button) {
    return button == cWeaponUseState::BUTTON_PRESSED || button == cWeaponUseState::BUTTON_HELD;
}

// A null model is accepted, so the callers in StartDeath need no test of their own for it.
void StopIfPlaying(cModelInstance* model, int32_t id) {
    if (model != nullptr && model->IsAnimPlaying(id)) {
        model->StopAnim(id, 0.0f);
    }
}

// The level cells a circle about (x, z) overlaps, clamped to the grid: columns c0..c1, rows r0..r1. False when the
// circle lies wholly off the grid.
bool DeathCellRange(const cLevel& level, float x, float z, float radius, int32_t& c0, int32_t& c1, int32_t& r0,
                    int32_t& r1) {
    // Cells are 2 units wide, hence the factor 0.5. With the origin at 0, x 5 and radius 1.5, the
    // columns run from floor(1.75) = 1 to floor(3.25) = 3.
    const PVector3& origin = level.GetOrigin();
    // The floor matters left of the origin: -0.5 must give cell -1, where a plain cast would give
    // 0 and make a circle lying off the grid seem to touch the first column.
    const auto cellOf = [](float value) { return (int32_t)std::floor((float)(value * 0.5f)); };
    c0 = std::max(cellOf(x - radius - origin.x), 0);
    c1 = std::min(cellOf(x + radius - origin.x), level.GetColumns() - 1);
    r0 = std::max(cellOf(z - radius - origin.z), 0);
    r1 = std::min(cellOf(z + radius - origin.z), level.GetRows() - 1);
    // Only the lower ends are clamped up to 0 and only the upper ends down to the last cell, so a
    // circle off the grid leaves a range with its ends crossed, for instance 0 to -1.
    return c0 <= c1 && r0 <= r1;
}

} // namespace

const cPlayerBinding* cPlayerCharacter::Binding() const { return mpOwner != nullptr ? mpOwner->GetBodyBinding() : nullptr; }

// ---------------------------------------------------------------------------------------------------------
// Into a death

void cPlayerCharacter::Die(bool final) { StartDeath(STATE_DYING, final); }

// Time over and defence lost share StartDeath's clean-up, but the fall clip and the death sound
// belong to the dying state alone, so here the body just drops into its idle loop.
void cPlayerCharacter::DieTimeOut() { StartDeath(STATE_TIME_OVER, true); }

void cPlayerCharacter::DieDefenceLost() { StartDeath(STATE_DEFENCE_LOST, true); }

void cPlayerCharacter::StartDeath(int32_t state, bool final) {
    // The test relies on the numbering: states 7 to 11 are one unbroken block. A new state
    // numbered inside it would refuse deaths too.
    if (mActionState >= STATE_DYING && mActionState <= STATE_SPAWNING) {
        return;                                 // dying, defeated, respawning or spawning: one death at a time
    }
    // What the state was doing stops at once.
    switch (mActionState) {
        case STATE_WEAPON_BUSY:
            if (mpUseState != nullptr) {
                // End runs only for an action in progress and is told whether this death is final;
                // Leave, further down, runs for the current use state whatever the body was doing.
                mpUseState->End(final);
            }
            break;
        case STATE_PUT_AWAY:
            if (mpModel != nullptr) {
                // The put-away clip plays on the upper body, so besides being stopped it is
                // released from network 1.
                StopIfPlaying(mpModel, mPutAwayAnim);
                mpModel->ReleaseFinishedOnNetwork(1, mPutAwayAnim);
            }
            break;
        case STATE_TAKE_OUT: StopIfPlaying(mpModel, mTakeOutAnim); break;
        // The kick and flinch clips are not stored: they are looked up from the weapon held now,
        // so this has to happen while that weapon is still the one the clip was started for.
        case STATE_KICKING: StopIfPlaying(mpModel, GetHoldAnim(cWeaponTypeInfo::HOLD_KICK)); break;
        case STATE_FLINCHING: StopIfPlaying(mpModel, GetHoldAnim(cWeaponTypeInfo::HOLD_FLINCH)); break;
        default: break;
    }
    mActionState = state;
    // Movement stays off until the death has run its course; the dynamite end, the disintegration
    // end and StopDefeated turn it on again.
    mMovementAllowed = 0;
    if (mpUseState != nullptr) {
        mpUseState->Leave();
    }
    // Exactly 0.0 is the signal by which UpdateDying knows its first frame, so nothing may advance
    // the clock between here and there.
    mDeathClock = 0.0f;
    if (state == STATE_DYING) {
        if (mpModel != nullptr) {
            (void)mpModel->PlayAnimOnce(ANIM_FALL, 1.0f, 0.2f, 0.0f, 0.01f);
        }
        const cPlayerBinding* binding = Binding();
        if (binding != nullptr && binding->game != nullptr) {
            binding->game->PlaySfx(DEATH_SOUND);
        }
    }
    SetLocomotionKind(KIND_IDLE, 1.0f, 0.1f, 0.1f);
}

// ---------------------------------------------------------------------------------------------------------
// Dying

void cPlayerCharacter::UpdateDying(float dt) {
    // 1. The first frame.
    if (mDeathClock == 0.0f) {
        // Clears what an earlier death left behind. With a dt of 0 the clock stays at 0.0 and this
        // block runs again on the next frame, starting the steps over.
        mDeathDynamiteLit = 0;
        mDyingStep = DYING_WAIT;
        if (mSelf.IsValid() && mpOwner != nullptr) {
            mpOwner->SetControlsLocked(true);
        }
    }
    // 2, 3.
    mDeathClock += dt;
    // Tested before the steps run, so the dynamite gets its first update on the frame after
    // StepDeathDynamite lights it. Lit at clock 1.01 with a dt of 0.02, it is first updated at
    // 1.03.
    if (mDeathDynamiteLit != 0 && mpInventory != nullptr) {
        mpInventory->UpdateHandDynamite(dt);
    }
    // 4.
    switch (mDyingStep) {
        // One step runs per frame: a step that picks its successor hands over on the next frame.
        // After DYING_DONE nothing more is stepped, and the body stays in the dying state until
        // Respawn changes it.
        case DYING_WAIT: StepDyingWait(); break;
        case DYING_DYNAMITE: StepDeathDynamite(); break;
        case DYING_START_ANIM: StartDeathAnim(); break;
        case DYING_ANIM: StepDeathAnimWait(); break;
        case DYING_DISINTEGRATE: StepDisintegrate(dt); break;
        default: break;
    }
}

// Holds the fall until the clock reaches the tweakable time. Before that the only way out is the
// dynamite; once the time is reached the dynamite can no longer be chosen, and the death clip is
// drawn instead.
void cPlayerCharacter::StepDyingWait() {
    if (mDeathClock < tweak::kfTimeToActiveDeathDynamite.GetFloat()) {
        // The throwable button as the last frame before the death left it: a player killed with the dynamite
        // button down goes up with the dynamite.
        if (IsDeathButtonDown(mButtons[cWeaponTypeInfo::CLASS_THROWABLE]) ||
            tweak::bEnablePermDeathDynamite.GetBool()) {
            mDyingStep = DYING_DYNAMITE;
        }
        return;
    }
    // The remainder is 0 or 1: 0 leads to clip 109 alone, 1 to clip 111 with the grabbing hands.
    // The value is kept because the later steps use it to find the clip they wait for and stop.
    mDeathVariant = tweak::bPlayerSecondDeathEnabled.GetBool() ? random15() % 2 : 0;
    mDyingStep = DYING_START_ANIM;
}

void cPlayerCharacter::StepDeathDynamite() {
    // The lit flag makes this happen once per death, and it is set even without an inventory, so
    // the timing is the same with no dynamite to show.
    if (mDeathClock > DEATH_DYNAMITE_LIGHT_TIME && mDeathDynamiteLit == 0) {
        if (mpInventory != nullptr) {
            mpInventory->ShowHandDynamite(true);
        }
        mDeathDynamiteLit = 1;
    }
    // This way out skips the death clip and the disintegration, and no grabbing hands were taken,
    // so there are none to give back.
    if (mDeathClock > DEATH_DYNAMITE_END_TIME) {
        if (mpModel != nullptr) {
            mpModel->StopAnim(ANIM_FALL, 0.0f);
        }
        if (mpInventory != nullptr) {
            mpInventory->ShowHandDynamite(false);
        }
        mMovementAllowed = 1;
        EndOfDeath();
        mDyingStep = DYING_DONE;
    }
}

void cPlayerCharacter::StartDeathAnim() {
    // The fall is allowed to finish first, so the death clip may start later than the tweakable
    // time.
    if (IsAnimPlaying(ANIM_FALL)) {
        return;
    }
    const int32_t clip = mDeathVariant == 1 ? ANIM_GRABBED : ANIM_DISINTEGRATE;
    if (mpModel != nullptr) {
        mpModel->StopAnim(ANIM_FALL, 0.0f);
        (void)mpModel->PlayAnimOnce(clip, 1.0f, 0.0f, 0.0f, 0.01f);
    }
    // The hands are taken in the same frame as clip 111 is started, so both models begin together.
    // An empty pool only leaves the hands out.
    if (mDeathVariant == 1) {
        TakeDeathModel();
    }
    const cPlayerBinding* binding = Binding();
    if (binding != nullptr && binding->game != nullptr) {
        binding->game->PlaySfx(mDeathVariant == 1 ? DEATH_HANDS_SOUND : DEATH_DISINTEGRATE_SOUND);
    }
    mDyingStep = DYING_ANIM;
}

void cPlayerCharacter::StepDeathAnimWait() {
    if (!IsAnimPlaying(mDeathVariant == 1 ? ANIM_GRABBED : ANIM_DISINTEGRATE)) {
        // The amount still holds the final value of an earlier death, a little over 1, and would
        // end this disintegration on its first frame if it were not cleared.
        mDisintegration = 0.0f;
        mDyingStep = DYING_DISINTEGRATE;
    }
}

void cPlayerCharacter::StepDisintegrate(float dt) {
    // At 0.5 a second the amount passes 1 after about two seconds. A dt of 0.1 adds 0.05 a frame,
    // so some twenty frames are shown before the end.
    mDisintegration += dt * DISINTEGRATE_RATE;
    // An amount above 1 ends the death and is not handed to the model.
    if (mDisintegration <= 1.0f) {
        if (mpModel != nullptr) {
            mpModel->SetDisintegrateAmount(mDisintegration);
        }
        return;
    }
    if (mpModel != nullptr) {
        mpModel->StopAnim(mDeathVariant == 1 ? ANIM_GRABBED : ANIM_DISINTEGRATE, 0.0f);
    }
    mMovementAllowed = 1;
    EndOfDeath();
    // Moving to the done step keeps EndOfDeath from running again on the next frame.
    mDyingStep = DYING_DONE;
    ReturnDeathModel();
}

// Both ways through the dying state end here. It must run once per death, since each call lifts
// the owner another 500; the callers change the dying step right after it.
void cPlayerCharacter::EndOfDeath() {
    // Out of play, parked out of sight above the spot (a released owner is left alone).
    if (mSelf.IsValid() && mpOwner != nullptr) {
        PVector3 position = mpOwner->GetPosition();
        position.y += PARK_HEIGHT;
        mpOwner->SetPosition(position);
        mpOwner->SetOutOfPlay(true);
        mpOwner->RestoreHealth();
    }
    // Heading and locks start afresh, so a strafe or aim lock held at the moment of death does not
    // carry over into the next life.
    mMoveHeading = 0.0f;
    mLockedHeading = 0.0f;
    mStrafeLock = 0;
    mAimLock = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Defence lost and time over: stopped where the body stands for the rest of the level

void cPlayerCharacter::StopDefeated() {
    // Called every frame while the state lasts. There is no step counter, so the calls below are
    // repeated with the same values.
    if (IsAnimPlaying(ANIM_FALL)) {
        return;
    }
    if (mpInventory != nullptr) {
        mpInventory->ShowHandDynamite(false);
    }
    mMovementAllowed = 1;
    if (mSelf.IsValid() && mpOwner != nullptr) {
        // The owner is taken out of play but, unlike in EndOfDeath, not moved: a defeated body is
        // not parked overhead.
        mpOwner->SetOutOfPlay(true);
        mpOwner->RestoreHealth();
    }
}

void cPlayerCharacter::UpdateDefenceLost(float dt) { StopDefeated(); }

void cPlayerCharacter::UpdateTimeOver(float dt) { StopDefeated(); }

// ---------------------------------------------------------------------------------------------------------
// Respawn

void cPlayerCharacter::Respawn() {
    // Only a respawn already under way is refused; any other state is simply replaced.
    if (mActionState == STATE_RESPAWNING) {
        return;
    }
    // 1, 2.
    SpawnRespawnEffect();
    mActionState = STATE_RESPAWNING;
    if (mpModel != nullptr) {
        (void)mpModel->PlayAnimOnce(ANIM_DROP_IN, 1.0f, 0.0f, 0.3f, 0.0f);
    }
    // 3, 4.
    if (mpOwner != nullptr) {
        mpOwner->SetControlsLocked(true);
        mpOwner->SetProtected(true);
    }
    // The weapon stays hidden through the arrival and the put-away pose; UpdateRespawning shows it
    // again when the take-out pose starts.
    if (cWeapon* held = GetHeldWeapon(); held != nullptr && held->IsVisible()) {
        held->SetVisible(false);
    }
    // 5.
    mRespawnStep = 0;
    // The kill comes at the call itself, before the first respawning frame has brought the owner
    // down, and so works from the body's own position.
    DropInKill();
}

// The pieces meet at 0, so the fade does not jump. At t 0.25 it gives 2 * 0.25 = 0.5, at 0.8 it
// gives 0, and at 1.55 it gives 0.45 / 0.9 = 0.5.
float cPlayerCharacter::DropInFade(float t) {
    if (t <= 0.5f) {
        return 2.0f * (0.5f - t);
    }
    if (t < 1.1f) {
        return 0.0f;
    }
    return (t - 1.1f) / 0.9f;
}

void cPlayerCharacter::UpdateRespawning(float dt) {
    // 1. The fade by the clock before this frame.
    const float fade = DropInFade(mRespawnClock);
    // 2. The first frame after a death: down from where the owner was parked.
    if (mpOwner != nullptr) {
        PVector3 position = mpOwner->GetPosition();
        // A parked owner is about 500 up and so passes the test; on the next frame it is at 0 and
        // fails, so the move and the rumble happen once. An owner respawned from the ground gets
        // neither.
        if (position.y > PARKED_ABOVE) {
            position.y = 0.0f;
            mpOwner->SetPosition(position);
            mpOwner->RumblePad(tweak::fRespawnRumbleIntensity.GetFloat(), tweak::fRespawnRumbleTime.GetFloat());
        }
    }
    // 3.
    mRespawnClock += dt;
    if (mpRespawnEffect != nullptr) {
        // The emitter runs only for the first 0.1 s, giving a short burst; the effect is then kept
        // until 2.0 so that the particles already out can play on.
        if (mRespawnClock >= DROP_IN_EFFECT_STOP && mpRespawnEffect->emitter != nullptr) {
            (void)mpRespawnEffect->emitter->setEmissionRate(0.0f);
        }
        // This gives back the model along with the effect and sets the clock to 0. The fade below
        // is then skipped, as the model pointer is null.
        if (mRespawnClock >= DROP_IN_EFFECT_END) {
            ReleaseRespawnEffect();
        }
    }
    // 4, 5.
    if (mpRespawnModel != nullptr) {
        mpRespawnModel->SetFadeOutAmount(fade);
    }
    if (mpOwner != nullptr) {
        mpOwner->SetControlsLocked(true);
        mpOwner->SetProtected(true);
    }
    // 6. Arrival, then the put-away and take-out poses.
    switch (mRespawnStep) {
        // Each pose starts only when the one before has stopped playing, so the length of the
        // drop-in follows the clips and not the respawn clock.
        case 0:
            if (IsAnimPlaying(ANIM_DROP_IN)) {
                break;
            }
            mRespawnStep = 1;
            if (mpModel != nullptr) {
                (void)mpModel->PlayAnimOnce(GetHoldAnim(cWeaponTypeInfo::HOLD_PUT_AWAY), 1.0f, 0.0f, 0.0f, 0.01f);
            }
            break;
        case 1: {
            // Looked up anew each frame from the held weapon, as is the take-out pose, so the
            // weapon must not change during the drop-in or the wait would be for a different clip.
            const int32_t putAway = GetHoldAnim(cWeaponTypeInfo::HOLD_PUT_AWAY);
            if (IsAnimPlaying(putAway)) {
                break;
            }
            mRespawnStep = 2;
            if (mpModel != nullptr) {
                mpModel->StopAnim(putAway, 0.0f);
                (void)mpModel->PlayAnimOnce(GetHoldAnim(cWeaponTypeInfo::HOLD_TAKE_OUT), 1.0f, 0.0f, 0.1f, 0.0f);
            }
            if (cWeapon* held = GetHeldWeapon()) {
                held->SetVisible(true);
            }
            break;
        }
        default:
            if (IsAnimPlaying(GetHoldAnim(cWeaponTypeInfo::HOLD_TAKE_OUT))) {
                break;
            }
            // Control, vulnerability and being in play come back together with the normal state;
            // until this frame the lock and the protection are set again on every update.
            mActionState = STATE_NORMAL;
            if (mpOwner != nullptr) {
                mpOwner->SetControlsLocked(false);
                mpOwner->SetProtected(false);
                mpOwner->SetOutOfPlay(false);
            }
            break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The drop-in model and effect

void cPlayerCharacter::SpawnRespawnEffect() {
    if (mpRespawnEffect != nullptr) {
        return;
    }
    mRespawnVariant = random15() % 2;
    const cPlayerBinding* binding = Binding();
    // Only x and z of the spot are used below, with fixed heights for model and effect, so a body
    // parked high up still gets its drop-in at ground level.
    const PVector3 spot = mpModel != nullptr ? mpModel->GetTransform().col[3] : mPosition;
    if (binding != nullptr && binding->game != nullptr) {
        binding->game->PlaySfx(mRespawnVariant == 1 ? RESPAWN_ELECTRIC_SOUND : RESPAWN_NORMAL_SOUND);
    }
    // A model still held (its effect ran out of the pool) goes back before another is taken.
    if (mpRespawnModel != nullptr) {
        ReleaseRespawnEffect();
    }
    cModelPool* models = mpOwner != nullptr ? mpOwner->GetDropInPool(mRespawnVariant) : nullptr;
    mpRespawnModel = models != nullptr ? static_cast<cStreamedModel*>(models->Pop()) : nullptr;
    if (mpRespawnModel != nullptr && binding != nullptr) {
        if (binding->models.characterModels != nullptr) {
            binding->models.characterModels->CreateAnimInstance(mpRespawnModel);
        }
        PTransform3 place = PTransform3::fromMatrix4(models->GetTemplateMatrix());
        mpRespawnModel->SetFadeOutTimes(0.0f, 1.0f);
        // The pool's template matrix supplies the orientation and scale; only its translation is
        // replaced.
        place.col[3] = PVector3(spot.x, DROP_IN_HEIGHT, spot.z);
        mpRespawnModel->SetTransform(place);
        mpRespawnModel->StartAnimTime();
        if (binding->models.renderList != nullptr && mpRespawnModel->GetNode() != nullptr) {
            (void)binding->models.renderList->Add(mpRespawnModel->GetNode());
        }
    }
    // Model and effect are taken independently, so either can be missing without holding up the
    // other.
    cEffectPool* effects = mpOwner != nullptr ? mpOwner->GetDropInEffectPool() : nullptr;
    mpRespawnEffect = effects != nullptr ? effects->Take() : nullptr;
    if (mpRespawnEffect != nullptr) {
        if (mpRespawnEffect->emitter != nullptr) {
            (void)mpRespawnEffect->emitter->setEmissionRate(DROP_IN_EFFECT_RATE);
        }
        PMatrix4 place = PMatrix4::identity();
        place.setCol(3, PVector4(spot.x, DROP_IN_EFFECT_HEIGHT, spot.z, 1.0f));
        cEffectPlacement::SetTransform(mpRespawnEffect, place);
    }
}

// The drop-in model keeps its animation instance (made once for the item, used again at its next drop-in).
void cPlayerCharacter::ReleaseRespawnEffect() {
    const cPlayerBinding* binding = Binding();
    if (mpRespawnModel != nullptr) {
        cRenderList* list = binding != nullptr ? binding->models.renderList : nullptr;
        if (list != nullptr && mpRespawnModel->GetNode() != nullptr) {
            // Taken off the render list before it goes back, so that an item lying in the pool is
            // not drawn.
            list->Remove(mpRespawnModel->GetNode());
        }
        cModelPool* models = mpOwner != nullptr ? mpOwner->GetDropInPool(mRespawnVariant) : nullptr;
        if (models != nullptr) {
            (void)models->Push(mpRespawnModel);
        }
    }
    cEffectPool* effects = mpOwner != nullptr ? mpOwner->GetDropInEffectPool() : nullptr;
    if (mpRespawnEffect != nullptr && effects != nullptr) {
        effects->Release(mpRespawnEffect);
    }
    // The fade and the effect's times are read from this clock, so the next drop-in has to start
    // from 0.
    mRespawnClock = 0.0f;
    mpRespawnModel = nullptr;
    mpRespawnEffect = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The grabbing hands

void cPlayerCharacter::TakeDeathModel() {
    cModelPool* hands = mpOwner != nullptr ? mpOwner->GetGrabbingHandsPool() : nullptr;
    const cPlayerBinding* binding = Binding();
    // Taking a second model while one is held would overwrite the only pointer to the first, which
    // could then not be returned to the pool.
    if (mpGrabbingHands != nullptr || hands == nullptr || binding == nullptr) {
        return;
    }
    cModelPool& pool = *hands;
    mpGrabbingHands = static_cast<cModelInstance*>(pool.Pop());
    if (mpGrabbingHands == nullptr) {
        return;
    }
    // Made at each taking and released in ReturnDeathModel, unlike the drop-in model's instance,
    // which stays with its item.
    mpGrabbingHands->CreateAnimInstances();
    PTransform3 place = PTransform3::fromMatrix4(pool.GetTemplateMatrix());
    // The hands come up where the body's model is drawn; the body's own position serves only when
    // it has no model.
    place.col[3] = mpModel != nullptr ? mpModel->GetTransform().col[3] : mPosition;
    mpGrabbingHands->SetTransform(place);
    cRenderList* list = binding->models.renderList;
    if (list != nullptr && mpGrabbingHands->GetSceneNode() != nullptr) {
        (void)list->Add(mpGrabbingHands->GetSceneNode());
    }
    for (int32_t network = 0; network < mpGrabbingHands->GetNetworkCount(); ++network) {
        mpGrabbingHands->SyncAnimTime(1.0f, network);
    }
    (void)mpGrabbingHands->PlayAnimLoop(HANDS_ANIM_LOOP, 1.0f, 0.0f, 0.0f);
    (void)mpGrabbingHands->PlayAnimOnce(HANDS_ANIM_ONCE, 1.0f, 0.0f, 0.0f, 0.01f);
}

void cPlayerCharacter::ReturnDeathModel() {
    if (mpGrabbingHands == nullptr) {
        return;
    }
    const cPlayerBinding* binding = Binding();
    cModelPool* hands = mpOwner != nullptr ? mpOwner->GetGrabbingHandsPool() : nullptr;
    mpGrabbingHands->StopAnim(HANDS_ANIM_ONCE, 0.0f);
    mpGrabbingHands->ReleaseAnimInstances();
    cRenderList* list = binding != nullptr ? binding->models.renderList : nullptr;
    if (list != nullptr && mpGrabbingHands->GetSceneNode() != nullptr) {
        list->Remove(mpGrabbingHands->GetSceneNode());
    }
    if (hands != nullptr) {
        (void)hands->Push(mpGrabbingHands);
    }
    mpGrabbingHands = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The drop-in kill: by grid cell, not by distance

void cPlayerCharacter::DropInKill() {
    const cEntityBinding& entities = cEntity::GetBinding();
    const cLevel* level = entities.level;
    cZombiesRole* zombies = entities.zombies;
    if (level == nullptr || zombies == nullptr) {
        return;
    }
    int32_t c0 = 0;
    int32_t c1 = 0;
    int32_t r0 = 0;
    int32_t r1 = 0;
    // Height plays no part. The range is the square around the circle, so a zombie in a corner
    // cell is hit although it stands outside the radius.
    if (!DeathCellRange(*level, mPosition.x, mPosition.z, tweak::fDropInKillRadius.GetFloat(), c0, c1, r0, r1)) {
        return;
    }
    const int32_t stride = level->GetColumns();
    for (int32_t row = r0; row <= r1; ++row) {
        for (int32_t column = c0; column <= c1; ++column) {
            // Cells are numbered row by row: with 10 columns, row 2 and column 3 give cell 23.
            const cCellList* list = level->GetCellList(row * stride + column);
            if (list == nullptr) {
                continue;
            }
            list->ForEachLive([&](cEntity* entity) {
                cZombie* zombie = entity->IsKind(cEntity::KIND_ZOMBIE) ? zombies->AsZombie(entity) : nullptr;
                // The null test must come first, because the state is looked up through the
                // zombie.
                if (zombie == nullptr || zombies->GetZombieState(zombie)->dead ||
                    zombies->GetZombieState(zombie)->kind == DROP_IN_SPARED_KIND) {
                    return true;
                }
                const PVector3 at = entity->GetPosition();
                const PVector3 d(mPosition.x - at.x, 0.0f, mPosition.z - at.z);
                const float length = d.length();
                // On the spot itself there is no direction to take and the division would blow up;
                // the zombie is still hit, only its goal is left alone.
                if (length > DEATH_TINY_LENGTH) {
                    cZombieRecordState& state = *zombies->GetZombieState(zombie);
                    // A unit vector from the zombie towards the body: a zombie 3 along x and 4
                    // along z from it gets (-0.6, 0, -0.8). It is written before OnHit, so the hit
                    // already finds it in place.
                    state.goal = d * (1.0f / length);
                    state.goalFlag = 1;
                }
                (void)entity->OnHit(DROP_IN_KILL_DAMAGE, nullptr, 0, true, false, 0, 0);
                return true;
            });
        }
    }
}

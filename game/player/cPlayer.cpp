/*
 * Carries one player from pool slot to release. Init ties the record to its manager and its slot,
 * Spawn then builds the body from the manager's pools and hands out the start weapons, and Release
 * gives model, effects and ring back. In between, Update turns input into heading, locks and speed
 * on mBody, lets the body move, and only then derives the world matrix, the ring's place and the
 * timers from the result. Score, lives, health and power-up state sit in mState, which the steps
 * of Update share. Outside services come through the manager's binding or the entity binding, and
 * may be absent.
 */
#include "game/player/cPlayer.h"

#include <cmath>
#include <numbers>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/player/binding/cPlayerBinding.h"
#include "game/player/cPlayerManager.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/character/cModelInstance.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

using namespace VRDX;

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Tested against the game's view flags in Update. While the bit is set no new ring is requested,
// but a ring already held stays.
constexpr uint8_t VIEW_FLAG_NO_RING = 0x40;
constexpr const char* SECOND_PLAYER_TEXTURE = "Second_Char_Diffuse.dds";
// The kind passed to SpawnPickup when the debug keys reach dynamite.
constexpr int32_t PICKUP_DYNAMITE = 2;

} // namespace

// Rows by (player index, start-values column); only column 1 holds values.
const cPlayer::cStartValues cPlayer::START_VALUES[2][START_COLUMNS] = {
    {{}, {0, 1, 0.0f, 3, 10.0f}},
    {{}, {0, 1, 0.0f, 1, 5.0f}},
};

// Null as long as the record has no manager, so callers test the result before they go on to game
// or roles. The accessors below follow the same rule: without a manager they answer null or do
// nothing.
const cPlayerBinding* cPlayer::Binding() const {
    return mpManager != nullptr ? &mpManager->GetBinding() : nullptr;
}

cModelPool* cPlayer::GetGrabbingHandsPool() { return mpManager != nullptr ? &mpManager->GetGrabbingHandsPool() : nullptr; }

cModelPool* cPlayer::GetDropInPool(int32_t variant) {
    return mpManager != nullptr ? mpManager->GetDropInPool(variant) : nullptr;
}

cEffectPool* cPlayer::GetDropInEffectPool() { return mpManager != nullptr ? &mpManager->GetDropInEffectPool() : nullptr; }

void cPlayer::RumblePad(float strength, float seconds) {
    if (mpManager != nullptr) {
        mpManager->RumblePad(mPlayerIndex, strength, seconds);
    }
}

void cPlayer::SetChargeGlow(float glow) {
    if (mpManager != nullptr) {
        mpManager->SetChargeGlow(glow);
    }
}

// The other of two records: index 0 asks for 1 and index 1 asks for 0. An index outside this pair
// would ask the manager for a record such as -1.
cPlayerBodyOwner* cPlayer::GetPartner() { return mpManager != nullptr ? mpManager->GetRecord(1 - mPlayerIndex) : nullptr; }

int32_t cPlayer::GetControlType() const {
    // The second player plays by the second pad: the keyboard and the mouse are the first player's.
    if (mPlayerIndex > 0) {
        return CONTROL_PAD;
    }
    // Without a game link the first player counts as a mouse player, so Update takes the
    // AimByMouse path as long as there is input.
    const cPlayerBinding* binding = Binding();
    return binding != nullptr && binding->game != nullptr ? binding->game->GetControlType() : CONTROL_MOUSE;
}

int32_t cPlayer::GetMouseSensitivity() const {
    const cPlayerBinding* binding = Binding();
    // With no game link the answer is 0, which clamps the mouse offset in AccumulateMouseAim to
    // zero and so leaves the heading as it is.
    return binding != nullptr && binding->game != nullptr ? binding->game->GetMouseSensitivity() : 0;
}

void cPlayer::SetMouseSensitivity(int32_t sensitivity) {
    const cPlayerBinding* binding = Binding();
    if (binding != nullptr && binding->game != nullptr) {
        binding->game->SetMouseSensitivity(sensitivity);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Life of a record

void cPlayer::LoadStartValues(int32_t index, int32_t column) {
    // Both subscripts are forced into the table: the index keeps its lowest bit, so 2 reads row 0,
    // and a column out of range falls back to column 0, whose values are all zero. Score,
    // multiplier, lives and health are overwritten, so a call in the middle of play loses them.
    const cStartValues& row = START_VALUES[index & 1][column >= 0 && column < START_COLUMNS ? column : 0];
    mState.score = row.score;
    SetMultiplier(row.multiplier);
    mState.lives = row.lives;
    mState.health = row.health;
    ClearLevelCounters();
}

void cPlayer::ClearLevelCounters() {
    for (int32_t& counter : mState.comboCounts) {
        counter = 0;
    }
}

// Empties the record for its slot's next use. The manager pointer and mStartColumn are not
// touched, so Binding() still answers afterwards and the start values can be read again below.
void cPlayer::Reset() {
    cEntity::ResetPooled();
    mpInput = nullptr;
    mBody.Reset();
    mInventory.Reset();
    mState.score = 0;
    SetMultiplier(0);
    mState.lives = 0;
    mState.health = 0.0f;
    mState.speedMultiplier = 1.0f;
    mState.powerUpTimeLeft = 0.0f;
    mState.powerUpDuration = 0.0f;
    mPenTimer = 0.0f;
    mSpeedUpDuration = 0.0f;
    mSpeedUpTimer = 0.0f;
    mState.frozen = false;
    mState.invulnerable = false;
    mState.dead = false;
    mState.powerUp = false;
    mpRingDecal = nullptr;
    mRemoteExplosives.Clear();
    mEffects.Init(nullptr);
    mState.levelOver = false;
    mPlayerIndex = 0;
    // Loads the row for player 0 over the zeros set above. SetPlayerIndex loads the row that
    // belongs to the real index, so it has to come later.
    LoadStartValues(0, mStartColumn);
    mLastCursor[0] = 0.0f;
    mLastCursor[1] = 1.0f;
    mAimOffset[0] = 0.0f;
    // An offset of (0, 1) is heading 0 in AimByMouse, since acos(1) is 0. It also gives the offset
    // a length, so a direction exists before the mouse has moved.
    mAimOffset[1] = 1.0f;
}

bool cPlayer::Init(uint32_t packedId, cPlayerManager* owner, const PVector3& position) {
    // Set first because Binding() and the pool lookups in Spawn go through this pointer.
    mpManager = owner;
    mState.entity = this;
    mState.inventory = &mInventory;
    mState.character = &mBody;
    mState.dead = false;                        // a slot taken again keeps nothing of its last player's death
    // The packed id is split into serial and index here, and the entity base keeps both, so that a
    // handle can tell this use of the slot from an earlier one.
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    (void)cEntity::Init(owner != nullptr ? (const void*)&owner->GetPool() : nullptr, self.serial, self.index,
                        position);
    mState.speedMultiplier = 1.0f;
    cDecalsRole* decals = cEntity::GetBinding().decals;
    // A decal left from an earlier use of the slot is kept, and only a record without one asks for
    // it. The node of a new decal stays off until Spawn enables it.
    if (GetShadowDecal() == nullptr && decals != nullptr) {
        SetShadowDecal(decals->AddShadowDecal(GetPosition()));
        SetNodeEnabled(false);
    }
    return true;
}

bool cPlayer::Spawn(int32_t column) {
    SetNodeEnabled(true);
    mFlashClock = 0.0f;
    mFlashRunning = 0;
    mRampageTextureShown = 0;
    mStartColumn = column;
    // Read before the body is set up, while the position is still the one given to the entity.
    // Everything below places body and model at this stored point.
    mSpawnPosition = GetPosition();
    cWeaponsRole* weapons = Binding() != nullptr ? Binding()->roles.weapons : nullptr;
    if (weapons != nullptr) {
        weapons->ResetDynamiteHolder(this);
    }
    // The body has to exist before the start weapons are given and before the model is tested,
    // shown or handed to mEffects further down.
    mBody.Init(this, &mInventory, GetHandle(), mpManager != nullptr ? &mpManager->GetCharacterPool() : nullptr,
               mpManager != nullptr ? &mpManager->GetSpeedTrailPool() : nullptr);
    mBody.SetPosition(mSpawnPosition);
    SetKindFlags(GetKindFlags() | KIND_PLAYER);
    for (uint8_t& latch : mButtonLatches) {
        latch = 0;
    }
    // Lowered only while the start weapons are handed out and raised again right after, so code
    // that reads the flag can tell these weapons from ones picked up in play.
    mAnnounceWeapons = 0;
    if (weapons != nullptr) {
        weapons->GiveStartWeapons(this);
    }
    mCrowdRange = CROWD_RANGE;
    mCrowdFactor = 1.0f;
    mAnnounceWeapons = 1;
    SetVisibleGridPoint(-1);
    if (mBody.HasPlacedModel()) {
        // The model stands where the player does and joins the scene with the next flush.
        SetPosition(mSpawnPosition);
        cRenderList* renderList = mpManager->GetBinding().models.renderList;
        if (renderList != nullptr) {
            (void)renderList->Add(mBody.GetModel()->GetSceneNode());
        }
    }
    mStrongestHit = 0.0f;
    mHitIntervalLeft = 0.0f;
    mHitCount = 0;
    // Bound after the body's set-up, so that attached effects follow the model of this spawn and
    // not one from an earlier use.
    mEffects.Init(mBody.GetModel());
    mRampageEffectStarted = 0;
    mSpeedEffectStarted = 0;
    mForcedStrafe = 0;
    mPowerUpFlashThreshold = 0.0f;
    return true;
}

// Puts the running player back to the start of a level without touching body, position or
// inventory. Lives come from the tweakable and health from FULL_HEALTH, not from the START_VALUES
// table that LoadStartValues reads.
void cPlayer::ResetForLevel() {
    mState.health = FULL_HEALTH;
    mState.lives = tweak::iPlayerInitialLives.GetInt();
    mState.score = 0;
    SetMultiplier(0);
    mState.powerUp = false;
    mState.powerUpTimeLeft = 0.0f;
    mState.invulnerable = false;
    mPowerUpFlashThreshold = 0.0f;
    mState.powerUpDuration = 0.0f;
    const cPlayerBinding* binding = Binding();
    if (binding != nullptr && binding->game != nullptr) {
        binding->game->PlaySfx("PickUpEffectEnd");
    }
    StartPickupEffect(false);
    if (PVector3* light = cEntity::GetBinding().lightColour) {
        *light = PVector3(1.0f, 1.0f, 1.0f);
    }
    mState.levelOver = false;
    mState.speedMultiplier = 1.0f;
    mState.dead = false;
}

// The order matters: colours, attached effects and the render list all need the model, so they are
// dealt with before mBody.Release() lets go of it.
bool cPlayer::Release() {
    const cPlayerBinding* binding = Binding();
    // The model goes back to its pool in its own colours, whoever takes it next.
    if (mBody.HasPlacedModel()) {
        mBody.GetModel()->ApplyColourSamplers();
    }
    if (binding != nullptr && binding->roles.effects != nullptr) {
        (void)binding->roles.effects->StopAllAttached(&mEffects);
    }
    if (mBody.HasPlacedModel() && mpManager != nullptr && mpManager->GetBinding().models.renderList != nullptr) {
        // The node must leave the render list while the body can still name its model, or the list
        // would keep drawing a model that is back in the pool.
        mpManager->GetBinding().models.renderList->Remove(mBody.GetModel()->GetSceneNode());
    }
    mBody.Release();
    cEntity::Release();
    GiveBackRing();
    mpInput = nullptr;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Entity operations

PVector3 cPlayer::GetPosition() const {
    // A placed model is the authority on where the player stands, and the entity's own position
    // serves only until there is one.
    return mBody.HasPlacedModel() ? mBody.GetModel()->GetTransform().col[3] : cEntity::GetPosition();
}

PVector3 cPlayer::GetAimPoint() const { return GetPosition(); }

// Writes entity, body and model together. If the model were left out, GetPosition() would go on
// returning the old place. Only the translation column changes, so the facing is kept.
void cPlayer::SetPosition(const PVector3& position) {
    cEntity::SetPosition(position);
    mBody.SetPosition(position);
    if (mBody.HasPlacedModel()) {
        PTransform3 transform = mBody.GetModel()->GetTransform();
        transform.col[3] = position;
        mBody.GetModel()->SetTransform(transform);
    }
}

bool cPlayer::Overlaps(const cEntity* other) {
    if (other == nullptr) {
        return false;
    }
    const PVector3 d = GetPosition() - other->GetPosition();
    const float r = GetScale();
    const float s = other->GetScale();
    return d.x * d.x + d.y * d.y + d.z * d.z < r * r + s * s;
}

// Reloads the start values for the new index, so it belongs before play and not in the middle of
// it. The second player's texture needs a placed model, which means calling this after Spawn;
// otherwise only the values change.
void cPlayer::SetPlayerIndex(int32_t index) {
    mPlayerIndex = index;
    LoadStartValues(index, mStartColumn);
    const cPlayerBinding* binding = Binding();
    if (index == 1 && mBody.HasPlacedModel() && binding != nullptr && binding->roles.imageSets != nullptr) {
        if (PTexture* texture = binding->roles.imageSets->GetPlayerTexture(SECOND_PLAYER_TEXTURE)) {
            mBody.GetModel()->SetSamplerTexture("ColorSampler", nullptr, texture);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// The player ring

void cPlayer::ShowPlayerRing() {
    cDecalsRole* decals = cEntity::GetBinding().decals;
    // A ring already held is kept, so repeated calls do not take a second one. If the role returns
    // null, Update simply asks again in its next unpaused frame.
    if (mpRingDecal == nullptr && decals != nullptr) {
        mpRingDecal = decals->AddPlayerRing(mPlayerIndex, GetAimPoint());
    }
}

// The body's own colours come back with the ring (the model's colour samplers, with the character models).
void cPlayer::GiveBackRing() {
    if (mpRingDecal == nullptr) {
        return;
    }
    if (cDecalsRole* decals = cEntity::GetBinding().decals) {
        decals->ReturnPlayerRing(mpRingDecal);
    }
    if (mBody.HasPlacedModel()) {
        mBody.GetModel()->ApplyColourSamplers();
    }
    // Cleared even when there is no decals role to return the ring to, so a second call does
    // nothing and ShowPlayerRing can request a new one.
    mpRingDecal = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The frame

void cPlayer::Update(float dt, cPlayerInput* input) {
    const cPlayerBinding* binding = Binding();
    cPlayerGameLink* game = binding != nullptr ? binding->game : nullptr;
    // 1. Nothing while the session is paused.
    if (game != nullptr && game->IsPaused()) {
        // Leaves before mpInput is replaced and before the timers run, so power-up, speed-up and
        // damage interval all stand still during a pause.
        return;
    }
    mpInput = input;
    const uint8_t* gameOverByte = cEntity::GetBinding().gameOverShown;
    const bool gameOver = gameOverByte != nullptr && *gameOverByte != 0;

    // 2. The ring: given back at game over or without lives, requested otherwise.
    if (mpRingDecal != nullptr && (gameOver || mState.lives < 1)) {
        GiveBackRing();
    }
    const uint8_t viewFlags = game != nullptr ? game->GetViewFlags() : 0;
    // The conditions exclude those of the block above: a ring given back for game over or for lack
    // of lives is not requested again in the same frame.
    if (mpRingDecal == nullptr && (viewFlags & VIEW_FLAG_NO_RING) == 0 && !gameOver && mState.lives > 0) {
        ShowPlayerRing();
    }

    // 3.
    mState.touchedByZombie = false;

    // 4. Movement and aim.
    if (input == nullptr || GetControlType() == CONTROL_PAD) {
        MoveByPad(dt, input, 1.0f);
    } else {
        AimByMouse(dt, input, 1.0f);
    }

    // 5. Buttons: with a weapon in hand all of them, else only the kick; without input all let go.
    if (input != nullptr && !mState.levelOver) {
        if (mInventory.GetHeldWeapon() != nullptr) {
            HandleInput(dt, input);
        } else {
            (void)KickInput(input);
        }
    } else {
        for (int32_t i = 0; i < BUTTON_COUNT; ++i) {
            // Latches and body buttons are cleared together, so a button held when the level ended
            // does not still count as held later.
            mButtonLatches[i] = 0;
            mBody.SetButton(i, cWeaponUseState::BUTTON_IDLE);
        }
    }

    // 6. The kick's hit.
    Kick(dt);

    // 7. The body's locomotion.
    mBody.UpdateLocomotion(dt);

    // 8. Motion and world matrix: the body's base transform facing the model's forward axis.
    SetMotion(mBody.GetMoveVector());
    const PTransform3& base = mBody.GetBaseTransform();
    // Taken after UpdateLocomotion, so matrix and motion describe this frame's move. Only the
    // forward column comes from the model; the other two axes are the body's base. The fourth
    // component is 0 for the axes, which are directions, and 1 for the position.
    const PVector3 forward = mBody.HasPlacedModel() ? mBody.GetModel()->GetTransform().col[2] : base.col[2];
    PMatrix4 world = PMatrix4::identity();
    world.setCol(0, PVector4(base.col[0].x, base.col[0].y, base.col[0].z, 0.0f));
    world.setCol(1, PVector4(base.col[1].x, base.col[1].y, base.col[1].z, 0.0f));
    world.setCol(2, PVector4(forward.x, forward.y, forward.z, 0.0f));
    const PVector3& position = mBody.GetPosition();
    world.setCol(3, PVector4(position.x, position.y, position.z, 1.0f));
    SetMatrix(world);

    // 9. The first player's pause request.
    if (input != nullptr && !mState.levelOver && mPlayerIndex == 0 &&
        input->GetAction(cTkInputDevice::ACTION_START) != 0.0f && game != nullptr) {
        game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_PAUSE>());
    }

    // 10. Debug weapon keys.
    if (game != nullptr && game->IsWeaponDebugOn()) {
        UpdateDebugWeaponKeys(input);
    }

    // 11.
    FindVisibleGridPoint();
    FindNearestGridPoint();

    // 12. Speed-up timer.
    if (mSpeedUpTimer != -1.0f) {
        mSpeedUpTimer -= dt;
    }
    // A running power-up keeps its speed even after the speed-up timer has run out. The multiplier
    // returns to 1 in the first frame that finds the power-up off and the timer below zero.
    if (!mState.powerUp && mSpeedUpTimer < 0.0f) {
        mState.speedMultiplier = 1.0f;
    }

    // 13. The ring follows the player.
    cDecalsRole* decals = cEntity::GetBinding().decals;
    if (mpRingDecal != nullptr && decals != nullptr) {
        decals->PlaceDecal(mpRingDecal, GetAimPoint(), 1.0f);
    }

    // 14. Power-up time: the colour flash in its last part, then its end.
    if (mState.powerUp) {
        mState.powerUpTimeLeft -= dt;
        // mFlashRunning limits the call to one per power-up. With a threshold of 2 and a dt of
        // 0.02, time left going from 2.01 to 1.99 starts the flash, and later frames skip it. The
        // else branch below makes the closing call once the power-up is off.
        if (mState.powerUpTimeLeft < mPowerUpFlashThreshold && mFlashRunning == 0) {
            ColourFlash(false);
            mFlashRunning = 1;
        }
        if (mState.powerUpTimeLeft < 0.0f) {
            SetPowerUpEffect(false, 0, 0.0f);
        }
    } else if (mFlashRunning != 0) {
        ColourFlash(false);
        mFlashRunning = 0;
    }

    // 15. The speed-up's body effect; 16. the effect on the zombies around.
    UpdatePickupEffect();
    QueryNeighbours();

    // 17. Damage interval.
    if (mHitIntervalLeft > 0.0f) {
        mHitIntervalLeft -= dt;
        if (mHitIntervalLeft <= 0.0f) {
            mHitIntervalLeft = 0.0f;
            mHitCount = 0;
            mStrongestHit = 0.0f;
        }
    }

    // 18. The attached effects; 19. the colour flash.
    if (binding != nullptr && binding->roles.effects != nullptr) {
        binding->roles.effects->UpdateAttached(&mEffects, dt);
    }
    UpdateColourFlash(dt);

    // 20. The shadow decal follows.
    SyncAttachedNode();

    // 21. The zombie pen's damage.
    ZombiePenDamage(dt);
}

void cPlayer::UpdateDebugWeaponKeys(cPlayerInput* input) {
    if (mpManager == nullptr) {
        return;
    }
    cPlayerManager& manager = *mpManager;
    const int32_t state = mBody.GetActionState();
    const bool next = input != nullptr && input->IsKeyDown(cPlayerManager::KEY_NEXT_WEAPON);
    const bool previous = input != nullptr && input->IsKeyDown(cPlayerManager::KEY_PREVIOUS_WEAPON);
    // Any state but these two, or no key down, reopens the latch without changing the weapon. The
    // latch makes one press move one step, however many frames the key stays down.
    if (input == nullptr || (state != cPlayerCharacter::STATE_NORMAL && state != cPlayerCharacter::STATE_WEAPON_BUSY) ||
        (!next && !previous)) {
        manager.mDebugKeyHandled = false;
        return;
    }
    if (manager.mDebugKeyHandled) {
        return;
    }
    constexpr int32_t count = (int32_t)(sizeof(cPlayerManager::DEBUG_WEAPONS) / sizeof(cPlayerManager::DEBUG_WEAPONS[0]));
    // Both directions wrap: with 5 entries, next goes from 4 to 0 and previous from 0 to 4. If
    // both keys are down, next wins.
    if (next) {
        manager.mDebugWeaponIndex = manager.mDebugWeaponIndex + 1 >= count ? 0 : manager.mDebugWeaponIndex + 1;
    } else {
        manager.mDebugWeaponIndex = manager.mDebugWeaponIndex - 1 < 0 ? count - 1 : manager.mDebugWeaponIndex - 1;
    }
    const int32_t type = cPlayerManager::DEBUG_WEAPONS[manager.mDebugWeaponIndex];
    const cRoles& roles = manager.GetBinding().roles;
    cWeapon* weapon = roles.weapons != nullptr ? roles.weapons->CreateWeapon(type, PVector3(0.1f, 0.1f, 0.1f)) : nullptr;
    if (type == cPlayerManager::WEAPON_DYNAMITE) {
        // Dynamite comes as a pick-up collected at once; a weapon made stays where it was made.
        if (roles.pickups != nullptr) {
            const cPoolHandle<cPickup> pickup = roles.pickups->SpawnPickup(PVector3(0.0f), PICKUP_DYNAMITE, PVector3(0.0f));
            if (pickup.Get() != nullptr) {
                roles.pickups->Collect(pickup.Get(), this);
            }
        }
    } else {
        if (roles.weapons != nullptr) {
            // Charges are cleared while the old inventory is still in place, before PickupWeapon
            // brings in the new weapon.
            roles.weapons->ClearCharges(&mInventory);
        }
        if (weapon != nullptr) {
            PickupWeapon(weapon, true);
        }
    }
    manager.mDebugKeyHandled = true;
}

// ---------------------------------------------------------------------------------------------------------
// Movement and aim

void cPlayer::MoveByPad(float dt, cPlayerInput* input, float scale) {
    float x = 0.0f;
    float z = 0.0f;
    if (!mState.frozen && input != nullptr && !mState.levelOver) {
        // Stick actions run from 0 to 1 with rest at 0.5, so 0.5 becomes 0 and 1 becomes 1. The
        // vertical one is negated as well: a reading of 0 becomes +1, the same direction ACTION_UP
        // gives.
        x = (2.0f * input->GetAction(cTkInputDevice::ACTION_LEFT_X) - 1.0f) * scale;
        z = -(2.0f * input->GetAction(cTkInputDevice::ACTION_LEFT_Y) - 1.0f) * scale;
        // The buttons replace an axis only while the stick is less than half deflected on it. With
        // both opposite buttons down the later test wins, which is left here and down for the
        // other axis.
        if (std::fabs(x) < 0.5f) {
            if (input->GetAction(cTkInputDevice::ACTION_RIGHT) > 0.5f) {
                x = scale;
            }
            if (input->GetAction(cTkInputDevice::ACTION_LEFT) > 0.5f) {
                x = -scale;
            }
        }
        if (std::fabs(z) < 0.5f) {
            if (input->GetAction(cTkInputDevice::ACTION_UP) > 0.5f) {
                z = scale;
            }
            if (input->GetAction(cTkInputDevice::ACTION_DOWN) > 0.5f) {
                z = -scale;
            }
        }
    }
    // This is the squared length, so the dead zone of 0.5 below means a deflection of about 0.71.
    // A stick at 0.7 gives 0.49 and stands still, while 0.8 gives 0.64 and moves.
    float m = x * x + z * z;
    float strafe = input != nullptr ? input->GetAction(cTkInputDevice::ACTION_STRAFE) : 0.0f;
    if (mForcedStrafe != 0) {
        strafe = 1.0f;
    }
    if (m <= 0.5f) {
        m = 0.0f;
        if (std::fabs(strafe) > 0.5f) {
            mBody.SetStrafeLock(true);
        } else {
            mBody.ClearStrafeLock();
        }
    } else {
        // z is not zero here unless x carries the deflection; x / -z then reads +-infinity, whose arc tangent
        // is the quarter turn, and the sign flip below turns it the right way.
        float heading = std::atan(x / -z);
        if (z >= 0.0f) {
            heading += PI;
        }
        if (z >= -CENTRED_Z && z <= CENTRED_Z) {
            heading = -heading;
        }
        mBody.SetMoveHeading(heading);
        if (input == nullptr || std::fabs(strafe) >= 0.5f || mState.levelOver) {
            mBody.SetStrafeLock(true);
            mBody.ClearAimLock();
            const PVector3& facing = mBody.GetLockedFacing();
            const float d = facing.x * std::cos(heading) + facing.z * std::sin(heading);
            const float lateral = tweak::fLateralStrafeSpeedFactor.GetFloat();
            const float back = tweak::fBackStrafeSpeedFactor.GetFloat();
            // Scales the strafing speed by how far the move agrees with the locked facing. For d =
            // 1 the factor is lateral + (1 - lateral) = 1, for d = 0 it is lateral, and for d = -1
            // it is lateral - (lateral - back) = back, so the two halves meet without a jump.
            const float f = d < 0.0f ? lateral - back : 1.0f - lateral;
            m = ((m - 0.3f) / 0.7f) * (lateral + f * d);
        } else {
            mBody.ClearStrafeLock();
            // Starts the speed low at the edge of the dead zone: just above 0.5 gives about 0.29,
            // 0.64 gives about 0.49 and 1 gives 1. Two direction buttons at once make m = 2 and
            // the result about 2.43, which the cap below brings to 1.
            m = (m - 0.3f) / 0.7f;
            if (input != nullptr && std::fabs(input->GetAction(cTkInputDevice::ACTION_LOCK_ON)) >= 0.5f) {
                mBody.SetAimLock(true);
            } else {
                mBody.ClearAimLock();
            }
        }
    }
    m = std::fmin(m, 1.0f);
    // SlowDownByZombies is called even when m is 0, so the crowd factor keeps adjusting while the
    // player stands still.
    mBody.SetMoveSpeed(mBody.GetMaximumSpeed() * m * mState.speedMultiplier * SlowDownByZombies(dt));
}

// Returns the speed factor for the zombies nearby and advances it towards its target. As
// mCrowdFactor is carried from call to call, a second call in one frame would move it twice as
// far.
float cPlayer::SlowDownByZombies(float dt) {
    const cEntityBinding& entities = cEntity::GetBinding();
    const cLevel* level = entities.level;
    cZombiesRole* zombies = entities.zombies;
    const float radius = tweak::fRadiusZombiesAffectPlayer.GetFloat();
    float crowd = 0.0f;
    if (level != nullptr && zombies != nullptr && radius > 0.0f) {
        const PVector3 position = GetPosition();
        const int32_t cell = level->WorldToCell(position);
        // A negative cell skips the loop altogether, which leaves the crowd at 0 and lets the
        // factor recover towards 1.
        for (int32_t direction = 0; direction < 4 && cell >= 0; ++direction) {
            const cCellList* list = level->GetCellList(level->NeighbourCell(direction, cell));
            if (list == nullptr) {
                continue;
            }
            list->ForEachLive([&](cEntity* entity) {
                cZombie* zombie = entity->IsKind(KIND_ZOMBIE) ? zombies->AsZombie(entity) : nullptr;
                if (zombie == nullptr || zombies->GetZombieState(zombie)->dead) {
                    return true;
                }
                // The weight falls from 1 at the player to 0 at the radius: with a radius of 4, a
                // zombie at distance 1 adds 0.75. Farther ones come out negative and are dropped,
                // or they would cancel out near ones.
                const float w = (radius - (position - entity->GetPosition()).length()) / radius;
                if (w > 0.0f) {
                    crowd += w;
                }
                return true;
            });
        }
    }
    // mCrowdRange acts as a weight on the sum, not as a distance; the reach is the radius above.
    crowd *= mCrowdRange;
    const float target = std::fmax(1.0f - crowd, tweak::fMaxSpeedDecreaseByZombies.GetFloat());
    float factor = mCrowdFactor;
    // The step is limited by dt and stops at the target, so it cannot overshoot. With a factor of
    // 1, a target of 0.6, a rate of 2 and a dt of 0.1 the factor becomes 0.8, then 0.6. Slowing
    // and recovering have separate rates.
    if (target > factor) {
        factor = std::fmin(factor + tweak::fAccelerationByZombies.GetFloat() * dt, target);
    } else if (target < factor) {
        factor = std::fmax(factor - tweak::fDisaccelerationByZombies.GetFloat() * dt, target);
    }
    mCrowdFactor = factor;
    return factor;
}

void cPlayer::AimByMouse(float dt, cPlayerInput* input, float scale) {
    (void)dt;
    (void)scale;
    if (mState.frozen || input == nullptr || mState.levelOver) {
        return;
    }
    mBody.SetAimLock(std::fabs(input->GetAction(cTkInputDevice::ACTION_LOCK_ON)) >= 0.5f);
    mBody.SetStrafeLock(std::fabs(input->GetAction(cTkInputDevice::ACTION_STRAFE)) >= 0.5f);
    const int32_t control = GetControlType();
    // With the aim locked the heading stays as it was, and the cursor is not read.
    if (mBody.IsAimLocked() || (control != 2 && control != CONTROL_MOUSE)) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    // Without a client area (no window, or one of no size) there is nothing to aim in this frame.
    if (!input->GetClientSize(&width, &height) || width <= 0 || height <= 0) {
        return;
    }
    const PVector3 cursor = input->GetCursor();
    // Scaling to the virtual screen makes the aim independent of the window size: the middle of
    // the client area is half of VIRTUAL_WIDTH in any window.
    float cx = cursor.x / (float)width * VIRTUAL_WIDTH;
    float cy = cursor.y / (float)height * VIRTUAL_HEIGHT;
    if (cx < 0.0f || cx > VIRTUAL_WIDTH || cy < 0.0f || cy > VIRTUAL_HEIGHT) {
        input->WarpCursor(width / 2, height / 2);
        cx = VIRTUAL_WIDTH * 0.5f;
        cy = VIRTUAL_HEIGHT * 0.5f;
        // The last cursor moves to the centre together with the real one, so the difference below
        // is 0 and the warp does not turn the player.
        mLastCursor[0] = cx;
        mLastCursor[1] = cy;
    }
    AccumulateMouseAim((int32_t)(cx - mLastCursor[0]), (int32_t)(cy - mLastCursor[1]));
    mLastCursor[0] = cx;
    mLastCursor[1] = cy;
    // The offset works like a virtual stick. A length of 0 has no direction, so the heading is
    // kept and the division avoided.
    const float length = std::sqrt(mAimOffset[0] * mAimOffset[0] + mAimOffset[1] * mAimOffset[1]);
    if (length > 0.0f) {
        const float nx = mAimOffset[0] / length;
        const float ny = std::fmax(-1.0f, std::fmin(1.0f, mAimOffset[1] / length));
        // The arc cosine covers only 0 to PI, so the sign of x picks the side: an offset of (1, 0)
        // gives PI/2 and (-1, 0) gives -PI/2. The clamp on ny keeps rounding from pushing it past
        // 1, where acos would return NaN.
        mBody.SetMoveHeading(nx > 0.0f ? std::acos(ny) : -std::acos(ny));
    }
}

void cPlayer::AccumulateMouseAim(int32_t dx, int32_t dy) {
    const float limit = (float)GetMouseSensitivity();
    const int32_t deltas[2] = {dx, dy};
    for (int i = 0; i < 2; ++i) {
        const float sum = std::trunc(mAimOffset[i] + (float)deltas[i]);
        // The sensitivity is the limit of the offset, not a factor on the movement. With a limit
        // of 100, an offset of 90 and a move of 30 end at 100. A smaller limit therefore lets the
        // same movement turn the aim further.
        mAimOffset[i] = std::fmax(-limit, std::fmin(limit, sum));
    }
}

cModelInstance* cPlayer::GetHolderBodyModel() const { return mBody.GetModel(); }

bool cPlayer::IsHolderBodyPlaced() const { return mBody.HasPlacedModel(); }

#pragma once

#include <cstdint>

#include "engine/scene/math/PVector2.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cAttachedEffects.h"
#include "game/core/services/cPropHandleRing.h"
#include "game/core/services/cRecordStates.h"
#include "game/player/binding/cPlayerBodyOwner.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/weapons/cWeaponHolder.h"

class cDecal;
class cPlayerInput;
class cPlayerManager;
struct cPlayerBinding;

/*
===============================================================================

    cPlayer

    One player: an entity of the player kind with its body, weapon list,
    remote-explosive ring, attached effects and per-player game values.
    The player manager holds two in a pool (slot 0 is the first player).

    Life of a record:
        Reset (pooled reset)    zeroes the values, loads the start values
                                of (index 0, current column)
        Init (pool allocation)  in play, handle, radius 1, position, a
                                shadow decal (its node kept off)
        Spawn (column)          shadow on, the body with its model (drawn
                                through the render list), start weapons,
                                crowd slowdown 200 / 1.0, effects cleared
        ResetForLevel           10.0 health, iPlayerInitialLives lives,
                                score and multiplier 0, power-up off,
                                light colour white, input on, in play
        Release (pool release)  effects stopped, model out of the scene and
                                back to its pool, entity released, ring
                                decal given back

    Start values: a table by (player index, column); only column 1 holds
    values: index 0 score 0, multiplier 1, 3 lives, 10.0 health; index 1
    score 0, multiplier 1, 1 life, 5.0 health. Loading a row also zeroes
    the nine per-level counters.

    Update (dt, input or null) runs the player's frame in a fixed order of
    21 steps; nothing at all while the session is paused. Movement and
    aim (MoveByPad, AimByMouse, SlowDownByZombies, AccumulateMouseAim)
    follow the controls of the slot: pad control reads the left stick
    (squared deflection at most 0.5 stands; strafing scales by the
    direction against the locked facing: 1.0 ahead, 0.5 sideways, 0.33
    back) and slows down in a crowd of zombies in the four edge cells
    around; mouse control turns the heading towards the accumulated cursor
    offset, whole numbers within +-sensitivity, the cursor scaled from the
    client area to 640 x 480 and re-centred when it leaves it.

        cPlayerManager players;                 // the pool of two
        players.Bind(binding);
        players.SpawnAtLevelStart();
        players.UpdatePlayers(dt, &inputDevice);

===============================================================================
*/
class cPlayer final : public cEntity, public cWeaponHolder, public cPlayerBodyOwner {
public:
    static constexpr float FULL_HEALTH = 10.0f;
    static constexpr int32_t LEVEL_COUNTER_COUNT = cPlayerState::COMBO_KINDS;
    static constexpr int32_t START_COLUMN = 1;
    static constexpr int32_t START_COLUMNS = 12;
    static constexpr float CROWD_RANGE = 200.0f;
    static constexpr int32_t BODY_EFFECT_SLOTS = 13;
    static constexpr int32_t CONTROL_MOUSE = 3;
    static constexpr int32_t CONTROL_PAD = 4;
    // The virtual screen the mouse aim works in.
    static constexpr float VIRTUAL_WIDTH = 640.0f;
    static constexpr float VIRTUAL_HEIGHT = 480.0f;
    // Within this of zero the stick's forward axis counts as centred.
    static constexpr float CENTRED_Z = 1.5258789e-05f;

    struct cStartValues {
        uint64_t score;
        int32_t multiplier;
        float unused;
        int32_t lives;
        float health;
    };
    static const cStartValues START_VALUES[2][START_COLUMNS];

    // Pool hooks.
    void ResetRecord() { Reset(); }
    bool Init(uint32_t packedId, cPlayerManager* owner, const VRDX::PVector3& position);
    bool Release();

    void Reset();
    bool Spawn(int32_t column);
    void ResetForLevel();
    void Update(float dt, cPlayerInput* input);

    // Entity operations.
    VRDX::PVector3 GetAimPoint() const override;
    VRDX::PVector3 GetPosition() const override;
    void SetPosition(const VRDX::PVector3& position) override;
    bool Overlaps(const cEntity* other) override;

    void SetPlayerIndex(int32_t index);
    void LoadStartValues(int32_t index, int32_t column);

    // Movement and aim.
    void MoveByPad(float dt, cPlayerInput* input, float scale);
    void AimByMouse(float dt, cPlayerInput* input, float scale);
    void AccumulateMouseAim(int32_t dx, int32_t dy);
    float SlowDownByZombies(float dt);
    int32_t GetMouseSensitivity() const;
    void SetMouseSensitivity(int32_t sensitivity);

    // Damage and score (cPlayerDamage.cpp). OnHit reads the damage and the last word (forced: the disease
    // cloud); it always answers false.
    bool OnHit(float damage, cEntity* attacker, uint32_t attackerId, bool noReward, bool byFire, uint32_t wordA,
               uint32_t forced) override;
    void ZombiePenDamage(float dt);
    // Score += amount; with a screen position (640 x 480) the HUD's score-gain pop-up flies from there.
    void AddScore(int32_t amount, const VRDX::PVector2* screen, uint8_t flag);
    // The HUD's kill-score pop-up at a world position; the score itself is not changed.
    void PostScorePopup(int32_t score, float x, float y, float z, uint32_t unused = 0);

    // Power-ups (cPlayerPowerUps.cpp).
    void SetPowerUpEffect(bool on, int32_t unused, float duration);
    void SetSpeedUpTime(float duration);
    void ColourFlash(bool rampageTexture);
    void UpdateColourFlash(float dt);
    void StartPickupEffect(bool on);
    void UpdatePickupEffect();
    bool IsColourFlashRunning() const { return mFlashRunning != 0; }
    bool IsRampageTextureShown() const { return mRampageTextureShown != 0; }
    float GetSpeedUpTimer() const { return mSpeedUpTimer; }
    // The attached-effect slots of the rampage (true) or speed-up cover, one a body node; -1: not started.
    const int32_t* GetBodyEffectSlots(bool rampage) const {
        return rampage ? mRampageEffectSlots : mSpeedEffectSlots;
    }

    // The player's effect on the zombies around it (cPlayerNeighbours.cpp).
    void QueryNeighbours() override;

    // The player ring decal, when it has none and lives are left.
    void ShowPlayerRing();

    // Buttons, kick and weapon hand-off (cPlayerInput.cpp).
    // The button step with a usable weapon in hand: remote detonation, then in action states 0 and 1 the
    // drop, the three button states and the kick.
    void HandleInput(float dt, cPlayerInput* input);
    // The button step without a usable weapon: only the kick; true when the kick action started.
    bool KickInput(cPlayerInput* input);
    // The state code of a button (cWeaponUseState::BUTTON_: 0 pressed, 1 released, 2 held, 3 idle, not bits)
    // from its value now and last frame's latch; now is stored in the latch.
    static int32_t UpdateButtonState(bool now, uint8_t& latch);
    // The kick's hit, once, KICK_HIT_TIME into a kick.
    void Kick(float dt);
    // A weapon handed over (forced: whatever the player holds); true when it was taken.
    bool PickupWeapon(cWeapon* weapon, bool forced);
    // Ammunition for the current weapon's kind; nothing without a usable weapon.
    void AddAmmo(int32_t amount);
    // The current weapon is used up or dropped: the pending one is picked and the body switches to it.
    void RequestWeaponSwitch(int32_t unused = 0) override;
    // Latches of primary, secondary and dynamite fire, and the kick timer.
    static constexpr int32_t BUTTON_COUNT = 3;
    static constexpr float KICK_HIT_TIME = 0.4f;
    static constexpr float KICK_TIMER_PARKED = -10000.0f;
    uint8_t GetButtonLatch(int32_t i) const { return mButtonLatches[i]; }
    float GetKickTimer() const { return mKickTimer; }

    // Accessors of the rules, the HUD and the pick-ups.
    int32_t GetPlayerIndex() const override { return mPlayerIndex; }
    cPlayerCharacter& GetBody() { return mBody; }
    const cPlayerCharacter& GetBody() const { return mBody; }
    cWeaponInventory& GetInventory() { return mInventory; }
    const cWeaponInventory& GetInventory() const { return mInventory; }
    cWeapon* GetCurrentWeapon() const { return mInventory.GetCurrentWeapon(); }
    // The values the other subsystems read and write directly (the roster's GetPlayerState).
    cPlayerState& GetState() { return mState; }
    const cPlayerState& GetState() const { return mState; }
    bool AreControlsLocked() const override { return mState.frozen; }
    void SetControlsLocked(bool locked) override { mState.frozen = locked; }
    bool IsProtected() const override { return mState.invulnerable; }
    void SetProtected(bool on) override { mState.invulnerable = on; }
    bool IsOutOfPlay() const override { return mState.dead; }
    void SetOutOfPlay(bool out) override { mState.dead = out; }
    bool IsInputDisabled() const { return mState.levelOver; }
    void SetInputDisabled(bool disabled) { mState.levelOver = disabled; }
    bool IsPowerUpOn() const { return mState.powerUp; }
    void SetPowerUpOn(bool on) { mState.powerUp = on; }
    float GetPowerUpTimeLeft() const { return mState.powerUpTimeLeft; }
    float GetPowerUpDuration() const { return mState.powerUpDuration; }
    VRDX::PVector3 GetMouseAimOffset() const { return VRDX::PVector3(mAimOffset[0], mAimOffset[1], 0.0f); }
    VRDX::PVector3 GetLastCursor() const { return VRDX::PVector3(mLastCursor[0], mLastCursor[1], 0.0f); }
    void AddLife() { mState.lives++; }
    void RestoreHealth() override { mState.health = FULL_HEALTH; }
    uint64_t GetScore() const { return mState.score; }
    void SetScore(uint64_t score) { mState.score = score; }
    int32_t GetMultiplier() const { return mState.streak; }
    float GetMultiplierFloat() const { return (float)mState.streak; }
    void SetMultiplier(int32_t multiplier) { mState.streak = multiplier; }
    int32_t GetLives() const { return mState.lives; }
    void SetLives(int32_t lives) { mState.lives = lives; }
    float GetHealth() const { return mState.health; }
    void SetHealth(float health) { mState.health = health; }
    float GetDynamite() const override { return mState.dynamite; }
    void SetDynamite(float count) override { mState.dynamite = count; }
    void ClearLevelCounters();
    int32_t GetLevelCounter(int32_t i) const { return mState.comboCounts[i]; }
    // The per-level counters are the HUD's per-kind combo counts; a counter outside them reads 0 and is not raised.
    int32_t GetComboCount(int32_t kind) const {
        return kind >= 0 && kind < LEVEL_COUNTER_COUNT ? mState.comboCounts[kind] : 0;
    }
    void AddComboCount(int32_t kind) {
        if (kind >= 0 && kind < LEVEL_COUNTER_COUNT) {
            ++mState.comboCounts[kind];
        }
    }
    bool IsForcedStrafe() const { return mForcedStrafe != 0; }
    void SetForcedStrafe(bool on) { mForcedStrafe = on ? 1 : 0; }

    // cWeaponHolder: what the held weapons ask of their player.
    cPlayer* GetHolderPlayer() override { return this; }
    cPlayerBodyOwner* GetHolderBody() override { return this; }
    cEntity& GetHolderEntity() override { return *this; }
    int32_t GetHolderSlot() const override { return mPlayerIndex; }
    cModelInstance* GetHolderBodyModel() const override;
    bool IsHolderBodyPlaced() const override;
    bool IsHolderInRampage() const override { return IsPowerUpOn(); }
    void AskWeaponSwitch() override { RequestWeaponSwitch(0); }
    void SetHolderForcedStrafe(bool on) override { SetForcedStrafe(on); }
    void PostHolderScore(int32_t score, const VRDX::PVector3& position) override {
        PostScorePopup(score, position.x, position.y, position.z);
    }
    bool TakeWeapon(cWeapon* weapon, bool forced) override { return PickupWeapon(weapon, forced); }
    float GetSpeedMultiplier() const { return mState.speedMultiplier; }
    void SetSpeedMultiplier(float multiplier) { mState.speedMultiplier = multiplier; }
    float GetCrowdFactor() const { return mCrowdFactor; }
    // Raised when a zombie's disease cloud hits the player, so that it hits once a frame; cleared by Update.
    bool IsTouchedByZombie() const { return mState.touchedByZombie; }
    void SetTouchedByZombie(bool touched) { mState.touchedByZombie = touched; }
    void SetCrowdFactor(float factor) { mCrowdFactor = factor; }
    cDecal* GetRingDecal() const { return mpRingDecal; }
    cAttachedEffects& GetEffects() { return mEffects; }
    cPropHandleRing& GetRemoteExplosives() override { return mRemoteExplosives; }
    // Set at spawn: the player's pick-ups are announced ("PickupWeapon").
    bool IsAnnouncingWeapons() const { return mAnnounceWeapons != 0; }
    void SetAnnouncingWeapons(bool on) { mAnnounceWeapons = on ? 1 : 0; }
    const VRDX::PVector3& GetSpawnPosition() const { return mSpawnPosition; }
    cPlayerManager* GetManager() const { return mpManager; }
    // The input the update was handed this frame (null: no active record).
    cPlayerInput* GetInput() const override { return mpInput; }
    int32_t GetControlType() const;

    // cPlayerBodyOwner: what the body asks of its player (the rest above).
    bool IsPadControlled() const override { return GetControlType() == CONTROL_PAD; }
    VRDX::PVector3 GetOwnerMotion() const override { return GetMotion(); }
    const cPlayerBinding* GetBodyBinding() const override { return Binding(); }
    cModelPool* GetGrabbingHandsPool() override;
    cModelPool* GetDropInPool(int32_t variant) override;
    cEffectPool* GetDropInEffectPool() override;
    void RumblePad(float strength, float seconds) override;
    void SetChargeGlow(float glow) override;
    cPlayerBodyOwner* GetPartner() override;

private:
    const cPlayerBinding* Binding() const;
    void GiveBackRing();
    void UpdateDebugWeaponKeys(cPlayerInput* input);
    // A particle cover on the body nodes (rampage or speed-up), its slots stored; let go by its slots.
    void StartBodyCover(int32_t* slots, bool rampage);
    void StopBodyCover(int32_t* slots);

    cPlayerManager* mpManager = nullptr;
    cPlayerInput* mpInput = nullptr;

    int32_t mPlayerIndex = 0;
    cDecal* mpRingDecal = nullptr;
    int32_t mStartColumn = START_COLUMN;
    cPlayerCharacter mBody;
    cPlayerState mState;
    VRDX::PVector3 mSpawnPosition = VRDX::PVector3(0.0f);
    cWeaponInventory mInventory;
    float mKickTimer = 0.0f;
    uint8_t mButtonLatches[BUTTON_COUNT] = {};
    uint8_t mAnnounceWeapons = 0;
    float mPenTimer = 0.0f;
    float mCrowdRange = CROWD_RANGE;
    float mCrowdFactor = 1.0f;
    float mSpeedUpDuration = 0.0f;
    float mSpeedUpTimer = 0.0f;
    float mPowerUpFlashThreshold = 0.0f;
    float mStrongestHit = 0.0f;
    float mHitIntervalLeft = 0.0f;
    int32_t mHitCount = 0;
    cPropHandleRing mRemoteExplosives;
    cAttachedEffects mEffects;
    uint8_t mFlashRunning = 0;
    uint8_t mRampageTextureShown = 0;
    float mFlashClock = 0.0f;
    int32_t mRampageEffectSlots[BODY_EFFECT_SLOTS] = {};
    uint8_t mRampageEffectStarted = 0;
    int32_t mSpeedEffectSlots[BODY_EFFECT_SLOTS] = {};
    uint8_t mSpeedEffectStarted = 0;
    uint8_t mForcedStrafe = 0;
    float mLastCursor[2] = {0.0f, 1.0f};
    float mAimOffset[2] = {0.0f, 1.0f};
};

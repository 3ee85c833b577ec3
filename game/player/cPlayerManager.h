#pragma once

#include <cstdint>

#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldSystem.h"
#include "game/player/cPlayer.h"
#include "game/player/binding/cPlayerBinding.h"
#include "game/player/cTkPlayerInput.h"
#include "heaps/cObjectPool.h"

/*
===============================================================================

    cPlayerManager

    The world's two players in a pool (slot 0 the first player), the model
    pools the players draw from, and the roster role the game core asks
    them through (frozen is the controls lock, invulnerable the protected
    flag, dead out of play, the streak the score multiplier, level over the
    disabled input).

    LoadAssets makes the model pools one step a call until it answers
    true: state 0 clears the pool, makes the speed-trail pool (two
    instances of effect 23, speed_trail, at once; once a level: the
    unload clears it) and the drop-in effect pool (two instances of
    effect 25, pickup_pickup, the flash of a player's drop-in, in the same
    way) and goes on; 1 two player characters
    (asset 12); 2 four grabbing hands (asset 96); 3 ten streamed models of
    each giblet asset 72 + sub-state, sub-states 7, 8, 9, 10, 11, 13, 14,
    15 and 19; 4 two drop-in models (asset 94); 5 two drop-in sparks
    (asset 95), then back to 0 with true. A pool still loading keeps the
    state (false); a finished one goes straight on in the same call, but
    the call that finishes state 3 answers false.

    SpawnAtLevelStart makes iNumOfPlayers players on the centre of the
    first player start of kind 0 (both on the same cell), or at (8, 0, 8)
    without one, each with its index and start values; the second gets
    its colour texture. FindNearestPlayer answers the live, in-play player
    nearest to a point (ties keep slot 0). UpdatePlayers runs slot 0 then
    slot 1 with the input of its slot (none when the slot's record is not
    active).

    The debug weapon keys share one handled flag and one weapon index for
    the whole game: they live here, as does the bat's charge glow that
    both players' melee use writes.

        cPlayerManager players;
        players.Bind(binding);
        players.Reset();
        while (!players.LoadAssets()) { ...next frame... }
        players.SpawnAtLevelStart();
        players.UpdatePlayers(dt, &input);

===============================================================================
*/
class cPlayerManager final : public cRosterRole, public cWeaponHolders, public cWorldSystem {
public:
    static constexpr int32_t PLAYER_COUNT = 2;
    static constexpr int32_t CHARACTER_ASSET = 12;
    static constexpr int32_t GRABBING_HANDS_ASSET = 96;
    static constexpr int32_t GIBLET_ASSET_BASE = 72;
    static constexpr int32_t GIBLET_POOL_COUNT = 20;
    static constexpr int32_t DROP_IN_ASSET = 94;
    static constexpr int32_t DROP_IN_SPARKS_ASSET = 95;
    static constexpr int32_t SPEED_TRAIL_EFFECT = 23;
    static constexpr int32_t SPEED_TRAIL_COUNT = 2;
    static constexpr int32_t DROP_IN_EFFECT = 25;
    static constexpr int32_t DROP_IN_EFFECT_COUNT = 2;
    static constexpr int32_t GIBLET_SUB_STATES[9] = {7, 8, 9, 10, 11, 13, 14, 15, 19};
    // The debug weapon keys' list: every weapon type but the plank.
    static constexpr int32_t DEBUG_WEAPONS[12] = {0, 3, 8, 6, 1, 12, 5, 4, 7, 9, 10, 11};
    static constexpr int32_t WEAPON_DYNAMITE = 7;
    static constexpr int32_t KEY_PREVIOUS_WEAPON = 0xDB;   // '['
    static constexpr int32_t KEY_NEXT_WEAPON = 0xDD;       // ']'
    static constexpr float DEFAULT_START_X = 8.0f;
    static constexpr float DEFAULT_START_Z = 8.0f;

    using cPool = cObjectPool<cPlayer, PLAYER_COUNT>;

    void Bind(const cPlayerBinding& binding);
    const cPlayerBinding& GetBinding() const { return mBinding; }
    // The input the players read instead of the game's input device (tests); null: the device's.
    void SetInputOverride(cPlayerInput* input, bool active) {
        mpInputOverride = input;
        mOverrideActive = active;
    }

    void Reset();
    bool LoadAssets();
    cPoolHandle<cPlayer> CreatePlayer(const VRDX::PVector3& position, int32_t index);
    cPoolHandle<cPlayer> FindNearestPlayer(const VRDX::PVector3& point);
    void ReleaseAll() { (void)mPlayers.ReleaseAll(); }
    void ResetEntities() { mPlayers.ResetLive(); }

    cPool& GetPool() { return mPlayers; }
    cModelPool& GetCharacterPool() { return mCharacters; }
    // The players' effect pool: one speed trail per player.
    cEffectPool& GetSpeedTrailPool() { return mSpeedTrails; }
    // The bodies' death and respawn pools: grabbing hands, the drop-in models (variant 0 normal, 1 electric;
    // null for another) and the drop-in effects.
    cModelPool& GetGrabbingHandsPool() { return mGrabbingHands; }
    cModelPool* GetDropInPool(int32_t variant) { return variant == 0 || variant == 1 ? &mDropIn[variant] : nullptr; }
    cEffectPool& GetDropInEffectPool() { return mDropInEffects; }
    // A timed rumble on the pad of the player index, through the device the last UpdatePlayers was handed
    // (nothing without one).
    void RumblePad(int32_t pad, float strength, float seconds);
    int32_t GetLoaderState() const { return mLoaderState; }
    int32_t GetLoaderSubState() const { return mLoaderSubState; }
    cPlayer* GetRecord(int32_t index);

    // Debug weapon keys: the game-wide handled flag and index.
    bool mDebugKeyHandled = false;
    int32_t mDebugWeaponIndex = 0;

    // The bat's charge glow (0..1): one value for both players, written by their melee use and read by the
    // in-game display.
    float GetChargeGlow() const { return mChargeGlow; }
    void SetChargeGlow(float glow) { mChargeGlow = glow; }

    void UpdatePlayers(float dt, cTkInputDevice* input);
    void UnloadPlayers();
    // The device the world's frame hands the players (null: none).
    void BindInputDevice(cTkInputDevice* input) { mpWorldInput = input; }

    // cWorldSystem: both records and the model pools reset, the assets loaded, the players updated with the
    // bound device (not in a menu level), unloaded with the level; the pool of both records.
    void ResetSystem() override { Reset(); }
    bool LoadSystemAssets(const cScriptNode&) override { return LoadAssets(); }
    void UpdateSystem(float dt) override { UpdatePlayers(dt, mpWorldInput); }
    void ReleaseSystem() override { UnloadPlayers(); }
    cPoolControl* GetSystemPool() override { return &mPlayers; }
    bool UpdatesInMenuLevel() const override { return false; }

    // cRosterRole: the player manager.
    void SpawnAtLevelStart() override;
    cPlayer* GetPlayer(int index) override { return GetRecord(index); }
    // cWeaponHolders: the live players by slot.
    cWeaponHolder* GetHolderInSlot(int32_t slot) override { return GetRecord(slot); }

    // cRosterRole: the player records.
    cPlayerState* GetPlayerState(cPlayer* player) override;
    void ResetForLevel(cPlayer* player) override;
    // ----- HUD screens.
    void SetWeaponLoops(cPlayer* player, int32_t loops) override;
    cPlayer* AsPlayer(cEntity* entity) override;

    // cRosterRole: the player characters (a non-zero argument of Die: no life left).
    void Die(cPlayerCharacter* character, int32_t death) override;
    void Respawn(cPlayerCharacter* character) override;
    cModelInstance* GetModel(cPlayerCharacter* character) override;
    void SetDisintegrateAmount(cPlayerCharacter* character, float amount) override;
    void HitPlayer(cPlayer* player, float damage, const cPoolHandle<cEntity>& attacker) override;
    // cRosterRole: what the HUD panels read.
    float GetBatCharge() override { return mChargeGlow; }
    // HUD combos.
    void AddScore(cPlayer* player, int32_t amount, const VRDX::PVector2* screen, uint8_t flag) override;
    // cRosterRole: the player light's questions.
    VRDX::PVector3 GetWeaponBonePosition(const cPlayer* player) override;

    // cRosterRole: what the pick-ups change on a player.
    void SetSpeedUpTime(cPlayer* player, float duration) override;
    void SetPowerUpEffect(cPlayer* player, bool on, float duration) override;
    void AddAmmo(cPlayer* player, int32_t amount) override;

private:
    cPlayerBinding mBinding;
    cPool mPlayers;
    float mChargeGlow = 0.0f;
    int32_t mLoaderState = 0;
    int32_t mLoaderSubState = 0;
    cModelPool mCharacters;
    cModelPool mGrabbingHands;
    cModelPool mGiblets[GIBLET_POOL_COUNT];
    cModelPool mDropIn[2];
    cEffectPool mSpeedTrails;
    cEffectPool mDropInEffects;
    cTkInputDevice* mpDevice = nullptr;         // the device of the last UpdatePlayers
    cTkInputDevice* mpWorldInput = nullptr;
    cTkPlayerInput mDeviceInput;
    cPlayerInput* mpInputOverride = nullptr;
    bool mOverrideActive = false;
};

#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "heaps/cObjectPool.h"
#include "game/core/services/cRecordStates.h"
#include "game/core/services/cSpawnManagerLink.h"

namespace VRDX {
struct PVector2;
}

struct cScriptNode;
class cContactHandler;
class cEntity;
class cPlayer;
class cPlayerCharacter;
class cWeapon;
class cWeaponInventory;
class cModelInstance;
class cModelItem;
class cPooledModel;
class cStreamedModel;
class cRenderList;
class cTkInputDevice;

/*
===============================================================================

    The player and weapons roles

    What the game core asks of the player and weapons subsystem, one role
    for each of its parts: the roster (player manager, player records and
    their characters), the character models, the weapons and the
    projectiles. The records stay opaque here: what the game core reads
    and writes of a player is its plain state (cPlayerState); what the
    records do stays behind the operations below.

    Players are reached by slot: GetPlayer(i) is the record of the live
    player in slot i (the player pool's handle of slot i, when valid), or
    null. The managers' pools are driven as a whole through cPoolControl
    (the world's unload, the level start, the game's shut-down).

    The program binds one object per role at start-up (cRoles). Main
    thread only.

===============================================================================
*/

// How a player's character dies: a fatal hit with lives left or on the last life, the time run out, the
// defended object lost.
enum ePlayerDeath : int32_t {
    PLAYER_DEATH_HIT = 0,
    PLAYER_DEATH_LAST_LIFE = 1,
    PLAYER_DEATH_TIME_OUT = 2,
    PLAYER_DEATH_DEFENCE_LOST = 3,
};

// What becomes of a player's weapon loop sounds (cRosterRole::SetWeaponLoops).
enum eWeaponLoops : int32_t {
    WEAPON_LOOPS_RESTARTED = 0,
    WEAPON_LOOPS_PAUSED = 1,
    WEAPON_LOOPS_SILENCED = 2,
};

// The player manager, the player records and their characters.
class cRosterRole {
public:
    // Player manager.
    virtual void SpawnAtLevelStart() = 0;
    virtual cPlayer* GetPlayer(int index) = 0;      // slot 0 or 1; null when not live
    // The player record of an entity met in a cell list (null for any other entity).
    virtual cPlayer* AsPlayer(cEntity* entity) = 0;

    // Player record. Its values (lives, score, health, the flags..., its inventory and character) are its plain
    // state, read and written directly; null for null.
    virtual cPlayerState* GetPlayerState(cPlayer* player) = 0;
    virtual void ResetForLevel(cPlayer* player) = 0;

    // Player character.
    virtual void Die(cPlayerCharacter* character, int32_t death) = 0;   // an ePlayerDeath
    virtual void Respawn(cPlayerCharacter* character) = 0;
    virtual cModelInstance* GetModel(cPlayerCharacter* character) = 0;
    // ----- Death and respawn: the body model's disintegration (the rules' reset before a respawn).
    virtual void SetDisintegrateAmount(cPlayerCharacter* character, float amount) = 0;

    // ----- Props: a hit on the player by its own rules (a noxious gas cloud's: damage dt, the cloud as the
    // attacker, no reward).
    virtual void HitPlayer(cPlayer* player, float damage, const cPoolHandle<cEntity>& attacker) = 0;

    // ----- HUD panels: the bats' charge glow, one value (0..1) for both players. The kind of dynamite the player
    // throws is in the weapons role's ReadInventory of his inventory.
    virtual float GetBatCharge() = 0;
    // ----- HUD combos: score added to a player (with a point of the 640 x 480 screen: a score pop-up flies from
    // there to the score panel; flag: the HUD applies its multiplier).
    virtual void AddScore(cPlayer* player, int32_t amount, const VRDX::PVector2* screen, uint8_t flag) = 0;
    // ----- Player light: where the bone that holds the player's current weapon stands in the world (the
    // player's own position without a body or bone); the weapon's type is in the weapons role's ReadInventory
    // of his inventory.
    virtual VRDX::PVector3 GetWeaponBonePosition(const cPlayer* player) = 0;
    // ----- Pick-ups: the speed-up timers, the rampage (power-up) effect for a duration, ammunition for the
    // current weapon (nothing without a usable one).
    virtual void SetSpeedUpTime(cPlayer* player, float duration) = 0;
    virtual void SetPowerUpEffect(cPlayer* player, bool on, float duration) = 0;
    virtual void AddAmmo(cPlayer* player, int32_t amount) = 0;
    // ----- The weapon's loop sounds (an eWeaponLoops): the HUD screens stop the continuous weapon's loops while the
    // game is paused and restart them after; the stop of play silences the weapon use's loops and forgets them
    // (no pause starts them again).
    virtual void SetWeaponLoops(cPlayer* player, int32_t loops) = 0;

    virtual ~cRosterRole() = default;
};

// The character models and streamed models: their animations and assembly, and the pools' character items.
class cCharacterModelsRole {
public:
    virtual void PlayAnimOnce(cModelInstance* model, int32_t animation, float rate, float blend, float start,
                              float end) = 0;
    virtual void PlayAnimLoop(cModelInstance* model, int32_t animation, float rate, float blend) = 0;
    virtual void FadeOutAnim(cModelInstance* model, int32_t animation, float time) = 0;
    virtual void SyncAnimTime(cModelInstance* model, float rate, int32_t network) = 0;
    // Builds a character item (made by MakeCharacter) from its asset row: the variant list text (size bytes,
    // null for none) and the chosen head and body variants. Input/output thread.
    virtual void Assemble(cModelItem* item, cRenderList* renderList, const char* variantList, size_t size,
                          int32_t head, int32_t body) = 0;
    virtual void BuildAnimationNetworkB(cStreamedModel* item) = 0;
    virtual void CreateAnimInstance(cStreamedModel* item) = 0;
    // The pools' character items: GetCharacterSize bytes (0: this subsystem makes none), which the pool
    // takes from its heap at its item alignment; MakeCharacter builds one in them (null: none).
    virtual size_t GetCharacterSize() = 0;
    virtual cModelItem* MakeCharacter(void* memory) = 0;
    // ----- The defended character: whether a clip plays (a one-shot until it has ended), a clip's time on a
    // network (negative while it does not play) and a named node's world position (false when the model has
    // none of that index).
    virtual bool IsAnimPlaying(cModelInstance* model, int32_t animation) = 0;
    virtual float GetAnimTime(cModelInstance* model, int32_t animation, int32_t network) = 0;
    virtual bool GetNamedNodePosition(cModelInstance* model, int32_t node, VRDX::PVector3* position) = 0;

    virtual ~cCharacterModelsRole() = default;
};

// ----- HUD panels: what the weapons panel shows of one weapon: its type (cWeaponTypeInfo's numbers; -1 none), its
// charge (-1 unlimited) and the most charge its type carries (the weapon data's maximum).
struct cWeaponReading {
    int32_t type = -1;
    float charge = 0.0f;
    int32_t fullCharge = 0;

    // The charge as the HUD counts it: negative without a weapon or when it is unlimited.
    float ChargeOrNone() const { return type >= 0 ? charge : -1.0f; }
};

// What the pick-ups, the HUD panels and the player light read of a weapon inventory, filled at once: its dynamite
// kind (0 fuse, 1 mine, 2 remote) and the maximum charge of its dynamite (0 when it holds none), whether the best
// primary or the best secondary weapon is the one shown, the best weapon of inventory class 0 and 1 (the first
// entry when none of the class is usable) and the weapon in the hand.
struct cInventoryReading {
    int32_t dynamiteKind = 0;
    int32_t dynamiteMax = 0;
    bool bestShown = false;
    cWeaponReading best[2];
    cWeaponReading held;
};

// The weapon manager and the weapon inventories.
class cWeaponsRole {
public:
    // Weapon inventory.
    virtual void ClearCharges(cWeaponInventory* inventory) = 0;
    virtual void SetDynamiteKind(cWeaponInventory* inventory, int32_t kind) = 0;
    virtual void SetDynamiteCount(cWeaponInventory* inventory, int32_t count) = 0;
    // A player's spawn: its inventory emptied around a new hand dynamite; then its start weapons.
    virtual void ResetDynamiteHolder(cPlayer* player) = 0;
    virtual void GiveStartWeapons(cPlayer* player) = 0;
    // The inventory's reading (the empty reading for null).
    virtual void ReadInventory(cWeaponInventory* inventory, cInventoryReading& reading) = 0;

    // Weapon manager.
    virtual void FinishExplosions() = 0;
    virtual void SetWeaponSetChoice(int32_t choice) = 0;   // 0 none, 1 to 4 a fixed set
    // A weapon of the type made at the position while fewer than the type's limit exist; null otherwise.
    virtual cWeapon* CreateWeapon(int32_t type, const VRDX::PVector3& position) = 0;

    // ----- Explosions: one of the weapon manager's ten slots started at the position (none when all run).
    // owner: the player slot credited (0, 1; 2 none). The fire radius is accepted and not used.
    virtual void SpawnExplosion(const VRDX::PVector3& position, float damage, float duration, float radius,
                                float fireRadius, int32_t chain, bool sparesPlayers, int32_t owner) = 0;

    // ----- The weapon manager's plain state (the players' blast radii), read and written directly; null without
    // a manager.
    virtual cWeaponsState* GetWeaponsState() = 0;

    // ----- HUD panels: a weapon record of the pool (slot 0 to WEAPON_SLOTS - 1) that is live and held by nobody,
    // with its type and position (false for any other slot).
    static constexpr int32_t WEAPON_SLOTS = 48;
    virtual bool GetLooseWeapon(int32_t slot, int32_t& type, VRDX::PVector3& position) = 0;

    virtual ~cWeaponsRole() = default;
};

// One shot as its shooter launches it: from the position along the direction (used as it comes, not
// normalised), with the weapon table's shot kind and flight values; what it touches goes to the handler; it is
// then stepped by step seconds (at most 0 in ordinary firing: set back within the frame).
struct cProjectileShot {
    int32_t kind = 0;
    cPlayer* owner = nullptr;                   // the firing weapon's holder; null for a zombie's
    VRDX::PVector3 position;
    VRDX::PVector3 direction;
    float range = 0.0f;
    float speed = 0.0f;
    float muzzleRadius = 0.0f;                  // above 0: a solid shot
    float radiusGrowth = 0.0f;
    cContactHandler* handler = nullptr;
    float step = 0.0f;
};

// The projectile manager.
class cProjectilesRole {
public:
    // False when the pool is full: nothing is launched.
    virtual bool LaunchProjectile(const cProjectileShot& shot) = 0;

    virtual ~cProjectilesRole() = default;
};

#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/services/cRoles.h"
#include "game/core/spawn/cSpawnPoint.h"
#include "heaps/cPoolHandle.h"

class cEffectInstance;
class cModelItem;
class cPlayer;
class cWeaponInventory;
class cPickupManager;
class cPickupSpawnPoint;

/*
===============================================================================

    Pick-ups: kinds, drop records, the game link and the binding

    The ten kinds of pick-up (ePickupKind), what a kind drops with and
    gives (cPickupDropConfig, one per kind in the manager, loaded from
    the tweakables), what the pick-ups ask of the game beside the roles
    (cPickupGameLink: sounds by name, the light map's colour, the screen
    manager's and session's messages, texts by number) and what the
    manager is bound with once (cPickupBinding). Every link operation
    has a default that does nothing (white light, no text), so a test
    answers only what it means to see; the program answers it from the
    game object (game/app).

===============================================================================
*/

enum ePickupKind : int32_t {
    PICKUP_MULTIPLIER = 0,
    PICKUP_HEALTH = 1,
    PICKUP_DYNAMITE = 2,
    PICKUP_SPEED_UP = 3,
    PICKUP_AMMO = 4,
    PICKUP_RAMPAGE = 5,
    PICKUP_TIME_BONUS = 6,
    PICKUP_DEFENCE_HEALTH = 7,
    PICKUP_DYN_UPGRADE = 8,
    PICKUP_EXPLOSION_RADIUS = 9,
    PICKUP_KIND_COUNT = 10,
};

inline bool IsPickupKind(int32_t kind) { return kind >= 0 && kind < PICKUP_KIND_COUNT; }

// What spawnType names: who drops a kind.
enum ePickupSpawnType : int32_t {
    PICKUP_SPAWN_POINTS_ONLY = 1,
    PICKUP_SPAWN_NORMAL_KILLS = 2,
    PICKUP_SPAWN_FIRE_KILLS = 3,
};

// The drop modes derived from it: which kills count for a kind.
enum ePickupDropMode : int32_t {
    PICKUP_DROP_NEVER = 0,
    PICKUP_DROP_FIRE_KILLS = 1,
    PICKUP_DROP_NORMAL_KILLS = 2,
};

struct cPickupDropConfig {
    static constexpr int32_t WEAPON_TYPES = 13;

    int32_t spawnType = 0;
    float lifeDuration = 0.0f;          // seconds a landed pick-up stays
    float effectDuration = 0.0f;        // the speed-up's and the rampage's
    int32_t killsBeforeDrop = 0;        // a drop on every multiple (read as at least 1)
    float pickupRadius = 0.0f;
    int32_t multiplierValue = 0;
    int32_t healthValue = 0;            // Health, DefenceHealth
    float ammoValue = 0.0f;             // dynamite added by Dynamite and DynUpgrade
    float maxAmmoValue = 0.0f;
    int32_t ammoPerWeapon[WEAPON_TYPES] = {};
    float speedValue = 0.0f;
    float maxSpeed = 0.0f;
    float timeBonusValue = 0.0f;        // seconds of play
    float blastRadiusValue = 0.0f;
};

class cPickupGameLink {
public:
    virtual void PlaySfx(const char*) {}
    // The level light map's colour at a position; white without one.
    virtual VRDX::PVector3 GetLightColour(const VRDX::PVector3&) { return VRDX::PVector3(1.0f); }
    virtual void SendScreenMessage(cScreenMessage) {}
    virtual void SendSessionMessage(cSessionMessage) {}
    // The text of a number in the current language; null when there is none.
    virtual const char16_t* GetText(uint32_t) { return nullptr; }

protected:
    ~cPickupGameLink() = default;
};

struct cPickupBinding {
    cRoles roles;
    cPickupGameLink* game = nullptr;
    cModelPool::cContext models;
    cEffectPool::cContext effects;
};

/*
===============================================================================

    cPickup

    One pick-up of the manager's pool of 20 (an entity without kind
    flags). It is handed out by the pool (Init: the entity at the
    position, its hidden shadow decal, the kinds' texts copied in),
    started by the manager (Start), moved once a frame by the pool
    (Update) and applied to a player by the manager's collection
    (Collect).

        Start           shadow shown, models taken and placed (a Health
                        pick-up picks one of the five foods at random),
                        "PickUpDrop", launched: the launch direction's
                        ground part, normalised from a squared length of
                        2^-32, times LAUNCH_SPEED, then LAUNCH_UP upwards
        Update          falls and bounces (BOUNCE on every component),
                        collectable once in the world for COLLECT_DELAY
                        (glow shown, sparkle on), ages while collectable,
                        scales in over SCALE_TIME and out over the last
                        SCALE_TIME of its life, spins, alive while its
                        age is at most the kind's life; a collected one
                        frees itself the frame after (also when its
                        collector has left play since)
        Collect         the kind's effect through the roles; false (and
                        nothing changed) when refused

    Texts are char16_t, each at most TEXT_SIZE - 1 units and a
    terminator. The time bonus's text is the format of text 241 with the
    whole seconds when it takes exactly one integer conversion (%d or
    %i), else the text as it stands.

    Main thread only.

===============================================================================
*/
class cPickup final : public cEntity {
public:
    static constexpr int32_t TEXT_SIZE = 64;
    static constexpr float SPAWN_HEIGHT = 0.1f;
    static constexpr float LAUNCH_SPEED = 4.5f;
    static constexpr float LAUNCH_UP = 7.5f;
    static constexpr float GRAVITY = 9.8f;
    static constexpr float BOUNCE = 0.3f;
    static constexpr float REST = 0.001f;
    static constexpr float MOVER_RADIUS = 0.5f;
    static constexpr float COLLECT_DELAY = 1.0f;
    static constexpr float SCALE_TIME = 0.8f;
    static constexpr float SPIN_SPEED = 150.0f;     // degrees a second
    static constexpr float GLOW_SPEED = 5.0f;
    static constexpr float SPARKLE_RATE = 50.0f;
    static constexpr float SPARKLE_SPREAD = 1.5f;
    static constexpr float MAX_HEALTH = 10.0f;
    static constexpr float SPEED_STEP = 0.25f;
    static constexpr float MAX_SPEED_FACTOR = 1.75f;
    static constexpr int32_t DYNAMITE_KIND_MAX = 2;     // remote dynamite
    static constexpr int32_t HEALTH_VARIANTS = 5;
    // The kinds' HUD texts, by kind; the time bonus's is a format.
    static constexpr uint32_t TEXT_NUMBERS[PICKUP_KIND_COUNT] = {866, 254, 293, 624, 687, 922, 241, 55, 51, 629};
    static constexpr uint32_t TIME_BONUS_TEXT = 241;
    // The kinds' own sounds, played after "PickUpPickUp"; an empty name plays nothing.
    static const char SOUNDS[PICKUP_KIND_COUNT][80];

    // ----- Life (the pool's Init, the manager's Start and release).
    bool Init(uint32_t packedId, const void* pool, const VRDX::PVector3& position, cPickupManager* manager);
    void Start(int32_t kind, const cPickupDropConfig* config, const VRDX::PVector3& launch);
    void Update(float dt);
    // Applies the pick-up to the player of the slot; false when refused (or already collected, or no player).
    bool Collect(cPlayer* player, int32_t slot);
    void StartSparkle();
    void StopSparkle();
    // The glow out of the scene and back to its pool; the main model too (ReleaseModels).
    void ReleaseGlow();
    void ReleaseModels();

    // Writes at most capacity - 1 units of the text and a terminator (nothing for a capacity below 1; an empty
    // text for a null one).
    static void CopyText(char16_t* out, size_t capacity, const char16_t* text);
    // The format with the number when it takes exactly one integer conversion (%d or %i; %% a percent sign),
    // else the format as it stands; at most capacity - 1 units and a terminator either way.
    static void FormatCount(char16_t* out, size_t capacity, const char16_t* format, int32_t value);

    // ----- Fields.
    cPickupManager* GetManager() const { return mpManager; }
    int32_t GetKind() const { return mKind; }
    const cPickupDropConfig* GetConfig() const { return mpConfig; }
    const VRDX::PVector3& GetVelocity() const { return mVelocity; }
    bool IsCollectable() const { return mCollectable != 0; }
    bool IsCollected() const { return mCollected != 0; }
    // Who took it: the player and its slot (null, -1 until taken).
    cPlayer* GetCollector() const { return mpCollector; }
    int32_t GetCollectorSlot() const { return mCollectorSlot; }
    bool IsAlive() const { return mAlive != 0; }
    bool IsExpiring() const { return mExpiring != 0; }
    bool IsSparkleOn() const { return mSparkleOn != 0; }
    float GetAge() const { return mAge; }
    float GetDropTime() const { return mDropTime; }
    float GetScaleTime() const { return mScaleTime; }
    // cos((1 - f) x 90 degrees), f = scaleTime / SCALE_TIME: the main model's uniform scale.
    float GetModelScale() const;
    float GetSpinAngle() const { return mSpinAngle; }
    int32_t GetHealthVariant() const { return mHealthVariant; }
    cModelItem* GetModel() const { return mpModel; }
    cModelItem* GetGlowModel() const { return mpGlowModel; }
    cPickupSpawnPoint* GetSpawnPoint() const { return mpSpawnPoint; }
    void SetSpawnPoint(cPickupSpawnPoint* point) { mpSpawnPoint = point; }
    const char16_t* GetText(int32_t kind) const { return IsPickupKind(kind) ? mTexts[kind] : u""; }
    const char16_t* GetTimeBonusText() const { return mTimeBonusText; }

private:
    // The kind's effect on the player; took: whether it took effect (the HUD text). False when refused.
    bool Apply(cPlayer* player, int32_t slot, bool& took);
    bool AddDynamite(cPlayer* player, cWeaponInventory* inventory, bool stepped);
    void PlaceModels();

    int32_t mSparkleEffectId = 0;
    cEffectInstance* mpSparkle = nullptr;
    uint8_t mSparkleOn = 0;
    VRDX::PVector3 mVelocity = VRDX::PVector3(0.0f);
    uint8_t mCollectable = 0;
    cModelItem* mpModel = nullptr;
    cModelItem* mpGlowModel = nullptr;
    const cPickupDropConfig* mpConfig = nullptr;
    int32_t mKind = 0;
    uint8_t mAlive = 0;
    float mAge = 0.0f;
    float mSpinAngle = 0.0f;
    float mGlowAngle = 0.0f;
    float mDropTime = 0.0f;
    uint8_t mExpiring = 0;
    float mScaleTime = 0.0f;
    uint8_t mCollected = 0;
    cPlayer* mpCollector = nullptr;
    int32_t mCollectorSlot = -1;
    char16_t mTimeBonusText[TEXT_SIZE] = {};
    cPickupSpawnPoint* mpSpawnPoint = nullptr;
    uint8_t mSparklePending = 0;
    int32_t mHealthVariant = 0;
    char16_t mTexts[PICKUP_KIND_COUNT][TEXT_SIZE] = {};
    cPickupManager* mpManager = nullptr;
};

/*
===============================================================================

    cPickupSpawnPoint

    One of the pick-up manager's 150 spawn points: bound when the level
    object of its index (kind 2, which also binds the weapon manager's
    point of that index) assigns itself, then the place where pick-up
    spawn records with placement 11 put their pick-ups.

        Spawn (record)  while available: the record's kind in the point's
                        cell, the centre moved by (r - 0.5) x 2 on x,
                        then z (r = random15 / 32767), on the floor;
                        only while fewer than MAX_LIVE_PER_KIND of that
                        kind live. The pick-up made remembers the point,
                        which stays unavailable until it is released.
                        Always false: the point stays bound.

===============================================================================
*/
class cPickupSpawnPoint final : public cSpawnPoint {
public:
    static constexpr int32_t MAX_LIVE_PER_KIND = 10;

    void SetManager(cPickupManager* manager) { mpManager = manager; }
    void Assign(const cLevelObject* record) override;
    bool Spawn(const cSpawnRecord& record) override;
    bool IsAvailable() const { return mAvailable != 0; }
    void SetAvailable(bool available) { mAvailable = available ? 1 : 0; }

private:
    cPickupManager* mpManager = nullptr;
    uint8_t mAvailable = 0;
};

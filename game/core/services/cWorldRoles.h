#pragma once

#include <cstdint>

#include "heaps/cObjectPool.h"
#include "heaps/cPoolHandle.h"
#include "game/core/services/cRecordStates.h"
#include "game/core/services/cSpawnManagerLink.h"

namespace VRDX {
struct PVector3;
struct PMatrix4;
class PDatabase;
}
struct cScriptNode;
class cEntity;
class cProp;
class cFire;
class cGib;
class cDecal;
class cPickup;
class cPlayer;
class cZombie;
class cEffectInstance;
struct cAttachedEffects;
struct cPropHandleRing;
class cCameraSystem;

/*
===============================================================================

    The world object and effect roles

    What the game core asks of the world objects and effects subsystem,
    one role for each of its parts: the props, pick-ups, fires and
    giblets, the decals, the particle effects, the post-processing chain,
    the weather (the rain that the world's camera system carries), the
    player lights, and the collision queries of movers against the level.

    Props, fires, giblets, pick-ups and decals stay opaque records: a prop
    handle is valid only through IsPropAlive, a fire handle through
    GetLiveFire. Their fields are their plain states (cFireState,
    cPropState; the prop manager's cPropsState), read and written
    directly; what the records do stays
    behind the operations below. Positions and transforms are the engine's vector and
    matrix types. The entities' attached effects (cAttachedEffects) and
    the players' ring of thrown explosives (cPropHandleRing) are plain
    records of the game core that the roles work on.

    The program binds one object per role at start-up (cRoles). Main
    thread only.

===============================================================================
*/

// The prop manager and its records.
class cPropsRole {
public:
    virtual cPoolHandle<cProp> SpawnProp(int32_t kind, const VRDX::PVector3& position,
                                         const VRDX::PVector3& rotation, int32_t flag) = 0;
    virtual bool IsPropAlive(const cPoolHandle<cProp>& prop) = 0;  // valid and not destroyed
    // The plain state of a handle's prop, read and written directly; null for the null handle. Whether the
    // handle still holds the same prop is IsPropAlive's question.
    virtual cPropState* GetPropState(const cPoolHandle<cProp>& prop) = 0;
    // The prop manager's plain state (the defended object, the renewable explosive, the switch, the remote
    // explosives in play, the explosions' pools), read directly; null where no manager answers.
    virtual cPropsState* GetPropsState() = 0;
    virtual void RunPropLevelStartWalk() = 0;       // the level-counter walk with the walk flag set
    virtual void StopActiveSwitchEffect() = 0;

    // A prop thrown or dropped with a start velocity (flag as SpawnProp's); the null handle when the pool is
    // full.
    virtual cPoolHandle<cProp> SpawnPropMoving(int32_t type, const VRDX::PVector3& position, int32_t flag,
                                               const VRDX::PVector3& velocity) = 0;
    // The prop of an entity met in a cell list as its plain state (null for any other entity).
    virtual cPropState* AsProp(cEntity* entity) = 0;
    // The world transform, passed on to the prop's model.
    virtual void SetPropTransform(cPropState* prop, const VRDX::PMatrix4& transform) = 0;
    // ----- The kick: the prop type's kick sound; a prop with an animated model of its own plays its kick
    // animation again from the start (nothing more for one without).
    virtual void KickProp(cPropState* prop) = 0;
    // Pops the ring until a live prop comes out and hits that one with 1000 damage.
    virtual void DetonateOldest(cPropHandleRing& ring) = 0;
    // The dynamite blast through the weapon manager's explosion slots; noBlast: radius 0, the owner's own.
    virtual void SpawnDynamiteExplosion(const VRDX::PVector3& position, int32_t chain, bool sparePlayers,
                                        int32_t owner, bool noBlast) = 0;

    // The props an explosion hits: the entity of the live prop in a slot of the prop pool (0 to
    // PROP_SLOTS - 1); null for a free slot and any other number.
    static constexpr int32_t PROP_SLOTS = 128;
    virtual cEntity* GetPropSlot(int32_t slot) = 0;

    virtual ~cPropsRole() = default;
};

// The pick-up manager.
class cPickupsRole {
public:
    // A level's start: every kind's drop record again from its tweakables, the kill counters 0.
    virtual void ResetDrops() = 0;

    // A zombie killed at the position: counted (special: the burning kills' counter) and the due drop made.
    virtual void OnZombieKilled(const VRDX::PVector3& position, bool special, const VRDX::PVector3& launch) = 0;
    // A pick-up of a kind (5 the rampage) launched from the position; the null handle when none could be made.
    virtual cPoolHandle<cPickup> SpawnPickup(const VRDX::PVector3& position, int32_t kind,
                                             const VRDX::PVector3& launch) = 0;
    // Applies the pick-up to the player (speed-up, rampage, ammunition).
    virtual void Collect(cPickup* pickup, cPlayer* player) = 0;

    virtual ~cPickupsRole() = default;
};

// The fire manager and its records.
class cFiresRole {
public:
    virtual void ReleaseByKind(int32_t kind) = 0;
    virtual void StopFireSound() = 0;               // the looping fire sound, when still playing
    virtual cFireState* GetCellFire(int32_t cell) = 0;  // the live fire burning in a level cell, or null

    // Sets a character on fire (the igniting player credited); false when it did not catch.
    virtual bool IgniteCharacter(const cPoolHandle<cEntity>& target, int32_t player) = 0;
    // Sets a level cell on fire when it can burn and nothing burns there yet; true when lit, and while the
    // weather is on (nothing lit then); false off the grid.
    virtual bool IgniteCell(int32_t cell) = 0;
    // The fire of a handle while it is still the same fire, else null. Its fields are read and written
    // directly (cFireState).
    virtual cFireState* GetLiveFire(const cPoolHandle<cFire>& fire) = 0;
    virtual void ReleaseFire(cFireState* fire) = 0;
    virtual bool IsBurntOut(const cFireState* fire) = 0;

    virtual ~cFiresRole() = default;
};

// The giblet manager and its bursts.
class cGibsRole {
public:
    virtual cPoolHandle<cGib> GibSpawn(const VRDX::PVector3& position, const VRDX::PVector3& direction) = 0;
    // Up to count bursts taken from the pool and thrown from the position without an impulse (a burst that
    // does not launch goes back); stops at a full pool.
    virtual void LaunchBursts(int32_t count, const VRDX::PVector3& position) = 0;

    virtual ~cGibsRole() = default;
};

// The decal manager.
class cDecalsRole {
public:
    virtual void ClearDecals(int32_t kind, int32_t ring) = 0;
    virtual void AddZombiePen(const VRDX::PVector3& position, int32_t flag) = 0;
    virtual cDecal* AddShadowDecal(const VRDX::PVector3& position) = 0;    // null when decals are off
    virtual void SetDecalNodeEnabled(cDecal* decal, bool enabled) = 0;      // nothing when it already is
    // The decal moved over the position (its x and z; the decal keeps its own height) at the scale.
    virtual void PlaceDecal(cDecal* decal, const VRDX::PVector3& position, float scale) = 0;

    // The next blood stain and scorch mark under the position, fading over the last fadeDuration seconds of
    // fadeTime (blood: a fade time of 0 stays).
    virtual void AddBloodDecal(const VRDX::PVector3& position, float fadeTime, float fadeDuration, int32_t flag) = 0;
    virtual void AddScorchMark(const VRDX::PVector3& position, float fadeTime, float fadeDuration) = 0;
    // Player 0's or 1's ring decal placed at the position, null when decals are off; ReturnPlayerRing gives it
    // back (node off, record free).
    virtual cDecal* AddPlayerRing(int32_t player, const VRDX::PVector3& position) = 0;
    virtual void ReturnPlayerRing(cDecal* ring) = 0;
    // The first record of ring 0 blood, 1 shadows, 2 scorch or 3 zombie pen and its count; null (count 0)
    // for another number or while decals are off.
    virtual cDecal* GetRing(int32_t ring, int32_t& count) = 0;
    // Whether the position stands inside the zombie pen on the ground (x and z strictly within its half sizes
    // of its centre); never while decals are off (the pen has no size then).
    virtual bool IsInZombiePen(const VRDX::PVector3& position) = 0;

    virtual ~cDecalsRole() = default;
};

// The particle manager, its effect instances and the entities' attached effects.
class cEffectsRole {
public:
    virtual cEffectInstance* CreateEffect(int32_t effect, const VRDX::PMatrix4& transform, float value) = 0;
    // Into the timed list: released once lifetime has passed, emitting for the first emissionDuration seconds.
    virtual void AddTimedEffect(cEffectInstance* instance, const VRDX::PVector3& position, float rate, float lifetime,
                                float emissionDuration) = 0;

    // Attached effects. Start takes the first free slot of the set for the effect id and answers it, or -1
    // (no owner model, all ten busy, an effect without a shared pool). Its arguments pack the slot's start:
    //     offset      (duration, emission duration, emission rate); duration 0 or less: until stopped
    //     bone        the owner model's named node the effect follows
    //     placement   non-null: the effect is turned along axis (use direction)
    //     axis        the direction
    //     flag        sticky: kept past its times until the record's StopSlot
    //     value       spread (0: none)
    virtual int32_t Start(cAttachedEffects* effects, int32_t effect, const VRDX::PVector3& offset, int32_t bone,
                          const void* placement, const VRDX::PVector3& axis, bool flag, float value) = 0;
    // The set's clock and the effects on their bones.
    virtual void UpdateAttached(cAttachedEffects* effects, float dt) = 0;
    virtual void ReleaseSlot(cAttachedEffects* effects, int32_t slot) = 0;      // the instance back to its pool
    virtual bool StopAllAttached(cAttachedEffects* effects) = 0;               // every slot released
    // A timed effect of the effect's shared pool at the position, turned along the direction; false when the
    // pool is empty or missing.
    virtual bool SpawnOriented(int32_t effect, const VRDX::PVector3& position, const VRDX::PVector3& direction,
                               float rate, float lifetime, float emissionDuration) = 0;

    virtual ~cEffectsRole() = default;
};

// The post-processing chain's drawing: its reset, load and frame step are those of a game-wide world system
// (cWorldSystems::postChain).
class cPostEffectsRole {
public:
    virtual void PostEffectsRender() = 0;
    // The start of the scene render.
    virtual void PostEffectsBeginScene() = 0;
    // The chain's controls (look, sepia, blur, bloom, capture), read and written directly; never null.
    virtual cPostControls& GetControls() = 0;

    virtual ~cPostEffectsRole() = default;
};

// The weather of the world's camera system (its cWeatherState): the camera system hands itself to these and
// updates or releases its own camera modes around them.
class cWeatherRole {
public:
    virtual void SetRain(cCameraSystem* cameras, bool on, int32_t kind) = 0;
    virtual bool StartRain(cCameraSystem* cameras) = 0;
    virtual void ReleaseRain(cCameraSystem* cameras) = 0;
    virtual void UpdateRain(cCameraSystem* cameras, float dt) = 0;
    virtual bool IsRaining() = 0;                   // rain falls: no fire starts, zombies walk slower

    virtual ~cWeatherRole() = default;
};

// The movers' queries against the level: the collision shapes of the cells around them and the entities
// listed there. Positions move in place; each answers whether something was hit (SweepMoveGib: whether the
// giblet landed on a box top).
class cCollisionRole {
public:
    // Towards the target against the static shapes of the 3 x 3 cells around it, sliding along the first contact.
    virtual bool SlideMove(VRDX::PVector3& position, const VRDX::PVector3& target, float radius) = 0;
    // A player's circle (radius 0.5): static shapes and the blocking props of the 3 x 3 cells, one slide.
    virtual bool SweepMovePlayer(VRDX::PVector3& position, const VRDX::PVector3& target) = 0;
    // A zombie's circle (radius 0.5): static shapes and cell entities around it; mover is skipped.
    virtual bool SweepMoveZombie(cZombie* mover, VRDX::PVector3& position, const VRDX::PVector3& target) = 0;
    // A flat move to the first contact (or the whole way); the position's y becomes the target's.
    virtual bool SegmentHitsShapes(VRDX::PVector3& position, const VRDX::PVector3& target, float radius) = 0;
    virtual bool SweepMoveGib(VRDX::PVector3& position, const VRDX::PVector3& target, float radius) = 0;
    // The first prop of the 3 x 3 cells around the position within the radius on the ground; null when none.
    virtual cPoolHandle<cEntity> FindKickable(const VRDX::PVector3& position, float radius) = 0;

    virtual ~cCollisionRole() = default;
};

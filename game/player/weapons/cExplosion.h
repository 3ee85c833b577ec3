#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"

class cEffectInstance;
class cEffectPool;
class cModelItem;
class cModelPool;
class cStreamedModel;
class cWeaponManager;

/*
===============================================================================

    cExplosion

    One of the weapon manager's ten explosion slots: a growing blast.
    Dynamite, exploding props, exploder zombies and dying super zombies
    all go off through cWeaponManager::SpawnExplosion, which starts the
    first free slot (none free: nothing happens). A slot is running while
    its elapsed time is below its lifetime; an idle slot has both at 0.

    Start (position, damage, duration, radius, chain, spares players,
    owner) leaves a scorch mark (30 s, fading over the last 2), takes a
    fireball (scaled radius / 10, its clip restarted) and a shock-wave
    ring (scaled radius / 20, its clip restarted and played at speed
    1 / duration from where it stands, fading out over the duration) from
    the prop manager's pools, five debris pieces (two effects and a model
    each, thrown from height DEBRIS_FLOOR with x, y, z velocity drawn
    first, then the spin axis) and flashes the bloom (kfScriptExplosion-
    Bloom times the colour scale). The lifetime is MIN_LIFETIME or the
    fireball's clip when longer. Any empty pool leaves its part out.

    Update (dt), while running:
      - the blast phase (duration and growth above 0): the radius is 0 up
        to BLAST_DELAY seconds, then the ring's: for each node of the ring
        model, half the world-space x distance between its bounding box's
        (min x, min y, min z) and (max x, min y, min z) corners (the last
        node walked counts). Zombies that are not dead within the radius
        horizontally are caught while radius^2 < maximum radius^2; props
        of the prop slots within it in 3-D get chain + 1 and a hit with
        the damage; players (unless spared or kiPlayerExplosionDamage is
        0 or less) are hit once each with kiPlayerExplosionDamage. The
        ring goes back when the duration runs out;
      - both models fade with the elapsed time; the fireball goes back
        once its clip has played;
      - the debris falls and bounces (never below DEBRIS_FLOOR: velocity
        y reversed, the whole velocity scaled by 0.3 + 0.3u) until it lies
        low and slow, when its effects stop and its model goes back; after
        the lifetime everything of the debris goes back.

    A caught zombie takes the spares-players value as its blast flag; a
    zombie in its spawn state stops there. Otherwise the owner player (0
    or 1) posts a pop-up of chain x kiScriptExplosionScore x
    kiExplosionMultiplier and counts an explosion kill (the weapon game
    link: counter and achievement, nothing in a tutorial), the zombie's
    goal turns towards the centre, its chain becomes chain + 1 and its
    attacker index 2, and it is hit with the damage (no attacker, flag 1).

    Finish ends a slot at once: its pieces, the ring and the fireball go
    back to their pools and it is free.

        explosion.Bind(&manager);
        explosion.Start(position, 100.0f, 0.5f, 6.0f, 1, false, 0);
        while (explosion.IsRunning()) { explosion.Update(dt); }

    Main thread only.

===============================================================================
*/
class cExplosion {
public:
    static constexpr int32_t DEBRIS_COUNT = 5;
    static constexpr int32_t OWNER_NONE = 2;
    static constexpr float BLAST_DELAY = 0.1f;          // the front stays at 0 this long
    static constexpr float MIN_LIFETIME = 8.0f;
    static constexpr float SCORCH_LIFETIME = 30.0f;
    static constexpr float SCORCH_FADE = 2.0f;
    static constexpr float FIREBALL_SIZE = 10.0f;       // the pools' models are scaled by radius / their size
    static constexpr float RING_SIZE = 20.0f;
    static constexpr float DEBRIS_FLOOR = 0.3f;
    static constexpr float DEBRIS_RESTING_HEIGHT = 2.3f;
    static constexpr float DEBRIS_GRAVITY = 9.8f;
    static constexpr float DEBRIS_SCALE = 2.0f;
    static constexpr float DEBRIS_SPIN = 3.0f;          // radians a second about the spin axis
    static constexpr float DEBRIS_TENDRIL_RATE = 20.0f;
    static constexpr float DEBRIS_TRAIL_RATE = 0.0f;

    // A piece of burning debris.
    struct cDebris {
        VRDX::PVector3 position;
        VRDX::PVector3 axis;                    // the spin axis, unit length
        VRDX::PVector3 velocity;
        cEffectInstance* effects[2] = {};       // the tendril and the trail
        cModelItem* model = nullptr;
    };

    void Bind(cWeaponManager* manager) { mpManager = manager; }

    void Start(const VRDX::PVector3& position, float damage, float duration, float radius, int32_t chain,
               bool sparesPlayers, int32_t owner);
    void Update(float dt);
    void Finish();
    // Radius, growth, duration, both models and the spares-players flag cleared (the weapon manager's Reset).
    void Reset();
    bool IsRunning() const { return mElapsed < mLifetime; }

    float GetRadius() const { return mRadius; }
    float GetMaximumRadius() const { return mMaximumRadius; }
    float GetDuration() const { return mDuration; }
    float GetElapsed() const { return mElapsed; }
    float GetLifetime() const { return mLifetime; }
    float GetDamage() const { return mDamage; }
    int32_t GetChain() const { return mChain; }
    int32_t GetOwner() const { return mOwner; }
    bool SparesPlayers() const { return mSparesPlayers != 0; }
    bool HasHurt(int32_t player) const { return player >= 0 && player < 2 && mHurt[player] != 0; }
    const VRDX::PVector3& GetPosition() const { return mPosition; }
    const cDebris& GetDebris(int32_t i) const { return mDebris[i]; }
    cModelItem* GetFireball() const { return mpFireball; }
    cModelItem* GetRing() const { return mpRing; }

private:
    cModelPool* ModelPool(int32_t pool) const;
    cEffectPool* EffectPool(int32_t pool) const;
    cStreamedModel* TakeStreamed(int32_t pool, float size);
    void ReturnModel(int32_t pool, cModelItem*& model);
    void StartDebris();
    void UpdateDebris(float dt);
    void ReturnDebris(cDebris& piece);
    void MeasureRadius();
    void HitZombies();
    void HitProps();
    void HitPlayers();
    void FlashBloom();

    cWeaponManager* mpManager = nullptr;
    uint8_t mHurt[2] = {};
    uint8_t mSparesPlayers = 0;
    cDebris mDebris[DEBRIS_COUNT];
    VRDX::PVector3 mPosition;
    float mDamage = 0.0f;
    float mRadius = 0.0f;
    float mGrowth = 0.0f;
    float mDuration = 0.0f;
    float mMaximumRadius = 0.0f;
    float mElapsed = 0.0f;
    float mLifetime = 0.0f;
    int32_t mChain = 0;
    int32_t mOwner = OWNER_NONE;
    cModelItem* mpFireball = nullptr;
    cModelItem* mpRing = nullptr;
};

/*
 * Turns zombie kills into pick-ups and pick-ups into collections. LoadDropConfigs copies each
 * kind's tweakables into a record and a drop mode. OnZombieKilled advances one of two counters,
 * asks ChooseDrop for the kind due and passes it to Spawn, which takes a pool record and starts it
 * with a pointer to that kind's record. Update then ages the pool, frees what has expired and
 * sends what lies within reach through CollectNear. Bind must come before LoadAssets, which is
 * called until it answers true, and Update follows.
 */
#include "game/world/effects/cPickupManager.h"

#include "game/core/level/script/cScriptRecords.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/assets/cEffectPlacement.h"
#include "game/world/effects/cPickupTweakables.h"

using namespace VRDX;

namespace {

// The weapon types in the hand that an ammunition pick-up is refused for: GUN, BASEBALLBAT, PLANK, DYNAMITE,
// BRAINGUN and CRICKETBAT.
constexpr int32_t kPickupNoAmmoTypes[] = {0, 1, 2, 7, 10, 12};
// The dynamiteKind reading that brings REMOTE_LIMIT into play for a Dynamite pick-up and lets the
// other player's dynamite count towards it.
constexpr int32_t kPickupRemoteDynamite = 2;

// Passing here is only the first test: CollectNear still wants a shown best weapon and the
// pick-up's own consent.
bool PickupRefusesAmmo(int32_t type) {
    for (const int32_t refused : kPickupNoAmmoTypes) {
        if (refused == type) {
            return true;
        }
    }
    return false;
}

// A spawn type that is not listed gives a kind that no kill drops. Spawn does not look at the
// mode, so such a kind can still be placed by a spawn point, the queue or SpawnPickup.
int32_t PickupDropMode(int32_t spawnType) {
    switch (spawnType) {
    case PICKUP_SPAWN_NORMAL_KILLS:
        return PICKUP_DROP_NORMAL_KILLS;
    case PICKUP_SPAWN_FIRE_KILLS:
        return PICKUP_DROP_FIRE_KILLS;
    default:
        return PICKUP_DROP_NEVER;
    }
}

// One kind's tweakables, in the record's order; null where the kind has none.
struct cPickupTweakRow {
    // ROWS fills these fields by position and they all have the same type, so a field moved or
    // inserted here without the same change in every row would compile and feed the wrong
    // tweakable.
    cTweakable* spawnType;
    cTweakable* life;
    cTweakable* effectDuration;
    cTweakable* kills;
    cTweakable* radius;
    cTweakable* multiplier;
    cTweakable* health;
    cTweakable* ammo;
    cTweakable* maxAmmo;
    cTweakable* speed;
    cTweakable* maxSpeed;
    cTweakable* timeBonus;
    cTweakable* blastRadius;
};

// Row n serves kind n, with no range check, so the caller must pass 0 to PICKUP_KIND_COUNT - 1.
// The table holds addresses rather than values, and so never goes stale when a tweakable changes.
const cPickupTweakRow& PickupTweakRow(int32_t kind) {
    using namespace tweak;
    static const cPickupTweakRow ROWS[PICKUP_KIND_COUNT] = {
        {&kiMultiplierSpawnType, &kfMultiplierLifeDuration, nullptr, &kiMultiplierZombiesKilledBeforeDrop,
         &kfMultiplierPickupRadius, &kiMultiplierValue, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {&kiHealthSpawnType, &kfHealthLifeDuration, nullptr, &kiHealthZombiesKilledBeforeDrop, &kfHealthPickupRadius,
         nullptr, &kiHealthValue, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {&kiDynamiteSpawnType, &kfDynamiteLifeDuration, nullptr, &kiDynamiteZombiesKilledBeforeDrop,
         &kfDynamitePickupRadius, nullptr, nullptr, &kfDynamiteAmmoValue, nullptr, nullptr, nullptr, nullptr, nullptr},
        {&kiSpeedUpSpawnType, &kfSpeedUpLifeDuration, &kfSpeedUpDurationOfEffect, &kiSpeedUpZombiesKilledBeforeDrop,
         &kfSpeedUpPickupRadius, nullptr, nullptr, nullptr, nullptr, &kfSpeedUpValue, &kfSpeedUpMaxSpeed, nullptr,
         nullptr},
        {&kiAmmoSpawnType, &kfAmmoLifeDuration, nullptr, &kiAmmoZombiesKilledBeforeDrop, &kfAmmoPickupRadius, nullptr,
         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {&kiRampageSpawnType, &kfRampageLifeDuration, &kfRampageDurationOfEffect, &kiRampageZombiesKilledBeforeDrop,
         &kfRampagePickupRadius, nullptr, nullptr, nullptr, nullptr, &kfRampageSpeedUp, nullptr, nullptr, nullptr},
        {&kiTimeBonusSpawnType, &kfTimeBonusLifeDuration, nullptr, &kiTimeBonusZombiesKilledBeforeDrop,
         &kfTimeBonusPickupRadius, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &kfTimeBonusValue, nullptr},
        {&kiDefenceHealthSpawnType, &kfDefenceHealthLifeDuration, nullptr, &kiDefenceHealthZombiesKilledBeforeDrop,
         &kfDefenceHealthPickupRadius, nullptr, &kiDefenceHealthValue, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr},
        {&kiDynUpgradeSpawnType, &kfDynUpgradeLifeDuration, nullptr, &kiDynUpgradeZombiesKilledBeforeDrop,
         &kfDynUpgradePickupRadius, nullptr, nullptr, &kfDynUpgradeAmmoValue, &kfDynUpgradeMaxAmmoValue, nullptr,
         nullptr, nullptr, nullptr},
        {&kiExplosionRadiusSpawnType, &kfExplosionRadiusLifeDuration, nullptr,
         &kiExplosionRadiusZombiesKilledBeforeDrop, &kfExplosionRadiusPickupRadius, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr, &kfExplosionRadiusMultiplierValue},
    };
    return ROWS[kind];
}

// The ammunition by weapon type; PLANK, BRAINGUN and DANCEGUN get none.
const cTweakable* const kPickupAmmoTweakables[cPickupDropConfig::WEAPON_TYPES] = {
    &tweak::kiAmmoPistol,      &tweak::kiAmmoBaseballBat, nullptr,
    &tweak::kiAmmoShotgun,     &tweak::kiAmmoLawnMower,   &tweak::kiAmmoChainsaw,
    &tweak::kiAmmoGatlingGun,  &tweak::kiAmmoDynamite,    &tweak::kiAmmoMachineGun,
    &tweak::kiAmmoFlamethrower, nullptr,                  nullptr,
    &tweak::kiAmmoCricketBat,
};

// Null reads as 0, here and in PickupFloat, so LoadDropConfigs can fill the whole record for every
// kind without asking which fields it has.
int32_t PickupInt(const cTweakable* tweakable) { return tweakable != nullptr ? tweakable->GetInt() : 0; }
float PickupFloat(const cTweakable* tweakable) { return tweakable != nullptr ? tweakable->GetFloat() : 0.0f; }

} // namespace

// The pool's hooks carry this manager so that a record's release comes back to ReleasePickup. The
// ground is only registered here; it gets its roster and level in InstallSpawnPoints.
cPickupManager::cPickupManager() : cSpawnManager(SCRIPT_RECORD_PICKUP), mPickups(cPoolHooks(this)) {
    SetGround(&mGround);
    for (cPickupSpawnPoint& point : mSpawnPoints) {
        point.SetManager(this);
    }
}

// Must run before LoadAssets, which creates the pools bound here and takes its input/output thread
// from the same binding.
void cPickupManager::Bind(const cPickupBinding& binding) {
    mBinding = binding;
    // Both arrays have one pool per kind and can share a loop; the Health foods have their own
    // length and need a separate one.
    for (cModelPool* pools : {mModels, mGlows}) {
        for (int32_t i = 0; i < PICKUP_KIND_COUNT; ++i) {
            pools[i].Bind(binding.models);
        }
    }
    for (cModelPool& pool : mHealthModels) {
        pool.Bind(binding.models);
    }
    for (int32_t i = 0; i < PICKUP_KIND_COUNT; ++i) {
        mSparkles[i].Bind(binding.effects);
        mCollectEffects[i].Bind(binding.effects);
    }
}

// A missing game, a null name or an empty one is passed over in silence, so callers need no test
// of their own.
void cPickupManager::PlaySfx(const char* name) {
    if (mBinding.game != nullptr && name != nullptr && name[0] != '\0') {
        mBinding.game->PlaySfx(name);
    }
}

// ----- Drop records and counters.

void cPickupManager::ClearDropConfigs() {
    for (int32_t kind = 0; kind < PICKUP_KIND_COUNT; ++kind) {
        mConfigs[kind] = cPickupDropConfig();
        // With this mode ChooseDrop matches no kind, so kills drop nothing until LoadDropConfigs
        // has run.
        mDropModes[kind] = PICKUP_DROP_NEVER;
    }
}

// The values are copied, so a tweakable changed during play counts only after the next call, from
// a level load or ResetDrops. Records are refilled in place because Spawn hands out pointers to
// them.
void cPickupManager::LoadDropConfigs() {
    for (int32_t kind = 0; kind < PICKUP_KIND_COUNT; ++kind) {
        const cPickupTweakRow& row = PickupTweakRow(kind);
        cPickupDropConfig& config = mConfigs[kind];
        config.spawnType = PickupInt(row.spawnType);
        config.lifeDuration = PickupFloat(row.life);
        config.effectDuration = PickupFloat(row.effectDuration);
        config.killsBeforeDrop = PickupInt(row.kills);
        config.pickupRadius = PickupFloat(row.radius);
        config.multiplierValue = PickupInt(row.multiplier);
        config.healthValue = PickupInt(row.health);
        config.ammoValue = PickupFloat(row.ammo);
        config.maxAmmoValue = PickupFloat(row.maxAmmo);
        config.speedValue = PickupFloat(row.speed);
        config.maxSpeed = PickupFloat(row.maxSpeed);
        config.timeBonusValue = PickupFloat(row.timeBonus);
        config.blastRadiusValue = PickupFloat(row.blastRadius);
        for (int32_t type = 0; type < cPickupDropConfig::WEAPON_TYPES; ++type) {
            // Only the Ammo kind carries amounts per weapon; type 2, whose entry is null, gets 0
            // even there.
            config.ammoPerWeapon[type] = kind == PICKUP_AMMO ? PickupInt(kPickupAmmoTweakables[type]) : 0;
        }
        mDropModes[kind] = PickupDropMode(config.spawnType);
    }
}

// Progress towards a drop is lost: with a threshold of 10, nine kills before this call count for
// nothing and ten more are needed.
void cPickupManager::ClearPickupCounters() {
    mNormalKills = 0;
    mFireKills = 0;
}

// Drop records and modes are left as they are; ResetDrops or a load renews them.
void cPickupManager::Reset() {
    mPickups.ResetRecords();
    ClearPickupCounters();
    for (cCollectSlot& slot : mCollect) {
        slot = cCollectSlot();
    }
    mCollectIndex = 0;
    for (int32_t& count : mLiveCounts) {
        count = 0;
    }
    // A load that was waiting for its pools starts again from its first state.
    mLoadState = 0;
    for (cModelPool* pools : {mModels, mGlows}) {
        for (int32_t i = 0; i < PICKUP_KIND_COUNT; ++i) {
            pools[i].Reset();
        }
    }
    for (cModelPool& pool : mHealthModels) {
        pool.Reset();
    }
}

// ----- Drops and spawning.

int32_t cPickupManager::ChooseDrop(bool fireKill) const {
    cPropsRole* props = mBinding.roles.props;
    const cPropsState* manager = props != nullptr ? props->GetPropsState() : nullptr;
    // The defended object's health drops only while there is one (and never in versus play, which has none).
    const bool defence = manager != nullptr && manager->defendedPresent != 0 && props->IsPropAlive(manager->defended);
    // The two sorts of kill are kept apart: a fire kill looks only at fire kinds and the fire
    // counter, and never brings a normal drop nearer.
    const int32_t mode = fireKill ? PICKUP_DROP_FIRE_KILLS : PICKUP_DROP_NORMAL_KILLS;
    const int32_t kills = fireKill ? mFireKills : mNormalKills;
    int32_t best = -1;
    int32_t bestEvery = 0;
    for (int32_t kind = 0; kind < PICKUP_KIND_COUNT; ++kind) {
        if ((kind == PICKUP_DEFENCE_HEALTH && !defence) || mDropModes[kind] != mode) {
            continue;
        }
        // A threshold below 1 (a script's 0) counts as 1 rather than dividing by it.
        const int32_t every = mConfigs[kind].killsBeforeDrop < 1 ? 1 : mConfigs[kind].killsBeforeDrop;
        // OnZombieKilled counts before it asks, so the counter starts at 1 here; at 0 every
        // threshold would divide it.
        if (kills % every != 0) {
            continue;
        }
        // The rarest kind due wins. With thresholds 10, 25 and 7 in kind order, kill 50 is divided
        // by 10 and 25, and 25 replaces 10. The strict comparison keeps the earlier kind when two
        // are equal.
        if (best < 0 || every > bestEvery) {
            best = kind;
            bestEvery = every;
        }
    }
    // The exchange follows the choice, so Dynamite drops here even if its own mode or threshold
    // would not have matched. Its own record, life included, applies from here on.
    if (best == PICKUP_DYN_UPGRADE && !tweak::bDynamiteUpgradeEnabled.GetBool()) {
        best = PICKUP_DYNAMITE;
    }
    return best;
}

void cPickupManager::OnZombieKilled(const PVector3& position, bool special, const PVector3& launch) {
    if (special) {
        ++mFireKills;
    } else {
        ++mNormalKills;
    }
    const int32_t kind = ChooseDrop(special);
    // A chosen kind without a life uses up its turn: the kill stays counted and no other due kind
    // takes its place.
    if (kind >= 0 && mConfigs[kind].lifeDuration > 0.0f) {
        (void)Spawn(position, kind, launch);
    }
}

// The height given is ignored and SPAWN_HEIGHT used instead. A bad kind is turned away before a
// record is taken from the pool.
cPoolHandle<cPickup> cPickupManager::Spawn(const PVector3& position, int32_t kind, const PVector3& launch) {
    if (!IsPickupKind(kind)) {
        return cPoolHandle<cPickup>();
    }
    const cPoolHandle<cPickup> handle =
        mPickups.Alloc(&mPickups, PVector3(position.x, cPickup::SPAWN_HEIGHT, position.z), this);
    // A full pool gives a null record; the handle is returned as it is, so callers must test it
    // before use.
    if (handle.record != nullptr) {
        handle.Get()->Start(kind, &mConfigs[kind], launch);
    }
    return handle;
}

// The way in for spawns that come from the spawn-manager head; a zero launch vector stands for no
// throw.
void cPickupManager::OnSpawnEntry(const PVector3& position, int32_t kind) {
    (void)Spawn(position, kind, PVector3(0.0f));
}

// Reached through the pool's release hook. It undoes the record's ties to the level and does not
// free the pool's slot, so code that wants a pick-up gone should go through ReleasePickupByHandle.
bool cPickupManager::ReleasePickup(cPickup& pickup) {
    // The point can serve again. The link is cleared with it, so that a second release of this
    // record cannot free a point that another pick-up holds by then.
    if (pickup.GetSpawnPoint() != nullptr) {
        pickup.GetSpawnPoint()->SetAvailable(true);
        pickup.SetSpawnPoint(nullptr);
    }
    // Out of the level and every handle to it stale; the shadow decal stays with the record, hidden.
    cDecal* shadow = pickup.GetShadowDecal();
    pickup.SetNodeEnabled(false);
    // The qualified name calls cEntity's own Release, whatever cPickup may define under that name.
    pickup.cEntity::Release();
    pickup.ResetTransform();
    // The decal was read before the release and is set back after it, so the record keeps it for
    // its next use.
    pickup.SetShadowDecal(shadow);
    // Read before the models go back, so the count below is taken from the kind the record had
    // while live.
    const int32_t kind = pickup.GetKind();
    pickup.ReleaseModels();
    // The test for more than 0 keeps the count from going negative.
    if (IsPickupKind(kind) && mLiveCounts[kind] > 0) {
        --mLiveCounts[kind];
    }
    if (pickup.IsSparkleOn()) {
        pickup.StopSparkle();
    }
    return true;
}

// A stale handle is ignored, so asking twice for the same pick-up frees it once and cannot hit the
// record's next user.
void cPickupManager::ReleasePickupByHandle(const cPoolHandle<cPickup>& pickup) {
    if (pickup.IsValid()) {
        mPickups.Free(pickup.PackedId());
    }
}

void cPickupManager::SpawnCollectEffect(const PMatrix4& transform, int32_t kind) {
    cCollectSlot& slot = mCollect[mCollectIndex];
    // The slot at the index is the one filled longest ago. Three collections within 0.8 seconds
    // fill all three slots; a fourth in that time shows no effect, and the index waits for the
    // oldest to end.
    if (slot.active != 0 || !IsPickupKind(kind)) {
        return;                                 // a busy slot: no effect, the index stays
    }
    cEffectInstance* instance = mCollectEffects[kind].Take();
    if (instance != nullptr) {
        slot.effectId = COLLECT_EFFECTS[kind];
        slot.instance = instance;
        cEffectPlacement::SetTransform(instance, transform);
        cEffectPlacement::SetEmissionRate(instance, COLLECT_RATE);
        slot.kind = kind;
        slot.age = 0.0f;
        slot.lifetime = COLLECT_LIFETIME;
        slot.active = 1;
    }
    // Wraps from 2 back to 0.
    mCollectIndex = (mCollectIndex + 1) % COLLECT_SLOTS;
}

void cPickupManager::AgeCollectEffects(float dt) {
    for (cCollectSlot& slot : mCollect) {
        if (slot.active == 0) {
            continue;
        }
        slot.age += dt;
        // Strictly greater: with frames of 0.25 seconds the ages run 0.25, 0.5, 0.75, 1.0 and the
        // fourth frame ends the effect.
        if (slot.age > slot.lifetime) {
            if (slot.instance != nullptr && IsPickupKind(slot.kind)) {
                // The instance must go back to its kind's pool before the slot is cleared, since
                // the slot holds the pointer and the kind needed for it.
                mCollectEffects[slot.kind].Release(slot.instance);
            }
            // Clearing also sets active to 0, which opens the slot to SpawnCollectEffect again.
            slot = cCollectSlot();
        }
    }
}

// ----- The frame.

int32_t cPickupManager::CountRemoteDynamite(int32_t slot) {
    // Taken without a null test: Update calls CollectNear, and so this, only when there is a
    // roster.
    cRosterRole& roster = *mBinding.roles.roster;
    cWeaponsRole* weapons = mBinding.roles.weapons;
    const cPropsState* props = mBinding.roles.props != nullptr ? mBinding.roles.props->GetPropsState() : nullptr;
    int32_t count = props != nullptr ? props->remoteCount : 0;
    if (const cPlayerState* player = roster.GetPlayerState(roster.GetPlayer(slot))) {
        // This player's kind is not tested here, because CollectNear asks for the count only after
        // finding that it is the remote one.
        count += (int32_t)player->dynamite;
    }
    // There are two slots, 0 and 1, so 1 - slot is the other player.
    cPlayer* other = roster.GetPlayer(1 - slot);
    cInventoryReading inventory;
    if (other != nullptr && weapons != nullptr) {
        weapons->ReadInventory(roster.GetPlayerState(other)->inventory, inventory);
    }
    if (other != nullptr && weapons != nullptr && inventory.dynamiteKind == kPickupRemoteDynamite) {
        count += (int32_t)roster.GetPlayerState(other)->dynamite;
    }
    return count;
}

void cPickupManager::CollectNear(cPickup& pickup, cPlayer* player, int32_t slot) {
    cRosterRole& roster = *mBinding.roles.roster;
    cWeaponsRole* weapons = mBinding.roles.weapons;
    cInventoryReading inventory;
    if (weapons != nullptr) {
        weapons->ReadInventory(roster.GetPlayerState(player)->inventory, inventory);
    }
    // Matrix and kind are copied before Collect, which may change the pick-up, so the effect
    // appears where it lay and in its kind's look.
    const PMatrix4 at = pickup.GetWorldMatrix();
    const int32_t kind = pickup.GetKind();
    // Ammo has three outcomes: a refused weapon type plays the blocked sound, a successful
    // collection shows the effect, and everything else, such as no shown best weapon, leaves the
    // pick-up with no sound.
    if (kind == PICKUP_AMMO) {
        if (PickupRefusesAmmo(inventory.held.type)) {
            PlaySfx("PickUpBlocked");
        } else if (weapons != nullptr && inventory.bestShown && pickup.Collect(player, slot)) {
            SpawnCollectEffect(at, kind);
        }
        return;
    }
    // The limit blocks at 25 itself: 15 remotes in play, 6 held here and 4 held by the other
    // player are refused, while one fewer passes. DynUpgrade is not held to it.
    if (kind == PICKUP_DYNAMITE && weapons != nullptr && inventory.dynamiteKind == kPickupRemoteDynamite &&
        CountRemoteDynamite(slot) >= REMOTE_LIMIT) {
        PlaySfx("PickUpBlocked");
        return;
    }
    if (pickup.Collect(player, slot)) {
        SpawnCollectEffect(at, kind);
    } else {
        PlaySfx("PickUpBlocked");
    }
}

void cPickupManager::Update(float dt) {
    mPickups.Update(dt);
    // The pick-ups whose life is over go first; then each live player takes what lies within reach.
    mPickups.ForEachLive([this](cPickup& pickup) {
        // Expired records are freed in a pass of their own, so that neither player can still
        // collect one in this frame.
        if (!pickup.IsAlive()) {
            mPickups.Free(cPoolHandle<cPickup>(&pickup, pickup.GetSerial(), pickup.GetHandle().index));
        }
    });
    cRosterRole* roster = mBinding.roles.roster;
    // Slot 0 goes first and so has first claim on a pick-up both players can reach; slot 1 then
    // tests IsCollectable afresh.
    for (int32_t slot = 0; roster != nullptr && slot < 2; ++slot) {
        cPlayer* player = roster->GetPlayer(slot);
        if (player == nullptr) {
            continue;
        }
        const PVector3 where = roster->GetPlayerState(player)->entity->GetPosition();
        mPickups.ForEachLive([&](cPickup& pickup) {
            if (!pickup.IsCollectable() || pickup.GetConfig() == nullptr) {
                return;
            }
            const PVector3 d = pickup.GetPosition() - where;
            const float radius = pickup.GetConfig()->pickupRadius;
            // Squares are compared to spare a root. With a radius of 2, an offset of (1, 1, 1)
            // gives 3 < 4 and collects, while (2, 0, 0) gives 4 and does not. A radius of 0
            // collects nothing.
            if (d.x * d.x + d.y * d.y + d.z * d.z < radius * radius) {
                CollectNear(pickup, player, slot);
            }
        });
    }
    // Runs after the collections, so an effect begun in this frame already ages by dt.
    AgeCollectEffects(dt);
    // Comes last, so a pick-up spawned here is first aged and tested for reach in the next frame.
    UpdateSpawnQueue(dt);
}

// Skips CollectNear altogether: no reach, weapon type or remote limit is tested, and neither
// effect nor sound is started here. A player in neither slot is ignored.
void cPickupManager::Collect(cPickup* pickup, cPlayer* player) {
    cRosterRole* roster = mBinding.roles.roster;
    if (pickup == nullptr || player == nullptr || roster == nullptr) {
        return;
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (roster->GetPlayer(slot) == player) {
            (void)pickup->Collect(player, slot);
            return;
        }
    }
}

// ----- Loading.

void cPickupManager::InstallSpawnPoints(const cScriptNode* root) {
    mGround.Bind(mBinding.roles.roster, cEntity::GetBinding().level);
    // All points are unbound before any is assigned, so none keeps an object from the previous
    // level. They are listed by index, the same number by which level objects name them.
    for (int32_t i = 0; i < SPAWN_POINT_COUNT; ++i) {
        mSpawnPoints[i].Release();
        mSpawnPoints[i].SetAvailable(false);
        (void)SetSpawnPoint(i, &mSpawnPoints[i]);
    }
    const cLevelObject* objects = root != nullptr ? root->GetObjects() : nullptr;
    for (int32_t i = 0; objects != nullptr && i < root->objectCount; ++i) {
        const cLevelObject& object = objects[i];
        // Weapons and pick-ups share the kind; an index outside the table names no point.
        if (object.kind == LEVEL_OBJECT_WEAPON_SPAWN && object.spawnPoint >= 0 &&
            object.spawnPoint < SPAWN_POINT_COUNT) {
            // If two objects name the same point, both are assigned in turn, the later one last.
            mSpawnPoints[object.spawnPoint].Assign(&object);
        }
    }
}

// Call once a frame with the same script until it answers true. A false answer means that pools
// are still being made, and the next call goes on from there.
bool cPickupManager::LoadAssets(const cScriptNode* root) {
    cTkIOThread* io = mBinding.models.ioThread;
    if (mLoadState == 0) {
        // What the last level left (its unload keeps the records as they were) gives its models and sparkle
        // back before the records are forgotten: the pools outlive the level.
        mPickups.ForEachLive([](cPickup& pickup) {
            pickup.ReleaseModels();
            if (pickup.IsSparkleOn()) {
                pickup.StopSparkle();
            }
        });
        // Must follow the loop above, which finds its records through the pool's live marks.
        mPickups.ClearBits();
        // Set to zero by hand to agree with the emptied pool.
        for (int32_t& count : mLiveCounts) {
            count = 0;
        }
        ClearSpawnQueue();
        if (root != nullptr) {
            LoadScript(*root);
        }
        // Kept for InstallSpawnPoints, which may run frames later and reads this pointer rather
        // than the argument, so the script must stay alive until the load is done.
        mpLoadRoot = root;
        ClearDropConfigs();
        LoadDropConfigs();
        for (int32_t kind = 0; kind < PICKUP_KIND_COUNT; ++kind) {
            (void)mGlows[kind].Create(MODELS_PER_POOL, GLOW_ROWS[kind]);
            (void)mSparkles[kind].Create(EFFECTS_PER_POOL, SPARKLE_EFFECTS[kind]);
            (void)mCollectEffects[kind].Create(EFFECTS_PER_POOL, COLLECT_EFFECTS[kind]);
        }
        mLoadState = 1;
    }
    if (mLoadState == 1) {
        // Every kind's pool and Health's five foods are asked for together, so that their jobs run in the same
        // frames (Health has no pool of its own). Without a thread nothing could make a streamed pool: they are
        // passed by.
        bool made = true;
        for (int32_t kind = 0; kind < PICKUP_KIND_COUNT && io != nullptr; ++kind) {
            if (kind != PICKUP_HEALTH && !mModels[kind].CreateAsync(MODELS_PER_POOL, MODEL_ROWS[kind])) {
                // Noted rather than returned at once, so that one unfinished pool does not hold
                // back the requests for those after it.
                made = false;
            }
        }
        for (int32_t variant = 0; variant < cPickup::HEALTH_VARIANTS && io != nullptr; ++variant) {
            if (!mHealthModels[variant].CreateAsync(MODELS_PER_POOL, HEALTH_ROWS[variant])) {
                made = false;
            }
        }
        if (!made) {
            return false;                       // resumes here next frame
        }
        mLoadState = LOAD_DONE_STATE;
    }
    InstallSpawnPoints(mpLoadRoot);
    // Back to the start, so the next call begins a new load. GetLoadState therefore reads 0 both
    // before a load and after it; only the true answer tells that it is done.
    mLoadState = 0;
    return true;
}

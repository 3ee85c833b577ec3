/*
 * Carries a dropped item from its launch to its pick-up or expiry and applies its effect to the
 * player who takes it. Init readies a pool record, Start gives it a kind and a velocity, and
 * Update advances the fall, ageing, scaling and spin. Collect runs Apply and, unless refused, sets
 * flags that make the next Update hand the record back to the manager. Models and sparkle are
 * borrowed from the manager's pools by kind, so mKind and mHealthVariant must stay unchanged while
 * they are held. The spawn point closes itself once the manager has made an item for it.
 */
#include "game/world/effects/cPickup.h"

#include <cmath>

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/services/cEffectInstance.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/core/assets/cEffectPlacement.h"
#include "game/world/effects/cPickupManager.h"

using namespace VRDX;

namespace {

constexpr float kPickupHalfTurn = 3.14159265f;
// Radians in one degree: the angles below are kept in degrees and converted where a matrix or
// cosine needs them, so 90 becomes about 1.5708.
constexpr float kPickupDegrees = kPickupHalfTurn / 180.0f;

// Null without a manager or a bound list; callers test for it and then skip the scene changes.
cRenderList* PickupRenderList(const cPickupManager* manager) {
    return manager != nullptr ? manager->GetBinding().models.renderList : nullptr;
}

} // namespace

// Rows follow the order of ePickupKind, because Collect picks the name with mKind.
const char cPickup::SOUNDS[PICKUP_KIND_COUNT][80] = {
    "PlayerPickupMultiplier",    "PlayerPickupHealth",        "PlayerPickupDynamite",
    "PlayerPickupSpeedup",       "PlayerPickupAmmo",          "PlayerPickupRampage",
    "PlayerPickupTimeBonus",     "PlayerPickupDefenseHealth", "PlayerPickupDynamiteUpdgrade",
    "PlayerPickupExplosionRadius",
};

// ----- Texts.

void cPickup::CopyText(char16_t* out, size_t capacity, const char16_t* text) {
    if (out == nullptr || capacity < 1) {
        return;
    }
    size_t n = 0;
    // Testing n + 1 keeps one unit free for the terminator: a capacity of 4 takes three units of
    // text. A null text skips the loop and leaves an empty string.
    while (text != nullptr && n + 1 < capacity && text[n] != u'\0') {
        out[n] = text[n];
        ++n;
    }
    out[n] = u'\0';
}

void cPickup::FormatCount(char16_t* out, size_t capacity, const char16_t* format, int32_t value) {
    if (out == nullptr || capacity < 1) {
        return;
    }
    // The format is a string table's text: only one %d or %i (and any %%) makes it a format of one number.
    int32_t conversions = 0;
    bool other = false;
    for (size_t i = 0; format != nullptr && format[i] != u'\0'; ++i) {
        if (format[i] != u'%') {
            continue;
        }
        // Reading one unit ahead stays inside the string, since format[i] is not the terminator. A
        // percent sign at the very end sees the terminator here and counts as another conversion,
        // so the text is copied as it stands.
        const char16_t next = format[i + 1];
        if (next == u'%') {
            ++i;
        } else if (next == u'd' || next == u'i') {
            ++conversions;
            ++i;
        } else {
            other = true;
        }
    }
    // A null format has no conversion either, so it leaves through CopyText as an empty text.
    if (conversions != 1 || other) {
        CopyText(out, capacity, format);
        return;
    }
    // The number's digits, least significant first (no minus sign is lost for INT32_MIN: the sign is kept apart).
    char16_t digits[12];
    int32_t count = 0;
    int64_t magnitude = value < 0 ? -(int64_t)value : (int64_t)value;
    // The loop body runs before the test, so 0 still yields one digit. 305 is stored as 5, 0, 3
    // and read from the back below; the largest magnitude, 2147483648, needs 10 of the 12 places.
    do {
        digits[count++] = (char16_t)(u'0' + (int32_t)(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    size_t n = 0;
    // Drops units once the buffer is full but for the terminator, so a long result is cut short
    // and n stays a valid index for the closing zero.
    const auto put = [&](char16_t unit) {
        if (n + 1 < capacity) {
            out[n++] = unit;
        }
    };
    // Only %%, %d and %i can occur here after the check above, so a percent sign that is not
    // doubled is the number, and skipping its second unit cannot pass the terminator.
    for (size_t i = 0; format[i] != u'\0'; ++i) {
        if (format[i] == u'%' && format[i + 1] == u'%') {
            put(u'%');
            ++i;
        } else if (format[i] == u'%') {
            if (value < 0) {
                put(u'-');
            }
            for (int32_t d = count - 1; d >= 0; --d) {
                put(digits[d]);
            }
            ++i;
        } else {
            put(format[i]);
        }
    }
    out[n] = u'\0';
}

// ----- Life.

bool cPickup::Init(uint32_t packedId, const void* pool, const PVector3& position, cPickupManager* manager) {
    // Kept first, because the text lookup below and the later methods reach the game, the pools
    // and the roles through it.
    mpManager = manager;
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    (void)cEntity::Init(pool, self.serial, self.index, position);
    ReadyShadowDecal(position);
    cPickupGameLink* game = manager != nullptr ? manager->GetBinding().game : nullptr;
    // The kind is not known until Start, so the texts of all ten kinds are copied. Without a game
    // link they become empty.
    for (int32_t kind = 0; kind < PICKUP_KIND_COUNT; ++kind) {
        CopyText(mTexts[kind], TEXT_SIZE, game != nullptr ? game->GetText(TEXT_NUMBERS[kind]) : nullptr);
    }
    return true;
}

// Resets what the previous use of this pool record left behind, then takes models and launches.
// The kind must be a valid one: it indexes the manager's counts and pools without a test.
void cPickup::Start(int32_t kind, const cPickupDropConfig* config, const PVector3& launch) {
    SetNodeEnabled(true);
    mpConfig = config;
    mKind = kind;
    mAlive = 1;
    mpCollector = nullptr;
    mCollectorSlot = -1;
    // A spawn point can therefore be attached only after Start has run; setting it earlier would
    // be lost here.
    mpSpawnPoint = nullptr;
    mTimeBonusText[0] = u'\0';
    mpModel = nullptr;
    mpGlowModel = nullptr;
    mpSparkle = nullptr;
    mSparkleOn = 0;
    if (mpManager != nullptr) {
        ++mpManager->mLiveCounts[kind];
        cModelPool* pool = &mpManager->mModels[kind];
        if (kind == PICKUP_HEALTH) {
            // The chosen variant is stored because the model must later be placed with, and pushed
            // back to, the pool it came from.
            mHealthVariant = random15() % HEALTH_VARIANTS;
            pool = &mpManager->mHealthModels[mHealthVariant];
        }
        mpModel = pool->Pop();
        mpGlowModel = mpManager->mGlows[kind].Pop();
        cRenderList* list = PickupRenderList(mpManager);
        // Only the main model enters the scene now. The glow model is held back until Update makes
        // the pick-up collectable.
        if (mpModel != nullptr && list != nullptr && mpModel->GetNode() != nullptr) {
            (void)list->Add(mpModel->GetNode());
        }
    }
    mSpinAngle = 0.0f;
    mGlowAngle = 360.0f;
    mDropTime = 0.0f;
    mAge = 0.0f;
    mScaleTime = 0.0f;
    mExpiring = 0;
    mCollected = 0;
    mCollectable = 0;
    // Has to follow the resets above, as it reads the angles and mScaleTime. With a scale time of
    // 0 the main model starts at a scale of practically nothing.
    PlaceModels();
    if (mpManager != nullptr) {
        mpManager->PlaySfx("PickUpDrop");
    }
    PVector3 ground(launch.x, 0.0f, launch.z);
    const float length2 = ground.x * ground.x + ground.z * ground.z;
    // Keeps a missing direction from being divided by its zero length; such a pick-up simply goes
    // straight up. A launch of (3, 0, 4) has length 5, becomes (0.6, 0, 0.8) and leaves at (2.7,
    // 7.5, 3.6).
    if (length2 >= 1.0f / 4294967296.0f) {
        ground = ground * (1.0f / std::sqrt(length2));
    }
    mVelocity = ground * LAUNCH_SPEED;
    mVelocity.y = LAUNCH_UP;
    // Arms StartSparkle, which does nothing while this is 0.
    mSparklePending = 1;
}

float cPickup::GetModelScale() const {
    // The cosine makes growth quick at first and gentle near full size: scale times of 0, 0.4 and
    // 0.8 give about 0, 0.71 and 1.
    const float f = mScaleTime / SCALE_TIME;
    return std::cos((1.0f - f) * 90.0f * kPickupDegrees);
}

void cPickup::Update(float dt) {
    SyncAttachedNode();
    mDropTime += dt;
    // Collect clears mCollectable, so without the test of mCollected a taken pick-up could have
    // its glow and sparkle started again in its last Update.
    if (mCollectable == 0 && mCollected == 0 && mDropTime > COLLECT_DELAY) {
        mDropTime = 0.0f;
        cRenderList* list = PickupRenderList(mpManager);
        if (mpGlowModel != nullptr && list != nullptr && mpGlowModel->GetNode() != nullptr) {
            (void)list->Add(mpGlowModel->GetNode());
        }
        StartSparkle();
        mCollectable = 1;
    }

    // Falls under gravity and bounces off the floor, moved on the ground plane against the level's shapes.
    PVector3 position = GetPosition();
    const float speed2 = mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z;
    // Movement stops only when the height and the squared speed are both below REST, which for the
    // speed means about 0.03 units a second. A pick-up at the top of its arc is slow but still
    // high, so it keeps falling.
    if (position.y >= REST || speed2 >= REST) {
        mVelocity.y -= GRAVITY * dt;
        const PVector3 target = position + mVelocity * dt;
        cCollisionRole* collision = mpManager != nullptr ? mpManager->GetBinding().roles.collision : nullptr;
        // Without a collision role the target is accepted as it is; the floor test below applies
        // in both cases.
        if (collision != nullptr) {
            (void)collision->SegmentHitsShapes(position, target, MOVER_RADIUS);
        } else {
            position = target;
        }
        if (position.y < 0.0f) {
            // Put back on the floor before the velocity is turned, so the next step starts from a
            // valid height. The damping takes ground speed too: a landing at (4.5, -7.5, 0) leaves
            // at (1.35, 2.25, 0).
            position.y = 0.0f;
            mVelocity.y = -mVelocity.y;
            mVelocity = mVelocity * BOUNCE;
        }
        SetPosition(position);
    }

    // Age starts with collectability, so the delay after the drop does not count against the
    // configured life, and it stands still once the pick-up is taken.
    if (mCollectable != 0) {
        mAge += dt;
    }
    const float life = mpConfig != nullptr ? mpConfig->lifeDuration : 0.0f;
    // Starts the shrinking early enough to finish at the end of life: with a life of 10 it begins
    // once the age passes 9.2. The flag stays set until the next Start.
    if (mExpiring == 0 && mAge > life - SCALE_TIME) {
        mExpiring = 1;
    }
    if (mExpiring != 0) {
        mScaleTime = mScaleTime - dt > 0.0f ? mScaleTime - dt : 0.0f;
    } else if (mScaleTime < SCALE_TIME) {
        mScaleTime = mScaleTime + dt < SCALE_TIME ? mScaleTime + dt : SCALE_TIME;
    }

    // Taken: it goes the frame after, whatever became of the player who took it (one who has left play since
    // would otherwise leave it lying for ever, untakeable, in its slot).
    if (mCollected != 0 && mpManager != nullptr) {
        // The handle is built from the record's current serial and index, so it names this use of
        // the slot. Nothing after the release may touch the members.
        mpManager->ReleasePickupByHandle(cPoolHandle<cPickup>(this, GetSerial(), GetHandle().index));
        return;                                 // this record is free now
    }

    mSpinAngle += SPIN_SPEED * dt;
    if (mSpinAngle > 360.0f) {
        mSpinAngle = 0.0f;
    }
    mGlowAngle -= GLOW_SPEED * dt;
    if (mGlowAngle <= 0.0f) {
        mGlowAngle = 360.0f;
    }
    // Comes after the scale and angle updates so that the models show this frame's values.
    PlaceModels();
    // Expiry is only flagged here; unlike a collected pick-up, an expired one is not released by
    // this method.
    mAlive = mAge <= life ? 1 : 0;

    if (mSparkleOn != 0 && mpSparkle != nullptr) {
        // Taking off half the spread centres the jitter on the pick-up: a scaled draw of 0.5 gives
        // 0.5 x 1.5 - 0.75 = 0. New offsets each frame scatter the emission over the ground around
        // it.
        const float dx = (float)random15() * kRandomScale * SPARKLE_SPREAD - SPARKLE_SPREAD * 0.5f;
        const float dz = (float)random15() * kRandomScale * SPARKLE_SPREAD - SPARKLE_SPREAD * 0.5f;
        cEffectPlacement::SetPosition(mpSparkle, GetPosition() + PVector3(dx, 0.0f, dz));
    }
}

// Rebuilds both transforms from the current position, angles and scale, so nothing accumulates
// from frame to frame. The template matrix must come from the pool that supplied the model, hence
// the health variant.
void cPickup::PlaceModels() {
    if (mpManager == nullptr) {
        return;
    }
    const PVector3 position = GetPosition();
    if (mpModel != nullptr) {
        const cModelPool& pool = mKind == PICKUP_HEALTH ? mpManager->mHealthModels[mHealthVariant]
                                                          : mpManager->mModels[mKind];
        PMatrix4 placed = PMatrix4::multiply(PMatrix4::rotationY(mSpinAngle * kPickupDegrees),
                                             pool.GetTemplateMatrix());
        placed = PMatrix4::multiply(PMatrix4::scale(PVector3(GetModelScale())), placed);
        // Written last: it replaces the translation left by the products, so the model sits
        // exactly at the pick-up whatever offset the template had.
        placed.setCol(3, PVector4::point(position));
        mpModel->SetTransform(PTransform3::fromMatrix4(placed));
        cPickupGameLink* game = mpManager->GetBinding().game;
        const PVector3 light = game != nullptr ? game->GetLightColour(position) : PVector3(1.0f);
        mpModel->SetAmbientColour(light.x, light.y, light.z);
    }
    if (mpGlowModel != nullptr) {
        PMatrix4 placed = PMatrix4::multiply(PMatrix4::rotationY(mGlowAngle * kPickupDegrees),
                                             mpManager->mGlows[mKind].GetTemplateMatrix());
        // The glow stays on the floor under the pick-up while it bounces, and it is not scaled
        // with the main model.
        placed.setCol(3, PVector4::point(PVector3(position.x, 0.0f, position.z)));
        mpGlowModel->SetTransform(PTransform3::fromMatrix4(placed));
    }
}

void cPickup::StartSparkle() {
    if (mSparklePending == 0 || mpManager == nullptr) {
        return;
    }
    cEffectInstance* sparkle = mpManager->mSparkles[mKind].Take();
    if (sparkle != nullptr) {
        mpSparkle = sparkle;
        mSparkleEffectId = cPickupManager::SPARKLE_EFFECTS[mKind];
        PMatrix4 placed = PMatrix4::identity();
        placed.setCol(3, PVector4::point(GetPosition()));
        cEffectPlacement::SetTransform(sparkle, placed);
        cEffectPlacement::SetEmissionRate(sparkle, SPARKLE_RATE);
        mSparkleOn = 1;
    }
    // Cleared even when the pool had no effect to give, so the pick-up goes without a sparkle
    // rather than asking again.
    mSparklePending = 0;
}

void cPickup::StopSparkle() {
    if (mpSparkle != nullptr) {
        // Emission is cut while the instance is still held; after Release it belongs to the pool
        // again.
        cEffectPlacement::SetEmissionRate(mpSparkle, 0.0f);
        if (mpManager != nullptr) {
            mpManager->mSparkles[mKind].Release(mpSparkle);
        }
    }
    mpSparkle = nullptr;
    mSparkleOn = 0;
    // Armed again, so a later StartSparkle can take a new effect.
    mSparklePending = 1;
}

// Collect calls this before the final release does; the cleared pointer makes the second call do
// nothing and keeps the model from being pushed twice.
void cPickup::ReleaseGlow() {
    if (mpGlowModel == nullptr) {
        return;
    }
    cRenderList* list = PickupRenderList(mpManager);
    if (list != nullptr && mpGlowModel->GetNode() != nullptr) {
        list->Remove(mpGlowModel->GetNode());
    }
    if (mpManager != nullptr) {
        (void)mpManager->mGlows[mKind].Push(mpGlowModel);
    }
    mpGlowModel = nullptr;
}

void cPickup::ReleaseModels() {
    if (mpModel != nullptr) {
        cRenderList* list = PickupRenderList(mpManager);
        if (list != nullptr && mpModel->GetNode() != nullptr) {
            // The node leaves the render list before the model returns to its pool, so a pooled
            // model is not left drawn in the scene.
            list->Remove(mpModel->GetNode());
        }
        if (mpManager != nullptr) {
            cModelPool& pool = mKind == PICKUP_HEALTH ? mpManager->mHealthModels[mHealthVariant]
                                                      : mpManager->mModels[mKind];
            (void)pool.Push(mpModel);
        }
        mpModel = nullptr;
    }
    ReleaseGlow();
}

// ----- Collection.

bool cPickup::AddDynamite(cPlayer* player, cWeaponInventory* inventory, bool stepped) {
    const cRoles& roles = mpManager->GetBinding().roles;
    cPlayerState& state = *roles.roster->GetPlayerState(player);
    const float total = state.dynamite + mpConfig->ammoValue;
    // The state keeps the fraction while the inventory gets whole sticks: 2.5 plus 1 is stored as
    // 3.5 and counts as 3. Exactly reaching the capacity is still accepted.
    const int32_t sticks = (int32_t)total;
    cInventoryReading reading;
    if (roles.weapons != nullptr) {
        roles.weapons->ReadInventory(inventory, reading);
    }
    const int32_t capacity = reading.dynamiteMax;
    if (sticks > capacity) {
        return stepped;                         // no room: a step up of the kind still counts
    }
    state.dynamite = total;
    if (roles.weapons != nullptr) {
        roles.weapons->SetDynamiteCount(inventory, sticks);
    }
    return true;
}

// The return value and took differ: false leaves the pick-up lying in the world, while true with
// took false uses it up without a text popup.
bool cPickup::Apply(cPlayer* player, int32_t slot, bool& took) {
    const cRoles& roles = mpManager->GetBinding().roles;
    cRosterRole& roster = *roles.roster;
    cWeaponsRole* weapons = roles.weapons;
    cWeaponInventory* inventory = roster.GetPlayerState(player)->inventory;
    const cPickupDropConfig& config = *mpConfig;
    took = true;
    switch (mKind) {
    case PICKUP_MULTIPLIER:
        took = false;
        return true;
    case PICKUP_HEALTH: {
        cPlayerState& state = *roster.GetPlayerState(player);
        const float health = state.health + (float)config.healthValue;
        state.health = health < MAX_HEALTH ? health : MAX_HEALTH;
        return true;
    }
    case PICKUP_DYNAMITE:
        return AddDynamite(player, inventory, false);
    case PICKUP_SPEED_UP: {
        roster.SetSpeedUpTime(player, config.effectDuration);
        cPlayerState& state = *roster.GetPlayerState(player);
        // Steps add up over several pick-ups: from 1.0 it goes to 1.25, 1.5 and 1.75, then stays
        // there. The duration is set anew even at the ceiling.
        const float factor = state.speedMultiplier + SPEED_STEP;
        state.speedMultiplier = factor < MAX_SPEED_FACTOR ? factor : MAX_SPEED_FACTOR;
        return true;
    }
    case PICKUP_AMMO: {
        cInventoryReading reading;
        if (weapons != nullptr) {
            weapons->ReadInventory(inventory, reading);
        }
        const int32_t type = reading.held.type;
        // Guards the index into ammoPerWeapon, which has entries 0 to 12.
        if (type < 0 || type >= cPickupDropConfig::WEAPON_TYPES) {
            took = false;                       // nothing in the hand: taken without effect
            return true;
        }
        roster.AddAmmo(player, config.ammoPerWeapon[type]);
        return true;
    }
    case PICKUP_RAMPAGE:
        roster.SetPowerUpEffect(player, true, config.effectDuration);
        return true;
    case PICKUP_TIME_BONUS: {
        float seconds = config.timeBonusValue;
        cPickupGameLink* game = mpManager->GetBinding().game;
        if (game != nullptr) {
            game->SendSessionMessage(cSessionMessage::Make<cSessionMessages::MSG_ADD_PLAY_TIME>(seconds));
        }
        // Must be filled before Collect sends the popup, which uses this text for the time bonus.
        // The seconds are cut to a whole number, so 12.9 shows as 12, while the message carries
        // the full value.
        FormatCount(mTimeBonusText, TEXT_SIZE, mTexts[PICKUP_TIME_BONUS], (int32_t)config.timeBonusValue);
        return true;
    }
    case PICKUP_DEFENCE_HEALTH: {
        cPropsRole* props = roles.props;
        const cPropsState* manager = props != nullptr ? props->GetPropsState() : nullptr;
        const cPoolHandle<cProp> defence = manager != nullptr ? manager->defended : cPoolHandle<cProp>();
        // With no living prop to defend, the pick-up is still used up, but no text appears.
        if (props == nullptr || !props->IsPropAlive(defence)) {
            took = false;
            return true;
        }
        // Health is raised only while there is some, capped at the full health.
        cPropState& defended = *props->GetPropState(defence);
        if (defended.health > 0.0f) {
            const float health = defended.health + (float)config.healthValue;
            defended.health = health > defended.maxHealth ? defended.maxHealth : health;
        }
        return true;
    }
    case PICKUP_DYN_UPGRADE: {
        bool stepped = false;
        if (weapons != nullptr) {
            cInventoryReading reading;
            weapons->ReadInventory(inventory, reading);
            const int32_t next = reading.dynamiteKind + 1;
            // A kind of 1 steps to 2; at 2 the next would be 3, so no step is made and the result
            // depends on whether the sticks fit. AddDynamite reads the inventory afresh, after the
            // change of kind.
            if (next <= DYNAMITE_KIND_MAX) {
                weapons->SetDynamiteKind(inventory, next);
                stepped = true;
            }
        }
        return AddDynamite(player, inventory, stepped);
    }
    case PICKUP_EXPLOSION_RADIUS:
        if (cWeaponsState* blasts = weapons != nullptr ? weapons->GetWeaponsState() : nullptr;
            blasts != nullptr && (slot == 0 || slot == 1)) {
            const float radius = blasts->blastRadius[slot] + config.blastRadiusValue;
            const float ceiling = tweak::fMaxBlastRadius.GetFloat();
            blasts->blastRadius[slot] = radius < ceiling ? radius : ceiling;
        }
        return true;
    default:
        took = false;
        return true;
    }
}

// Apply runs before any flag changes, so a refused pick-up stays as it was and can be tried again.
// The collectable flag is not tested here; callers have to look at it first.
bool cPickup::Collect(cPlayer* player, int32_t slot) {
    if (mCollected != 0 || player == nullptr || mpManager == nullptr || mpConfig == nullptr ||
        mpManager->GetBinding().roles.roster == nullptr) {
        return false;
    }
    bool took = false;
    if (!Apply(player, slot, took)) {
        return false;
    }
    cPickupGameLink* game = mpManager->GetBinding().game;
    if (took && mKind != PICKUP_MULTIPLIER && game != nullptr) {
        const PVector3 at = GetPosition();
        // The time bonus shows its formatted text, because its entry in mTexts is still the raw
        // format.
        const cTextPopupRecord record = {at.x, at.y, at.z, slot,
                                               mKind == PICKUP_TIME_BONUS ? mTimeBonusText : mTexts[mKind]};
        game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_TEXT_POPUP>(record));
    }
    // Blocks a second Collect and tells the next Update to release the record. The main model
    // stays in the scene until then, whereas the glow goes at once.
    mCollected = 1;
    mpCollector = player;
    mCollectorSlot = slot;
    mCollectable = 0;
    ReleaseGlow();
    mpManager->PlaySfx("PickUpPickUp");
    mpManager->PlaySfx(SOUNDS[mKind]);
    return true;
}

// ----- The spawn point.

void cPickupSpawnPoint::Assign(const cLevelObject* record) {
    cSpawnPoint::Assign(record);
    // Binding to a level object opens the point again, whatever state an earlier use left it in.
    mAvailable = 1;
}

bool cPickupSpawnPoint::Spawn(const cSpawnRecord& record) {
    if (mpManager == nullptr || mpRecord == nullptr || mAvailable == 0 || !IsPickupKind(record.pickupKind)) {
        return false;
    }
    // Drawn before the limit is tested, so random numbers are used up even when the kind already
    // has its ten live pick-ups.
    const PVector3 at = RandomPointInCell(mpManager->GetGridOrigin());
    if (mpManager->GetLiveCount(record.pickupKind) >= MAX_LIVE_PER_KIND) {
        return false;
    }
    // The zero launch has no ground direction, so the pick-up hops straight up and lands in its
    // cell.
    const cPoolHandle<cPickup> made = mpManager->Spawn(at, record.pickupKind, PVector3(0.0f));
    // If the manager makes none, the point stays available and a later record can try again.
    if (made.record != nullptr) {
        made.Get()->SetSpawnPoint(this);
        mAvailable = 0;
    }
    return false;
}

/*
 * Turns the time a weapon has been firing into projectiles. Fire is called with the frame's time
 * step: it counts the shots due, builds the ray or fan of rays, launches each shot with the flight
 * time it has already had, and then pays for them in charge. The accumulator and the previous aim
 * carry over between frames, so the rate holds at any frame length and shots fall between the old
 * and the new aim. Both are read by the launch loop and may only be updated after it.
 */
#include <cmath>

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponHolder.h"

using VRDX::PMatrix4;
using VRDX::PNode;
using VRDX::PTransform3;
using VRDX::PVector3;
using VRDX::PVector4;

namespace {

// Lengthens the record's range in Fire for the mode that both shoots and sweeps: a range of 2
// becomes 3.
constexpr float FIRE_MOWER_RANGE_FACTOR = 1.5f;
constexpr float FIRE_RIGHT_ANGLE = 1.5707964f;
// A frame never fires more shots than the projectile pool holds.
constexpr int32_t FIRE_MOST_SHOTS = 512;

PVector3 FireColumn(const PMatrix4& matrix, int i) {
    const PVector4 column = matrix.getCol(i);
    return PVector3(column.x, column.y, column.z);
}

// v turned about the vertical axis by angle radians, flat and normalised.
PVector3 FireTurned(const PVector3& v, float angle) {
    PVector3 turned = PTransform3::rotationY(angle).transformVector(v);
    turned.y = 0.0f;
    // A vector that pointed straight up or down has no length left once flattened; it stays zero
    // instead of being divided by zero.
    if (turned.lengthSquared() > 0.0f) {
        turned.normalizeInPlace();
    }
    return turned;
}

// Both pointers are set or both are null, so Fire tests only strength before it reads the two.
struct cFireShake {
    const cTweakable* strength;
    const cTweakable* time;
};

// The pad shake of a shot by type; none for types that do not shake.
cFireShake FireShakeOf(int32_t type) {
    switch (type) {
    case cWeaponTypeInfo::TYPE_GUN:
        return {&tweak::fGunShotRumbleIntensity, &tweak::fGunShotRumbleTime};
    case cWeaponTypeInfo::TYPE_SHOTGUN:
        return {&tweak::fShotgunShotRumbleIntensity, &tweak::fShotgunShotRumbleTime};
    case cWeaponTypeInfo::TYPE_GATLINGUN:
        return {&tweak::fGatlinGunShotRumbleIntensity, &tweak::fGatlinGunShotRumbleTime};
    case cWeaponTypeInfo::TYPE_MACHINEGUN:
        return {&tweak::fUziShotRumbleIntensity, &tweak::fUziShotRumbleTime};
    default:
        return {nullptr, nullptr};
    }
}

} // namespace

// Adds the frame to the accumulator and returns the whole shots in it; the caller takes them off
// again afterwards. At rate 10, with 0.05 s left over and a dt of 0.2, 0.25 * 10 = 2.5 gives 2
// shots. The rate must be above 0, which Fire makes sure of before the call.
int32_t cWeapon::CountShots(float& accumulator, float dt, float rate, bool hasPreviousAim) {
    accumulator += dt;
    const float shots = accumulator * rate;
    int32_t n = 0;
    // The cap is tested as a float, before the conversion, because a float too large for int32_t
    // has no defined result. Time beyond the cap stays in the accumulator for later frames.
    if (shots >= (float)FIRE_MOST_SHOTS) {
        n = FIRE_MOST_SHOTS;
    } else if (shots >= 1.0f) {
        n = (int32_t)shots;
    }
    // The accumulator is set to exactly one shot's time, so that Fire's later subtraction brings
    // it to about zero and not below.
    if (!hasPreviousAim && n == 0) {
        n = 1;
        accumulator = 1.0f / rate;
    }
    return n;
}

// The spread is a half arc: the fan starts at -spread and steps by 2 * spread / count. With spread
// 0.3 and count 6 the step is 0.1 and the rays lie at -0.3, -0.2 and so on up to 0.2. The step
// comes from count even when capacity cuts the number made, so a cut fan keeps its spacing and
// loses its last rays.
int32_t cWeapon::MakeRays(const PVector3& aim, float spread, int32_t count, PVector3* rays, int32_t capacity) {
    if (capacity < 1) {
        return 0;
    }
    // Written as a negated test so that a NaN spread also gives the single ray. That ray is the
    // aim as it stands, while fan rays are flattened.
    if (!(spread > 0.0f) || count < 1) {
        rays[0] = aim;
        return 1;
    }
    const int32_t made = count < capacity ? count : capacity;
    const float step = 2.0f * spread / (float)count;
    rays[0] = FireTurned(aim, -spread);
    for (int32_t i = 1; i < made; ++i) {
        rays[i] = FireTurned(rays[i - 1], step);
    }
    return made;
}

// Shot 0 is the newest and flies along the current aim; higher s leans towards the previous one.
// With n = 4, shot 3 has w = 0.75, three quarters previous aim. A single shot has w = 1 and takes
// the previous aim whole.
PVector3 cWeapon::BlendAim(const PVector3& aim, const PVector3& previous, int32_t s, int32_t n) {
    const float w = n > 1 ? (float)s / (float)n : 1.0f;
    PVector3 blended = aim * (1.0f - w) + previous * w;
    if (blended.lengthSquared() > 0.0f) {
        blended.normalizeInPlace();
    }
    return blended;
}

// Rounding can push the dot of two unit vectors just past 1, where acos gives NaN and the
// comparison would fail for an unchanged aim; hence the clamp.
bool cWeapon::KeepsAim(const PVector3& previous, const PVector3& aim) {
    float cosine = dot(previous, aim);
    cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
    return std::acos(cosine) < FIRE_RIGHT_ANGLE;
}

// Three cases: a type without a muzzle bone fires from the hand bone itself; a missing node, or a
// caller asking for the hand, gives a point HAND_OFFSET above the hand and as far back along the
// bone's third axis; otherwise the muzzle node's world position is used.
PVector3 cWeapon::MuzzlePoint(bool fromHand) const {
    const PMatrix4 bone = GetHolderBoneMatrix();
    const PVector3 hand = FireColumn(bone, 3);
    const int32_t muzzle = Row().muzzleBone;
    if (muzzle == -1) {
        return hand;
    }
    const PNode* node = mpModel != nullptr ? mpModel->GetNamedNode(muzzle) : nullptr;
    if (node == nullptr || fromHand) {
        return hand + PVector3(0.0f, HAND_OFFSET, 0.0f) - FireColumn(bone, 2) * HAND_OFFSET;
    }
    return FireColumn(node->getWorldMatrix(), 3);
}

void cWeapon::LaunchShot(const PVector3& origin, const PVector3& direction, float range, float t) {
    const cRoles* roles = Roles();
    if (roles == nullptr || roles->projectiles == nullptr || mpRecord == nullptr) {
        return;
    }
    cProjectileShot shot;
    shot.kind = Row().shotKind;
    shot.owner = mpHolderPlayer;
    shot.position = origin;
    shot.direction = direction;
    shot.range = range;
    shot.speed = mpRecord->shotSpeed;
    shot.muzzleRadius = mpRecord->muzzleRadius;
    shot.radiusGrowth = mpRecord->radiusGrowth;
    // Contacts of this shot come back to this weapon's OnContact, which reads the damage from the
    // same record.
    shot.handler = this;
    shot.step = t;
    // A full pool launches nothing; the frame's count and charge stand all the same.
    (void)roles->projectiles->LaunchProjectile(shot);
}

void cWeapon::Fire(float dt, bool fromHand) {
    if (mpRecord == nullptr) {
        return;
    }
    const cWeaponTypeInfo& row = Row();
    const float rangeFactor = row.fireMode == cWeaponTypeInfo::FIRE_GUN_AND_MELEE ? FIRE_MOWER_RANGE_FACTOR : 1.0f;
    const float rate = mpRecord->rateOfFire;
    // Also turns away a NaN rate. The divisions by rate in CountShots and below depend on it.
    if (!(rate > 0.0f)) {
        return;
    }
    const PVector3 muzzle = MuzzlePoint(fromHand);

    // The frame's shots; the first frame of a burst fires one at once.
    const int32_t n = CountShots(mShotAccumulator, dt, rate, mHasPreviousAim != 0);

    cWeaponGameLink* game = Game();
    if (n >= 1) {
        // Flash, sound and shake start once per frame, however many shots are due.
        StartMuzzleFlash();
        if (mType == cWeaponTypeInfo::TYPE_GUN && game != nullptr) {
            game->PlaySfx("GunFire");
        }
        const cFireShake shake = FireShakeOf(mType);
        if (shake.strength != nullptr) {
            Rumble(mRumble, shake.strength->GetFloat(), shake.time->GetFloat());
        }
    }

    const PVector3 aim = HolderForward();
    PVector3 rays[MAX_RAYS];
    const int32_t rayCount = MakeRays(aim, mpRecord->spread, mpRecord->shotsPerVolley, rays, MAX_RAYS);

    // After a turn of a right angle or more the old aim is dropped, as blending would send shots
    // into directions between the two that were never aimed at.
    if (mHasPreviousAim != 0 && n >= 1) {
        mHasPreviousAim = KeepsAim(mPreviousAim, aim) ? 1 : 0;
    }

    const float range = mpRecord->range * rangeFactor;
    const bool timed = std::fabs(rate) > TINY_RATE;
    for (int32_t s = 0; s < n; ++s) {
        // With rate 10, dt 0.2 and 0.25 s accumulated, n is 2: shot 0 gets 0.25 - 0.2 - 0.2 =
        // -0.15 and shot 1 gets -0.05. Once the projectiles' update adds 0.2 they have flown 0.05
        // s and 0.15 s, so the later index is the older shot.
        const int32_t remaining = n - s;
        // The shot's flight time by the end of the frame, less the frame the projectiles' update adds.
        const float t = mShotAccumulator - (timed ? (float)remaining / rate : 0.0f) - dt;
        if (mHasPreviousAim == 0 || rayCount > 1) {
            for (int32_t r = 0; r < rayCount; ++r) {
                LaunchShot(muzzle, rays[r], range, t);
            }
        } else {
            LaunchShot(muzzle, BlendAim(aim, mPreviousAim, s, n), range, t);
        }
    }

    if (timed) {
        // The fraction of a shot left over, 0.05 s in the example above, counts towards the next
        // frame.
        mShotAccumulator -= (float)n / rate;
    }
    mHasPreviousAim = 1;
    mPreviousAim = aim;

    // An unlimited charge of -1 fails the test and is left alone. Drain goes by shots, not rays,
    // so a whole fan costs one chargePerShot. The clamp matters because a charge of 2 less 3 would
    // otherwise become -1 and read as unlimited.
    if (mpHolder != nullptr && !HolderInRampage() && mCharge > 0.0f) {
        mCharge -= mpRecord->chargePerShot * (float)n;
        if (mCharge < 0.0f) {
            mCharge = 0.0f;
        }
    }
}

void cWeapon::StartMuzzleFlash() {
    const cRoles* roles = Roles();
    if (roles == nullptr || roles->effects == nullptr) {
        return;
    }
    switch (mType) {
    case cWeaponTypeInfo::TYPE_SHOTGUN:
        (void)roles->effects->Start(&mEffects, EFFECT_MUZZLE_SMOKE, PVector3(10.3f, 0.01f, 100.0f),
                                    BONE_SHOTGUN_SMOKE, nullptr, PVector3(0.0f), false, 0.0f);
        break;
    case cWeaponTypeInfo::TYPE_GATLINGUN: {
        const PVector3 forward = HolderForward();
        (void)roles->effects->Start(&mEffects, EFFECT_MUZZLE_SMOKE, PVector3(0.3f, 0.01f, 100.0f),
                                    BONE_GATLINGUN_SMOKE, &forward, forward, false, 0.0f);
        break;
    }
    case cWeaponTypeInfo::TYPE_MACHINEGUN:
        (void)roles->effects->Start(&mEffects, EFFECT_MUZZLE_SMOKE, PVector3(0.3f, 0.01f, 100.0f), BONE_UZI_MUZZLE,
                                    nullptr, PVector3(0.0f), false, 0.0f);
        break;
    default:
        break;
    }
}

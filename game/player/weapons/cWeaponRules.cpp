/*
 * Answers questions about a weapon's charge, chain timing and attack sound purely from the
 * arguments, keeping no state between calls. The timing and sound answers share one bounds test on
 * the attack number, made before a per-attack array is read. Playing a sound goes through the name
 * lookup, so both agree on when an attack is silent.
 */
#include "game/player/weapons/cWeaponRules.h"

#include <cstdint>

#include "game/player/weapons/cWeaponTypeInfo.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"

namespace {

bool IsWeaponAttack(const cWeaponTypeInfo& row, int32_t attack) {
    return attack >= 0 && attack < row.attackCount;
}

} // namespace

int32_t GetWeaponChargeCount(float charge) {
    if (charge < 0.0f) {
        return -1;
    }
    const float units = charge + 0.99f;
    // NaN alone differs from itself; it got past the negative test because comparisons with it are
    // false, and converting it to an integer is undefined.
    if (!(units == units)) {
        return 0;
    }
    // 2^31 is the first float past the int range; converting it or more is undefined.
    if (units >= 2147483648.0f) {
        return INT32_MAX;
    }
    return (int32_t)units;
}

bool CanWeaponChainAttack(const cWeaponTypeInfo& row, int32_t attack, float time) {
    if (row.chainStarts == nullptr) {
        if (row.chainEnds == nullptr) {
            return row.chainTimes != nullptr;
        }
        // With the bats' ends of 0.4 and 0.3, a time of 0.35 passes for attack 0 and fails for
        // attack 1.
        return IsWeaponAttack(row, attack) && time <= row.chainEnds[attack];
    }
    if (!IsWeaponAttack(row, attack)) {
        return false;
    }
    if (row.chainEnds == nullptr) {
        return time >= row.chainStarts[attack];
    }
    return time >= row.chainStarts[attack] && row.chainTimes != nullptr && time <= row.chainTimes[attack];
}

bool IsWeaponLatePress(const cWeaponTypeInfo& row, int32_t attack, float time) {
    if (row.latePress == 0 || row.chainTimes == nullptr || !IsWeaponAttack(row, attack)) {
        return false;
    }
    return time >= row.chainTimes[attack];
}

const char* GetWeaponAttackSound(const cWeaponTypeInfo& row, int32_t attack) {
    if (row.attackSounds == nullptr || !IsWeaponAttack(row, attack)) {
        return nullptr;
    }
    const char* name = row.attackSounds[attack];
    return name != nullptr && name[0] != 0 ? name : nullptr;
}

cTkSoundHandle PlayWeaponAttackSound(const cWeaponTypeInfo& row, int32_t attack, cTkSoundManager& sound) {
    const char* name = GetWeaponAttackSound(row, attack);
    return name != nullptr ? sound.PlaySfx(name) : cTkSoundHandle();
}

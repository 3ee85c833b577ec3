#pragma once

#include <cstdint>

#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

struct cWeaponTypeInfo;
class cTkSoundManager;

/*
===============================================================================

    Weapon rules

    The small answers a weapon gives from its table row (cWeaponTypeInfo)
    and its charge, as free functions so that the weapon entity forwards
    to them and tests ask them directly.

    Charge count: the charge in whole units, -1 for unlimited (any charge
    below 0), else the charge plus 0.99 truncated toward zero, so 0 stays
    0 and any positive fraction counts as a unit (4.7 counts 5). A charge
    too large for 32 bits counts INT32_MAX; NaN counts 0.

    Chain test, for attack a at time t (seconds since the attack began),
    with A the row's chain window starts, B its chain window ends and C
    its chain times:

        A empty, B empty:   whether C is present (GUN: always)
        A empty, B set:     t <= B[a]            (the bats: 0.4 s, 0.3 s)
        A set,   B empty:   t >= A[a]
        A set,   B set:     t >= A[a] and t <= C[a]

    Late-press test: with the row's late-press flag set, t >= C[a]; else
    false (and false when the row has no chain times).

    An attack number outside 0 to attackCount - 1 answers false, or no
    sound, wherever the answer would read a per-attack array.

        int32_t units = GetWeaponChargeCount(weapon.charge);
        bool next = CanWeaponChainAttack(*row, 0, 0.35f);
        PlayWeaponAttackSound(*row, 1, sound);

===============================================================================
*/
int32_t GetWeaponChargeCount(float charge);
bool CanWeaponChainAttack(const cWeaponTypeInfo& row, int32_t attack, float time);
bool IsWeaponLatePress(const cWeaponTypeInfo& row, int32_t attack, float time);
// The row's sound event for the attack; null when it has none.
const char* GetWeaponAttackSound(const cWeaponTypeInfo& row, int32_t attack);
// Plays that sound as an effect when there is one; the handle of the playing sound, invalid when none plays.
cTkSoundHandle PlayWeaponAttackSound(const cWeaponTypeInfo& row, int32_t attack, cTkSoundManager& sound);

/*
 * Keeps a player's weapons packed at the front of a fixed array and separates choosing from
 * showing: a selection writes just the pending index, and the current index follows when
 * ApplyPending runs while enabled. The pointers are borrowed; nothing here deletes a weapon.
 */
#include "game/player/cWeaponInventory.h"

#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

void cWeaponInventory::Reset() {
    for (cWeapon*& weapon : mWeapons) {
        weapon = nullptr;
    }
    mPending = 0;
    mCurrent = 0;
    mCount = 0;
    mEnabled = 0;
    mSwitchRequested = 0;
}

cWeapon* cWeaponInventory::GetHeldWeapon() const {
    // SetPending stores an index unchecked and ApplyPending copies it, so the range is tested here
    // before the array is read.
    return mCount >= 1 && mEnabled != 0 && mCurrent >= 0 && mCurrent < mCount ? mWeapons[mCurrent] : nullptr;
}

bool cWeaponInventory::HasUsableWeapon() const {
    const cWeapon* weapon = GetHeldWeapon();
    return weapon != nullptr && weapon->HasCharge();
}

void cWeaponInventory::SetEnabled(bool on) {
    // Set before the call below, because ApplyPending returns early while disabled.
    mEnabled = on ? 1 : 0;
    if (on) {
        ApplyPending();
    }
}

bool cWeaponInventory::Add(cWeapon* weapon) {
    if (weapon == nullptr || mCount >= CAPACITY) {
        return false;
    }
    mWeapons[mCount++] = weapon;
    return true;
}

void cWeaponInventory::ApplyPending() {
    if (mEnabled == 0) {
        return;
    }
    mCurrent = mPending;
}

int32_t cWeaponInventory::FindBestOfClass(int32_t inventoryClass) const {
    const cDefaultWeapons defaults;
    const int32_t defaultType = defaults.GetType(inventoryClass);
    int32_t best = -1;
    // With usable entries default, A, B, default, best goes 0, 1, 2 and the last default is
    // skipped: the result is 2.
    for (int32_t i = 0; i < mCount; ++i) {
        const cWeapon* weapon = mWeapons[i];
        const cWeaponTypeInfo* row = weapon != nullptr ? cWeaponTypeInfo::FromType(weapon->GetType()) : nullptr;
        if (row == nullptr || row->inventoryClass != inventoryClass || !weapon->HasCharge()) {
            continue;
        }
        // A weapon of the class's default type only while nothing else was chosen.
        if (weapon->GetType() != defaultType || best < 0) {
            best = i;
        }
    }
    return best;
}

void cWeaponInventory::SelectWeaponOfClass(int32_t inventoryClass) {
    const int32_t best = FindBestOfClass(inventoryClass);
    if (best < 0) {
        return;
    }
    mPending = best;
    mSwitchRequested = 1;
}

#pragma once

#include <cstdint>

class cWeapon;

/*
===============================================================================

    cWeaponInventory

    A player's weapon list, as far as the player record reads it so far:
    how many weapons it holds, the current index and whether it is
    enabled. The weapons themselves, their charges and the dynamite
    holder come with the weapon subsystem, which completes this record in
    place.

        cWeapon* weapon = inventory.GetCurrentWeapon();     // null: none usable

===============================================================================
*/
class cWeaponInventory {
public:
    void Reset() {
        mCount = 0;
        mCurrent = 0;
        mEnabled = 1;
    }
    // The weapon at the current index while the list holds one and is enabled; null otherwise.
    cWeapon* GetCurrentWeapon() const { return nullptr; }
    // A usable current weapon: count at least 1, enabled, and the current slot holds one.
    bool HasUsableWeapon() const { return mCount >= 1 && mEnabled != 0 && GetCurrentWeapon() != nullptr; }
    int32_t GetCount() const { return mCount; }
    bool IsEnabled() const { return mEnabled != 0; }

private:
    int32_t mCount = 0;
    int32_t mCurrent = 0;
    uint8_t mEnabled = 1;
};

#pragma once

#include <cstdint>

class cPlayer;
class cWeapon;

/*
===============================================================================

    cWeaponInventory

    A player's weapon list: up to 15 weapons of which the first count are
    held, the index shown now (current) and the one to be shown next
    (pending), and whether any is shown at all (enabled). The weapon shown
    in the hand, the held weapon, is the entry at current while the list
    holds one and is enabled; none otherwise.

    The body switches weapons through it: SelectWeaponOfClass picks the
    best usable weapon of an inventory class (0 primary, 1 secondary,
    2 throwable) as pending and raises the switch-requested byte, which
    asks the body for an immediate switch (no put-away); ApplyPending
    makes pending current while enabled.

    Best of a class: the last usable weapon of the class that is not the
    class's default type (cDefaultWeapons: SHOTGUN, PLANK) wins; the
    default type only while nothing else qualifies. Nothing qualifies:
    nothing changes.

    The pick-ups, charges and the hand dynamite come with the weapon
    subsystem, which completes this record in place.

        inventory.Reset();
        inventory.Add(&shotgun);                // tests and the start weapons
        inventory.SelectWeaponOfClass(1);       // pending: the best secondary
        if (inventory.IsSwitchRequested()) { inventory.ApplyPending(); inventory.ClearSwitchRequest(); }
        cWeapon* weapon = inventory.GetHeldWeapon();    // null: none

===============================================================================
*/
class cWeaponInventory {
public:
    static constexpr int32_t CAPACITY = 15;

    void Reset();

    // The held weapon: the entry at current while count >= 1 and enabled; null otherwise.
    cWeapon* GetHeldWeapon() const;
    cWeapon* GetCurrentWeapon() const { return GetHeldWeapon(); }
    // A held weapon that is usable (charge above 0 or unlimited).
    bool HasUsableWeapon() const;
    cWeapon* GetWeapon(int32_t i) const { return i >= 0 && i < mCount ? mWeapons[i] : nullptr; }

    int32_t GetCount() const { return mCount; }
    int32_t GetCurrent() const { return mCurrent; }
    int32_t GetPending() const { return mPending; }
    void SetPending(int32_t pending) { mPending = pending; }
    bool IsEnabled() const { return mEnabled != 0; }
    // Turning it on applies the pending weapon.
    void SetEnabled(bool on);
    // The immediate-switch flag: a new pending weapon was chosen for a switch.
    bool IsSwitchRequested() const { return mSwitchRequested != 0; }
    void ClearSwitchRequest() { mSwitchRequested = 0; }

    // Appends a weapon (false when the list is full or the weapon is null).
    bool Add(cWeapon* weapon);
    // While enabled: current = pending.
    void ApplyPending();
    // pending = the best usable weapon of the class, switch requested; nothing when none qualifies.
    void SelectWeaponOfClass(int32_t inventoryClass);
    // The index of the best usable weapon of the class, -1 when none qualifies.
    int32_t FindBestOfClass(int32_t inventoryClass) const;

private:
    cWeapon* mWeapons[CAPACITY] = {};
    int32_t mPending = 0;
    int32_t mCurrent = 0;
    int32_t mCount = 0;
    uint8_t mEnabled = 0;
    cPlayer* mpOwner = nullptr;
    uint8_t mSwitchRequested = 0;
};

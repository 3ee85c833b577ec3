#pragma once

#include <cstdint>

#include "heaps/cPoolHandle.h"

class cPlayerBodyOwner;
class cWeapon;
class cWeaponHolder;
class cWeaponManager;
struct cDefaultWeapons;

/*
===============================================================================

    cWeaponInventory

    A player's weapon list: up to 15 weapons of which the first count are
    held, the index shown now (current) and the one to be shown next
    (pending), whether any is shown at all (enabled), and the hand
    dynamite: a DYNAMITE weapon of its own, outside the list, shown in the
    hand with a burning fuse while the player dies. The weapon shown in
    the hand, the held weapon, is the entry at current while the list
    holds one and is enabled; none otherwise.

    Weapons come from the weapon manager the inventory was given at the
    player's spawn (ResetDynamiteHolder): it makes the hand dynamite, takes
    back weapons merged into held ones and keeps the two default types
    (cDefaultWeapons: the fallback weapons of classes 0 and 1, never
    emptied). Without a manager the defaults are SHOTGUN and PLANK and a
    merged weapon is only released.

    A weapon is usable while its charge is above 0 or exactly -1
    (unlimited). Classes: 0 primary, 1 secondary, 2 throwable.

    Best of a class: the last usable weapon of the class that is not the
    class's default type wins; the default type only while nothing else
    qualifies.

    Adding a weapon (AddWeapon, a pick-up):
      - every held weapon of another type that is not a default type and
        is of the new weapon's class is emptied: at most one non-default
        weapon of a class keeps charge;
      - a held weapon of the same type takes the new one's charge (whole
        units, the -1 of an unlimited one counted in the sum, at most the
        record's maximum; DYNAMITE becomes 0) and the new weapon goes back
        to the pool; a charged pick-up while the held one is full is
        refused at once (what was emptied before stays empty);
      - the walk goes on after a merge, so later entries are emptied too;
      - otherwise the weapon is appended.
    A taken weapon (appended or merged) that leaves pending apart from
    current re-selects the best of the current class and asks the owner's
    body for a switch.

    The switch-requested byte asks the body for an immediate switch (no
    put-away); ApplyPending makes pending current while enabled, hiding
    the weapon shown before and showing the new one.

        inventory.ResetDynamiteHolder(player, player, &weapons);    // player spawn: owner and holder
        bool taken = false;
        if (inventory.AddWeapon(weapon, taken)) { weapon->AttachToHolder(player); }
        inventory.SelectWeaponOfClass(1);                   // pending: the best secondary
        if (inventory.IsSwitchRequested()) { inventory.ApplyPending(); inventory.ClearSwitchRequest(); }
        cWeapon* held = inventory.GetHeldWeapon();          // null: none

    Main thread only.

===============================================================================
*/
class cWeaponInventory {
public:
    static constexpr int32_t CAPACITY = 15;
    static constexpr float HAND_DYNAMITE_FUSE = 0.5f;   // seconds from showing to the blast
    static constexpr int32_t HAND_DYNAMITE_ANIM = 2;    // the weapon model's animation while it burns
    static constexpr float HAND_DYNAMITE_DROP = 0.5f;   // the blast goes off this far below the hand

    static bool IsUsable(const cWeapon* weapon);

    // The list emptied and nothing shown (the owner and manager kept).
    void Reset();
    // The player's spawn: the list emptied, the owner and manager kept, a hand dynamite made (an old one
    // still live goes back first), attached to the owner and hidden; fuse out; the dynamite kind from
    // acDefaultDynamite.
    void ResetDynamiteHolder(cPlayerBodyOwner* owner, cWeaponHolder* holder, cWeaponManager* manager);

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
    cPlayerBodyOwner* GetOwner() const { return mpOwner; }
    cWeaponManager* GetManager() const { return mpManager; }
    // The default type of class 0 or 1 (the manager's; SHOTGUN and PLANK without one).
    int32_t GetDefaultType(int32_t inventoryClass) const;
    bool IsDefaultType(int32_t type) const;

    // Appends a weapon as it is, with no merging (false when the list is full or the weapon is null).
    bool Add(cWeapon* weapon);
    // A pick-up: true when the weapon became a new entry; taken when it was accepted (appended or merged).
    bool AddWeapon(cWeapon* weapon, bool& taken);
    // While enabled: the weapon shown is hidden, current = pending, the new current weapon shown.
    void ApplyPending();
    // pending = the best usable weapon of the class, switch requested; nothing when none qualifies.
    void SelectWeaponOfClass(int32_t inventoryClass);
    // pending = the best usable weapon of the current weapon's class (unchanged when none qualifies or
    // nothing is held); the switch request cleared.
    void SelectBestOfCurrentClass();
    // The index of the best usable weapon of the class, -1 when none qualifies.
    int32_t FindBestOfClass(int32_t inventoryClass) const;
    // The best usable weapon of the class; when none qualifies the first entry (null for an empty list).
    cWeapon* FindBestInSlot(int32_t inventoryClass) const;
    // The model of the burning hand dynamite, or else of the held weapon, out of its parent and back.
    void DetachShown();
    void ReattachShown();
    // Empties the current class's weapons that are not its default and makes the default pending; a
    // throwable does nothing.
    void DropCurrentClass();

    // Charges.
    // Every weapon not of a default type: charge 0.
    void ClearCharges();
    // Ammunition: every held weapon of the weapon's type with charge 0 or more gets units more whole units,
    // at most the record's maximum.
    void AddCharge(const cWeapon* weapon, int32_t units);

    // Dynamite.
    void SetDynamiteKind(int32_t kind);
    int32_t GetDynamiteKind() const { return mDynamiteKind; }
    // Every held DYNAMITE gets charge = count truncated.
    void SetDynamiteCount(float count);
    // The whole-unit charge of the first held DYNAMITE (-1 unlimited), 0 when none is held.
    int32_t GetDynamiteCount() const;
    // The maximum charge of the first held DYNAMITE's record, 0 when none is held.
    int32_t GetDynamiteMax() const;
    // The hand dynamite shown (a 0.5 s fuse burning, the held weapon hidden) or hidden.
    void ShowHandDynamite(bool show);
    // While dying: the fuse burns down; below 0 the blast goes off at the owner's hand, once.
    void UpdateHandDynamite(float dt);
    cWeapon* GetHandDynamite() const;
    bool IsHandDynamiteArmed() const { return mHandDynamiteArmed != 0; }
    float GetHandDynamiteFuse() const { return mHandDynamiteFuse; }

private:
    // The owner switches to the pending weapon (cPlayerBodyOwner::RequestWeaponSwitch).
    void RequestOwnerSwitch();
    // The weapon goes back to the manager's pool (released only, without a manager).
    void ReleaseWeapon(cWeapon* weapon);
    int32_t ClassOfEntry(int32_t index) const;
    void EmptyList();

    cWeapon* mWeapons[CAPACITY] = {};
    int32_t mPending = 0;
    int32_t mCurrent = 0;
    int32_t mCount = 0;
    uint8_t mEnabled = 0;
    cPlayerBodyOwner* mpOwner = nullptr;
    float mHandDynamiteFuse = 0.0f;
    uint8_t mHandDynamiteArmed = 0;
    uint8_t mSwitchRequested = 0;
    cPoolHandle<cWeapon> mHandDynamite;
    int32_t mDynamiteKind = 0;
    cWeaponManager* mpManager = nullptr;
};

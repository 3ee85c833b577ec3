/*
 * Holds the weapons a player carries and settles which of them is shown. Choosing and showing are
 * separate steps: pick-ups, drops and class selection write mPending, and ApplyPending later hides
 * the old weapon, copies mPending to mCurrent and shows the new one. A weapon is spent by setting
 * its charge to 0, not by taking it out, so an entry keeps its index until the whole list is
 * emptied. The hand dynamite stands outside the list, held by a pool handle, and takes the held
 * weapon's place while it is armed.
 */
#include "game/player/body/cWeaponInventory.h"

#include <cstring>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/player/binding/cPlayerBinding.h"
#include "game/player/binding/cPlayerBodyOwner.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponRules.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

// A type without a row gets class -1, and so does a null weapon in InventoryClassOf, so all such
// cases compare as one class.
int32_t InventoryClassOfType(int32_t type) {
    const cWeaponTypeInfo* row = cWeaponTypeInfo::FromType(type);
    return row != nullptr ? row->inventoryClass : -1;
}

int32_t InventoryClassOf(const cWeapon* weapon) {
    return weapon != nullptr ? InventoryClassOfType(weapon->GetType()) : -1;
}

// The weapon must not be null. Without a record the maximum is 0, which makes AddWeapon refuse a
// merge that brings units to a count of 0 or more.
int32_t MaximumChargeOf(const cWeapon* weapon) {
    const cWeaponData* record = weapon->GetRecord();
    return record != nullptr ? record->maximumCharge : 0;
}

} // namespace

bool cWeaponInventory::IsUsable(const cWeapon* weapon) {
    return weapon != nullptr && weapon->HasCharge();
}

// ---------------------------------------------------------------------------------------------------------
// Life of the list

void cWeaponInventory::EmptyList() {
    // The pointers are only forgotten here, not released. With mEnabled at 0, GetHeldWeapon
    // returns null until SetEnabled(true).
    for (cWeapon*& weapon : mWeapons) {
        weapon = nullptr;
    }
    mPending = 0;
    mCurrent = 0;
    mCount = 0;
    mEnabled = 0;
}

// Forgets the hand dynamite's handle without giving the weapon back to the pool;
// ResetDynamiteHolder does that, and only while the handle is still held. The owner, the manager
// and the dynamite kind are kept.
void cWeaponInventory::Reset() {
    EmptyList();
    mSwitchRequested = 0;
    mHandDynamiteFuse = 0.0f;
    mHandDynamiteArmed = 0;
    mHandDynamite = cPoolHandle<cWeapon>();
}

void cWeaponInventory::ResetDynamiteHolder(cPlayerBodyOwner* owner, cWeaponHolder* holder, cWeaponManager* manager) {
    EmptyList();
    mpOwner = owner;
    // A hand dynamite of an earlier spawn in the same level would stay live in the pool with no one to
    // give it back: it goes back now (a level's unload has already made it stale).
    if (mHandDynamite.IsValid() && mpManager != nullptr) {
        // This goes through the previous manager, whose pool the handle came from, so it has to
        // run before mpManager is replaced.
        mpManager->ReleaseWeapon(mHandDynamite);
    }
    mpManager = manager;
    mHandDynamite = cPoolHandle<cWeapon>();
    if (mpManager != nullptr) {
        mHandDynamite = mpManager->CreateWeaponOfType(PVector3(0.0f), cWeaponTypeInfo::TYPE_DYNAMITE);
    }
    // Creation can fail or there may be no manager. The handle then stays invalid, GetHandDynamite
    // returns null, and the rest of the inventory works without it.
    if (mHandDynamite.IsValid()) {
        cWeapon* dynamite = mHandDynamite.Get();
        dynamite->AttachToHolder(holder);
        if (dynamite->IsVisible()) {
            dynamite->SetVisible(false);
        }
    }
    mHandDynamiteArmed = 0;
    mHandDynamiteFuse = 0.0f;
    mSwitchRequested = 0;
    mDynamiteKind = cWeapon::DynamiteKindOfName(tweak::acDefaultDynamite.GetString());
}

// ---------------------------------------------------------------------------------------------------------
// The list

cWeapon* cWeaponInventory::GetHeldWeapon() const {
    // The range is checked on every read because ApplyPending copies mPending into mCurrent
    // without checking it.
    return mCount >= 1 && mEnabled != 0 && mCurrent >= 0 && mCurrent < mCount ? mWeapons[mCurrent] : nullptr;
}

bool cWeaponInventory::HasUsableWeapon() const {
    return IsUsable(GetHeldWeapon());
}

// Without a manager, a default-constructed cDefaultWeapons gives the answer.
int32_t cWeaponInventory::GetDefaultType(int32_t inventoryClass) const {
    if (mpManager != nullptr) {
        return mpManager->GetDefaults().GetType(inventoryClass);
    }
    return cDefaultWeapons().GetType(inventoryClass);
}

bool cWeaponInventory::IsDefaultType(int32_t type) const {
    return type == GetDefaultType(cWeaponTypeInfo::CLASS_PRIMARY) ||
           type == GetDefaultType(cWeaponTypeInfo::CLASS_SECONDARY);
}

int32_t cWeaponInventory::ClassOfEntry(int32_t index) const {
    return InventoryClassOf(GetWeapon(index));
}

// The flag is set first, since ApplyPending does nothing while the inventory is disabled.
// Switching off hides no model here; it only makes GetHeldWeapon return null.
void cWeaponInventory::SetEnabled(bool on) {
    mEnabled = on ? 1 : 0;
    if (on) {
        ApplyPending();
    }
}

// Appends without merging duplicates or changing the selection. On false the list has not taken
// the weapon, so it remains the caller's concern.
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
    // The old weapon has to be fetched before mCurrent moves, or it would stay visible beside the
    // new one. When both indexes are equal the weapon is hidden and shown again.
    cWeapon* shown = GetHeldWeapon();
    if (shown != nullptr && shown->IsVisible()) {
        shown->SetVisible(false);
    }
    mCurrent = mPending;
    cWeapon* next = GetHeldWeapon();
    if (next != nullptr) {
        next->SetVisible(true);
    }
}

// The last usable weapon that is not the class's default wins, and the default is chosen only if
// there is no other. With the default at 0 and usable others at 1 and 2, best goes 0, 1, 2; with
// another at 0 and the default at 1, it stays 0. Returns -1 when nothing of the class has charge.
int32_t cWeaponInventory::FindBestOfClass(int32_t inventoryClass) const {
    const int32_t defaultType = GetDefaultType(inventoryClass);
    int32_t best = -1;
    for (int32_t i = 0; i < mCount; ++i) {
        const cWeapon* weapon = mWeapons[i];
        if (InventoryClassOf(weapon) != inventoryClass || !IsUsable(weapon)) {
            continue;
        }
        // A weapon of the class's default type only while nothing else was chosen.
        if (weapon->GetType() != defaultType || best < 0) {
            best = i;
        }
    }
    return best;
}

// The fallback is entry 0 whatever its class or charge, so a caller can't take the result to be of
// the class asked for.
cWeapon* cWeaponInventory::FindBestInSlot(int32_t inventoryClass) const {
    const int32_t best = FindBestOfClass(inventoryClass);
    return best >= 0 ? mWeapons[best] : GetWeapon(0);
}

// Records a wish only: mCurrent stays until ApplyPending runs. If nothing fits, an earlier pending
// choice and its request flag are left as they were.
void cWeaponInventory::SelectWeaponOfClass(int32_t inventoryClass) {
    int32_t best = FindBestOfClass(inventoryClass);
    if (best < 0 && inventoryClass == cWeaponTypeInfo::CLASS_THROWABLE && mpOwner != nullptr &&
        mpOwner->GetBodyBinding() != nullptr) {
        // The developer's weapon marker: a throwable is taken whatever its charge.
        cPlayerGameLink* game = mpOwner->GetBodyBinding()->game;
        if (game != nullptr && game->IsWeaponDebugOn()) {
            const int32_t defaultType = GetDefaultType(inventoryClass);
            // The same preference as in FindBestOfClass, only without the charge test.
            for (int32_t i = 0; i < mCount; ++i) {
                if (ClassOfEntry(i) == inventoryClass && (mWeapons[i]->GetType() != defaultType || best < 0)) {
                    best = i;
                }
            }
        }
    }
    if (best < 0) {
        return;
    }
    mPending = best;
    mSwitchRequested = 1;
}

// Settles mPending again within the class of the weapon in hand, which can override a choice made
// just before. With no held weapon mPending stays, but the request flag is cleared in either case.
void cWeaponInventory::SelectBestOfCurrentClass() {
    const cWeapon* current = GetHeldWeapon();
    if (current != nullptr) {
        const int32_t best = FindBestOfClass(InventoryClassOf(current));
        if (best >= 0) {
            mPending = best;
        }
    }
    mSwitchRequested = 0;
}

// An armed hand dynamite stands in for the held weapon. ReattachShown repeats this choice, so
// arming or disarming between the two calls would make them act on different weapons.
void cWeaponInventory::DetachShown() {
    cWeapon* dynamite = GetHandDynamite();
    cWeapon* shown = mHandDynamiteArmed != 0 && dynamite != nullptr ? dynamite : GetHeldWeapon();
    if (shown != nullptr) {
        shown->DetachModel();
    }
}

void cWeaponInventory::ReattachShown() {
    cWeapon* dynamite = GetHandDynamite();
    cWeapon* shown = mHandDynamiteArmed != 0 && dynamite != nullptr ? dynamite : GetHeldWeapon();
    if (shown != nullptr) {
        shown->ReattachModel();
    }
}

// Falls back to the default weapon of the held class: the others of that class lose their charge
// but keep their entries. Classes other than primary and secondary are left alone.
void cWeaponInventory::DropCurrentClass() {
    const cWeapon* current = GetHeldWeapon();
    const int32_t inventoryClass = InventoryClassOf(current);
    if (inventoryClass != cWeaponTypeInfo::CLASS_PRIMARY && inventoryClass != cWeaponTypeInfo::CLASS_SECONDARY) {
        return;
    }
    const int32_t defaultType = GetDefaultType(inventoryClass);
    for (int32_t i = 0; i < mCount; ++i) {
        cWeapon* weapon = mWeapons[i];
        if (InventoryClassOf(weapon) != inventoryClass) {
            continue;
        }
        if (weapon->GetType() == defaultType) {
            mPending = i;
        } else if (!IsDefaultType(weapon->GetType())) {
            weapon->SetCharge(0.0f);
        }
    }
    if (mPending != mCurrent) {
        RequestOwnerSwitch();
    }
}

void cWeaponInventory::RequestOwnerSwitch() {
    if (mpOwner != nullptr) {
        mpOwner->RequestWeaponSwitch(0);
    }
}

// A pooled weapon goes back by its handle, and one the manager doesn't know is released directly.
// The caller must not use the pointer afterwards, which is why AddWeapon nulls its own.
void cWeaponInventory::ReleaseWeapon(cWeapon* weapon) {
    if (mpManager != nullptr) {
        const cWeaponManager::cPool::Handle handle = mpManager->HandleOf(weapon);
        if (handle.IsValid()) {
            mpManager->ReleaseWeapon(handle);
            return;
        }
    }
    (void)weapon->Release();
}

// ---------------------------------------------------------------------------------------------------------
// Pick-ups and charges

bool cWeaponInventory::AddWeapon(cWeapon* weapon, bool& taken) {
    // The result says whether the weapon became a new entry, and taken whether the pick-up was
    // accepted. A merge therefore returns false with taken true, and the caller's pointer has been
    // given back; a refusal leaves both false.
    taken = false;
    if (weapon == nullptr) {
        return false;
    }
    // What the walk compares with, taken before a merge gives the weapon back.
    const int32_t newType = weapon->GetType();
    const int32_t newClass = InventoryClassOfType(newType);
    const int32_t incoming = GetWeaponChargeCount(weapon->GetCharge());
    bool merged = false;
    for (int32_t i = 0; i < mCount; ++i) {
        cWeapon* held = mWeapons[i];
        if (held->GetType() != newType) {
            // At most one weapon of a class that is not a default keeps charge.
            if (!IsDefaultType(held->GetType()) && InventoryClassOf(held) == newClass) {
                held->SetCharge(0.0f);
            }
            continue;
        }
        // Only the first entry of the type takes the merge, but the walk goes on so that later
        // weapons of the class are still emptied.
        if (merged) {
            continue;
        }
        const int32_t heldUnits = GetWeaponChargeCount(held->GetCharge());
        const int32_t maximum = MaximumChargeOf(held);
        // A full weapon refuses the pick-up only if it brings at least one unit; an empty one
        // still merges.
        if (incoming >= 1 && heldUnits >= maximum) {
            return false;
        }
        if (newType == cWeaponTypeInfo::TYPE_DYNAMITE) {
            held->SetCharge(0.0f);
        } else {
            // The -1 of an unlimited weapon joins the sum: it holds a count from now on.
            const int64_t sum = (int64_t)heldUnits + incoming;
            held->SetCharge((float)(sum < maximum ? sum : maximum));
        }
        ReleaseWeapon(weapon);
        weapon = nullptr;
        merged = true;
        // The selection follows the pick-up only within its own class, so ammunition for another
        // class doesn't change the weapon in hand.
        if (mPending != i && ClassOfEntry(mPending) == newClass) {
            mPending = i;
        }
    }
    bool added = false;
    if (!merged && mCount < CAPACITY) {
        const int32_t index = mCount;
        // Tested before the append, while mPending still names an older entry. With fewer than two
        // weapons held, the new one is added without being selected.
        if (mCount >= 2 && ClassOfEntry(mPending) == newClass && mPending != index) {
            mPending = index;
        }
        mWeapons[mCount++] = weapon;
        added = true;
    }
    taken = true;
    // The new choice is checked against the held class: if a charged default is held at 0 and an
    // empty weapon of its class arrives at 2, mPending goes to 2 and then back to 0. The owner is
    // asked to switch even then.
    if (mPending != mCurrent) {
        SelectBestOfCurrentClass();
        RequestOwnerSwitch();
    }
    return added;
}

void cWeaponInventory::ClearCharges() {
    for (int32_t i = 0; i < mCount; ++i) {
        if (!IsDefaultType(mWeapons[i]->GetType())) {
            mWeapons[i]->SetCharge(0.0f);
        }
    }
}

// The weapon passed in only names the type. Unlimited entries, with a negative charge, are skipped
// and stay unlimited, unlike in AddWeapon's merge.
void cWeaponInventory::AddCharge(const cWeapon* weapon, int32_t units) {
    if (weapon == nullptr) {
        return;
    }
    for (int32_t i = 0; i < mCount; ++i) {
        cWeapon* held = mWeapons[i];
        if (held->GetType() != weapon->GetType() || held->GetCharge() < 0.0f) {
            continue;
        }
        const int64_t sum = (int64_t)GetWeaponChargeCount(held->GetCharge()) + units;
        const int32_t maximum = MaximumChargeOf(held);
        held->SetCharge((float)(sum < maximum ? sum : maximum));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Dynamite

void cWeaponInventory::SetDynamiteKind(int32_t kind) {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mWeapons[i]->GetType() == cWeaponTypeInfo::TYPE_DYNAMITE) {
            mWeapons[i]->SetDynamiteKind(kind);
        }
    }
    // Kept even when the list holds no dynamite. The hand dynamite is not touched by the loop
    // above.
    mDynamiteKind = kind;
}

void cWeaponInventory::SetDynamiteCount(float count) {
    // Truncated toward zero; a count past the 32-bit range (or NaN) is taken as the nearest whole count.
    const float whole = count == count ? (count > 2.0e9f ? 2.0e9f : count < -2.0e9f ? -2.0e9f : count) : 0.0f;
    for (int32_t i = 0; i < mCount; ++i) {
        if (mWeapons[i]->GetType() == cWeaponTypeInfo::TYPE_DYNAMITE) {
            // The clamp above keeps the value within int32_t, as converting a float outside that
            // range is undefined. A count of 2.7 becomes 2.
            mWeapons[i]->SetCharge((float)(int32_t)whole);
        }
    }
}

// Reads the first dynamite entry of the list; the hand dynamite is not counted.
int32_t cWeaponInventory::GetDynamiteCount() const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mWeapons[i]->GetType() == cWeaponTypeInfo::TYPE_DYNAMITE) {
            return GetWeaponChargeCount(mWeapons[i]->GetCharge());
        }
    }
    return 0;
}

int32_t cWeaponInventory::GetDynamiteMax() const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mWeapons[i]->GetType() == cWeaponTypeInfo::TYPE_DYNAMITE) {
            return MaximumChargeOf(mWeapons[i]);
        }
    }
    return 0;
}

cWeapon* cWeaponInventory::GetHandDynamite() const {
    return mHandDynamite.IsValid() ? mHandDynamite.Get() : nullptr;
}

// Swaps the hand dynamite with the held weapon, so one is visible while the other is hidden. Each
// call with true starts the fuse afresh, even if it is already burning.
void cWeaponInventory::ShowHandDynamite(bool show) {
    cWeapon* dynamite = GetHandDynamite();
    if (dynamite == nullptr) {
        return;
    }
    dynamite->SetVisible(show);
    cWeapon* held = GetHeldWeapon();
    if (held != nullptr) {
        held->SetVisible(!show);
    }
    cModelInstance* model = dynamite->GetModel();
    if (show) {
        if (model != nullptr) {
            model->FadeOutAll(0.0f);
            (void)model->PlayAnimLoop(HAND_DYNAMITE_ANIM, 1.0f, 0.0f, 0.0f);
        }
        mHandDynamiteFuse = HAND_DYNAMITE_FUSE;
        mHandDynamiteArmed = 1;
    } else {
        if (model != nullptr) {
            (void)model->PlayAnimLoop(0, 1.0f, 0.0f, 0.0f);
        }
        mHandDynamiteArmed = 0;
        mHandDynamiteFuse = 0.0f;
    }
}

void cWeaponInventory::UpdateHandDynamite(float dt) {
    if (mHandDynamiteArmed == 0) {
        return;
    }
    mHandDynamiteFuse -= dt;
    cWeapon* dynamite = GetHandDynamite();
    // The fuse must fall below 0, so exactly 0 waits another frame. With 0.02 left and frames of
    // 0.016, the first leaves 0.004 and the second, at -0.012, sets it off.
    if (!(mHandDynamiteFuse < 0.0f) || dynamite == nullptr) {
        return;
    }
    const PMatrix4 hand = dynamite->GetHolderBoneMatrix();
    const PVector3 position(hand.col[3].x, hand.col[3].y - HAND_DYNAMITE_DROP, hand.col[3].z);
    cPropsRole* props = mpOwner != nullptr && mpOwner->GetBodyBinding() != nullptr
                            ? mpOwner->GetBodyBinding()->roles.props
                            : nullptr;
    if (props != nullptr) {
        props->SpawnDynamiteExplosion(position, 1, false, mpOwner->GetPlayerIndex(), false);
    }
    // Disarming here limits each arming to one explosion, and happens even without a props role to
    // spawn it. Visibility is left as it is; ShowHandDynamite(false) brings the held weapon back.
    mHandDynamiteArmed = 0;
}

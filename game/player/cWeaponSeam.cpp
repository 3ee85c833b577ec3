/*
 * Passes the game core's weapon requests to one weapon manager or to the inventory given, and
 * copies weapon details into plain readings so that callers need not touch the weapons themselves.
 * Requests that need the manager do nothing, or answer null or false, until Bind has set one. The
 * inventory requests check their own pointer instead and work without a manager.
 */
#include "game/player/cWeaponSeam.h"

#include "game/player/cPlayer.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

void cWeaponSeam::FinishExplosions() {
    if (mpManager != nullptr) {
        mpManager->FinishExplosions();
    }
}

void cWeaponSeam::SpawnExplosion(const PVector3& position, float damage, float duration, float radius,
                                 float fireRadius, int32_t chain, bool sparesPlayers, int32_t owner) {
    if (mpManager != nullptr) {
        mpManager->SpawnExplosion(position, damage, duration, radius, fireRadius, chain, sparesPlayers, owner);
    }
}

void cWeaponSeam::SetWeaponSetChoice(int32_t choice) {
    if (mpManager != nullptr) {
        mpManager->SetWeaponSetChoice(choice);
    }
}

cWeapon* cWeaponSeam::CreateWeapon(int32_t type, const PVector3& position) {
    return mpManager != nullptr ? mpManager->CreateWeapon(type, position) : nullptr;
}

// Hands out the address of the manager's own state, not a copy, so the pointer must not outlive
// the manager.
cWeaponsState* cWeaponSeam::GetWeaponsState() { return mpManager != nullptr ? &mpManager->GetState() : nullptr; }

// ---------------------------------------------------------------------------------------------------------
// The inventories and a player's spawn

void cWeaponSeam::ClearCharges(cWeaponInventory* inventory) {
    if (inventory != nullptr) {
        inventory->ClearCharges();
    }
}

void cWeaponSeam::SetDynamiteKind(cWeaponInventory* inventory, int32_t kind) {
    if (inventory != nullptr) {
        inventory->SetDynamiteKind(kind);
    }
}

void cWeaponSeam::SetDynamiteCount(cWeaponInventory* inventory, int32_t count) {
    if (inventory != nullptr) {
        inventory->SetDynamiteCount((float)count);
    }
}

void cWeaponSeam::ResetDynamiteHolder(cPlayer* player) {
    if (player != nullptr) {
        // The manager is passed on unchecked: the inventory receives null here while none is
        // bound.
        player->GetInventory().ResetDynamiteHolder(player, player, mpManager);
    }
}

void cWeaponSeam::GiveStartWeapons(cPlayer* player) {
    if (mpManager != nullptr) {
        mpManager->GiveStartWeapons(player);
    }
}

// ---------------------------------------------------------------------------------------------------------
// What the pick-ups, the HUD panels and the player light read

static_assert(cWeaponsRole::WEAPON_SLOTS == cWeaponManager::WEAPON_COUNT, "the finder walks the whole pool");

namespace {

// The weapon's reading; none (type -1) for null.
void ReadWeapon(const cWeapon* weapon, cWeaponReading& reading) {
    // Null writes nothing, so the reading must already hold its defaults; ReadInventory sees to
    // that with its reset.
    if (weapon != nullptr) {
        reading.type = weapon->GetType();
        reading.charge = weapon->GetCharge();
        reading.fullCharge = weapon->GetRecord() != nullptr ? weapon->GetRecord()->maximumCharge : 0;
    }
}

} // namespace

void cWeaponSeam::ReadInventory(cWeaponInventory* inventory, cInventoryReading& reading) {
    // Cleared before the null test, so a missing inventory gives an empty reading and no values
    // survive from an earlier call.
    reading = cInventoryReading();
    if (inventory == nullptr) {
        return;
    }
    reading.dynamiteKind = inventory->GetDynamiteKind();
    reading.dynamiteMax = inventory->GetDynamiteMax();
    // The class number is also the index into reading.best: primary fills entry 0, secondary entry
    // 1.
    for (const int32_t inventoryClass : {cWeaponTypeInfo::CLASS_PRIMARY, cWeaponTypeInfo::CLASS_SECONDARY}) {
        // When no weapon qualifies the index is -1, which GetWeapon turns into null.
        const cWeapon* best = inventory->GetWeapon(inventory->FindBestOfClass(inventoryClass));
        // The running "or" keeps a visible primary counted even when the secondary's best is
        // hidden.
        reading.bestShown = reading.bestShown || (best != nullptr && best->IsVisible());
        ReadWeapon(inventory->FindBestInSlot(inventoryClass), reading.best[inventoryClass]);
    }
    ReadWeapon(inventory->GetHeldWeapon(), reading.held);
}

bool cWeaponSeam::GetLooseWeapon(int32_t slot, int32_t& type, PVector3& position) {
    // The range test has to come before the pool is asked about the slot. On each false return
    // type and position keep the caller's values.
    if (mpManager == nullptr || slot < 0 || slot >= WEAPON_SLOTS || !mpManager->GetPool().IsLive(slot)) {
        return false;
    }
    const cWeapon& weapon = mpManager->GetPool().Record(slot);
    if (weapon.IsHeld() || weapon.GetHolder() != nullptr) {
        return false;
    }
    type = weapon.GetType();
    position = weapon.GetPosition();
    return true;
}

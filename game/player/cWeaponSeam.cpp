#include "game/player/cWeaponSeam.h"

#include "game/player/cPlayer.h"
#include "game/player/cWeaponInventory.h"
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

void cWeaponSeam::ResetBlastRadius(int32_t player) {
    if (mpManager != nullptr) {
        mpManager->ResetBlastRadius(player);
    }
}

float cWeaponSeam::GetBlastRadius(int32_t player) {
    return mpManager != nullptr ? mpManager->GetBlastRadius(player) : 0.0f;
}

void cWeaponSeam::SetBlastRadius(int32_t player, float radius) {
    if (mpManager != nullptr) {
        mpManager->SetBlastRadius(player, radius);
    }
}

// ---------------------------------------------------------------------------------------------------------
// What the pick-ups read of an inventory

int32_t cWeaponSeam::GetDynamiteKind(cWeaponInventory* inventory) {
    return inventory != nullptr ? inventory->GetDynamiteKind() : 0;
}

int32_t cWeaponSeam::GetDynamiteMax(cWeaponInventory* inventory) {
    return inventory != nullptr ? inventory->GetDynamiteMax() : 0;
}

int32_t cWeaponSeam::GetCurrentWeaponType(cWeaponInventory* inventory) {
    const cWeapon* current = inventory != nullptr ? inventory->GetCurrentWeapon() : nullptr;
    return current != nullptr ? current->GetType() : -1;
}

bool cWeaponSeam::IsBestWeaponShown(cWeaponInventory* inventory) {
    if (inventory == nullptr) {
        return false;
    }
    for (const int32_t inventoryClass : {cWeaponTypeInfo::CLASS_PRIMARY, cWeaponTypeInfo::CLASS_SECONDARY}) {
        const cWeapon* best = inventory->GetWeapon(inventory->FindBestOfClass(inventoryClass));
        if (best != nullptr && best->IsVisible()) {
            return true;
        }
    }
    return false;
}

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
        player->GetInventory().ResetDynamiteHolder(player, mpManager);
    }
}

void cWeaponSeam::GiveStartWeapons(cPlayer* player) {
    if (mpManager != nullptr) {
        mpManager->GiveStartWeapons(player);
    }
}

void cWeaponSeam::Stop(cWeaponUseState* state) {
    if (state != nullptr) {
        state->StopLoops();
    }
}

// ---------------------------------------------------------------------------------------------------------
// What the HUD panels read

static_assert(cWeaponsRole::WEAPON_SLOTS == cWeaponManager::WEAPON_COUNT, "the finder walks the whole pool");

namespace {

bool ReadWeapon(const cWeapon* weapon, cWeaponReading& reading) {
    if (weapon == nullptr) {
        return false;
    }
    reading.type = weapon->GetType();
    reading.charge = weapon->GetCharge();
    reading.fullCharge = weapon->GetRecord() != nullptr ? weapon->GetRecord()->maximumCharge : 0;
    return true;
}

} // namespace

bool cWeaponSeam::GetBestWeapon(cPlayer* player, int32_t inventoryClass, cWeaponReading& weapon) {
    if (player == nullptr || (inventoryClass != cWeaponTypeInfo::CLASS_PRIMARY &&
                              inventoryClass != cWeaponTypeInfo::CLASS_SECONDARY)) {
        return false;
    }
    return ReadWeapon(player->GetInventory().FindBestInSlot(inventoryClass), weapon);
}

bool cWeaponSeam::GetHeldWeapon(cPlayer* player, cWeaponReading& weapon) {
    return player != nullptr && ReadWeapon(player->GetInventory().GetHeldWeapon(), weapon);
}

bool cWeaponSeam::GetLooseWeapon(int32_t slot, int32_t& type, PVector3& position) {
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

// The weapon manager's hand-overs to the players: the weapons they collect by walking over them, and the
// start weapons of a spawning player.

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponSpawnPoint.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

// Where a pick-up flash starts: the player's model transform, or its position without a placed model.
PMatrix4 WeaponCollectorTransform(cWeaponHolder& player) {
    if (player.IsHolderBodyPlaced()) {
        return PMatrix4::fromTransform3(player.GetHolderBodyModel()->GetTransform());
    }
    return PMatrix4::fromAxesAndTranslation(PVector3(1.0f, 0.0f, 0.0f), PVector3(0.0f, 1.0f, 0.0f),
                                            PVector3(0.0f, 0.0f, 1.0f), player.GetHolderEntity().GetPosition());
}

// One weapon lying within the player's reach: refused, or taken (announced by the player) with the flash.
bool CollectWeaponFor(cWeaponManager& manager, cWeaponHolder& player, cWeapon& weapon) {
    // Read before the hand-over: a weapon merged into a held one goes back to the pool inside it.
    const int32_t type = weapon.GetType();
    if (!player.TakeWeapon(&weapon, false)) {
        return false;
    }
    manager.StartPickupFlash(WeaponCollectorTransform(player), type);
    return true;
}

} // namespace

void cWeaponManager::Collect() {
    cWeaponHolders* players = mBinding.players;
    if (players == nullptr) {
        return;
    }
    for (int32_t slot = 0; slot < cWeaponHolders::SLOTS; ++slot) {
        cWeaponHolder* player = players->GetHolderInSlot(slot);
        if (player == nullptr) {
            continue;
        }
        const PVector3 at = player->GetHolderEntity().GetPosition();
        // A weapon taken (or merged and freed) in this walk is not met again: the walk reads the used bits
        // as they are when it reaches each slot.
        mWeapons.ForEachLive([&](cWeapon& weapon) {
            const cWeaponData* record = weapon.GetRecord();
            if (weapon.GetHolder() != nullptr || record == nullptr) {
                return;
            }
            const float radius = record->pickupRadius;
            if ((weapon.GetPosition() - at).lengthSquared() < radius * radius) {
                (void)CollectWeaponFor(*this, *player, weapon);
            }
        });
    }
}

// ---------------------------------------------------------------------------------------------------------
// Start weapons

void cWeaponManager::GiveStartWeapons(cWeaponHolder* player) {
    if (player == nullptr) {
        return;
    }
    mDefaults.SetFromNames(tweak::acPrimaryDefaultWeapon.GetString(), tweak::acSecondaryDefaultWeapon.GetString());
    // The two defaults, unlimited, with no refusal rules.
    for (int32_t inventoryClass = 0; inventoryClass < 2; ++inventoryClass) {
        const cPool::Handle handle = CreateWeaponOfType(PVector3(0.0f), mDefaults.GetType(inventoryClass));
        if (handle.IsValid()) {
            handle.Get()->SetCharge(-1.0f);
            (void)player->TakeWeapon(handle.Get(), true);
        }
    }
    // The dynamite (no charge yet), with the refusal rules.
    const cPool::Handle dynamite = CreateWeaponOfType(PVector3(0.0f), cWeaponTypeInfo::TYPE_DYNAMITE);
    if (dynamite.IsValid()) {
        dynamite.Get()->AttachToHolder(player);
        (void)player->TakeWeapon(dynamite.Get(), false);
    }
}


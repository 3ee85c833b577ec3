#include "game/player/weapons/cWeaponSpawnPoint.h"

#include "game/player/weapons/cWeaponManager.h"

using namespace VRDX;

void cWeaponSpawnPoint::Assign(const cLevelObject* record) {
    cSpawnPoint::Assign(record);
    mWeapon = cPoolHandle<cWeapon>();
}

bool cWeaponSpawnPoint::Spawn(const cSpawnRecord& record) {
    if (mpManager == nullptr) {
        return false;
    }
    // A point holds at most one weapon: the one still lying here goes first, even with a player about to take it.
    if (mWeapon.IsValid()) {
        mpManager->ReleaseWeapon(mWeapon);
    }
    mWeapon = cPoolHandle<cWeapon>();
    int32_t type = record.weaponType;
    // A type outside the table names nothing to spawn.
    if (mpRecord == nullptr || type < 0 || type >= cWeaponTypeInfo::TYPE_COUNT) {
        return false;
    }
    const PVector3 origin = mpManager->GetGridOrigin();
    const PVector3 position(origin.x + 2.0f * (float)mpRecord->column + 1.0f, 0.0f,
                            origin.z + 2.0f * (float)mpRecord->row + 1.0f);
    if (mpManager->GetWeaponSet() != 0 && !mpManager->IsInWeaponSet(type)) {
        type = mpManager->PickFromWeaponSet();
    }
    if (!mpManager->CanSpawnType(type)) {
        return false;
    }
    const cWeaponManager::cPool::Handle weapon = mpManager->CreateWeaponOfType(position, type);
    if (weapon.IsValid()) {
        mWeapon = weapon;
        weapon.Get()->SetSpawnPoint(this);
    }
    return false;
}

#include "game/player/cWeaponSeam.h"

#include "game/player/weapons/cWeaponManager.h"

using namespace VRDX;

cSpawnManagerLink& cWeaponSeam::GetWeaponManager() {
    return mpManager != nullptr ? *mpManager : cNullWeapons::GetWeaponManager();
}

void cWeaponSeam::FinishExplosions() {
    if (mpManager != nullptr) {
        mpManager->FinishExplosions();
    }
}

void cWeaponSeam::WeaponReset() {
    if (mpManager != nullptr) {
        mpManager->Reset();
    }
}

bool cWeaponSeam::WeaponLoadAssets(const cScriptNode& root) {
    return mpManager == nullptr || mpManager->LoadAssets(&root);
}

void cWeaponSeam::CollectWeapons(float dt) {
    if (mpManager != nullptr) {
        mpManager->CollectWeapons(dt);
    }
}

cPoolControl& cWeaponSeam::GetWeaponPool() {
    return mpManager != nullptr ? (cPoolControl&)mpManager->GetPool() : cNullWeapons::GetWeaponPool();
}

void cWeaponSeam::SetWeaponSetChoice(int32_t choice) {
    if (mpManager != nullptr) {
        mpManager->SetWeaponSetChoice(choice);
    }
}

cWeapon* cWeaponSeam::CreateWeapon(int32_t type, const PVector3& position) {
    return mpManager != nullptr ? mpManager->CreateWeapon(type, position) : nullptr;
}

#include "game/world/props/cPropManager.h"

#include "game/core/camera/cCameraSystem.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/zombies/cZombieTweakables.h"

// The explosions of props and the dynamite blast.

void cProp::ExplodeAt(int32_t, int32_t) {}

void cPropManager::SpawnDynamiteExplosion(const VRDX::PVector3& position, int32_t chain, bool sparePlayers,
                                          int32_t owner, bool noBlast) {
    cWeaponsRole* weapons = mBinding.roles.weapons;
    if (weapons != nullptr) {
        const float radius = noBlast ? 0.0f : tweak::kfScriptBlastRadius.GetFloat();
        weapons->SpawnExplosion(position, tweak::kfScriptExplosionDamage.GetFloat(),
                                tweak::kfScriptExplodeTime.GetFloat(), radius, tweak::kfScriptFireRadius.GetFloat(),
                                chain, sparePlayers, owner);
    }
    if (mBinding.game != nullptr) {
        mBinding.game->PlaySfx("DynamiteExplosion");
    }
    if (mBinding.cameras != nullptr) {
        mBinding.cameras->AddShake(1.0f);
    }
}

// The explosions of props (ExplodeAt) and the dynamite blast (SpawnDynamiteExplosion).

#include "game/core/camera/cCameraSystem.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/props/cPropManager.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

constexpr float EXPLODE_SHAKE = 1.0f;
constexpr float EXPLODE_POPUP_RAISE = 1.0f;   // the chain count pops up this far above the prop

} // namespace

void cProp::ExplodeAt(int32_t chain, int32_t owner) {
    const PVector3 at = GetPosition();
    if (mpManager == nullptr) {
        return;
    }
    mpManager->SpawnDynamiteExplosion(at, chain, false, owner, true);
    if (cPropGameLink* game = mpManager->GetBinding().game) {
        // The record is read during the call.
        cPropExplodedRecord record = {at.x, at.y + EXPLODE_POPUP_RAISE, at.z, (float)chain, owner};
        game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_CHAIN_SCORE>(record));
    }
    // The renewable explosive stays and cools down.
    if (state.type != PROP_RENEWABLE_EXPLOSIVE) {
        mpManager->FreeProp(cPoolHandle<cProp>(this, GetSerial(), GetHandle().index));
    }
}

void cPropManager::SpawnDynamiteExplosion(const PVector3& position, int32_t chain, bool sparePlayers, int32_t owner,
                                          bool noBlast) {
    const cRoles& roles = mBinding.roles;
    if (roles.weapons != nullptr) {
        // Radius 0: the weapon manager takes the owner's own blast radius.
        const float radius = noBlast ? 0.0f : tweak::kfScriptBlastRadius.GetFloat();
        roles.weapons->SpawnExplosion(position, tweak::kfScriptExplosionDamage.GetFloat(),
                                      tweak::kfScriptExplodeTime.GetFloat(), radius,
                                      tweak::kfScriptFireRadius.GetFloat(), chain, sparePlayers, owner);
    }
    if (mBinding.game != nullptr) {
        mBinding.game->PlaySfx("DynamiteExplosion");
    }
    if (mBinding.cameras != nullptr) {
        mBinding.cameras->AddShake(EXPLODE_SHAKE);
    }
    // The owner's pad rumbles by how near the blast went off (owner 2 is nobody's).
    const bool byPlayer = owner == 0 || owner == 1;
    cPlayer* player = byPlayer && roles.roster != nullptr ? roles.roster->GetPlayer(owner) : nullptr;
    const float reach = tweak::fExplosionRumbleMaxDistance.GetFloat();
    if (player != nullptr && mBinding.game != nullptr && reach > 0.0f) {
        const float distance = (roles.roster->GetPlayerState(player)->entity->GetPosition() - position).length();
        const float intensity = tweak::fExplosionRumbleMaxIntensity.GetFloat() - distance / reach;
        if (intensity > 0.0f) {
            mBinding.game->StartRumble(owner, intensity, tweak::fExplosionRumbleMaxTime.GetFloat());
        }
    }
}

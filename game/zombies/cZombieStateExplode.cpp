// The exploder's suicide attack: it stops, plays its priming animation and then sets off one dynamite-sized
// explosion at its feet, which nobody is credited with, and ends itself with its own hit. The blast helper is the
// dying super zombie's too.

#include "game/core/camera/cCameraSystem.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

constexpr float EXPLODE_BLAST_SHAKE = 1.0f;
constexpr int32_t EXPLODE_CHAIN = 1;
constexpr int32_t EXPLODE_NO_OWNER = 2;

} // namespace

void ZombieScriptBlast(cZombie& zombie) {
    const cZombieBinding* binding = zombie.GetManagerBinding();
    if (binding == nullptr) {
        return;
    }
    if (binding->roles.weapons != nullptr) {
        binding->roles.weapons->SpawnExplosion(
            zombie.GetPosition(), tweak::kfScriptExplosionDamage.GetFloat(), tweak::kfScriptExplodeTime.GetFloat(),
            tweak::kfScriptBlastRadius.GetFloat(), tweak::kfScriptFireRadius.GetFloat(), EXPLODE_CHAIN, false,
            EXPLODE_NO_OWNER);
    }
    if (binding->game != nullptr) {
        binding->game->PlaySfx("DynamiteExplosion");
    }
    if (binding->cameras != nullptr) {
        binding->cameras->AddShake(EXPLODE_BLAST_SHAKE);
    }
}

void cZombieStateExplode::Enter(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    mDetonated = false;
    GetModel().SetMoving(false);
    if (cModelInstance* body = GetModel().GetInstance()) {
        (void)body->PlayAnimOnce(PRIME_ANIM, 1.0f, 0.0f, 0.0f, 0.0f);
    }
    const cZombieBinding* binding = zombie.GetManagerBinding();
    if (binding != nullptr && binding->game != nullptr) {
        binding->game->PlaySfx("ExploderPrime");
    }
}

void cZombieStateExplode::Update(float) {
    cZombie& zombie = *mpZombie;
    const cModelInstance* body = GetModel().GetInstance();
    if (mDetonated || (body != nullptr && body->IsAnimPlaying(PRIME_ANIM))) {
        return;
    }
    mDetonated = true;
    ZombieScriptBlast(zombie);
    // Its own hit ends it: the hit handling takes a self-hit in this state as one with no attacker that sets off
    // no second explosion, so the zombie dies at once through Death with the default animation.
    (void)zombie.OnHit(SELF_HIT_DAMAGE, &zombie, zombie.GetHandle().PackedId(), true, false, 0, 0);
}

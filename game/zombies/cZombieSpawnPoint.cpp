#include "game/zombies/cZombieSpawnPoint.h"

#include "engine/scene/math/PRandom.h"
#include "game/core/services/cWorldRoles.h"
#include "game/zombies/cZombieManager.h"

using namespace VRDX;

namespace {

// A zombie lands within this distance of the point's cell centre on x and on z.
constexpr float SPAWN_POINT_SPREAD = 0.4f;

// centre + 2 x (0.4 u - 0.2), u = draw / 32767.
float SpreadFromCentre(float centre, int32_t draw) {
    const float u = (float)draw * kRandomScale;
    return centre + 2.0f * (SPAWN_POINT_SPREAD * u - 0.5f * SPAWN_POINT_SPREAD);
}

} // namespace

bool cZombieSpawnPoint::Spawn(const cSpawnRecord& record) {
    if (mpManager == nullptr || mpRecord == nullptr) {
        return false;
    }
    const PVector3 origin = mpManager->GetGridOrigin();
    const float centreX = origin.x + 2.0f * (float)mpRecord->column + 1.0f;
    const float centreZ = origin.z + 2.0f * (float)mpRecord->row + 1.0f;
    // x is drawn before z.
    const float x = SpreadFromCentre(centreX, mpManager->Draw());
    const float z = SpreadFromCentre(centreZ, mpManager->Draw());
    if (mpManager->GetPool().Count() >= cZombieManager::ZOMBIE_COUNT) {
        return false;
    }
    const cPoolHandle<cEntity> zombie =
        mpManager->SpawnZombie(PVector3(x, 0.0f, z), record.zombieKind, record.difficulty);
    cFiresRole* fires = mpManager->GetBinding().roles.fires;
    if (zombie.IsValid() && mpRecord->burning != 0 && fires != nullptr) {
        (void)fires->IgniteCharacter(zombie, 0);
    }
    return false;
}

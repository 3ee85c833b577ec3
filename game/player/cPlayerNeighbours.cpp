// A player's effect on the zombies around it, once a frame: zombies in front of a player who holds fire (a lit
// plank, a flamethrower) or who is dying flee; on a level with a defended object the zombies near a player
// turn on it; otherwise diseased zombies near the player are provoked into chasing it.

#include <cmath>
#include <numbers>

#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/cPlayer.h"
#include "game/player/binding/cPlayerBinding.h"
#include "game/player/cPlayerManager.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

// The area: this many cells each way around the player's cell (5 x 5).
constexpr int32_t NEIGHBOURS_REACH = 2;
constexpr float NEIGHBOURS_QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;
// Below this squared distance the zombie stands on the player's spot.
constexpr float NEIGHBOURS_TINY_SQUARED = 2.3283064e-10f;
constexpr int32_t NEIGHBOURS_ONE_PLAYER = 0;
constexpr int32_t NEIGHBOURS_KIND_EXPLODER = 4;
constexpr int32_t NEIGHBOURS_KIND_SUPER = 5;
constexpr int32_t NEIGHBOURS_KIND_NOXIOUS = 7;
constexpr int32_t NEIGHBOURS_KIND_TREK = 9;

bool NeighboursIgnoreFire(int32_t kind) {
    return kind == NEIGHBOURS_KIND_EXPLODER || kind == NEIGHBOURS_KIND_SUPER || kind == NEIGHBOURS_KIND_TREK;
}

} // namespace

void cPlayer::QueryNeighbours() {
    const cEntityBinding& entities = cEntity::GetBinding();
    cLevel* level = entities.level;
    cZombiesRole* zombies = entities.zombies;
    const int32_t own = GetCell();
    const bool gameOver = entities.gameOverShown != nullptr && *entities.gameOverShown != 0;
    if (gameOver || level == nullptr || zombies == nullptr || own < 0) {
        return;
    }
    const cPlayerBinding* binding = Binding();
    cPropsRole* props = binding != nullptr ? binding->roles.props : nullptr;
    const cPropsState* manager = props != nullptr ? props->GetPropsState() : nullptr;
    const bool defended = manager != nullptr && manager->defendedPresent != 0;
    const cWeapon* weapon = GetCurrentWeapon();
    const int32_t type = weapon != nullptr ? weapon->GetType() : cWeaponTypeInfo::TYPE_NONE;
    const bool dying = mBody.GetActionState() == cPlayerCharacter::STATE_DYING;
    if (!defended && type != cWeaponTypeInfo::TYPE_PLANK && type != cWeaponTypeInfo::TYPE_FLAMETHROWER && !dying) {
        return;
    }
    // A plank holds fire while it burns: its active flag.
    const bool holdsFire = dying || type == cWeaponTypeInfo::TYPE_FLAMETHROWER ||
                           (type == cWeaponTypeInfo::TYPE_PLANK && weapon->IsActive());
    const bool anyDirection =
        dying && binding != nullptr && binding->game != nullptr && binding->game->GetPlayersMode() == NEIGHBOURS_ONE_PLAYER;
    const cZombieTuning tuning = zombies->GetTuning();
    const float fearRange = tuning.fearRange;
    const bool provoking = tuning.fireHateDistance > -1.0f;
    const PVector3 at = GetPosition();
    const PVector3 forward = GetWorldMatrix().getCol(2).getXYZ();

    // The 5 x 5 cells by row and column; those off the grid are skipped (the neighbour steps would wrap).
    const int32_t columns = level->GetColumns();
    const int32_t column = own % columns;
    const int32_t row = own / columns;
    for (int32_t dr = -NEIGHBOURS_REACH; dr <= NEIGHBOURS_REACH; ++dr) {
        for (int32_t dc = -NEIGHBOURS_REACH; dc <= NEIGHBOURS_REACH; ++dc) {
            const int32_t r = row + dr;
            const int32_t c = column + dc;
            if (r < 0 || r >= level->GetRows() || c < 0 || c >= columns) {
                continue;
            }
            cCellList* list = level->GetCellList(r * columns + c);
            if (list == nullptr) {
                continue;
            }
            list->ForEachLive([&](cEntity* entity) {
                cZombie* zombie = entity->IsKind(KIND_ZOMBIE) ? zombies->AsZombie(entity) : nullptr;
                if (zombie == nullptr) {
                    return true;
                }
                cZombieRecordState& state = *zombies->GetZombieState(zombie);
                const int32_t kind = state.kind;
                const bool unlit = !state.burning && !state.diseased;
                if (holdsFire && (unlit || dying) && !NeighboursIgnoreFire(kind)) {
                    const PVector3 away = entity->GetPosition() - at;
                    const float squared = away.lengthSquared();
                    const float d = squared < NEIGHBOURS_TINY_SQUARED ? 0.0f : std::sqrt(squared);
                    bool fear = d <= fearRange;
                    // A zombie on the player's spot has no direction: it counts as in front.
                    if (fear && !anyDirection && d > 0.0f) {
                        const float cosine = std::fmin(std::fmax(dot(away / d, forward), -1.0f), 1.0f);
                        fear = std::acos(cosine) < NEIGHBOURS_QUARTER_TURN;
                    }
                    if (fear) {
                        state.target = GetHandle();
                        zombies->SendBrainMessage(zombie, cAIMessages::MSG_FEAR, 0);
                        return true;
                    }
                }
                if (zombies->GetBrainState(zombie) == ZOMBIE_BRAIN_ATTACK) {
                    return true;
                }
                if (defended) {
                    state.target = GetHandle();
                    zombies->SendBrainMessage(zombie, cAIMessages::MSG_TARGET_FOUND, 0);
                } else if (state.diseased && kind != NEIGHBOURS_KIND_NOXIOUS && provoking) {
                    state.target = GetHandle();
                    zombies->SendBrainMessage(zombie, cAIMessages::MSG_PROVOKED, 0);
                }
                return true;
            });
        }
    }
}

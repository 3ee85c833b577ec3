/*
 * Moves a position over the level grid by testing only the cell at the end point; the slide and
 * sweep calls all go through Move to Step.
 */
#include "testing/game/cStandinCollision.h"

#include "game/core/entity/cEntity.h"
#include "game/core/level/cLevel.h"

using namespace VRDX;

namespace {

bool IsWalkable(const cLevel& level, const PVector3& position) {
    const cGridCell* cell = level.GetCellAt(position);
    return cell != nullptr && cell->walkable != 0;
}

} // namespace

cStandinCollision::eStep cStandinCollision::Step(const cLevel& level, PVector3& position, const PVector3& target) {
    // Order matters: the whole move, then x alone, then z alone. From (0, 0, 0) to (3, 0, 4) that
    // is (3, 0, 4), (3, 0, 0), (0, 0, 4).
    const PVector3 tries[3] = {target, PVector3(target.x, target.y, position.z),
                               PVector3(position.x, target.y, target.z)};
    for (int32_t i = 0; i < 3; ++i) {
        if (IsWalkable(level, tries[i])) {
            position = tries[i];
            return i == 0 ? STEP_WHOLE : STEP_ONE_AXIS;
        }
    }
    return STEP_NONE;
}

bool cStandinCollision::Move(PVector3& position, const PVector3& target) {
    const cLevel* level = cEntity::GetBinding().level;
    // Without a level nothing can block, so the target is taken whole.
    if (level == nullptr) {
        position = target;
        return false;
    }
    // Sliding along one axis also counts as a hit.
    return Step(*level, position, target) != STEP_WHOLE;
}

bool cStandinCollision::SlideMove(PVector3& position, const PVector3& target, float) { return Move(position, target); }

bool cStandinCollision::SweepMovePlayer(PVector3& position, const PVector3& target) {
    return Move(position, target);
}

bool cStandinCollision::SweepMoveZombie(cZombie*, PVector3& position, const PVector3& target) {
    return Move(position, target);
}

#include <cmath>

#include "game/core/level/cGridImage.h"
#include "game/core/level/cLevel.h"
#include "game/zombies/cZombieManager.h"

/*
===============================================================================

    The spawn position search

    Where a formation member may stand: a position in a free cell (both
    its walkable and its open flag set) stays; one in a blocked cell
    leaves it towards the side of the cell it lies on; one off the grid is
    first moved onto the grid's border rows or columns. (0, 0, 0) is the
    answer when no place was found; the manager spawns nothing there.

    Leaving a blocked cell: dx = centre.x - p.x and dz = centre.z - p.z
    (positive when p lies on the -x, respectively -z, side of the centre)
    choose the direction, the diagonal towards p's corner when both are
    above 0.5, otherwise the side of the larger one:

        dx > 0, dz > 0      7 (-x, -z)     3 (-x)   0 (-z)
        dx > 0, dz <= 0     6 (-x, +z)     3 (-x)   2 (+z)
        dx <= 0, dz > 0     4 (+x, -z)     1 (+x)   0 (-z)
        dx <= 0, dz <= 0    5 (+x, +z)     1 (+x)   2 (+z)
                            both > 0.5     |dz| <= |dx|, else

    PushToNeighbour steps into that neighbour when it is walkable, else
    FindFreeNeighbour steps into the first free neighbour of directions 0
    to 7. A step puts each moved coordinate 1.0526316 (20 / 19) from the
    blocked cell's centre, just inside the neighbour; the moved position
    is not tested again.

        const PVector3 at = manager.FindSpawnPosition(formationPoint);
        if (at != (0, 0, 0)) ...spawn there...

    The level is the entities' (cEntity::GetBinding); without one every
    position stays as it is. Main thread only.

===============================================================================
*/

using namespace VRDX;

namespace {

// 20 / 19 as a single: a moved coordinate ends this far from the blocked cell's centre.
constexpr float SPAWN_STEP_OUT = 1.0526316f;
constexpr float SPAWN_DIAGONAL_OFFSET = 0.5f;

bool IsZeroSpawnPosition(const PVector3& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

bool IsFreeSpawnCell(const cGridCell* cell) {
    return cell != nullptr && cell->walkable != 0 && cell->open != 0;
}

// The direction that leaves the cell on p's side (table above).
int32_t SpawnLeavingDirection(float dx, float dz) {
    const bool diagonal = std::fabs(dx) > SPAWN_DIAGONAL_OFFSET && std::fabs(dz) > SPAWN_DIAGONAL_OFFSET;
    const bool alongX = std::fabs(dz) <= std::fabs(dx);
    if (dx > 0.0f) {
        if (dz > 0.0f) {
            return diagonal ? 7 : alongX ? 3 : 0;
        }
        return diagonal ? 6 : alongX ? 3 : 2;
    }
    if (dz > 0.0f) {
        return diagonal ? 4 : alongX ? 1 : 0;
    }
    return diagonal ? 5 : alongX ? 1 : 2;
}

} // namespace

PVector3 cZombieManager::FindSpawnPosition(const PVector3& position) {
    const cLevel* level = cEntity::GetBinding().level;
    if (level == nullptr || IsZeroSpawnPosition(position)) {
        return position;
    }
    PVector3 p = position;
    int32_t cell = level->WorldToCell(p);
    if (cell < 0) {
        // Onto the border rows or columns, measured from world zero. Searched once more: a point the clamp
        // leaves off the grid (a grid whose origin is not world zero) finds no place.
        p = level->ClampToGridEdge(p.x, p.y, p.z);
        cell = level->WorldToCell(p);
        if (cell < 0 || IsZeroSpawnPosition(p)) {
            return PVector3(0.0f, 0.0f, 0.0f);
        }
    }
    if (IsFreeSpawnCell(level->GetCell(cell))) {
        return p;
    }
    const int32_t columns = level->GetColumns();
    const PVector3 centre = level->CellToWorld(cell % columns, cell / columns);
    const float dx = centre.x - p.x;
    const float dz = centre.z - p.z;
    return PushToNeighbour(SpawnLeavingDirection(dx, dz), dz, dx, cell, p);
}

PVector3 cZombieManager::PushToNeighbour(int32_t direction, float dz, float dx, int32_t cell,
                                         const PVector3& position) {
    const cLevel* level = cEntity::GetBinding().level;
    if (level == nullptr) {
        return position;
    }
    const cGridCell* neighbour = level->GetCell(level->NeighbourCell(direction, cell));
    if (neighbour != nullptr && neighbour->walkable != 0) {
        return StepIntoNeighbour(dz, dx, position, direction);
    }
    return FindFreeNeighbour(dz, dx, position, cell);
}

PVector3 cZombieManager::StepIntoNeighbour(float dz, float dx, const PVector3& position, int32_t direction) {
    PVector3 p = position;
    switch (direction) {
    case 0:
        p.z = position.z + dz - SPAWN_STEP_OUT;
        break;
    case 1:
        p.x = position.x + dx + SPAWN_STEP_OUT;
        break;
    case 2:
        p.z = position.z + dz + SPAWN_STEP_OUT;
        break;
    case 3:
        p.x = position.x + dx - SPAWN_STEP_OUT;
        break;
    case 4:
        p.x = position.x + dx + SPAWN_STEP_OUT;
        p.z = position.z + dz - SPAWN_STEP_OUT;
        break;
    case 5:
        p.x = position.x + dx + SPAWN_STEP_OUT;
        p.z = position.z + dz + SPAWN_STEP_OUT;
        break;
    case 6:
        p.x = position.x + dx - SPAWN_STEP_OUT;
        p.z = position.z + dz + SPAWN_STEP_OUT;
        break;
    case 7:
        p.x = position.x + dx - SPAWN_STEP_OUT;
        p.z = position.z + dz - SPAWN_STEP_OUT;
        break;
    default:
        break;
    }
    return p;
}

PVector3 cZombieManager::FindFreeNeighbour(float dz, float dx, const PVector3& position, int32_t cell) {
    const cLevel* level = cEntity::GetBinding().level;
    if (level == nullptr) {
        return position;
    }
    if (cell < 0 || cell >= level->GetCellCount()) {
        return PVector3(0.0f, 0.0f, 0.0f);
    }
    if (IsFreeSpawnCell(level->GetCell(cell))) {
        return position;
    }
    for (int32_t direction = 0; direction < 8; ++direction) {
        if (IsFreeSpawnCell(level->GetCell(level->NeighbourCell(direction, cell)))) {
            return StepIntoNeighbour(dz, dx, position, direction);
        }
    }
    return PVector3(0.0f, 0.0f, 0.0f);
}

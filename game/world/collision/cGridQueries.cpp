#include "game/world/collision/cGridQueries.h"

#include <cfloat>

#include "game/core/entity/cEntity.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cCollisionShapeSet.h"
#include "game/core/level/cLevel.h"
#include "game/core/level/cNavGrid.h"
#include "game/core/services/cZombieRoles.h"
#include "game/world/collision/cCollisionSweeps.h"

using VRDX::PVector3;

namespace {

constexpr float PLAYER_RADIUS = 0.5f;
constexpr float ZOMBIE_RADIUS = 0.5f;
constexpr float PROP_SWEEP_RADIUS = 0.5f;
constexpr float ZOMBIE_REACH = 1.0f;            // the circle whose cell rectangle a zombie sweeps
constexpr float ZOMBIE_REACH_TOP = 0.5f;

// Which entities of a cell stop the mover besides the cell's own shapes.
enum class eMover {
    STATIC,         // none
    PLAYER,         // props of the blocking types
    ZOMBIE,         // the other zombies and every prop
};

// The prop types a player cannot walk through: the two propane tanks and the defended object.
bool BlocksPlayers(int32_t propType) {
    return propType == 0 || propType == 1 || propType == 4;
}

// The cells one query sweeps, in visiting order.
struct cCellSet {
    static constexpr int32_t CAPACITY = 9;
    int32_t cells[CAPACITY];
    int32_t count = 0;
};

// The cell of the point and its eight neighbours; none off the grid.
cCellSet AroundPoint(const cLevel& level, const PVector3& point) {
    cCellSet set;
    const int32_t cell = level.WorldToCell(point);
    if (cell < 0) {
        return set;
    }
    set.cells[set.count++] = cell;
    for (int32_t direction = 0; direction < 8; ++direction) {
        set.cells[set.count++] = level.NeighbourCell(direction, cell);
    }
    return set;
}

// The cells a circle of the zombie's reach around the point covers, row by row; none when the rectangle has a
// side off the grid.
cCellSet UnderReach(const cLevel& level, const PVector3& point) {
    cCellSet set;
    cCollisionShapeSet reach;
    (void)reach.AddShape(cCollisionShapeSet::CIRCLE, 0.0f, 0.0f, ZOMBIE_REACH, 0.0f, ZOMBIE_REACH_TOP);
    reach.Translate(point.x, point.z);
    cCellRect rect;
    cNavGrid::GetCellRect(level, reach, rect);
    if (!rect.IsSet()) {
        return set;
    }
    for (int32_t row = rect.firstRow; row <= rect.lastRow; ++row) {
        for (int32_t column = rect.firstColumn; column <= rect.lastColumn; ++column) {
            if (set.count < cCellSet::CAPACITY) {
                set.cells[set.count++] = row * level.GetColumns() + column;
            }
        }
    }
    return set;
}

// One query's sweep: its cells, the mover's radius and kind, and for zombies the role and the mover's record.
struct cSweep {
    const cLevel& level;
    cCellSet cells;
    float radius;
    eMover mover = eMover::STATIC;
    cZombiesRole* zombies = nullptr;
    const cZombie* self = nullptr;

    bool SweepZombie(cEntity& entity, const PVector3& start, const PVector3& delta, cSweepContact& contact) const {
        cZombie* zombie = zombies != nullptr ? zombies->AsZombie(&entity) : nullptr;
        if (zombie == nullptr || zombie == self || zombies->IsSweptThrough(zombie)) {
            return false;
        }
        return SweepBodies(zombies->GetBodyPosition(zombie), 2.0f * radius, start, delta, contact);
    }

    bool SweepEntities(const cCellList& list, const PVector3& start, const PVector3& delta,
                       cSweepContact& contact) const {
        bool hit = false;
        list.ForEachLive([&](cEntity* entity) {
            if (entity->IsKind(cEntity::KIND_PROP)) {
                const cCollisionShapeSet* shapes = entity->GetShapes();
                if (shapes != nullptr && (mover == eMover::ZOMBIE || BlocksPlayers(entity->GetTypeValue()))) {
                    hit |= SweepCircle(*shapes, start, delta, PROP_SWEEP_RADIUS, contact);
                }
            } else if (mover == eMover::ZOMBIE && entity->IsKind(cEntity::KIND_ZOMBIE)) {
                hit |= SweepZombie(*entity, start, delta, contact);
            }
            return true;
        });
        return hit;
    }

    // Every cell's shapes, then its entities, into the one record.
    bool Run(const PVector3& start, const PVector3& delta, cSweepContact& contact) const {
        bool hit = false;
        for (int32_t i = 0; i < cells.count; ++i) {
            if (const cCollisionShapeSet* shapes = level.GetCellShapes(cells.cells[i])) {
                hit |= SweepCircle(*shapes, start, delta, radius, contact);
            }
            if (mover == eMover::STATIC) {
                continue;
            }
            if (const cCellList* list = level.GetCellList(cells.cells[i])) {
                hit |= SweepEntities(*list, start, delta, contact);
            }
        }
        return hit;
    }
};

// The time a reported contact moves the mover by: its record's, or 1.0 when no time entered the record.
float MoveTime(const cSweepContact& contact) {
    return contact.time <= 1.0f ? contact.time : 1.0f;
}

// The slide move from position towards target with the contact restarting at startTime; firstHit tells
// whether the first sweep hit. Answers whether the slide's sweep did.
bool Slide(const cSweep& sweep, PVector3& position, const PVector3& target, float startTime, bool& firstHit) {
    const PVector3 delta = target - position;
    cSweepContact contact;
    contact.time = startTime;
    firstHit = sweep.Run(position, delta, contact);
    if (!firstHit) {
        position = position + delta;
        return false;
    }
    const float t = MoveTime(contact);
    position = position + delta * t;
    const float restX = (1.0f - t) * delta.x;
    const float restZ = (1.0f - t) * delta.z;
    const float along = restX * contact.slideX + restZ * contact.slideZ;
    const PVector3 slide(contact.slideX * along, 0.0f, contact.slideZ * along);

    cSweepContact second;
    second.time = startTime;
    const bool hit = sweep.Run(position, slide, second);
    position = position + slide * (hit ? MoveTime(second) : 1.0f);
    return hit;
}

} // namespace

bool SlideMove(const cLevel& level, PVector3& position, const PVector3& target, float radius) {
    const cSweep sweep{level, AroundPoint(level, target), radius};
    bool firstHit;
    return Slide(sweep, position, target, FLT_MAX, firstHit);
}

bool SweepMovePlayer(const cLevel& level, PVector3& position, const PVector3& target) {
    const cSweep sweep{level, AroundPoint(level, target), PLAYER_RADIUS, eMover::PLAYER};
    bool firstHit;
    return Slide(sweep, position, target, 1.0f, firstHit);
}

bool SweepMoveZombie(const cLevel& level, cZombiesRole* zombies, const cZombie* mover, PVector3& position,
                     const PVector3& target) {
    const cSweep sweep{level, UnderReach(level, position), ZOMBIE_RADIUS, eMover::ZOMBIE, zombies, mover};
    bool firstHit;
    (void)Slide(sweep, position, target, FLT_MAX, firstHit);
    return firstHit;
}

bool SegmentHitsShapes(const cLevel& level, PVector3& position, const PVector3& target, float radius) {
    const cSweep sweep{level, AroundPoint(level, target), radius};
    const PVector3 delta(target.x - position.x, 0.0f, target.z - position.z);
    cSweepContact contact;
    const bool hit = sweep.Run(position, delta, contact);
    const float t = hit ? MoveTime(contact) : 1.0f;
    position = PVector3(position.x + delta.x * t, target.y, position.z + delta.z * t);
    return hit;
}

bool SweepMoveGib(const cLevel& level, PVector3& position, const PVector3& target, float radius) {
    const cSweep sweep{level, AroundPoint(level, target), radius};
    const PVector3 delta = target - position;
    cSweepContact contact;
    contact.time = 1.0f;
    (void)sweep.Run(position, delta, contact);
    position = position + delta * contact.time;
    position.y = target.y;
    return contact.fromAbove != 0;
}

cPoolHandle<cEntity> FindKickable(const cLevel& level, const PVector3& position, float radius) {
    const cCellSet cells = AroundPoint(level, position);
    for (int32_t c = 0; c < cells.count; ++c) {
        const cCellList* list = level.GetCellList(cells.cells[c]);
        if (list == nullptr) {
            continue;
        }
        for (int32_t i = 0; i < list->count && i < cCellList::CAPACITY; ++i) {
            if (!list->IsLive(i) || !list->entries[i].Get()->IsKind(cEntity::KIND_PROP)) {
                continue;
            }
            const PVector3 at = list->entries[i].Get()->GetPosition();
            const float dx = at.x - position.x;
            const float dz = at.z - position.z;
            if (dx * dx + dz * dz <= radius * radius) {
                return list->entries[i];
            }
        }
    }
    return cPoolHandle<cEntity>();
}

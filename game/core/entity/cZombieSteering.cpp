#include "game/core/entity/cZombieSteering.h"

#include "game/core/entity/cEntity.h"
#include "game/core/level/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cWorldRoles.h"

using namespace VRDX;

bool cZombieSteering::IsNeighbour(const cEntity& self, const cCellList& list, int32_t i) {
    if (!list.IsLive(i)) {
        return false;
    }
    const cEntity* entity = list.entries[i].Get();
    return entity != &self && entity->IsKind(cEntity::KIND_ZOMBIE);
}

PVector3 cZombieSteering::Separation(const cEntity& self, const cCellList* list,
                                     const PVector3& accumulator) {
    PVector3 sum = accumulator;
    if (list == nullptr) {
        return sum;
    }
    const PVector3 own = self.GetPosition();
    for (int32_t i = 0; i < list->count && i < cCellList::CAPACITY; ++i) {
        if (IsNeighbour(self, *list, i)) {
            const PVector3 d = list->entries[i].Get()->GetPosition() - own;
            if (d.lengthSquared() < SEPARATION_DISTANCE_SQUARED) {
                sum = sum - d;
            }
        }
    }
    return sum;
}

void cZombieSteering::Cohesion(const cEntity& self, const cCellList* list, int32_t& neighbours,
                               PVector3& positionSum) {
    if (list == nullptr) {
        return;
    }
    for (int32_t i = 0; i < list->count && i < cCellList::CAPACITY; ++i) {
        if (IsNeighbour(self, *list, i)) {
            ++neighbours;
            positionSum = positionSum + list->entries[i].Get()->GetPosition();
        }
    }
}

PVector3 cZombieSteering::Alignment(const cEntity& self, const cCellList* list, const PVector3& accumulator) {
    PVector3 sum = accumulator;
    if (list == nullptr) {
        return sum;
    }
    for (int32_t i = 0; i < list->count && i < cCellList::CAPACITY; ++i) {
        if (IsNeighbour(self, *list, i)) {
            sum = sum + list->entries[i].Get()->GetMotion();
        }
    }
    return sum;
}

void cZombieSteering::Flock(const cEntity& self, const cCellList* list, cFlockSums& sums) {
    if (list == nullptr) {
        return;
    }
    // The sums in registers for the walk, each added to in the order its own term adds.
    const PVector3 own = self.GetPosition();
    PVector3 apart = sums.apart;
    PVector3 centre = sums.centre;
    PVector3 heading = sums.heading;
    int32_t neighbours = sums.neighbours;
    for (int32_t i = 0; i < list->count && i < cCellList::CAPACITY; ++i) {
        if (!IsNeighbour(self, *list, i)) {
            continue;
        }
        const cEntity* other = list->entries[i].Get();
        const PVector3 position = other->GetPosition();
        const PVector3 d = position - own;
        if (d.lengthSquared() < SEPARATION_DISTANCE_SQUARED) {
            apart = apart - d;
        }
        ++neighbours;
        centre = centre + position;
        heading = heading + other->GetMotion();
    }
    sums.apart = apart;
    sums.centre = centre;
    sums.heading = heading;
    sums.neighbours = neighbours;
}

PVector3 cZombieSteering::AvoidFire(const cEntity& self, const cGridCell* cell, int32_t index,
                                    const cLevel& level, const PVector3& accumulator) {
    cFiresRole* fires = cEntity::GetBinding().fires;
    if (cell == nullptr || cell->flammable == 0 || fires == nullptr || level.GetColumns() <= 0) {
        return accumulator;
    }
    const cFire* fire = fires->GetCellFire(index);
    if (fire == nullptr || !(fires->GetFireAge(fire) > FIRE_AGE)) {
        return accumulator;
    }
    const PVector3 centre = level.CellToWorld(index % level.GetColumns(), index / level.GetColumns());
    return accumulator - (centre - self.GetPosition());
}

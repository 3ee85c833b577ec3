/*
 * Works out the sums that steer one zombie away from, towards and along with its neighbours, and
 * away from fire. Each call handles one cell and adds to what the caller passes in, so the caller
 * chains the calls over the cells around the zombie and gets plain totals, neither averaged nor
 * normalised. Flock does the work of the three list terms in one walk and must stay in step with
 * them.
 */
#include "game/core/entity/cZombieSteering.h"

#include "game/core/entity/cEntity.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cWorldRoles.h"

using namespace VRDX;

bool cZombieSteering::IsNeighbour(const cEntity& self, const cCellList& list, int32_t i) {
    // The live check comes first: a released or reused record must not be judged by its present
    // kind.
    if (!list.IsLive(i)) {
        return false;
    }
    const cEntity* entity = list.entries[i].Get();
    return entity != &self && entity->IsKind(cEntity::KIND_ZOMBIE);
}

// Subtracting d pushes away from the neighbour. With own x 5 and a neighbour at x 6, d is 1 and
// the sum's x drops by 1; at x 7 the squared distance 4 is not below 3.61 and nothing is added.
PVector3 cZombieSteering::Separation(const cEntity& self, const cCellList* list,
                                     const PVector3& accumulator) {
    PVector3 sum = accumulator;
    if (list == nullptr) {
        return sum;
    }
    const PVector3 own = self.GetPosition();
    // The second bound keeps the walk inside the array whatever the count says.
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

// Both outputs run on from cell to cell. The counter can still be 0 after the last cell, so the
// caller must test it before dividing.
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

// Adds the raw motion vectors, so faster neighbours weigh more.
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
    // Most cells around a zombie list nobody: nothing is read for those.
    if (list == nullptr || list->count <= 0) {
        return;
    }
    const int32_t count = list->count < cCellList::CAPACITY ? list->count : cCellList::CAPACITY;
    // The sums in scalar registers for the walk, each component added to in the order its own term adds;
    // the separation term adds 0 for a neighbour beyond its distance, which leaves the sum as it was and
    // spares a branch that follows the positions.
    const PVector3 own = self.GetPosition();
    float apartX = sums.apart.x, apartY = sums.apart.y, apartZ = sums.apart.z;
    float centreX = sums.centre.x, centreY = sums.centre.y, centreZ = sums.centre.z;
    float headingX = sums.heading.x, headingY = sums.heading.y, headingZ = sums.heading.z;
    int32_t neighbours = sums.neighbours;
    const cPoolHandle<cEntity>* entries = list->entries;
    for (int32_t i = 0; i < count; ++i) {
        const cEntity* other = entries[i].record;
        // The same test as IsNeighbour, written out; a change to one belongs in the other. Null is
        // ruled out before the serial is read, and a record released by ResetPooled carries serial
        // 0, so it no longer matches its old entry.
        if (other == nullptr || other->GetSerial() != entries[i].serial || other == &self ||
            !other->IsKind(cEntity::KIND_ZOMBIE)) {
            continue;
        }
        const PVector3 position = other->GetPosition();
        const float dx = position.x - own.x;
        const float dy = position.y - own.y;
        const float dz = position.z - own.z;
        // Squared lengths avoid a square root. Offsets 1.5 and 1.0 give 3.25, which is close; 1.5
        // and 1.2 give 3.69, which is not.
        const bool close = PVector3(dx, dy, dz).lengthSquared() < SEPARATION_DISTANCE_SQUARED;
        apartX = apartX - (close ? dx : 0.0f);
        apartY = apartY - (close ? dy : 0.0f);
        apartZ = apartZ - (close ? dz : 0.0f);
        ++neighbours;
        centreX = centreX + position.x;
        centreY = centreY + position.y;
        centreZ = centreZ + position.z;
        const PVector3& motion = other->GetMotion();
        headingX = headingX + motion.x;
        headingY = headingY + motion.y;
        headingZ = headingZ + motion.z;
    }
    sums.apart = PVector3(apartX, apartY, apartZ);
    sums.centre = PVector3(centreX, centreY, centreZ);
    sums.heading = PVector3(headingX, headingY, headingZ);
    sums.neighbours = neighbours;
}

PVector3 cZombieSteering::AvoidFire(const cEntity& self, const cGridCell* cell, int32_t index,
                                    const cLevel& level, const PVector3& accumulator) {
    cFiresRole* fires = cEntity::GetBinding().fires;
    // The column count is checked here because the index is divided by it below.
    if (cell == nullptr || cell->flammable == 0 || fires == nullptr || level.GetColumns() <= 0) {
        return accumulator;
    }
    const cFireState* fire = fires->GetCellFire(index);
    // A fire aged exactly 1.75 does not repel yet.
    if (fire == nullptr || !(fire->age > FIRE_AGE)) {
        return accumulator;
    }
    // Cells are numbered row by row: with 8 columns, index 17 is column 1, row 2.
    const PVector3 centre = level.CellToWorld(index % level.GetColumns(), index / level.GetColumns());
    return accumulator - (centre - self.GetPosition());
}

#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"

class cEntity;
class cLevel;
struct cCellList;
struct cGridCell;

/*
===============================================================================

    cZombieSteering

    The flocking terms of a zombie's movement (separation, cohesion,
    alignment) and its avoidance of burning cells, computed from the
    entity lists of the level cells around it. The zombie's movement
    update (the zombies subsystem) calls each term once per cell it looks
    at and weighs the sums; how they are weighed is its business.

    A neighbour is a live entry of the list (its entity still carries the
    serial it was listed with) whose entity has the zombie kind flag and is
    not the zombie itself; players, props and released or re-used entries
    count for nothing. A null list adds nothing.

      Separation  for each neighbour closer than 1.9 units (|d|^2 < 3.61,
                  d = its position - own position): accumulator - d
      Cohesion    for each neighbour: counter + 1, sum + its position
                  (the caller divides)
      Alignment   for each neighbour: accumulator + its motion vector
      Flock       the three above over one list in a single walk: the
                  same sums as Separation, Cohesion and Alignment called
                  in turn, for a third of the list reads
      AvoidFire   on a flammable cell whose fire (asked of the world
                  objects' fire manager) is older than 1.75 s:
                  accumulator - (the cell's centre - own position)

        PVector3 apart(0.0f);
        for (int32_t d : {8, 0, 1, 2, 3, 4, 5, 6, 7}) {
            const cCellList* list = level.GetCellList(level.NeighbourCell(d, cell));
            apart = cZombieSteering::Separation(zombie, list, apart);
        }

===============================================================================
*/
// The running sums of the three flocking terms (Flock).
struct cFlockSums {
    VRDX::PVector3 apart = VRDX::PVector3(0.0f);
    VRDX::PVector3 centre = VRDX::PVector3(0.0f);
    VRDX::PVector3 heading = VRDX::PVector3(0.0f);
    int32_t neighbours = 0;
};

class cZombieSteering {
public:
    static constexpr float SEPARATION_DISTANCE_SQUARED = 3.61f;
    static constexpr float FIRE_AGE = 1.75f;

    static VRDX::PVector3 Separation(const cEntity& self, const cCellList* list,
                                     const VRDX::PVector3& accumulator);
    static void Cohesion(const cEntity& self, const cCellList* list, int32_t& neighbours,
                         VRDX::PVector3& positionSum);
    static VRDX::PVector3 Alignment(const cEntity& self, const cCellList* list,
                                    const VRDX::PVector3& accumulator);
    static void Flock(const cEntity& self, const cCellList* list, cFlockSums& sums);
    // cell is the record of the cell with that index, or null.
    static VRDX::PVector3 AvoidFire(const cEntity& self, const cGridCell* cell, int32_t index,
                                    const cLevel& level, const VRDX::PVector3& accumulator);

    // Whether entry i of the list is a neighbour of self.
    static bool IsNeighbour(const cEntity& self, const cCellList& list, int32_t i);
};

#pragma once

#include "engine/scene/math/PVector3.h"
#include "heaps/cPoolHandle.h"

class cEntity;
class cLevel;
class cZombie;
class cZombiesRole;

/*
===============================================================================

    Grid queries

    What movers ask of the level: each sweeps a circle (cCollisionSweeps)
    against the shape sets of a few level cells, and some against the
    entities listed there, and moves the position it is given.

      SlideMove          static shapes; contact from FLT_MAX; slides
      SweepMovePlayer    static shapes and the blocking props (types 0, 1
                         and 4: the two propane tanks and the defended
                         object), radius 0.5; contact from 1.0; slides
      SweepMoveZombie    static shapes, the other zombies and every prop,
                         radius 0.5, over the cells a 1.0 circle around the
                         start covers; slides
      SegmentHitsShapes  static shapes, a flat move; stops at the contact
      SweepMoveGib       static shapes; contact from 1.0; stops at the
                         contact and tells whether it landed on a box top
      FindKickable       the first prop within the radius on the ground

    Cells: the cell under the target (the position for FindKickable)
    followed by its neighbours 0 to 7 (cLevel::NeighbourCell, clamped on
    the grid), each cell's shapes before its entities; a target off the
    grid (cell -1) finds nothing there and the move goes the whole way.
    The zombie's cells are the rectangle (cNavGrid::GetCellRect) of a
    circle of radius 1.0 around the start, row by row; a rectangle with a
    side off the grid sweeps nothing.

    A slide: the move goes on until the earliest contact (all three axes
    move by the contact time); the rest of the move on the plane,
    projected on the contact's slide direction, is swept again from there
    with the contact time restarted, and the position goes on by it up to
    the second contact, or all of it. SlideMove and SweepMovePlayer answer
    whether the second sweep hit (false when the first found nothing:
    into a corner is true, a plain slide along a wall false);
    SweepMoveZombie whether the first did.

    Zombie bodies: a zombie listed in a cell (read through the zombie
    role) is skipped when it is the mover, or the role says the sweeps
    pass through it; otherwise, at its body's position, the two bodies of
    radius 0.5
    meet as SweepBodies with the combined radius 1.0, where overlapping
    bodies give negative times and push the mover back. Without a zombie
    role, zombies do not block. Only live cell entries count.

    A contact that was reported without a time (a mover standing still on
    the plane inside a circle) moves as a contact at 1.0.

        PVector3 position = player.GetPosition();
        SweepMovePlayer(level, position, position + velocity * dt);
        player.SetPosition(position);

    All of it is allocation-free and touches at most nine cells. Main
    thread only.

===============================================================================
*/

bool SlideMove(const cLevel& level, VRDX::PVector3& position, const VRDX::PVector3& target, float radius);
bool SweepMovePlayer(const cLevel& level, VRDX::PVector3& position, const VRDX::PVector3& target);
// mover: the moving zombie's record, whose own cell entries it passes through.
bool SweepMoveZombie(const cLevel& level, cZombiesRole* zombies, const cZombie* mover, VRDX::PVector3& position,
                     const VRDX::PVector3& target);
// The position goes to the contact on the plane, or the whole way; its y becomes the target's. True: a contact.
bool SegmentHitsShapes(const cLevel& level, VRDX::PVector3& position, const VRDX::PVector3& target, float radius);
// The position moves by the move times the contact time (the whole move without one); its y becomes the
// target's. True: the contact was a box top the mover came down on.
bool SweepMoveGib(const cLevel& level, VRDX::PVector3& position, const VRDX::PVector3& target, float radius);
// The null handle when no prop is within the radius (squared ground distance at most radius^2).
cPoolHandle<cEntity> FindKickable(const cLevel& level, const VRDX::PVector3& position, float radius);

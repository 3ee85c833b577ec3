#pragma once

#include "engine/scene/math/PVector3.h"
#include "game/core/services/cSweepContact.h"

class cCollisionShapeSet;

/*
===============================================================================

    Collision sweeps

    A mover is a circle of radius r on the ground plane (x, z) that goes
    from start to E = start + delta. Each shape test grows the shape by r
    and asks whether E ends strictly inside it (a move that ends on the
    grown boundary touches nothing); then it finds the time t of the
    contact, a fraction of the move. A t above 1.0 is no contact. A t
    strictly below the record's time replaces the record (of two equal
    times the one tested first stays), and a test that got that far
    answers true even when the record keeps the older contact.

      circle    blocks unless its top is below start.y; t is the smaller
                root of |start + t delta - c|^2 = (R + r)^2 on the plane;
                the slide is the start's offset from the centre turned a
                quarter (a tangent)
      box       blocks unless its top is below E.y; t is the later of the
                x and z entry times of the grown box (the x one only when
                it is not negative); the slide runs along the face met:
                (0, 1) on a face of constant x, else (1, 0). fromAbove: the
                mover started above the top
      diagonal  the half-cell on P0's side of the line through the cell's
                other two corners; blocks unless its top is below start.y
                and only when E lies past the cut line moved out by r
                (by at least 0.001); t is the grown box's entry time, or
                the crossing of the moved cut line when the move crosses
                it before (or without) entering the box; sliding along
                the cut line goes along (Dx, -Dz), D = P1 - P0

    The arithmetic is single precision in the order written in
    cCollisionSweeps.cpp: movers that share a position reach the same
    times on every machine.

        cSweepContact contact;                      // time FLT_MAX
        if (SweepCircle(shapes, start, delta, 0.5f, contact)) {
            position += delta * contact.time;       // at most 1.0
        }

    SweepBodies is the test of two round bodies that both move through
    the crowd (zombies): no top, the combined radius given, and any root
    in (-1, 1] counts, so that bodies that already overlap push apart.

===============================================================================
*/

// Every shape of the set in index order (a shape of an unknown type is skipped); true when any test did.
bool SweepCircle(const cCollisionShapeSet& shapes, const VRDX::PVector3& start, const VRDX::PVector3& delta,
                 float radius, cSweepContact& contact);

// A round body at centre (on the plane) against the mover, combined radius given.
bool SweepBodies(const VRDX::PVector3& centre, float combinedRadius, const VRDX::PVector3& start,
                 const VRDX::PVector3& delta, cSweepContact& contact);

#pragma once

#include <cfloat>
#include <cstdint>

/*
===============================================================================

    cSweepContact

    The earliest contact of a swept circle against collision shapes, as
    the collision queries of the world fill it: the fraction of the move
    at which the circle met a shape, the unit direction along the face it
    met (on the ground plane, x and z), in which the rest of the move may
    slide, and whether the contact is with the top of a box the mover
    started above (a giblet landing).

    The caller sets the starting time before the first test (FLT_MAX, or
    1.0 where a query says so); a test replaces the record only with a
    strictly earlier contact, so of two equal times the first one found
    stays.

        cSweepContact contact;                  // time FLT_MAX
        shapes.SweepCircle(start, delta, 0.5f, contact);
        if (contact.time <= 1.0f) ...           // slide along (slideX, slideZ)

    Plain data, shared by the players, the zombies and the world.

===============================================================================
*/
struct cSweepContact {
    float time = FLT_MAX;                       // fraction of the move at the earliest contact
    float slideX = 0.0f;                        // unit direction along the contacted face
    float slideZ = 0.0f;
    uint8_t fromAbove = 0;                      // 1: landed on the top of a box
};

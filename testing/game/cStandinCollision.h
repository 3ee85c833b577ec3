#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/services/cWorldRoles.h"

class cLevel;

/*
===============================================================================

    cStandinCollision

    The movers' queries for tests whose records have no world objects (the
    cast without the world's collision): bodies walk on the walkable cells
    of the level and never leave them. A move (SlideMove, SweepMovePlayer,
    SweepMoveZombie) goes

        to its target           when the target's cell is walkable
        along x alone           else, when that point's cell is
        along z alone           else, when that point's cell is
        nowhere                 otherwise

    and answers a hit for anything short of the whole way. The stand-in
    zombies step by the same rule (Step). Without a level (none bound to
    the entities) nothing blocks, as in the null form; the flat moves of
    pick-ups, projectiles and giblets and the kick search answer as the
    null form does.

        cStandinCollision collision;            // the level through cEntity's binding
        roles.collision = &collision;

===============================================================================
*/
class cStandinCollision final : public cCollisionRole {
public:
    enum eStep : int32_t { STEP_WHOLE = 0, STEP_ONE_AXIS = 1, STEP_NONE = 2 };

    // The rule above on the level: the position moves (or not), and how far it got.
    static eStep Step(const cLevel& level, VRDX::PVector3& position, const VRDX::PVector3& target);

    bool SlideMove(VRDX::PVector3& position, const VRDX::PVector3& target, float radius) override;
    bool SweepMovePlayer(VRDX::PVector3& position, const VRDX::PVector3& target) override;
    bool SweepMoveZombie(cZombie* mover, VRDX::PVector3& position, const VRDX::PVector3& target) override;
    // The flat moves go the whole way; nothing is kickable.
    bool SegmentHitsShapes(VRDX::PVector3& position, const VRDX::PVector3& target, float) override {
        return position = target, false;
    }
    bool SweepMoveGib(VRDX::PVector3& position, const VRDX::PVector3& target, float) override {
        return position = target, false;
    }
    cPoolHandle<cEntity> FindKickable(const VRDX::PVector3&, float) override { return cPoolHandle<cEntity>(); }

private:
    // The rule on the entities' level, or the whole way without one; true for a hit.
    static bool Move(VRDX::PVector3& position, const VRDX::PVector3& target);
};

// The zombies' steering and movement: the turn limiter, the roaming steering (flocking, fire avoidance and
// the route steps over the level's waypoints), the cone and attack-range tests, and the pre-update pass.
#include "game/core/assets/cEffectPlacement.h"
#include "game/zombies/cZombie.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/scene/math/PRandom.h"
#include "game/core/entity/cCellList.h"
#include "game/core/entity/cZombieSteering.h"
#include "game/core/level/cLevel.h"
#include "game/core/level/cNavGrid.h"
#include "game/core/services/cWorldRoles.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

// Squared lengths at or below these count as no vector at all; nothing below them is normalised.
constexpr float STEER_TINY_SQUARED = 1.52587890625e-05f; // 2^-16
constexpr float STEER_NONE_SQUARED = 2.3283064e-10f;     // 2^-32
// The model walks at this multiple of the zombie's speed.
constexpr float STEER_DESIRED_SPEED_FACTOR = 2.01f;
// The roaming turn's acceleration and deceleration: the stored rate jumps to its maximum or its minimum.
constexpr float STEER_ROAM_TURN_ACCELERATION = 10000000.0f;
// Flocking: the radii of the two cell rectangles and the weights of the terms.
constexpr float STEER_SEPARATION_RADIUS = 2.0f;
constexpr float STEER_FLOCK_RADIUS = 5.0f;
constexpr float STEER_COHESION_WEIGHT = 0.01f;
constexpr float STEER_ALIGNMENT_WEIGHT = 0.125f;
constexpr float STEER_GOAL_WEIGHT = 0.05f;
constexpr float STEER_LONE_GOAL_WEIGHT = 100.0f; // SUPER, CRAZY and SCAREDYCAT
// The attack rectangle's half sizes beyond the attack range: along the target's facing and across it.
constexpr float STEER_ATTACK_LENGTH = 3.0f;
constexpr float STEER_ATTACK_WIDTH = 1.5f;
// The rusher's dust: emission while dashing or slowly pursuing, while hitting or skidding; raised above the
// body.
constexpr float STEER_DUST_DASH_RATE = 5.0f;
constexpr float STEER_DUST_SKID_RATE = 15.0f;
constexpr float STEER_DUST_HEIGHT = 0.5f;

// The roles the zombie's manager was bound with; null without a manager.
const cRoles* SteerRoles(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr && services->manager != nullptr ? &services->manager->GetBinding().roles
                                                               : nullptr;
}

bool SteerIsRaining(const cZombie& zombie) {
    const cRoles* roles = SteerRoles(zombie);
    return roles != nullptr && roles->weather != nullptr && roles->weather->IsRaining();
}

// The model's facing (its heading's direction) and its right axis.
PVector3 SteerFacing(float heading) {
    return PVector3(std::sin(heading), 0.0f, std::cos(heading));
}
PVector3 SteerRight(float heading) {
    return PVector3(std::cos(heading), 0.0f, -std::sin(heading));
}

// The turn towards a direction limited to rate x dt: the stored rate rises by the acceleration towards its
// maximum while the turn is cut short, and falls by the deceleration towards its minimum when it completes.
// Then the zombie faces the new direction and walks at the speed.
void SteerTurnLimited(cZombie& zombie, float dt, const PVector3& towards, float rate, float acceleration,
                      float deceleration, float speed) {
    const float heading = zombie.GetModel().GetHeading();
    const PVector3 facing = SteerFacing(heading);
    const float angle = std::acos(std::min(std::max(dot(facing, normalize(towards)), -1.0f), 1.0f));
    float turn = 0.0f;
    if (rate * dt < angle) {
        turn = rate * dt;
        zombie.mTurnRate = std::min(zombie.mTurnRate + acceleration * dt, zombie.mMaxTurnRate);
    } else {
        turn = angle;
        zombie.mTurnRate = std::max(zombie.mTurnRate - deceleration * dt, zombie.mMinTurnRate);
    }
    if (dot(SteerRight(heading), towards) < 0.0f) {
        turn = -turn;
    }
    zombie.TurnTowards(normalize(SteerFacing(heading + turn)), speed);
}

// The entity of a handle while it is still the same entity, else null.
const cEntity* SteerLiveEntity(const cPoolHandle<cEntity>& handle) {
    return handle.IsValid() ? handle.Get() : nullptr;
}

float SteerClampUnit(float c) {
    return std::min(std::max(c, -1.0f), 1.0f);
}

// The cells under the bounding square of a circle around a position, clamped to the grid (unset off it).
// The bounds are a one-circle shape set's, worked out as the set does (its centre moved from 0 by the
// position, then the radius either side, each held against an empty set's infinite bounds), without making
// the set: two of them every steering step.
cCellRect SteerCellRect(const cLevel& level, const PVector3& centre, float radius) {
    const float x = 0.0f + centre.x;
    const float z = 0.0f + centre.z;
    const float inf = std::numeric_limits<float>::infinity();
    cCellRect rect;
    cNavGrid::GetBoundsCellRect(level, std::min(inf, x - radius), std::max(-inf, x + radius),
                                std::min(inf, z - radius), std::max(-inf, z + radius), rect);
    return rect;
}

// Every cell of the rectangle, rows outer, columns inner.
template <typename Visit> void ForEachSteerCell(const cLevel& level, const cCellRect& rect, Visit visit) {
    if (!rect.IsSet()) {
        return;
    }
    for (int32_t row = rect.firstRow; row <= rect.lastRow; ++row) {
        for (int32_t column = rect.firstColumn; column <= rect.lastColumn; ++column) {
            visit(row * level.GetColumns() + column);
        }
    }
}

// The centre of a waypoint's cell.
PVector3 SteerWaypointCentre(const cLevel& level, const cGridPoint& point) {
    return level.CellToWorld(point.column, point.row);
}

// A next hop of a waypoint's table as a waypoint of the list: an entry outside the list counts as none (-1).
int32_t SteerNextHop(const cGridPoint& towards, int32_t from, int32_t count) {
    if (from < 0 || from >= cGridPoint::TABLE_SIZE) {
        return -1;
    }
    const int32_t next = towards.nextHop[from];
    return next >= 0 && next < count ? next : -1;
}

// The waypoint of the primary list to which the line from the cell is clear and whose cost (the squared cell
// distance plus its route length to the goal waypoint) is smallest; the first of equal costs wins. A waypoint
// from which the goal cannot be reached (length -1) is no candidate. -1 when none is visible.
int32_t SteerCheapestWaypoint(const cLevel& level, int32_t column, int32_t row, int32_t goal) {
    int32_t best = -1;
    float bestCost = 0.0f;
    const int32_t count = level.GetPrimaryPointCount();
    for (int32_t i = 0; i < count; ++i) {
        const cGridPoint* w = level.GetPrimaryPoint(i);
        if (w == nullptr || goal < 0 || goal >= cGridPoint::TABLE_SIZE || w->distance[goal] < 0.0f) {
            continue;
        }
        // In double: exact for every grid's cells, and a damaged table's far points cannot overflow it.
        const double dc = (double)w->column - column;
        const double dr = (double)w->row - row;
        const float cost = (float)(dc * dc + dr * dr) + w->distance[goal];
        // The line is walked only for a waypoint that would win: the cost needs no walk.
        if ((best < 0 || cost < bestCost) &&
            cNavGrid::IsLineClear(level.GetGrid(), column, row, w->column, w->row)) {
            best = i;
            bestCost = cost;
        }
    }
    return best;
}

} // namespace

// Turning

void cZombie::TurnTowards(const PVector3& direction, float speed) {
    const float rain = SteerIsRaining(*this) ? tweak::fRainSlowDown.GetFloat() : 1.0f;
    cZombieModel& model = GetModel();
    model.SetDesiredSpeed(speed * STEER_DESIRED_SPEED_FACTOR * rain);
    float heading = std::acos(SteerClampUnit(direction.z));
    if (direction.x < 0.0f) {
        heading = -heading;
    }
    model.SetHeading(heading);
    SetMotion(model.GetVelocity());
}

void cZombie::ChargeTurn(float dt, const PVector3& target, float speed) {
    const bool slow = mBrain.IsIn(cZombieStateIds::SLOW_PURSUE);
    const float factor = !slow && state.burning != 0 ? tweak::fZombieInFireSpeedFactor.GetFloat() : 1.0f;
    float rate = mTurnRate;
    float acceleration = mTurnAcceleration * factor;
    float deceleration = mTurnDeceleration * factor;
    if (slow) {
        rate = state.kind == ZOMBIE_EXPLODER ? tweak::fMinExploderAngularVel.GetFloat()
                                        : tweak::fMinChargeAngularVel.GetFloat();
        acceleration = 0.0f;
        deceleration = 0.0f;
    }
    const PVector3 v = target - GetPosition();
    if (!(v.lengthSquared() > STEER_TINY_SQUARED)) {
        return;
    }
    SteerTurnLimited(*this, dt, v, rate, acceleration, deceleration, speed * factor);
}

void cZombie::SteerTo(float dt, const PVector3& target, float acceleration, bool clamp) {
    ChargeTurn(dt, target, mSpeed);
    mSpeed += acceleration * dt;
    float cap = tweak::fZombiePursuitSpeed.GetFloat();
    const bool charging =
        state.kind == ZOMBIE_RUSHER || state.kind == ZOMBIE_EXPLODER || state.kind == ZOMBIE_SUPER || state.kind == ZOMBIE_TREK;
    if (clamp && !charging) {
        cap = tweak::fZombieFireHatredSpeed.GetFloat();
    } else if (state.kind == ZOMBIE_RUSHER) {
        cap = tweak::fZombieMaxChargeSpeed.GetFloat();
    } else if (state.kind == ZOMBIE_SCAREDYCAT) {
        cap = tweak::fZombieScaredyCatSpeed.GetFloat();
    } else if (state.kind == ZOMBIE_EXPLODER) {
        cap = tweak::fZombieExploderSpeed.GetFloat();
    }
    mSpeed = std::min(mSpeed, cap);
    if (!(mSpeed > 0.0f)) {
        mSpeed = 0.0f;
    }
}

// Tests

bool cZombie::IsWithinCone(const PVector3& direction, float cone, const cPoolHandle<cEntity>& entity) const {
    const cEntity* other = SteerLiveEntity(entity);
    if (other == nullptr) {
        return false;
    }
    const PVector3& velocity = other->GetMotion();
    if (!(direction.lengthSquared() > STEER_TINY_SQUARED) ||
        !(velocity.lengthSquared() > STEER_TINY_SQUARED)) {
        return true;
    }
    const float angle = std::acos(SteerClampUnit(dot(normalize(direction), normalize(velocity))));
    return std::fabs(angle) <= cone * 0.5f;
}

bool cZombie::IsInAttackRange(const cPoolHandle<cEntity>& target) const {
    const cEntity* other = SteerLiveEntity(target);
    if (other == nullptr) {
        return false;
    }
    // The rectangle centred on the target, along its facing and across it, whatever the facing: the zombie's
    // offset from the centre measured on both axes.
    const PVector4 facingColumn = other->GetWorldMatrix().getCol(2);
    PVector3 along(facingColumn.x, 0.0f, facingColumn.z);
    if (!(along.lengthSquared() > STEER_NONE_SQUARED)) {
        along = PVector3(0.0f, 0.0f, 1.0f);
    }
    along = normalize(along);
    const PVector3 across(along.z, 0.0f, -along.x);
    const PVector3 offset = GetPosition() - other->GetPosition();
    const float range = tweak::fZombieAttackRange.GetFloat();
    return std::fabs(dot(offset, along)) <= range + STEER_ATTACK_LENGTH &&
           std::fabs(dot(offset, across)) <= range + STEER_ATTACK_WIDTH;
}

// The roaming steering

void cZombie::Steer(const cPoolHandle<cEntity>& target, float dt) {
    const cLevel* level = cEntity::GetBinding().level;
    const uint64_t brainState = mBrain.GetCurrentStateId();
    const bool roaming = brainState == cZombieStateIds::ROAM;

    // 1. Top speed.
    float top = tweak::ZombieIdleSpeed.GetFloat();
    if (state.kind == ZOMBIE_SUPER) {
        top = tweak::fSuperZombieWalkSpeed.GetFloat();
    } else if (roaming && state.kind == ZOMBIE_CRAZY) {
        top = tweak::fZombieCrazySpeed.GetFloat();
    } else if (roaming && state.kind == ZOMBIE_SCAREDYCAT) {
        top = tweak::fZombieScaredyCatSpeed.GetFloat();
    } else if (brainState == cZombieStateIds::PURSUE) {
        top = tweak::fZombiePursuitSpeed.GetFloat();
    }

    const PVector3 position = GetPosition();
    PVector3 separation(0.0f);
    PVector3 avoidance(0.0f);
    cFlockSums flock;                           // its separation term is left unused: that one is nearer
    if (level != nullptr) {
        // 2. Separation and fire avoidance over the near cells.
        const bool avoidFire = tweak::bZombiesAvoidFire.GetBool();
        // Most cells around a zombie list nobody, and a list of nobody adds nothing: it is not walked.
        ForEachSteerCell(*level, SteerCellRect(*level, position, STEER_SEPARATION_RADIUS), [&](int32_t cell) {
            const cCellList* list = level->GetCellList(cell);
            if (list != nullptr && list->count > 0) {
                separation = cZombieSteering::Separation(*this, list, separation);
            }
            if (avoidFire) {
                avoidance = cZombieSteering::AvoidFire(*this, level->GetCell(cell), cell, *level, avoidance);
            }
        });
        // 3. Cohesion and alignment over the wider cells, in one walk of each list.
        ForEachSteerCell(*level, SteerCellRect(*level, position, STEER_FLOCK_RADIUS), [&](int32_t cell) {
            const cCellList* list = level->GetCellList(cell);
            if (list != nullptr && list->count > 0) {
                cZombieSteering::Flock(*this, list, flock);
            }
        });
    }

    // 4. Goal.
    const cEntity* targetEntity = SteerLiveEntity(target);
    PVector3 goal(0.0f);
    const cGridCell* standing = level != nullptr ? level->GetCellAt(position) : nullptr;
    if (mWander != 0) {
        if (mpWanderWaypoint != nullptr) {
            goal = WanderRouteStep(mpWanderWaypoint) * STEER_GOAL_WEIGHT;
        }
    } else if (standing != nullptr && standing->walkable == 0) {
        if (mRoamPoint.lengthSquared() >= STEER_NONE_SQUARED || targetEntity == nullptr) {
            goal = (mRoamPoint - position) * STEER_GOAL_WEIGHT;
        } else {
            goal = (targetEntity->GetPosition() - position) * STEER_GOAL_WEIGHT;
        }
    } else if (state.kind == ZOMBIE_SUPER) {
        goal = SuperRouteStep(target) * STEER_GOAL_WEIGHT;
    } else if (targetEntity != nullptr) {
        goal = RouteStep(target) * STEER_GOAL_WEIGHT;
    }

    // 5. Cohesion and alignment.
    PVector3 cohesion(0.0f);
    PVector3 alignment(0.0f);
    const PVector3 ownVelocity = GetMotion();
    if (flock.neighbours > 0) {
        cohesion = (flock.centre / (float)flock.neighbours - position) * STEER_COHESION_WEIGHT;
        alignment = (flock.heading / (float)flock.neighbours - ownVelocity) * STEER_ALIGNMENT_WEIGHT;
    }

    // 6. The desired vector.
    PVector3 desired(0.0f);
    if (state.kind == ZOMBIE_SUPER || state.kind == ZOMBIE_CRAZY || state.kind == ZOMBIE_SCAREDYCAT) {
        desired = goal * STEER_LONE_GOAL_WEIGHT;
    } else {
        desired = ownVelocity + cohesion + separation + alignment + goal + avoidance;
    }

    // 7. Speed, 8. the turn.
    const float lengthSquared = desired.lengthSquared();
    if (!(lengthSquared > STEER_NONE_SQUARED)) {
        mSpeed = 0.0f;
        TurnTowards(SteerFacing(GetModel().GetHeading()), mSpeed);
        return;
    }
    const float length = std::sqrt(lengthSquared);
    desired = desired / length;
    mSpeed = std::min(length, top);
    if (roaming) {
        SteerTurnLimited(*this, dt, desired, mTurnRate, STEER_ROAM_TURN_ACCELERATION,
                         STEER_ROAM_TURN_ACCELERATION, mSpeed);
    } else {
        TurnTowards(desired, mSpeed);
    }
}

// Route steps

PVector3 cZombie::RouteStep(const cPoolHandle<cEntity>& target) {
    const cEntity* other = SteerLiveEntity(target);
    const cLevel* level = cEntity::GetBinding().level;
    if (other == nullptr) {
        return PVector3(0.0f);
    }
    const PVector3 position = GetPosition();
    const PVector3 straight = other->GetPosition() - position;
    const int32_t count = level != nullptr ? level->GetPrimaryPointCount() : 0;
    const int32_t goal = other->GetVisibleGridPoint();
    const int32_t cell = level != nullptr ? level->WorldToCell(position) : -1;
    if (cell < 0 || goal < 0 || goal >= count) {
        return straight;
    }
    const int32_t column = cell % level->GetColumns();
    const int32_t row = cell / level->GetColumns();
    const int32_t targetCell = level->WorldToCell(other->GetPosition());
    if (targetCell >= 0 &&
        cNavGrid::IsLineClear(level->GetGrid(), column, row, targetCell % level->GetColumns(),
                              targetCell / level->GetColumns())) {
        return straight;
    }
    const int32_t chosen = SteerCheapestWaypoint(*level, column, row, goal);
    if (chosen < 0) {
        return straight;
    }
    const cGridPoint& w = *level->GetPrimaryPoint(chosen);
    if (w.column == column && w.row == row) {
        const int32_t next = SteerNextHop(*level->GetPrimaryPoint(goal), chosen, count);
        if (next < 0) {
            return straight;
        }
        mRoamPoint = SteerWaypointCentre(*level, *level->GetPrimaryPoint(next));
        return mRoamPoint - position;
    }
    mRoamPoint = SteerWaypointCentre(*level, w);
    return mRoamPoint - position;
}

PVector3 cZombie::SuperRouteStep(const cPoolHandle<cEntity>& target) {
    const cEntity* other = SteerLiveEntity(target);
    const cLevel* level = cEntity::GetBinding().level;
    const PVector3 position = GetPosition();
    const PVector3 straight = other != nullptr ? other->GetPosition() - position : PVector3(0.0f);
    const int32_t count = level != nullptr ? level->GetSecondaryPointCount() : 0;
    // Without a waypoint to head for there is no patrol to follow: straight at the target.
    const cGridPoint* p =
        mPathWaypoint >= 0 && mPathWaypoint < count ? level->GetSecondaryPoint(mPathWaypoint) : nullptr;
    if (p == nullptr) {
        return straight;
    }
    const int32_t goal = other != nullptr ? other->GetNearestGridPoint() : -1;
    const int32_t cell = level->WorldToCell(position);
    const bool inside = cell >= 0;
    const bool onP =
        inside && p->column == cell % level->GetColumns() && p->row == cell / level->GetColumns();
    const bool route = inside && goal >= 0 && goal < count && p->distance[goal] != -1.0f;
    if (!route) {
        if (onP) {
            const cGridPoint* linked = level->FindSecondaryPointById(p->linkId);
            if (linked == nullptr) {
                return straight;
            }
            // The linked record's place in the list.
            int32_t index = -1;
            for (int32_t i = 0; i < count && index < 0; ++i) {
                if (level->GetSecondaryPoint(i) == linked) {
                    index = i;
                }
            }
            mPathWaypoint = index;
            p = linked;
        }
        mRoamPoint = SteerWaypointCentre(*level, *p);
        return mRoamPoint - position;
    }
    if (onP) {
        const int32_t next = SteerNextHop(*level->GetSecondaryPoint(goal), mPathWaypoint, count);
        if (next < 0) {
            return PVector3(0.0f);
        }
        mPathWaypoint = next;
        p = level->GetSecondaryPoint(next);
    }
    mRoamPoint = SteerWaypointCentre(*level, *p);
    return mRoamPoint - position;
}

PVector3 cZombie::WanderRouteStep(const cGridPoint* waypoint) {
    const cLevel* level = cEntity::GetBinding().level;
    if (waypoint == nullptr || level == nullptr) {
        return PVector3(0.0f);
    }
    const int32_t count = level->GetPrimaryPointCount();
    int32_t goal = -1;
    for (int32_t i = 0; i < count && goal < 0; ++i) {
        if (level->GetPrimaryPoint(i) == waypoint) {
            goal = i;
        }
    }
    const PVector3 position = GetPosition();
    const int32_t cell = level->WorldToCell(position);
    if (goal < 0) {
        return PVector3(0.0f);
    }
    int32_t chosen = goal;
    int32_t column = -1;
    int32_t row = -1;
    if (cell >= 0) {
        column = cell % level->GetColumns();
        row = cell / level->GetColumns();
        const int32_t visible = SteerCheapestWaypoint(*level, column, row, goal);
        chosen = visible >= 0 ? visible : goal;
    }
    const cGridPoint& w = *level->GetPrimaryPoint(chosen);
    if (w.column == column && w.row == row) {
        const int32_t next = SteerNextHop(*waypoint, chosen, count);
        if (next < 0) {
            return PVector3(0.0f);
        }
        return SteerWaypointCentre(*level, *level->GetPrimaryPoint(next)) - position;
    }
    return SteerWaypointCentre(*level, w) - position;
}

// The pre-update pass

void cZombie::UpdateWanderTarget(float dt) {
    if (mWander != 0) {
        mWanderTimer -= dt;
        if (mWanderTimer <= 0.0f) {
            // A waypoint other than the last one; wandering needs two of them.
            const cLevel* level = cEntity::GetBinding().level;
            const int32_t count = level != nullptr ? level->GetPrimaryPointCount() : 0;
            mpWanderWaypoint = count >= 2 ? level->GetPrimaryPoint(random15() % (count - 1)) : nullptr;
            mWanderTimer = tweak::fWanderTimer.GetFloat();
        }
    } else {
        mpWanderWaypoint = nullptr;
    }
    UpdateRusherDust();
    if (GetModel().GetInstance() != nullptr) {
        GetModel().Move(dt);
    }
}

void cZombie::UpdateRusherDust() {
    if (GetModel().GetInstance() == nullptr || mpRusherEffect == nullptr ||
        mpRusherEffect->emitter == nullptr) {
        return;
    }
    const uint64_t state = mBrain.GetCurrentStateId();
    float rate = 0.0f;
    if (state == cZombieStateIds::RUSHER_DASH || state == cZombieStateIds::SLOW_PURSUE) {
        rate = STEER_DUST_DASH_RATE;
    } else if (state == cZombieStateIds::RUSHER_HIT || state == cZombieStateIds::RUSHER_SKID) {
        rate = STEER_DUST_SKID_RATE;
    }
    (void)mpRusherEffect->emitter->setEmissionRate(rate, 0);
    if (rate == 0.0f) {
        return;
    }
    // Placed at the body raised by the dust's height, turned with it.
    PTransform3 placement = GetModel().GetWorldTransform();
    placement.setTranslation(GetModel().GetPosition() + PVector3(0.0f, STEER_DUST_HEIGHT, 0.0f));
    cEffectPlacement::SetTransform(mpRusherEffect, PMatrix4::fromTransform3(placement));
}

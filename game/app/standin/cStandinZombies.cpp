/*
 * Moves simple zombies over the level's walkable cells and answers the zombie role for them,
 * passing calls on to a zombie manager when one is bound. PreUpdate chooses wandering goals, and
 * ZombieUpdate runs the manager first and then Steer on each live record. Steer adds up the pull
 * of the goal or target, the flock and nearby fire, and lets the collision step decide how far the
 * zombie gets. An alert needs its target set before its message is sent. Models are borrowed from
 * the manager's pool in Init and returned in Release.
 */
#include "game/app/standin/cStandinZombies.h"

#include <cmath>

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"
#include "game/app/standin/cStandinCollision.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/entity/cZombieSteering.h"
#include "game/core/level/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/vocabulary/cAIMessages.h"

using namespace VRDX;

namespace {

const float GOAL_SECONDS = 6.0f;                // a wandering goal is given up after this long
const float GOAL_REACHED = 0.5f;                // units
const int32_t GOAL_REACH = 4;                   // cells: a new goal lies at most this far away
// Limits the work of one draw where few cells nearby are walkable.
const int32_t GOAL_TRIES = 8;

// The cell itself, then its eight neighbours.
const int32_t AROUND[9] = {8, 0, 1, 2, 3, 4, 5, 6, 7};

PVector3 Flat(const PVector3& v) { return PVector3(v.x, 0.0f, v.z); }

// A zero vector stays zero, so a steering term with no direction adds nothing to the sum.
PVector3 Unit(const PVector3& v) {
    PVector3 unit = v;
    return unit.normalizeInPlace() > 0.0f ? unit : PVector3(0.0f);
}

} // namespace

bool cStandinZombie::IsWalkable(const cLevel& level, const PVector3& position) {
    const cGridCell* cell = level.GetCellAt(position);
    // A position without a cell counts as not walkable.
    return cell != nullptr && cell->walkable != 0;
}

void cStandinZombie::Init(uint32_t packedId, const void* pool, const PVector3& position, cModelPool* models,
                          cRenderList* renderList) {
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    (void)cEntity::Init(pool, self.serial, self.index, position);
    SetKindFlags(KIND_ZOMBIE);
    // The goal starts at the zombie's own place with no time left, so the first PreUpdate draws a
    // real one.
    mGoal = position;
    mGoalTime = 0.0f;
    mTarget.Clear();
    mPursuit = 0.0f;
    mHeading = 0.0f;
    mpModels = models;
    mpRenderList = renderList;
    // The model may be null, when there is no pool or it has none to give. The zombie then still
    // moves, and the code that uses the model checks for it.
    mpModel = models != nullptr ? models->Pop() : nullptr;
    if (mpModel != nullptr && mpModel->GetNode() != nullptr && renderList != nullptr) {
        (void)renderList->Add(mpModel->GetNode());
    }
    PlaceModel();
}

void cStandinZombie::Release() {
    if (mpModel != nullptr) {
        // The model is detached and taken off the render list before it is pushed back, because
        // from then on the pool may give it to another zombie. Clearing the pointer keeps a second
        // Release from returning it twice.
        mpModel->Detach();
        if (mpRenderList != nullptr && mpModel->GetNode() != nullptr) {
            mpRenderList->Remove(mpModel->GetNode());     // still pending: it never joins the scene
        }
        if (mpModels != nullptr) {
            (void)mpModels->Push(mpModel);
        }
        mpModel = nullptr;
    }
    mTarget.Clear();
    // The class name is needed: a plain ResetPooled() would reach this class's override, which
    // calls Release again without end.
    cEntity::ResetPooled();
}

void cStandinZombie::ResetPooled() { Release(); }

void cStandinZombie::HandleMessage(uint32_t message) {
    // Without a valid target the message is dropped, so the target has to be stored first. Each
    // further message sets the pursuit back to its full time.
    if (message == cAIMessages::MSG_TARGET_FOUND && mTarget.IsValid()) {
        mPursuit = PURSUIT_SECONDS;
    }
}

void cStandinZombie::SetGoal(const PVector3& goal) {
    mGoal = goal;
    mGoalTime = GOAL_SECONDS;
}

void cStandinZombie::DrawGoal(const cLevel& level) {
    mGoalTime = GOAL_SECONDS;
    const int32_t here = GetCell();
    const int32_t columns = level.GetColumns();
    if (here < 0 || columns <= 0) {
        mGoal = GetPosition();
        return;
    }
    for (int32_t i = 0; i < GOAL_TRIES; ++i) {
        // Splits the cell index into column and row and shifts each by -4 to 4. In a grid of 20
        // columns, cell 45 is column 5, row 2, so the draw covers columns 1 to 9 and rows -2 to 6;
        // a draw outside the grid uses up one try.
        const int32_t column = here % columns + randomInt(2 * GOAL_REACH + 1, -GOAL_REACH);
        const int32_t row = here / columns + randomInt(2 * GOAL_REACH + 1, -GOAL_REACH);
        if (column < 0 || column >= columns || row < 0 || row >= level.GetRows()) {
            continue;
        }
        const PVector3 goal = level.CellToWorld(column, row);
        if (IsWalkable(level, goal)) {
            mGoal = goal;
            return;
        }
    }
    // With no cell found the zombie's own place becomes the goal. PreUpdate sees that as reached,
    // so a new draw follows on its next call.
    mGoal = GetPosition();
}

void cStandinZombie::PreUpdate(float dt) {
    const cLevel* level = cEntity::GetBinding().level;
    if (level == nullptr) {
        return;
    }
    mGoalTime -= dt;
    // Height is left out, so a goal on ground of another level can still be reached, and the
    // squares are compared to spare a square root: 0.5 units becomes 0.25.
    if (mGoalTime <= 0.0f || Flat(mGoal - GetPosition()).lengthSquared() < GOAL_REACHED * GOAL_REACHED) {
        DrawGoal(*level);
    }
}

void cStandinZombie::Steer(const cLevel& level, float dt) {
    const PVector3 own = GetPosition();
    const bool pursuing = IsPursuing();
    // The time runs down only during a pursuit and drops to zero as soon as one ends, so a later
    // target does not inherit what was left.
    mPursuit = pursuing ? mPursuit - dt : 0.0f;
    // The target is used without a check here, so IsPursuing must answer true only while the
    // handle still leads to an entity.
    const PVector3 goal = pursuing ? mTarget.Get()->GetPosition() : mGoal;

    cFlockSums flock;
    PVector3 fire(0.0f);
    const int32_t cell = GetCell();
    if (cell >= 0) {
        // Flock adds to the same sums for all nine cells, while AvoidFire is given its last answer
        // and returns the new one. Dropping that assignment would lose the fire found so far.
        for (int32_t direction : AROUND) {
            const int32_t index = level.NeighbourCell(direction, cell);
            cZombieSteering::Flock(*this, level.GetCellList(index), flock);
            fire = cZombieSteering::AvoidFire(*this, level.GetCell(index), index, level, fire);
        }
    }
    const PVector3& apart = flock.apart;
    const PVector3& centre = flock.centre;
    const PVector3& heading = flock.heading;
    const int32_t neighbours = flock.neighbours;
    // The goal, alignment and cohesion terms are cut to unit length, so only their weights count
    // and a far goal pulls no harder than a near one. Separation and fire keep their size, so they
    // can outweigh the rest when they grow.
    PVector3 steer = Unit(Flat(goal - own)) + Flat(apart) * SEPARATION_WEIGHT +
                     Unit(Flat(heading)) * ALIGNMENT_WEIGHT + Flat(fire) * FIRE_WEIGHT;
    // The centre is still a sum of positions and becomes an average here, which needs at least one
    // neighbour to divide by.
    if (neighbours > 0) {
        steer = steer + Unit(Flat(centre / (float)neighbours - own)) * COHESION_WEIGHT;
    }
    const PVector3 velocity = Unit(steer) * (pursuing ? PURSUIT_SPEED : WANDER_SPEED);
    // The share of the gap between the present and the wanted velocity that this frame closes: a
    // product of 0.25 closes a quarter. The limit of 1 keeps a long frame from overshooting the
    // wanted velocity.
    const float follow = TURN_RATE * dt < 1.0f ? TURN_RATE * dt : 1.0f;
    const PVector3 motion = GetMotion() + (velocity - GetMotion()) * follow;

    // Onto walkable cells only: the whole step, or its slide along one axis, or none.
    PVector3 next = own;
    if (cStandinCollision::Step(level, next, own + motion * dt) != cStandinCollision::STEP_NONE) {
        // The motion is worked out again from the step really made, so a slide along a wall loses
        // its blocked part and does not build up speed into the wall.
        SetMotion((next - own) / (dt > 0.0f ? dt : 1.0f));
        SetPosition(next);
    } else {
        SetMotion(PVector3(0.0f));
        mGoalTime = 0.0f;                       // a new goal on the next frame
    }
    // A zombie that hardly moves keeps its last heading, as the angle of a near-zero vector would
    // make it snap round. Heading 0 looks along +z, and motion along +x gives a quarter turn.
    if (GetMotion().lengthSquared() > 1e-6f) {
        mHeading = std::atan2(GetMotion().x, GetMotion().z);
    }
    // Comes last so that the model gets this frame's position and heading.
    PlaceModel();
}

void cStandinZombie::PlaceModel() {
    if (mpModel == nullptr) {
        return;
    }
    PTransform3 transform = PTransform3::rotationY(mHeading);
    transform.col[3] = GetPosition();
    mpModel->SetTransform(transform);
}

void cStandinZombies::Bind(const cModelPool::cContext& models, cZombieManager* manager) {
    mContext = models;
    mpManager = manager;
}

cModelPool* cStandinZombies::GetModels() { return mpManager != nullptr ? &mpManager->GetZombieModels() : nullptr; }

cSpawnManagerLink& cStandinZombies::GetZombieManager() {
    // The role answers a reference and so cannot say "none"; without a manager the null role's
    // object is returned.
    return mpManager != nullptr ? *mpManager : cNullZombies::GetZombieManager();
}

void cStandinZombies::SetAllWandering() {
    if (mpManager != nullptr) {
        mpManager->SetAllWandering();
    }
}

void cStandinZombies::StopAll() {
    if (mpManager != nullptr) {
        mpManager->StopAll();
    }
}

void cStandinZombies::KillAll() {
    if (mpManager != nullptr) {
        mpManager->KillAll();
    }
}

void cStandinZombies::ZombieReset() {
    mZombies.ClearBits();
    mZombies.ResetRecords();
    if (mpManager != nullptr) {
        mpManager->Reset();
    }
}

cStandinZombie* cStandinZombies::Spawn(const PVector3& position) {
    cPool::Handle handle = mZombies.Alloc(&mZombies, position, GetModels(), mContext.renderList);
    return handle.Get();
}

cPoolHandle<cEntity> cStandinZombies::SpawnZombie(const PVector3& position, int32_t, int32_t) {
    const cPool::Handle handle = mZombies.Alloc(&mZombies, position, GetModels(), mContext.renderList);
    return handle;
}

bool cStandinZombies::ZombieLoadAssets(const cScriptNode& root) {
    // With no manager there is nothing to wait for, so the load step is finished at once.
    return mpManager == nullptr || mpManager->LoadAssets(&root);
}

void cStandinZombies::ZombieUpdate(float dt) {
    // The manager is updated before the level is looked at, so it runs even when no level is bound
    // and the steering is skipped.
    if (mpManager != nullptr) {
        mpManager->Update(dt);
    }
    const cLevel* level = cEntity::GetBinding().level;
    if (level == nullptr) {
        return;
    }
    mZombies.ForEachLive([level, dt](cStandinZombie& zombie) { zombie.Steer(*level, dt); });
}

void cStandinZombies::ZombieUnload() {
    // The models go back to the manager's pool, which stays made for the next level.
    mZombies.ReleaseAll();
    mZombies.ClearBits();
    // The manager unloads last, because releasing the zombies above pushes their models into its
    // pool.
    if (mpManager != nullptr) {
        (void)mpManager->Unload();
    }
}

cStandinZombie* cStandinZombies::FromSeam(cZombie* zombie) {
    // The role's zombie is opaque; here it is always one of this pool's records (AsZombie made it).
    return reinterpret_cast<cStandinZombie*>(zombie);
}

cZombie* cStandinZombies::AsZombie(cEntity* entity) {
    // One of the records when its address is that of a record of the pool.
    const uintptr_t first = (uintptr_t)&mZombies.Record(0);
    const uintptr_t at = (uintptr_t)entity;
    // Addresses below the pool must be turned away before the subtraction, which is unsigned and
    // would wrap round to a huge offset.
    if (entity == nullptr || at < first) {
        return nullptr;
    }
    const uintptr_t slot = (at - first) / sizeof(cStandinZombie);
    // The division rounds down, so an address inside a record also yields a slot. With records of
    // 400 bytes, offset 850 gives slot 2, which starts at 800, and the comparison rejects it. The
    // slot's range is tested first, so Record is not asked for one outside the pool.
    if (slot >= (uintptr_t)ZOMBIE_COUNT || static_cast<cEntity*>(&mZombies.Record((int)slot)) != entity) {
        return nullptr;
    }
    return reinterpret_cast<cZombie*>(&mZombies.Record((int)slot));
}

void cStandinZombies::SetAlertTarget(cZombie* zombie, const cPoolHandle<cEntity>& target) {
    if (zombie != nullptr) {
        FromSeam(zombie)->SetAlertTarget(target);
    }
}

void cStandinZombies::SendBrainMessage(cZombie* zombie, uint32_t message, uintptr_t) {
    if (zombie != nullptr) {
        FromSeam(zombie)->HandleMessage(message);
    }
}

void cStandinZombies::SetGoalPosition(cZombie* zombie, const PVector3& goal) {
    if (zombie != nullptr) {
        FromSeam(zombie)->SetGoal(goal);
    }
}

PVector3 cStandinZombies::GetBodyPosition(const cZombie* zombie) {
    // Null answers the origin, which a caller cannot tell from a zombie standing there.
    return zombie != nullptr ? reinterpret_cast<const cStandinZombie*>(zombie)->GetPosition() : PVector3(0.0f);
}

int32_t cStandinZombies::GetTurnTargets(cZombieTarget* targets, int32_t capacity) {
    int32_t count = 0;
    mZombies.ForEachLive([targets, capacity, &count](cStandinZombie& zombie) {
        // The walk over the pool goes on after the array is full, and this test keeps it from
        // writing past the end. Zombies beyond the capacity are left out, and the answer is the
        // number of entries written.
        if (count < capacity) {
            targets[count++] = {zombie.GetAimPoint(), zombie.GetPosition()};
        }
    });
    return count;
}

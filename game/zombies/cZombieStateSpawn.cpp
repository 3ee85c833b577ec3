// The spawn and teleport states. Spawn: a zombie climbs out of a hole in the ground, drops from the ceiling, or
// (a trek zombie) materialises in its teleporter beam, then roams. Teleport: the trek zombie's departure, after
// which its record is handed back without a kill.

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

// The spawn clips.
constexpr int32_t SPAWN_CEILING_A = 30;
constexpr int32_t SPAWN_CEILING_B = 31;
constexpr int32_t SPAWN_GROUND_A = 32;
constexpr int32_t SPAWN_GROUND_B = 33;
constexpr int32_t SPAWN_SCAREDY_GROUND = 53;
constexpr int32_t SPAWN_SCAREDY_CEILING = 60;
constexpr int32_t SPAWN_TREK_ARRIVE = 55;
constexpr int32_t SPAWN_TREK_LEAVE = 58;
constexpr int32_t SPAWN_SUPER_GROUND = 7;
constexpr int32_t SPAWN_SUPER_CEILING = 8;
// u = random15() x 1000 / 32767, split at 500.
constexpr double SPAWN_DRAW_SCALE = 0.030518509447574615;
constexpr double SPAWN_DRAW_SPLIT = 500.0;
// The trek's beam stays this long after its clip.
constexpr float SPAWN_TREK_WAIT = 1.75f;
// The shadow decal is switched on once this much time has passed (checked again after each switch).
constexpr float SPAWN_SHADOW_DELAY = 0.3f;
// The ground's effects: dirt cloud (raised) and gravel, with their rate, start and end.
constexpr int32_t SPAWN_DIRT_EFFECT = 4;
constexpr int32_t SPAWN_GRAVEL_EFFECT = 5;
constexpr float SPAWN_DIRT_RAISE = 0.5f;
// The hole's clip starts one second in; its materials fade over its first two seconds.
constexpr float SPAWN_HOLE_START = 1.0f;
constexpr float SPAWN_HOLE_FADE_END = 2.0f;
// The super zombie's ceiling landing.
constexpr float SPAWN_LANDING_SHAKE = 3.0f;

// One spawn's clip and the sound that goes with it, picked together so that they cannot disagree.
struct cSpawnChoice {
    int32_t anim;
    const char* sound;                          // null: silent
};

// Super, trek and scaredy-cat zombies have fixed choices, and a trek ignores the ceiling flag.
// Other kinds draw between two variants, so only they use up a random number.
cSpawnChoice ChooseSpawn(int32_t kind, bool ceiling) {
    switch (kind) {
    case ZOMBIE_SUPER:
        return ceiling ? cSpawnChoice{SPAWN_SUPER_CEILING, "SuperZombieSpawningCeiling"}
                       : cSpawnChoice{SPAWN_SUPER_GROUND, "SuperZombieSpawning"};
    case ZOMBIE_TREK:
        return {SPAWN_TREK_ARRIVE, "Teleport"};
    case ZOMBIE_SCAREDYCAT:
        return {ceiling ? SPAWN_SCAREDY_CEILING : SPAWN_SCAREDY_GROUND, nullptr};
    default: {
        // A draw of 16383 gives about 499.98 and picks the first variant; 16384 gives about 500.02
        // and picks the second.
        const double u = random15() * SPAWN_DRAW_SCALE;
        if (u < SPAWN_DRAW_SPLIT) {
            return ceiling ? cSpawnChoice{SPAWN_CEILING_A, "ZombieSpawningCeiling1"}
                           : cSpawnChoice{SPAWN_GROUND_A, "ZombieSpawningGround1"};
        }
        return ceiling ? cSpawnChoice{SPAWN_CEILING_B, "ZombieSpawningCeiling2"}
                       : cSpawnChoice{SPAWN_GROUND_B, "ZombieSpawningGround2"};
    }
    }
}

// A sound event by name, unless the front end's background level runs.
void PlaySpawnSound(const cZombie& zombie, const char* name) {
    const cZombieBinding* binding = zombie.GetManagerBinding();
    if (name == nullptr || binding == nullptr || binding->game == nullptr) {
        return;
    }
    // Either sign of the front end is enough to mute the sound: the optional flag behind the
    // pointer, or the game link's own answer.
    const bool frontEnd = (binding->frontEnd != nullptr && *binding->frontEnd != 0) || binding->game->IsFrontEnd();
    if (!frontEnd) {
        binding->game->PlaySfx(name);
    }
}

} // namespace

void cZombieStateSpawn::Init() {
    cZombieState::Init();
    mShadowTimer = 0.0f;
}

// Enter pops the hole from this pool and Exit pushes it back through the same choice, so the
// zombie's kind must not change while it holds a hole. Null without services or a manager.
cModelPool* cZombieStateSpawn::HolePool() const {
    const cZombie::cServices* services = mpZombie->GetServices();
    if (services == nullptr || services->manager == nullptr) {
        return nullptr;
    }
    return mpZombie->state.kind == ZOMBIE_SUPER ? &services->manager->GetSuperMoleModels()
                                           : &services->manager->GetMoleModels();
}

// The clip is chosen first because the sound, the hole and Update's wait all depend on it. A trek
// zombie gets a beam instead of dirt, gravel and a hole.
void cZombieStateSpawn::Enter(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    mShadowTimer = 0.0f;
    GetModel().SetMoving(false);
    mLanded = false;

    const bool ceiling = tweak::bIsCeilingSpawn.GetBool();
    // Read once, so that the clip, the sound and the super zombie's hole agree even if the tweak
    // changes during the spawn.
    const cSpawnChoice choice = ChooseSpawn(zombie.state.kind, ceiling);
    mSpawnAnim = choice.anim;
    PlaySpawnSound(zombie, choice.sound);
    if (zombie.state.kind == ZOMBIE_TREK) {
        zombie.StartTeleporter(zombie.GetPosition());
        // This clock stands still until the arrival clip has ended, because Update returns before
        // reaching it while the clip plays.
        mTrekTimer = 0.0f;
        mTrekWait = SPAWN_TREK_WAIT;
    }

    GetModel().SetLocomotionMode(0);
    cModelInstance* body = zombie.GetModelInstance();
    if (body != nullptr) {
        (void)body->PlayAnimOnce(mSpawnAnim, 1.0f, 0.0f, 0.0f, 0.0f);
    }

    if (zombie.state.kind != ZOMBIE_TREK) {
        const PVector3 position = zombie.GetPosition();
        // The hole takes the body's orientation; its translation is replaced by the zombie's
        // position further down. Without a body it is left unrotated.
        PTransform3 place = body != nullptr ? body->GetTransform() : PTransform3::identity();
        const cZombie::cServices* services = zombie.GetServices();
        cZombieManager* manager = services != nullptr ? services->manager : nullptr;
        bool holeWanted = false;
        if (zombie.state.kind != ZOMBIE_SUPER) {
            if (manager != nullptr) {
                if (cEffectPool* dirt = manager->FindEffectPool(SPAWN_DIRT_EFFECT)) {
                    (void)dirt->SpawnAt(position + PVector3(0.0f, SPAWN_DIRT_RAISE, 0.0f), 20.0f, 4.0f, 1.0f);
                }
                if (cEffectPool* gravel = manager->FindEffectPool(SPAWN_GRAVEL_EFFECT)) {
                    (void)gravel->SpawnAt(position, 30.0f, 4.0f, 1.0f);
                }
            }
            // The hole is decided from the chosen clip: the three ceiling clips go without one,
            // and the ground clips want one. The super zombie goes by the ceiling flag instead.
            holeWanted = mSpawnAnim != SPAWN_CEILING_A && mSpawnAnim != SPAWN_CEILING_B &&
                         mSpawnAnim != SPAWN_SCAREDY_CEILING;
        } else {
            holeWanted = !ceiling;
        }
        cModelPool* pool = holeWanted ? HolePool() : nullptr;
        // With no pool or nothing popped, mpHole is null and the zombie spawns without a hole;
        // Update and Exit both test for that.
        mpHole = pool != nullptr ? pool->Pop() : nullptr;
        if (mpHole != nullptr) {
            cStreamedModel* hole = static_cast<cStreamedModel*>(mpHole);
            place.setTranslation(position);
            hole->SetTransform(place);
            // The services pointer needs no test here: a hole exists only if HolePool found
            // services and a manager.
            cZombieModelContext* models = services->models;
            if (models != nullptr && models->characterModels != nullptr) {
                models->characterModels->CreateAnimInstance(hole);
            }
            hole->StartAnimTime();
            hole->SyncAnimTime(SPAWN_HOLE_START);
            hole->SetFadeOutTimes(0.0f, SPAWN_HOLE_FADE_END);
            // Added to the render list only after it has been placed and its animation time set;
            // Exit takes the same node out again.
            if (services->renderList != nullptr && hole->GetNode() != nullptr) {
                (void)services->renderList->Add(hole->GetNode());
            }
        }
    }
    mHoleFade = 0.0f;
}

void cZombieStateSpawn::Update(float dt) {
    cZombie& zombie = *mpZombie;
    mShadowTimer += dt;
    // The timer restarts after each pass, so the switch repeats while the state lasts. With
    // updates of 0.125 s it first happens on the third, at 0.375 s.
    if (mHandle.IsValid() && mShadowTimer > SPAWN_SHADOW_DELAY) {
        // With decals off the zombie has no shadow: nothing to switch on.
        cDecalsRole* decals = cEntity::GetBinding().decals;
        if (decals != nullptr && zombie.GetShadowDecal() != nullptr) {
            decals->SetDecalNodeEnabled(zombie.GetShadowDecal(), true);
        }
        mShadowTimer = 0.0f;
    }
    cModelInstance* body = zombie.GetModelInstance();
    // Everything below waits for the end of the spawn clip. A zombie without a body passes
    // straight through on its first update.
    if (body != nullptr && body->IsAnimPlaying(mSpawnAnim)) {
        return;
    }
    // The shake belongs to the moment the ceiling clip ends, and mLanded keeps it to one per
    // spawn.
    if (zombie.state.kind == ZOMBIE_SUPER && mSpawnAnim == SPAWN_SUPER_CEILING && !mLanded) {
        const cZombieBinding* binding = zombie.GetManagerBinding();
        if (binding != nullptr && binding->cameras != nullptr) {
            binding->cameras->AddShake(SPAWN_LANDING_SHAKE);
        }
        mLanded = true;
    }
    if (mpHole != nullptr) {
        mHoleFade += dt;
        mpHole->SetFadeOutAmount(mHoleFade);
    }
    if (zombie.state.kind == ZOMBIE_TREK) {
        // The beam's wait is counted from the end of the clip. With updates of 0.25 s the seventh
        // reaches 1.75, which is no longer below mTrekWait, and the zombie moves on.
        mTrekTimer += dt;
        if (mTrekTimer < mTrekWait) {
            return;
        }
    }
    // The test is for a running teleporter, not for the kind, so whatever beam is present is ended
    // before roaming.
    if (GetModel().GetTeleporter() != nullptr) {
        zombie.StopTeleporter();
    }
    ChangeState(cZombieStateIds::ROAM, 0, false);
}

// Gives movement back and returns a borrowed hole. The pointer is cleared at the end so that the
// same hole cannot be pushed twice.
void cZombieStateSpawn::Exit(cState*, uintptr_t) {
    mShadowTimer = 0.0f;
    GetModel().SetMoving(true);
    if (mpHole == nullptr) {
        return;
    }
    // The hole's animation instance is made once per copy and kept with it; it goes out of the scene and back.
    const cZombie::cServices* services = mpZombie->GetServices();
    // The node leaves the render list before the hole goes back to its pool, so a free copy is not
    // drawn and the next Enter can add it afresh.
    if (services != nullptr && services->renderList != nullptr && mpHole->GetNode() != nullptr) {
        services->renderList->Remove(mpHole->GetNode());
    }
    if (cModelPool* pool = HolePool()) {
        (void)pool->Push(mpHole);
    }
    mpHole = nullptr;
}

// Shares the arrival's sound and beam but plays the leaving clip. The beam started here is stopped
// by Update once that clip ends.
void cZombieStateTeleport::Enter(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    GetModel().SetMoving(false);
    mTeleportAnim = SPAWN_TREK_LEAVE;
    PlaySpawnSound(zombie, "Teleport");
    if (zombie.state.kind == ZOMBIE_TREK) {
        zombie.StartTeleporter(zombie.GetPosition());
    }
    if (cModelInstance* body = zombie.GetModelInstance()) {
        (void)body->PlayAnimOnce(mTeleportAnim, 1.0f, 0.0f, 0.0f, 0.0f);
    }
}

// No other state follows: when the clip is over, or at once without a body, the zombie is marked
// dead and its release is requested.
void cZombieStateTeleport::Update(float) {
    cZombie& zombie = *mpZombie;
    const cModelInstance* body = zombie.GetModelInstance();
    if (body != nullptr && body->IsAnimPlaying(mTeleportAnim)) {
        return;
    }
    zombie.state.dead = 1;
    zombie.mReleaseRequest = 1;
    zombie.StopTeleporter();
}

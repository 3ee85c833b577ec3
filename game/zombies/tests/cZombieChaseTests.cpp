// The chase states (Pursue, SlowPursue, Lurch) and the melee attack over the recording roles: when each hands
// over to the attack, a special state or Roam; the scaredy-cat's flight; the lurch's draws; one hit per swing,
// by a body that plays the attack clips; the rusher's charge; the super zombie's thump.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PRandom.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/zombies/tests/cZombieBodyFixture.h"
#include "game/zombies/tests/cZombieRecordFixture.h"

using VRDX::PMatrix4;
using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

constexpr float CHASE_TEST_PI = 3.14159265358979323846f;

// The state ids by name, for traces.
const char* StateName(uint64_t id) {
    const struct {
        uint64_t id;
        const char* name;
    } names[] = {
        {cZombieStateIds::PURSUE, "Pursue"},         {cZombieStateIds::ATTACK, "Attack"},
        {cZombieStateIds::ROAM, "Roam"},             {cZombieStateIds::FLEE, "Flee"},
        {cZombieStateIds::LURCH, "Lurch"},           {cZombieStateIds::SLOW_PURSUE, "SlowPursue"},
        {cZombieStateIds::RUSHER_SKID, "RusherSkid"}, {cZombieStateIds::RUSHER_HIT, "RusherHit"},
        {cZombieStateIds::EXPLODE, "Explode"},
    };
    for (const auto& n : names) {
        if (n.id == id) {
            return n.name;
        }
    }
    return "other";
}

// A prop entity of the recording props role (prop 0), of the type asked for.
class cChaseTestProp final : public cEntity {
public:
    void Place(const PVector3& position) {
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        (void)Init(this, serial, 0, position);
        SetKindFlags(KIND_PROP);
    }
    bool OnHit(float damage, cEntity*, uint32_t, bool, bool, uint32_t, uint32_t) override {
        hits.push_back(damage);
        return false;
    }
    std::vector<float> hits;
};

// Places the target at the position facing along the heading (0: +z, pi/2: +x), moving with the velocity.
void PlaceTarget(cRecordTestPlayer& target, const PVector3& at, float heading, const PVector3& velocity) {
    target.Place(at);
    target.SetMatrix(PMatrix4::fromAxesAndTranslation(PVector3(std::cos(heading), 0.0f, -std::sin(heading)),
                                                      PVector3(0.0f, 1.0f, 0.0f),
                                                      PVector3(std::sin(heading), 0.0f, std::cos(heading)), at));
    target.SetMotion(velocity);
}

/*
    The chase over an open 24 x 24 level (x and z from 0 to 48): a zombie at the centre facing +z, its brain
    started and moved to a chase state; its target is players[0].
*/
class cZombieChaseTest : public cZombieRecordTest {
protected:
    void SetUp() override {
        Load(GridWriter(24, 24));
        roles.props.MakeProp(0, &prop);
    }
    void TearDown() override {
        tweak::fZombieAttackRange.SetFloat(2.0f, false);
        tweak::fZombieFireHateDistance.SetFloat(20.0f, false);
        cZombieRecordTest::TearDown();
    }

    const PVector3 centre{24.0f, 0.0f, 24.0f};

    cZombie* Chaser(int32_t kind, uint64_t state, uintptr_t param = 0) {
        cZombie* zombie = Make(kind, centre, "Z");
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        zombie->mBrain.ChangeState(state, param, false);
        EXPECT_TRUE(zombie->mBrain.IsIn(state)) << StateName(state);
        return zombie;
    }
    // players[0] at the offset from the centre, made the zombie's target.
    void Target(cZombie* zombie, const PVector3& offset, float heading = 0.0f,
                const PVector3& velocity = PVector3(0.0f)) {
        PlaceTarget(players[0], centre + offset, heading, velocity);
        zombie->state.target = players[0].GetHandle();
    }
    // The prop of the type at the offset, made the zombie's target.
    void TargetProp(cZombie* zombie, const PVector3& offset, int32_t type) {
        prop.Place(centre + offset);
        roles.props.props[0].state.type = type;
        zombie->state.target = prop.GetHandle();
    }
    template <typename T> T& State(cZombie* zombie, uint64_t id) {
        return *static_cast<T*>(zombie->mBrain.FindState(id));
    }

    cChaseTestProp prop;
};

} // namespace

// Pursue enters at the kind's speed, or at the hatred speed with a parameter; each update measures the nearer
// of the target and its point 0.5 s ahead, attacks below the attack range, and otherwise chases, runs or gives
// up by kind.
TEST_F(cZombieChaseTest, PursueAttacksInRangeAndGivesUpFleesOrChasesByKind) {
    const struct {
        const char* speedWhat;
        int32_t kind;
        uintptr_t param;
        float speed;
        bool hatred;
    } entries[] = {
        {"NORMAL", ZOMBIE_NORMAL, 0, 1.233f, false},
        {"SCAREDYCAT", ZOMBIE_SCAREDYCAT, 0, 2.0961f, false},
        {"RIOT in hatred", ZOMBIE_RIOT, 1, 2.466f, true},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.speedWhat);
        Fresh();
        cZombie* zombie = Chaser(e.kind, cZombieStateIds::PURSUE, e.param);
        EXPECT_FLOAT_EQ(zombie->mSpeed, e.speed);
        EXPECT_EQ(State<cZombieStatePursue>(zombie, cZombieStateIds::PURSUE).IsHatred(), e.hatred);
    }

    const float facing = CHASE_TEST_PI; // a target on +z facing the zombie
    const struct {
        const char* what;
        int32_t kind;
        bool burning;
        uintptr_t param;
        float hateDistance;
        float z;            // the target's offset along +z
        float heading;
        float vz;           // its velocity along +z
        uint64_t expected;
    } cases[] = {
        {"in range", ZOMBIE_NORMAL, false, 0, 20.0f, 1.9f, 0.0f, 0.0f, cZombieStateIds::ATTACK},
        {"coming into range", ZOMBIE_NORMAL, false, 0, 20.0f, 2.5f, 0.0f, -2.0f, cZombieStateIds::ATTACK},
        {"leaving, the nearer counts", ZOMBIE_NORMAL, false, 0, 20.0f, 1.9f, 0.0f, 4.0f, cZombieStateIds::ATTACK},
        {"out of range", ZOMBIE_NORMAL, false, 0, 20.0f, 2.1f, 0.0f, 0.0f, cZombieStateIds::PURSUE},
        {"within 12.0", ZOMBIE_NORMAL, false, 0, 20.0f, 11.9f, 0.0f, 0.0f, cZombieStateIds::PURSUE},
        {"beyond 12.0", ZOMBIE_NORMAL, false, 0, 20.0f, 12.1f, 0.0f, 0.0f, cZombieStateIds::ROAM},
        {"beyond 12.0 by its lead", ZOMBIE_NORMAL, false, 0, 20.0f, 11.9f, 0.0f, 1.0f, cZombieStateIds::PURSUE},
        {"hatred beyond 12.0 within 20.0", ZOMBIE_NORMAL, false, 1, 20.0f, 12.1f, 0.0f, 0.0f, cZombieStateIds::ROAM},
        {"hatred within 8.0", ZOMBIE_NORMAL, false, 1, 8.0f, 7.9f, 0.0f, 0.0f, cZombieStateIds::PURSUE},
        {"hatred beyond 8.0", ZOMBIE_NORMAL, false, 1, 8.0f, 8.1f, 0.0f, 0.0f, cZombieStateIds::ROAM},
        {"not hatred beyond 8.0", ZOMBIE_NORMAL, false, 0, 8.0f, 8.1f, 0.0f, 0.0f, cZombieStateIds::PURSUE},
        {"burning beyond 12.0", ZOMBIE_NORMAL, true, 0, 20.0f, 30.0f, 0.0f, 0.0f, cZombieStateIds::PURSUE},
        {"burning hatred beyond 8.0", ZOMBIE_RIOT, true, 1, 8.0f, 30.0f, 0.0f, 0.0f, cZombieStateIds::PURSUE},
        {"scaredy-cat faced", ZOMBIE_SCAREDYCAT, false, 0, 20.0f, 5.0f, facing, 0.0f, cZombieStateIds::FLEE},
        {"scaredy-cat faced at 40 degrees", ZOMBIE_SCAREDYCAT, false, 0, 20.0f, 5.0f, facing - 0.7f, 0.0f,
         cZombieStateIds::FLEE},
        {"scaredy-cat faced at 50 degrees", ZOMBIE_SCAREDYCAT, false, 0, 20.0f, 5.0f, facing - 0.87f, 0.0f,
         cZombieStateIds::PURSUE},
        {"scaredy-cat faced in range", ZOMBIE_SCAREDYCAT, false, 0, 20.0f, 1.5f, facing, 0.0f,
         cZombieStateIds::ATTACK},
        {"scaredy-cat faced while burning", ZOMBIE_SCAREDYCAT, true, 0, 20.0f, 5.0f, facing, 0.0f,
         cZombieStateIds::PURSUE},
        {"scaredy-cat beyond 12.0, its back turned", ZOMBIE_SCAREDYCAT, false, 0, 20.0f, 20.0f, 0.0f, 0.0f,
         cZombieStateIds::PURSUE},
        {"crazy faced", ZOMBIE_CRAZY, false, 0, 20.0f, 5.0f, facing, 0.0f, cZombieStateIds::PURSUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        tweak::fZombieFireHateDistance.SetFloat(c.hateDistance, false);
        cZombie* zombie = Chaser(c.kind, cZombieStateIds::PURSUE, c.param);
        zombie->state.burning = c.burning ? 1 : 0;
        Target(zombie, PVector3(0.0f, 0.0f, c.z), c.heading, PVector3(0.0f, 0.0f, c.vz));
        zombie->mBrain.Update(0.1f);
        EXPECT_STREQ(StateName(zombie->mBrain.GetCurrentStateId()), StateName(c.expected));
        if (c.expected == cZombieStateIds::PURSUE) {
            // Still chasing: turned towards the target at its speed, at most the hatred cap when clamped.
            EXPECT_GT(zombie->mSpeed, 0.0f);
            EXPECT_LE(zombie->mSpeed, 2.466f + 1e-6f);
        }
    }
}

// The defended object (prop type 4) is within reach up to the attack range + 2.0 when its own attack rectangle
// holds the zombie; any other prop only within the attack range. SlowPursue uses its own range.
TEST_F(cZombieChaseTest, TheDefendedObjectIsReachedFromFurtherWhenItsRectangleAgrees) {
    const struct {
        const char* what;
        uint64_t state;
        int32_t kind;
        int32_t type;
        PVector3 offset;
        uint64_t expected;
    } cases[] = {
        {"defended at 3.9", cZombieStateIds::PURSUE, ZOMBIE_NORMAL, 4, PVector3(0.0f, 0.0f, 3.9f), cZombieStateIds::ATTACK},
        {"defended at 4.1", cZombieStateIds::PURSUE, ZOMBIE_NORMAL, 4, PVector3(0.0f, 0.0f, 4.1f), cZombieStateIds::PURSUE},
        {"bait at 3.9", cZombieStateIds::PURSUE, ZOMBIE_NORMAL, 3, PVector3(0.0f, 0.0f, 3.9f), cZombieStateIds::PURSUE},
        // 3.9 away across its facing: outside its rectangle (3.5 across).
        {"defended at 3.9 across", cZombieStateIds::PURSUE, ZOMBIE_NORMAL, 4, PVector3(3.9f, 0.0f, 0.0f),
         cZombieStateIds::PURSUE},
        {"exploder, defended at 4.4", cZombieStateIds::SLOW_PURSUE, ZOMBIE_EXPLODER, 4, PVector3(0.0f, 0.0f, 4.4f),
         cZombieStateIds::EXPLODE},
        {"exploder, defended at 4.6", cZombieStateIds::SLOW_PURSUE, ZOMBIE_EXPLODER, 4, PVector3(0.0f, 0.0f, 4.6f),
         cZombieStateIds::SLOW_PURSUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        cZombie* zombie = Chaser(c.kind, c.state);
        TargetProp(zombie, c.offset, c.type);
        zombie->mBrain.Update(0.1f);
        EXPECT_STREQ(StateName(zombie->mBrain.GetCurrentStateId()), StateName(c.expected));
    }
}

// SlowPursue: half the pursuit speed and its locomotion mode (3, a rusher's 1) until it is left; an EXPLODER
// explodes within 2.5 whatever the attack range, others hit; a charger at full speed heading off its target
// skids.
TEST_F(cZombieChaseTest, SlowPursueExplodesHitsOrSkidsAtTheEndOfTheRun) {
    for (const int32_t kind : {ZOMBIE_EXPLODER, ZOMBIE_RUSHER}) {
        SCOPED_TRACE(ZOMBIE_KIND_NAMES[kind]);
        Fresh();
        cZombie* zombie = Chaser(kind, cZombieStateIds::SLOW_PURSUE);
        EXPECT_FLOAT_EQ(zombie->mSpeed, 1.233f * 0.5f);
        EXPECT_EQ(zombie->GetModel().GetLocomotionMode(), kind == ZOMBIE_RUSHER ? 1 : 3);
        zombie->mBrain.ChangeState(cZombieStateIds::ROAM, 0, false);
        EXPECT_EQ(zombie->GetModel().GetLocomotionMode(), 0);
    }

    const struct {
        const char* what;
        int32_t kind;
        float range;        // fZombieAttackRange
        float z;            // the target's offset along +z
        bool fullSpeed;     // speed at the maximum charge speed
        float vx;           // the zombie's own velocity: along +x (off the target), else along +z
        uint64_t expected;
    } cases[] = {
        {"exploder at 2.4, range 1.0", ZOMBIE_EXPLODER, 1.0f, 2.4f, false, 0.0f, cZombieStateIds::EXPLODE},
        {"exploder at 2.6, range 3.0", ZOMBIE_EXPLODER, 3.0f, 2.6f, false, 0.0f, cZombieStateIds::SLOW_PURSUE},
        {"rusher at 1.9", ZOMBIE_RUSHER, 2.0f, 1.9f, false, 0.0f, cZombieStateIds::RUSHER_HIT},
        {"rusher at 2.4, range 3.0", ZOMBIE_RUSHER, 3.0f, 2.4f, false, 0.0f, cZombieStateIds::RUSHER_HIT},
        {"full speed, heading off", ZOMBIE_RUSHER, 2.0f, 6.0f, true, 1.0f, cZombieStateIds::RUSHER_SKID},
        {"full speed, heading on", ZOMBIE_RUSHER, 2.0f, 6.0f, true, 0.0f, cZombieStateIds::SLOW_PURSUE},
        {"below full speed, heading off", ZOMBIE_RUSHER, 2.0f, 6.0f, false, 1.0f, cZombieStateIds::SLOW_PURSUE},
        {"exploder at full speed, heading off", ZOMBIE_EXPLODER, 2.0f, 6.0f, true, 1.0f,
         cZombieStateIds::RUSHER_SKID},
        {"normal, heading off", ZOMBIE_NORMAL, 2.0f, 6.0f, true, 1.0f, cZombieStateIds::SLOW_PURSUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        tweak::fZombieAttackRange.SetFloat(c.range, false);
        cZombie* zombie = Chaser(c.kind, cZombieStateIds::SLOW_PURSUE);
        zombie->mMaxChargeSpeed = 2.466f;
        if (c.fullSpeed) {
            zombie->mSpeed = 2.466f;
        }
        zombie->SetMotion(c.vx != 0.0f ? PVector3(c.vx, 0.0f, 0.0f) : PVector3(0.0f, 0.0f, 1.0f));
        Target(zombie, PVector3(0.0f, 0.0f, c.z));
        zombie->mBrain.Update(0.1f);
        EXPECT_STREQ(StateName(zombie->mBrain.GetCurrentStateId()), StateName(c.expected));
    }
}

// Every chase state and the attack go back to Roam at the next update once their target's record has been
// released (its serial moved on).
TEST_F(cZombieChaseTest, AReleasedTargetSendsTheZombieToRoam) {
    for (const uint64_t state : {cZombieStateIds::PURSUE, cZombieStateIds::SLOW_PURSUE, cZombieStateIds::LURCH,
                                 cZombieStateIds::ATTACK}) {
        SCOPED_TRACE(StateName(state));
        Fresh();
        cZombie* zombie = Chaser(ZOMBIE_NORMAL, state);
        Target(zombie, PVector3(0.0f, 0.0f, 3.0f));
        players[0].Place(centre + PVector3(0.0f, 0.0f, 3.0f)); // a new life for the record
        ASSERT_FALSE(zombie->state.target.IsValid());
        zombie->mBrain.Update(0.1f);
        EXPECT_STREQ(StateName(zombie->mBrain.GetCurrentStateId()), "Roam");
    }
}

// Lurch draws, whenever its phase runs out: the phase (3 counts as a coast), a detour's two fractions only for a
// detour, then the phase's length of 2 to 5 s; the detour lies 4 to 15 units off the target on +x and +z.
TEST_F(cZombieChaseTest, LurchDrawsItsPhasesInOrderAndDetoursOnThePositiveSide) {
    cZombie* zombie = Chaser(ZOMBIE_SLEEPER, cZombieStateIds::LURCH);
    const cZombieStateLurch& lurch = State<cZombieStateLurch>(zombie, cZombieStateIds::LURCH);
    const PVector3 offset(0.0f, 0.0f, 4.0f); // between the attack range and the lunge's 6.0
    const uint32_t seed = 1234;
    VRDX::seedRandom(seed);
    VRDX::PRandomStream oracle(seed);
    int32_t seen[3] = {};
    for (int draw = 0; draw < 200; ++draw) {
        // Every update here starts a phase: the zombie back in place, the timer run out.
        zombie->SetPosition(centre);
        Target(zombie, offset);
        zombie->mBrain.Update(lurch.GetPhaseTimer() + 0.01f);
        ASSERT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::LURCH)) << draw;
        int32_t phase = oracle.next15() % 4;
        phase = phase == 3 ? 0 : phase;
        ASSERT_EQ(lurch.GetPhase(), phase) << draw;
        ++seen[phase];
        if (phase == cZombieStateLurch::PHASE_DETOUR) {
            const float u1 = (float)(oracle.next15() / 32767.0);
            const float u2 = (float)(oracle.next15() / 32767.0);
            const PVector3 detour = lurch.GetDetourPoint() - players[0].GetPosition();
            EXPECT_FLOAT_EQ(detour.x, 4.0f + 11.0f * u1);
            EXPECT_FLOAT_EQ(detour.z, 4.0f + 11.0f * u2);
            EXPECT_EQ(detour.y, 0.0f);
            EXPECT_TRUE(detour.x >= 4.0f && detour.x <= 15.0f && detour.z >= 4.0f && detour.z <= 15.0f);
        }
        const float u3 = (float)(oracle.next15() / 32767.0);
        EXPECT_FLOAT_EQ(lurch.GetPhaseTimer(), 2.0f + 3.0f * u3);
    }
    // A coast about half the time, lunges and detours a quarter each.
    EXPECT_GT(seen[0], 70);
    EXPECT_GT(seen[1], 25);
    EXPECT_GT(seen[2], 25);
}

// Only a lunge reaches the target (below the attack range: Attack) or loses it (beyond 6.0: Roam); a coast or a
// detour keeps lurching whatever the distance.
TEST_F(cZombieChaseTest, OnlyALungeAttacksOrGivesUp) {
    // The first seeds whose first draw gives each phase.
    uint32_t seeds[3] = {};
    for (int32_t phase = 0; phase < 3; ++phase) {
        for (uint32_t seed = 1; seeds[phase] == 0; ++seed) {
            VRDX::PRandomStream probe(seed);
            int32_t drawn = probe.next15() % 4;
            if ((drawn == 3 ? 0 : drawn) == phase) {
                seeds[phase] = seed;
            }
        }
    }
    const struct {
        const char* what;
        int32_t phase;
        float z;
        uint64_t expected;
    } cases[] = {
        {"lunge at 1.5", cZombieStateLurch::PHASE_LUNGE, 1.5f, cZombieStateIds::ATTACK},
        {"lunge at 6.5", cZombieStateLurch::PHASE_LUNGE, 6.5f, cZombieStateIds::ROAM},
        {"lunge at 5.5", cZombieStateLurch::PHASE_LUNGE, 5.5f, cZombieStateIds::LURCH},
        {"coast at 1.5", cZombieStateLurch::PHASE_COAST, 1.5f, cZombieStateIds::LURCH},
        {"coast at 20.0", cZombieStateLurch::PHASE_COAST, 20.0f, cZombieStateIds::LURCH},
        {"detour at 1.5", cZombieStateLurch::PHASE_DETOUR, 1.5f, cZombieStateIds::LURCH},
        {"detour at 20.0", cZombieStateLurch::PHASE_DETOUR, 20.0f, cZombieStateIds::LURCH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        cZombie* zombie = Chaser(ZOMBIE_SLEEPER, cZombieStateIds::LURCH);
        Target(zombie, PVector3(0.0f, 0.0f, c.z));
        VRDX::seedRandom(seeds[c.phase]);
        zombie->mBrain.Update(0.1f);
        EXPECT_STREQ(StateName(zombie->mBrain.GetCurrentStateId()), StateName(c.expected));
    }

    // A coast slows the lurch down (to nothing here) and keeps to the body's facing.
    Fresh();
    cZombie* zombie = Chaser(ZOMBIE_SLEEPER, cZombieStateIds::LURCH);
    zombie->GetModel().SetHeading(0.4f);
    Target(zombie, PVector3(0.0f, 0.0f, 20.0f));
    VRDX::seedRandom(seeds[cZombieStateLurch::PHASE_COAST]);
    zombie->mBrain.Update(0.1f);
    EXPECT_NEAR(zombie->GetModel().GetHeading(), 0.4f, 1e-5f);
    EXPECT_NEAR(zombie->GetModel().GetDesiredSpeed(), 0.0f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------------------
// The attack

namespace {

// Twenty-one clips of one second each: the attack clips 3, 5 and 20 among them.
std::string AttackTestClips() {
    std::string clips;
    for (int i = 0; i < 21; ++i) {
        clips += "0 30 clip" + std::to_string(i) + " 1.0\n";
    }
    return clips;
}

} // namespace

/*
    A zombie whose body plays the fixture character's clips, attacking players[0] on an open level; frames of
    1/32 s move the engine's time, the body's animation and the brain, in the game's order.
*/
class cZombieAttackTest : public cZombieBodyFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cZombieBodyFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(AssembleBody(Clips()));
        ASSERT_NO_FATAL_FAILURE(LoadGrid(8));
        cZombieBinding binding = Binding();
        zombies.Bind(binding);
        BindServices();
        roles.props.MakeProp(0, &prop);
    }

    // The body's clip list.
    virtual std::string Clips() const { return AttackTestClips(); }

    // A zombie of the kind at (8, 0, 8) with the body, its target (players[0], or the prop) placed at the
    // offset; its brain not started yet.
    cZombie* Targeting(int32_t kind, const PVector3& offset, bool propTarget) {
        const cZombieManager::cPool::Handle handle = zombies.GetPool().Alloc(&zombies.GetPool(), at, &services);
        EXPECT_TRUE(handle.IsValid());
        cZombie* zombie = handle.Get();
        zombie->state.kind = kind;
        zombie->mSpeed = 1.233f;
        zombie->mBurningFactor = 5.0f;
        zombie->mDiseaseFactor = 2.0f;
        zombie->GetModel().Bind(&models);
        zombie->GetModel().SetInstance(&body);
        if (propTarget) {
            prop.Place(at + offset);
            roles.props.props[0].state.type = 3;
            zombie->state.target = prop.GetHandle();
        } else {
            PlaceTarget(players[0], at + offset, 0.0f, PVector3(0.0f));
            zombie->state.target = players[0].GetHandle();
        }
        return zombie;
    }

    // A zombie of the kind at (8, 0, 8) with the body, attacking the target placed at the offset.
    cZombie* Attacker(int32_t kind, const PVector3& offset, bool propTarget = false) {
        cZombie* zombie = Targeting(kind, offset, propTarget);
        zombie->mEffects.owner = &body;
        log.Label(&zombie->mEffects, "effects");
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        zombie->mBrain.ChangeState(cZombieStateIds::ATTACK, 0, false);
        EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ATTACK));
        return zombie;
    }

    // The records back to the pool (which takes the body's network instances), the body made ready again with
    // nothing playing.
    void Next() {
        zombies.GetPool().Clear();
        body.CreateAnimInstances();
        body.FadeOutAll(0.0f);
        now += FRAME;
        VRDX::PTimeController::setGlobalTime(now);
        body.UpdateAnimation();
    }

    cZombieStateAttack& State(cZombie* zombie) {
        return *static_cast<cZombieStateAttack*>(zombie->mBrain.FindState(cZombieStateIds::ATTACK));
    }

    // One frame; true when the swing's sound played in it.
    bool Frame(cZombie* zombie) {
        now += FRAME;
        VRDX::PTimeController::setGlobalTime(now);
        body.UpdateAnimation();
        const size_t before = log.Starting("PlaySfx ZombieAttack").size();
        zombie->mBrain.Update(FRAME);
        return log.Starting("PlaySfx ZombieAttack").size() > before;
    }

    cRecordTestPlayer players[1];
    cChaseTestProp prop;
};

// Standing by its target the zombie swings again and again, and each swing hits once, 0.5 s after it started
// (the first update after), with 1.0, or 5.0 burning, or 2.0 diseased; burning wins over diseased. The hit
// carries the zombie as attacker and is not forced.
TEST_F(cZombieAttackTest, EachSwingHitsOnceHalfASecondInWithTheZombiesDamage) {
    const struct {
        const char* what;
        bool burning;
        bool diseased;
        float damage;
    } cases[] = {
        {"plain", false, false, 1.0f},
        {"burning", true, false, 5.0f},
        {"diseased", false, true, 2.0f},
        {"burning and diseased", true, true, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Next();
        ASSERT_FALSE(body.IsAnimPlaying(5));
        cZombie* zombie = Attacker(ZOMBIE_NORMAL, PVector3(0.0f, 0.0f, 1.5f));
        zombie->state.burning = c.burning ? 1 : 0;
        zombie->state.diseased = c.diseased ? 1 : 0;
        players[0].hits.clear();
        std::vector<int> swings;
        std::vector<int> hits;
        for (int frame = 0; frame < 32 * 4; ++frame) {
            const size_t before = players[0].hits.size();
            if (Frame(zombie)) {
                swings.push_back(frame);
            }
            if (players[0].hits.size() > before) {
                hits.push_back(frame);
            }
        }
        ASSERT_GE(swings.size(), 3u);
        // Every swing but one cut short by the end lands once, 17 frames (0.5 s and one frame) after it began.
        ASSERT_EQ(hits.size(), swings.size() - (swings.back() + 17 >= 32 * 4 ? 1 : 0));
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i] - swings[i], 17) << "swing " << i;
        }
        // A swing lasts its clip: the next one starts no sooner than a second later.
        for (size_t i = 1; i < swings.size(); ++i) {
            EXPECT_GE(swings[i] - swings[i - 1], 32) << "swing " << i;
        }
        for (size_t i = 0; i < players[0].hits.size(); ++i) {
            EXPECT_FLOAT_EQ(players[0].hits[i], c.damage);
            EXPECT_EQ(players[0].attackers[i], zombie);
            EXPECT_FALSE(players[0].forced[i]);
        }
        EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ATTACK));
    }
}

// A target that steps out of reach during a swing is not hit when the swing lands, but the zombie plays the swing
// out before it pursues again.
TEST_F(cZombieAttackTest, ATargetThatSteppedAwayIsNotHitAndTheSwingIsFinishedFirst) {
    cZombie* zombie = Attacker(ZOMBIE_NORMAL, PVector3(0.0f, 0.0f, 1.5f));
    ASSERT_TRUE(Frame(zombie));
    for (int frame = 0; frame < 8; ++frame) {
        ASSERT_FALSE(Frame(zombie));
    }
    players[0].SetPosition(at + PVector3(0.0f, 0.0f, 2.5f));
    int frames = 9;
    while (zombie->mBrain.IsIn(cZombieStateIds::ATTACK) && frames < 64) {
        EXPECT_FALSE(Frame(zombie)) << "no new swing";
        ++frames;
    }
    EXPECT_TRUE(players[0].hits.empty());
    EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::PURSUE));
    EXPECT_GE(frames, 32) << "the swing's clip was played out";
    EXPECT_FALSE(body.IsAnimPlaying(5));
}

// The attack's clip and hand effects by target: a player gets clip 5 and one effect on bone 33 (only with an
// owner model), a prop clip 20 and effects on bones 34 and 33, a SUPER clip 3 and none. Leaving the attack stops
// only its own active slots; an effect of another source (the disease cloud) keeps emitting.
TEST_F(cZombieAttackTest, TheClipAndHandEffectsFollowTheTargetAndLeavingStopsOnlyThem) {
    const struct {
        const char* what;
        int32_t kind;
        bool prop;
        bool owner;
        int32_t clip;
        std::vector<std::string> starts;
    } cases[] = {
        {"player", ZOMBIE_NORMAL, false, true, 5,
         {"Start effects 18 (0.01,0.01,25) 33 null (1,0,0) 1 0.01"}},
        {"player, no owner model", ZOMBIE_NORMAL, false, false, 5, {}},
        {"prop", ZOMBIE_NORMAL, true, true, 20,
         {"Start effects 18 (0.01,0.01,25) 34 null (1,0,0) 1 0.01",
          "Start effects 18 (0.01,0.01,25) 33 null (1,0,0) 1 0.01"}},
        {"super", ZOMBIE_SUPER, false, true, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Next();
        log.Clear();
        roles.effects.attachedSlot = 4;
        cZombie* zombie = Attacker(c.kind, PVector3(0.0f, 0.0f, 1.5f), c.prop);
        if (!c.owner) {
            zombie->mEffects.owner = nullptr;
            zombie->mBrain.ChangeState(cZombieStateIds::PURSUE, 0, false);
            log.Clear();
            zombie->mBrain.ChangeState(cZombieStateIds::ATTACK, 0, false);
        }
        EXPECT_EQ(log.Starting("Start "), c.starts);
        EXPECT_EQ(State(zombie).GetAttackAnim(), c.clip);
        // Slot 4 holds the attack's effect, slot 6 the disease cloud.
        for (const int32_t slot : {4, 6}) {
            zombie->mEffects.slots[slot].active = 1;
            zombie->mEffects.slots[slot].sticky = 1;
        }
        zombie->mBrain.ChangeState(cZombieStateIds::PURSUE, 0, false);
        // The attack lets its own effect go (its times end it); the cloud goes on.
        EXPECT_EQ(zombie->mEffects.slots[4].sticky, c.starts.empty() ? 1 : 0);
        EXPECT_EQ(zombie->mEffects.slots[6].sticky, 1);
        EXPECT_TRUE(zombie->GetModel().IsMoving());
    }
}

// A zombie attacking the defended object hits it even beyond the attack range when the object's rectangle holds
// it; a released target ends the attack with Roam.
TEST_F(cZombieAttackTest, TheDefendedObjectIsHitFromBeyondTheAttackRange) {
    cZombie* zombie = Attacker(ZOMBIE_NORMAL, PVector3(0.0f, 0.0f, 3.5f), true);
    roles.props.props[0].state.type = 4;
    for (int frame = 0; frame < 32 && prop.hits.empty(); ++frame) {
        (void)Frame(zombie);
    }
    ASSERT_EQ(prop.hits.size(), 1u);
    EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ATTACK));
    prop.Place(at + PVector3(0.0f, 0.0f, 3.5f));
    (void)Frame(zombie);
    EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ROAM));
}

// A target standing on the zombie gives no direction: the zombie swings on without turning.
TEST_F(cZombieAttackTest, ATargetOnTheZombieLeavesItsFacing) {
    cZombie* zombie = Attacker(ZOMBIE_NORMAL, PVector3(0.0f));
    zombie->GetModel().SetHeading(0.4f);
    EXPECT_TRUE(Frame(zombie));
    EXPECT_NEAR(zombie->GetModel().GetHeading(), 0.4f, 1e-6f);
    EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ATTACK));
}

// ---------------------------------------------------------------------------------------------------------
// The rusher's charge

namespace {

/*
    A RUSHER on the attack fixture's body (every clip one second long) put straight into one of its charge
    states against players[0] or the prop.
*/
class cZombieRusherTest : public cZombieAttackTest {
protected:
    cZombie* Rusher(uint64_t state, const PVector3& offset, bool propTarget = false) {
        cZombie* zombie = Targeting(ZOMBIE_RUSHER, offset, propTarget);
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        log.Clear();
        zombie->mBrain.ChangeState(state, 0, false);
        EXPECT_TRUE(zombie->mBrain.IsIn(state)) << StateName(state);
        return zombie;
    }
    size_t Sounds(const char* name) { return log.Starting(std::string("PlaySfx ") + name).size(); }
};

} // namespace

// The ram's damage is the charge damage times the disease factor, else the burning one (2, 4, 10; diseased wins
// over burning), dealt once on entry however long the ram clip plays, with the rusher as attacker and not
// forced. "RusherHit" sounds only for a player; the rusher follows at pursuit speed and roams when clip 13 ends.
TEST_F(cZombieRusherTest, TheRamHitsOnceByFactorAndSoundsOnlyOnPlayers) {
    const struct {
        const char* what;
        bool burning;
        bool diseased;
        bool prop;
        float damage;
    } cases[] = {
        {"plain", false, false, false, 2.0f},
        {"diseased", false, true, false, 4.0f},
        {"burning", true, false, false, 10.0f},
        {"burning and diseased", true, true, false, 4.0f},
        {"prop target", false, false, true, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Next();
        players[0].hits.clear();
        players[0].attackers.clear();
        players[0].forced.clear();
        prop.hits.clear();
        cZombie* zombie = Rusher(cZombieStateIds::SLOW_PURSUE, PVector3(0.0f, 0.0f, 1.0f), c.prop);
        zombie->state.burning = c.burning ? 1 : 0;
        zombie->state.diseased = c.diseased ? 1 : 0;
        zombie->mSpeed = 2.466f;
        zombie->mBrain.ChangeState(cZombieStateIds::RUSHER_HIT, 0, false);
        EXPECT_FALSE(zombie->GetModel().IsMoving());
        EXPECT_FLOAT_EQ(zombie->mSpeed, 1.233f);
        int frames = 0;
        while (zombie->mBrain.IsIn(cZombieStateIds::RUSHER_HIT) && frames < 64) {
            (void)Frame(zombie);
            ++frames;
        }
        EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ROAM));
        EXPECT_GE(frames, 31) << "the ram clip was played out";
        EXPECT_LE(frames, 34);
        const std::vector<float>& hits = c.prop ? prop.hits : players[0].hits;
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_FLOAT_EQ(hits[0], c.damage);
        EXPECT_EQ(Sounds("RusherHit"), c.prop ? 0u : 1u);
        if (!c.prop) {
            EXPECT_EQ(players[0].attackers[0], zombie);
            EXPECT_FALSE(players[0].forced[0]);
        }
        EXPECT_FALSE(body.IsAnimPlaying(cZombieStateRusherHit::HIT_ANIM));
    }
}

// The skid slides along the rusher's own movement; its speed first falls by 2.466 x dt, then is clamped to
// 0..2.466, and the rusher roams once it has stopped and the one-second skid clip is over. A rusher standing
// still roams at its first update.
TEST_F(cZombieRusherTest, TheSkidLosesSpeedThenWaitsForItsClip) {
    const struct {
        const char* what;
        float speed;
        PVector3 motion;
        int stoppedBy;                          // frames until the speed is 0 in the skid (0: not seen)
        int roamsAfter;                         // frames in the skid
    } cases[] = {
        {"standing still", 1.0f, PVector3(0.0f), 0, 1},
        {"slow: waits for the clip", 0.5f, PVector3(1.0f, 0.0f, 0.0f), 7, 32},
        // Clamped to 2.466 in the first frame, then 32 more frames to 0: past the clip's end, it roams at once.
        {"above the top: clamped first", 4.0f, PVector3(0.0f, 0.0f, -1.0f), 0, 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Next();
        cZombie* zombie = Rusher(cZombieStateIds::RUSHER_SKID, PVector3(0.0f, 0.0f, 5.0f));
        EXPECT_EQ(Sounds("RusherSkid"), 1u);
        EXPECT_TRUE(body.IsAnimPlaying(cZombieStateRusherSkid::SKID_ANIM));
        zombie->mSpeed = c.speed;
        int frames = 0;
        int stopped = -1;
        while (zombie->mBrain.IsIn(cZombieStateIds::RUSHER_SKID) && frames < 64) {
            zombie->SetMotion(c.motion);
            (void)Frame(zombie);
            ++frames;
            if (frames == 1 && c.speed > cZombieStateRusherSkid::TOP_SPEED) {
                EXPECT_FLOAT_EQ(zombie->mSpeed, cZombieStateRusherSkid::TOP_SPEED);
            }
            if (stopped < 0 && zombie->mSpeed == 0.0f) {
                stopped = frames;
            }
            if (c.motion.lengthSquared() > 0.0f && zombie->mBrain.IsIn(cZombieStateIds::RUSHER_SKID)) {
                const float heading = std::atan2(c.motion.x, c.motion.z);
                EXPECT_NEAR(zombie->GetModel().GetHeading(), heading, 1e-5f) << "frame " << frames;
            }
        }
        EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ROAM));
        if (c.stoppedBy > 0) {
            EXPECT_NEAR(stopped, c.stoppedBy, 1);
        }
        EXPECT_NEAR(frames, c.roamsAfter, 1);
        EXPECT_FALSE(body.IsAnimPlaying(cZombieStateRusherSkid::SKID_ANIM));
    }
}

// The wind-up turns the rusher on the spot to its target while clip 11 plays ("RusherDash" once), then runs;
// a target on the rusher leaves its heading, and a released target sends it to Roam at once.
TEST_F(cZombieRusherTest, TheDashTurnsOnTheSpotForItsClipThenRuns) {
    cZombie* zombie = Rusher(cZombieStateIds::RUSHER_DASH, PVector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(Sounds("RusherDash"), 1u);
    EXPECT_TRUE(body.IsAnimPlaying(cZombieStateRusherDash::DASH_ANIM));
    auto& dash = *static_cast<cZombieStateRusherDash*>(zombie->mBrain.FindState(cZombieStateIds::RUSHER_DASH));
    EXPECT_FLOAT_EQ(dash.GetDashLength(), 1.0f);
    int frames = 0;
    while (zombie->mBrain.IsIn(cZombieStateIds::RUSHER_DASH) && frames < 64) {
        (void)Frame(zombie);
        ++frames;
        if (zombie->mBrain.IsIn(cZombieStateIds::RUSHER_DASH)) {
            EXPECT_NEAR(zombie->GetModel().GetHeading(), CHASE_TEST_PI / 2.0f, 1e-5f);
            EXPECT_NEAR(zombie->GetModel().GetDesiredSpeed(), 0.0f, 1e-6f);
        }
    }
    EXPECT_EQ(frames, 32) << "1.0 s of 1/32 s frames";
    EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::SLOW_PURSUE));
    EXPECT_FALSE(body.IsAnimPlaying(cZombieStateRusherDash::DASH_ANIM));

    Next();
    zombie = Rusher(cZombieStateIds::RUSHER_DASH, PVector3(0.0f));
    zombie->GetModel().SetHeading(0.4f);
    (void)Frame(zombie);
    EXPECT_NEAR(zombie->GetModel().GetHeading(), 0.4f, 1e-6f);

    for (const uint64_t state : {cZombieStateIds::RUSHER_DASH, cZombieStateIds::RUSHER_HIT}) {
        SCOPED_TRACE(StateName(state));
        Next();
        zombie = Rusher(state, PVector3(0.0f, 0.0f, 1.0f));
        players[0].Place(at); // a new life for the record
        ASSERT_FALSE(zombie->state.target.IsValid());
        (void)Frame(zombie);
        EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ROAM));
    }
}

// ---------------------------------------------------------------------------------------------------------
// The super zombie's thump and gas attack

namespace {

/*
    A SUPER at (8, 0, 8) facing +z on the attack fixture's body, whose thump clip 3 lasts 2.0 s (the fist lands
    0.889 s in), thumping players[0] (the target entity); two real players of a player manager stand round the
    impact point (8, 0, 11), and NORMAL zombies round the super zombie. No blast model is free: the impact point
    stays unlowered.
*/
class cZombieThumpTest : public cZombieAttackTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cZombieAttackTest::SetUp());
        cPlayerBinding playerBinding;
        playerBinding.roles = roles.Roles();
        playerManager.Bind(playerBinding);
        playerManager.Reset();
        cZombieBinding binding = zombies.GetBinding();
        binding.players = &playerManager;
        binding.cameras = &cameras;
        zombies.Bind(binding);
    }
    void TearDown() override {
        playerManager.GetPool().Clear();
        cZombieAttackTest::TearDown();
    }
    std::string Clips() const override {
        std::string clips;
        for (int i = 0; i < 21; ++i) {
            const int frames = i == 3 ? 60 : i == 4 ? AttackFrames() : 30;
            clips += "0 " + std::to_string(frames) + " clip" + std::to_string(i) + " 1.0\n";
        }
        return clips;
    }
    // The gas attack clip 4, in frames of 1/30 s.
    virtual int AttackFrames() const { return 180; }

    cPlayer* RealPlayer(const PVector3& position, int32_t index) {
        const cPoolHandle<cPlayer> handle = playerManager.CreatePlayer(position, index);
        EXPECT_TRUE(handle.IsValid());
        cPlayer* player = handle.Get();
        player->SetPlayerIndex(index);
        return player;
    }
    // A thumping SUPER whose target stands 2 units ahead.
    cZombie* Thumper(bool burning) {
        cZombie* zombie = Super(PVector3(0.0f, 0.0f, 2.0f));
        zombie->state.burning = burning ? 1 : 0;
        zombie->mBrain.ChangeState(cZombieStateIds::SUPER_THUMP, 0, false);
        EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::SUPER_THUMP));
        return zombie;
    }
    cZombie* Bystander(const PVector3& offset) {
        const cZombieManager::cPool::Handle handle =
            zombies.GetPool().Alloc(&zombies.GetPool(), at + offset, &services);
        EXPECT_TRUE(handle.IsValid());
        cZombie* zombie = handle.Get();
        zombie->state.kind = ZOMBIE_NORMAL;
        zombie->mHealth = 10.0f;
        zombie->GetModel().Bind(&models);
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        zombie->mBrain.ChangeState(cZombieStateIds::ROAM, 0, false);
        return zombie;
    }
    // A roaming SUPER with the body, its target players[0] at the offset.
    cZombie* Super(const PVector3& offset) {
        const cZombieManager::cPool::Handle handle = zombies.GetPool().Alloc(&zombies.GetPool(), at, &services);
        EXPECT_TRUE(handle.IsValid());
        cZombie* zombie = handle.Get();
        zombie->state.kind = ZOMBIE_SUPER;
        zombie->GetModel().Bind(&models);
        zombie->GetModel().SetInstance(&body);
        PlaceTarget(players[0], at + offset, 0.0f, PVector3(0.0f));
        zombie->state.target = players[0].GetHandle();
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        zombie->mBrain.ChangeState(cZombieStateIds::ROAM, 0, false);
        zombie->state.target = players[0].GetHandle();   // Roam's Enter chose the nearest real player
        log.Clear();
        return zombie;
    }

    cPlayerManager playerManager;
    cCameraSystem cameras;
};

} // namespace

// The fist lands once, 1.111 s before the thump clip's end: the shake grows by 3.0, "SuperZombieThumpAttack"
// sounds, a player strictly within 5.0 of the impact point takes 3.0 (15.0 when the super zombie burns), and the
// zombies within 8.0 of the super zombie inside the 5 x 5 cells round the blast centre die; the super zombie
// itself and a zombie within 8.0 but outside the cells live. Roam follows the clip's end.
TEST_F(cZombieThumpTest, TheFistLandsOnceAndHurtsByDistanceFromTheRightPoints) {
    for (const bool burning : {false, true}) {
        SCOPED_TRACE(burning ? "burning" : "not burning");
        Next();
        playerManager.GetPool().Clear();
        const PVector3 impact = at + PVector3(0.0f, 0.0f, 3.0f);
        cPlayer* near = RealPlayer(impact + PVector3(4.9f, 0.0f, 0.0f), 0);
        cPlayer* far = RealPlayer(impact + PVector3(-5.0f, 0.0f, 0.0f), 1);
        const float nearHealth = near->GetHealth();
        const float farHealth = far->GetHealth();
        cZombie* zombie = Thumper(burning);
        const struct {
            const char* what;
            PVector3 offset;
            bool dies;
        } bystanders[] = {
            {"behind, close", PVector3(0.0f, 0.0f, -1.0f), true},
            {"ahead at 7.9, in the cells", PVector3(0.0f, 0.0f, 7.9f), true},
            {"ahead at 8.1", PVector3(0.0f, 0.0f, 8.1f), false},
            {"within 8.0, outside the cells", PVector3(-5.0f, 0.0f, -5.0f), false},
        };
        std::vector<cZombie*> others;
        for (const auto& b : bystanders) {
            others.push_back(Bystander(b.offset));
        }
        cameras.GetFollow().AddShake(-cameras.GetFollow().GetShake());
        auto& thump = *static_cast<cZombieStateSuperThump*>(zombie->mBrain.FindState(cZombieStateIds::SUPER_THUMP));
        int landed = -1;
        int frames = 0;
        while (zombie->mBrain.IsIn(cZombieStateIds::SUPER_THUMP) && frames < 128) {
            (void)Frame(zombie);
            ++frames;
            if (landed < 0 && thump.HasLanded()) {
                landed = frames;
            }
        }
        EXPECT_EQ(landed, 30) << "0.889 s after the swing began in frame 1";
        EXPECT_NEAR(frames, 65, 1) << "the 2.0 s clip played out, then Roam";
        EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ROAM));
        EXPECT_FALSE(zombie->state.dead);
        EXPECT_EQ(log.Starting("PlaySfx SuperZombieThumpAttack").size(), 1u);
        EXPECT_FLOAT_EQ(cameras.GetFollow().GetShake(), 3.0f);
        EXPECT_FALSE(thump.IsBlastActive()) << "no blast model was free";
        EXPECT_NEAR((thump.GetImpactPoint() - impact).length(), 0.0f, 1e-5f) << "unlowered";
        EXPECT_FLOAT_EQ(nearHealth - near->GetHealth(), burning ? 15.0f : 3.0f);
        EXPECT_FLOAT_EQ(far->GetHealth(), farHealth);
        for (size_t i = 0; i < others.size(); ++i) {
            SCOPED_TRACE(bystanders[i].what);
            EXPECT_EQ(others[i]->mBrain.IsIn(cZombieStateIds::DEATH), bystanders[i].dies);
        }
    }
}

// A target that walks beyond 8.0 during the swing does not stop it: the fist still lands, and only after the
// clip's end does the super zombie roam.
TEST_F(cZombieThumpTest, ASwingIsPlayedOutWhenTheTargetWalksAway) {
    Next();
    cZombie* zombie = Thumper(false);
    (void)Frame(zombie);                        // the swing starts; the body plays it from the next frame
    (void)Frame(zombie);
    ASSERT_TRUE(body.IsAnimPlaying(cZombieStateSuperThump::THUMP_ANIM));
    players[0].SetPosition(at + PVector3(0.0f, 0.0f, 9.0f));
    int frames = 2;
    while (zombie->mBrain.IsIn(cZombieStateIds::SUPER_THUMP) && frames < 128) {
        (void)Frame(zombie);
        ++frames;
    }
    EXPECT_EQ(log.Starting("PlaySfx SuperZombieThumpAttack").size(), 1u);
    EXPECT_NEAR(frames, 65, 1);
    EXPECT_TRUE(zombie->GetModel().IsMoving());
    EXPECT_FALSE(body.IsAnimPlaying(cZombieStateSuperThump::THUMP_ANIM));
}

namespace {

// The gas attack with clip 4 of 3.1 s: the fart phase (2.1, L - 1.0) is empty.
class cZombieShortGasTest : public cZombieThumpTest {
protected:
    int AttackFrames() const override { return 93; }
};

// The super zombie's gas attack over a clip of the fixture's length; per frame, the puffs launched.
struct cGasRun {
    std::vector<int> puffs;                     // by frame
    int frames = 0;
    std::vector<std::string> sounds;
    float shake = 0.0f;
};

} // namespace

// Over a 6.0 s clip 4 in frames of 1/32 s: turning until 1.5 s, one shake of 2.0 in (1.5, 2.1], the fart sound
// on the first frame past 2.1 s, then gas puffs at 100 a second (three or four a frame, the remainder carried)
// until L - 1.0, with the stomp's shake and sound once past 3.0 s; every puff a gas projectile of range 10.0
// and speed 30.0, not solid, owned by nobody, with the zombie's contact handler. Roam at the clip's end.
TEST_F(cZombieThumpTest, TheGasAttackShakesFartsStompsAndEmitsAHundredPuffsASecond) {
    Next();
    log.Label(static_cast<cContactHandler*>(nullptr), "none");
    cZombie* zombie = Super(PVector3(0.0f, 0.0f, 20.0f));
    log.Label(zombie, "Z");
    cameras.GetFollow().AddShake(-cameras.GetFollow().GetShake());
    zombie->mBrain.ChangeState(cZombieStateIds::SUPER_ATTACK, 0, false);
    ASSERT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::SUPER_ATTACK));
    EXPECT_FALSE(zombie->GetModel().IsMoving());
    std::vector<int> puffs;
    std::vector<float> shakes;
    int frames = 0;
    while (zombie->mBrain.IsIn(cZombieStateIds::SUPER_ATTACK) && frames < 256) {
        const size_t before = log.Starting("LaunchProjectile ").size();
        (void)Frame(zombie);
        ++frames;
        puffs.push_back((int)(log.Starting("LaunchProjectile ").size() - before));
        shakes.push_back(cameras.GetFollow().GetShake());
    }
    const std::vector<std::string> launches = log.Starting("LaunchProjectile ");
    ASSERT_FALSE(launches.empty());
    for (const std::string& line : launches) {
        // Facing +z throughout; the last word is the puff's time offset.
        EXPECT_EQ(line.rfind("LaunchProjectile 4 null (8,0,8) (0,0,1) 10 30 -1 0 Z ", 0), 0u) << line;
    }
    EXPECT_EQ(launches[0], "LaunchProjectile 4 null (8,0,8) (0,0,1) 10 30 -1 0 Z -0.03")
        << "the oldest of the first frame's four puffs: 0.04125 - 0.04 - 0.03125 back";
    EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ROAM));
    EXPECT_TRUE(zombie->GetModel().IsMoving());
    EXPECT_NEAR(frames, 6 * 32 + 1, 1);
    // Frame f ends at t = f / 32: the rear-up shake in frame 49 (1.53 s), the gas from frame 68 (2.125 s) to
    // frame 159 (4.97 s), the stomp in frame 97 (3.03 s).
    for (int f = 1; f <= frames; ++f) {
        SCOPED_TRACE(f);
        const int n = puffs[f - 1];
        if (f >= 68 && f <= 159) {
            EXPECT_TRUE(n == 3 || n == 4) << n;
        } else {
            EXPECT_EQ(n, 0);
        }
        const float shake = f < 49 ? 0.0f : f < 97 ? 2.0f : 4.0f;
        EXPECT_FLOAT_EQ(shakes[f - 1], shake);
    }
    // 92 frames of the stream: 2.875 s at 100 a second, plus the first frame's hundredth.
    EXPECT_NEAR((int)launches.size(), 288, 1);
    EXPECT_EQ(log.Starting("PlaySfx SuperZombieFartAttack").size(), 1u);
    EXPECT_EQ(log.Starting("PlaySfx SuperZombieStomp").size(), 1u);
}

// A clip of 3.1 s or less leaves no fart phase: no sound, no gas, no stomp; the rear-up shake still comes.
TEST_F(cZombieShortGasTest, AShortAttackClipHasNoFartPhase) {
    Next();
    cZombie* zombie = Super(PVector3(0.0f, 0.0f, 20.0f));
    cameras.GetFollow().AddShake(-cameras.GetFollow().GetShake());
    zombie->mBrain.ChangeState(cZombieStateIds::SUPER_ATTACK, 0, false);
    int frames = 0;
    while (zombie->mBrain.IsIn(cZombieStateIds::SUPER_ATTACK) && frames < 256) {
        (void)Frame(zombie);
        ++frames;
    }
    EXPECT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::ROAM));
    EXPECT_TRUE(log.Starting("LaunchProjectile ").empty());
    EXPECT_TRUE(log.Starting("PlaySfx SuperZombie").empty());
    EXPECT_FLOAT_EQ(cameras.GetFollow().GetShake(), 2.0f);
}

// The puffs of a frame fan from the new facing towards the previous one while it turned by less than 90
// degrees; a turn past 90 degrees sends them all along the new facing. The first frame has nothing to
// fan from.
TEST_F(cZombieThumpTest, GasPuffsFanFromThePreviousFacingUnlessItTurnedARightAngle) {
    Next();
    cZombie* zombie = Super(PVector3(0.0f, 0.0f, 20.0f));
    zombie->mBrain.ChangeState(cZombieStateIds::SUPER_ATTACK, 0, false);
    auto& gas = *static_cast<cZombieStateSuperAttack*>(zombie->mBrain.FindState(cZombieStateIds::SUPER_ATTACK));
    const struct {
        const char* what;
        float turn;                             // the body's heading, radians
        bool fanned;
    } steps[] = {
        {"first frame", 0.0f, false},
        {"turned 60 degrees", CHASE_TEST_PI / 3.0f, true},
        {"turned 95 degrees more", CHASE_TEST_PI * 155.0f / 180.0f, false},
        {"turned 30 degrees more", CHASE_TEST_PI * 185.0f / 180.0f, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        body.SetTransform(VRDX::PTransform3::rotationY(step.turn));
        log.Clear();
        gas.EmitGas(0.045f);
        const std::vector<std::string> launches = log.Starting("LaunchProjectile ");
        ASSERT_GE(launches.size(), 4u);
        std::vector<std::string> directions;
        for (const std::string& line : launches) {
            const size_t at = line.find(") (") + 2;
            directions.push_back(line.substr(at, line.find(')', at) - at + 1));
        }
        const std::string facing = directions[0];   // the first puff takes the new facing whole
        size_t same = 0;
        for (const std::string& d : directions) {
            same += d == facing ? 1 : 0;
        }
        EXPECT_EQ(same == directions.size(), !step.fanned) << facing;
    }
}

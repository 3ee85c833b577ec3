#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/core/vocabulary/cAIMessages.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/zombies/tests/cZombieRecordFixture.h"

using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

using Ids = cZombieStateIds;

struct cBrainStateName {
    const char* name;
    uint64_t id;
};

// Every state of the brain under the name the message table below gives it.
const cBrainStateName BRAIN_STATES[] = {
    {"Pursue", Ids::PURSUE},
    {"Attack", Ids::ATTACK},
    {"Roam", Ids::ROAM},
    {"Death", Ids::DEATH},
    {"Hurt", Ids::HURT},
    {"Flee", Ids::FLEE},
    {"Lurch", Ids::LURCH},
    {"SlowPursue", Ids::SLOW_PURSUE},
    {"RusherSkid", Ids::RUSHER_SKID},
    {"RusherDash", Ids::RUSHER_DASH},
    {"RusherHit", Ids::RUSHER_HIT},
    {"Dance", Ids::DANCE},
    {"Spawn", Ids::SPAWN},
    {"BrainSucked", Ids::BRAIN_SUCKED},
    {"Explode", Ids::EXPLODE},
    {"SuperAttack", Ids::SUPER_ATTACK},
    {"SuperThump", Ids::SUPER_THUMP},
    {"FaceAttacker", Ids::FACE_ATTACKER},
    {"Teleport", Ids::TELEPORT},
};

uint64_t BrainStateId(const std::string& name) {
    for (const cBrainStateName& state : BRAIN_STATES) {
        if (name == state.name) {
            return state.id;
        }
    }
    ADD_FAILURE() << "no state " << name;
    return 0;
}

std::string BrainStateName(uint64_t id) {
    for (const cBrainStateName& state : BRAIN_STATES) {
        if (id == state.id) {
            return state.name;
        }
    }
    return id == cStateMachine::NONE_ID ? "none" : "unknown";
}

// The messages in the columns of the table below, then the ids 2, 3 and 12, which nobody sends.
const uint32_t TABLE_MESSAGES[] = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 12};

/*
    What each state does with each message, as the design's table reads. "-" ignored; a state name is a change
    with the message's parameter, "(0)" with 0. "!S" not for a SUPER, "!ST" not for a SUPER or a TREK, "@C" for
    a SCAREDYCAT only. "chase" is the kind's chase state with 0, "provoked" Roam's answer to 10 (NORMAL and RIOT
    chase in hatred, SCAREDYCAT and CRAZY stay, the rest chase with 0), "dance-1" sets the dance time to -1.0.
*/
struct cBrainRow {
    const char* states;                         // the rows sharing the answers, separated by spaces
    const char* answers[10];
};

const cBrainRow BRAIN_TABLE[] = {
    {"Pursue RusherDash",
     {"Death", "Hurt", "Dance", "-", "BrainSucked", "-", "FaceAttacker!S", "Flee(0)!S", "-", "-"}},
    {"Attack", {"Death", "Hurt!ST", "Dance", "-", "BrainSucked", "-", "FaceAttacker!S", "Flee(0)!S", "-", "-"}},
    {"Roam",
     {"Death", "Hurt!ST", "Dance!S", "chase", "BrainSucked!S", "-", "FaceAttacker!S", "Flee(0)!S", "provoked",
      "-"}},
    {"Lurch SlowPursue RusherSkid",
     {"Death", "Hurt", "Dance", "-", "BrainSucked", "-", "FaceAttacker!S", "-", "-", "-"}},
    {"Flee", {"Death", "Hurt", "Dance", "-", "BrainSucked", "-", "FaceAttacker!S", "-", "Roam@C", "-"}},
    {"Hurt", {"Death", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
    {"FaceAttacker", {"Death", "Hurt", "-", "-", "BrainSucked!S", "-", "-", "-", "-", "-"}},
    {"Dance", {"Death", "Hurt", "-", "-", "BrainSucked", "-", "FaceAttacker!S", "-", "-", "dance-1"}},
    {"RusherHit", {"Death", "Hurt", "-", "-", "-", "-", "-", "-", "-", "-"}},
    {"BrainSucked", {"Death", "Hurt", "-", "-", "-", "Roam(0)", "-", "-", "-", "-"}},
    {"Spawn SuperAttack SuperThump", {"Death", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
    {"Explode", {"Death(0)", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
    {"Death Teleport", {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
};

// The kinds' chase states, as the design's start-up table reads.
uint64_t ExpectedChase(int32_t kind) {
    switch (kind) {
    case ZOMBIE_RUSHER:
        return Ids::RUSHER_DASH;
    case ZOMBIE_SLEEPER:
        return Ids::LURCH;
    case ZOMBIE_EXPLODER:
        return Ids::SLOW_PURSUE;
    case ZOMBIE_NOXIOUS:
    case ZOMBIE_TREK:
        return Ids::ROAM;
    default:
        return Ids::PURSUE;
    }
}

enum eBrainParam { PARAM_NONE, PARAM_SAME, PARAM_ZERO, PARAM_HATRED };

struct cBrainAnswer {
    uint64_t state = 0;                         // 0: the state stays
    eBrainParam param = PARAM_NONE;
    bool danceOver = false;
};

// One cell of the table for a kind.
cBrainAnswer ReadAnswer(std::string cell, int32_t kind) {
    cBrainAnswer answer;
    if (cell == "-") {
        return answer;
    }
    if (cell == "dance-1") {
        answer.danceOver = true;
        return answer;
    }
    if (cell == "chase") {
        answer.state = ExpectedChase(kind);
        answer.param = PARAM_ZERO;
        return answer;
    }
    if (cell == "provoked") {
        if (kind == ZOMBIE_SCAREDYCAT || kind == ZOMBIE_CRAZY) {
            return answer;
        }
        answer.state = ExpectedChase(kind);
        answer.param = kind == ZOMBIE_NORMAL || kind == ZOMBIE_RIOT ? PARAM_HATRED : PARAM_ZERO;
        return answer;
    }
    const size_t at = cell.find('@');
    if (at != std::string::npos) {
        if (kind != ZOMBIE_SCAREDYCAT) {
            return answer;
        }
        cell = cell.substr(0, at);
    }
    const size_t bang = cell.find('!');
    if (bang != std::string::npos) {
        const std::string excluded = cell.substr(bang + 1);
        if (kind == ZOMBIE_SUPER || (excluded == "ST" && kind == ZOMBIE_TREK)) {
            return answer;
        }
        cell = cell.substr(0, bang);
    }
    answer.param = PARAM_SAME;
    const size_t zero = cell.find("(0)");
    if (zero != std::string::npos) {
        answer.param = PARAM_ZERO;
        cell = cell.substr(0, zero);
    }
    answer.state = BrainStateId(cell);
    return answer;
}

class cZombieBrainTest : public cZombieRecordTest {
protected:
    void SetUp() override { Load(GridWriter(10, 10)); }

    // A record of the kind, its brain started and moved to the state.
    cZombie* InState(int32_t kind, uint64_t state) {
        cZombie* zombie = Make(kind, PVector3(5.0f, 0.0f, 5.0f), "Z");
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        zombie->mBrain.ChangeState(state, 0, false);
        EXPECT_EQ(BrainStateName(zombie->mBrain.GetCurrentStateId()), BrainStateName(state));
        return zombie;
    }
};

// The start state and the chase state of every kind, and of kinds no table names.
TEST_F(cZombieBrainTest, StartChoosesTheStateAndTheChaseByKind) {
    struct Case {
        int32_t kind;
        uint64_t start;
        uint64_t chase;
    };
    const Case cases[] = {
        {ZOMBIE_NORMAL, Ids::SPAWN, Ids::PURSUE},      {ZOMBIE_RUSHER, Ids::SPAWN, Ids::RUSHER_DASH},
        {ZOMBIE_SCAREDYCAT, Ids::SPAWN, Ids::PURSUE},  {ZOMBIE_SLEEPER, Ids::ROAM, Ids::LURCH},
        {ZOMBIE_EXPLODER, Ids::SPAWN, Ids::SLOW_PURSUE}, {ZOMBIE_SUPER, Ids::SPAWN, Ids::PURSUE},
        {ZOMBIE_CRAZY, Ids::SPAWN, Ids::PURSUE},       {ZOMBIE_NOXIOUS, Ids::SPAWN, Ids::ROAM},
        {ZOMBIE_RIOT, Ids::SPAWN, Ids::PURSUE},        {ZOMBIE_TREK, Ids::SPAWN, Ids::ROAM},
        {10, Ids::ROAM, Ids::PURSUE},                  {-1, Ids::ROAM, Ids::PURSUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Fresh();
        cZombie* zombie = Make(c.kind, PVector3(5.0f, 0.0f, 5.0f), "Z");
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        EXPECT_EQ(BrainStateName(zombie->mBrain.GetCurrentStateId()), BrainStateName(c.start));
        EXPECT_EQ(BrainStateName(zombie->mBrain.GetRoam().GetChaseState()), BrainStateName(c.chase));
        EXPECT_EQ(zombie->mBrain.GetZombie(), zombie);
        EXPECT_EQ(zombie->mBrain.GetHandle().PackedId(), zombie->GetSelf().PackedId());
        // The table is the brain's own, in registration order, ended by a zero row.
        const cStateTableRow* table = zombie->mBrain.GetTable();
        ASSERT_NE(table, nullptr);
        const char* const order[] = {"Attack", "Roam", "Pursue", "Flee", "Lurch", "Death", "Hurt",
                                     "SlowPursue", "RusherSkid", "RusherDash", "RusherHit", "Dance", "Spawn",
                                     "BrainSucked", "Explode", "SuperAttack", "SuperThump", "FaceAttacker",
                                     "Teleport"};
        for (int i = 0; i < cZombieBrain::STATE_COUNT; ++i) {
            EXPECT_EQ(BrainStateName(table[i].id), order[i]) << i;
            EXPECT_EQ(table[i].state, zombie->mBrain.FindState(table[i].id));
            EXPECT_EQ(table[i].state->GetOwner(), &zombie->mBrain);
        }
        EXPECT_EQ(table[cZombieBrain::STATE_COUNT].id, 0u);
    }
}

// A start with no zombie or a stale handle stores both and starts nothing: a new brain stays without a state
// and drops messages, a started one keeps its state.
TEST_F(cZombieBrainTest, AStaleStartLeavesTheMachineAlone) {
    cZombie* zombie = Make(ZOMBIE_NORMAL, PVector3(5.0f, 0.0f, 5.0f), "Z");
    cPoolHandle<cZombie> stale = zombie->GetSelf();
    stale.serial = (uint16_t)(stale.serial + 1);
    zombie->mBrain.Start(zombie, stale);
    EXPECT_EQ(zombie->mBrain.GetCurrentStateId(), cStateMachine::NONE_ID);
    EXPECT_EQ(zombie->mBrain.GetHandle().serial, stale.serial);
    zombie->mBrain.HandleMessage(cAIMessages::MSG_KILLED, 0);
    zombie->mBrain.Update(0.1f);
    EXPECT_EQ(zombie->mBrain.GetCurrentStateId(), cStateMachine::NONE_ID);
    EXPECT_EQ(zombie->state.dead, 0);

    zombie->mBrain.Start(zombie, zombie->GetSelf());
    zombie->mBrain.ChangeState(Ids::LURCH, 0, false);
    zombie->mBrain.Start(nullptr, zombie->GetSelf());
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::LURCH));
    EXPECT_EQ(zombie->mBrain.GetZombie(), nullptr);
}

// Every state x message x kind cell of the table: the state that follows, and whether it got the message's
// parameter or 0 (seen where the state keeps it: Death's animation id, Pursue's hatred). Ids 2, 3 and 12 are
// ignored everywhere.
TEST_F(cZombieBrainTest, EveryStateAnswersEveryMessageAsTheTableSays) {
    int32_t deathAnim = 42;
    const uintptr_t param = (uintptr_t)&deathAnim;
    int cells = 0;
    for (const cBrainRow& row : BRAIN_TABLE) {
        std::string names = row.states;
        size_t from = 0;
        while (from < names.size()) {
            const size_t space = names.find(' ', from);
            const std::string name = names.substr(from, space == std::string::npos ? std::string::npos : space - from);
            from = space == std::string::npos ? names.size() : space + 1;
            const uint64_t state = BrainStateId(name);
            for (int32_t kind = ZOMBIE_NORMAL; kind < ZOMBIE_KIND_COUNT; ++kind) {
                for (int column = 0; column < 13; ++column) {
                    const uint32_t id = TABLE_MESSAGES[column];
                    const cBrainAnswer expected = column < 10 ? ReadAnswer(row.answers[column], kind) : cBrainAnswer();
                    SCOPED_TRACE(name + " kind " + std::to_string(kind) + " message " + std::to_string(id));
                    Fresh();
                    cZombie* zombie = InState(kind, state);
                    zombie->state.danceTime = 7.0f;
                    // Messages 6 and 8 carry the brain gun and the lawnmower: none here.
                    const bool carriesWeapon = id == cAIMessages::MSG_BRAIN_GUN || id == cAIMessages::MSG_LAWNMOWER;
                    zombie->mBrain.HandleMessage(id, carriesWeapon ? 0 : param);
                    ++cells;
                    const uint64_t after = zombie->mBrain.GetCurrentStateId();
                    EXPECT_EQ(BrainStateName(after), BrainStateName(expected.state != 0 ? expected.state : state));
                    // The only dancer leaving ends the dance for all, itself included (message 11 in its Exit).
                    const bool danceEnded = expected.danceOver || (state == Ids::DANCE && expected.state != 0);
                    EXPECT_FLOAT_EQ(zombie->state.danceTime, danceEnded ? -1.0f : 7.0f);
                    if (expected.state == Ids::DEATH) {
                        const int32_t anim = kind == ZOMBIE_SUPER ? cZombieStateDeath::SUPER_ANIM
                                             : expected.param == PARAM_SAME ? 42
                                                                            : cZombieStateDeath::DEFAULT_ANIM;
                        EXPECT_EQ(zombie->mBrain.GetDeath().GetDeathAnim(), anim);
                    }
                    if (expected.state == Ids::PURSUE) {
                        EXPECT_EQ(zombie->mBrain.GetPursue().IsHatred(), expected.param == PARAM_HATRED);
                    }
                }
            }
        }
    }
    EXPECT_EQ(cells, cZombieBrain::STATE_COUNT * ZOMBIE_KIND_COUNT * 13) << "every state has one row";
}

// Roam's message 5 chases any target, but a SCAREDYCAT or CRAZY leaves a player alone; message 10 raises the
// provoked flag of those two.
TEST_F(cZombieBrainTest, RoamAnswersFiveAndTenByTargetAndKind) {
    players[0].Place(PVector3(6.0f, 0.0f, 5.0f));
    cRecordTestPlayer prop;
    prop.Place(PVector3(6.0f, 0.0f, 6.0f));
    prop.SetKindFlags(cEntity::KIND_PROP);
    struct Case {
        int32_t kind;
        bool playerTarget;
        uint64_t after;
    };
    const Case cases[] = {
        {ZOMBIE_SCAREDYCAT, true, Ids::ROAM}, {ZOMBIE_CRAZY, true, Ids::ROAM},
        {ZOMBIE_SCAREDYCAT, false, Ids::PURSUE}, {ZOMBIE_CRAZY, false, Ids::PURSUE},
        {ZOMBIE_NORMAL, true, Ids::PURSUE}, {ZOMBIE_SLEEPER, true, Ids::LURCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.playerTarget ? " player" : " prop"));
        Fresh();
        cZombie* zombie = InState(c.kind, Ids::ROAM);
        zombie->state.target = c.playerTarget ? players[0].GetHandle() : prop.GetHandle();
        zombie->mBrain.HandleMessage(cAIMessages::MSG_TARGET_FOUND, 0);
        EXPECT_EQ(BrainStateName(zombie->mBrain.GetCurrentStateId()), BrainStateName(c.after));
    }
    prop.Release();
    for (int32_t kind : {ZOMBIE_SCAREDYCAT, ZOMBIE_CRAZY}) {
        Fresh();
        cZombie* zombie = InState(kind, Ids::ROAM);
        EXPECT_FALSE(zombie->mBrain.GetRoam().IsProvoked());
        zombie->mBrain.HandleMessage(cAIMessages::MSG_PROVOKED, 0);
        EXPECT_TRUE(zombie->mBrain.IsIn(Ids::ROAM));
        EXPECT_TRUE(zombie->mBrain.GetRoam().IsProvoked()) << kind;
    }
}

// A change to the current state does nothing: NOXIOUS and TREK, whose chase is Roam, stay in Roam on 5 and 10
// without a second Enter (which would set the roaming speed again).
TEST_F(cZombieBrainTest, AChangeToTheCurrentStateRunsNoSecondEnter) {
    for (int32_t kind : {ZOMBIE_NOXIOUS, ZOMBIE_TREK}) {
        for (uint32_t message : {cAIMessages::MSG_TARGET_FOUND, cAIMessages::MSG_PROVOKED}) {
            SCOPED_TRACE(std::to_string(kind) + " message " + std::to_string(message));
            Fresh();
            cZombie* zombie = InState(kind, Ids::ROAM);
            EXPECT_FLOAT_EQ(zombie->mSpeed, tweak::fZombiePursuitSpeed.GetFloat()) << "Roam's Enter";
            zombie->mSpeed = 99.0f;
            zombie->mBrain.HandleMessage(message, 0);
            EXPECT_TRUE(zombie->mBrain.IsIn(Ids::ROAM));
            EXPECT_FLOAT_EQ(zombie->mSpeed, 99.0f);
        }
    }
}

// Messages 6 and 8 carry the brain gun and the lawnmower; sent without one, the state they lead to lets the
// zombie go again (BrainSucked held by no gun at its first update, FaceAttacker once its 0.05 s of contact run
// out untouched: the third update of 0.02 s) with the zombie alive and kept in the pool.
TEST_F(cZombieBrainTest, AStateEnteredWithoutItsWeaponRoamsAgainSoon) {
    struct Case {
        uint32_t message;
        uint64_t state;
        int updates;                            // the update that roams
    };
    const Case cases[] = {
        {cAIMessages::MSG_BRAIN_GUN, Ids::BRAIN_SUCKED, 1},
        {cAIMessages::MSG_LAWNMOWER, Ids::FACE_ATTACKER, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(BrainStateName(c.state));
        Fresh();
        cZombie* zombie = InState(ZOMBIE_NORMAL, Ids::ROAM);
        zombie->mBrain.HandleMessage(c.message, 0);
        ASSERT_EQ(BrainStateName(zombie->mBrain.GetCurrentStateId()), BrainStateName(c.state));
        int updates = 0;
        while (updates < 60 && zombie->mBrain.IsIn(c.state)) {
            zombie->mBrain.Update(0.02f);
            ++updates;
        }
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(BrainStateName(zombie->mBrain.GetCurrentStateId()), "Roam");
        EXPECT_EQ(zombie->state.dead, 0);
        EXPECT_EQ(zombie->mReleaseRequest, 0);
    }
}

} // namespace

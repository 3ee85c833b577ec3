/*
 * Pins down the order of calls that cStateMachine makes on its states. Each test builds a machine
 * of four logging states, starts it from a table, clears the log and compares the calls one
 * operation leaves there. Since Start itself logs an Init for every row and an Enter, a test that
 * looks at a later step must clear the log first. The expected strings hold the state's name, the
 * call and its arguments, with other states shown by their labels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/flow/cStateMachine.h"
#include "testing/game/cCallLog.h"

namespace {

const uint64_t ID_A = cStateMachine::MakeStateId("A");
const uint64_t ID_B = cStateMachine::MakeStateId("B");
const uint64_t ID_C = cStateMachine::MakeStateId("C");
const uint64_t ID_D = cStateMachine::MakeStateId("D");
const uint64_t ID_UNKNOWN = cStateMachine::MakeStateId("not in the table");

// A state that logs every call with its name; Update can run a test's action.
class LoggedState : public cState {
public:
    // Labels the state's own address, so that a state passed as next or previous prints as its
    // name, as in "A Exit B 7".
    LoggedState(cCallLog& log, const char* name) : mLog(log), mName(name) { log.Label(this, name); }

    void HandleMessage(uint32_t message, uintptr_t param) override {
        mLog.Add((mName + " HandleMessage").c_str(), message, (uint64_t)param);
    }
    void Exit(cState* next, uintptr_t param) override {
        mLog.Add((mName + " Exit").c_str(), (const void*)next, (uint64_t)param);
    }
    void Init() override { mLog.Add((mName + " Init").c_str()); }
    void Enter(cState* previous, uintptr_t param) override {
        mLog.Add((mName + " Enter").c_str(), (const void*)previous, (uint64_t)param);
    }
    void Update(float dt) override {
        mLog.Add((mName + " Update").c_str(), dt);
        // The action runs after the Update line is logged, so whatever it causes comes later in
        // the log. An empty function is skipped, since calling one would throw.
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void Shutdown() override { mLog.Add((mName + " Shutdown").c_str()); }
    void Render() override { mLog.Add((mName + " Render").c_str()); }

    std::function<void(LoggedState&)> onUpdate;

private:
    cCallLog& mLog;
    std::string mName;
};

// A machine of four member states in the order A, B, C, D.
class FourStates : public cStateMachine {
public:
    explicit FourStates(cCallLog& log) : a(log, "A"), b(log, "B"), c(log, "C"), d(log, "D") {}

    LoggedState a, b, c, d;
    // The row with id 0 and no state ends the table. The rows hold addresses of this object's own
    // members, so a copied machine would still point at the states of the first one.
    cStateTableRow table[5] = {{ID_A, &a, 0}, {ID_B, &b, 0}, {ID_C, &c, 0}, {ID_D, &d, 0}, {0, nullptr, 0}};
};

TEST(cStateMachineTest, StartInitsEveryRowThenEntersOnlyTheInitialState) {
    cCallLog log;
    FourStates machine(log);
    EXPECT_EQ(machine.GetCurrentStateId(), cStateMachine::NONE_ID);
    machine.Start(machine.table, ID_C);
    // Every Init comes before the first Enter, so a state being entered can count on all the
    // others having been initialised. The initial state gets null as its previous state and 0 as
    // its parameter.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"A Init", "B Init", "C Init", "D Init", "C Enter null 0"}));
    EXPECT_EQ(machine.GetCurrentState(), &machine.c);
    EXPECT_EQ(machine.GetCurrentStateId(), ID_C);
    for (LoggedState* state : {&machine.a, &machine.b, &machine.c, &machine.d}) {
        EXPECT_EQ(state->GetOwner(), &machine);
    }
    EXPECT_EQ(machine.d.GetId(), ID_D);
    EXPECT_EQ(machine.FindState(ID_B), &machine.b);
    EXPECT_EQ(machine.FindState(ID_UNKNOWN), nullptr);
}

TEST(cStateMachineTest, ChangesRunExitThenEnterWithOneParam) {
    struct Case {
        const char* what;
        uint64_t id;
        bool force;
        std::vector<std::string> calls;
        uint64_t currentAfter;
    };
    // Every case starts in A and passes 7. Exit and Enter both get that parameter, and a forced
    // change to the same state names A on both sides. An unknown id still exits A, with null as
    // next, and leaves no current state.
    const Case cases[] = {
        {"another state", ID_B, false, {"A Exit B 7", "B Enter A 7"}, ID_B},
        {"the same state, not forced", ID_A, false, {}, ID_A},
        {"the same state, forced", ID_A, true, {"A Exit A 7", "A Enter A 7"}, ID_A},
        {"an unknown id", ID_UNKNOWN, false, {"A Exit null 7"}, cStateMachine::NONE_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cCallLog log;
        FourStates machine(log);
        // A new machine and log for each case keep the change of one row from being the starting
        // point of the next.
        machine.Start(machine.table, ID_A);
        log.Clear();
        machine.ChangeState(c.id, 7, c.force);
        EXPECT_EQ(log.calls, c.calls);
        EXPECT_EQ(machine.GetCurrentStateId(), c.currentAfter);
    }
}

TEST(cStateMachineTest, WithoutACurrentStateNothingIsReachedUntilAKnownId) {
    cCallLog log;
    FourStates machine(log);
    machine.Start(machine.table, ID_A);
    // Leaves the machine without a current state through an unknown id, the starting point for the
    // rest of the test.
    machine.ChangeState(ID_UNKNOWN, 0, false);
    log.Clear();
    machine.Update(0.5f);
    machine.HandleMessage(3, 4);
    machine.Render();
    machine.ChangeState(ID_UNKNOWN, 0, true);          // no state to exit nor enter
    EXPECT_TRUE(log.calls.empty()) << log.Joined();
    // A known id brings the machine back: D is entered with null as previous, and no Exit comes
    // first because there is nothing to leave.
    machine.ChangeState(ID_D, 2, false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"D Enter null 2"}));
    log.Clear();
    machine.Update(0.5f);
    machine.HandleMessage(3, 4);
    machine.Render();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"D Update 0.5", "D HandleMessage 3 4", "D Render"}));
}

// The change is made at once, not queued until the end of the update. Code after ChangeState in a
// state's Update therefore runs when that state has already been exited, and messages sent from
// there go to the new state.
TEST(cStateMachineTest, AChangeFromInsideUpdateIsCompleteBeforeUpdateReturns) {
    cCallLog log;
    FourStates machine(log);
    machine.Start(machine.table, ID_A);
    machine.a.onUpdate = [&](LoggedState& self) {
        self.ChangeState(ID_B, 5, false);
        log.Add("A after the change", (const void*)machine.GetCurrentState());
        machine.HandleMessage(9, 0);                    // reaches the new state
    };
    log.Clear();
    machine.Update(0.25f);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"A Update 0.25", "A Exit B 5", "B Enter A 5", "A after the change B",
                                                   "B HandleMessage 9 0"}));
}

// The current state gets no Exit before its Shutdown, so a state must release in Shutdown whatever
// it would otherwise release in Exit. The current id also stays as it was.
TEST(cStateMachineTest, ShutdownReachesEveryStateInTableOrderWithoutExit) {
    cCallLog log;
    FourStates machine(log);
    machine.Start(machine.table, ID_B);
    log.Clear();
    machine.Shutdown();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"A Shutdown", "B Shutdown", "C Shutdown", "D Shutdown"}));
    EXPECT_EQ(machine.GetCurrentStateId(), ID_B);
}

TEST(cStateMachineTest, AnEmptyTableRegistersNothingAndLeavesNoCurrentState) {
    cCallLog log;
    FourStates machine(log);
    // A table with just the end row: even the requested initial id finds nothing, and the later
    // Update and Shutdown have no state to call.
    const cStateTableRow empty[1] = {{0, nullptr, 0}};
    machine.Start(empty, ID_A);
    machine.Update(1.0f);
    machine.Shutdown();
    EXPECT_TRUE(log.calls.empty()) << log.Joined();
    EXPECT_EQ(machine.GetCurrentStateId(), cStateMachine::NONE_ID);
}

// Machines that derive from the base route the change through their own overrides.
class CountingMachine : public FourStates {
public:
    using FourStates::FourStates;
    void EnterCurrent(cState* previous, uintptr_t param) override {
        // Counts before passing the call on, so a call is counted even when the base finds no
        // state to enter or exit.
        ++enters;
        cStateMachine::EnterCurrent(previous, param);
    }
    void ExitCurrent(cState* next, uintptr_t param) override {
        ++exits;
        cStateMachine::ExitCurrent(next, param);
    }
    int enters = 0;
    int exits = 0;
};

TEST(cStateMachineTest, StartAndChangesGoThroughTheVirtualOperations) {
    cCallLog log;
    CountingMachine machine(log);
    machine.Start(machine.table, ID_A);
    // Start accounts for one exit and one enter, and this change for the second of each. The
    // request is made on C while A is current, and it still moves the machine.
    machine.c.ChangeState(ID_C, 0, false);              // any state may ask for any other
    EXPECT_EQ(machine.enters, 2);
    EXPECT_EQ(machine.exits, 2);                        // the first exit has no current state to reach
    EXPECT_EQ(machine.GetCurrentStateId(), ID_C);
}

TEST(cStateMachineTest, IdsAndFloatParams) {
    // Id 0 marks the end of a table and NONE_ID the lack of a current state, so a real state's id
    // must equal neither.
    EXPECT_NE(ID_A, 0u);
    EXPECT_NE(ID_A, cStateMachine::NONE_ID);
    EXPECT_NE(ID_A, ID_B);
    EXPECT_EQ(cStateMachine::MakeStateId("A"), ID_A);
    const uintptr_t param = FloatParam(0.8f);
    // For 0.8 the sign is 0, the exponent field 126 gives a factor of one half, and the fraction
    // makes 1.6, so 1.6 * 0.5 = 0.8. Carrying the bits instead of a converted integer keeps the
    // value exact both ways.
    EXPECT_EQ(param, 0x3F4CCCCDu);                      // the bit pattern, in the low 32 bits
    EXPECT_EQ(ParamFloat(param), 0.8f);
}

} // namespace

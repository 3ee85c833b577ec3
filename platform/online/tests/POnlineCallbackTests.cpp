/*
 * Exercises the callback registry alone, with no back end running: a test registers a handler,
 * calls deliver with an answer struct it filled itself, and compares the log the handler wrote.
 * Broadcasts are delivered with call 0, call results with the number they were registered for. The
 * registry is shared by the whole test program, and early stays registered in it from before main,
 * so a test that broadcasts statistics also reaches early and clears its log afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/online/POnlineCallbacks.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

// Records what reached it.
struct Receiver {
    std::string log;
    // Declared after log, so the handlers are destroyed, and thereby unregistered, before the
    // string they write to.
    POnlineHandler<Receiver, POnlineLeaderboardFound> found{this, &Receiver::onFound};
    POnlineHandler<Receiver, POnlineUserStatsReceived> stats{this, &Receiver::onStats};

    void onFound(const POnlineLeaderboardFound* answer, bool ioFailure, POnlineCall call) {
        log += join("found ", answer->board) + (ioFailure ? " io" : "") + " call " +
               std::to_string(call) + ";";
    }
    void onStats(const POnlineUserStatsReceived* answer, bool, POnlineCall call) {
        log += join("stats ", answer->result, " call ", call, ";");
    }
};

// Registered by a static constructor, before anything else of the services exists.
Receiver early;
// The comma expression registers for its side effect and yields true. early is defined above in
// the same file, so it is constructed by the time this runs.
const bool earlyRegistered = (POnlineCallbacks::registerCallback(&early.stats), true);

TEST(POnlineCallbacksTest, RegistrationBeforeMainWorks) {
    ASSERT_TRUE(earlyRegistered);
    EXPECT_TRUE(POnlineCallbacks::isCallbackRegistered(&early.stats));
    const POnlineUserStatsReceived answer{1, ONLINE_RESULT_OK, 7};
    EXPECT_TRUE(POnlineCallbacks::deliver(POnlineUserStatsReceived::ID, 0, &answer, false));
    EXPECT_EQ(early.log, "stats 1 call 0;");
    early.log.clear();
}

TEST(POnlineCallbacksTest, CallResultRunsOnceForItsCallOnly) {
    Receiver receiver;
    POnlineCallbacks::registerCallResult(&receiver.found, 5);
    EXPECT_EQ(POnlineCallbacks::getPendingCall(&receiver.found), 5u);
    const POnlineLeaderboardFound answer{9, 1};
    // Neither a wrong call number nor a wrong answer id uses up the registration: the matching
    // delivery below still finds it.
    EXPECT_FALSE(POnlineCallbacks::deliver(POnlineLeaderboardFound::ID, 4, &answer, false));
    EXPECT_FALSE(
        POnlineCallbacks::deliver(POnlineLeaderboardScoreUploaded::ID, 5, &answer, false)); // other id
    // The first match consumes the registration, so the same delivery again finds nobody and the
    // pending call reads 0.
    EXPECT_TRUE(POnlineCallbacks::deliver(POnlineLeaderboardFound::ID, 5, &answer, true));
    EXPECT_FALSE(POnlineCallbacks::deliver(POnlineLeaderboardFound::ID, 5, &answer, false));
    EXPECT_EQ(receiver.log, "found 9 io call 5;");
    EXPECT_EQ(POnlineCallbacks::getPendingCall(&receiver.found), 0u);
}

// A new registration replaces the pending one: the old call's answer finds nobody.
TEST(POnlineCallbacksTest, NewCallResultReplacesTheOld) {
    Receiver receiver;
    POnlineCallbacks::registerCallResult(&receiver.found, 5);
    POnlineCallbacks::registerCallResult(&receiver.found, 6);
    const POnlineLeaderboardFound answer{9, 1};
    EXPECT_FALSE(POnlineCallbacks::deliver(POnlineLeaderboardFound::ID, 5, &answer, false));
    EXPECT_TRUE(POnlineCallbacks::deliver(POnlineLeaderboardFound::ID, 6, &answer, false));
    EXPECT_EQ(receiver.log, "found 9 call 6;");
    POnlineCallbacks::registerCallResult(&receiver.found, 7);
    POnlineCallbacks::registerCallResult(&receiver.found, 0);          // only unregisters
    EXPECT_FALSE(POnlineCallbacks::deliver(POnlineLeaderboardFound::ID, 7, &answer, false));
}

TEST(POnlineCallbacksTest, DestroyedReceiversAreUnregistered) {
    auto receiver = std::make_unique<Receiver>();
    POnlineCallbacks::registerCallResult(&receiver->found, 8);
    POnlineCallbacks::registerCallback(&receiver->stats);
    POnlineCallbacks::registerCallback(&receiver->stats);             // once only
    // Taken before the reset, because receiver is null afterwards. The address then serves to look
    // for an entry the destructor left behind.
    const POnlineCallback* stats = &receiver->stats;
    receiver.reset();
    EXPECT_FALSE(POnlineCallbacks::isCallbackRegistered(stats));
    const POnlineLeaderboardFound answer{1, 1};
    EXPECT_FALSE(POnlineCallbacks::deliver(POnlineLeaderboardFound::ID, 8, &answer, false));
}

// Every callback of the id runs once, even when a handler unregisters or destroys others on the way, or
// registers itself again.
TEST(POnlineCallbacksTest, BroadcastSurvivesChangesDuringDelivery) {
    struct Chaos {
        std::string* log;
        std::unique_ptr<Receiver>* victim;
        POnlineHandler<Chaos, POnlineUserStatsReceived> handler{this, &Chaos::onStats};
        void onStats(const POnlineUserStatsReceived*, bool, POnlineCall) {
            *log += "chaos;";
            // Destroys a receiver registered for the same id while the delivery is still under
            // way; a registry that went on to call it would touch freed memory.
            victim->reset();
            // Leaving and joining again could bring this handler up a second time in the same
            // delivery; the log must still hold one "chaos;".
            POnlineCallbacks::unregisterCallback(&handler);
            POnlineCallbacks::registerCallback(&handler);
        }
    };
    std::string log;
    auto victim = std::make_unique<Receiver>();
    Receiver survivor;
    Chaos chaos{&log, &victim};
    POnlineCallbacks::registerCallback(&chaos.handler);
    POnlineCallbacks::registerCallback(&victim->stats);
    POnlineCallbacks::registerCallback(&survivor.stats);
    const POnlineUserStatsReceived answer{1, 2, 0};
    EXPECT_TRUE(POnlineCallbacks::deliver(POnlineUserStatsReceived::ID, 0, &answer, false));
    EXPECT_EQ(log, "chaos;");
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(survivor.log, "stats 2 call 0;");
    early.log.clear();
    POnlineCallbacks::unregisterCallback(&chaos.handler);
}

} // namespace

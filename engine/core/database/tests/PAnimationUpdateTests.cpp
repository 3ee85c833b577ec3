/*
 * Tests how PDatabase::updateAnimation splits a frame into batches, using fake hooks in place of
 * real animation. The hooks and the pool write each call into one shared log, and the tests
 * compare that log, or the batch sizes drawn from it, with the expected order. What an instance
 * answers is stored in the object itself: value holds the result and fixupResult how often it is
 * still given. The hooks are plain static functions, so they reach the running test through the
 * static pointer current.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/database/PAnimationUpdateHooks.h"
#include "engine/core/database/tests/DatabaseTest.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Fake animation instances: TESTDERIVED objects whose value says what beginUpdate answers.
class AnimationUpdateTest : public DatabaseTest {
protected:
    struct CountingPool : PThreadPoolQueued {
        CountingPool() : PThreadPoolQueued(1, 64) {}
        // Replaces the pool's own kick with a log entry, so a batch's place in the order can be
        // seen.
        void kick() override { log->push_back("kick"); }
        std::vector<std::string>* log = nullptr;
    };

    void SetUp() override {
        DatabaseTest::SetUp();
        // Must be set before an update runs, since begin, end, reset and getPool all go through
        // it.
        current = this;
        pool.log = &log;
        database = createTestDatabase("anim");
        PDatabase::setAnimationUpdateHooks(&hooks);
    }
    // The hooks are a member of this fixture, so they are unregistered while it still exists.
    void TearDown() override { PDatabase::setAnimationUpdateHooks(nullptr); }

    void addInstances(int count) {
        // Newest first in the type list: create in reverse so that the walk meets i0, i1, ...
        for (int i = count - 1; i >= 0; i--) {
            ASSERT_NE(database->createObject<PTestDerived>(join("i", i).c_str(), nullptr),
                      nullptr);
        }
    }
    // With PE_NO_ERROR as the result the instance begins normally, whatever times says.
    void answer(int instance, PResult result, int times = 1000) {
        PTestObject* object =
            static_cast<PTestObject*>(database->findObject(join("i", instance).c_str()));
        object->value = result;
        object->fixupResult = (PResult)times; // how many more times the answer holds
    }

    static PResult begin(PObject* instance) {
        PTestObject* object = static_cast<PTestObject*>(instance);
        PResult result = PE_NO_ERROR;
        // Each refusal uses up one count: with times 1 the first call refuses and the second
        // begins.
        if (object->value != PE_NO_ERROR && object->fixupResult > 0) {
            object->fixupResult = (PResult)(object->fixupResult - 1);
            result = (PResult)object->value;
        }
        current->log.push_back(std::string(result == PE_NO_ERROR ? "begin " : "refuse ") + instance->getID());
        return result;
    }
    static PResult end(PObject* instance) {
        current->log.push_back(std::string("end ") + instance->getID());
        return PE_NO_ERROR;
    }
    static void reset() { current->log.push_back("reset"); }
    static PThreadPoolQueued* getPool() { return &current->pool; }

    // The log reduced to batch shapes: for each kick, how many instances began and ended around it.
    std::vector<int> batches() const {
        std::vector<int> sizes;
        int begun = 0;
        for (const std::string& entry : log) {
            // A prefix test, so "refuse" entries are not counted and a batch's size is the number
            // that really began.
            if (entry.rfind("begin", 0) == 0) {
                begun++;
            } else if (entry == "kick") {
                sizes.push_back(begun);
                begun = 0;
            }
        }
        return sizes;
    }

    static AnimationUpdateTest* current;
    PAnimationUpdateHooks hooks = {&PTestDerived::staticType, begin, end, reset, getPool};
    CountingPool pool;
    std::vector<std::string> log;
    PDatabase* database = nullptr;
};

} // namespace

AnimationUpdateTest* AnimationUpdateTest::current = nullptr;

TEST_F(AnimationUpdateTest, ThreeHundredInstancesRunInBatchesOf256) {
    addInstances(300);
    database->updateAnimation();
    // 300 instances fill one batch of 256 and leave 44 for the second.
    EXPECT_EQ(batches(), (std::vector<int>{256, 44}));
    EXPECT_EQ(log.front(), "reset");
    EXPECT_EQ(log.back(), "reset");
    // Each batch ends its instances in order right after its kick.
    auto kick = std::find(log.begin(), log.end(), "kick");
    EXPECT_EQ(*(kick + 1), "end i0");
    // The ends of i0 to i255 take the 256 entries behind the kick, so the reset follows at 257.
    EXPECT_EQ(*(kick + 256), "end i255");
    EXPECT_EQ(*(kick + 257), "reset");
}

TEST_F(AnimationUpdateTest, SkippedInstancesLeaveTheBatchAndBusyOnesAreRetriedFirst) {
    addInstances(5);
    answer(1, PE_INSUFFICIENT_DATA);
    // i1 is dropped for this frame, while i3 closes the batch at once: i4 is not asked until i3
    // has been retried at the head of the next batch.
    answer(3, PE_OUT_OF_MEMORY, 1);
    database->updateAnimation();
    EXPECT_EQ(log, (std::vector<std::string>{"reset", "begin i0", "refuse i1", "begin i2", "refuse i3",
                                             "kick", "end i0", "end i2", "reset", "begin i3", "begin i4",
                                             "kick", "end i3", "end i4", "reset"}));
}

TEST_F(AnimationUpdateTest, AFrameWhoseBatchCannotStartEnds) {
    addInstances(3);
    // i0 refuses with nothing begun, so there is no batch whose end could free anything; the frame
    // stops without a kick and i1 and i2 are not asked.
    answer(0, PE_OUT_OF_MEMORY);
    database->updateAnimation();
    EXPECT_EQ(log, (std::vector<std::string>{"reset", "refuse i0", "reset"}));

    log.clear();
    answer(0, PE_NO_ERROR);
    // i2 first closes a batch of two, then refuses again at the head of the next one, which ends
    // the frame.
    answer(2, PE_OUT_OF_MEMORY);
    database->updateAnimation();
    EXPECT_EQ(log, (std::vector<std::string>{"reset", "begin i0", "begin i1", "refuse i2", "kick", "end i0",
                                             "end i1", "reset", "refuse i2", "reset"}));
}

TEST_F(AnimationUpdateTest, WithoutHooksNothingHappens) {
    addInstances(2);
    PDatabase::setAnimationUpdateHooks(nullptr);
    database->updateAnimation();
    EXPECT_TRUE(log.empty());
}

} // namespace VRDX::Testing

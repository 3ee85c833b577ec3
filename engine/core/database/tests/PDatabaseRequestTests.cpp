/*
 * These tests drive the queue that loads and deletes databases, and the separate link step that
 * follows a scene load. Queuing only records the work; a test then calls the resolver itself, so
 * it can check order, results and pins between steps. A finished request hands back a result and a
 * database id, and the database is looked up again by that id. Queuing the same file twice adds a
 * share to one request, and the tests give shares back through release once it is done, or through
 * cancel while it is still queued.
 */
#include <string>
#include <vector>

#include "engine/core/database/PDatabaseRequest.h"
#include "engine/core/database/tests/SceneLoadTest.h"

namespace VRDX::Testing {

namespace {

// Supplies a database whose location is the temporary folder, so that bare names such as "a.vrdx"
// given to queueLoad are found among the files written there.
class DatabaseRequestTest : public SceneLoadTest {
protected:
    void SetUp() override {
        SceneLoadTest::SetUp();
        PResult result = PE_NO_ERROR;
        // Creation answers with an id, which findDatabase turns into the pointer. The fatal
        // assertion below keeps a test body from running with a null anchor.
        anchor = PLinkResolver::findDatabase(
            PDatabase::createDatabase("anchor.vrdx", ("file:" + temp.path).c_str(), &result));
        ASSERT_NE(anchor, nullptr);
    }

    // Runs non-blocking steps until one answers idle with nothing done; the requests done, in order.
    std::vector<PDatabaseRequest*> processAll(const std::vector<PDatabaseRequest*>& watched) {
        std::vector<PDatabaseRequest*> order;
        // The loop stops at the first step that finishes no new watched request; the step's own
        // answer is not looked at. Four requests finishing one per step take four steps and a
        // fifth that finds nothing, well under the bound of 20.
        for (int step = 0; step < 20; step++) {
            PLinkResolver::processRequests(false);
            bool progressed = false;
            for (PDatabaseRequest* request : watched) {
                bool seen = false;
                for (PDatabaseRequest* done : order) {
                    seen |= done == request;
                }
                // Requests that finish within the same step are appended in the order of the
                // watched list, so the result separates only those done in different steps.
                if (!seen && request->isDone()) {
                    order.push_back(request);
                    progressed = true;
                }
            }
            if (!progressed) {
                break;
            }
        }
        return order;
    }

    TempFolder temp;
    PDatabase* anchor = nullptr;
};

class ProgressLog : public PLoadProgressListener {
public:
    void progress(uint32_t pending, uint32_t failed, uint32_t resolving, uint32_t tracked) override {
        calls.push_back({pending, failed, resolving, tracked});
    }
    // One row for a call, in the order pending, failed, resolving, tracked.
    std::vector<std::vector<uint32_t>> calls;
};

} // namespace

// Requests are served by priority, lower values first and equal values in the order queued; the same file
// queued again shares the request, and a lower value moves it forward. A load pins its database until the
// requester releases the request.
TEST_F(DatabaseRequestTest, LoadRequestsShareAndFollowPriority) {
    for (const char* name : {"a.vrdx", "b.vrdx", "c.vrdx"}) {
        writeScene(temp, name, {{"o", 1, ""}});
    }
    PDatabaseRequest* a = nullptr;
    PDatabaseRequest* b = nullptr;
    PDatabaseRequest* c = nullptr;
    PDatabaseRequest* d = nullptr;
    PDatabaseRequest* shared = nullptr;
    ASSERT_EQ(PDatabaseRequest::queueLoad(&a, "a.vrdx", anchor, 50), PE_NO_ERROR);
    ASSERT_EQ(PDatabaseRequest::queueLoad(&b, "b.vrdx", anchor, 20), PE_NO_ERROR);
    ASSERT_EQ(PDatabaseRequest::queueLoad(&c, "c.vrdx", anchor, 20), PE_NO_ERROR);
    // No d.vrdx was written, so this load has to fail, and its priority of 1000 is held at 255.
    ASSERT_EQ(PDatabaseRequest::queueLoad(&d, "d.vrdx", anchor, 1000), PE_NO_ERROR);
    EXPECT_EQ(d->getPriority(), 255u);
    // Without this call the order would be b, c, a, d (20, 20, 50, 255). Lowering a from 50 to 5
    // puts it in front.
    ASSERT_EQ(PDatabaseRequest::queueLoad(&shared, "a.vrdx", anchor, 5), PE_NO_ERROR);
    EXPECT_EQ(shared, a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(a->getPriority(), 5u);
    // The priority is refused but the share still counts, which is why b is released twice below.
    ASSERT_EQ(PDatabaseRequest::queueLoad(&shared, "b.vrdx", anchor, 300), PE_NO_ERROR);
    EXPECT_EQ(shared, b);
    EXPECT_EQ(b->getPriority(), 20u) << "a higher value leaves it where it is";

    EXPECT_EQ(processAll({a, b, c, d}), (std::vector<PDatabaseRequest*>{a, b, c, d}));
    EXPECT_EQ(a->getResult(), PE_NO_ERROR);
    EXPECT_EQ(d->getResult(), PE_FILE_NOT_FOUND);
    EXPECT_EQ(d->getDatabaseId(), 0u);
    PDatabase* loaded = PLinkResolver::findDatabase(a->getDatabaseId());
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->getName(), "a.vrdx");
    EXPECT_TRUE(loaded->isPinned());
    EXPECT_EQ(PDatabaseRequest::cancel(a), PE_NOT_FOUND) << "no longer queued";

    // The first release already takes the pin away, although one share remains; the second gives
    // back that last share.
    EXPECT_EQ(PDatabaseRequest::release(a), PE_NO_ERROR);
    EXPECT_FALSE(loaded->isPinned());
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(PDatabaseRequest::release(a), PE_NO_ERROR);
    EXPECT_EQ(PDatabaseRequest::release(d), PE_RESOURCE_UNAVAILABLE) << "nothing was loaded";
    EXPECT_EQ(PDatabaseRequest::release(b), PE_NO_ERROR);
    EXPECT_EQ(PDatabaseRequest::release(b), PE_NO_ERROR);
    EXPECT_EQ(PDatabaseRequest::release(c), PE_NO_ERROR);
    EXPECT_TRUE(PLinkResolver::deleteUnreferencedDatabase()) << "unpinned by the release";
}

TEST_F(DatabaseRequestTest, BadRequestsAreRefused) {
    PDatabaseRequest* request = nullptr;
    EXPECT_EQ(PDatabaseRequest::queueLoad(&request, nullptr, anchor, 1), PE_NULL_POINTER);
    EXPECT_EQ(PDatabaseRequest::queueLoad(&request, "x.vrdx", nullptr, 1), PE_NULL_POINTER);
    EXPECT_EQ(PDatabaseRequest::queueDelete(&request, 0, 1), PE_INVALID_VALUE);
    // A refused call leaves the caller's pointer untouched.
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(PLinkResolver::processRequests(false), PLinkResolver::STEP_IDLE);
}

// A withdrawn request leaves its semaphore count behind: a blocking step woken by it finds nothing.
TEST_F(DatabaseRequestTest, CancelWithdrawsOneShareAtATime) {
    PDatabaseRequest* request = nullptr;
    PDatabaseRequest* again = nullptr;
    ASSERT_EQ(PDatabaseRequest::queueLoad(&request, "x.vrdx", anchor, 1), PE_NO_ERROR);
    ASSERT_EQ(PDatabaseRequest::queueLoad(&again, "x.vrdx", anchor, 1), PE_NO_ERROR);
    EXPECT_EQ(PDatabaseRequest::cancel(request), PE_NO_ERROR);
    EXPECT_EQ(request->getReferenceCount(), 1u) << "still queued";
    EXPECT_EQ(PDatabaseRequest::cancel(request), PE_NO_ERROR);
    // This blocking step returns only because a count was left behind; with no count it would
    // wait.
    EXPECT_EQ(PLinkResolver::processRequests(true), PLinkResolver::STEP_IDLE);
    EXPECT_EQ(PLinkResolver::processRequests(false), PLinkResolver::STEP_IDLE);
    EXPECT_EQ(PDatabaseRequest::cancel(nullptr), PE_NULL_POINTER);
}

// A delete goes through only for a database that is not pinned and that nothing links to.
TEST_F(DatabaseRequestTest, DeleteRequestsSpareWhatIsHeld) {
    PResult result = PE_NO_ERROR;
    PDatabase* target =
        PLinkResolver::findDatabase(PDatabase::createDatabase("target.vrdx", nullptr, &result));
    ASSERT_NE(target, nullptr);
    // The id is kept because the target pointer must not be used once the delete has gone through.
    const PDatabaseKey id = target->getId();
    PTestObject* from = anchor->createObject<PTestObject>("from", nullptr);
    PTestObject* to = target->createObject<PTestObject>("to", nullptr);
    ASSERT_EQ(from->setLinkTo(to), PE_NO_ERROR);

    PDatabaseRequest* request = nullptr;
    ASSERT_EQ(PDatabaseRequest::queueDelete(&request, id, 0), PE_NO_ERROR);
    // A delete can finish in a step that still answers idle, so completion is read from the
    // request itself.
    EXPECT_EQ(PLinkResolver::processRequests(false), PLinkResolver::STEP_IDLE);
    EXPECT_TRUE(request->isDone());
    // The result is no error even when the database was spared, so only the lookup by id tells
    // whether it is gone.
    EXPECT_EQ(request->getResult(), PE_NO_ERROR);
    EXPECT_NE(PLinkResolver::findDatabase(id), nullptr) << "pinned";
    EXPECT_EQ(PDatabaseRequest::release(request), PE_NO_ERROR);

    // With the pin gone, the link from the anchor's object is the only thing holding the target.
    target->setPinned(0);
    ASSERT_EQ(PDatabaseRequest::queueDelete(&request, id, 0), PE_NO_ERROR);
    PLinkResolver::processRequests(false);
    EXPECT_NE(PLinkResolver::findDatabase(id), nullptr) << "linked to";
    EXPECT_EQ(PDatabaseRequest::release(request), PE_NO_ERROR);

    // Clearing the link removes the last hold, so the same delete now succeeds.
    ASSERT_EQ(from->setLinkTo(nullptr), PE_NO_ERROR);
    ASSERT_EQ(PDatabaseRequest::queueDelete(&request, id, 0), PE_NO_ERROR);
    PLinkResolver::processRequests(false);
    EXPECT_EQ(request->getResult(), PE_NO_ERROR);
    EXPECT_EQ(PLinkResolver::findDatabase(id), nullptr);
    EXPECT_EQ(PDatabaseRequest::release(request), PE_NO_ERROR);
}

// Every synchronous step that did something reports the list lengths; a failed link makes the answer 9.
TEST_F(DatabaseRequestTest, ProcessLoadRequestsReportsProgress) {
    // One link can be resolved and the other names a file that was never written, giving one
    // success and one failure.
    writeScene(temp, "top.vrdx", {{"t1", 1, "leaf.vrdx#l"}, {"t2", 2, "nowhere.vrdx#l"}});
    writeScene(temp, "leaf.vrdx", {{"l", 3, ""}});
    PDatabaseKey id = 0;
    ASSERT_EQ(loadDatabase((temp.path + "/top.vrdx").c_str(), &id, false, false), PE_NO_ERROR);
    EXPECT_EQ(getPendingLinkRequestCount(), 2u);
    ProgressLog log;
    bool failed = false;
    EXPECT_EQ(processLoadRequests(&failed, false, &log), PE_UNKNOWN_ERROR);
    EXPECT_TRUE(failed);
    const std::vector<std::vector<uint32_t>> expected = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    // Either link may be handled first. If t1 goes first, the rows are one pending with none
    // failed, then none pending with one failed; if t2 goes first, the failure already shows in
    // the first row.
    const std::vector<std::vector<uint32_t>> otherOrder = {{1, 1, 0, 0}, {0, 1, 0, 0}};
    EXPECT_TRUE(log.calls == expected || log.calls == otherOrder);
    // The failure of t2 does not stop t1 from being linked.
    EXPECT_EQ(findObject("top.vrdx", "t1")->link, findObject("leaf.vrdx", "l"));
}

} // namespace VRDX::Testing

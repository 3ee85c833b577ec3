#include <string>
#include <vector>

#include "engine/core/containers/PString.h"
#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/PLinkRequestTraversal.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/database/tests/DatabaseTest.h"
#include "engine/core/platform/PSemaphore.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

using LinkResolverTest = DatabaseTest;

// Runs loading steps on this thread until no request is pending; the number of failed steps.
static int resolvePending() {
    int failures = 0;
    while (PLinkRequestBase* request = PLinkResolver::takePendingRequest(true)) {
        failures += PLinkResolver::resolveTakenRequest(request) != PE_NO_ERROR ? 1 : 0;
    }
    return failures;
}

static int32_t semaphoreCount() {
    return PLinkResolver::getRequestSemaphore()->count;
}

TEST_F(LinkResolverTest, LocalLinksAreSetAtOnceAndForwardOnesQueued) {
    PDatabase* database = createTestDatabase("a.vrdx");
    PTestObject* a = make(database, "a");
    PTestObject* b = make(database, "b");

    EXPECT_EQ(PLinkResolver::requestLink<PTestObject>(a, "", &a->link), PE_NO_ERROR);
    EXPECT_EQ(a->link, nullptr);
    EXPECT_EQ(pendingOf(database), 0u);
    EXPECT_EQ(PLinkResolver::requestLink<PTestObject>(a, nullptr, &a->link), PE_NULL_POINTER);
    EXPECT_EQ(PLinkResolver::requestLink<PTestObject>(nullptr, "#b", &a->link), PE_NULL_POINTER);

    EXPECT_EQ(PLinkResolver::requestLink<PTestObject>(a, "#b", &a->link), PE_NO_ERROR);
    EXPECT_EQ(a->link, b);
    EXPECT_EQ(pendingOf(database), 0u);

    EXPECT_EQ(PLinkResolver::requestLink<PTestObject>(b, "#later", &b->link), PE_NO_ERROR);
    EXPECT_EQ(b->link, nullptr);
    EXPECT_EQ(pendingOf(database), 1u);
    EXPECT_EQ(semaphoreCount(), 1);
    EXPECT_EQ(PLinkResolver::countPendingLinks(database->getId()), 1u);

    PTestObject* later = make(database, "later");
    EXPECT_EQ(resolvePending(), 0);
    EXPECT_EQ(b->link, later);
    EXPECT_EQ(pendingOf(database), 0u);
    EXPECT_EQ(semaphoreCount(), 0);
    EXPECT_FALSE(PLinkResolver::isTrackingComplete()) << "a link was made with tracking off";
}

// A link names its target by id alone: an object of another type than the member's is no target, since the
// member would hold it as a type it is not; an object of a derived type is one.
TEST_F(LinkResolverTest, AnObjectOfAnotherTypeIsNoTarget) {
    PDatabase* database = createTestDatabase("a.vrdx");
    PTestObject* a = make(database, "a");
    PTestObject* b = make(database, "b");
    PBinaryObject* blob = database->createBinaryObject("blob", nullptr);
    PTestDerived* derived = database->createObject<PTestDerived>("derived", nullptr);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(PLinkResolver::setLink<PTestObject>(&a->link, a, blob), PE_WRONG_TYPE);
    EXPECT_EQ(a->link, nullptr);
    EXPECT_EQ(PLinkResolver::requestLink<PTestObject>(a, "#blob", &a->link), PE_NO_ERROR);
    EXPECT_EQ(a->link, nullptr);
    EXPECT_EQ(pendingOf(database), 1u) << "the request waits";
    EXPECT_EQ(resolvePending(), 1) << "and fails";
    EXPECT_EQ(a->link, nullptr);
    EXPECT_EQ(PLinkResolver::requestLink<PTestObject>(b, "#derived", &b->link), PE_NO_ERROR);
    EXPECT_EQ(b->link, derived);
}

TEST_F(LinkResolverTest, LinksAcrossDatabasesAreBookedOncePerDatabaseAndCountedPerLink) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PDatabase* b = createTestDatabase("b.vrdx");
    PTestObject* a1 = make(a, "a1");
    PTestObject* a2 = make(a, "a2");
    PTestObject* b1 = make(b, "b1");
    PTestObject* b2 = make(b, "b2");
    b->markLoaded();

    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a1, "b.vrdx#b1", &a1->link), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a2, "some/folder\\b.vrdx#b2", &a2->link), PE_NO_ERROR);
    EXPECT_EQ(a1->link, nullptr) << "links into other files always wait for a loading step";
    EXPECT_EQ(pendingOf(a), 2u);
    EXPECT_EQ(resolvePending(), 0);
    EXPECT_EQ(a1->link, b1);
    EXPECT_EQ(a2->link, b2) << "the folder of the file part is ignored";
    EXPECT_EQ(b->getReferenceCount(), 2u);
    EXPECT_EQ(a->countDependencies(), 1u);
    PDatabaseKey ids[2] = {};
    EXPECT_EQ(b->getReferences(ids, 2), PE_NO_ERROR);
    EXPECT_EQ(ids[0], a->getId());
    EXPECT_EQ(b->getReferences(ids, 0), PE_INSUFFICIENT_DATA);

    ASSERT_EQ(a1->setLinkTo(b2), PE_NO_ERROR);
    EXPECT_EQ(b->getReferenceCount(), 2u) << "moving within b changes no count";
    EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(a1, &a1->link), PE_NO_ERROR);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(a->countDependencies(), 1u);
    EXPECT_EQ(PLinkResolver::deleteDatabase(b->getId()), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(a2, &a2->link), PE_NO_ERROR);
    EXPECT_EQ(b->getReferenceCount(), 0u);
    EXPECT_EQ(a->countDependencies(), 0u);
    EXPECT_EQ(PLinkResolver::deleteDatabase(b->getId()), PE_NO_ERROR);
}

TEST_F(LinkResolverTest, AFileNameAloneFindsTheObjectCalledObject) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PDatabase* b = createTestDatabase("b.vrdx");
    PDatabase* c = createTestDatabase("c.vrdx");
    PTestObject* a1 = make(a, "a1");
    PTestObject* a2 = make(a, "a2");
    PTestObject* object = make(b, "object");
    b->markLoaded();
    c->markLoaded();
    a2->link = a1; // a member that had a value, set in code without the resolver

    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a1, "b.vrdx", &a1->link), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a2, "c.vrdx", &a2->link), PE_NO_ERROR);
    EXPECT_EQ(resolvePending(), 0);
    EXPECT_EQ(a1->link, object);
    EXPECT_EQ(a2->link, nullptr) << "no object called object: the link is cleared and counts as resolved";
    EXPECT_EQ(pendingOf(a), 0u);
}

TEST_F(LinkResolverTest, UnresolvableLinksFailKeepTheirCountAndTheirText) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PTestObject* a1 = make(a, "a1");
    PTestObject* a2 = make(a, "a2");
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a1, "#missing", &a1->link), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a2, "notloaded.vrdx#x", &a2->link), PE_NO_ERROR);
    EXPECT_EQ(resolvePending(), 2);
    EXPECT_EQ(pendingOf(a), 2u) << "failed requests keep the database incomplete";

    PString text;
    EXPECT_EQ(PLinkResolver::getLinkString(&text, PLinkProxy<PTestObject>(&a2->link)), PE_NO_ERROR);
    EXPECT_STREQ(text.getData(), "notloaded.vrdx#x");
    PString none;
    PTestObject* unrelated = nullptr;
    EXPECT_EQ(PLinkResolver::getLinkString(&none, PLinkProxy<PTestObject>(&unrelated)), PE_NOT_FOUND);

    PTestCodec codec(a);
    ASSERT_EQ(a2->saveElement(&codec), PE_NO_ERROR);
    EXPECT_NE(codec.log.find("link link=notloaded.vrdx#x\n"), std::string::npos) << codec.log;

    PTestObject* missing = make(a, "missing");
    PLinkResolver::retryFailedLinks();
    EXPECT_EQ(semaphoreCount(), 2);
    EXPECT_EQ(resolvePending(), 1);
    EXPECT_EQ(a1->link, missing);
    EXPECT_EQ(pendingOf(a), 1u);
}

// New requests go to the head of the pending list and failed ones to the head of the failed list; a retry
// appends the failed list, in its order, behind the requests still pending.
TEST_F(LinkResolverTest, RetryAppendsTheFailedRequestsBehindThePendingOnes) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PTestObject* owners[4];
    for (int i = 0; i < 4; i++) {
        owners[i] = make(a, join("o", i).c_str());
    }
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(owners[i], "#absent", &owners[i]->link), PE_NO_ERROR);
        EXPECT_EQ(resolvePending(), 1);
    }
    for (int i = 2; i < 4; i++) {
        ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(owners[i], "#absent", &owners[i]->link), PE_NO_ERROR);
    }
    PLinkResolver::retryFailedLinks();

    struct Owners : PLinkRequestTraversal {
        bool visit(PLinkRequestBase* request, uint32_t) override { return order.push_back(request->owner), true; }
        std::vector<PObject*> order;
    } pending;
    PLinkResolver::traversePendingRequests(pending);
    EXPECT_EQ(pending.order, (std::vector<PObject*>{owners[3], owners[2], owners[1], owners[0]}));
    EXPECT_EQ(semaphoreCount(), 4);
    EXPECT_EQ(pendingOf(a), 4u);
}

TEST_F(LinkResolverTest, ReleasingAPendingLinkDeletesItsRequest) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PTestObject* a1 = make(a, "a1");
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a1, "#later", &a1->link), PE_NO_ERROR);
    EXPECT_EQ(semaphoreCount(), 1);
    EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(a1, &a1->link), PE_NO_ERROR);
    EXPECT_EQ(pendingOf(a), 0u);
    EXPECT_EQ(semaphoreCount(), 0);
    EXPECT_EQ(PLinkResolver::takePendingRequest(true), nullptr);
    EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(nullptr, &a1->link), PE_NULL_POINTER);
}

// With tracking on and no tracked record for a member, the release still drops the pending request (it
// used to answer 19 first, leaving a request whose owner was about to go).
TEST_F(LinkResolverTest, ReleaseWithTrackingDropsThePendingRequestBeforeAnsweringNotFound) {
    PLinkResolver::setLinkTracking(true);
    PDatabase* a = createTestDatabase("a.vrdx");
    PTestObject* a1 = make(a, "a1");
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a1, "#later", &a1->link), PE_NO_ERROR);
    EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(a1, &a1->link), PE_NOT_FOUND);
    EXPECT_EQ(pendingOf(a), 0u);
    EXPECT_EQ(PLinkResolver::countPendingLinks(a->getId()), 0u);
    delete a1; // a request left behind would be resolved into this freed member
    make(a, "later");
    EXPECT_EQ(resolvePending(), 0);
}

TEST_F(LinkResolverTest, TrackingKeepsRecordsOfResolvedLinks) {
    PLinkResolver::setLinkTracking(true);
    PDatabase* a = createTestDatabase("a.vrdx");
    PTestObject* a1 = make(a, "a1");
    PTestObject* a2 = make(a, "a2");
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a1, "#a2", &a1->link), PE_NO_ERROR);
    ASSERT_EQ(a2->setLinkTo(a1), PE_NO_ERROR);
    EXPECT_TRUE(PLinkResolver::isTrackingComplete());

    struct Count : PLinkRequestTraversal {
        bool visit(PLinkRequestBase*, uint32_t) override { return ++n, true; }
        int n = 0;
    } tracked;
    PLinkResolver::traverseTrackedRequests(tracked);
    EXPECT_EQ(tracked.n, 2);

    PString text;
    EXPECT_EQ(PLinkResolver::getLinkString(&text, PLinkProxy<PTestObject>(&a2->link)), PE_INVALID_VALUE)
        << "the record of a link set in code has no text";
    EXPECT_EQ(PLinkResolver::getLinkString(&text, PLinkProxy<PTestObject>(&a1->link)), PE_NO_ERROR);
    EXPECT_STREQ(text.getData(), "#a2");

    PTestObject* moved = nullptr;
    EXPECT_EQ(PLinkResolver::copyLink<PTestObject>(&a1->link, &moved), PE_NO_ERROR);
    EXPECT_EQ(moved, a2);
    EXPECT_EQ(PLinkResolver::copyLink<PTestObject>(&a1->link, &moved), PE_NOT_FOUND) << "the record moved";
    EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(a1, &moved), PE_NO_ERROR);
    EXPECT_EQ(PLinkResolver::setLink<PTestObject>(&a2->link, a2, nullptr), PE_NO_ERROR);
    Count after;
    PLinkResolver::traverseTrackedRequests(after);
    EXPECT_EQ(after.n, 0);

    PLinkResolver::setLinkTracking(false);
    EXPECT_TRUE(PLinkResolver::isTrackingComplete()) << "no records were dropped";
}

// Moving a member whose request is still pending carries the request along, so the resolution fills the
// new storage and never the freed one.
TEST_F(LinkResolverTest, CopyLinkCarriesPendingRequestsToTheNewMember) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PTestObject* a1 = make(a, "a1");
    PTestObject** oldStorage = new PTestObject*(nullptr);
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a1, "#later", oldStorage), PE_NO_ERROR);
    PTestObject* newStorage = nullptr;
    EXPECT_EQ(PLinkResolver::copyLink<PTestObject>(oldStorage, &newStorage), PE_NO_ERROR);
    delete oldStorage;
    PTestObject* later = make(a, "later");
    EXPECT_EQ(resolvePending(), 0);
    EXPECT_EQ(newStorage, later);
    (void)PLinkResolver::releaseLink<PTestObject>(a1, &newStorage);
}

// A fix-up that changes links runs from a completion that the release of a pending link starts; the list
// lock is no longer held then, so it does not deadlock.
TEST_F(LinkResolverTest, FixupsMayTouchLinksWhenAReleaseCompletesTheDatabase) {
    struct Relinking : PTestObject {
        using PTestObject::PTestObject;
        PResult fixup() override {
            (void)PTestObject::fixup();
            (void)PLinkResolver::releaseLink<PTestObject>(this, &other);
            return PLinkResolver::requestLink<PTestObject>(this, "#self", &link);
        }
        PTestObject* other = nullptr;
    };
    PDatabase* a = createTestDatabase("a.vrdx");
    void* place = PObject::allocateInstance(nullptr, sizeof(Relinking));
    Relinking* owner = new (place) Relinking(a, "self");
    ASSERT_EQ(a->addObject(owner), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(owner, "#later", &owner->other), PE_NO_ERROR);
    EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(owner, &owner->other), PE_NO_ERROR);
    EXPECT_EQ(owner->fixupCount, 1u);
    EXPECT_EQ(owner->link, owner);

    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(owner, "#later", &owner->other), PE_NO_ERROR);
    make(a, "later");
    EXPECT_EQ(PLinkResolver::resolveRequests(PLinkResolver::PENDING_LIST, a), PE_NO_ERROR);
    EXPECT_EQ(owner->fixupCount, 2u);
}

TEST_F(LinkResolverTest, ResolveRequestsMatchesByFileNameAndStopsAtAMissingId) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PDatabase* b = createTestDatabase("b.vrdx");
    PTestObject* a1 = make(a, "a1");
    PTestObject* a2 = make(a, "a2");
    PTestObject* a3 = make(a, "a3");
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a1, "dir/b.vrdx#b1", &a1->link), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a2, "other.vrdx#b1", &a2->link), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a3, "b.vrdx#nothere", &a3->link), PE_NO_ERROR);
    PTestObject* b1 = make(b, "b1");

    EXPECT_EQ(PLinkResolver::resolveRequestsForDatabase(b), PE_INVALID_VALUE)
        << "the newest request fails first";
    EXPECT_EQ(a1->link, nullptr);
    EXPECT_EQ(PLinkResolver::resolveRequests(PLinkResolver::PENDING_LIST, b), PE_NO_ERROR);
    EXPECT_EQ(a1->link, b1);
    EXPECT_EQ(a2->link, nullptr);
    EXPECT_EQ(pendingOf(a), 2u);
    EXPECT_EQ(semaphoreCount(), 1) << "only other.vrdx is left on the pending list";
}

// Objects of one database that link to each other go in any order when the database goes: the links are
// cleared without reading the targets (heap objects, so the address sanitizer sees a read of a freed one).
TEST_F(LinkResolverTest, DeletingADatabaseNeverReadsFreedTargets) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PDatabase* b = createTestDatabase("b.vrdx");
    PTestHeapObject* objects[8];
    for (int i = 0; i < 8; i++) {
        objects[i] = a->createObject<PTestHeapObject>(std::to_string(i).c_str(), nullptr);
        ASSERT_NE(objects[i], nullptr);
    }
    PTestObject* outside = make(b, "outside");
    for (int i = 0; i < 8; i++) {
        ASSERT_EQ(objects[i]->setLinkTo(i < 7 ? objects[(i + 3) % 8] : outside), PE_NO_ERROR);
    }
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(PLinkResolver::deleteDatabase(a->getId()), PE_NO_ERROR);
    EXPECT_EQ(b->getReferenceCount(), 0u) << "the references of the deleted database are dropped";
    EXPECT_EQ(b->countReferences(), 0u);
}

// A request made for a member of one database's object on behalf of another database's object is not its
// owner database's to drop: deleting the member's database still takes it off the pending list, even when it
// was the only request listed, so that no later step fills freed memory.
TEST_F(LinkResolverTest, DeletingADatabaseTakesTheRequestsForItsMembersMadeByOthers) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PDatabase* b = createTestDatabase("b.vrdx");
    PTestHeapObject* member = a->createObject<PTestHeapObject>("member", nullptr);
    ASSERT_NE(member, nullptr);
    PTestObject* owner = make(b, "owner");
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(owner, "#later", &member->link), PE_NO_ERROR);
    EXPECT_EQ(pendingOf(b), 1u);
    EXPECT_EQ(PLinkResolver::deleteDatabase(a->getId()), PE_NO_ERROR);
    EXPECT_EQ(pendingOf(b), 0u);
    EXPECT_EQ(semaphoreCount(), 0);
    EXPECT_EQ(PLinkResolver::takePendingRequest(true), nullptr) << "the request outlived its member";
}

// A request whose owner lets go of its link after a loading step has taken it, and before the step looks at
// it, is dropped by the step: it leaves the resolving list before it goes, whichever way the owner went.
TEST_F(LinkResolverTest, ARequestReleasedBeforeItsStepLooksLeavesTheResolvingList) {
    for (bool deleteOwner : {false, true}) {
        PDatabase* a = createTestDatabase("a.vrdx");
        PDatabase* b = createTestDatabase("b.vrdx");
        PTestObject* a1 = make(a, "a1");
        make(b, "b1");
        b->markLoaded();
        ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(a1, "b.vrdx#b1", &a1->link), PE_NO_ERROR);
        PLinkRequestBase* request = PLinkResolver::takePendingRequest(true);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(getResolvingLinkRequestCount(), 1u);
        if (deleteOwner) {
            ASSERT_EQ(PLinkResolver::deleteDatabase(a->getId()), PE_NO_ERROR);
        } else {
            EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(a1, &a1->link), PE_NO_ERROR);
            EXPECT_EQ(pendingOf(a), 0u);
        }
        EXPECT_EQ(PLinkResolver::resolveTakenRequest(request), PE_NOT_FOUND) << deleteOwner;
        EXPECT_EQ(getResolvingLinkRequestCount(), 0u) << deleteOwner;
        EXPECT_EQ(b->getReferenceCount(), 0u) << deleteOwner;
        if (!deleteOwner) {
            EXPECT_EQ(PLinkResolver::deleteDatabase(a->getId()), PE_NO_ERROR);
        }
        EXPECT_EQ(PLinkResolver::deleteDatabase(b->getId()), PE_NO_ERROR);
    }
}


// The batched resolution gives each request what a single step gives it: runs of one owner's database into one
// file share a look-up, a run ends where the file or the owner changes, failures keep their count and text on
// the failed list, a request released before the batch is gone, and more requests than one batch holds are all
// taken (the semaphore's counts with them).
TEST_F(LinkResolverTest, ABatchResolvesEachRequestAsASingleStepWould) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PDatabase* b = createTestDatabase("b.vrdx");
    PDatabase* c = createTestDatabase("c.vrdx");
    PTestObject* b1 = make(b, "b1");
    PTestObject* b2 = make(b, "b2");
    PTestObject* object = make(b, "object");
    PTestObject* c1 = make(c, "c1");
    b->markLoaded();
    c->markLoaded();

    struct Case {
        const char* text;
        PTestObject* expected;
        bool fails;
    };
    const Case cases[] = {
        {"b.vrdx#b1", b1, false},
        {"dir/b.vrdx#b2", b2, false},        // the same file under another folder: a run of its own
        {"b.vrdx#b2", b2, false},
        {"b.vrdx#missing", nullptr, true},  // fails inside a run; the run goes on
        {"b.vrdx#b1", b1, false},
        {"c.vrdx#c1", c1, false},
        {"#late", nullptr, false},          // checked below: an object of a's made after the request
        {"notloaded.vrdx#x", nullptr, true},
        {"b.vrdx", object, false},
        {"a/folder/deep/enough/b.vrdx#b1", b1, false}, // texts too long to sit in their requests
        {"a/folder/deep/enough/b.vrdx#missing", nullptr, true},
    };
    const size_t CASES = sizeof(cases) / sizeof(cases[0]);
    const int MANY = 300; // more than one batch, into b after the cases
    std::vector<PTestObject*> owners;
    for (size_t i = 0; i < CASES + MANY; i++) {
        owners.push_back(make(a, ("o" + std::to_string(i)).c_str()));
    }
    PTestObject* released = make(a, "released");
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(released, "b.vrdx#b1", &released->link), PE_NO_ERROR);
    for (size_t i = 0; i < CASES; i++) {
        ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(owners[i], cases[i].text, &owners[i]->link), PE_NO_ERROR);
    }
    for (int i = 0; i < MANY; i++) {
        PTestObject* owner = owners[CASES + (size_t)i];
        ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(owner, i % 2 == 0 ? "b.vrdx#b2" : "c.vrdx#c1", &owner->link),
                  PE_NO_ERROR);
    }
    PTestObject* late = make(a, "late");
    ASSERT_EQ(PLinkResolver::releaseLink<PTestObject>(released, &released->link), PE_NO_ERROR);

    uint32_t resolved = 0;
    EXPECT_EQ(PLinkResolver::resolvePendingRequests(&resolved), PE_INVALID_VALUE) << "the oldest failure is last";
    EXPECT_EQ(resolved, (uint32_t)(CASES - 3 + MANY));
    for (size_t i = 0; i < CASES; i++) {
        EXPECT_EQ(owners[i]->link, cases[i].text[0] == '#' ? late : cases[i].expected) << cases[i].text;
        if (cases[i].fails) {
            PString text;
            EXPECT_EQ(PLinkResolver::getLinkString(&text, PLinkProxy<PTestObject>(&owners[i]->link)), PE_NO_ERROR);
            EXPECT_STREQ(text.getData(), cases[i].text);
        }
    }
    for (int i = 0; i < MANY; i++) {
        EXPECT_EQ(owners[CASES + (size_t)i]->link, i % 2 == 0 ? b2 : c1) << i;
    }
    EXPECT_EQ(released->link, nullptr);
    EXPECT_EQ(pendingOf(a), 3u) << "the failed requests keep their count";
    EXPECT_EQ(getFailedLinkRequestCount(), 3u);
    EXPECT_EQ(getPendingLinkRequestCount(), 0u);
    EXPECT_EQ(getResolvingLinkRequestCount(), 0u);
    EXPECT_EQ(semaphoreCount(), 0);
    EXPECT_EQ(b->getReferenceCount(), (uint32_t)(6 + MANY / 2));
    EXPECT_EQ(c->getReferenceCount(), (uint32_t)(1 + MANY / 2));
    EXPECT_EQ(a->countDependencies(), 2u);
    EXPECT_EQ(b->getLock().getReaders(), 0u) << "the batch's read locks are gone";
    EXPECT_EQ(c->getLock().getReaders(), 0u);
    uint32_t none = 1;
    EXPECT_EQ(PLinkResolver::resolvePendingRequests(&none), PE_NO_ERROR);
    EXPECT_EQ(none, 0u);

    // The links booked together are taken back one by one: the entries last as long as their links.
    for (size_t i = 0; i < owners.size(); i++) {
        EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(owners[i], &owners[i]->link), PE_NO_ERROR) << i;
        if (i + 1 == CASES) {
            EXPECT_EQ(b->countReferences(), 1u) << "b's entry for a outlives the cases' links";
        }
    }
    EXPECT_EQ(b->getReferenceCount(), 0u);
    EXPECT_EQ(c->getReferenceCount(), 0u);
    EXPECT_EQ(b->countReferences(), 0u);
    EXPECT_EQ(c->countReferences(), 0u);
    EXPECT_EQ(a->countDependencies(), 0u);
}

} // namespace VRDX::Testing

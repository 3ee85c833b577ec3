/*
 * Checks the registry of databases that PLinkResolver keeps: ids and names, the links between
 * databases, and what those links allow or forbid. Most tests build a small graph with link(),
 * which puts an owner object in one database and points it at a target in another, and then
 * observe deletion, walks, read locks or sweeps over that graph. The registry, the reader bits and
 * the link requests are shared by the whole process, so tests assert exact counts and masks.
 * Releasing a link goes through the owner object, which is found again by the name link() gave it.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkRequestTraversal.h"
#include "engine/core/database/PReaderMask.h"
#include "engine/core/database/tests/DatabaseTest.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PSemaphore.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

using RegistryTest = DatabaseTest;

// Links one object of from to one object of to, in code.
static void link(PDatabase* from, PDatabase* to) {
    // The owner is named after the target database's id, for example "to7" for id 7, so that a
    // test can find it later with findObject and release exactly this link. All links into one
    // database share its single "target" object.
    PTestObject* owner =
        from->createObject<PTestObject>((join("to", to->getId())).c_str(), nullptr);
    PTestObject* target = static_cast<PTestObject*>(to->findObject("target"));
    if (target == nullptr) {
        target = to->createObject<PTestObject>("target", nullptr);
    }
    // A fatal assertion here returns from this helper only; the calling test carries on, with the
    // failure recorded.
    ASSERT_EQ(owner->setLinkTo(target), PE_NO_ERROR);
}

// The context must be a vector of strings, since the cast is unchecked. Returning true lets the
// walk go on to the next database.
static bool collect(PDatabase* database, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(database->getName());
    return true;
}

TEST_F(RegistryTest, DatabaseIdsEnumerateInAscendingOrderOnce) {
    std::vector<PDatabaseKey> made;
    for (int i = 0; i < 5; i++) {
        made.push_back(createTestDatabase(join("d", i).c_str())->getId());
    }
    // Removing the third of five leaves a gap in the middle, which the enumeration has to step
    // over.
    ASSERT_EQ(PLinkResolver::deleteDatabase(made[2]), PE_NO_ERROR);
    made.erase(made.begin() + 2);

    std::vector<PDatabaseKey> seen;
    // Zero both starts the enumeration and ends it. Because the ids are compared with the list in
    // creation order, the test also requires later databases to have larger ids.
    for (PDatabaseKey id = PLinkResolver::getNextDatabaseId(0); id != 0;
         id = PLinkResolver::getNextDatabaseId(id)) {
        seen.push_back(id);
    }
    EXPECT_EQ(seen, made);
    EXPECT_EQ(PLinkResolver::deleteDatabase(made[0] + 100), PE_NOT_FOUND);
}

TEST_F(RegistryTest, CreatingAnExistingNameAnswersItsId) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PResult result = PE_NO_ERROR;
    // An existing name yields the id of the database that has it, not 0, so only the result code
    // tells the caller that nothing new was made.
    EXPECT_EQ(PDatabase::createDatabase("a.vrdx", nullptr, &result), a->getId());
    EXPECT_EQ(result, PE_DUPLICATE_NAME);
    EXPECT_STREQ(a->getBasePath(), "file:test");
    // This compares addresses: two databases with the same base path must share one string.
    EXPECT_EQ(createTestDatabase("b.vrdx")->getBasePath(), a->getBasePath()) << "base paths are interned";
    EXPECT_EQ(a->setName("b.vrdx"), PE_DUPLICATE_NAME);
    EXPECT_EQ(a->setName("c.vrdx"), PE_NO_ERROR);
    // The result pointer may be null. The renamed database is found under its new name, so the
    // call answers with its id instead of making another.
    EXPECT_EQ(PLinkResolver::findDatabase(PDatabase::createDatabase("c.vrdx", nullptr, nullptr)), a);

    char name[32];
    EXPECT_EQ(PLinkResolver::makeUniqueDatabaseName(name, "fresh", sizeof(name), 3), PE_NO_ERROR);
    EXPECT_STREQ(name, "fresh");
    // A free name is used unchanged, a taken one gets a number appended. "c.vrdx" needs 7 bytes
    // with its terminator, so the 6-byte buffer below is refused, and a last argument of 0 leaves
    // no numbered name to try.
    EXPECT_EQ(PLinkResolver::makeUniqueDatabaseName(name, "c.vrdx", sizeof(name), 3), PE_NO_ERROR);
    EXPECT_STREQ(name, "c.vrdx0");
    EXPECT_EQ(PLinkResolver::makeUniqueDatabaseName(name, "c.vrdx", 6, 3), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PLinkResolver::makeUniqueDatabaseName(name, "c.vrdx", sizeof(name), 0),
              PE_RESOURCE_UNAVAILABLE);
}

// Names are found among many databases (past several growths of the name index), under the new name only
// after a rename, and not at all once the database is gone.
TEST_F(RegistryTest, NamesFollowRenamesAndDeletionsAmongManyDatabases) {
    const int count = 500;
    std::vector<PDatabaseKey> ids;
    for (int i = 0; i < count; i++) {
        ids.push_back(createTestDatabase(join("n", i, ".vrdx").c_str())->getId());
    }
    // Renames hit indices 0, 7, 14 and so on, deletions 3, 10, 17 and so on. The two sets never
    // meet, so each index is renamed, deleted or untouched.
    for (int i = 0; i < count; i += 7) {
        ASSERT_EQ(PLinkResolver::findDatabase(ids[i])->setName(join("r", i, ".vrdx").c_str()),
                  PE_NO_ERROR);
    }
    for (int i = 3; i < count; i += 7) {
        ASSERT_EQ(PLinkResolver::deleteDatabase(ids[i]), PE_NO_ERROR);
    }
    for (int i = 0; i < count; i++) {
        const std::string name = join("n", i, ".vrdx");
        const std::string renamed = join("r", i, ".vrdx");
        PDatabaseKey found = 0;
        const PResult byName = PLinkResolver::findOrLoadDatabase(&found, name.c_str(), nullptr, false);
        const PResult byNewName = PLinkResolver::findOrLoadDatabase(&found, renamed.c_str(), nullptr, false);
        if (i % 7 == 0) {
            EXPECT_EQ(byName, PE_NOT_FOUND) << name;
            EXPECT_EQ(byNewName, PE_NO_ERROR) << renamed;
            // Here found was last written by the lookup of the new name, which must lead to the
            // same id as before the rename.
            EXPECT_EQ(found, ids[i]);
        } else if (i % 7 == 3) {
            EXPECT_EQ(byName, PE_NOT_FOUND) << name;
        } else {
            // Both lookups above write to found, so the old name is looked up once more before its
            // id is compared.
            ASSERT_EQ(PLinkResolver::findOrLoadDatabase(&found, name.c_str(), nullptr, false), PE_NO_ERROR);
            EXPECT_EQ(found, ids[i]) << name;
        }
    }
    // Index 1 was neither renamed nor deleted, so "n1.vrdx" is still taken.
    EXPECT_EQ(PLinkResolver::findDatabase(ids[0])->setName("n1.vrdx"), PE_DUPLICATE_NAME);
}

TEST_F(RegistryTest, AReferencedDatabaseIsKeptUntilTheLinkGoes) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PDatabase* b = createTestDatabase("b.vrdx");
    link(a, b);
    const PDatabaseKey bId = b->getId();
    EXPECT_EQ(PLinkResolver::deleteDatabase(bId), PE_INSUFFICIENT_INFORMATION);
    // The first argument is the database pointed at, the id names the one holding the link. The
    // link runs from a to b only, so the reverse question is answered with false.
    EXPECT_TRUE(PLinkResolver::isReferencedBy(b, a->getId()));
    EXPECT_FALSE(PLinkResolver::isReferencedBy(a, bId));
    PTestObject* owner = static_cast<PTestObject*>(a->findObject((join("to", bId)).c_str()));
    // Releasing the link through the member that holds it removes the reference that blocked the
    // delete above.
    ASSERT_EQ(PLinkResolver::releaseLink<PTestObject>(owner, &owner->link), PE_NO_ERROR);
    EXPECT_EQ(PLinkResolver::deleteDatabase(bId), PE_NO_ERROR);
}

TEST_F(RegistryTest, WalksVisitEachDatabaseOnceDepthFirst) {
    PDatabase* a = createTestDatabase("a");
    PDatabase* b = createTestDatabase("b");
    PDatabase* c = createTestDatabase("c");
    PDatabase* d = createTestDatabase("d");
    // The graph is the cycle a to b to c to a, plus a side branch from a to d. A walk that did not
    // remember what it had visited would never leave the cycle.
    link(a, b);
    link(b, c);
    link(c, a);
    link(a, d);

    std::vector<std::string> order;
    EXPECT_EQ(PLinkResolver::forEachDependency(a, 0, collect, &order, false), PE_NO_ERROR);
    // Entries are listed newest first and the newest pushed is popped first: the older link is followed
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
    order.clear();
    // Against the links, a is reached from c, c from b, and b from a, which is already visited. d
    // links to nothing, so it refers to none of them and is absent.
    EXPECT_EQ(PLinkResolver::forEachReference(nullptr, a->getId(), collect, &order, false), PE_NO_ERROR);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
    // The start may be given as a pointer or as an id. With neither, the call is invalid; with an
    // id that is not registered, it is not found.
    EXPECT_EQ(PLinkResolver::forEachDependency(nullptr, 0, collect, &order, false), PE_INVALID_VALUE);
    EXPECT_EQ(PLinkResolver::forEachDependency(nullptr, 999, collect, &order, false), PE_NOT_FOUND);
}

// Past the walk's stack array the work array comes from the heap; the walk still sees every database.
TEST_F(RegistryTest, WalksOverManyDatabasesVisitThemAll) {
    std::vector<PDatabase*> chain;
    for (int i = 0; i < 100; i++) {
        chain.push_back(createTestDatabase((join("chain", i)).c_str()));
        if (i > 0) {
            link(chain[i - 1], chain[i]);
        }
    }
    std::vector<std::string> order;
    EXPECT_EQ(PLinkResolver::forEachDependency(chain[0], 0, collect, &order, false), PE_NO_ERROR);
    ASSERT_EQ(order.size(), 100u);
    // Each database depends only on the next one, so the walk must end at the far end of the
    // chain.
    EXPECT_EQ(order.back(), "chain99");
}

// A walk repeated from the same start (as every frame's read lock is) sees each change made since the last
// one: links made and released, databases made and deleted, more starts walked in turn than are remembered.
TEST_F(RegistryTest, RepeatedWalksFollowEveryChangeSinceTheLast) {
    PDatabase* a = createTestDatabase("a");
    PDatabase* b = createTestDatabase("b");
    PDatabase* c = createTestDatabase("c");
    PDatabase* d = createTestDatabase("d");
    // The names are single letters, so the joined string spells the visiting order: "abd" means a,
    // then b, then d.
    const auto walkFrom = [](PDatabase* start) {
        std::vector<std::string> order;
        EXPECT_EQ(PLinkResolver::forEachDependency(start, 0, collect, &order, false), PE_NO_ERROR);
        std::string names;
        for (const std::string& name : order) {
            names += name;
        }
        return names;
    };
    // Only links made by link() can be released this way, because the owner is looked up by the
    // name built there.
    const auto release = [](PDatabase* from, PDatabase* to) {
        PTestObject* owner = static_cast<PTestObject*>(from->findObject((join("to", to->getId())).c_str()));
        ASSERT_NE(owner, nullptr);
        ASSERT_EQ(PLinkResolver::releaseLink<PTestObject>(owner, &owner->link), PE_NO_ERROR);
    };
    // Declared ahead of the steps because the lambdas capture it by reference; it stays null until
    // the step that makes the database runs.
    PDatabase* e = nullptr;
    struct Step {
        const char* change;
        std::function<void()> apply;
        const char* fromA;
        const char* fromB;
    };
    // Each step changes the graph left by the one before, so their order matters: c can be deleted
    // only after the link from b to it is released. In "abed", e comes before d because the walk
    // follows a's older link to b down to its end first.
    const Step steps[] = {
        {"nothing linked", [] {}, "a", "b"},
        {"a to b", [&] { link(a, b); }, "ab", "b"},
        {"the same again", [] {}, "ab", "b"},
        {"b to c", [&] { link(b, c); }, "abc", "bc"},
        {"a to d", [&] { link(a, d); }, "abcd", "bc"},
        {"b to c released", [&] { release(b, c); }, "abd", "b"},
        {"c deleted", [&] { ASSERT_EQ(PLinkResolver::deleteDatabase(c->getId()), PE_NO_ERROR); }, "abd", "b"},
        {"e made, b to e", [&] { e = createTestDatabase("e"); link(b, e); }, "abed", "be"},
        {"other starts walked", [&] {
             for (PDatabase* start : {d, e, b, d, e, b, d, e}) {
                 (void)walkFrom(start);
             }
         }, "abed", "be"},
        {"a to d released", [&] { release(a, d); }, "abe", "be"},
    };
    for (const Step& step : steps) {
        step.apply();
        EXPECT_EQ(walkFrom(a), step.fromA) << step.change;
        EXPECT_EQ(walkFrom(b), step.fromB) << step.change;
        // The walk from b lies between the two walks from a, so the second one must not pick up
        // anything remembered for b.
        EXPECT_EQ(walkFrom(a), step.fromA) << step.change << ", walked twice";
    }
}

TEST_F(RegistryTest, AReadLockSpreadsOneBitAlongTheDependencies) {
    PDatabase* a = createTestDatabase("a");
    PDatabase* b = createTestDatabase("b");
    PDatabase* c = createTestDatabase("c");
    PDatabase* outside = createTestDatabase("outside");
    link(a, b);
    link(b, c);
    link(c, a);
    uint32_t bit;
    {
        PDatabaseReadLock lock(a->getId(), false);
        ASSERT_EQ(lock.get(), a);
        // One lock takes one bit, and that same bit is then expected in the lock of every database
        // reachable from a, even though the links form a cycle.
        bit = a->getReaderBits();
        ASSERT_NE(bit, 0u);
        EXPECT_EQ(PReaderMask::getInUse(), bit);
        for (PDatabase* database : {a, b, c}) {
            EXPECT_EQ(database->getLock().getReaders(), bit) << database->getName();
        }
        EXPECT_EQ(outside->getLock().getReaders(), 0u);

        // A new dependency of a read database is read-locked too, and released with the link.
        link(c, outside);
        EXPECT_EQ(outside->getLock().getReaders(), bit);
        PTestObject* owner =
            static_cast<PTestObject*>(c->findObject((join("to", outside->getId())).c_str()));
        ASSERT_EQ(PLinkResolver::releaseLink<PTestObject>(owner, &owner->link), PE_NO_ERROR);
        EXPECT_EQ(outside->getLock().getReaders(), 0u);
    }
    for (PDatabase* database : {a, b, c}) {
        EXPECT_EQ(database->getLock().getReaders(), 0u);
    }
    EXPECT_EQ(a->getReaderBits(), 0u);
    EXPECT_EQ(PReaderMask::getInUse(), 0u);

    // With all reader bits returned, a write lock on b can be taken and shows as the WRITER state.
    PDatabaseWriteLock writer(b->getId(), false);
    EXPECT_EQ(writer.get(), b);
    EXPECT_EQ(b->getLock().state, PReadWriteLock::WRITER);
}

TEST_F(RegistryTest, TheUnreferencedSweepSparesPinnedAndInternalDatabases) {
    PDatabase* pinned = createTestDatabase("pinned");
    PDatabase* loose = createTestDatabase("loose");
    PDatabase* referenced = createTestDatabase("referenced");
    // Databases from createTestDatabase survive the sweep unless they are unpinned, so these two
    // are unpinned and "pinned" is left as it was made.
    loose->setPinned(0);
    referenced->setPinned(0);
    link(pinned, referenced);
    const PDatabaseKey internal = PDatabase::getInternalDatabase();
    EXPECT_EQ(PDatabase::getInternalDatabase(), internal);
    PDatabase* internalDatabase = PLinkResolver::findDatabase(internal);
    ASSERT_NE(internalDatabase, nullptr);
    EXPECT_TRUE(internalDatabase->isLoaded());
    // Unpinned as well, so that its survival below is due to being the internal database and not
    // to a pin.
    internalDatabase->setPinned(0);

    const PDatabaseKey looseId = loose->getId();
    // The return value tells whether the sweep deleted something: the first call removes "loose",
    // the second finds nothing more to remove.
    EXPECT_TRUE(PLinkResolver::deleteUnreferencedDatabase());
    EXPECT_FALSE(PLinkResolver::deleteUnreferencedDatabase());
    EXPECT_EQ(PLinkResolver::findDatabase(looseId), nullptr);
    EXPECT_NE(PLinkResolver::findDatabase(pinned->getId()), nullptr);
    EXPECT_NE(PLinkResolver::findDatabase(internal), nullptr);
    // The three are "pinned", "referenced" and the internal database.
    EXPECT_EQ(PLinkResolver::getRegisteredCount(), 3u);
    EXPECT_EQ(PLinkResolver::deleteDatabase(pinned->getId()), PE_NO_ERROR)
        << "pinning does not stop a delete";
    EXPECT_TRUE(PLinkResolver::deleteUnreferencedDatabase()) << "referenced lost its only referrer";
    EXPECT_EQ(PLinkResolver::deleteDatabase(internal), PE_NO_ERROR);
    EXPECT_EQ(PDatabase::getInternalDatabasePointer(), nullptr);
}

TEST_F(RegistryTest, DeletingADatabaseDropsTheRequestsOfItsObjects) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PTestObject* waiting = make(a, "waiting");
    PTestObject* failing = make(a, "failing");
    // This request is taken and resolved at once so that it fails, leaving one failed request and,
    // after the next requestLink, one pending request for the delete to drop.
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(failing, "#absent", &failing->link), PE_NO_ERROR);
    PLinkRequestBase* request = PLinkResolver::takePendingRequest(true);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(PLinkResolver::resolveTakenRequest(request), PE_INVALID_VALUE);
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(waiting, "x.vrdx#y", &waiting->link), PE_NO_ERROR);
    EXPECT_EQ(PLinkResolver::countPendingLinks(a->getId()), 1u);
    // The semaphore counts only the waiting request, as the failed one was already taken.
    EXPECT_EQ(PLinkResolver::getRequestSemaphore()->count, 1);

    EXPECT_EQ(PLinkResolver::deleteDatabase(a->getId()), PE_NO_ERROR);
    // The count has to drop together with the request; otherwise a thread waiting on the semaphore
    // would wake up with nothing to take.
    EXPECT_EQ(PLinkResolver::getRequestSemaphore()->count, 0);
    EXPECT_EQ(PLinkResolver::takePendingRequest(true), nullptr);
    // A failed request that survived the delete would become pending again here and be handed out
    // by the next call.
    PLinkResolver::retryFailedLinks();
    EXPECT_EQ(PLinkResolver::takePendingRequest(true), nullptr) << "the failed request went too";
}

// 31 reader bits serve database read locks and tree read locks alike, and taking a database read lock
// walks the registry under a tree read lock of its own: 30 database read locks can be held.
TEST_F(RegistryTest, ReadLocksShareThirtyOneReaderBits) {
    PDatabase* a = createTestDatabase("a.vrdx");
    std::vector<std::unique_ptr<PDatabaseReadLock>> locks;
    for (int i = 0; i < 30; i++) {
        locks.push_back(std::make_unique<PDatabaseReadLock>(a->getId(), false));
        ASSERT_EQ(locks.back()->get(), a) << i;
    }
    // Shifting the 31-bit mask right by one leaves 30 bits set, one for each lock held.
    EXPECT_EQ(a->getLock().getReaders(), PReadWriteLock::READER_BITS >> 1);
    // The 31st lock takes the last free bit for itself, which leaves none for the tree read lock
    // its walk needs, so it ends up holding no database.
    PDatabaseReadLock refused(a->getId(), false);
    EXPECT_EQ(refused.get(), nullptr);
    EXPECT_EQ(PReaderMask::getInUse(), PReadWriteLock::READER_BITS >> 1) << "the refused lock gave its bit back";
    locks.clear();
    EXPECT_EQ(a->getLock().getReaders(), 0u);
    EXPECT_EQ(PReaderMask::getInUse(), 0u);
}

TEST_F(RegistryTest, PresizeGrowsTheTypePoolOnce) {
    PDatabase* a = createTestDatabase("a.vrdx");
    EXPECT_EQ(presize(&PTestObject::staticType, a, 50), PE_NO_ERROR);
    // Pools belong to a database and are found by the type's pool index, so presizing affects this
    // database only.
    PFreelist* pool = a->getTypeEntry(PTestObject::staticType.getPoolIndex())->pool;
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getCapacity(), 50u);
    EXPECT_EQ(pool->getElementSize() % 16, 0u);
    for (int i = 0; i < 50; i++) {
        make(a, join("o", i).c_str());
    }
    // Still one chunk after 50 objects: the presize made all the room at once and no object caused
    // further growth.
    EXPECT_EQ(pool->getChunkCount(), 1u);
    EXPECT_EQ(presize(&PTestHeapObject::staticType, a, 50), PE_NO_ERROR) << "heap types have no pool";
}

// a and b link to each other, and the application holds a reference to b: neither can be swept.
TEST_F(RegistryTest, TerminateReportsWhatTheApplicationLeft) {
    PDatabase* a = createTestDatabase("a.vrdx");
    PDatabase* b = createTestDatabase("b.vrdx");
    link(a, b);
    link(b, a);
    // A reference with id 0 belongs to no database and is reported as "Application".
    ASSERT_EQ(b->addReference(0), PE_NO_ERROR);
    char expected[1024];
    // The second id passed for a's entry is b's, since b is the dependant listed there. b's entry
    // names the application alone, although a linked to b as well, because a is dealt with first.
    std::snprintf(
        expected, sizeof(expected),
        "PLinkResolver::terminate: Database a.vrdx (%d 0x%p) not unloaded by application (from database "
        "list)\n"
        "\tDependant: %d (1 references)\n"
        "PLinkResolver::terminate: Database b.vrdx (%d 0x%p) not unloaded by application (from database "
        "list)\n"
        "\tDependant: Application (1 references)\n",
        (int)a->getId(), (void*)a, (int)b->getId(), (int)b->getId(), (void*)b);
    // The capture must exist before terminate runs, as the report is printed during that call.
    PrintCapture capture;
    PLinkResolver::terminate();
    EXPECT_EQ(capture.output, expected);
    EXPECT_EQ(PLinkResolver::getRegisteredCount(), 0u);
    EXPECT_EQ(PDatabase::getDatabaseCount(), 0u);
}

// A tracked link whose member no object releases outlives its database and is reported at shut-down.
TEST_F(RegistryTest, TerminateReportsTrackedLinksNeverReleased) {
    // Tracking is switched on before the link is made, so that the link gets a record that can be
    // reported.
    PLinkResolver::setLinkTracking(true);
    PDatabase* a = createTestDatabase("a.vrdx");
    PTestObject* owner = make(a, "owner");
    // This is a local variable and not a field of owner, so deleting owner does not release the
    // link stored in it.
    PTestObject* member = nullptr;
    ASSERT_EQ(PLinkResolver::setLink<PTestObject>(&member, owner, owner), PE_NO_ERROR);
    PrintCapture capture;
    PLinkResolver::terminate();
    EXPECT_EQ(capture.output, "PLinkResolver::terminate: Link resolved but not released\n");
    struct Count : PLinkRequestTraversal {
        // Counts the record, then returns true so that the traversal continues past it.
        bool visit(PLinkRequestBase*, uint32_t) override { return ++n, true; }
        int n = 0;
    } left;
    PLinkResolver::traverseLinkRequests(left);
    EXPECT_EQ(left.n, 0) << "the record went with the rest";
}

} // namespace VRDX::Testing

#include <string>
#include <vector>

#include "engine/core/database/tests/DatabaseTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Databases a -> b -> c, each with one object whose fix-ups are counted; links into the next database are
// requested as a file load would, and resolved by loading steps.
class CompletionTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        for (int i = 0; i < 3; i++) {
            databases[i] = createTestDatabase(names[i]);
            objects[i] = make(databases[i], "o");
        }
    }

    PResult request(int from, const char* text) {
        return PLinkResolver::requestLink<PTestObject>(objects[from], text, &objects[from]->link);
    }

    // One loading step; its result.
    static PResult step() {
        PLinkRequestBase* request = PLinkResolver::takePendingRequest(true);
        return request != nullptr ? PLinkResolver::resolveTakenRequest(request) : PE_NOT_FOUND;
    }

    uint32_t fixups(int i) const { return objects[i]->fixupCount; }

    const char* names[3] = {"a.vrdx", "b.vrdx", "c.vrdx"};
    PDatabase* databases[3] = {};
    PTestObject* objects[3] = {};
};

TEST_F(CompletionTest, FixupsRunOnlyOnceTheWholeChainResolved) {
    ASSERT_EQ(request(0, "b.vrdx#o"), PE_NO_ERROR);
    ASSERT_EQ(request(1, "c.vrdx#o"), PE_NO_ERROR);
    databases[1]->markLoaded();
    databases[2]->markLoaded();

    // The newest request (b -> c) is resolved first: b and everything it links to are done, a waits.
    EXPECT_EQ(step(), PE_NO_ERROR);
    EXPECT_EQ(fixups(1), 1u);
    EXPECT_EQ(fixups(0), 0u);
    EXPECT_EQ(step(), PE_NO_ERROR);
    EXPECT_EQ(fixups(0), 1u);
    EXPECT_EQ(fixups(1), 1u) << "a's completion does not run b's fix-ups again";
    EXPECT_EQ(fixups(2), 0u) << "c had no pending link, so nothing completed it";
}

TEST_F(CompletionTest, AChainWaitsForItsEndAndLaterCompletionsRunTheLinkersAgain) {
    ASSERT_EQ(request(0, "b.vrdx#o"), PE_NO_ERROR);
    databases[1]->markLoaded();
    databases[2]->markLoaded();
    ASSERT_EQ(step(), PE_NO_ERROR);
    EXPECT_EQ(fixups(0), 1u);

    // Now b links to c, resolved later: b completes, and a, which links to b, runs its fix-ups again.
    ASSERT_EQ(request(1, "c.vrdx#o"), PE_NO_ERROR);
    ASSERT_EQ(step(), PE_NO_ERROR);
    EXPECT_EQ(fixups(1), 1u);
    EXPECT_EQ(fixups(0), 2u);
}

TEST_F(CompletionTest, AFailedLinkInTheMiddleBlocksEveryLinker) {
    ASSERT_EQ(request(0, "b.vrdx#o"), PE_NO_ERROR);
    ASSERT_EQ(request(1, "c.vrdx#absent"), PE_NO_ERROR);
    databases[1]->markLoaded();
    databases[2]->markLoaded();
    EXPECT_EQ(step(), PE_INVALID_VALUE);
    EXPECT_EQ(step(), PE_NO_ERROR);
    EXPECT_EQ(objects[0]->link, objects[1]) << "a's own link resolved";
    EXPECT_EQ(fixups(0), 0u);
    EXPECT_EQ(fixups(1), 0u);

    make(databases[2], "absent");
    PLinkResolver::retryFailedLinks();
    EXPECT_EQ(step(), PE_NO_ERROR);
    EXPECT_EQ(fixups(1), 1u);
    EXPECT_EQ(fixups(0), 1u);
}

TEST_F(CompletionTest, AFailingFixupIsTheResultOfTheStepThatCompletes) {
    objects[0]->fixupResult = PE_CORRUPT_DATA;
    ASSERT_EQ(request(0, "b.vrdx#o"), PE_NO_ERROR);
    databases[1]->markLoaded();
    EXPECT_EQ(step(), PE_CORRUPT_DATA);
    EXPECT_EQ(pendingOf(databases[0]), 0u);
    EXPECT_FALSE(databases[0]->isLoaded()) << "completion does not mark a database loaded";
    EXPECT_EQ(databases[0]->releasePendingLink(), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(pendingOf(databases[0]), 0u);
}

TEST_F(CompletionTest, ALoadCompletesAtItsEndWhenNothingIsPending) {
    PDatabase* database = createTestDatabase("d.vrdx");
    PTestCodec codec(database);
    codec.element("TESTOBJECT").text(PObject::attributeId, "x").end();
    codec.element("TESTOBJECT").text(PObject::attributeId, "y").text(PTestObject::attributeLink, "#x").end();
    ASSERT_EQ(loadFromCodec(database, codec), PE_NO_ERROR);
    EXPECT_EQ(static_cast<PTestObject*>(database->findObject("x"))->fixupCount, 1u);
    EXPECT_TRUE(database->isLoaded());
}

// Databases "g0.vrdx", "g1.vrdx", ... linked in shapes made by each test: each has an object "o" that links
// point at and whose fix-up count is the database's, and one linking object per link.
class CompletionGraphTest : public DatabaseTest {
protected:
    void make(int count) {
        for (int i = 0; i < count; i++) {
            databases.push_back(createTestDatabase(join("g", i, ".vrdx").c_str()));
            targets.push_back(databases.back()->createObject<PTestObject>("o", nullptr));
            databases.back()->markLoaded();
        }
    }

    // A link from database from to object id of database to, resolved by a later step.
    void request(int from, int to, const char* id = "o") {
        PTestObject* linker = databases[from]->createObject<PTestObject>(
            join("to", to, id).c_str(), nullptr);
        const std::string text = join("g", to, ".vrdx#", id);
        ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(linker, text.c_str(), &linker->link), PE_NO_ERROR);
    }

    static void resolveAll() {
        while (PLinkRequestBase* request = PLinkResolver::takePendingRequest(true)) {
            (void)PLinkResolver::resolveTakenRequest(request);
        }
    }

    std::vector<uint32_t> fixups() const {
        std::vector<uint32_t> counts;
        for (const PTestObject* target : targets) {
            counts.push_back(target->fixupCount);
        }
        return counts;
    }

    std::vector<PDatabase*> databases;
    std::vector<PTestObject*> targets;
};

} // namespace

// 0 links to 1 and 2, 1 to 3, 2 to a missing object of 4. The failed link holds back 2 and 0, which
// depends on it, but not 1, which only shares a linker with it; 3 and 4 never had a pending link. Once the
// object exists, 2 completes and with it 0, and 1 is not run again: it does not link to 2.
TEST_F(CompletionGraphTest, APendingBranchHoldsBackOnlyItsLinkers) {
    make(5);
    request(0, 1);
    request(0, 2);
    request(1, 3);
    request(2, 4, "absent");
    resolveAll();
    EXPECT_EQ(fixups(), (std::vector<uint32_t>{0, 1, 0, 0, 0}));

    databases[4]->createObject<PTestObject>("absent", nullptr);
    PLinkResolver::retryFailedLinks();
    resolveAll();
    EXPECT_EQ(fixups(), (std::vector<uint32_t>{1, 1, 1, 0, 0}));
}

// A chain loaded from its start, as linked files are: each database holds a pending count of its own while
// it loads and its link into the next resolves before the next has finished. Nothing completes until the
// last one does, and then every database of the chain runs its fix-ups once.
TEST_F(CompletionGraphTest, AChainLoadedFromItsStartCompletesWhenItsEndDoes) {
    const int count = 300;
    make(count);
    for (PDatabase* database : databases) {
        database->addPendingLink();
    }
    for (int i = 0; i + 1 < count; i++) {
        request(i, i + 1);
        resolveAll();
        ASSERT_EQ(databases[i]->releasePendingLink(), PE_NO_ERROR);
    }
    EXPECT_EQ(fixups(), std::vector<uint32_t>(count, 0));
    ASSERT_EQ(databases[count - 1]->releasePendingLink(), PE_NO_ERROR);
    EXPECT_EQ(fixups(), std::vector<uint32_t>(count, 1));
}

} // namespace VRDX::Testing

#include "engine/core/database/tests/DatabaseTest.h"

namespace VRDX::Testing {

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

} // namespace VRDX::Testing

#include <set>
#include <string>

#include "engine/core/database/tests/SceneLoadTest.h"
#include "engine/scene/nodes/PNode.h"
#include "testing/PrintCapture.h"

namespace VRDX::Testing {

namespace {

// The test scene set (testing/scenefiles): main.vrdx.gz links near twice, the XML scene leaf and the three
// order files; near links far from its own folder; broken.vrdx.gz links near and a file that does not exist.
class SceneLoaderTest : public SceneLoadTest {
protected:
    void addPaths(bool high, bool fallback) {
        if (high) {
            ASSERT_EQ(PLinkResolver::addSearchPath(("file:" + testScenesFolder() + "/high").c_str(), true),
                      PE_NO_ERROR);
        }
        if (fallback) {
            const std::string fallbackPath = "file:" + testScenesFolder() + "/fallback";
            ASSERT_EQ(PLinkResolver::addSearchPath(fallbackPath.c_str(), false), PE_NO_ERROR);
        }
    }
    void removePaths() {
        (void)PLinkResolver::removeSearchPath(("file:" + testScenesFolder() + "/high").c_str());
        (void)PLinkResolver::removeSearchPath(("file:" + testScenesFolder() + "/fallback").c_str());
    }
    PResult load(const char* file, PDatabaseKey* id) {
        return loadDatabase((testScenesFolder() + "/scenes/" + file).c_str(), id, false, true);
    }
    static std::set<std::string> registeredNames() {
        std::set<std::string> names;
        for (PDatabaseKey id = PLinkResolver::getNextDatabaseId(0); id != 0;
             id = PLinkResolver::getNextDatabaseId(id)) {
            PDatabase* database = PLinkResolver::findDatabase(id);
            if (database != PDatabase::getInternalDatabasePointer()) {
                names.insert(database->getName());
            }
        }
        return names;
    }
    static int32_t pickValue(const char* object) {
        PTestObject* pick = findObject("main.vrdx.gz", object);
        return pick != nullptr && pick->link != nullptr ? pick->link->value : -1;
    }
};

const std::set<std::string> LINKED_SET = {"main.vrdx.gz",  "near.vrdx.gz",   "far.vrdx.gz",  "leaf.vrdx",
                                          "first.vrdx.gz", "second.vrdx.gz", "third.vrdx.gz"};

} // namespace

// Each file opens once, through the inflate filter, named by its bare file name; every link resolves on
// this thread and every database's fix-ups run. Unloading the main scene frees the whole chain, and the
// shut-down finds nothing left.
TEST_F(SceneLoaderTest, LinkedSceneLoadsEveryFileOnceAndRunsAllFixups) {
    addPaths(true, true);
    PDatabaseKey id = 0;
    ASSERT_EQ(load("main.vrdx.gz", &id), PE_NO_ERROR);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(registeredNames(), LINKED_SET);
    EXPECT_EQ(countSceneDatabases(), LINKED_SET.size()) << "no file was loaded twice";
    for (const std::string& name : LINKED_SET) {
        EXPECT_TRUE(fixupsRan(name.c_str())) << name;
        EXPECT_TRUE(findByName(name.c_str())->isLoaded()) << name;
    }
    EXPECT_EQ(getPendingLinkRequestCount(), 0u);
    EXPECT_EQ(getFailedLinkRequestCount(), 0u);
    EXPECT_EQ(getResolvingLinkRequestCount(), 0u);
    EXPECT_EQ(getLoadingThreadCount(), 0u) << "synchronous loads start no loading thread";

    PTestObject* near = findObject("near.vrdx.gz", "near");
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(findObject("main.vrdx.gz", "hub")->link, near);
    EXPECT_EQ(findObject("main.vrdx.gz", "twin")->link, near);
    EXPECT_EQ(findObject("main.vrdx.gz", "main")->link, findObject("main.vrdx.gz", "hub"));
    EXPECT_EQ(near->link, findObject("far.vrdx.gz", "far")) << "found by the linking database's folder";
    EXPECT_STREQ(findByName("far.vrdx.gz")->getBasePath(), findByName("near.vrdx.gz")->getBasePath());
    PTestObject* leaf = findObject("leaf.vrdx", "leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(findObject("main.vrdx.gz", "text")->link, leaf) << "an XML scene in a subfolder";
    EXPECT_EQ(leaf->link, findObject("leaf.vrdx", "leafTwin"));

    PNode* world = castTo<PNode>(findByName("main.vrdx.gz")->findObject("world"));
    ASSERT_NE(world, nullptr) << "the engine's own classes load beside the test objects";
    EXPECT_STREQ(world->getNickname(), "world");
    PNode* right = castTo<PNode>(findByName("main.vrdx.gz")->findObject("right"));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getParent(), world);
    EXPECT_EQ(right->getLocalMatrix().getCol(3).x, 4.0f);

    EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
    EXPECT_EQ(countSceneDatabases(), 0u);
    PrintCapture capture;
    engine.stop();
    EXPECT_EQ(capture.output, "");
}

// A high-priority path wins over the linking database's folder, which wins over a fallback path.
TEST_F(SceneLoaderTest, LinkedFilesAreFoundInSearchOrder) {
    struct Case {
        bool high, fallback;
        PResult result;
        int32_t first, second, third; // -1: not linked
    };
    const Case cases[] = {
        {true, true, PE_NO_ERROR, 1, 2, 3},
        {false, true, PE_NO_ERROR, 2, 2, 3},
        {true, false, PE_UNKNOWN_ERROR, 1, 2, -1},
        {false, false, PE_UNKNOWN_ERROR, 2, 2, -1},
    };
    for (const Case& c : cases) {
        addPaths(c.high, c.fallback);
        PDatabaseKey id = 0;
        EXPECT_EQ(load("main.vrdx.gz", &id), c.result) << c.high << c.fallback;
        EXPECT_EQ(pickValue("pick1"), c.first) << c.high << c.fallback;
        EXPECT_EQ(pickValue("pick2"), c.second) << c.high << c.fallback;
        EXPECT_EQ(pickValue("pick3"), c.third) << c.high << c.fallback;
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
        EXPECT_EQ(countSceneDatabases(), 0u);
        removePaths();
    }
}

// A missing linked file fails that link: the load answers 9 and the database stays registered without its
// fix-ups, while the files it could link are complete.
TEST_F(SceneLoaderTest, MissingLinkedFileFailsTheLoadAndHoldsBackFixups) {
    PDatabaseKey id = 0;
    EXPECT_EQ(load("broken.vrdx.gz", &id), PE_UNKNOWN_ERROR);
    PDatabase* broken = findByName("broken.vrdx.gz");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getId(), id);
    EXPECT_TRUE(broken->isLoaded());
    EXPECT_EQ(fixupRuns("broken.vrdx.gz", "b1"), 0u);
    EXPECT_EQ(fixupRuns("broken.vrdx.gz", "b2"), 0u);
    EXPECT_EQ(findObject("broken.vrdx.gz", "b1")->link, findObject("near.vrdx.gz", "near"));
    EXPECT_EQ(findObject("broken.vrdx.gz", "b2")->link, nullptr);
    EXPECT_TRUE(fixupsRan("near.vrdx.gz"));
    EXPECT_TRUE(fixupsRan("far.vrdx.gz"));
    EXPECT_EQ(getFailedLinkRequestCount(), 1u);

    bool failed = false;
    EXPECT_EQ(processLoadRequests(&failed, false, nullptr), PE_NO_ERROR) << "nothing left to do";
    EXPECT_FALSE(failed);
    EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
    EXPECT_EQ(countSceneDatabases(), 0u);
    EXPECT_EQ(getFailedLinkRequestCount(), 0u) << "the failed request went with its database";
}

// Unloading keeps a database that another still links to, and does not go on into its dependencies.
TEST_F(SceneLoaderTest, UnloadKeepsWhatIsStillReferenced) {
    addPaths(true, true);
    PDatabaseKey main = 0;
    PDatabaseKey broken = 0;
    ASSERT_EQ(load("main.vrdx.gz", &main), PE_NO_ERROR);
    EXPECT_EQ(load("broken.vrdx.gz", &broken), PE_UNKNOWN_ERROR);
    EXPECT_EQ(countSceneDatabases(), LINKED_SET.size() + 1)
        << "near was found, not loaded again";

    EXPECT_EQ(unloadDatabaseAndDependencies(main), PE_NO_ERROR);
    EXPECT_EQ(registeredNames(), (std::set<std::string>{"broken.vrdx.gz", "near.vrdx.gz", "far.vrdx.gz"}));
    EXPECT_EQ(unloadDatabaseAndDependencies(broken), PE_NO_ERROR);
    EXPECT_EQ(countSceneDatabases(), 0u);
    EXPECT_EQ(unloadDatabaseAndDependencies(broken), PE_RESOURCE_UNAVAILABLE);
}

} // namespace VRDX::Testing

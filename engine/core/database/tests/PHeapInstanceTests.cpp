#include <vector>

#include "engine/core/database/PDatabaseClone.h"
#include "engine/core/database/PSceneCloner.h"
#include "engine/core/database/tests/CloneTestTypes.h"
#include "engine/core/database/tests/DatabaseTest.h"
#include "engine/core/database/tests/LinkBookkeeping.h"
#include "testing/RetainModeScope.h"

// Instances come from the heap in every test here: retain mode builds the type tables without instance
// pools, and they stay off for the rest of the process, so these tests have a program of their own.

namespace VRDX::Testing {

// A child whose copy fails is deleted by the clone code; the link it had queued must not outlive it.
// Instances come from the heap here, so a write into the deleted clone shows under the address sanitizer.
TEST(CloneFailureTest, AFailedOwnedCloneLeavesNothingQueuedForRun) {
    RetainModeScope retain(true);
    DatabaseRuntime runtime;
    ASSERT_EQ(runtime.result, PE_NO_ERROR);
    ASSERT_EQ(registerCloneTestTypes(), PE_NO_ERROR);
    PDatabase* source = createTestDatabase("source.vrdx");
    PDatabase* target = createTestDatabase("target.vrdx");
    PFakeNode* parent = source->createObject<PFakeNode>("parent", nullptr);
    PFakeNode* child = source->createObject<PFakeNode>("child", nullptr);
    PFakeNode* other = source->createObject<PFakeNode>("other", nullptr);
    parent->addChild(child);
    ASSERT_EQ(child->setLinkTo(other), PE_NO_ERROR);
    child->failCopy = true;

    PSceneCloner cloner(source, target);
    PResult result = PE_NO_ERROR;
    EXPECT_EQ(PDatabase::cloneObject(parent, target, &cloner, &result), nullptr);
    EXPECT_EQ(result, PE_OUT_OF_MEMORY);
    EXPECT_EQ(cloner.run(), PE_NO_ERROR);
    EXPECT_EQ(target->findObject("other"), nullptr) << "nothing was left to clone";
    EXPECT_EQ(target->findObject("child"), nullptr);
}

namespace {

// Instances from the heap (no per-type pools), tracking on from the start.
class MoveTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_EQ(registerCloneTestTypes(), PE_NO_ERROR);
        PLinkResolver::setLinkTracking(true);
        source = createTestDatabase("source.vrdx");
        destination = createTestDatabase("destination.vrdx");
        textures = createTestDatabase("textures.vrdx");
    }

    static PFakeNode* node(PDatabase* database, const char* id) {
        return database->createObject<PFakeNode>(id, nullptr);
    }

    RetainModeScope retain{true}; // the clone types' tables are built again under it
    PDatabase* source = nullptr;
    PDatabase* destination = nullptr;
    PDatabase* textures = nullptr;
};

} // namespace

TEST_F(MoveTest, OwnedObjectsAndSameDatabasesAreRefused) {
    PFakeNode* parent = node(source, "parent");
    PFakeNode* child = node(source, "child");
    parent->addChild(child);
    EXPECT_EQ(PLinkResolver::moveObject(child, destination), PE_INVALID_VALUE);
    EXPECT_EQ(PLinkResolver::moveObject(parent, source), PE_DUPLICATE_NAME);
    EXPECT_EQ(child->getDatabase(), source);
    EXPECT_EQ(source->findObject("parent"), parent);
}

// root (a scene) owns first and second, second owns leaf. Links: first -> root and root -> root stay inside
// the hierarchy, root -> texture leaves it, and loose (left behind) links to second. "root" is taken in the
// destination already, so the moved root is renamed.
TEST_F(MoveTest, AMovedObjectBringsWhatItOwnsAndTheBookkeepingOfEveryLink) {
    PFakeRoot* root = source->createObject<PFakeRoot>("root", nullptr);
    PFakeNode* first = node(source, "first");
    PFakeNode* second = node(source, "second");
    PFakeNode* leaf = node(source, "leaf");
    PFakeNode* loose = node(source, "loose");
    PFakeTexture* texture = textures->createObject<PFakeTexture>("texture", nullptr);
    PFakeNode* taken = node(destination, "root");
    root->addChild(first);
    root->addChild(second);
    second->addChild(leaf);
    ASSERT_EQ(source->addScene(root), PE_NO_ERROR);
    ASSERT_EQ(first->setLinkTo(root), PE_NO_ERROR);
    ASSERT_EQ(root->setLinkTo(root), PE_NO_ERROR);
    ASSERT_EQ(root->setTexture(texture), PE_NO_ERROR);
    ASSERT_EQ(loose->setLinkTo(second), PE_NO_ERROR);

    ASSERT_EQ(PLinkResolver::moveObject(root, destination), PE_NO_ERROR);
    for (PFakeNode* moved : {(PFakeNode*)root, first, second, leaf}) {
        EXPECT_EQ(moved->getDatabase(), destination) << moved->getID();
        EXPECT_EQ(destination->findObject(moved->getID()), moved) << moved->getID();
    }
    EXPECT_STRNE(root->getID(), "root");
    EXPECT_EQ(destination->findObject("root"), taken);
    EXPECT_EQ(source->findObject("first"), nullptr);
    EXPECT_EQ(source->findObject("loose"), loose);
    uint32_t nodes = 0;
    for (PDatabase::TypeIterator it(destination, &PFakeNode::staticType); it.get() != nullptr; it.next()) {
        nodes++;
    }
    EXPECT_EQ(nodes, 5u) << "the four moved nodes and the one that was there";
    EXPECT_EQ(source->getFirstScene(), nullptr);
    ASSERT_NE(destination->getFirstScene(), nullptr);
    EXPECT_EQ(destination->getFirstScene()->root, root);

    EXPECT_EQ(referencesOf(textures), std::vector<PDatabaseKey>{destination->getId()});
    EXPECT_EQ(textures->getReferenceCount(), 1u);
    EXPECT_EQ(referencesOf(destination), std::vector<PDatabaseKey>{source->getId()});
    EXPECT_EQ(destination->getReferenceCount(), 1u)
        << "only loose -> second crosses; the self-link books nothing";
    EXPECT_EQ(source->getReferenceCount(), 0u);
    EXPECT_EQ(dependenciesOf(source), std::vector<PDatabaseKey>{destination->getId()});
    EXPECT_EQ(dependenciesOf(destination), std::vector<PDatabaseKey>{textures->getId()});
    EXPECT_EQ(linksTo(root), 2u);
    EXPECT_EQ(linksTo(second), 1u);

    // The bookkeeping matches the links: releasing them leaves every database unreferenced.
    EXPECT_EQ(loose->setLinkTo(nullptr), PE_NO_ERROR);
    EXPECT_EQ(root->setTexture(nullptr), PE_NO_ERROR);
    EXPECT_EQ(destination->getReferenceCount(), 0u);
    EXPECT_EQ(textures->getReferenceCount(), 0u);
    EXPECT_EQ(source->countDependencies(), 0u);
    EXPECT_EQ(destination->countDependencies(), 0u);
}

// A link still waiting for its file is counted by the database that holds its owner: the count moves with
// the object, so the source can complete and the resolution releases the count where it is.
TEST_F(MoveTest, AMovedObjectTakesItsUnresolvedLinksAlong) {
    PTestObject* waiting = make(source, "waiting");
    PTestObject* other = make(source, "other");
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(waiting, "later.vrdx#x", &waiting->link), PE_NO_ERROR);
    ASSERT_EQ(pendingOf(source), 1u);

    ASSERT_EQ(PLinkResolver::moveObject(waiting, destination), PE_NO_ERROR);
    EXPECT_EQ(pendingOf(source), 0u);
    EXPECT_EQ(other->fixupCount, 1u) << "the source completed";
    EXPECT_EQ(pendingOf(destination), 1u);

    PDatabase* later = createTestDatabase("later.vrdx");
    PTestObject* x = make(later, "x");
    later->markLoaded();
    EXPECT_EQ(resolvePending(), 0);
    EXPECT_EQ(waiting->link, x);
    EXPECT_EQ(pendingOf(destination), 0u);
    EXPECT_EQ(referencesOf(later), std::vector<PDatabaseKey>{destination->getId()});
}

} // namespace VRDX::Testing

/*
 * Copies single objects and whole databases from one database into another and checks where the
 * copies' links end up. Two routes are compared: the default link handling, where a copy shares
 * its original's targets and is fixed up at once, and PSceneCloner, which queues node links and
 * points them at the clones in run. Tests with a cloner therefore build and link the source
 * objects, clone, call run and only then judge the final links. Reference counts and dependencies
 * show which links still cross between databases.
 */
#include <vector>

#include "engine/core/database/PDatabaseClone.h"
#include "engine/core/database/PSceneCloner.h"
#include "engine/core/database/tests/CloneTestTypes.h"
#include "engine/core/database/tests/DatabaseTest.h"

namespace VRDX::Testing {

namespace {

// Fixture with the two databases the tests clone between. SetUp fills both pointers; they stay
// null if one of its assertions stops it. The class deletes neither database itself.
class CloneTest : public DatabaseTest {
protected:
    void SetUp() override {
        // The base fixture is set up before its createTestDatabase is used, and the test types are
        // registered before a test creates objects of them.
        DatabaseTest::SetUp();
        ASSERT_EQ(registerCloneTestTypes(), PE_NO_ERROR);
        source = createTestDatabase("source.vrdx");
        target = createTestDatabase("target.vrdx");
        ASSERT_NE(source, nullptr);
        ASSERT_NE(target, nullptr);
    }

    static PFakeNode* node(PDatabase* database, const char* id) {
        return database->createObject<PFakeNode>(id, nullptr);
    }
    static PFakeTexture* texture(PDatabase* database, const char* id) {
        return database->createObject<PFakeTexture>(id, nullptr);
    }
    static PFakeNode* clone(PObject* object, PDatabase* database, PLinkHandler* handler) {
        // Starts as an error, so a cloneObject that did not write its result would fail the check.
        // The static_cast below is unchecked: pass only objects whose copy is a PFakeNode.
        PResult result = PE_UNKNOWN_ERROR;
        PObject* copy = PDatabase::cloneObject(object, database, handler, &result);
        EXPECT_EQ(result, PE_NO_ERROR) << object->getID();
        return static_cast<PFakeNode*>(copy);
    }
    // Asks for the count first and sizes the buffer by it, so that one call to getDependencies
    // fills it. Without dependencies the vector is empty and data() may be null.
    static std::vector<PDatabaseKey> dependenciesOf(const PDatabase* database) {
        std::vector<PDatabaseKey> ids(database->countDependencies());
        (void)database->getDependencies(ids.data(), (uint32_t)ids.size());
        return ids;
    }

    PDatabase* source = nullptr;
    PDatabase* target = nullptr;
};

} // namespace

// One node is cloned twice: into target, where its texture, link and user datum keep pointing into
// source, and with a null target, which leaves the copy in source. The first clone must raise the
// reference count to 3, the second must not change it.
TEST_F(CloneTest, TheDefaultHandlerSharesEveryTargetAndBooksTheCrossDatabaseLinks) {
    PFakeTexture* t = texture(source, "t");
    PFakeNode* m = node(source, "m");
    PFakeNode* n = node(source, "n");
    ASSERT_EQ(n->setTexture(t), PE_NO_ERROR);
    ASSERT_EQ(n->setLinkTo(m), PE_NO_ERROR);
    ASSERT_EQ(n->addUserData(t, PLinkHandler::getDefault()), PE_NO_ERROR);

    PResult result = PE_UNKNOWN_ERROR;
    PFakeNode* copy = static_cast<PFakeNode*>(n->clone(target, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getID(), "n") << "the id is free in the other database";
    EXPECT_EQ(copy->getDatabase(), target);
    EXPECT_EQ(copy->texture, t);
    EXPECT_EQ(copy->link, m);
    EXPECT_EQ(copy->getFirstUserData(), t);
    EXPECT_EQ(copy->fixupCount, 1u) << "the default handler runs the clone's fix-up at once";
    EXPECT_EQ(source->getReferenceCount(), 3u) << "one reference per link of the clone";
    // The three crossing links lead to one database, so target lists source once and not three
    // times.
    EXPECT_EQ(dependenciesOf(target), std::vector<PDatabaseKey>{source->getId()});

    PFakeNode* sibling = static_cast<PFakeNode*>(n->clone(nullptr, &result));
    ASSERT_NE(sibling, nullptr);
    // The original still holds the id "n" in this database, so the copy must get another one.
    EXPECT_STRNE(sibling->getID(), "n");
    EXPECT_EQ(sibling->texture, t);
    EXPECT_EQ(source->getReferenceCount(), 3u) << "a clone in the same database books nothing";
}

// A links to B; B is cloned before A in one order, after it in the other. Either way A's clone ends up on
// B's one clone, and the texture stays shared.
TEST_F(CloneTest, SceneClonerPointsNodeLinksAtTheClonesWhicheverIsClonedFirst) {
    // Each pass has its own pair of databases: the names must differ, and the counts checked at
    // the end have to start from nothing.
    for (const bool targetFirst : {true, false}) {
        SCOPED_TRACE(targetFirst ? "target cloned first" : "linking node cloned first");
        PDatabase* from = createTestDatabase(targetFirst ? "from1.vrdx" : "from2.vrdx");
        PDatabase* to = createTestDatabase(targetFirst ? "to1.vrdx" : "to2.vrdx");
        PFakeTexture* t = texture(from, "t");
        PFakeNode* a = node(from, "a");
        PFakeNode* b = node(from, "b");
        ASSERT_EQ(a->setLinkTo(b), PE_NO_ERROR);
        ASSERT_EQ(a->setTexture(t), PE_NO_ERROR);

        PSceneCloner cloner(from, to);
        PFakeNode* bCopy = targetFirst ? clone(b, to, &cloner) : nullptr;
        PFakeNode* aCopy = clone(a, to, &cloner);
        if (!targetFirst) {
            bCopy = clone(b, to, &cloner);
        }
        ASSERT_NE(aCopy, nullptr);
        ASSERT_NE(bCopy, nullptr);
        // The link is null at this point in both orders, even when b's clone exists already. A
        // clone's node links must not be relied on before run.
        EXPECT_EQ(aCopy->link, nullptr) << "node links wait for run";
        EXPECT_EQ(aCopy->texture, t) << "texture links are shared at once";
        EXPECT_EQ(aCopy->fixupCount, 0u);

        ASSERT_EQ(cloner.run(), PE_NO_ERROR);
        EXPECT_EQ(aCopy->link, bCopy);
        EXPECT_EQ(countObjects(to), 2u) << "b is cloned once";
        EXPECT_EQ(aCopy->fixupCount, 1u);
        EXPECT_EQ(bCopy->fixupCount, 1u);
        EXPECT_EQ(from->getReferenceCount(), 1u) << "only the texture link crosses";
        EXPECT_EQ(to->getReferenceCount(), 0u);
    }
}

// a and b both link to c, and c to d: run clones c once for both, and d because c's clone links to it.
TEST_F(CloneTest, LinksToOneNodeShareOneCloneAndClonedTargetsBringTheirOwnTargets) {
    PFakeNode* a = node(source, "a");
    PFakeNode* b = node(source, "b");
    PFakeNode* c = node(source, "c");
    PFakeNode* d = node(source, "d");
    ASSERT_EQ(a->setLinkTo(c), PE_NO_ERROR);
    ASSERT_EQ(b->setLinkTo(c), PE_NO_ERROR);
    ASSERT_EQ(c->setLinkTo(d), PE_NO_ERROR);
    // A link from a to itself, as user data. It must become the copy's link to itself and not lead
    // back into source, where it would also leave a reference.
    ASSERT_EQ(a->addUserData(a, PLinkHandler::getDefault()), PE_NO_ERROR);

    PSceneCloner cloner(source, target);
    PFakeNode* aCopy = clone(a, target, &cloner);
    PFakeNode* bCopy = clone(b, target, &cloner);
    // Only a and b were cloned by hand. Run must also follow links that appear while it works: it
    // makes c for a's link, and c's link then brings in d.
    ASSERT_EQ(cloner.run(), PE_NO_ERROR);

    ASSERT_NE(aCopy->link, nullptr);
    EXPECT_EQ(aCopy->link, bCopy->link);
    EXPECT_EQ(aCopy->link->getDatabase(), target);
    EXPECT_STREQ(aCopy->link->getID(), "c");
    ASSERT_NE(aCopy->link->link, nullptr);
    EXPECT_EQ(aCopy->link->link->getDatabase(), target);
    EXPECT_STREQ(aCopy->link->link->getID(), "d");
    EXPECT_EQ(aCopy->getFirstUserData(), aCopy) << "a link to itself follows its own clone";
    // The clones of a, b, c and d. A second clone of c for b's link would make it 5.
    EXPECT_EQ(countObjects(target), 4u);
    EXPECT_EQ(source->getReferenceCount(), 0u);
    EXPECT_EQ(target->countDependencies(), 0u);
    EXPECT_EQ(cloner.findClone(c), aCopy->link);
}

// The cloner copies only nodes of its source database. A node in a third database stays the shared
// target of a and of its copy, so nothing is added to that database and target comes to depend on
// it.
TEST_F(CloneTest, NodesOutsideTheSourceDatabaseAreShared) {
    PDatabase* other = createTestDatabase("other.vrdx");
    PFakeNode* outside = node(other, "x");
    PFakeNode* a = node(source, "a");
    ASSERT_EQ(a->setLinkTo(outside), PE_NO_ERROR);

    PSceneCloner cloner(source, target);
    PFakeNode* aCopy = clone(a, target, &cloner);
    ASSERT_EQ(cloner.run(), PE_NO_ERROR);
    EXPECT_EQ(aCopy->link, outside);
    EXPECT_EQ(countObjects(other), 1u);
    EXPECT_EQ(other->getReferenceCount(), 2u) << "from the source and from the target";
    EXPECT_EQ(dependenciesOf(target), std::vector<PDatabaseKey>{other->getId()});
}

// Children are owned objects: the parent's copy clones them through the cloner, which hands out the
// clone it made already, so a link into the hierarchy lands on the child that hangs under the new parent.
TEST_F(CloneTest, OwnedChildrenAreClonedWithTheirParentAndLinksToThemFollow) {
    PFakeNode* parent = node(source, "parent");
    PFakeNode* first = node(source, "first");
    PFakeNode* second = node(source, "second");
    // Added in this order, so second is reached as firstChild->nextSibling below.
    parent->addChild(first);
    parent->addChild(second);
    PFakeNode* a = node(source, "a");
    ASSERT_EQ(a->setLinkTo(second), PE_NO_ERROR);
    ASSERT_EQ(first->setLinkTo(parent), PE_NO_ERROR);

    PSceneCloner cloner(source, target);
    // a is cloned before the hierarchy, so its link to second is queued while second has no clone.
    // It must still land on the child that is made when parent is cloned.
    PFakeNode* aCopy = clone(a, target, &cloner);
    PFakeNode* parentCopy = clone(parent, target, &cloner);
    ASSERT_EQ(cloner.run(), PE_NO_ERROR);

    ASSERT_NE(parentCopy->firstChild, nullptr);
    PFakeNode* secondCopy = parentCopy->firstChild->nextSibling;
    ASSERT_NE(secondCopy, nullptr);
    EXPECT_STREQ(secondCopy->getID(), "second");
    EXPECT_EQ(secondCopy->getParentObject(), parentCopy);
    EXPECT_EQ(aCopy->link, secondCopy);
    EXPECT_EQ(parentCopy->firstChild->link, parentCopy);
    // The clones of a, parent, first and second. Had the link and the parent's child list each
    // made a copy of second, there would be 5.
    EXPECT_EQ(countObjects(target), 4u);
    PResult result = PE_UNKNOWN_ERROR;
    EXPECT_EQ(cloner.cloneObject(second, target, &result), secondCopy) << "the clone map answers first";
    EXPECT_EQ(result, PE_NO_ERROR);
}

// With no node link queued, run must still run the fix-ups of the clones made before it. A further
// call runs them once more, so a fix-up has to bear repetition: the count goes from 1 to 2 and the
// texture stays set.
TEST_F(CloneTest, RunWithAnEmptyQueueRunsTheFixupsOfTheClonesSoFar) {
    PFakeTexture* t = texture(source, "t");
    PFakeNode* n = node(source, "n");
    ASSERT_EQ(n->setTexture(t), PE_NO_ERROR);
    PSceneCloner cloner(source, target);
    PFakeNode* copy = clone(n, target, &cloner);
    ASSERT_EQ(cloner.run(), PE_NO_ERROR);
    EXPECT_EQ(copy->fixupCount, 1u);
    ASSERT_EQ(cloner.run(), PE_NO_ERROR);
    EXPECT_EQ(copy->fixupCount, 2u) << "fix-ups may run again";
    EXPECT_EQ(copy->texture, t);
}

// With a null handler the new database gets its own copies of the objects, but the copies' links
// still lead to the originals in source. Nodes are reached by walking the scenes, other objects
// directly.
TEST_F(CloneTest, AWholeDatabaseCloneWithoutClonerSharesLinksAndClonesNodesThroughTheScenes) {
    PFakeTexture* t = texture(source, "t");
    PFakeRoot* root = source->createObject<PFakeRoot>("root", nullptr);
    PFakeNode* child = node(source, "child");
    // In no scene and under no parent, so the clone does not reach it.
    node(source, "loose");
    root->addChild(child);
    ASSERT_EQ(root->setLinkTo(child), PE_NO_ERROR);
    ASSERT_EQ(child->setTexture(t), PE_NO_ERROR);
    ASSERT_EQ(source->addScene(root), PE_NO_ERROR);
    make(source, "plain");

    PResult result = PE_UNKNOWN_ERROR;
    const PDatabaseKey key = source->clone(nullptr, "copy.vrdx", "file:copies", &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    // clone returns a key, 0 on failure, so the new database has to be looked up by it.
    PDatabase* copy = PLinkResolver::findDatabase(key);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getName(), "copy.vrdx");
    EXPECT_STREQ(copy->getBasePath(), "file:copies");
    EXPECT_TRUE(copy->isLoaded());

    PFakeTexture* tCopy = static_cast<PFakeTexture*>(copy->findObject("t"));
    ASSERT_NE(tCopy, nullptr);
    EXPECT_EQ(tCopy->fixupCount, 2u) << "once at the clone, once for the whole database";
    EXPECT_NE(copy->findObject("plain"), nullptr);
    EXPECT_EQ(copy->findObject("loose"), nullptr) << "nodes come only through the scenes";
    ASSERT_NE(copy->getFirstScene(), nullptr);
    PFakeRoot* rootCopy = static_cast<PFakeRoot*>(copy->getFirstScene()->root);
    EXPECT_EQ(rootCopy->getDatabase(), copy);
    ASSERT_NE(rootCopy->firstChild, nullptr);
    EXPECT_EQ(rootCopy->firstChild->getDatabase(), copy);
    EXPECT_EQ(countObjects(copy, &PFakeNode::staticType), 2u) << "the child is cloned once, under its root";
    EXPECT_EQ(rootCopy->link, child) << "without a cloner every link is shared";
    // The copy has a texture of its own in tCopy, yet the child's link still leads to source's t,
    // which is why the copy depends on source.
    EXPECT_EQ(rootCopy->firstChild->texture, t);
    EXPECT_EQ(dependenciesOf(copy), std::vector<PDatabaseKey>{source->getId()});
}

// With a cloner the link from root to child must stay inside the copy, while the texture link is
// still shared with source.
TEST_F(CloneTest, AWholeDatabaseCloneWithSceneClonerKeepsTheHierarchyInside) {
    PFakeTexture* t = texture(source, "t");
    PFakeRoot* root = source->createObject<PFakeRoot>("root", nullptr);
    PFakeNode* child = node(source, "child");
    root->addChild(child);
    ASSERT_EQ(root->setLinkTo(child), PE_NO_ERROR);
    ASSERT_EQ(child->setTexture(t), PE_NO_ERROR);
    ASSERT_EQ(source->addScene(root), PE_NO_ERROR);

    // Built for target, but the whole-database clone points it at the database it creates, and run
    // then works on that one.
    PSceneCloner cloner(source, target);
    PResult result = PE_UNKNOWN_ERROR;
    const PDatabaseKey key = source->clone(&cloner, "copy.vrdx", "file:copies", &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    PDatabase* copy = PLinkResolver::findDatabase(key);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(cloner.getTargetDatabase(), copy);
    ASSERT_EQ(cloner.run(), PE_NO_ERROR);

    PFakeRoot* rootCopy = static_cast<PFakeRoot*>(copy->getFirstScene()->root);
    ASSERT_NE(rootCopy->firstChild, nullptr);
    EXPECT_EQ(rootCopy->link, rootCopy->firstChild);
    EXPECT_EQ(rootCopy->firstChild->texture, t) << "textures are shared";
    EXPECT_EQ(rootCopy->fixupCount, 1u) << "the cloner runs the fix-ups";
    EXPECT_NE(copy->findObject("t"), nullptr);
}

// A refused or failed clone returns key 0 and leaves the reason in result. One that fails midway
// must leave behind neither a database nor an entry in the cloner.
TEST_F(CloneTest, AWholeDatabaseCloneRefusesBadNamesAndDropsItsWorkWhenAnObjectCannotBeCloned) {
    PResult result = PE_UNKNOWN_ERROR;
    EXPECT_EQ(source->clone(nullptr, nullptr, "file:x", &result), 0u);
    EXPECT_EQ(result, PE_NULL_POINTER);
    EXPECT_EQ(source->clone(nullptr, "copy.vrdx", nullptr, &result), 0u);
    EXPECT_EQ(result, PE_NULL_POINTER);
    // The fixture's own target bears this name already.
    EXPECT_EQ(source->clone(nullptr, "target.vrdx", "file:x", &result), 0u);
    EXPECT_EQ(result, PE_DUPLICATE_NAME);

    // The texture is cloned first and queues the link of its user datum to the node; then the object
    // without create function fails the clone, and the new database goes with the texture's clone.
    PFakeTexture* t = texture(source, "t");
    PFakeNode* n = node(source, "n");
    ASSERT_EQ(t->addUserData(n, PLinkHandler::getDefault()), PE_NO_ERROR);
    makeUncloneable(source, "u");
    // Counted just before the failing clone, so an equal count afterwards means the half-built
    // database is gone.
    const uint32_t databases = PDatabase::getDatabaseCount();

    PSceneCloner cloner(source, target);
    EXPECT_EQ(source->clone(&cloner, "copy.vrdx", "file:copies", &result), 0u);
    EXPECT_EQ(result, PE_INVALID_VALUE);
    EXPECT_EQ(PDatabase::getDatabaseCount(), databases) << "the new database was deleted";
    // The entry must go with the deleted database. Otherwise findClone would return a dangling
    // pointer, and run would work on a link inside a deleted object.
    EXPECT_EQ(cloner.findClone(t), nullptr);
    EXPECT_EQ(cloner.run(), PE_NO_ERROR) << "nothing of the deleted database is left to link";
}

} // namespace VRDX::Testing

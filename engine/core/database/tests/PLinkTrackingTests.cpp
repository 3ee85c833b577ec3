#include <vector>

#include "engine/core/database/tests/CloneTestTypes.h"
#include "engine/core/database/tests/DatabaseTest.h"
#include "engine/core/types/PEngineSettings.h"

namespace VRDX::Testing {

// Loading steps on this thread until nothing is pending; the number of failed steps.
static int resolvePending() {
    int failures = 0;
    while (PLinkRequestBase* request = PLinkResolver::takePendingRequest(true)) {
        failures += PLinkResolver::resolveTakenRequest(request) != PE_NO_ERROR ? 1 : 0;
    }
    return failures;
}

static uint32_t linksTo(const PObject* object) {
    uint32_t count = 0xffffffffu;
    EXPECT_EQ(PLinkResolver::countLinksToObject(&count, object), PE_NO_ERROR);
    return count;
}

static std::vector<PDatabaseKey> referencesOf(const PDatabase* database) {
    std::vector<PDatabaseKey> ids(database->countReferences());
    (void)database->getReferences(ids.data(), (uint32_t)ids.size());
    return ids;
}

static std::vector<PDatabaseKey> dependenciesOf(const PDatabase* database) {
    std::vector<PDatabaseKey> ids(database->countDependencies());
    (void)database->getDependencies(ids.data(), (uint32_t)ids.size());
    return ids;
}

// A loaded database "tex.vrdx" with one object t1, "tex2.vrdx" with t2, and "scene.vrdx" whose a links to t1
// by its link and by a user datum, and whose b links to t1 and (by a user datum) to a.
class TrackingTest : public DatabaseTest {
protected:
    void load() {
        tex = createTestDatabase("tex.vrdx");
        tex2 = createTestDatabase("tex2.vrdx");
        scene = createTestDatabase("scene.vrdx");
        PTestCodec texCodec(tex);
        texCodec.element("TESTOBJECT").text(PObject::attributeId, "t1").end();
        ASSERT_EQ(loadFromCodec(tex, texCodec), PE_NO_ERROR);
        PTestCodec tex2Codec(tex2);
        tex2Codec.element("TESTOBJECT").text(PObject::attributeId, "t2").end();
        ASSERT_EQ(loadFromCodec(tex2, tex2Codec), PE_NO_ERROR);

        PTestCodec codec(scene);
        codec.element("TESTOBJECT")
            .text(PObject::attributeId, "a")
            .text(PTestObject::attributeLink, "tex.vrdx#t1");
        codec.element("USERDATA").text(PObject::attributeObject, "tex.vrdx#t1").end();
        codec.end();
        codec.element("TESTOBJECT")
            .text(PObject::attributeId, "b")
            .text(PTestObject::attributeLink, "tex.vrdx#t1");
        codec.element("USERDATA").text(PObject::attributeObject, "#a").end();
        codec.end();
        ASSERT_EQ(loadFromCodec(scene, codec), PE_NO_ERROR);
        ASSERT_EQ(resolvePending(), 0);

        t1 = static_cast<PTestObject*>(tex->findObject("t1"));
        t2 = static_cast<PTestObject*>(tex2->findObject("t2"));
        a = static_cast<PTestObject*>(scene->findObject("a"));
        b = static_cast<PTestObject*>(scene->findObject("b"));
        ASSERT_TRUE(t1 != nullptr && t2 != nullptr && a != nullptr && b != nullptr);
        ASSERT_EQ(a->link, t1);
        ASSERT_EQ(b->getFirstUserData(), a);
    }

    PDatabase* tex = nullptr;
    PDatabase* tex2 = nullptr;
    PDatabase* scene = nullptr;
    PTestObject* t1 = nullptr;
    PTestObject* t2 = nullptr;
    PTestObject* a = nullptr;
    PTestObject* b = nullptr;
};

TEST_F(TrackingTest, WithTrackingOffEveryOperationThatNeedsAllLinksRefuses) {
    load();
    uint32_t count = 0;
    EXPECT_EQ(PLinkResolver::countLinksToObject(&count, t1), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(PLinkResolver::retargetLinks(t1, t2), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(PLinkResolver::moveObject(a, tex2), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(a->link, t1) << "nothing changed";
    EXPECT_EQ(a->getDatabase(), scene);
    EXPECT_EQ(PLinkResolver::releaseLinksToObject(t1), PE_NOT_FOUND) << "no records to release";
    EXPECT_EQ(a->link, t1);
}

TEST_F(TrackingTest, RetargetingMovesEveryLinkAndTheDatabaseBookkeepingWithIt) {
    PLinkResolver::setLinkTracking(true);
    load();
    EXPECT_TRUE(PLinkResolver::isTrackingComplete());
    EXPECT_EQ(linksTo(t1), 3u) << "two links of a, one of b";
    EXPECT_EQ(linksTo(a), 1u) << "the local link is recorded too";
    EXPECT_EQ(linksTo(t2), 0u);
    EXPECT_EQ(tex->getReferenceCount(), 3u);
    EXPECT_EQ(dependenciesOf(scene), std::vector<PDatabaseKey>{tex->getId()});

    ASSERT_EQ(PLinkResolver::retargetLinks(t1, t2), PE_NO_ERROR);
    EXPECT_EQ(linksTo(t1), 0u);
    EXPECT_EQ(linksTo(t2), 3u);
    EXPECT_EQ(a->link, t2);
    EXPECT_EQ(a->getFirstUserData(), t2);
    EXPECT_EQ(b->link, t2);
    EXPECT_EQ(tex->getReferenceCount(), 0u);
    EXPECT_EQ(tex2->getReferenceCount(), 3u);
    EXPECT_EQ(referencesOf(tex2), std::vector<PDatabaseKey>{scene->getId()});
    EXPECT_EQ(dependenciesOf(scene), std::vector<PDatabaseKey>{tex2->getId()});
    EXPECT_EQ(PLinkResolver::deleteDatabase(tex->getId()), PE_NO_ERROR) << "nothing links into tex any more";

    ASSERT_EQ(PLinkResolver::retargetLinks(t2, a), PE_NO_ERROR) << "back into the scene itself";
    EXPECT_EQ(linksTo(a), 4u);
    EXPECT_EQ(tex2->getReferenceCount(), 0u);
    EXPECT_EQ(scene->countDependencies(), 0u);
    EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(b, &b->link), PE_NO_ERROR) << "the record moved along";
    EXPECT_EQ(linksTo(a), 3u);
}

TEST_F(TrackingTest, SwitchingTrackingOffWithRecordsMakesTheCountsRefuseForGood) {
    PLinkResolver::setLinkTracking(true);
    load();
    PLinkResolver::setLinkTracking(false);
    EXPECT_FALSE(PLinkResolver::isTrackingComplete());
    PLinkResolver::setLinkTracking(true);
    uint32_t count = 0;
    EXPECT_EQ(PLinkResolver::countLinksToObject(&count, t1), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(PLinkResolver::releaseLinksToObject(t1), PE_NOT_FOUND) << "the records went";
}

TEST_F(TrackingTest, ReleasingEveryLinkToAnObjectClearsTheMembersAndTheirBookkeeping) {
    PLinkResolver::setLinkTracking(true);
    load();
    PTestObject* local = make(tex, "local");
    ASSERT_EQ(local->setLinkTo(t1), PE_NO_ERROR);
    EXPECT_EQ(linksTo(t1), 4u);

    EXPECT_EQ(PLinkResolver::releaseLinksToObject(t1), PE_NO_ERROR);
    EXPECT_EQ(a->link, nullptr);
    EXPECT_EQ(a->getFirstUserData(), nullptr);
    EXPECT_EQ(b->link, nullptr);
    EXPECT_EQ(local->link, nullptr);
    EXPECT_EQ(linksTo(t1), 0u);
    EXPECT_EQ(tex->getReferenceCount(), 0u);
    EXPECT_EQ(scene->countDependencies(), 0u);
    EXPECT_EQ(PLinkResolver::releaseLinksToObject(t1), PE_NOT_FOUND);
    EXPECT_EQ(linksTo(a), 1u) << "other links are left alone";
}

TEST_F(TrackingTest, MovingWithInstancePoolsRefusesAndChangesNothing) {
    PLinkResolver::setLinkTracking(true);
    load();
    EXPECT_EQ(PLinkResolver::moveObject(a, tex2), PE_UNSUPPORTED);
    EXPECT_EQ(a->getDatabase(), scene);
    EXPECT_EQ(scene->findObject("a"), a);
    EXPECT_EQ(tex2->findObject("a"), nullptr);
    EXPECT_EQ(tex->getReferenceCount(), 3u);
}

// Instances from the heap (no per-type pools), tracking on from the start.
class MoveTest : public DatabaseTest {
protected:
    void SetUp() override {
        setRetainMode(true);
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

    PDatabase* source = nullptr;
    PDatabase* destination = nullptr;
    PDatabase* textures = nullptr;
};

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

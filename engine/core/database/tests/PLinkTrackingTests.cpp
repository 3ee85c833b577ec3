/*
 * Checks the records that PLinkResolver keeps of who links to an object, and the operations that
 * depend on them: counting, retargeting, releasing and moving. The fixture builds three small
 * databases from codec text, and the tests compare three views of the same links: the member
 * pointers, the records per object, and the reference counts and dependency lists per database.
 * Tracking is off unless a test switches it on, and it has to be on before load() makes the links,
 * because a link made without it has no record.
 */
#include <vector>

#include "engine/core/database/tests/CloneTestTypes.h"
#include "engine/core/database/tests/DatabaseTest.h"
#include "engine/core/database/tests/LinkBookkeeping.h"
#include "engine/core/types/PElementType.h"

namespace VRDX::Testing {

namespace {

// A loaded database "tex.vrdx" with one object t1, "tex2.vrdx" with t2, and "scene.vrdx" whose a links to t1
// by its link and by a user datum, and whose b links to t1 and (by a user datum) to a.
class TrackingTest : public DatabaseTest {
protected:
    // Called from each test body rather than from SetUp, so that a test can choose the tracking
    // state first.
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
        // This end() closes only the user datum; the one after it closes the object.
        codec.element("USERDATA").text(PObject::attributeObject, "tex.vrdx#t1").end();
        codec.end();
        codec.element("TESTOBJECT")
            .text(PObject::attributeId, "b")
            .text(PTestObject::attributeLink, "tex.vrdx#t1");
        // With no file name before the '#', the link stays inside the scene, so it is recorded for
        // a but adds no dependency.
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

    // Null until load() has run.
    PDatabase* tex = nullptr;
    PDatabase* tex2 = nullptr;
    PDatabase* scene = nullptr;
    PTestObject* t1 = nullptr;
    PTestObject* t2 = nullptr;
    PTestObject* a = nullptr;
    PTestObject* b = nullptr;
};

} // namespace

TEST_F(TrackingTest, WithTrackingOffEveryOperationThatNeedsAllLinksRefuses) {
    load();
    uint32_t count = 0;
    EXPECT_EQ(PLinkResolver::countLinksToObject(&count, t1), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(PLinkResolver::retargetLinks(t1, t2), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(PLinkResolver::moveObject(a, tex2), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(a->link, t1) << "nothing changed";
    EXPECT_EQ(a->getDatabase(), scene);
    // Releasing works from whatever records there are, so with none it answers "not found" where
    // the calls above refuse, and a->link stays set.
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
    // The reference count goes up once per link from another database, while the dependency list
    // names tex once for all three.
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
    // t1 is not used past this point.
    EXPECT_EQ(PLinkResolver::deleteDatabase(tex->getId()), PE_NO_ERROR) << "nothing links into tex any more";

    ASSERT_EQ(PLinkResolver::retargetLinks(t2, a), PE_NO_ERROR) << "back into the scene itself";
    // The three retargeted links join b's user datum: 3 + 1 = 4. All now stay within the scene,
    // and a->link points at a itself, so neither a reference to tex2 nor a dependency remains.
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
    // Switching on again does not rebuild the dropped records. The three links to t1 still exist,
    // so the count refuses rather than answer 0.
    PLinkResolver::setLinkTracking(true);
    uint32_t count = 0;
    EXPECT_EQ(PLinkResolver::countLinksToObject(&count, t1), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(PLinkResolver::releaseLinksToObject(t1), PE_NOT_FOUND) << "the records went";
}

TEST_F(TrackingTest, ReleasingEveryLinkToAnObjectClearsTheMembersAndTheirBookkeeping) {
    PLinkResolver::setLinkTracking(true);
    load();
    // Lives in the same database as t1, so its link makes a fourth record but no reference between
    // databases.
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
    // This is b's user datum, which points at a and not at t1.
    EXPECT_EQ(linksTo(a), 1u) << "other links are left alone";
}

TEST_F(TrackingTest, MovingWithInstancePoolsRefusesAndChangesNothing) {
    ASSERT_TRUE(PElementType::arePoolsEnabled())
        << "a test before this one built the type tables in retain mode, which switches the pools off for good";
    PLinkResolver::setLinkTracking(true);
    load();
    // Tracking is complete here, so the refusal comes from the pools and has a different code from
    // the one given with tracking off.
    EXPECT_EQ(PLinkResolver::moveObject(a, tex2), PE_UNSUPPORTED);
    EXPECT_EQ(a->getDatabase(), scene);
    EXPECT_EQ(scene->findObject("a"), a);
    EXPECT_EQ(tex2->findObject("a"), nullptr);
    // Still 3, so a's two links into tex were not taken out of the count before the refusal.
    EXPECT_EQ(tex->getReferenceCount(), 3u);
}

} // namespace VRDX::Testing

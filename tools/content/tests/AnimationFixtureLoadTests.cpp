/*
 * Loads the animation fixture from its compressed binary file and from its XML file and checks
 * that both give the same objects, with links resolved and derived tables built. Equality is
 * judged on text: each object is saved through a logging codec and the logs are compared id by id.
 * The same comparison serves the round trips, where a loaded scene is saved in either format, read
 * back from memory and held against its source. The last test does nothing but write seed files,
 * and only on request.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationEventList.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationSlotFilter.h"
#include "engine/core/database/PLinkResolver.h"
#include "testing/SeedCorpus.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestCodec.h"
#include "testing/database/SceneFiles.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

// Order matters: the tests take index 0 as the binary file and index 1 as the XML one.
const char* const ANIMATION_FILES[] = {"scenes/animation.vrdx.gz", "scenes/xml/animation.vrdx"};

class AnimationFixtureLoad : public ContentLoadTest {
protected:
    // Content is compared through what the object saves, so a member that saveElement does not
    // write goes unnoticed here. A failed save is reported, and whatever was logged up to then is
    // still returned.
    static std::string saved(const PObject* object) {
        PTestCodec writer(object->getDatabase());
        EXPECT_EQ(object->saveElement(&writer), PE_NO_ERROR);
        return writer.log;
    }

    // The same objects with the same content, links written as texts.
    static void expectSameContent(PDatabase* a, PDatabase* b) {
        // Objects are matched by id and not by position, so the two databases may hold them in
        // different orders.
        for (PDatabase::TypeIterator it = a->beginObjects(); it.get() != nullptr; it.next()) {
            const PObject* other = b->findObject(it.get()->getID());
            // ASSERT leaves only this helper; the test that called it carries on after the
            // failure.
            ASSERT_NE(other, nullptr) << it.get()->getID();
            EXPECT_EQ(saved(other), saved(it.get()));
        }
        // The walk above shows only that everything in a is also in b. The counts catch an object
        // that b holds in addition.
        EXPECT_EQ(countObjects(a), countObjects(b));
    }
};

} // namespace

TEST_F(AnimationFixtureLoad, BothFilesHoldTheSameNetworkAndItsFixupsRan) {
    PDatabase* binary = loadScene(ANIMATION_FILES[0]);
    PDatabase* xml = loadScene(ANIMATION_FILES[1]);
    ASSERT_NE(binary, nullptr);
    ASSERT_NE(xml, nullptr);
    expectSameContent(binary, xml);
    EXPECT_EQ(countObjects(xml), 29u);

    for (PDatabase* database : {binary, xml}) {
        SCOPED_TRACE(database->getName());
        const PAnimationEventList* footsteps = find<PAnimationEventList>(database, "footsteps");
        ASSERT_NE(footsteps, nullptr);
        ASSERT_EQ(footsteps->getEventCount(), 4u);
        // Two events share the time 1.0, with ids 2 and 3, so their order among equal times is
        // checked too. Id 1 comes twice, which shows that an event's id need not be unique in its
        // list.
        const float times[4] = {0.25f, 1.0f, 1.0f, 1.75f};
        const int32_t ids[4] = {1, 2, 3, 1};
        for (uint32_t i = 0; i < 4; i++) {
            EXPECT_EQ(footsteps->getEvent(i)->time, times[i]);
            EXPECT_EQ(footsteps->getEvent(i)->id, ids[i]);
        }
        const PAnimationChannel* hip = find<PAnimationChannel>(database, "hip");
        const PAnimationChannel* sway = find<PAnimationChannel>(database, "hipSway");
        ASSERT_NE(hip, nullptr);
        ASSERT_NE(sway, nullptr);
        // The channels must share one time block after loading, from either format.
        EXPECT_EQ(hip->getTimeBlock(), sway->getTimeBlock());
        float value[4];
        ASSERT_EQ(sway->evaluate(1.5f, value), PE_NO_ERROR);
        EXPECT_FLOAT_EQ(value[0], 0.0f);

        const PAnimation* walk = find<PAnimation>(database, "walk");
        ASSERT_NE(walk, nullptr);
        EXPECT_EQ(walk->getConstantChannelCount(), 2u);
        float start = 0;
        float end = 0;
        EXPECT_EQ(walk->getConstantChannelTimeRange(&start, &end), PE_NO_ERROR);
        EXPECT_EQ(end, 2.0f);

        const PAnimationSet* moves = find<PAnimationSet>(database, "moves");
        ASSERT_NE(moves, nullptr);
        EXPECT_EQ(moves->getSlotCount(), 7u) << "built by the set's fix-up";
        const PAnimationSlotFilter* upper = find<PAnimationSlotFilter>(database, "upper");
        ASSERT_NE(upper, nullptr);
        // A filter names its blocked slots by index into the set's slot table, so the count is
        // asserted before the first index is read and followed into moves.
        ASSERT_EQ(upper->getBlockedSlotCount(), 1u);
        const PAnimationSlot& blocked = moves->getSlots()[upper->getBlockedSlots()[0]];
        EXPECT_TRUE(blocked.hasKeyTypeId(KEY_TYPE_TRANSLATION));
        EXPECT_STREQ(moves->getTargetName(blocked.targetIndex), "hip");
        const PAnimationWeightedBlenderController* mix =
            find<PAnimationWeightedBlenderController>(database, "mix");
        ASSERT_NE(mix, nullptr);
        // The link must lead to the very object that the database finds under that id.
        EXPECT_EQ(mix->getInput(2), database->findObject("blinker"));
        EXPECT_EQ(mix->getWeight(0), 0.5f);
    }
}

TEST_F(AnimationFixtureLoad, SavedInEitherFormatItReloadsEqual) {
    for (const char* file : ANIMATION_FILES) {
        PDatabase* loaded = loadScene(file);
        ASSERT_NE(loaded, nullptr) << file;
        // Two files times two formats make four round trips, among them binary to XML and XML to
        // binary.
        for (bool binary : {true, false}) {
            SCOPED_TRACE(std::string(file) + (binary ? " as binary" : " as XML"));
            std::string bytes;
            ASSERT_EQ(saveToBytes(loaded, binary, &bytes), PE_NO_ERROR);
            PDatabase* again = reloadBytes(binary ? "again.vrdx" : "again.xml.vrdx", bytes);
            ASSERT_NE(again, nullptr);
            expectSameContent(loaded, again);
            EXPECT_EQ(find<PAnimationSlotFilter>(again, "upper")->getBlockedSlotCount(), 1u);
            // The copy is deleted before the next format is tried, while the loaded original stays
            // as the source of both saves.
            EXPECT_EQ(PLinkResolver::deleteDatabase(again->getId()), PE_NO_ERROR);
        }
    }
}

// With VRDX_SEED_CORPUS set, writes the fixture as seeds into that folder: "animation-fixture" (the
// binary file, uncompressed) for the binary scene fuzzer, "animation-fixture.xml" (the XML file) and
// "animation-link-to-wrong-type" (a set that names a channel as its animation) for the XML one.
TEST_F(AnimationFixtureLoad, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    PDatabase* binary = loadScene(ANIMATION_FILES[0]);
    ASSERT_NE(binary, nullptr);
    std::string uncompressed;
    // The file on disk is gzip data, so the seed is saved anew from the loaded objects instead of
    // being copied.
    ASSERT_EQ(saveToBytes(binary, true, &uncompressed), PE_NO_ERROR);
    const std::string text = fileBytes(ANIMATION_FILES[1]);
    std::string wrong = text;
    const std::string reference = "animation=\"#walk\"";
    const size_t at = wrong.find(reference);
    // If the fixture's walk animation were renamed, find would give npos and replace would throw;
    // the assertion stops the test first with a readable failure.
    ASSERT_NE(at, std::string::npos);
    // Only this one reference changes. The id "hip" exists, so the link finds an object, but a
    // channel where an animation is expected.
    wrong.replace(at, reference.size(), "animation=\"#hip\"");
    writeSeeds(folder, {{"animation-fixture", uncompressed},
                        {"animation-fixture.xml", text},
                        {"animation-link-to-wrong-type", wrong}});
}

} // namespace VRDX::Testing

/*
 * Checks that a one-shot clock and the network clock above it survive loading, saving and
 * reloading in both scene formats. Objects are compared by the log each one writes when saved
 * through a test codec, so two databases can be matched without listing fields. The clock's type
 * belongs to the game and has to be registered before the engine starts. The tests also move the
 * global time, which is shared state and is put back to zero on teardown.
 */
#include <cstdlib>
#include <string>

#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkResolver.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"
#include "testing/SeedCorpus.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestCodec.h"
#include "testing/database/SceneFiles.h"
#include "tools/content/OneShotScene.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

const char* const ONESHOT_FILES[] = {"scenes/oneshot.vrdx.gz", "scenes/xml/oneshot.vrdx"};

// The engine started with the game's clock type, as the program starts it.
class OneShotSceneLoad : public ContentLoadTest {
protected:
    // The registration hook is set before the base SetUp, because the type has to be known by the
    // time the engine comes up and scenes are loaded.
    void SetUp() override {
        engine.setProgramTypes(cTimeIntervalControllerOneShot::RegisterType);
        ContentLoadTest::SetUp();
    }
    // Global time outlives a single test, so it is reset here to keep the 3 seconds set below from
    // reaching the next one.
    void TearDown() override {
        PTimeController::setGlobalTime(0.0f);
        ContentLoadTest::TearDown();
    }

    // Returns what the object writes as text, which makes two objects comparable with a plain
    // string comparison and a readable difference on failure.
    static std::string saved(const PObject* object) {
        PTestCodec writer(object->getDatabase());
        EXPECT_EQ(object->saveElement(&writer), PE_NO_ERROR);
        return writer.log;
    }

    // The same two objects, saving the same elements.
    static void expectSameContent(PDatabase* a, PDatabase* b) {
        // The null assertions leave only this helper, not the calling test, so callers go on after
        // a failure here.
        for (const char* id : {"NetworkClock", "OneShot"}) {
            const PObject* first = a->findObject(id);
            const PObject* second = b->findObject(id);
            ASSERT_NE(first, nullptr) << id;
            ASSERT_NE(second, nullptr) << id;
            EXPECT_EQ(saved(second), saved(first)) << id;
        }
        // The loop sees only two ids; the equal object count catches anything extra or lost
        // elsewhere in the databases.
        EXPECT_EQ(countObjects(a), countObjects(b));
    }
};

} // namespace

TEST_F(OneShotSceneLoad, BothFilesHoldTheClockUnderItsNetworkClock) {
    PDatabase* binary = loadScene(ONESHOT_FILES[0]);
    PDatabase* xml = loadScene(ONESHOT_FILES[1]);
    ASSERT_NE(binary, nullptr);
    ASSERT_NE(xml, nullptr);
    expectSameContent(binary, xml);
    for (PDatabase* database : {binary, xml}) {
        SCOPED_TRACE(database->getName());
        auto* clock = find<cTimeIntervalControllerOneShot>(database, "OneShot");
        auto* parent = find<PTimeScaleOffsetController>(database, "NetworkClock");
        ASSERT_NE(clock, nullptr);
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(clock->getParentController(), parent);
        EXPECT_EQ(clock->GetLocalBase(), Tools::OneShotScene::CLIP_START);
        EXPECT_EQ(clock->GetLocalRange(), Tools::OneShotScene::CLIP_LENGTH);
        // This must be read before Prime below, which switches the clock to one-shot.
        EXPECT_FALSE(clock->IsOneShot()) << "a loaded clock loops until a channel primes it";
        // The parent's time drives it: global 1 -> 1.75 on the network clock; a one-shot primed there stands
        // on the clip's last frame 3 s later.
        PTimeController::setGlobalTime(1.0f);
        // The clock takes its parent's time, not the global one: 1 becomes 1.75 through the
        // network clock's scale and offset. The second pass starts with global time still at 3,
        // hence the explicit set to 1 just before.
        EXPECT_EQ(clock->GetParentTime(), 1.75f);
        clock->Prime(true, clock->GetLocalBase(), clock->GetLocalRange());
        PTimeController::setGlobalTime(3.0f);
        // The one-shot stops at its end instead of wrapping round: with the base 1.5 and the range
        // 2.25 found in the XML below, the time stays at 3.75.
        EXPECT_EQ(clock->getTime(), Tools::OneShotScene::CLIP_START + Tools::OneShotScene::CLIP_LENGTH);
    }
    // The XML carries the link as a link and both floats under their own names.
    const std::string text = fileBytes(ONESHOT_FILES[1]);
    EXPECT_NE(text.find("<TIMEINTERVALCONTROLLERONESHOT"), std::string::npos) << text;
    // The leading # marks a reference to an object by id, so the parent is stored as a link and
    // not as a copy.
    EXPECT_NE(text.find("parentd=\"#NetworkClock\""), std::string::npos) << text;
    EXPECT_NE(text.find("localBased=\"1.500000000e+00\""), std::string::npos) << text;
    EXPECT_NE(text.find("localRanged=\"2.250000000e+00\""), std::string::npos) << text;
}

// Two source files times two output formats give four round trips, including the crossings from
// binary to XML and back.
TEST_F(OneShotSceneLoad, SavedInEitherFormatItReloadsEqual) {
    for (const char* file : ONESHOT_FILES) {
        PDatabase* loaded = loadScene(file);
        ASSERT_NE(loaded, nullptr) << file;
        for (bool binary : {true, false}) {
            SCOPED_TRACE(std::string(file) + (binary ? " as binary" : " as XML"));
            std::string bytes;
            ASSERT_EQ(saveToBytes(loaded, binary, &bytes), PE_NO_ERROR);
            // The name follows the format just written, ".vrdx" for binary and ".xml.vrdx" for
            // XML.
            PDatabase* again = reloadBytes(binary ? "again.vrdx" : "again.xml.vrdx", bytes);
            ASSERT_NE(again, nullptr);
            expectSameContent(loaded, again);
            // Both sides come from the reloaded database, so the link must resolve to the new
            // parent and not to the one in the source database, which is still loaded.
            EXPECT_EQ(castTo<cTimeIntervalControllerOneShot>(again->findObject("OneShot"))->getParentController(),
                      again->findObject("NetworkClock"));
            // The copy goes before the next format is tried, while the source database stays for
            // the second pass.
            EXPECT_EQ(PLinkResolver::deleteDatabase(again->getId()), PE_NO_ERROR);
        }
    }
}

// With VRDX_SEED_CORPUS set, writes the scene as seeds into that folder: "oneshot-controller" (the binary file,
// uncompressed) for the binary scene fuzzer, "oneshot-controller.xml" (the XML file) for the XML one.
TEST_F(OneShotSceneLoad, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    PDatabase* binary = loadScene(ONESHOT_FILES[0]);
    ASSERT_NE(binary, nullptr);
    std::string uncompressed;
    // The binary scene on disk is gzipped, so it is loaded and saved again to get plain bytes. The
    // XML file needs no such step and is used as it is.
    ASSERT_EQ(saveToBytes(binary, true, &uncompressed), PE_NO_ERROR);
    writeSeeds(folder, {{"oneshot-controller", uncompressed},
                        {"oneshot-controller.xml", fileBytes(ONESHOT_FILES[1])}});
}

} // namespace VRDX::Testing

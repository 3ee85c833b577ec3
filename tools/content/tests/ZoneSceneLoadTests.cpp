/*
 * Checks a scene of rooms and portals that is stored in two files, and turns those files into
 * fuzzer seeds on request. The fixture loads a file from the content folder and looks objects up
 * by id; a test then either reads the object graph directly or draws it through a recording
 * interface and compares the ids of what was bound. The two scene tests delete the database at the
 * end of a pass, so the second file is loaded after the first one is gone. The seed test reads the
 * files as raw bytes and loads nothing into the engine.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PPortalNode.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PRootNode.h"
#include "testing/SeedCorpus.h"
#include "testing/render/RecordingShader.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

// The order matters to WriteSeedCorpus, which picks the seed's name by whether the entry is the
// first one.
const char* const ZONE_FILES[] = {"scenes/zones.vrdx", "scenes/xml/zones.vrdx"};

class ZoneSceneLoad : public ContentLoadTest {
protected:
    // A failed load is recorded but does not end the test, so callers check the returned pointer
    // with ASSERT_NE before they use it.
    PDatabase* load(const char* file) {
        PDatabaseKey id = 0;
        EXPECT_EQ(loadDatabase((contentFolder() + "/" + file).c_str(), &id, false, true), PE_NO_ERROR);
        return PLinkResolver::findDatabase(id);
    }

    template <typename T> static T* find(PDatabase* database, const char* id) {
        T* object = castTo<T>(database->findObject(id));
        EXPECT_NE(object, nullptr) << id;
        return object;
    }

    // The render instances bound for drawing, by id.
    static std::set<std::string> drawn(const ShaderRecordingInterface& renderInterface) {
        std::set<std::string> ids;
        for (const std::string& event : renderInterface.events) {
            // With position 0, rfind can match at the start of the string alone, so this is a
            // prefix test. The prefix is 7 characters long: "bindRI rugTile" yields "rugTile".
            if (event.rfind("bindRI ", 0) == 0) {
                ids.insert(event.substr(7));
            }
        }
        return ids;
    }
};

} // namespace

// Both files hold the same rooms: the portals name their targets and each other, every render node owns its
// one tile instance.
TEST_F(ZoneSceneLoad, BothCodecsHoldTheSameRooms) {
    for (const char* file : ZONE_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = load(file);
        ASSERT_NE(database, nullptr);
        PNode* hall = find<PNode>(database, "hall");
        PNode* kitchen = find<PNode>(database, "kitchen");
        EXPECT_EQ(hall->getStopTraversal(), 1);
        const PPortalNode* hallDoor = find<PPortalNode>(database, "hallDoor");
        const PPortalNode* kitchenDoor = find<PPortalNode>(database, "kitchenDoor");
        EXPECT_EQ(hallDoor->getTarget(), kitchen);
        EXPECT_EQ(hallDoor->getOther(), kitchenDoor);
        EXPECT_EQ(kitchenDoor->getOther(), hallDoor);
        EXPECT_EQ(find<PVisiblePortalNode>(database, "window")->getTarget(), hall);
        for (const char* id : {"rug", "table", "shelf", "cups", "plates", "tree"}) {
            const PVisibleRenderNode* node = find<PVisibleRenderNode>(database, id);
            // Asserted rather than expected, because the lines below take the head of the list as
            // the node's one instance.
            ASSERT_EQ(node->getRenderInstanceCount(), 1u) << id;
            const PRenderInstance* instance = node->getRenderInstanceList();
            EXPECT_EQ(std::string(instance->getID()), std::string(id) + "Tile");
            EXPECT_EQ(instance->getParentObject(), node);
            EXPECT_EQ(instance->getRenderNode(), node);
            EXPECT_NE(instance->getShaderInstance(), nullptr);
        }
        EXPECT_EQ(find<PCompileNode>(database, "cupboard")->getNodeCount(), 3u);
        (void)PLinkResolver::deleteDatabase(database->getId());
    }
}

// Drawn from the hall, the hall and what its door shows of the kitchen; from outside both rooms, what stands
// outside and what the window shows of the hall.
TEST_F(ZoneSceneLoad, RoomsDrawThroughTheirPortals) {
    for (const char* file : ZONE_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = load(file);
        ASSERT_NE(database, nullptr);
        ShaderRecordingInterface renderInterface;
        ASSERT_EQ(Extra::renderDatabaseWithPortals(database->getId(), &renderInterface, 640, 480, 0xFFFFFFFFu,
                                                   nullptr, nullptr),
                  PE_NO_ERROR);
        // The sets must match exactly, so a portal that lets too much through (the shelf, say)
        // fails the test just as one that hides the table does.
        EXPECT_EQ(drawn(renderInterface), (std::set<std::string>{"rugTile", "tableTile"}));

        PCameraNode* camera = find<PCameraNode>(database, "camera");
        PTransform3 outside = PTransform3::identity();
        outside.setTranslation(-3.0f, 1.5f, 50.0f);
        camera->setLocalMatrix(PMatrix4::fromTransform3(outside));
        // The interface keeps its events between draws; without this the table of the first view
        // would still be in the second set.
        renderInterface.events.clear();
        ASSERT_EQ(Extra::renderDatabaseWithPortals(database->getId(), &renderInterface, 640, 480, 0xFFFFFFFFu,
                                                   camera, nullptr),
                  PE_NO_ERROR);
        EXPECT_EQ(drawn(renderInterface), (std::set<std::string>{"rugTile", "treeTile"}));
        (void)PLinkResolver::deleteDatabase(database->getId());
    }
}

// With VRDX_SEED_CORPUS set: the two files as seeds of the scene fuzzers ("zone-scene", "zone-scene.xml").
TEST_F(ZoneSceneLoad, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    for (const char* file : ZONE_FILES) {
        std::ifstream in(contentFolder() + "/" + file, std::ios::binary);
        // This compares addresses, not text, which works because file is a copy of the array's own
        // pointer.
        seeds[file == ZONE_FILES[0] ? "zone-scene" : "zone-scene.xml"] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    writeSeeds(folder, seeds);
}

} // namespace VRDX::Testing

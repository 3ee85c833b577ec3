#include <gtest/gtest.h>

#include <string>

#include "engine/core/database/PUserAttributeSemantic.h"
#include "engine/core/startup/PStartupHooks.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/scene/nodes/PSceneNodeTypes.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/SceneFiles.h"
#include "testing/render/RenderRecords.h"
#include "testing/render/SampleMesh.h"
#include "testing/scene/NodeTest.h"

namespace VRDX::Testing {

namespace {

// Everything a scene file of the tests may hold: the test classes with their data blocks and user
// attribute lists, scene nodes and render data; registered before the runtime builds the type tables.
struct SceneFileRecords {
    SceneFileRecords() {
        registerSceneFileTypes();
        registerSceneNodeTypes();
        (void)runStartupHook(HOOK_SET_NODE_INSTANCE_SIZES);
        registerRenderRecords();
    }
};

class SceneFileCodecTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(runtime.result, PE_NO_ERROR); }
    void TearDown() override {
        PUserAttributeSemantic::terminate();
        (void)PRenderFlag::releaseNamedFlags();
    }

    // A loaded database with its links into itself and into "other.vrdx" resolved, as the loader does.
    PDatabase* reloadScene(const std::string& name, const std::string& file) {
        PDatabase* database = reloadBytes(name, file);
        (void)PLinkResolver::resolveRequestsForDatabase(other);
        return database;
    }

    SceneFileRecords records;
    DatabaseRuntime runtime;
    PDatabase* other = nullptr;
};

} // namespace

// The same database of test objects, nodes and render data through the binary and the XML file gives the
// same database: each saves again to the same binary bytes and the same text.
TEST_F(SceneFileCodecTest, BinaryAndXMLFilesGiveTheSameDatabase) {
    PDatabase* source = buildSampleScene("scene.vrdx", &other);
    buildSampleTree(source);
    buildSampleMesh(source);
    PDatabase* fromBinary = reloadScene("a.vrdx", savedBytes(source, true));
    PDatabase* fromXML = reloadScene("b.vrdx", savedBytes(source, false));
    ASSERT_NE(fromBinary, nullptr);
    ASSERT_NE(fromXML, nullptr);
    EXPECT_EQ(savedBytes(fromBinary, false), savedBytes(fromXML, false));
    EXPECT_EQ(savedBytes(fromBinary, true), savedBytes(fromXML, true));
}

} // namespace VRDX::Testing

/*
 * Starts the whole engine, compares the node types found by name with their static type objects,
 * then creates one node in a fresh database and reads from its instance header which pool it came
 * from. The database is deleted before the engine stops.
 */
#include <gtest/gtest.h>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

// The engine's start-up registers the node records and sizes the node pools through its hook.
TEST(SceneNodeTypes, EngineStartUpRegistersNodesWithTheirPools) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    EXPECT_EQ(PElementType::findByName("NODE"), &PNode::staticType);
    EXPECT_EQ(PNode::staticType.getInstanceSize(), sizeof(PNode));
    EXPECT_TRUE(PNode::staticType.isA(&PObject::staticType));
    EXPECT_EQ(PElementType::findByName("TRANSFORM"), &PNode::transformType);
    EXPECT_EQ(PElementType::findByName("BOUNDINGBOX"), &PNode::boundingBoxType);
    EXPECT_EQ(PNode::transformType.getCreateFunction(), nullptr);

    // Preset to an error, so the assertion below passes only if createDatabase reports success
    // itself.
    PResult result = PE_UNKNOWN_ERROR;
    const PDatabaseKey key = PDatabase::createDatabase("pools.vrdx", "file:test", &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    PNode* node = PLinkResolver::findDatabase(key)->createObject<PNode>("n", &result);
    ASSERT_NE(node, nullptr);
    // The header lies directly in front of the object, so one PInstanceHeader back from the node's
    // address reaches it.
    const PInstanceHeader* header = reinterpret_cast<const PInstanceHeader*>(node) - 1;
    ASSERT_NE(header->pool, nullptr);
    EXPECT_STREQ(header->pool->getName(), "NODE");
    (void)PLinkResolver::deleteDatabase(key);
    engine.stop();
}

} // namespace VRDX

// The demo character's skinned body processed inline and on the engine's worker pool gives the same bytes.

#include <cstring>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PModifierProcess.h"
#include "engine/scene/nodes/PNode.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

class ProcessedContent : public ContentLoadTest {};

// One frame of the instance into a fresh buffer: its bytes.
std::vector<uint8_t> processed(PModifierNetworkInstance* instance, uint32_t stamp) {
    std::vector<uint8_t> vertices(instance->getVertexBytesNeeded(), 0xCD);
    EXPECT_TRUE(instance->updateForTraversal(stamp, nullptr));
    EXPECT_TRUE(instance->startProcessing(nullptr, vertices.data(), nullptr));
    while (!instance->isProcessingFinished(nullptr)) {
    }
    return vertices;
}

} // namespace

TEST_F(ProcessedContent, SkinnedBodyInlineAndOnWorkers) {
    PDatabase* database = loadScene("scenes/skin.vrdx");
    ASSERT_NE(database, nullptr);
    PModifierNetworkInstance* body = find<PModifierNetworkInstance>(database, "bodyInstanceBuilt");
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->isBuilt());
    // Its prepares read the node it is drawn for: the skin node "body".
    ASSERT_NE(body->getRenderNode(), nullptr);
    EXPECT_STREQ(body->getRenderNode()->getID(), "body");

    ASSERT_EQ(useModifierJobPool(nullptr), PE_NO_ERROR);
    const std::vector<uint8_t> inline0 = processed(body, 1);
    EXPECT_EQ(body->getLastElementCount(), 28u);
    EXPECT_NE(inline0, std::vector<uint8_t>(inline0.size(), 0xCD));

    PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(4u, 64u);
    ASSERT_EQ(pool->startThreads(WORK_AREA_SIZE, 1u << 20), PE_NO_ERROR);
    ASSERT_EQ(useModifierJobPool(pool), PE_NO_ERROR);
    EXPECT_EQ(processed(body, 2), inline0);
    EXPECT_EQ(body->getLastElementCount(), 28u);
    ASSERT_EQ(useModifierJobPool(PThreadPool::getQueuedPool()), PE_NO_ERROR);
    PMemory::destroy(pool);
    EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
}

} // namespace VRDX::Testing

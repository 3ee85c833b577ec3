// Batched drawing: the modes, the batches and their overlap with the workers, the binding cache and the
// immediate draw, through the recording interface and processing instances.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PThread.h"
#include "engine/core/platform/PTimer.h"
#include "engine/core/startup/PProcessBuffer.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/interface/PShaderContext.h"
#include "engine/render/traversal/PRenderBatch.h"
#include "engine/render/traversal/PRenderQueueTree.h"
#include "engine/render/traversal/tests/RenderTraversalTest.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

using Events = std::vector<std::string>;

class RenderBatchTest : public RenderTraversalTest {
protected:
    void SetUp() override {
        RenderTraversalTest::SetUp();
        group = makeGroup("g");
        material = makeMaterial("m", group);
    }
    void TearDown() override {
        if (context != nullptr) {
            (void)renderInterface.destroyShaderContext(context);
        }
        RenderTraversalTest::TearDown();
    }

    // Instances "p0".. of the material with the given needs, processed on the pool when one is given.
    std::vector<ProcessingRenderInstance*> makeInstances(uint32_t count, uint32_t bytes, int32_t indices,
                                                         PThreadPoolQueued* pool = nullptr,
                                                         const std::string& prefix = "p") {
        std::vector<ProcessingRenderInstance*> made;
        for (uint32_t i = 0; i < count; i++) {
            ProcessingRenderInstance* instance = makeInstance(prefix + std::to_string(i), material);
            instance->setNeeds(bytes, indices);
            instance->pool = pool;
            made.push_back(instance);
        }
        return made;
    }

    // Draws the instances in the order given (queued under ascending keys) in one shader context.
    PResult drawList(const std::vector<ProcessingRenderInstance*>& instances, uint32_t traversalId = 77) {
        PRenderQueueTree queue;
        for (size_t i = 0; i < instances.size(); i++) {
            EXPECT_TRUE(queue.insert(instances[i], i));
        }
        PProcessNeeds needs;
        const PRenderQueueNode* list = queue.toList(&needs);
        if (context == nullptr) {
            context = renderInterface.createShaderContext(camera, 1);
        }
        return Extra::renderInstanceBatches(list, traversalId, context, needs);
    }

    static Events drawsOf(const std::vector<ProcessingRenderInstance*>& instances) {
        Events draws;
        for (const ProcessingRenderInstance* instance : instances) {
            draws.push_back(std::string("draw ") + instance->getID());
        }
        return draws;
    }

    PShaderGroup* group = nullptr;
    PShaderInstance* material = nullptr;
    PShaderContext* context = nullptr;
};

// Waits at most 20 seconds for the instance's processing; whether it finished.
bool processedWithin(ProcessingRenderInstance* instance) {
    for (int i = 0; i < 20000 && !instance->isProcessingFinished(nullptr); i++) {
        PThread::sleep(1);
    }
    return instance->isProcessingFinished(nullptr);
}

} // namespace

// 300 instances of 64 vertex bytes and six 16-bit indices: a batch of 256 in the first half of the process
// buffer and one of 44 in the second, drawn in list order, each from places its processing filled and nothing
// overwrote; the workers process the second batch while the first is drawn.
TEST_F(RenderBatchTest, ThreeHundredInstancesInBatchesOf256And44) {
    PThreadPoolQueued* pool = startPool(2);
    std::vector<ProcessingRenderInstance*> instances = makeInstances(300, 64, -6, pool);
    bool overlapped = false;
    instances[0]->onDraw = [&](ProcessingRenderInstance*) { overlapped = processedWithin(instances[256]); };
    ASSERT_EQ(drawList(instances), PE_NO_ERROR);

    EXPECT_EQ(eventsOf("draw "), drawsOf(instances));
    EXPECT_TRUE(overlapped) << "batch 2 was processed while batch 1 was drawn";
    const uint8_t* base = (const uint8_t*)getProcessBuffer();
    const size_t half = getProcessBufferSize() / 2;
    for (uint32_t i = 0; i < 300; i++) {
        SCOPED_TRACE(i);
        const uint32_t slot = i < 256 ? i : i - 256;
        EXPECT_EQ(instances[i]->vertexPlace, base + (i < 256 ? 0 : half) + slot * 76);
        EXPECT_EQ(instances[i]->indexPlace, base + (i < 256 ? 0 : half) + slot * 76 + 64);
        EXPECT_TRUE(instances[i]->intact);
        EXPECT_EQ(instances[i]->starts, 1u);
        EXPECT_EQ(instances[i]->draws, 1u);
        // Batch 2 starts after every start of batch 1 and before batch 1 is drawn.
        EXPECT_LT(instances[i]->startTick, instances[0]->drawTick);
        if (i >= 256) {
            EXPECT_GT(instances[i]->startTick, instances[255]->startTick);
        }
    }
    EXPECT_EQ(countOf("begin "), 1u) << "one shader for the whole list";
    EXPECT_EQ(countOf("bindSI "), 1u);
    EXPECT_EQ(renderInterface.events.back(), "endShader g");
}

// The mode follows the needs: none at all draws directly (no places); one instance with a vertex need puts
// the whole list through the process buffer.
TEST_F(RenderBatchTest, ModeFollowsTheNeeds) {
    std::vector<ProcessingRenderInstance*> direct = makeInstances(3, 0, 0);
    ASSERT_EQ(drawList(direct), PE_NO_ERROR);
    for (ProcessingRenderInstance* instance : direct) {
        EXPECT_EQ(instance->vertexPlace, nullptr);
        EXPECT_EQ(instance->draws, 1u);
    }
    std::vector<ProcessingRenderInstance*> mixed = makeInstances(3, 0, 0, nullptr, "q");
    mixed[1]->setNeeds(16, 0);
    renderInterface.events.clear();
    ASSERT_EQ(drawList(mixed), PE_NO_ERROR);
    const uint8_t* base = (const uint8_t*)getProcessBuffer();
    EXPECT_EQ(mixed[0]->vertexPlace, base);
    EXPECT_EQ(mixed[1]->vertexPlace, base);
    EXPECT_EQ(mixed[2]->vertexPlace, base + 16);
    EXPECT_EQ(eventsOf("draw "), drawsOf(mixed));
}

// Not built: rebuilt before its processing starts, in both modes.
TEST_F(RenderBatchTest, UnbuiltInstancesAreRebuilt) {
    for (uint32_t bytes : {0u, 8u}) {
        std::vector<ProcessingRenderInstance*> instances = makeInstances(2, bytes, 0, nullptr, join("b", bytes));
        ASSERT_EQ(instances[0]->rebuild(), PE_NO_ERROR);
        ASSERT_FALSE(instances[1]->isBuilt());
        ASSERT_EQ(drawList(instances), PE_NO_ERROR);
        EXPECT_EQ(instances[0]->rebuilds, 1u) << bytes;
        EXPECT_EQ(instances[1]->rebuilds, 1u) << bytes;
        EXPECT_TRUE(instances[1]->isBuilt()) << bytes;
    }
}

// The draw loops read the next instances' links ahead of their processing and draws. Instances with links
// missing or short (no streams, an empty slot, a stream without a block, one without a sub-stream, one of a
// sub-stream its block lacks) are read past, each next to ones whose links are whole, and every instance is
// still drawn once, in order, directly and through the process buffer.
TEST_F(RenderBatchTest, DrawsReadAheadPastMissingLinks) {
    PDataBlock* block = make<PDataBlock>("block");
    ASSERT_EQ(block->initialiseSingleStream(4, getDataTypeInfo(DATA_TYPE_FLOAT3), &PRenderDataType::vertex),
              PE_NO_ERROR);
    PRenderStream* whole = make<PRenderStream>("whole");
    ASSERT_EQ(whole->setDataBlock(block, 0, PLinkHandler::getDefault()), PE_NO_ERROR);
    PRenderStream* blockless = make<PRenderStream>("blockless");
    PRenderStream* unset = make<PRenderStream>("unset");
    ASSERT_EQ(unset->setDataBlock(block, -1, PLinkHandler::getDefault()), PE_NO_ERROR);
    PRenderStream* beyond = make<PRenderStream>("beyond");
    ASSERT_EQ(beyond->setDataBlock(block, 3, PLinkHandler::getDefault()), PE_NO_ERROR);
    const std::vector<std::vector<PRenderStream*>> slots = {
        {}, {whole}, {nullptr}, {whole, blockless}, {unset}, {beyond, whole}, {whole}, {nullptr, nullptr},
    };
    for (uint32_t bytes : {0u, 8u}) {
        SCOPED_TRACE(bytes);
        renderInterface.events.clear();
        std::vector<ProcessingRenderInstance*> instances =
            makeInstances((uint32_t)slots.size(), bytes, 0, nullptr, join("r", bytes, "_"));
        for (size_t i = 0; i < slots.size(); i++) {
            ASSERT_EQ(instances[i]->setStreamCount((uint32_t)slots[i].size()), PE_NO_ERROR);
            for (size_t k = 0; k < slots[i].size(); k++) {
                ASSERT_EQ(instances[i]->setStream((uint32_t)k, slots[i][k], PLinkHandler::getDefault()), PE_NO_ERROR);
            }
        }
        ASSERT_EQ(drawList(instances), PE_NO_ERROR);
        EXPECT_EQ(eventsOf("draw "), drawsOf(instances));
    }
}

// Direct mode: jobs queued by a start run once the pool is kicked (no kick would wait for ever); a start
// that fails ends the drawing with PE_RESOURCE_UNAVAILABLE, the shader begun for the earlier ones ended.
TEST_F(RenderBatchTest, DirectModeKicksAndStopsAtAFailedStart) {
    PThreadPoolQueued* pool = startPool(2);
    std::vector<ProcessingRenderInstance*> instances = makeInstances(3, 0, 0, pool);
    ASSERT_EQ(drawList(instances), PE_NO_ERROR);
    EXPECT_EQ(eventsOf("draw "), drawsOf(instances));

    renderInterface.events.clear();
    instances[1]->refuseStart = true;
    EXPECT_EQ(drawList(instances), PE_RESOURCE_UNAVAILABLE);
    EXPECT_EQ(eventsOf("draw "), Events{"draw p0"});
    EXPECT_EQ(renderInterface.events.back(), "endShader g");
    EXPECT_EQ(instances[2]->starts, 1u) << "not started again";
}

// Process-buffer mode: an instance whose processing does not start is skipped and its space stays used; one
// that needs more than half the buffer, and every instance with needs while no buffer is installed, is
// skipped with one message each instead of being waited for without end.
TEST_F(RenderBatchTest, InstancesThatCannotBePlacedAreSkipped) {
    ASSERT_EQ(setProcessBuffer(1024, nullptr), PE_NO_ERROR);
    std::vector<ProcessingRenderInstance*> instances = makeInstances(4, 100, 0);
    instances[1]->setNeeds(600, -2);
    instances[2]->refuseStart = true;
    PrintCapture print;
    ASSERT_EQ(drawList(instances), PE_NO_ERROR);
    EXPECT_EQ(eventsOf("draw "), (Events{"draw p0", "draw p3"}));
    EXPECT_EQ(instances[1]->starts, 0u);
    EXPECT_EQ(print.output, "renderInstanceBatches : p1 needs 604 bytes to process, a batch holds 512; it is not "
                            "drawn\n");
    const uint8_t* base = (const uint8_t*)getProcessBuffer();
    // p1 ends the first batch (it does not fit what is left), then is skipped from an empty one, where p2's
    // space stays used.
    EXPECT_EQ(instances[3]->vertexPlace, base + 512 + 100);

    // No buffer: only the instance that needs nothing is drawn.
    ASSERT_EQ(setProcessBuffer(0, nullptr), PE_NO_ERROR);
    renderInterface.events.clear();
    print.clear();
    instances[2]->refuseStart = false;
    instances[2]->setNeeds(0, 0);
    ASSERT_EQ(drawList(instances), PE_NO_ERROR);
    EXPECT_EQ(eventsOf("draw "), Events{"draw p2"});
    EXPECT_NE(print.output.find("p0 needs 100 bytes"), std::string::npos);
    EXPECT_NE(print.output.find("p3 needs 100 bytes"), std::string::npos);
}

// Interface-buffer mode: the two sets of dynamic buffers alternate, sized from the needs; an instance's
// indices go to the 16- or 32-bit buffer by the sign of its count; the buffers are freed at the end. When the
// interface has none the process buffer serves.
TEST_F(RenderBatchTest, InterfaceBuffersWhenTheModeFlagIsSet) {
    setTraversalModeFlag(true);
    PThreadPoolQueued* pool = startPool(2);
    std::vector<ProcessingRenderInstance*> instances = makeInstances(300, 32, -4, pool);
    instances[5]->setNeeds(32, 3);
    ASSERT_EQ(drawList(instances), PE_NO_ERROR);
    EXPECT_EQ(eventsOf("draw "), drawsOf(instances));
    // Totals: 9600 bytes, 1196 16-bit and 3 32-bit indices; an eighth, or the largest when that is more.
    EXPECT_EQ(eventsOf("allocate "), (Events{"allocate 1200 149 3", "allocate 0 0 0"}));
    EXPECT_EQ(renderInterface.events.front(), "allocate 1200 149 3");
    const auto freed = std::find(renderInterface.events.begin(), renderInterface.events.end(), "allocate 0 0 0");
    EXPECT_EQ(std::find(freed, renderInterface.events.end(), "draw p299"), renderInterface.events.end())
        << "freed after the last draw";
    // 37 instances fill the 1200 vertex bytes of a set: nine batches, the sets taking turns.
    const Events maps = eventsOf("map ");
    ASSERT_EQ(maps.size(), 9u);
    for (size_t i = 0; i < maps.size(); i++) {
        EXPECT_EQ(maps[i], join("map ", i % 2)) << i;
    }
    EXPECT_EQ(countOf("unmap "), 9u);
    EXPECT_EQ(instances[36]->vertexPlace, renderInterface.vertexSets[0].data() + 36 * 32);
    EXPECT_EQ(instances[37]->vertexPlace, renderInterface.vertexSets[1].data());
    EXPECT_EQ(instances[0]->vertexPlace, renderInterface.vertexSets[0].data());
    EXPECT_EQ(instances[0]->indexPlace, renderInterface.index16Sets[0].data());
    EXPECT_EQ(instances[5]->indexPlace, renderInterface.index32Sets[0].data());
    EXPECT_EQ(instances[6]->indexPlace, (uint8_t*)renderInterface.index16Sets[0].data() + 5 * 8);

    renderInterface.refuseDynamicBuffers = true;
    renderInterface.events.clear();
    ASSERT_EQ(drawList(instances), PE_NO_ERROR);
    EXPECT_EQ(eventsOf("draw "), drawsOf(instances));
    EXPECT_EQ(countOf("map "), 0u);
    EXPECT_EQ(instances[0]->vertexPlace, getProcessBuffer());
}

// The binding cache: the same shader instance binds once; another of the same group is swapped without
// ending the pass; another group ends the shader; a refused render instance draws nothing and unbinds nothing.
TEST_F(RenderBatchTest, BindingCacheBindsOnlyOnChange) {
    PShaderInstance* other = makeMaterial("n", group);
    PShaderInstance* third = makeMaterial("o", makeGroup("h"));
    ProcessingRenderInstance* a = makeInstance("a", material);
    ProcessingRenderInstance* b = makeInstance("b", material);
    ProcessingRenderInstance* c = makeInstance("c", other);
    ProcessingRenderInstance* d = makeInstance("d", third);
    ASSERT_EQ(drawList({a, b, c, d}, 9), PE_NO_ERROR);
    auto drawn = [](const std::string& id) {
        return Events{"bindRI " + id, "streams " + id, "draw " + id, "unstreams " + id, "unbindRI " + id};
    };
    Events expected = {"begin g", "pass g 0", "bindSI m"};
    for (const char* id : {"a", "b"}) {
        const Events one = drawn(id);
        expected.insert(expected.end(), one.begin(), one.end());
    }
    expected.insert(expected.end(), {"unbindSI m", "bindSI n"});
    const Events third3 = drawn("c");
    expected.insert(expected.end(), third3.begin(), third3.end());
    expected.insert(expected.end(), {"unbindSI n", "end g 0", "endShader g", "begin h", "pass h 0", "bindSI o"});
    const Events fourth = drawn("d");
    expected.insert(expected.end(), fourth.begin(), fourth.end());
    expected.insert(expected.end(), {"unbindSI o", "end h 0", "endShader h"});
    EXPECT_EQ(renderInterface.events, expected);
    EXPECT_EQ(renderInterface.shaderOf(group)->lastTraversalId, 9u);

    renderInterface.events.clear();
    renderInterface.shaderOf(group)->refuseRenderInstance = true;
    ASSERT_EQ(drawList({a}), PE_NO_ERROR);
    EXPECT_EQ(renderInterface.events,
              (Events{"begin g", "pass g 0", "bindSI m", "bindRI a", "unbindSI m", "end g 0", "endShader g"}));

    // Refused streams: the render instance is unbound, nothing drawn.
    renderInterface.events.clear();
    renderInterface.shaderOf(group)->refuseRenderInstance = false;
    renderInterface.shaderOf(group)->refuseStreams = true;
    ASSERT_EQ(drawList({a}), PE_NO_ERROR);
    EXPECT_EQ(countOf("draw "), 0u);
    EXPECT_EQ(countOf("unbindRI a"), 1u);
    EXPECT_EQ(countOf("unstreams"), 0u);
}

// Passes: a disabled pass is skipped without ending the pass before it; a pass change ends the pass (its
// shader instance unbound) but not the shader.
TEST_F(RenderBatchTest, PassesChangeWithoutEndingTheShader) {
    PShaderGroup* twoPasses = makeGroup("k", 3);
    twoPasses->getPass(1)->setPassConfigMask(2); // not in the context's mask (1)
    PShaderInstance* skin = makeMaterial("s", twoPasses);
    ProcessingRenderInstance* x = makeInstance("x", skin);
    ProcessingRenderInstance* y = makeInstance("y", skin);
    ASSERT_EQ(drawList({x, y}), PE_NO_ERROR);
    const Events expected = {
        "begin k",    "pass k 0", "bindSI s", "bindRI x", "streams x",   "draw x", "unstreams x", "unbindRI x",
        "unbindSI s", "end k 0",  "pass k 2", "bindSI s", "bindRI x",    "streams x", "draw x", "unstreams x",
        "unbindRI x", "unbindSI s", "end k 2", "pass k 0", "bindSI s",   "bindRI y", "streams y", "draw y",
        "unstreams y", "unbindRI y", "unbindSI s", "end k 0", "pass k 2", "bindSI s", "bindRI y", "streams y",
        "draw y",     "unstreams y", "unbindRI y", "unbindSI s", "end k 2", "endShader k"};
    EXPECT_EQ(renderInterface.events, expected);

    // Only the one enabled pass: the second instance binds nothing at all.
    renderInterface.events.clear();
    twoPasses->getPass(2)->setPassConfigMask(2);
    ASSERT_EQ(drawList({x, y}), PE_NO_ERROR);
    EXPECT_EQ(countOf("pass "), 1u);
    EXPECT_EQ(countOf("bindSI "), 1u);
    EXPECT_EQ(countOf("draw "), 2u);
}

// The immediate draw: its results, and a failed draw that still unbinds and ends what it began.
TEST_F(RenderBatchTest, ImmediateDraw) {
    ProcessingRenderInstance* bare = makeInstance("bare", nullptr);
    EXPECT_EQ(Extra::renderRenderInstance(bare, &renderInterface, camera, 1, nullptr), PE_INSUFFICIENT_INFORMATION);
    renderInterface.noShader.insert(group);
    EXPECT_EQ(Extra::renderRenderInstance(bare, &renderInterface, camera, 1, material), PE_INVALID_VALUE);
    EXPECT_EQ(renderInterface.contextsMade, 0u) << "no context without a shader";
    renderInterface.noShader.clear();

    ProcessingRenderInstance* item = makeInstance("item", material);
    EXPECT_EQ(Extra::renderRenderInstance(item, &renderInterface, camera, 1, nullptr), PE_NO_ERROR);
    EXPECT_EQ(renderInterface.events,
              (Events{"begin g", "pass g 0", "bindSI m", "bindRI item", "streams item", "draw item",
                      "unstreams item", "unbindRI item", "unbindSI m", "end g 0", "endShader g"}));
    EXPECT_EQ(item->starts, 0u) << "nothing is processed";
    EXPECT_EQ(renderInterface.contextsDestroyed, 1u);

    renderInterface.events.clear();
    item->drawResult = false;
    EXPECT_EQ(Extra::renderRenderInstance(item, &renderInterface, camera, 1, nullptr), PE_UNKNOWN_ERROR);
    EXPECT_EQ(renderInterface.events,
              (Events{"begin g", "pass g 0", "bindSI m", "bindRI item", "streams item", "draw item",
                      "unstreams item", "unbindRI item", "unbindSI m", "end g 0", "endShader g"}));
    EXPECT_EQ(renderInterface.contextsDestroyed, 2u);

    // Inside a batched draw the one shader context is taken: PE_OUT_OF_MEMORY.
    item->drawResult = true;
    PResult nested = PE_NO_ERROR;
    ProcessingRenderInstance* host = makeInstance("host", material);
    host->onDraw = [&](ProcessingRenderInstance*) {
        nested = Extra::renderRenderInstance(item, &renderInterface, camera, 1, nullptr);
    };
    ASSERT_EQ(drawList({host}), PE_NO_ERROR);
    EXPECT_EQ(nested, PE_OUT_OF_MEMORY);
}

} // namespace VRDX::Testing

// The render queues against an oracle: a stable sort by key, newest first among equal keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/platform/PMemory.h"
#include "engine/render/traversal/PRenderQueueTree.h"
#include "engine/scene/math/PRandom.h"
#include "testing/render/RenderSceneTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

class RenderQueueTest : public RenderSceneTest {};

} // namespace

// Keys drawn from ranges small and large (many equal keys, runs already sorted, high words that differ only
// in the top bit): the list follows ascending keys, and equal keys come out newest first.
TEST_F(RenderQueueTest, ListFollowsKeysNewestFirstAmongEquals) {
    struct Case {
        const char* name;
        uint32_t count;
        uint64_t (*key)(uint32_t i);
    };
    static const Case cases[] = {
        {"empty", 0, [](uint32_t) -> uint64_t { return 0; }},
        {"one", 1, [](uint32_t) -> uint64_t { return 7; }},
        {"all equal", 5000, [](uint32_t) -> uint64_t { return 0x1234; }},
        {"ascending", 5000, [](uint32_t i) -> uint64_t { return i; }},
        {"descending", 5000, [](uint32_t i) -> uint64_t { return 100000 - i; }},
        {"few values", 3000, [](uint32_t) -> uint64_t { return (uint64_t)randomInt(4, 0); }},
        {"high words",
         3000,
         [](uint32_t) -> uint64_t {
             return (uint64_t)(random15() & 1 ? 0x80000000u : 0x7FFFFFFFu) << 32 | (uint32_t)randomInt(8, 0);
         }},
        {"wide", 3000, [](uint32_t) -> uint64_t { return (uint64_t)random15() << 40 | (uint64_t)random15(); }},
    };
    seedRandom(1973);
    // The instances are only referenced: distinct addresses stand in for them.
    std::vector<uint8_t> block(8 * 5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PRenderQueueTree queue;
        struct Queued {
            uint64_t key;
            uint32_t order;
        };
        std::vector<Queued> oracle;
        for (uint32_t i = 0; i < c.count; i++) {
            const uint64_t key = c.key(i);
            ASSERT_TRUE(queue.insert((PRenderInstance*)(block.data() + 8 * i), key));
            oracle.push_back({key, i});
        }
        std::stable_sort(oracle.begin(), oracle.end(), [](const Queued& a, const Queued& b) {
            return a.key != b.key ? a.key < b.key : a.order > b.order;
        });
        EXPECT_EQ(queue.getCount(), c.count);
        PRenderQueueNode* node = queue.toList(nullptr);
        EXPECT_EQ(queue.getFirst(), node);
        for (const Queued& expected : oracle) {
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->instance, (PRenderInstance*)(block.data() + 8 * expected.order));
            node = node->next;
        }
        EXPECT_EQ(node, nullptr);
    }
}

// Each instance's vertex bytes and signed index count add to the needs; totals stop at 2^32 - 1.
TEST_F(RenderQueueTest, NeedsAddUpByIndexWidth) {
    PShaderInstance* material = makeMaterial("m", makeGroup("g"));
    struct Need {
        uint32_t bytes;
        int32_t indices;
    };
    const Need needs[] = {{100, 0}, {0, 30}, {50, -40}, {7, -2}, {0xF0000000u, INT32_MIN}, {0x20000000u, 12}};
    PRenderQueueTree queue;
    for (size_t i = 0; i < sizeof needs / sizeof needs[0]; i++) {
        ProcessingRenderInstance* instance = makeInstance(join("i", i), material);
        instance->setNeeds(needs[i].bytes, needs[i].indices);
        ASSERT_TRUE(queue.insert(instance, i));
    }
    PProcessNeeds sums;
    (void)queue.toList(&sums);
    EXPECT_EQ(sums.largestVertexBytes, 0xF0000000u);
    EXPECT_EQ(sums.totalVertexBytes, 0xFFFFFFFFu) << "saturated";
    EXPECT_EQ(sums.largestIndices32, 30u);
    EXPECT_EQ(sums.totalIndices32, 42u);
    EXPECT_EQ(sums.largestIndices16, 0x80000000u);
    EXPECT_EQ(sums.totalIndices16, 0x80000000u + 42u);
}

} // namespace VRDX::Testing

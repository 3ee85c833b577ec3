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
// in the top bit, keys that differ in one middle byte): the list follows ascending keys, and equal keys come
// out newest first; again when more are queued after a list was taken (the queue's sort arrays grow).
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
        {"middle byte",
         2000,
         [](uint32_t) -> uint64_t { return 0x5A00000000000077ull | (uint64_t)randomInt(256, 0) << 24; }},
    };
    seedRandom(1973);
    // The instances are only referenced: distinct addresses stand in for them.
    std::vector<uint8_t> block(8 * 8000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PRenderQueueTree queue;
        struct Queued {
            uint64_t key;
            uint32_t order;
        };
        std::vector<Queued> oracle;
        const uint32_t rounds[2] = {c.count, c.count / 2 + 300};
        for (uint32_t round = 0; round < 2; round++) {
            SCOPED_TRACE(round == 0 ? "first list" : "queued after a list");
            for (uint32_t i = 0; i < rounds[round]; i++) {
                const uint32_t order = (uint32_t)oracle.size();
                const uint64_t key = c.key(order);
                ASSERT_TRUE(queue.insert((PRenderInstance*)(block.data() + 8 * order), key));
                oracle.push_back({key, order});
            }
            std::stable_sort(oracle.begin(), oracle.end(), [](const Queued& a, const Queued& b) {
                return a.key != b.key ? a.key < b.key : a.order > b.order;
            });
            EXPECT_EQ(queue.getCount(), (uint32_t)oracle.size());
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

// A drawing list split by render flags: each half keeps the list's order, a group's flags count for its
// instances, an empty value matches every instance, and each half adds up only its own needs.
TEST_F(RenderQueueTest, SplitByFlagsKeepsOrderAndNeedsOfEachHalf) {
    const uint64_t opaque = PRenderFlag::findOrCreate("Opaque", true)->getBit();
    const uint64_t shadow = PRenderFlag::findOrCreate("Shadow", true)->getBit();
    PShaderGroup* plainGroup = makeGroup("plain");
    PShaderGroup* shadowGroup = makeGroup("shadowed");
    ASSERT_EQ(shadowGroup->addMask(shadow), PE_NO_ERROR);
    PShaderInstance* plain = makeMaterial("m", plainGroup);
    PShaderInstance* shadowed = makeMaterial("s", shadowGroup);
    // Own flags, material, vertex bytes: i0 none, i1 opaque, i2 opaque from a shadowed group, i3 shadow.
    struct Made {
        uint64_t own;
        PShaderInstance* material;
        uint32_t bytes;
    };
    const Made made[] = {{0, plain, 10}, {opaque, plain, 20}, {opaque, shadowed, 40}, {0, shadowed, 80}};
    std::vector<ProcessingRenderInstance*> instances;
    for (size_t i = 0; i < sizeof made / sizeof made[0]; i++) {
        ProcessingRenderInstance* instance = makeInstance(join("i", i), made[i].material);
        if (made[i].own != 0) {
            ASSERT_EQ(instance->addMask(made[i].own), PE_NO_ERROR);
        }
        (void)instance->updateCombinedFlags();
        instance->setNeeds(made[i].bytes, 0);
        instances.push_back(instance);
    }
    EXPECT_TRUE(instances[2]->hasCombinedFlags(opaque | shadow));
    EXPECT_FALSE(instances[1]->hasCombinedFlags(opaque | shadow));
    EXPECT_TRUE(instances[0]->hasCombinedFlags(0));

    struct Case {
        const char* name;
        std::vector<size_t> list;
        uint64_t value;
        std::vector<size_t> matching;
        std::vector<size_t> others;
    };
    const Case cases[] = {
        {"empty list", {}, opaque, {}, {}},
        {"only the second", {0, 1, 3}, opaque, {1}, {0, 3}},
        {"group flags count", {0, 1, 2, 3}, shadow, {2, 3}, {0, 1}},
        {"every bit needed", {3, 2, 1, 0}, opaque | shadow, {2}, {3, 1, 0}},
        {"empty value matches all", {2, 0, 1}, 0, {2, 0, 1}, {}},
        {"none match", {0, 3}, opaque, {}, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PRenderQueueNode> nodes(c.list.size());
        for (size_t i = 0; i < nodes.size(); i++) {
            nodes[i].instance = instances[c.list[i]];
            nodes[i].key = i;
            nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
        }
        PRenderQueueNode* matching = (PRenderQueueNode*)&nodes;   // overwritten, even for an empty list
        PRenderQueueNode* others = (PRenderQueueNode*)&nodes;
        PProcessNeeds matchingNeeds;
        PProcessNeeds otherNeeds;
        PRenderQueueNode* last = splitRenderListByFlags(nodes.empty() ? nullptr : &nodes[0], &matching, &others,
                                                        c.value, &matchingNeeds, &otherNeeds);
        const auto indicesOf = [&](PRenderQueueNode* node, uint32_t& bytes) {
            std::vector<size_t> indices;
            bytes = 0;
            for (; node != nullptr; node = node->next) {
                for (size_t i = 0; i < instances.size(); i++) {
                    if (node->instance == instances[i]) {
                        indices.push_back(i);
                        bytes += made[i].bytes;
                    }
                }
            }
            return indices;
        };
        uint32_t matchingBytes = 0;
        uint32_t otherBytes = 0;
        EXPECT_EQ(indicesOf(matching, matchingBytes), c.matching);
        EXPECT_EQ(indicesOf(others, otherBytes), c.others);
        EXPECT_EQ(matchingNeeds.totalVertexBytes, matchingBytes);
        EXPECT_EQ(otherNeeds.totalVertexBytes, otherBytes);
        if (c.matching.empty()) {
            EXPECT_EQ(last, nullptr);
        } else {
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->instance, instances[c.matching.back()]);
            EXPECT_EQ(last->next, nullptr);
        }
    }
    // Without needs records the split is the same.
    PRenderQueueNode nodes[2] = {{&nodes[1], instances[1], 0}, {nullptr, instances[0], 1}};
    PRenderQueueNode* matching = nullptr;
    PRenderQueueNode* others = nullptr;
    EXPECT_EQ(splitRenderListByFlags(nodes, &matching, &others, opaque, nullptr, nullptr), &nodes[0]);
    EXPECT_EQ(matching, &nodes[0]);
    EXPECT_EQ(others, &nodes[1]);
}

} // namespace VRDX::Testing

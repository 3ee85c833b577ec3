#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/animation/PNetworkOptimizer.h"

namespace VRDX::Testing {

namespace {

// A network as a list of processes, each with the record indices it reads (output 0 of each).
struct NetworkCase {
    const char* name;
    std::vector<std::vector<uint32_t>> inputs;
    bool releaseFirst;
    std::vector<int32_t> orders;  // per record, as planned
    std::vector<int32_t> buffers; // per record: its output's buffer
};

const NetworkCase networkCases[] = {
    // A's buffer is free again once B is planned.
    {"chain A -> B -> C", {{}, {0}, {1}}, false, {0, 1, 2}, {0, 1, 0}},
    {"two sources into one reader", {{}, {}, {0, 1}}, false, {0, 1, 2}, {0, 1, 2}},
    // The reader is listed first: the planned order is still sources first.
    {"reader before its sources", {{1, 2}, {}, {}}, false, {2, 0, 1}, {2, 0, 1}},
    // An output nobody reads is released as soon as its process is planned.
    {"unread output", {{}, {}, {1}}, false, {0, 1, 2}, {0, 0, 1}},
    // Release first: B may take A's buffer only when A's output is no larger (all are 1 here).
    {"release first reuses the input's buffer", {{}, {0}, {1}}, true, {0, 1, 2}, {0, 0, 0}},
    // B and C form a cycle: A alone is planned, and planning still ends.
    {"cycle", {{}, {0, 2}, {1}}, false, {0, -1, -1}, {0, -1, -1}},
};

class NetworkPlanning : public ::testing::TestWithParam<NetworkCase> {};

} // namespace

TEST_P(NetworkPlanning, OrdersAndBuffers) {
    const NetworkCase& c = GetParam();
    PNetworkProcessList list;
    ASSERT_TRUE(list.resize((uint32_t)c.inputs.size()));
    for (uint32_t r = 0; r < c.inputs.size(); r++) {
        std::vector<PNetworkProcessInput> inputs;
        for (uint32_t source : c.inputs[r]) {
            inputs.push_back({source, 0});
        }
        const std::string name = std::string(1, (char)('A' + r));
        list.setProcess(r, name.c_str(), (uint32_t)inputs.size(), inputs.data(), 1, nullptr);
    }
    EXPECT_TRUE(list.allocateBuffers(c.releaseFirst));
    for (uint32_t r = 0; r < c.inputs.size(); r++) {
        EXPECT_EQ(list.getProcess(r)->order, c.orders[r]) << "record " << r;
        EXPECT_EQ(list.getProcess(r)->outputs[0].buffer, c.buffers[r]) << "record " << r;
        if (c.orders[r] >= 0) {
            EXPECT_EQ(list.findProcess(c.orders[r]), (int32_t)r);
            EXPECT_EQ(list.getOutputBuffer(c.orders[r], 0), c.buffers[r]);
            for (uint32_t i = 0; i < c.inputs[r].size(); i++) {
                EXPECT_EQ(list.getInputBuffer(c.orders[r], i), c.buffers[c.inputs[r][i]]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, NetworkPlanning, ::testing::ValuesIn(networkCases),
                         [](const ::testing::TestParamInfo<NetworkCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; p++) {
                                 name += std::isalnum((unsigned char)*p) ? *p : '_';
                             }
                             return name;
                         });

// The buffer choice beyond the animation's sizes of 1: the smallest used buffer that fits, else the
// largest used one, else a fresh one; the policy vetoes used buffers only.
TEST(NetworkBufferAllocator, ChoosesSmallestFittingThenLargestThenFresh) {
    struct AcceptAll : PNetworkOptimizeBufferAllocator::PBufferAcceptance {
        bool accept(uint32_t, const PNetworkOptimizeBufferAllocator*) const override { return true; }
    } all;
    struct RefuseAll : PNetworkOptimizeBufferAllocator::PBufferAcceptance {
        bool accept(uint32_t, const PNetworkOptimizeBufferAllocator*) const override { return false; }
    } none;
    PNetworkOptimizeBufferAllocator allocator;
    EXPECT_EQ(allocator.allocate(8, &all), 0);
    EXPECT_EQ(allocator.allocate(4, &all), 1);
    EXPECT_EQ(allocator.allocate(16, &all), 2);
    allocator.release(0);
    allocator.release(1);
    allocator.release(2);
    EXPECT_EQ(allocator.allocate(5, &all), 0) << "8 is the smallest that fits 5";
    EXPECT_EQ(allocator.allocate(32, &all), 2) << "none fits: the largest, which then records 32";
    EXPECT_EQ(allocator.allocate(1, &none), 3) << "refused used buffers: a fresh one";
    EXPECT_EQ(allocator.getCapacity(), 16u);
    for (int32_t i = 4; i < 16; i++) {
        EXPECT_EQ(allocator.allocate(1, &none), i);
    }
    EXPECT_EQ(allocator.allocate(1, &none), 16) << "grown to max(16 + 16, 2 x 16)";
    EXPECT_EQ(allocator.getCapacity(), 32u);
}

// Inputs and readers beyond 32 are dropped rather than written past the record.
TEST(NetworkProcessList, ConnectionsBeyondThirtyTwoAreDropped) {
    PNetworkProcessList list;
    ASSERT_TRUE(list.resize(2));
    std::vector<PNetworkProcessInput> inputs(40, PNetworkProcessInput{0, 0});
    list.setProcess(0, std::string(300, 'x').c_str(), 0, nullptr, 40, nullptr);
    list.setProcess(1, "reader", 40, inputs.data(), 1, nullptr);
    EXPECT_EQ(list.getProcess(1)->inputCount, 32u);
    EXPECT_EQ(list.getProcess(0)->readerCount, 32u);
    EXPECT_EQ(list.getProcess(0)->outputCount, 32u);
    EXPECT_EQ(std::string(list.getProcess(0)->name).size(), 255u);
    list.setProcess(7, "out of range", 0, nullptr, 1, nullptr); // nothing happens
    EXPECT_TRUE(list.allocateBuffers(false));
}

} // namespace VRDX::Testing

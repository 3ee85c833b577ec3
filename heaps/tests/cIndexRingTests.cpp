/*
 * Checks a ring of pointers that Pop hands out from the last item down to the first, and that Push
 * fills again behind those still waiting, so returned items come out in the order of return. The
 * tests drain and refill it through a small fixture whose values equal their indices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "heaps/cIndexRing.h"
#include "testing/PrintCapture.h"

namespace {

struct Ring {
    explicit Ring(int count) : values(count), items(count) {
        for (int i = 0; i < count; ++i) {
            values[i] = i;
            items[i] = &values[i];
        }
        ring.Init(items.data(), count);
    }
    // The value of the popped item, -1 for null.
    int Pop() {
        int* item = ring.Pop();
        return item == nullptr ? -1 : *item;
    }
    std::vector<int> values;
    std::vector<int*> items;
    cIndexRing<int> ring;
};

TEST(cIndexRingTest, HandsOutDownwardsFirstInFirstOut) {
    Ring r(4);
    EXPECT_EQ(r.ring.Count(), 4);
    EXPECT_EQ(r.Pop(), 3);
    EXPECT_EQ(r.Pop(), 2);
    EXPECT_TRUE(r.ring.Push(&r.values[2]));
    EXPECT_EQ(r.Pop(), 1);
    EXPECT_EQ(r.Pop(), 0);
    EXPECT_EQ(r.Pop(), 2);
    EXPECT_EQ(r.Pop(), -1);
    EXPECT_EQ(r.ring.Count(), 0);
}

TEST(cIndexRingTest, KeepsTheOrderOfReturnAcrossManyWraps) {
    // Taken one by one and given back in a scrambled order, the items come out again in that order.
    Ring r(5);
    std::vector<int> order;
    for (int round = 0; round < 7; ++round) {
        std::vector<int*> taken;
        while (int* item = r.ring.Pop()) {
            taken.push_back(item);
        }
        ASSERT_EQ(taken.size(), 5u);
        if (round > 0) {
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(*taken[i], order[i]) << "round " << round;
            }
        }
        order.clear();
        for (int i : {3, 0, 4, 1, 2}) {
            // In round 0 the items were taken as 4, 3, 2, 1, 0, so they go back as 1, 4, 0, 3, 2,
            // and round 1 must pop just that; adding the round varies the order.
            r.ring.Push(taken[(i + round) % 5]);
            order.push_back(*taken[(i + round) % 5]);
        }
    }
}

TEST(cIndexRingTest, EmptyAndFullRingsRefuse) {
    cIndexRing<int> none;
    EXPECT_EQ(none.Pop(), nullptr);

    VRDX::Testing::PrintCapture capture;
    Ring r(2);
    int extra = 9;
    EXPECT_FALSE(r.ring.Push(&extra));          // nothing was taken
    EXPECT_EQ(r.ring.Count(), 2);
#ifndef NDEBUG
    EXPECT_NE(capture.output.find("Assertion failed"), std::string::npos);
#endif
    // The refused item took no place: the two original items still come out, in order.
    EXPECT_EQ(r.Pop(), 1);
    EXPECT_EQ(r.Pop(), 0);
}

} // namespace

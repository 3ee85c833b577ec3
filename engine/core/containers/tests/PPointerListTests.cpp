/*
 * Checks a doubly linked list of untyped pointers by walking it in both directions and comparing
 * the values with an expected vector. The forward walk shows order, the backward walk shows that
 * each link has its matching opposite, and the tests run both after appending, removing and
 * clearing. Nodes returned by pushBack serve as the handles for contains and remove.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/containers/PPointerList.h"

using namespace VRDX;

namespace {

std::vector<void*> valuesOf(const PPointerList& list) {
    std::vector<void*> values;
    // The walk ends at the node whose next is null, which carries no value. In an empty list
    // getFirst already returns that end node, so getFirst is never tested for null.
    for (PPointerList::Node* n = list.getFirst(); n->next != nullptr; n = n->next) {
        values.push_back(n->value);
    }
    return values;
}

// Walks from the last node back to the first through the previous links, checking that each
// neighbour links back, the list's own words included.
std::vector<void*> valuesBackwards(const PPointerList& list) {
    std::vector<void*> values;
    PPointerList::Node* n = list.getFirst();
    if (n->next == nullptr) {
        return values;
    }
    // Looks one node ahead to stop on the last node that holds a value, not on the end node.
    while (n->next->next != nullptr) {
        n = n->next;
    }
    EXPECT_EQ(n->next->previous, n);
    for (;;) {
        EXPECT_EQ(n->previous->next, n);
        values.insert(values.begin(), n->value);
        // The size limit ends the walk if damaged links form a ring that misses the first node.
        if (n == list.getFirst() || values.size() > 1000) {
            return values;
        }
        n = n->previous;
    }
}

// Makes distinct non-null pointers, 0x1000 for 0 and 0x1001 for 1, that are only compared and
// never dereferenced.
void* value(int i) {
    return (void*)(uintptr_t)(0x1000 + i);
}

TEST(PPointerList, EmptyListWalksNothing) {
    PPointerList list;
    EXPECT_EQ(list.getFirst()->next, nullptr);
    EXPECT_TRUE(valuesOf(list).empty());
    list.clear();
    EXPECT_TRUE(valuesOf(list).empty());
}

TEST(PPointerList, PushBackKeepsOrderAndLinksBothWays) {
    PPointerList list;
    std::vector<PPointerList::Node*> nodes;
    for (int i = 0; i < 5; i++) {
        nodes.push_back(list.pushBack(value(i)));
        ASSERT_NE(nodes.back(), nullptr);
    }
    std::vector<void*> expected = {value(0), value(1), value(2), value(3), value(4)};
    EXPECT_EQ(valuesOf(list), expected);
    EXPECT_EQ(valuesBackwards(list), expected);
    EXPECT_EQ(list.getFirst(), nodes[0]);
    for (PPointerList::Node* node : nodes) {
        EXPECT_TRUE(list.contains(node));
    }
}

TEST(PPointerList, RemoveUnlinksFirstMiddleLastAndRejectsStrangers) {
    // Indices in removed are taken out in the order given, so the last case empties the list
    // starting from its tail; left is in list order.
    static const struct {
        std::vector<int> removed;
        std::vector<int> left;
    } cases[] = {
        {{0}, {1, 2, 3}},
        {{3}, {0, 1, 2}},
        {{1, 2}, {0, 3}},
        {{3, 0, 2, 1}, {}},
    };
    for (const auto& c : cases) {
        PPointerList list;
        std::vector<PPointerList::Node*> nodes;
        for (int i = 0; i < 4; i++) {
            nodes.push_back(list.pushBack(value(i)));
        }
        for (int i : c.removed) {
            EXPECT_TRUE(list.remove(nodes[i]));
        }
        std::vector<void*> expected;
        for (int i : c.left) {
            expected.push_back(value(i));
            EXPECT_TRUE(list.contains(nodes[i]));
        }
        EXPECT_EQ(valuesOf(list), expected);
        EXPECT_EQ(valuesBackwards(list), expected);

        // A node of another list must be refused, and the refusal must leave both lists as they
        // were.
        PPointerList other;
        PPointerList::Node* stranger = other.pushBack(value(9));
        EXPECT_FALSE(list.contains(stranger));
        EXPECT_FALSE(list.remove(stranger));
        EXPECT_EQ(valuesOf(list), expected);
        EXPECT_EQ(valuesOf(other), std::vector<void*>{value(9)});

        // The list still appends at its end after removals.
        list.pushBack(value(7));
        expected.push_back(value(7));
        EXPECT_EQ(valuesOf(list), expected);
        EXPECT_EQ(valuesBackwards(list), expected);
    }
}

TEST(PPointerList, ClearEmptiesAndTheListIsReusable) {
    PPointerList list;
    for (int i = 0; i < 100; i++) {
        list.pushBack(value(i));
    }
    list.clear();
    EXPECT_TRUE(valuesOf(list).empty());
    // An append after clear must work from fresh end links, not from those of the nodes that are
    // gone.
    list.pushBack(value(1));
    EXPECT_EQ(valuesOf(list), std::vector<void*>{value(1)});
    EXPECT_EQ(valuesBackwards(list), std::vector<void*>{value(1)});
}

} // namespace

/*
 * Exercises a render list that keeps pending nodes and pending parent and child pairs in two
 * separate lists of fixed capacity. The cases pin down which index an add answers, what happens
 * once a list is full, how removal closes its gaps, and when Remove changes the scene tree itself.
 * Each test starts with a fresh fixture and so with an empty list.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cRenderList.h"
#include "testing/scene/NodeTest.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using VRDX::PE_NO_ERROR;
using VRDX::PNode;

namespace {

class cRenderListTest : public VRDX::Testing::NodeTest {
protected:
    PNode* Node(int i) { return makeNode((join("n", i)).c_str()); }

    cRenderList list;
};

TEST_F(cRenderListTest, AddsAnswerTheirIndexAndAFullListRefuses) {
    PNode* a = Node(0);
    PNode* b = Node(1);
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(b), 1);
    EXPECT_EQ(list.AddPair(a, b), 0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetPairCount(), 1);
    EXPECT_EQ(list.GetPair(0).parent, a);
    EXPECT_EQ(list.GetPair(0).child, b);
    for (int i = 2; i < cRenderList::CAPACITY; ++i) {
        ASSERT_EQ(list.Add(a), i);
    }
    EXPECT_EQ(list.Add(b), -1);
    for (int i = 1; i < cRenderList::CAPACITY; ++i) {
        ASSERT_EQ(list.AddPair(b, a), i);
    }
    // Both lists are full here, and their refusals share one counter: one refused Add and this
    // refused AddPair give 2.
    EXPECT_EQ(list.AddPair(a, a), -1);
    EXPECT_EQ(list.GetRefusedCount(), 2);
    EXPECT_EQ(list.GetCount(), cRenderList::CAPACITY);
    EXPECT_EQ(list.GetNode(cRenderList::CAPACITY), nullptr);
    // Clear empties both lists but leaves the refused count standing.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetPairCount(), 0);
    EXPECT_EQ(list.GetRefusedCount(), 2);
}

TEST_F(cRenderListTest, RemoveTakesEveryPendingEntryOfTheNode) {
    PNode* a = Node(0);
    PNode* b = Node(1);
    PNode* c = Node(2);
    list.Add(a);
    list.Add(b);
    list.Add(a);                                        // added twice
    list.Add(c);
    list.AddPair(b, a);                                 // a pair matches by its child
    list.AddPair(a, c);
    list.AddPair(c, a);
    // Nodes a, b, a, c become c, b. Of the pairs, the last one, (c, a), matches as well, so a pair
    // moved into a freed place must itself be checked; only (a, c) stays.
    list.Remove(a);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetNode(0), c);                      // the last entry moved into the first freed place
    EXPECT_EQ(list.GetNode(1), b);
    ASSERT_EQ(list.GetPairCount(), 1);
    EXPECT_EQ(list.GetPair(0).parent, a);
    EXPECT_EQ(list.GetPair(0).child, c);
    EXPECT_EQ(list.GetPair(1).child, nullptr);
}

TEST_F(cRenderListTest, ANodePendingNowhereIsDetachedFromItsParent) {
    PNode* parent = Node(0);
    PNode* child = Node(1);
    PNode* pending = Node(2);
    ASSERT_EQ(parent->addChild(child), PE_NO_ERROR);
    ASSERT_EQ(parent->addChild(pending), PE_NO_ERROR);
    list.Add(pending);
    list.Remove(pending);                               // pending: only taken out of the list
    EXPECT_EQ(pending->getParent(), parent);
    // The child is in neither list, so Remove falls through to the scene tree and unlinks it.
    list.Remove(child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getFirstChild(), pending);
    list.Remove(child);                                 // neither pending nor parented: nothing
    list.Remove(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace

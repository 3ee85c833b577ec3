/*
 * Exercises an intrusive red-black tree whose owner does the searching and linking, while the tree
 * rebalances, erases, rebuilds and steps to successors. insertItem and find play the owner's part,
 * and checkTree compares the whole structure with a std::set that each test keeps in step with the
 * tree. The nodes belong to the tests and link by address, so they must stay in place while
 * linked; most tests clear the tree before their items go away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "engine/core/containers/PRedBlackTree.h"

using namespace VRDX;

namespace {

// An owner the way databases and the type registry use the tree: the node is embedded, the key is the
// owner's, and the owner searches and links before asking the tree to rebalance.
struct Item {
    // Must stay the first member: itemOf turns a node's address straight into the item's address.
    PRedBlackTreeNode node;
    int key = 0;
};

// Valid only for nodes embedded in an Item. The header and nil have no key behind them, so callers
// compare against those first.
Item* itemOf(PRedBlackTreeNode* node) {
    return reinterpret_cast<Item*>(node);
}

PRedBlackTreeNode* find(PRedBlackTree& tree, int key) {
    PRedBlackTreeNode* n = tree.getRoot();
    // An empty tree gives a null root, while a search that runs off a leaf ends at nil, so both
    // are tested.
    while (n != nullptr && n != tree.getNil()) {
        if (key == itemOf(n)->key) {
            return n;
        }
        n = key < itemOf(n)->key ? n->left : n->right;
    }
    return nullptr;
}

// Links the item as a red leaf where its key belongs and rebalances; false when the key is taken.
bool insertItem(PRedBlackTree& tree, Item& item) {
    // The root hangs from the header's left link, so starting there makes the first insert an
    // ordinary case: the loop ends at once and the header becomes the parent.
    PRedBlackTreeNode* parent = tree.getHeader();
    PRedBlackTreeNode** link = &parent->left;
    while (*link != tree.getNil()) {
        parent = *link;
        if (item.key == itemOf(parent)->key) {
            return false;
        }
        link = item.key < itemOf(parent)->key ? &parent->left : &parent->right;
    }
    // The leaf must be completely linked before tree.insert runs. A red leaf leaves the black
    // heights as they were, so only a red parent can need repair.
    item.node.left = item.node.right = tree.getNil();
    item.node.setParent(parent, PRedBlackTreeNode::RED);
    *link = &item.node;
    tree.insert(&item.node);
    return true;
}

// Turns the null root of an empty tree into nil, so that a walk with successor has one end
// condition.
PRedBlackTreeNode* leftmost(PRedBlackTree& tree) {
    PRedBlackTreeNode* n = tree.getRoot();
    if (n == nullptr) {
        return tree.getNil();
    }
    while (n->left != tree.getNil()) {
        n = n->left;
    }
    return n;
}

// The zeros are the shape of nil, which counts as neither a node nor a black level here.
struct TreeShape {
    int count = 0;
    int height = 0;
    int blackHeight = 0;
};

// Checks links, order, and the red-black rules below node; records the subtree's shape.
TreeShape checkSubtree(PRedBlackTree& tree, PRedBlackTreeNode* node, int low, int high) {
    TreeShape shape;
    if (node == tree.getNil()) {
        return shape;
    }
    const int key = itemOf(node)->key;
    // Both bounds are exclusive and narrow on the way down, so a key is checked against all its
    // ancestors, not just its parent, and a duplicate fails as well.
    EXPECT_LT(low, key);
    EXPECT_LT(key, high);
    for (PRedBlackTreeNode* child : {node->left, node->right}) {
        if (child != tree.getNil()) {
            EXPECT_EQ(child->getParent(), node) << key;
            EXPECT_FALSE(node->isRed() && child->isRed()) << "red node " << key << " has a red child";
        }
    }
    TreeShape left = checkSubtree(tree, node->left, low, key);
    TreeShape right = checkSubtree(tree, node->right, key, high);
    EXPECT_EQ(left.blackHeight, right.blackHeight) << "black heights differ below " << key;
    shape.count = left.count + right.count + 1;
    shape.height = std::max(left.height, right.height) + 1;
    // A black node adds one level and a red one none: a black root with two red leaves has count
    // 3, height 2 and black height 1.
    shape.blackHeight = left.blackHeight + (node->isRed() ? 0 : 1);
    return shape;
}

void checkTree(PRedBlackTree& tree, const std::set<int>& expected) {
    // The two sentinels are checked as well, since rebalancing may touch their colour word and a
    // red one would mislead later repairs.
    EXPECT_FALSE(tree.getNil()->isRed());
    EXPECT_FALSE(tree.getHeader()->isRed());
    PRedBlackTreeNode* root = tree.getRoot();
    if (expected.empty()) {
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(leftmost(tree), tree.getNil());
        return;
    }
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), tree.getHeader());
    EXPECT_FALSE(root->isRed());
    TreeShape shape = checkSubtree(tree, root, INT32_MIN, INT32_MAX);
    EXPECT_EQ(shape.count, (int)expected.size());
    // This is the height limit that the red-black rules guarantee. For 1000 keys it is about 19.9,
    // so at most 19 levels.
    EXPECT_LE(shape.height, 2 * std::log2(expected.size() + 1.0));

    std::vector<int> walked;
    PRedBlackTreeNode* n = leftmost(tree);
    // Stops one key past the expected count, so a successor that runs in circles fails the checks
    // below instead of looping for ever.
    for (; n != tree.getNil() && walked.size() <= expected.size(); n = tree.successor(n)) {
        walked.push_back(itemOf(n)->key);
    }
    EXPECT_EQ(n, tree.getNil());
    EXPECT_EQ(walked, std::vector<int>(expected.begin(), expected.end()));
}

TEST(PRedBlackTree, EmptyTree) {
    PRedBlackTree tree;
    EXPECT_EQ(tree.getRoot(), nullptr);
    EXPECT_EQ(tree.getHeader()->left, tree.getNil());
    EXPECT_EQ(tree.getHeader()->right, tree.getNil());
    tree.clear();
    checkTree(tree, {});
}

// Sorted input would turn an unbalanced search tree into a chain 1000 deep, so the height check
// fails if rebalancing does not work in either direction.
TEST(PRedBlackTree, AscendingAndDescendingInsertsStayBalanced) {
    for (bool ascending : {true, false}) {
        PRedBlackTree tree;
        // Sized once, because the nodes must not move after they are linked.
        std::vector<Item> items(1000);
        std::set<int> keys;
        for (int i = 0; i < 1000; i++) {
            items[i].key = ascending ? i + 1 : 1000 - i;
            ASSERT_TRUE(insertItem(tree, items[i]));
            keys.insert(items[i].key);
        }
        checkTree(tree, keys);
        // The items are declared after the tree and so are destroyed first; clearing detaches the
        // nodes while they still exist.
        tree.clear();
    }
}

TEST(PRedBlackTree, ErasingTheRootOfTwoNodesLeavesABlackRoot) {
    // Key 1 makes b the left child of 2 and key 3 the right child, so both sides are covered. The
    // red child has to turn black when it becomes the root.
    for (int second : {1, 3}) {
        PRedBlackTree tree;
        Item a, b;
        a.key = 2;
        b.key = second;
        insertItem(tree, a);
        insertItem(tree, b);
        ASSERT_EQ(tree.getRoot(), &a.node);
        EXPECT_TRUE(b.node.isRed());

        tree.erase(&a.node);
        EXPECT_EQ(tree.getRoot(), &b.node);
        EXPECT_FALSE(b.node.isRed());
        EXPECT_TRUE(a.node.isDetached());
        checkTree(tree, {second});
        tree.clear();
    }
}

TEST(PRedBlackTree, ErasingTwiceDoesNothingTheSecondTime) {
    PRedBlackTree tree;
    std::vector<Item> items(50);
    std::set<int> keys;
    for (int i = 0; i < 50; i++) {
        // 7 and 50 share no factor, so the 50 keys are all different: i = 8 gives 56 % 50 = 6.
        items[i].key = i * 7 % 50;
        insertItem(tree, items[i]);
        keys.insert(items[i].key);
    }
    for (int i : {0, 25, 49}) {
        tree.erase(&items[i].node);
        keys.erase(items[i].key);
        EXPECT_TRUE(items[i].node.isDetached());
        // The first erase left the node detached, and that state is what marks it as being in no
        // tree. A node that was never inserted starts in the same state, as checked further down.
        tree.erase(&items[i].node);
        EXPECT_TRUE(items[i].node.isDetached());
        checkTree(tree, keys);
    }
    Item never;
    tree.erase(&never.node);
    checkTree(tree, keys);
    tree.clear();
}

TEST(PRedBlackTree, ClearDetachesEveryNode) {
    PRedBlackTree tree;
    std::vector<Item> items(200);
    for (int i = 0; i < 200; i++) {
        // A permutation of 0 to 199, since 37 and 200 share no factor; the smallest key is
        // therefore 0 after the second round of inserts.
        items[i].key = (i * 37) % 200;
        insertItem(tree, items[i]);
    }
    tree.clear();
    checkTree(tree, {});
    for (const Item& item : items) {
        EXPECT_TRUE(item.node.isDetached()) << item.key;
    }
    // The cleared tree takes the same nodes again.
    for (Item& item : items) {
        EXPECT_TRUE(insertItem(tree, item));
    }
    EXPECT_EQ(itemOf(leftmost(tree))->key, 0);
    tree.clear();
}

// Rebuilding from sorted nodes, old and new ones mixed, gives a valid tree of every count (full levels and
// partial ones), and inserts and erases go on working on it.
TEST(PRedBlackTree, RebuildFromSortedNodesGivesAValidTree) {
    std::vector<size_t> counts;
    for (size_t count = 0; count <= 40; count++) {
        counts.push_back(count);
    }
    // 63 and 127 fill every level exactly, while 64 and 65 spill one and two nodes into a new
    // level.
    counts.insert(counts.end(), {63, 64, 65, 127, 1000});
    for (size_t count : counts) {
        std::vector<std::unique_ptr<Item>> items(count);
        std::set<int> keys;
        PRedBlackTree tree;
        for (size_t i = 0; i < count; i++) {
            items[i] = std::make_unique<Item>();
            // Even keys in ascending order make the array below sorted as it stands, and leave the
            // odd keys free for the later inserts.
            items[i]->key = (int)i * 2;
            keys.insert((int)i * 2);
            if (i % 3 == 0) {
                ASSERT_TRUE(insertItem(tree, *items[i])); // some are in the tree already
            }
        }
        std::vector<PRedBlackTreeNode*> sorted;
        for (auto& item : items) {
            sorted.push_back(&item->node);
        }
        tree.rebuild(sorted.data(), sorted.size());
        checkTree(tree, keys);

        std::mt19937 random((uint32_t)count);
        std::vector<std::unique_ptr<Item>> odd;
        // The count test also keeps the remainders below from dividing by zero.
        for (int step = 0; step < 30 && count > 0; step++) {
            const size_t i = random() % count;
            // Detached here means that an earlier step erased the node, so it goes back in;
            // otherwise it is erased now.
            if (items[i]->node.isDetached()) {
                ASSERT_TRUE(insertItem(tree, *items[i]));
                keys.insert(items[i]->key);
            } else {
                tree.erase(&items[i]->node);
                keys.erase(items[i]->key);
            }
            odd.push_back(std::make_unique<Item>());
            // Setting the lowest bit makes the key odd, from 1 to 2 * count - 1, so it can only
            // collide with an earlier odd key. For count 5, a draw of 4 becomes 5.
            odd.back()->key = (int)(random() % (2 * count)) | 1;
            if (insertItem(tree, *odd.back())) {
                keys.insert(odd.back()->key);
            } else {
                // A refused item was never linked, so it can be destroyed at once. Growth of the
                // vector moves only the pointers, not the items.
                odd.pop_back();
            }
        }
        checkTree(tree, keys);
        if (::testing::Test::HasFailure()) {
            FAIL() << "count " << count;
        }
        tree.clear();
    }
}

// Random inserts and erases against std::set, checking the whole tree as it goes.
TEST(PRedBlackTree, RandomSequencesMatchStdSet) {
    const int KEY_RANGE = 600;
    for (uint32_t seed : {1u, 2u, 12345u}) {
        std::mt19937 random(seed);
        PRedBlackTree tree;
        std::vector<std::unique_ptr<Item>> items(KEY_RANGE);
        std::set<int> keys;
        for (int step = 0; step < 12000; step++) {
            int key = (int)(random() % KEY_RANGE);
            // Bias towards growth early, towards shrinking late, so both full and sparse trees occur.
            bool wantInsert = random() % 12000 >= (uint32_t)step / 2 + 3000;
            // The share of insert wishes falls from 75 percent at step 0 to about 25 percent at
            // the end. Wishes that do not apply, inserting a present key or erasing an absent one,
            // are skipped.
            if (wantInsert && items[key] == nullptr) {
                items[key] = std::make_unique<Item>();
                items[key]->key = key;
                ASSERT_TRUE(insertItem(tree, *items[key]));
                keys.insert(key);
            } else if (!wantInsert && items[key] != nullptr) {
                ASSERT_EQ(find(tree, key), &items[key]->node);
                tree.erase(&items[key]->node);
                EXPECT_TRUE(items[key]->node.isDetached());
                EXPECT_EQ(find(tree, key), nullptr);
                // The item may be destroyed only after erase has taken its node out of the tree.
                items[key].reset();
                keys.erase(key);
            }
            // A full check visits every node, so it runs only at intervals; the failure test stops
            // at the first bad state and reports the seed and step that reproduce it.
            if (step % 97 == 0) {
                checkTree(tree, keys);
                if (::testing::Test::HasFailure()) {
                    FAIL() << "seed " << seed << " step " << step;
                }
            }
        }
        checkTree(tree, keys);
        tree.clear();
    }
}

} // namespace

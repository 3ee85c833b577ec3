/*
 * Exercises a scene node tree stored in a database: linking, reordering, moving and deleting
 * nodes, and the hooks those operations call. Recording nodes write each hook call as a text line
 * to the log that the static PRecordingNode::log points at, and the tests compare that log with an
 * exact sequence. Most trees are built before the pointer is set, so the log holds only the
 * operation under test. The list order is checked separately, through the comma-joined ids that
 * childIds returns.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "testing/scene/NodeTest.h"
#include "testing/database/PTestObject.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

using NodeTreeTest = NodeTest;

// Old chain R1 > P1 > C, new chain R2 > P2: removal is heard up the old chain nearest first, then the
// child learns its new parent, then the new chain hears of the addition, nearest first.
TEST_F(NodeTreeTest, MoveBetweenParentsNotifiesOldChainThenSetParentThenNewChain) {
    PRecordingNode* r1 = makeRecorder("R1");
    PRecordingNode* p1 = makeRecorder("P1");
    PRecordingNode* r2 = makeRecorder("R2");
    PRecordingNode* p2 = makeRecorder("P2");
    PRecordingNode* c = makeRecorder("C");
    ASSERT_EQ(r1->addChild(p1), PE_NO_ERROR);
    ASSERT_EQ(p1->addChild(c), PE_NO_ERROR);
    ASSERT_EQ(r2->addChild(p2), PE_NO_ERROR);

    PRecordingNode::log = &log;
    // C is still linked under P1, so addChild has to detach it first. The log shows two setParent
    // calls, one clearing the parent before the old chain hears of the removal and one naming P2
    // before the new chain hears of the addition. In each entry the name after the colon is the
    // listener and the brackets hold parent and child: removed:R1(P1,C) is R1 hearing that P1 lost
    // C.
    EXPECT_EQ(p2->addChild(c), PE_NO_ERROR);
    EXPECT_EQ(log, (std::vector<std::string>{"setParent:C(-)", "removed:P1(P1,C)", "removed:R1(P1,C)",
                                             "setParent:C(P2)", "added:P2(P2,C)", "added:R2(P2,C)"}));
    EXPECT_EQ(c->getParent(), p2);
    EXPECT_EQ(childIds(p1), "");
    EXPECT_TRUE(c->isExternal()) << "a node with a parent is saved and deleted by it";

    // insertChildAfter moves the same way, between siblings of the new parent.
    PRecordingNode* d = makeRecorder("D");
    // D lands ahead of C, which gives the D,C,P1 order below. The log is cleared afterwards so
    // that only the insertion is compared.
    ASSERT_EQ(p2->addLoadedChild(d), PE_NO_ERROR);
    log.clear();
    // P1 was a child of R1, so the old chain is R1 alone, and P1 is not told of its own move
    // except through setParent.
    EXPECT_EQ(p2->insertChildAfter(c, p1), PE_NO_ERROR);
    EXPECT_EQ(childIds(p2), "D,C,P1");
    EXPECT_EQ(log, (std::vector<std::string>{"setParent:P1(-)", "removed:R1(R1,P1)", "setParent:P1(P2)",
                                             "added:P2(P2,P1)", "added:R2(P2,P1)"}));

    // Removal of a stranger changes and tells nothing.
    log.clear();
    EXPECT_FALSE(p2->removeChild(r1));
    EXPECT_FALSE(r1->removeFromParent());
    EXPECT_TRUE(log.empty());
}

// A refused link must be rejected before anything is detached. If the old parent were unlinked
// first, the getParent checks would fail even though the error code was right. Both parents are
// recorders, so a stray hook on either side would show in the log.
TEST_F(NodeTreeTest, LinksAcrossDatabasesAreRefusedWithNothingChanged) {
    PDatabase* other = createTestDatabase("other.vrdx");
    ASSERT_NE(other, nullptr);
    PRecordingNode* parent = makeRecorder("P");
    PRecordingNode* a = makeRecorder("A");
    ASSERT_EQ(parent->addChild(a), PE_NO_ERROR);
    PNode* stranger = other->createObject<PNode>("S", nullptr);
    ASSERT_NE(stranger, nullptr);
    PRecordingNode* strangerParent = other->createObject<PRecordingNode>("SP", nullptr);
    ASSERT_EQ(strangerParent->addChild(stranger), PE_NO_ERROR);

    PRecordingNode::log = &log;
    EXPECT_EQ(parent->addChild(stranger), PE_INVALID_VALUE);
    EXPECT_EQ(parent->insertChildAfter(a, stranger), PE_INVALID_VALUE);
    EXPECT_EQ(parent->appendChild(stranger), PE_INVALID_VALUE);
    EXPECT_EQ(parent->addLoadedChild(stranger), PE_INVALID_VALUE);
    // The opposite direction: a node of this database offered to a parent in the other one.
    EXPECT_EQ(strangerParent->addChild(a), PE_INVALID_VALUE);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(childIds(parent), "A");
    EXPECT_EQ(stranger->getParent(), strangerParent);
    EXPECT_EQ(a->getParent(), parent);

    // insertChildAfter needs its anchor under this node; a node is never linked after itself.
    PNode* loose = makeNode("L");
    // L exists in the same database but has no parent, so it cannot mark a position in the list of
    // P.
    EXPECT_EQ(parent->insertChildAfter(loose, makeNode("M")), PE_INVALID_VALUE);
    EXPECT_EQ(parent->insertChildAfter(nullptr, loose), PE_INVALID_VALUE);
    EXPECT_EQ(parent->insertChildAfter(a, a), PE_INVALID_VALUE);
    EXPECT_EQ(childIds(parent), "A");
    EXPECT_TRUE(log.empty());

    EXPECT_EQ(setParentObject(loose, stranger), PE_INVALID_VALUE) << "other database";
}

TEST_F(NodeTreeTest, ChildListOrder) {
    PNode* parent = makeNode("P");
    PNode* a = makeNode("A");
    PNode* b = makeNode("B");
    PNode* c = makeNode("C");
    PNode* d = makeNode("D");
    EXPECT_EQ(parent->getLastChild(), nullptr);
    EXPECT_EQ(parent->appendChild(a), PE_NO_ERROR); // empty list: the head
    EXPECT_EQ(parent->addChild(b), PE_NO_ERROR);    // head
    EXPECT_EQ(parent->appendChild(c), PE_NO_ERROR); // tail
    // Traced from the start: A, then B,A, then B,A,C, and D after B gives B,D,A,C.
    EXPECT_EQ(parent->insertChildAfter(b, d), PE_NO_ERROR);
    EXPECT_EQ(childIds(parent), "B,D,A,C");
    EXPECT_EQ(parent->getLastChild(), c);

    EXPECT_EQ(a->moveToFirstChild(), PE_NO_ERROR);
    EXPECT_EQ(childIds(parent), "A,B,D,C");
    EXPECT_EQ(b->moveToLastChild(), PE_NO_ERROR);
    EXPECT_EQ(childIds(parent), "A,D,C,B");
    // Repeating a move for a node already at that end succeeds and leaves the order alone.
    EXPECT_EQ(b->moveToLastChild(), PE_NO_ERROR);
    EXPECT_EQ(a->moveToFirstChild(), PE_NO_ERROR);
    EXPECT_EQ(childIds(parent), "A,D,C,B");
    EXPECT_EQ(parent->moveToFirstChild(), PE_NO_ERROR) << "no parent";

    EXPECT_TRUE(d->removeFromParent());
    EXPECT_EQ(d->getParent(), nullptr);
    // D sat between A and C, so its sibling link must be cleared on removal or it would still lead
    // into the old list.
    EXPECT_EQ(d->getNextSibling(), nullptr);
    EXPECT_EQ(childIds(parent), "A,C,B");

    // A parent link the parent's list does not hold: 17.
    PNode* orphan = makeNode("O");
    // Sets only the child's side of the link; the list of P stays A,C,B, so the search for O in it
    // fails.
    orphan->setParentLink(parent);
    EXPECT_EQ(orphan->moveToFirstChild(), PE_INSUFFICIENT_DATA);
    orphan->setParentLink(nullptr);
    orphan->setParentLink(parent); // next sibling still null: already "last"
    EXPECT_EQ(orphan->moveToLastChild(), PE_NO_ERROR);
    orphan->setParentLink(nullptr);
}

TEST_F(NodeTreeTest, FieldsAndNickname) {
    PNode* node = makeNode("N");
    EXPECT_TRUE(node->isEnabled());
    EXPECT_EQ(node->getNodeMask(), 0u);
    EXPECT_EQ(node->getFrameStamp(), 0xFFFFFFFFu);
    EXPECT_EQ(node->getNickname(), nullptr);

    char text[] = "first";
    EXPECT_EQ(node->setNickname(text), PE_NO_ERROR);
    // Changing the caller's buffer after the call shows whether the node kept the pointer or
    // copied the text.
    text[0] = 'F';
    EXPECT_STREQ(node->getNickname(), "first") << "a private copy";
    // The argument is the node's own buffer, so releasing the old text before copying it would
    // read freed memory.
    EXPECT_EQ(node->setNickname(node->getNickname()), PE_NO_ERROR) << "its own text";
    EXPECT_STREQ(node->getNickname(), "first");
    EXPECT_EQ(node->setNickname(nullptr), PE_NO_ERROR);
    EXPECT_EQ(node->getNickname(), nullptr);

    EXPECT_EQ(node->setNodeMask(0x80000001u), 0x80000001u);
    EXPECT_EQ(node->setStopTraversal(1), 1);
    EXPECT_EQ(node->setEnabled(false), PE_NO_ERROR);
    EXPECT_FALSE(node->isEnabled());

    // The stamp is still the initial 0xFFFFFFFF, so setting that value again counts as no change;
    // 7 is the first real change.
    node->setInView(true);
    node->setFrameStamp(0xFFFFFFFFu);
    EXPECT_TRUE(node->isInView()) << "the same stamp keeps the flag";
    node->setFrameStamp(7);
    EXPECT_FALSE(node->isInView()) << "a new stamp clears it";
    EXPECT_EQ(node->getFrameStamp(), 7u);

    node->setBounds(PVector3(-1.0f, -2.0f, -3.0f), PVector3(1.0f, 2.0f, 3.0f));
    PVector3 corners[8];
    node->getBoundsCorners(corners);
    // Corner 1 pairs the minimum x with the maximum z, and corner 7 has the maximum y, which pins
    // part of the corner order callers index by.
    EXPECT_EQ(corners[1].z, 3.0f);
    EXPECT_EQ(corners[1].x, -1.0f);
    EXPECT_EQ(corners[7].y, 2.0f);
}

// 1 root, 7 children, 6 grandchildren under each: 50 nodes. Deleting the root deletes each exactly once,
// deepest first, and takes their user data along; the database no longer lists any of them.
TEST_F(NodeTreeTest, DeletingTheRootDeletesEveryNodeOnce) {
    PRecordingNode* root = makeRecorder("root");
    PTestObject* datum = database->createObject<PTestObject>("datum", nullptr);
    std::vector<std::string> ids;
    for (int i = 0; i < 7; i++) {
        const std::string childId = join("c", i);
        PRecordingNode* child = makeRecorder(childId.c_str());
        ASSERT_EQ(root->addChild(child), PE_NO_ERROR);
        ids.push_back(childId);
        for (int j = 0; j < 6; j++) {
            const std::string grandchildId = childId + "." + std::to_string(j);
            PRecordingNode* grandchild = makeRecorder(grandchildId.c_str());
            ASSERT_EQ(child->addChild(grandchild), PE_NO_ERROR);
            // All 42 grandchildren share one datum. It is still found after the deletion, so a
            // dying node must drop its link without deleting the object.
            ASSERT_EQ(grandchild->addUserData(datum, PLinkHandler::getDefault()), PE_NO_ERROR);
            ids.push_back(grandchildId);
        }
    }
    ids.push_back("root");

    PRecordingNode::log = &log;
    // The node pointers dangle from here on, so the checks below work from the saved ids and the
    // log.
    delete root;
    std::erase_if(log, [](const std::string& line) { return line[0] != '~'; }); // the walk's own hooks
    ASSERT_EQ(log.size(), 50u);
    std::set<std::string> deleted;
    // Starts past the end as a running minimum, while lastGrandchild starts at 0 as a running
    // maximum.
    size_t firstChild = log.size();
    size_t lastGrandchild = 0;
    for (size_t i = 0; i < log.size(); i++) {
        ASSERT_EQ(log[i][0], '~') << log[i];
        const std::string id = log[i].substr(1);
        EXPECT_TRUE(deleted.insert(id).second) << id << " deleted twice";
        // Only grandchild ids contain a dot, as in c3.4.
        if (id.find('.') != std::string::npos) {
            lastGrandchild = i;
        } else if (id != "root" && i < firstChild) {
            firstChild = i;
        }
    }
    EXPECT_EQ(deleted, std::set<std::string>(ids.begin(), ids.end()));
    EXPECT_EQ(log.front(), "~root") << "the root's own destructor runs first";
    // With root at index 0, the 42 grandchildren fill 1 to 42 and the children 43 to 49, so the
    // comparison is 42 < 43.
    EXPECT_LT(lastGrandchild, firstChild) << "bottom-up: the root's children go when the walk leaves it";
    for (const std::string& id : ids) {
        EXPECT_EQ(database->findObject(id.c_str()), nullptr) << id;
    }
    EXPECT_EQ(database->findObject("datum"), datum);
}

// Deleting a subtree tells the parent it left, once; the dying nodes below hear nothing of each other
// (the deleting walk still calls its hooks on them).
TEST_F(NodeTreeTest, DeletingASubtreeNotifiesOnlyTheLivingChain) {
    PRecordingNode* root = makeRecorder("R");
    PRecordingNode* middle = makeRecorder("M");
    PRecordingNode* leaf = makeRecorder("L");
    ASSERT_EQ(root->addChild(middle), PE_NO_ERROR);
    ASSERT_EQ(middle->addChild(leaf), PE_NO_ERROR);
    PRecordingNode::log = &log;
    delete middle;
    // M logs its own destructor before it leaves R, and L is deleted after that. No removed:M(M,L)
    // entry may appear, since M is already being destroyed.
    EXPECT_EQ(log, (std::vector<std::string>{"~M", "removed:R(R,M)", "after:L", "~L"}));
    EXPECT_EQ(root->getFirstChild(), nullptr);
}

// Deleting the database deletes the trees through their roots; children are not deleted twice.
TEST_F(NodeTreeTest, TheDatabaseDeletesTreesThroughTheirRoots) {
    PRecordingNode* root = makeRecorder("R");
    for (const char* id : {"a", "b", "c"}) {
        PRecordingNode* child = makeRecorder(id);
        ASSERT_EQ(root->addChild(child), PE_NO_ERROR);
        // The temporary string lives until the end of the full expression, so its c_str() stays
        // valid throughout makeRecorder.
        ASSERT_EQ(child->addChild(makeRecorder((std::string(id) + "1").c_str())), PE_NO_ERROR);
    }
    PRecordingNode::log = &log;
    (void)PLinkResolver::deleteDatabase(database->getId());
    // One root, three children and one grandchild under each make 7. The database and its nodes
    // are gone by now, so only the log is read.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line[0] == '~'; }),
              7)
        << "the sanitizer reports a second deletion";
}

} // namespace VRDX::Testing

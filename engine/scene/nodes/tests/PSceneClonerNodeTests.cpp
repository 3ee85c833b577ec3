#include <string>
#include <vector>

#include "engine/core/database/PSceneCloner.h"
#include "testing/scene/NodeTest.h"

namespace VRDX::Testing {

using SceneClonerNodeTest = NodeTest;

// Real scene nodes: root owns a, b and c. a's user data links to b (cloned after a, as a later child) and to
// a test object standing for a texture; c's links to a (cloned before c) and to a node outside the tree.
TEST_F(SceneClonerNodeTest, NodeLinksLandOnTheClonedTreeAndOtherTargetsAreShared) {
    PDatabase* target = createTestDatabase("copy.vrdx");
    PNode* root = makeNode("root");
    PNode* a = makeNode("a");
    PNode* b = makeNode("b");
    PNode* c = makeNode("c");
    PNode* outside = makeNode("outside");
    PTestObject* texture = database->createObject<PTestObject>("texture", nullptr);
    ASSERT_EQ(root->appendChild(a), PE_NO_ERROR);
    ASSERT_EQ(root->appendChild(b), PE_NO_ERROR);
    ASSERT_EQ(root->appendChild(c), PE_NO_ERROR);
    PLinkHandler* sharing = PLinkHandler::getDefault();
    ASSERT_EQ(a->addUserData(b, sharing), PE_NO_ERROR);
    ASSERT_EQ(a->addUserData(texture, sharing), PE_NO_ERROR);
    ASSERT_EQ(c->addUserData(a, sharing), PE_NO_ERROR);
    ASSERT_EQ(c->addUserData(outside, sharing), PE_NO_ERROR);

    PSceneCloner cloner(database, target);
    PResult result = PE_UNKNOWN_ERROR;
    PNode* rootCopy = static_cast<PNode*>(PDatabase::cloneObject(root, target, &cloner, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_EQ(cloner.run(), PE_NO_ERROR);

    EXPECT_EQ(childIds(rootCopy), "a,b,c");
    PNode* aCopy = rootCopy->getFirstChild();
    PNode* bCopy = aCopy->getNextSibling();
    PNode* cCopy = bCopy->getNextSibling();
    EXPECT_EQ(aCopy->getFirstUserData(), bCopy);
    EXPECT_EQ(aCopy->getNextUserData(bCopy), texture);
    EXPECT_EQ(cCopy->getFirstUserData(), aCopy);
    PObject* outsideCopy = cCopy->getNextUserData(aCopy);
    ASSERT_NE(outsideCopy, nullptr);
    EXPECT_EQ(outsideCopy->getDatabase(), target) << "a node of the source database is cloned even alone";
    EXPECT_EQ(outsideCopy->getParentObject(), nullptr);
    EXPECT_EQ(countObjects(target, &PNode::staticType), 5u);
    EXPECT_EQ(database->getReferenceCount(), 1u) << "only the texture is shared across";
}

// The order of every step of a tree clone: each node's links are set as its copy starts (parents before
// children), each clone is recorded once its subtree is complete, and a finished clone joins its parent's
// clone before that one has a parent, so each link notifies that one clone only.
TEST_F(SceneClonerNodeTest, ATreeIsCopiedLinkedAndRecordedInDepthFirstOrder) {
    class LoggingCloner : public PSceneCloner {
    public:
        LoggingCloner(PDatabase* source, PDatabase* target, std::vector<std::string>* log)
            : PSceneCloner(source, target), log(log) {}
        PResult setLink(PObject* owner, PObject* target, const PLinkProxyBase& proxy) override {
            log->push_back(std::string("link:") + owner->getID());
            return PSceneCloner::setLink(owner, target, proxy);
        }
        PResult recordClone(PObject* source, PObject* clone) override {
            log->push_back(std::string("record:") + source->getID());
            return PSceneCloner::recordClone(source, clone);
        }
        std::vector<std::string>* log;
    };
    PDatabase* target = createTestDatabase("copy.vrdx");
    PTestObject* texture = database->createObject<PTestObject>("texture", nullptr);
    PNode* root = makeRecorder("root");
    PNode* a = makeRecorder("a");
    ASSERT_EQ(root->appendChild(a), PE_NO_ERROR);
    ASSERT_EQ(root->appendChild(makeRecorder("b")), PE_NO_ERROR);
    ASSERT_EQ(a->appendChild(makeRecorder("a1")), PE_NO_ERROR);
    ASSERT_EQ(a->appendChild(makeRecorder("a2")), PE_NO_ERROR);
    for (const char* id : {"root", "a", "b", "a1", "a2"}) {
        ASSERT_EQ(database->findObject(id)->addUserData(texture, PLinkHandler::getDefault()), PE_NO_ERROR);
    }

    PRecordingNode::log = &log;
    LoggingCloner cloner(database, target, &log);
    PResult result = PE_UNKNOWN_ERROR;
    PNode* rootCopy = static_cast<PNode*>(PDatabase::cloneObject(root, target, &cloner, &result));
    PRecordingNode::log = nullptr;
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(rootCopy, nullptr);
    const std::vector<std::string> expected = {
        "link:root",          "link:a",        "link:a1",  "record:a1",
        "setParent:a1(a)",    "added:a(a,a1)", "link:a2",  "record:a2",
        "setParent:a2(a)",    "added:a(a,a2)", "record:a", "setParent:a(root)",
        "added:root(root,a)", "link:b",        "record:b", "setParent:b(root)",
        "added:root(root,b)", "record:root"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(childIds(rootCopy), "a,b");
    EXPECT_EQ(childIds(rootCopy->getFirstChild()), "a1,a2");
    EXPECT_EQ(cloner.run(), PE_NO_ERROR);
}

} // namespace VRDX::Testing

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
    EXPECT_EQ(countNodes(target), 5u);
    EXPECT_EQ(database->getReferenceCount(), 1u) << "only the texture is shared across";
}

} // namespace VRDX::Testing

#include <string>

#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/database/PLinkHandler.h"
#include "testing/scene/NodeTest.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

using NodeFileTest = NodeTest;

// The writer log of the data elements scriptNodeData reads.
static std::string dataLog(float x) {
    return join("begin TRANSFORM\nvalues float 16: 1 0 0 0 0 1 0 0 0 0 1 0 ", (int)x, " 0 0 1\nend TRANSFORM\nbegin BOUNDINGBOX\nvalues float 6: -1 -1 -1 1 1 1\nend BOUNDINGBOX\n");
}

// A parent whose file holds children A, B, C loads them as C, B, A and saves them as C, B, A. Attributes
// are written by their rules: stopTraversal always, nodeMask when not 0, nickname when set, isEnabled only
// as 0. Each text is copied before the reader moves on: B's nickname overwrites the parent's in the slot.
TEST_F(NodeFileTest, ChildrenLoadReversedAndSaveInListOrder) {
    PTestCodec file(database);
    file.element("NODE")
        .text(PObject::attributeId, "P")
        .number(PNode::attributeStopTraversal, 7)
        .number(PNode::attributeNodeMask, (int32_t)0x80000005u)
        .text(PNode::attributeNickname, "parent")
        .number(PNode::attributeIsEnabled, 0);
    scriptNodeData(file, 2.0f);
    file.element("NODE").text(PObject::attributeId, "A");
    scriptNodeData(file, 3.0f);
    file.end();
    file.element("NODE").text(PObject::attributeId, "B").text(PNode::attributeNickname, "bee");
    file.number(PNode::attributeIsEnabled, 1).number(PNode::attributeNodeMask, 0);
    scriptNodeData(file, 4.0f);
    file.end();
    file.element("NODE").text(PObject::attributeId, "C").number(PNode::attributeIsEnabled, 0);
    scriptNodeData(file, 5.0f);
    file.end();
    file.end();
    ASSERT_EQ(loadFromCodec(database, file), PE_NO_ERROR);

    PNode* parent = castTo<PNode>(database->findObject("P"));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(childIds(parent), "C,B,A");
    EXPECT_EQ(parent->getStopTraversal(), 1) << "stored as a flag";
    EXPECT_EQ(parent->getNodeMask(), 0x80000005u);
    EXPECT_STREQ(parent->getNickname(), "parent");
    EXPECT_FALSE(parent->isEnabled());
    EXPECT_EQ(parent->getLocalMatrix().getCol(3).x, 2.0f);
    EXPECT_EQ(parent->getBoundsMin().y, -1.0f);
    EXPECT_EQ(parent->getBoundsMax().z, 1.0f);
    PNode* a = castTo<PNode>(database->findObject("A"));
    PNode* c = castTo<PNode>(database->findObject("C"));
    ASSERT_TRUE(a != nullptr && c != nullptr);
    EXPECT_TRUE(a->isEnabled()) << "absent: enabled";
    EXPECT_EQ(a->getNodeMask(), 0u);
    EXPECT_EQ(a->getNickname(), nullptr);
    EXPECT_EQ(a->getParent(), parent);
    EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(c->getLocalMatrix().getCol(3).x, 5.0f);

    PTestCodec writer(database);
    ASSERT_EQ(parent->saveElement(&writer), PE_NO_ERROR);
    const std::string expected =
        "begin NODE\nattr 1 stopTraversal=1\nattr 1 nodeMask=-2147483643\nattr 2 nickname=parent\n"
        "attr 1 isEnabled=0\nattr 2 id=P\n" +
        dataLog(2.0f) + "begin NODE\nattr 1 stopTraversal=0\nattr 1 isEnabled=0\nattr 2 id=C\n" +
        dataLog(5.0f) + "end NODE\nbegin NODE\nattr 1 stopTraversal=0\nattr 2 nickname=bee\nattr 2 id=B\n" +
        dataLog(4.0f) + "end NODE\nbegin NODE\nattr 1 stopTraversal=0\nattr 2 id=A\n" + dataLog(3.0f) +
        "end NODE\nend NODE\n";
    EXPECT_EQ(writer.log, expected);

    // A node with the no-save byte is left out with its subtree.
    PNode* b = castTo<PNode>(database->findObject("B"));
    b->setFlags(1);
    ASSERT_EQ(b->addChild(makeNode("under-b")), PE_NO_ERROR);
    PTestCodec second(database);
    ASSERT_EQ(parent->saveElement(&second), PE_NO_ERROR);
    EXPECT_EQ(second.log.find("id=B"), std::string::npos);
    EXPECT_EQ(second.log.find("under-b"), std::string::npos);
    EXPECT_NE(second.log.find("id=A"), std::string::npos);
}

// Loads the scripted element into a fresh node as the database would, without the database's clean-up.
static PNode* loadDirectly(PDatabase* database, PTestCodec& file, PResult* result) {
    file.nextElement(false);
    PObject* object =
        createInstance(file.getCurrentElement(), database, PObject::getObjectBeingLoadedName(), nullptr);
    *result = object->load(&file);
    return static_cast<PNode*>(object);
}

// TRANSFORM must come first and BOUNDINGBOX second; otherwise 6, and the node stays in the database with
// what it had read. A data element too short for its values fails with the reader's 17.
TEST_F(NodeFileTest, MalformedNodeFailsAndKeepsWhatItRead) {
    const float box[6] = {-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f};
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 8, 7, 1};
    enum Layout { BOX_FIRST, TRANSFORM_ONLY, NO_DATA, SHORT_TRANSFORM };
    static const struct {
        Layout layout;
        PResult expected;
        float translationX;
    } cases[] = {
        {BOX_FIRST, PE_CORRUPT_DATA, 0.0f},
        {TRANSFORM_ONLY, PE_CORRUPT_DATA, 9.0f},
        {NO_DATA, PE_CORRUPT_DATA, 0.0f},
        {SHORT_TRANSFORM, PE_INSUFFICIENT_DATA, 0.0f},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = join("half", n++);
        SCOPED_TRACE(id);
        PTestCodec file(database);
        file.element("NODE").text(PObject::attributeId, id.c_str()).number(PNode::attributeNodeMask, 9);
        file.text(PNode::attributeNickname, "partial");
        switch (c.layout) {
        case BOX_FIRST:
            file.element("BOUNDINGBOX").data(box, sizeof box).end();
            file.element("TRANSFORM").data(matrix, sizeof matrix).end();
            break;
        case TRANSFORM_ONLY:
            file.element("TRANSFORM").data(matrix, sizeof matrix).end();
            break;
        case NO_DATA:
            break;
        case SHORT_TRANSFORM:
            file.element("TRANSFORM").data(matrix, 8 * sizeof(float)).end();
            break;
        }
        file.end();
        PResult result = PE_NO_ERROR;
        PNode* node = loadDirectly(database, file, &result);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(database->findObject(id.c_str()), node);
        EXPECT_EQ(node->getNodeMask(), 9u);
        EXPECT_STREQ(node->getNickname(), "partial");
        EXPECT_EQ(node->getLocalMatrix().getCol(3).x, c.translationX);
    }
}

// A failing child ends its parent's load with its code: the child and every unfinished node above it
// below the loaded node are gone, the children read before stay linked, nothing after is read.
TEST_F(NodeFileTest, AFailingChildEndsTheLoad) {
    PTestCodec file(database);
    file.element("NODE").text(PObject::attributeId, "P");
    scriptNodeData(file);
    file.element("NODE").text(PObject::attributeId, "A");
    scriptNodeData(file);
    file.end();
    file.element("NODE").text(PObject::attributeId, "Q");
    scriptNodeData(file);
    file.element("NODE").text(PObject::attributeId, "Q1");
    scriptNodeData(file);
    file.end();
    file.element("NODE").text(PObject::attributeId, "R");
    const PMatrix4 identity = PMatrix4::identity();
    file.element("TRANSFORM").data(identity.getData(), 64).end(); // no BOUNDINGBOX
    file.end();
    file.end();
    file.element("NODE").text(PObject::attributeId, "Z");
    scriptNodeData(file);
    file.end();
    file.end();

    PResult result = PE_NO_ERROR;
    PNode* parent = loadDirectly(database, file, &result);
    EXPECT_EQ(result, PE_CORRUPT_DATA);
    EXPECT_EQ(childIds(parent), "A");
    for (const char* gone : {"Q", "Q1", "R", "Z"}) {
        EXPECT_EQ(database->findObject(gone), nullptr) << gone;
    }
}

// An element whose type lies under NODE but whose object is no node is loaded, reported and left unlinked.
TEST_F(NodeFileTest, AChildThatIsNoNodeIsReportedAndLeftUnlinked) {
    PTestCodec file(database);
    file.element("NODE").text(PObject::attributeId, "P");
    scriptNodeData(file);
    file.element("STRAYNODE").text(PObject::attributeId, "stray").end();
    file.element("NODE").text(PObject::attributeId, "A");
    scriptNodeData(file);
    file.end();
    file.end();
    PrintCapture capture;
    ASSERT_EQ(loadFromCodec(database, file), PE_NO_ERROR);
    EXPECT_EQ(capture.output,
              "PNode::load : Expected PNode, found TESTOBJECT whilst loading node children\n");
    PNode* parent = castTo<PNode>(database->findObject("P"));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(childIds(parent), "A");
    PObject* stray = database->findObject("stray");
    ASSERT_NE(stray, nullptr);
    EXPECT_FALSE(stray->isExternal());
}

// A clone copies the fields (not the world matrix) and clones the children in list order; links to nodes
// follow the clone, links to anything else are shared.
TEST_F(NodeFileTest, CloneCopiesFieldsAndChildrenInOrder) {
    PNode* source = makeNode("S");
    PNode* a = makeNode("A");
    PNode* b = makeNode("B");
    ASSERT_EQ(source->addChild(a), PE_NO_ERROR);
    ASSERT_EQ(source->addChild(b), PE_NO_ERROR);
    ASSERT_EQ(a->addChild(makeNode("A1")), PE_NO_ERROR);
    ASSERT_EQ(source->setNickname("source"), PE_NO_ERROR);
    ASSERT_EQ(b->setNickname("bee"), PE_NO_ERROR);
    source->setNodeMask(42);
    (void)source->setEnabled(false);
    source->setStopTraversal(1);
    source->setFrameStamp(5);
    source->setBounds(PVector3(-1.0f), PVector3(2.0f));
    source->setLocalMatrix(translation(1.0f, 2.0f, 3.0f));
    source->updateWorldMatrix();
    PTestObject* datum = database->createObject<PTestObject>("datum", nullptr);
    ASSERT_EQ(source->addUserData(datum, PLinkHandler::getDefault()), PE_NO_ERROR);
    PNode* elsewhere = makeNode("elsewhere");
    ASSERT_EQ(source->addUserData(elsewhere, PLinkHandler::getDefault()), PE_NO_ERROR);
    ASSERT_EQ(b->addUserData(a, PLinkHandler::getDefault()), PE_NO_ERROR);

    PResult result = PE_UNKNOWN_ERROR;
    PNode* clone = castTo<PNode>(source->clone(nullptr, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, source);
    EXPECT_STREQ(clone->getNickname(), "source");
    EXPECT_NE(clone->getNickname(), source->getNickname()) << "a copy of its own";
    EXPECT_EQ(clone->getNodeMask(), 42u);
    EXPECT_FALSE(clone->isEnabled());
    EXPECT_EQ(clone->getStopTraversal(), 1);
    EXPECT_EQ(clone->getFrameStamp(), 5u);
    EXPECT_EQ(clone->getBoundsMax().x, 2.0f);
    EXPECT_EQ(clone->getLocalMatrix().getCol(3).y, 2.0f);
    EXPECT_EQ(clone->getWorldMatrix().getCol(3).y, 0.0f) << "the world matrix is not copied";
    EXPECT_EQ(clone->getFirstUserData(), datum) << "not a node: shared";
    PObject* elsewhereCopy = clone->getNextUserData(datum);
    ASSERT_NE(elsewhereCopy, nullptr);
    EXPECT_NE(elsewhereCopy, elsewhere) << "a linked node is cloned with the tree";
    EXPECT_TRUE(elsewhereCopy->isA(&PNode::staticType));

    PNode* first = clone->getFirstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getNickname(), "bee");
    ASSERT_NE(first->getNextSibling(), nullptr);
    EXPECT_NE(first->getNextSibling()->getFirstChild(), nullptr) << "A1's clone under A's";
    EXPECT_EQ(first->getNextSibling()->getNextSibling(), nullptr);
    EXPECT_EQ(first->getParent(), clone);
    EXPECT_EQ(first->getFirstUserData(), first->getNextSibling()) << "B's link to A lands on A's clone";
    EXPECT_EQ(childIds(source), "B,A");
}

// The cloner refuses the second child: its code is the copy's result, with only the first child copied.
TEST_F(NodeFileTest, CopyStopsAtAChildThatCannotBeCloned) {
    class RefuseSecond : public PLinkHandlerLinkResolver {
    public:
        PObject* cloneObject(PObject* object, PDatabase* target, PResult* result) override {
            if (++calls == 2) {
                setResult(result, PE_OUT_OF_MEMORY);
                return nullptr;
            }
            return PDatabase::cloneObject(object, target, this, result);
        }
        int calls = 0;
    };
    PNode* source = makeNode("S");
    for (const char* id : {"C", "B", "A"}) {
        PNode* child = makeNode(id);
        ASSERT_EQ(child->setNickname(id), PE_NO_ERROR);
        ASSERT_EQ(source->addChild(child), PE_NO_ERROR);
    }
    PNode* target = makeNode("T");
    RefuseSecond handler;
    EXPECT_EQ(source->copyInto(target, &handler), PE_OUT_OF_MEMORY);
    ASSERT_NE(target->getFirstChild(), nullptr);
    EXPECT_STREQ(target->getFirstChild()->getNickname(), "A");
    EXPECT_EQ(target->getFirstChild()->getNextSibling(), nullptr);
    EXPECT_EQ(handler.calls, 2);
}

} // namespace VRDX::Testing

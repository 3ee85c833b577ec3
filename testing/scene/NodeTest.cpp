/*
 * Records what the scene graph calls on its nodes and builds the trees, scripted data and walks
 * that node tests use. Recording nodes send their hook calls as text lines through one static log
 * pointer shared by them all, so the lines stand in call order across the whole tree and nothing
 * is kept until a test installs a log. The fixture registers node types before its runtime is
 * built, then opens a database from which the make functions create nodes. The visible walk at the
 * end brings world matrices up to date from parent to child while passing each node's result down.
 */
#include "testing/scene/NodeTest.h"

#include "engine/core/platform/PThread.h"
#include "engine/scene/math/PTransform3.h"

namespace VRDX::Testing {

std::vector<std::string>* PRecordingNode::log = nullptr;
PElementType PRecordingNode::staticType("RECORDNODE", &PObject::createFunction<PRecordingNode>,
                                        &PNode::staticType, nullptr, 0);

// Gives "-" for a null node, so a hook called without a parent still logs a readable line.
static const char* idOf(const PNode* node) {
    return node != nullptr ? node->getID() : "-";
}

static void record(const std::string& line) {
    if (PRecordingNode::log != nullptr) {
        PRecordingNode::log->push_back(line);
    }
}

// The base part still exists while this body runs, so getID can still be called here.
PRecordingNode::~PRecordingNode() {
    record(std::string("~") + getID());
}

// The line is recorded before the base call, so it precedes the lines of any hooks that call sets
// off.
PResult PRecordingNode::setParent(PNode* parent) {
    record(std::string("setParent:") + getID() + "(" + idOf(parent) + ")");
    return PNode::setParent(parent);
}

void PRecordingNode::childAdded(PNode* parent, PNode* child) {
    record(std::string("added:") + getID() + "(" + idOf(parent) + "," + idOf(child) + ")");
}

void PRecordingNode::childRemoved(PNode* parent, PNode* child) {
    record(std::string("removed:") + getID() + "(" + idOf(parent) + "," + idOf(child) + ")");
}

uintptr_t PRecordingNode::afterVisit(PTraversal*, uintptr_t argument) {
    record(std::string("after:") + getID());
    return argument;
}

uintptr_t PRecordingNode::childArgument(uintptr_t argument, uint32_t) {
    record(std::string("arg:") + getID());
    return argument + argumentStep;
}

// The log shows the argument as received, before the step: with argument 5 and argumentStep 2 it
// records "see:X(5)" and returns 7.
uintptr_t PRecordingNode::visitVisible(uintptr_t argument, PVisibleTraversal*) {
    record(std::string("see:") + getID() + "(" + std::to_string(argument) + ")");
    return argument + argumentStep;
}

uintptr_t PRecordingNode::enterView(PVisibleTraversal*, uintptr_t argument) {
    record(std::string("enter:") + getID());
    return argument;
}

PElementType strayNodeType("STRAYNODE", &PObject::createFunction<PTestObject>, &PNode::staticType, nullptr,
                           0);

// The fixture declares its registration member ahead of runtime, so this constructor has finished
// before the runtime's begins. Moving the member below runtime would reverse that.
NodeTest::Registration::Registration() {
    registerSceneNodeTypes();
    PRecordingNode::staticType.registerType();
    strayNodeType.registerType();
    (void)runStartupHook(HOOK_SET_NODE_INSTANCE_SIZES);
}

void NodeTest::SetUp() {
    ASSERT_EQ(runtime.result, PE_NO_ERROR);
    database = createTestDatabase("nodes.vrdx");
    ASSERT_NE(database, nullptr);
}

PNode* NodeTest::makeNode(const char* id) {
    // Starts as an error, so a creation that never writes its result also fails the expectation.
    PResult result = PE_UNKNOWN_ERROR;
    PNode* node = database->createObject<PNode>(id, &result);
    EXPECT_EQ(result, PE_NO_ERROR) << id;
    return node;
}

PRecordingNode* NodeTest::makeRecorder(const char* id) {
    PResult result = PE_UNKNOWN_ERROR;
    PRecordingNode* node = database->createObject<PRecordingNode>(id, &result);
    EXPECT_EQ(result, PE_NO_ERROR) << id;
    return node;
}

// The thread gets only the address of work, which stays valid because this function waits for the
// exit before returning. If the thread can't be created, the assertion returns and the work never
// runs.
void onSmallStack(const std::function<void()>& work) {
    PThread* thread = nullptr;
    auto entry = [](void* context) -> uint32_t {
        (*(const std::function<void()>*)context)();
        return 0;
    };
    ASSERT_EQ(PThread::create(&thread, PThread::MIN_STACK_SIZE, entry, (void*)&work, PThread::PRIORITY_NORMAL,
                              "deep"),
              PE_NO_ERROR);
    uint32_t exitCode = 1;
    EXPECT_EQ(PThread::waitForExit(thread, &exitCode), PE_NO_ERROR);
    (void)PThread::destroy(thread);
}

PMatrix4 translation(float x, float y, float z) {
    PTransform3 t = PTransform3::identity();
    t.setTranslation(x, y, z);
    return PMatrix4::fromTransform3(t);
}

std::string childIds(const PNode* node) {
    std::string ids;
    for (const PNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        ids += ids.empty() ? "" : ",";
        ids += child->getID();
    }
    return ids;
}

// The assertions leave only this function, so a caller that goes on after a failure has a partly
// built tree.
void buildSampleTree(PDatabase* into) {
    PNode* parent = into->createObject<PNode>("P", nullptr);
    ASSERT_NE(parent, nullptr);
    parent->setNodeMask(0xDEADBEEFu);
    parent->setStopTraversal(1);
    (void)parent->setEnabled(false);
    ASSERT_EQ(parent->setNickname("the parent"), PE_NO_ERROR);
    PTransform3 local = PTransform3::multiply(PTransform3::rotationY(0.3f), PTransform3::uniformScale(1.5f));
    // Set on the finished product, so the translation is stored as given, neither rotated nor
    // scaled.
    local.setTranslation(1.25f, -2.0f, 1e-7f);
    parent->setLocalMatrix(PMatrix4::fromTransform3(local));
    // Negative zero compares equal to zero, so only a comparison of bits or sign shows whether it
    // was kept.
    parent->setBounds(PVector3(-1.5f, -0.0f, 3.0f), PVector3(2.0f, 1e30f, 4.0f));
    for (const char* id : {"A", "B", "C"}) {
        PNode* child = into->createObject<PNode>(id, nullptr);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(parent->addChild(child), PE_NO_ERROR);
    }
    ASSERT_EQ(castTo<PNode>(into->findObject("A"))->addChild(into->createObject<PNode>("A1", nullptr)),
              PE_NO_ERROR);
    ASSERT_EQ(castTo<PNode>(into->findObject("B"))->setNickname("bee"), PE_NO_ERROR);
}

void scriptNodeData(PTestCodec& codec, float x) {
    const PMatrix4 matrix = translation(x, 0.0f, 0.0f);
    codec.element("TRANSFORM").data(matrix.getData(), sizeof(float) * 16).end();
    const float box[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    codec.element("BOUNDINGBOX").data(box, sizeof box).end();
}

} // namespace VRDX::Testing

namespace VRDX::Testing {

static void walkBelow(PVisibleTraversal* traversal, PNode* node, uintptr_t argument) {
    for (PNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        // The stamp keeps a node's matrix from being refreshed twice in one traversal. The refresh
        // has to come before the node's children are walked, as theirs are built on it.
        if (child->getFrameStamp() != traversal->getId()) {
            child->setFrameStamp(traversal->getId());
            child->refreshWorldMatrix();
        }
        const uintptr_t result = child->visitVisible(argument, traversal);
        // A node that stops the traversal has already been visited by now; only its children are
        // left out. Siblings all receive the same argument, while children receive this node's
        // result.
        if (!(traversal->honoursStopTraversal() && child->getStopTraversal() != 0)) {
            walkBelow(traversal, child, result);
        }
    }
}

// Only nodes below the start are tested for stopTraversal, so a start node with the flag set still
// has its children walked. The deferred replay comes last, once the whole tree has been visited.
void walkVisible(PVisibleTraversal* traversal, PNode* start, uintptr_t startArgument) {
    const uintptr_t argument = start->updateWorldMatrixCached(traversal->getId(), startArgument, 0);
    start->setFrameStamp(traversal->getId());
    walkBelow(traversal, start, start->visitVisible(argument, traversal));
    traversal->flushDeferred();
}

} // namespace VRDX::Testing

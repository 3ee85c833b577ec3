#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PPageAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShader.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "testing/PrintCapture.h"
#include "testing/database/PTestCodec.h"
#include "testing/database/PTestObject.h"
#include "testing/database/SceneFiles.h"
#include "testing/render/RenderSceneTest.h"
#include "testing/scene/NodeTest.h"

namespace VRDX::Testing {

namespace {

// Counts the lists handed to it, by list head.
class CountingTraversal : public TransformWalk {
public:
    explicit CountingTraversal(PCameraNode* camera) : TransformWalk(camera) {}
    void renderInstanceList(PRenderInstance* first) override { handed[first]++; }

    std::map<PRenderInstance*, int> handed;
};

// A type under RENDERINSTANCE whose objects are no render instances.
PElementType strayInstanceType("STRAYINSTANCE", &PObject::createFunction<PTestObject>, &PRenderInstance::staticType,
                               nullptr, 0);

class RenderNodeTest : public RenderSceneTest {
protected:
    RenderNodeTest() : RenderSceneTest([] { strayInstanceType.registerType(); }) {}

    void SetUp() override {
        RenderSceneTest::SetUp();
        material = makeMaterial("m", makeGroup("g"));
    }

    // A render node of kind T with a unit box at (x, 0, 0) and one instance, whose pointer marks its list.
    template <typename T> T* renderNode(const std::string& id, float x) {
        T* node = makeNode<T>(id, x);
        makeInstance("i." + id, material, node);
        return node;
    }

    // The ids of the node's instances in list order, "a,b".
    static std::string listOf(const PVisibleRenderNode* node) {
        std::string ids;
        for (const PRenderInstance* i = node->getRenderInstanceList(); i != nullptr; i = i->next) {
            ids += ids.empty() ? "" : ",";
            ids += i->getID();
        }
        return ids;
    }

    PShaderInstance* material = nullptr;
};

} // namespace

// Once per traversal, however often reached; a disabled node hands nothing and keeps its inverse; a render
// node outside the view hands nothing; the inverse world follows each visit.
TEST_F(RenderNodeTest, HandsItsListOncePerTraversal) {
    PNode* top = make<PNode>("top");
    PVisibleRenderNode* always = renderNode<PVisibleRenderNode>("always", 500.0f); // far outside: no test
    PRenderNode* inside = renderNode<PRenderNode>("inside", 0.0f);
    PRenderNode* outside = renderNode<PRenderNode>("outside", 500.0f);
    PRenderNode* off = renderNode<PRenderNode>("off", 0.0f);
    EXPECT_EQ(PE_NO_ERROR, off->setEnabled(false));
    for (PNode* node : std::vector<PNode*>{always, inside, outside, off}) {
        ASSERT_EQ(top->appendChild(node), PE_NO_ERROR);
    }

    CountingTraversal traversal(camera);
    traversal.traverse(top, nullptr);
    for (PNode* node : std::vector<PNode*>{always, inside, outside, off}) {
        EXPECT_EQ(node->visitVisible(0, &traversal), 0u) << "a second path";
    }
    EXPECT_EQ(inside->renderVisible(0, &traversal), 0u) << "and a replay";
    EXPECT_EQ(traversal.handed, (std::map<PRenderInstance*, int>{{always->getRenderInstanceList(), 1},
                                                                 {inside->getRenderInstanceList(), 1}}));
    EXPECT_TRUE(inside->isInView());
    EXPECT_FALSE(outside->isInView());

    const PMatrix4 product = PMatrix4::multiply(inside->getInverseWorldMatrix(), inside->getWorldMatrix());
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(product.getData()[i], PMatrix4::identity().getData()[i], 1e-6f) << i;
    }
    EXPECT_EQ(off->getInverseWorldMatrix().getCol(3).x, 0.0f) << "never updated while disabled";
    EXPECT_FALSE(off->visitDeferred(&traversal));
    EXPECT_EQ(off->getInverseWorldMatrix().getCol(3).x, 0.0f);

    // The next traversal hands the lists again.
    CountingTraversal next(camera);
    next.traverse(top, nullptr);
    EXPECT_EQ(next.handed.size(), 2u);
}

// The light argument is the last non-null one, answered only to the traversal that stored it: later
// traversals (the frame pages were reset before them) see no lights.
TEST_F(RenderNodeTest, LightArgumentBelongsToItsTraversal) {
    PRootNode* root = make<PRootNode>("root");
    PLightNode* lamp = make<PLightNode>("lamp");
    PRenderNode* node = renderNode<PRenderNode>("node", 0.0f);
    ASSERT_EQ(root->addChild(lamp), PE_NO_ERROR);
    ASSERT_EQ(root->addChild(node), PE_NO_ERROR);

    CountingTraversal first(camera);
    first.traverse(root, PTraversalContext::createArgument);
    const PTraversalContext* lights = node->getLightContext(first.getId());
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->lightCount, 1u);
    EXPECT_EQ(lights->lights[0], lamp);

    getFramePageAllocator().reset();
    CountingTraversal second(camera);
    second.traverse(root, nullptr);
    EXPECT_EQ(second.handed.size(), 1u);
    EXPECT_EQ(node->getLightArgumentStamp(), first.getId()) << "a null argument leaves the stored one";
    EXPECT_EQ(node->getLightContext(second.getId()), nullptr) << "but it is stale";
    EXPECT_EQ(node->getLightArgument(first.getId()), PTraversalContext::toArgument((PTraversalContext*)lights));
}

// The root is stamped before it is asked for its children's argument: a light below a moved parent is
// brought up to date for this frame, not kept from the frame before.
TEST_F(RenderNodeTest, RootLightsFollowTheirParentsInTheSameFrame) {
    PRootNode* root = make<PRootNode>("root");
    PNode* arm = make<PNode>("arm");
    PLightNode* lamp = make<PLightNode>("lamp");
    ASSERT_EQ(root->addChild(arm), PE_NO_ERROR);
    ASSERT_EQ(arm->addChild(lamp), PE_NO_ERROR);
    ASSERT_EQ(root->addChild(renderNode<PRenderNode>("node", 0.0f)), PE_NO_ERROR);

    CountingTraversal first(camera);
    first.traverse(root, PTraversalContext::createArgument);
    EXPECT_EQ(lamp->getWorldMatrix().getCol(3).x, 0.0f);
    arm->setLocalMatrix(at(4.0f, 0.0f, 0.0f));
    getFramePageAllocator().reset();
    CountingTraversal second(camera);
    second.traverse(root, PTraversalContext::createArgument);
    EXPECT_EQ(lamp->getWorldMatrix().getCol(3).x, 4.0f);
}

// Below a compile node the worker tests the bounds and computes the inverse; the replay hands each kept
// list once; a box outside the view is dropped by the worker.
TEST_F(RenderNodeTest, CompiledRenderNodes) {
    PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(2u, 64u);
    ASSERT_EQ(pool->startThreads(0x40000, 1u << 20), PE_NO_ERROR);
    ASSERT_EQ(PCompileNode::useJobPool(pool), PE_NO_ERROR);
    PNode* top = make<PNode>("top");
    PCompileNode* compile = make<PCompileNode>("compile");
    PRenderNode* inside = renderNode<PRenderNode>("inside", 1.0f);
    PRenderNode* outside = renderNode<PRenderNode>("outside", 500.0f);
    PVisibleRenderNode* child = renderNode<PVisibleRenderNode>("child", 1.0f);
    ASSERT_EQ(top->appendChild(compile), PE_NO_ERROR);
    ASSERT_EQ(compile->appendChild(inside), PE_NO_ERROR);
    ASSERT_EQ(compile->appendChild(outside), PE_NO_ERROR);
    ASSERT_EQ(inside->appendChild(child), PE_NO_ERROR);

    CountingTraversal traversal(camera);
    traversal.traverse(top, nullptr);
    EXPECT_EQ(compile->getStopTraversal(), 1) << "the job took the subtree";
    EXPECT_EQ(traversal.handed, (std::map<PRenderInstance*, int>{{inside->getRenderInstanceList(), 1},
                                                                 {child->getRenderInstanceList(), 1}}));
    EXPECT_EQ(child->getWorldMatrix().getCol(3).x, 2.0f);
    EXPECT_EQ(child->getInverseWorldMatrix().getCol(3).x, -2.0f);
    EXPECT_TRUE(inside->isInView());
    EXPECT_FALSE(outside->isInView());
    EXPECT_EQ(PCompileNode::useJobPool(nullptr), PE_NO_ERROR);
    PMemory::destroy(pool);
}

// The computed shader values read the real camera, light and render node.
TEST_F(RenderNodeTest, ComputedShaderValuesReadTheNodes) {
    PLightNode* lamp = make<PLightNode>("lamp");
    lamp->setLocalMatrix(at(3.0f, 4.0f, 5.0f));
    lamp->updateWorldMatrix();
    lamp->setAttenuation(1.0f, 0.5f, 0.25f);
    PRenderNode* node = renderNode<PRenderNode>("node", 1.0f);
    node->updateWorldMatrix();
    CountingTraversal traversal(camera);
    traversal.copyCameraMatrices();
    node->visitVisible(0, &traversal);
    float out[16];
    const float* position =
        PShader::getLightObjectParameter(SHADER_PARAMETER_LIGHT_POSITION_OS, lamp, camera, node, out);
    EXPECT_EQ(position[0], 2.0f) << "the lamp in the node's space";
    EXPECT_EQ(position[1], 4.0f);
    const float* attenuation = PShader::getLightParameter(SHADER_PARAMETER_LIGHT_ATTENUATION, lamp, camera, out);
    EXPECT_EQ(attenuation[2], 0.25f);
    EXPECT_EQ(attenuation[3], 0.0f);
    EXPECT_EQ(PShader::getCameraParameter(SHADER_PARAMETER_CAMERA_FAR, camera), 10000.0f);
    const float* eye = PShader::getEyeParameter(SHADER_PARAMETER_EYE_POSITION_OS, camera, node, out);
    EXPECT_EQ(eye[0], -1.0f);
    EXPECT_EQ(eye[2], 10.0f);
    const float* mvp = PShader::getMatrixParameter(SHADER_PARAMETER_MODELVIEWPROJ, camera, node, out);
    const PMatrix4 expected = PMatrix4::multiplyTransform(camera->getViewProjectionMatrix(),
                                                          PTransform3::fromMatrix4(node->getWorldMatrix()));
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(mvp[i], expected.getData()[i]) << i;
    }
}

// The list operations: each instance is listed by one node at most, with that node as owner and drawing node.
TEST_F(RenderNodeTest, ListOperations) {
    PVisibleRenderNode* a = makeNode<PVisibleRenderNode>("a");
    PRenderNode* b = makeNode<PRenderNode>("b");
    ProcessingRenderInstance* i1 = makeInstance("i1", material, a);
    ProcessingRenderInstance* i2 = makeInstance("i2", material, a);
    ProcessingRenderInstance* i3 = makeInstance("i3", material, b);
    EXPECT_EQ(listOf(a), "i2,i1") << "pushed at the head";
    EXPECT_EQ(i1->getParentObject(), a);
    EXPECT_EQ(i1->getRenderNode(), a);

    // Refused, nothing changes: another owner, null, another database.
    EXPECT_EQ(a->addRenderInstance(i3), PE_INVALID_VALUE);
    EXPECT_EQ(a->addRenderInstance(nullptr), PE_NULL_POINTER);
    PDatabase* elsewhere = createTestDatabase("elsewhere.vrdx");
    ProcessingRenderInstance* foreign = make<ProcessingRenderInstance>("foreign", elsewhere);
    EXPECT_EQ(a->addRenderInstance(foreign), PE_INVALID_VALUE);
    EXPECT_EQ(foreign->getParentObject(), nullptr);
    EXPECT_EQ(listOf(a), "i2,i1");
    EXPECT_EQ(listOf(b), "i3");

    // Added again by its own node: to the head, once (a second link would close the chain).
    EXPECT_EQ(a->addRenderInstance(i1), PE_NO_ERROR);
    EXPECT_EQ(listOf(a), "i1,i2");

    EXPECT_EQ(b->removeRenderInstance(i1), PE_NOT_FOUND);
    EXPECT_EQ(a->removeRenderInstance(i1), PE_NO_ERROR);
    EXPECT_EQ(listOf(a), "i2");
    EXPECT_EQ(i1->getParentObject(), nullptr);
    EXPECT_EQ(i1->getRenderNode(), nullptr);
    EXPECT_EQ(i1->next, nullptr);
    EXPECT_EQ(a->removeRenderInstance(i1), PE_NOT_FOUND);
    ASSERT_EQ(a->addRenderInstance(i1), PE_NO_ERROR);

    // Moving hands the whole chain in front of the other node's list; the instances are the other node's.
    EXPECT_EQ(a->moveRenderInstancesTo(b), i1);
    EXPECT_EQ(listOf(a), "");
    EXPECT_EQ(listOf(b), "i1,i2,i3");
    for (PRenderInstance* i : {(PRenderInstance*)i1, (PRenderInstance*)i2, (PRenderInstance*)i3}) {
        EXPECT_EQ(i->getRenderNode(), b) << i->getID();
        EXPECT_EQ(i->getParentObject(), b) << i->getID();
    }
    EXPECT_EQ(b->moveRenderInstancesTo(b), i1) << "to itself: nothing changes";
    EXPECT_EQ(listOf(b), "i1,i2,i3");
    PVisibleRenderNode* far = make<PVisibleRenderNode>("far", elsewhere);
    EXPECT_EQ(b->moveRenderInstancesTo(far), nullptr) << "another database: nothing moves";
    EXPECT_EQ(listOf(b), "i1,i2,i3");

    // a goes: the instances it once held are b's and stay.
    delete a;
    EXPECT_EQ(b->getRenderInstanceCount(), 3u);
    EXPECT_EQ(i2->getParentObject(), b);

    // An instance that goes leaves its node's list.
    delete i2;
    EXPECT_EQ(listOf(b), "i1,i3");

    EXPECT_EQ(b->clearRenderInstances(), PE_NO_ERROR);
    EXPECT_EQ(listOf(b), "");
    EXPECT_EQ(i3->getParentObject(), nullptr);
    EXPECT_EQ(i3->getRenderNode(), nullptr);
    EXPECT_EQ(database->findObject("i3"), i3) << "the database owns it again";

    ASSERT_EQ(b->addRenderInstance(i1), PE_NO_ERROR);
    ASSERT_EQ(b->addRenderInstance(i3), PE_NO_ERROR);
    EXPECT_EQ(b->deleteRenderInstances(), PE_NO_ERROR);
    EXPECT_EQ(listOf(b), "");
    EXPECT_EQ(database->findObject("i1"), nullptr);
    EXPECT_EQ(database->findObject("i3"), nullptr);

    // A node deletes its instances when it goes; the database, their links.
    makeInstance("j1", material, b);
    delete b;
    EXPECT_EQ(database->findObject("j1"), nullptr);
    (void)PLinkResolver::deleteDatabase(elsewhere->getId());
}

// removeAllUserData reaches the instances: their links go.
TEST_F(RenderNodeTest, RemoveAllUserDataReachesTheInstances) {
    PRenderNode* node = renderNode<PRenderNode>("node", 0.0f);
    ASSERT_NE(node->getRenderInstanceList()->getShaderInstance(), nullptr);
    node->removeAllUserData();
    EXPECT_EQ(node->getRenderInstanceList()->getShaderInstance(), nullptr);
}

// Saved inside the node element after its children, in list order; loaded back in reverse. A clone gets
// clones of the instances, in reverse.
TEST_F(RenderNodeTest, InstancesTravelWithTheirNode) {
    PRenderNode* node = makeNode<PRenderNode>("node");
    PNode* child = make<PNode>("child");
    ASSERT_EQ(node->addChild(child), PE_NO_ERROR);
    makeInstance("i1", material, node);
    makeInstance("i2", material, node);
    ASSERT_EQ(listOf(node), "i2,i1");
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        const std::string bytes = savedBytes(database, binary);
        if (!binary) {
            const size_t first = bytes.find("<PROCESSINGINSTANCE");
            EXPECT_LT(bytes.find("id=\"child\""), first) << "after the child nodes";
            EXPECT_LT(bytes.find("id=\"i2\""), bytes.find("id=\"i1\""));
        }
        PDatabase* loaded = reloadBytes(binary ? "binary.vrdx" : "text.vrdx", bytes);
        PRenderNode* again = castTo<PRenderNode>(loaded->findObject("node"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(listOf(again), "i1,i2");
        const PRenderInstance* first = again->getRenderInstanceList();
        EXPECT_EQ(first->getParentObject(), again);
        EXPECT_EQ(first->getRenderNode(), again);
        ASSERT_NE(first->getShaderInstance(), nullptr);
        EXPECT_EQ(first->getShaderInstance()->getDatabase(), loaded);
        EXPECT_EQ(countObjects(loaded, &PRenderInstance::staticType), 2u) << "each once";
        EXPECT_EQ(savedBytes(loaded, binary).size(), bytes.size()) << "and saved once";
        (void)PLinkResolver::deleteDatabase(loaded->getId());
    }

    PResult result = PE_UNKNOWN_ERROR;
    PRenderNode* copy = castTo<PRenderNode>(node->clone(nullptr, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getRenderInstanceCount(), 2u);
    for (const PRenderInstance* i = copy->getRenderInstanceList(); i != nullptr; i = i->next) {
        EXPECT_NE(i, node->getRenderInstanceList());
        EXPECT_EQ(i->getParentObject(), copy);
        EXPECT_EQ(i->getShaderInstance(), material) << "the material is shared";
    }
    // The clones are named after their originals (a suffix makes them unique): reversed, i1's first.
    const std::string first = copy->getRenderInstanceList()->getID();
    const std::string second = copy->getRenderInstanceList()->next->getID();
    EXPECT_EQ(first.rfind("i1", 0), 0u) << first;
    EXPECT_EQ(second.rfind("i2", 0), 0u) << second;
    EXPECT_EQ(countObjects(database, &PRenderInstance::staticType), 4u);
    delete copy;
    EXPECT_EQ(countObjects(database, &PRenderInstance::staticType), 2u);
}

// Elements under RENDERINSTANCE that the node cannot take: an abstract kind fails the load (the file is
// damaged); an object of a kind that is no render instance stays in the database, with a message.
TEST_F(RenderNodeTest, InstanceElementsItCannotTake) {
    auto script = [&](PTestCodec& codec, const char* kind) {
        codec.element("RENDERNODE").text(PObject::attributeId, "node");
        scriptNodeData(codec);
        codec.element(kind).text(PObject::attributeId, "odd").number(PRenderInstance::attributeStreamCount, 0)
            .text(PRenderInstance::attributeShader, "#m");
        codec.end();
        codec.end();
    };
    {
        PDatabase* into = createTestDatabase("abstract.vrdx");
        PTestCodec codec(into);
        script(codec, "RENDERINSTANCE");
        EXPECT_EQ(loadFromCodec(into, codec), PE_CORRUPT_DATA);
        (void)PLinkResolver::deleteDatabase(into->getId());
    }
    PDatabase* into = createTestDatabase("stray.vrdx");
    PTestCodec codec(into);
    script(codec, "STRAYINSTANCE");
    PrintCapture print;
    EXPECT_EQ(loadFromCodec(into, codec), PE_NO_ERROR);
    EXPECT_NE(print.output.find("PVisibleRenderNode::loadRenderInstanceList : Expected PRenderInstance, found "
                                "TESTOBJECT whilst loading render instances"),
              std::string::npos);
    PRenderNode* node = castTo<PRenderNode>(into->findObject("node"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getRenderInstanceList(), nullptr);
    EXPECT_NE(into->findObject("odd"), nullptr);
    (void)PLinkResolver::deleteDatabase(into->getId());
}

} // namespace VRDX::Testing

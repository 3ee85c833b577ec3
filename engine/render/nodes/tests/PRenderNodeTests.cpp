#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/memory/PPageAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShader.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "testing/scene/NodeTest.h"

namespace VRDX::Testing {

namespace {

// Counts the lists handed to it, by list head: each node's head is a marker that is never looked into.
class CountingTraversal : public PVisibleTraversal {
public:
    explicit CountingTraversal(PCameraNode* camera) : PVisibleTraversal(camera, 0) { copyCameraMatrices(); }
    void renderInstanceList(PRenderInstance* first) override { handed[first]++; }

    std::map<PRenderInstance*, int> handed;
};

PRenderInstance* marker(int n) {
    return reinterpret_cast<PRenderInstance*>((uintptr_t)(0x1000 + 16 * n));
}

class RenderNodeTest : public ::testing::Test {
protected:
    struct Registration {
        Registration() {
            registerSceneNodeTypes();
            PVisibleRenderNode::staticType.registerType();
            PRenderNode::staticType.registerType();
            (void)runStartupHook(HOOK_SET_NODE_INSTANCE_SIZES);
            PVisibleRenderNode::staticType.setInstanceSize(sizeof(PVisibleRenderNode));
            PRenderNode::staticType.setInstanceSize(sizeof(PRenderNode));
        }
    };

    void SetUp() override {
        ASSERT_EQ(runtime.result, PE_NO_ERROR);
        database = createTestDatabase("render.vrdx");
        ASSERT_NE(database, nullptr);
        // A camera at z = 10 looking down -z with the default 45-degree view.
        camera = make<PCameraNode>("camera");
        camera->setLocalMatrix(translation(0.0f, 0.0f, 10.0f));
        camera->updateWorldMatrix();
        camera->updateViewMatrices();
    }
    void TearDown() override { getFramePageAllocator().reset(); }

    template <typename T> T* make(const std::string& id) {
        T* node = database->createObject<T>(id.c_str(), nullptr);
        EXPECT_NE(node, nullptr) << id;
        return node;
    }

    // A render node with a unit box at (x, 0, 0), its list head marked n.
    template <typename T> T* renderNode(const std::string& id, float x, int n) {
        T* node = make<T>(id);
        node->setBounds(PVector3(-1.0f), PVector3(1.0f));
        node->setLocalMatrix(translation(x, 0.0f, 0.0f));
        EXPECT_EQ(node->setRenderInstanceList(marker(n)), marker(n));
        return node;
    }

    Registration registration;
    DatabaseRuntime runtime;
    PDatabase* database = nullptr;
    PCameraNode* camera = nullptr;
};

} // namespace

// Once per traversal, however often reached; a disabled node hands nothing and keeps its inverse; a render
// node outside the view hands nothing; the inverse world follows each visit.
TEST_F(RenderNodeTest, HandsItsListOncePerTraversal) {
    PNode* top = make<PNode>("top");
    PVisibleRenderNode* always = renderNode<PVisibleRenderNode>("always", 500.0f, 1); // far outside: no test
    PRenderNode* inside = renderNode<PRenderNode>("inside", 0.0f, 2);
    PRenderNode* outside = renderNode<PRenderNode>("outside", 500.0f, 3);
    PRenderNode* off = renderNode<PRenderNode>("off", 0.0f, 4);
    EXPECT_EQ(PE_NO_ERROR, off->setEnabled(false));
    for (PNode* node : std::vector<PNode*>{always, inside, outside, off}) {
        ASSERT_EQ(top->appendChild(node), PE_NO_ERROR);
    }

    CountingTraversal traversal(camera);
    walkVisible(&traversal, top, 0);
    for (PNode* node : std::vector<PNode*>{always, inside, outside, off}) {
        EXPECT_EQ(node->visitVisible(0, &traversal), 0u) << "a second path";
    }
    EXPECT_EQ(inside->renderVisible(0, &traversal), 0u) << "and a replay";
    EXPECT_EQ(traversal.handed, (std::map<PRenderInstance*, int>{{marker(1), 1}, {marker(2), 1}}));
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
    walkVisible(&next, top, 0);
    EXPECT_EQ(next.handed.size(), 2u);
}

// The light argument is the last non-null one, answered only to the traversal that stored it: later
// traversals (the frame pages were reset before them) see no lights.
TEST_F(RenderNodeTest, LightArgumentBelongsToItsTraversal) {
    PRootNode* root = make<PRootNode>("root");
    PLightNode* lamp = make<PLightNode>("lamp");
    PRenderNode* node = renderNode<PRenderNode>("node", 0.0f, 1);
    ASSERT_EQ(root->addChild(lamp), PE_NO_ERROR);
    ASSERT_EQ(root->addChild(node), PE_NO_ERROR);

    CountingTraversal first(camera);
    walkVisible(&first, root, PTraversalContext::createArgument());
    const PTraversalContext* lights = node->getLightContext(first.getId());
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->lightCount, 1u);
    EXPECT_EQ(lights->lights[0], lamp);

    getFramePageAllocator().reset();
    CountingTraversal second(camera);
    walkVisible(&second, root, 0);
    EXPECT_EQ(second.handed.size(), 1u);
    EXPECT_EQ(node->getLightArgumentStamp(), first.getId()) << "a null argument leaves the stored one";
    EXPECT_EQ(node->getLightContext(second.getId()), nullptr) << "but it is stale";
    EXPECT_EQ(node->getLightArgument(first.getId()),
              PTraversalContext::toArgument((PTraversalContext*)lights));
}

// Below a compile node the worker tests the bounds and computes the inverse; the replay hands each kept
// list once; a box outside the view is dropped by the worker.
TEST_F(RenderNodeTest, CompiledRenderNodes) {
    PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(2u, 64u);
    ASSERT_EQ(pool->startThreads(0x40000, 1u << 20), PE_NO_ERROR);
    ASSERT_EQ(PCompileNode::useJobPool(pool), PE_NO_ERROR);
    PNode* top = make<PNode>("top");
    PCompileNode* compile = make<PCompileNode>("compile");
    PRenderNode* inside = renderNode<PRenderNode>("inside", 1.0f, 1);
    PRenderNode* outside = renderNode<PRenderNode>("outside", 500.0f, 2);
    PVisibleRenderNode* child = renderNode<PVisibleRenderNode>("child", 1.0f, 3);
    ASSERT_EQ(top->appendChild(compile), PE_NO_ERROR);
    ASSERT_EQ(compile->appendChild(inside), PE_NO_ERROR);
    ASSERT_EQ(compile->appendChild(outside), PE_NO_ERROR);
    ASSERT_EQ(inside->appendChild(child), PE_NO_ERROR);

    CountingTraversal traversal(camera);
    walkVisible(&traversal, top, 0);
    EXPECT_EQ(compile->getStopTraversal(), 1) << "the job took the subtree";
    EXPECT_EQ(traversal.handed, (std::map<PRenderInstance*, int>{{marker(1), 1}, {marker(3), 1}}));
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
    lamp->setLocalMatrix(translation(3.0f, 4.0f, 5.0f));
    lamp->updateWorldMatrix();
    lamp->setAttenuation(1.0f, 0.5f, 0.25f);
    PRenderNode* node = renderNode<PRenderNode>("node", 1.0f, 1);
    node->updateWorldMatrix();
    CountingTraversal traversal(camera);
    node->visitVisible(0, &traversal);
    float out[16];
    const float* position =
        PShader::getLightObjectParameter(SHADER_PARAMETER_LIGHT_POSITION_OS, lamp, camera, node, out);
    EXPECT_EQ(position[0], 2.0f) << "the lamp in the node's space";
    EXPECT_EQ(position[1], 4.0f);
    const float* attenuation =
        PShader::getLightParameter(SHADER_PARAMETER_LIGHT_ATTENUATION, lamp, camera, out);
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

} // namespace VRDX::Testing

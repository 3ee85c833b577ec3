#include <string>
#include <vector>

#include "engine/core/containers/PPointerList.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/traversal/PSceneFind.h"
#include "testing/scene/NodeTest.h"

namespace VRDX::Testing {

namespace {

class SceneFindTest : public NodeTest {
protected:
    PCameraNode* makeCamera(const char* id, bool enabled, bool perspective) {
        PCameraNode* camera = database->createObject<PCameraNode>(id, nullptr);
        EXPECT_NE(camera, nullptr);
        (void)camera->setEnabled(enabled);
        camera->setPerspective(perspective);
        return camera;
    }

    static std::vector<std::string> idsOf(const PPointerList& list) {
        std::vector<std::string> ids;
        for (const PPointerList::Node* n = list.getFirst(); n->next != nullptr; n = n->next) {
            ids.push_back(((PNode*)n->value)->getID());
        }
        return ids;
    }
};

} // namespace

// R > (A > (off: disabled perspective, ortho: orthographic), B > near: perspective), in that order.
TEST_F(SceneFindTest, FindCameraTakesTheFirstEnabledOfTheAskedKind) {
    PNode* root = makeNode("R");
    PNode* a = makeNode("A");
    PNode* b = makeNode("B");
    PCameraNode* off = makeCamera("off", false, true);
    PCameraNode* ortho = makeCamera("ortho", true, false);
    PCameraNode* near = makeCamera("near", true, true);
    ASSERT_EQ(root->appendChild(a), PE_NO_ERROR);
    ASSERT_EQ(root->appendChild(b), PE_NO_ERROR);
    ASSERT_EQ(a->appendChild(off), PE_NO_ERROR);
    ASSERT_EQ(a->appendChild(ortho), PE_NO_ERROR);
    ASSERT_EQ(b->appendChild(near), PE_NO_ERROR);

    static const struct {
        const char* root;
        bool acceptAny;
        const char* found;
    } cases[] = {
        {"R", false, "near"},  // the disabled one and the orthographic one are passed over
        {"R", true, "ortho"},  // any enabled camera: the first in pre-order
        {"A", false, nullptr}, // B, A's sibling, is never searched
        {"A", true, "ortho"},    {"off", true, nullptr}, // a disabled camera alone
        {"near", false, "near"},                         // the root itself is tested
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.root << (c.acceptAny ? " any" : " perspective"));
        PNode* start = castTo<PNode>(database->findObject(c.root));
        PCameraNode* found = Extra::findCamera(start, c.acceptAny);
        EXPECT_STREQ(found != nullptr ? found->getID() : nullptr, c.found);
    }

    // The found camera's world matrix is brought up to date through its parents; its view is the inverse.
    root->setLocalMatrix(translation(0.0f, 0.0f, 5.0f));
    b->setLocalMatrix(PMatrix4::fromTransform3(PTransform3::rotationY(0.75f)));
    near->setLocalMatrix(translation(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(Extra::findCamera(root, false), near);
    EXPECT_NEAR(b->getWorldMatrix().getCol(3).z, 5.0f, 1e-6f);
    const PMatrix4 product = PMatrix4::multiply(near->getViewMatrix(), near->getWorldMatrix());
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(product.getData()[i], PMatrix4::identity().getData()[i], 1e-5f) << i;
    }
}

// The point on the near plane straight ahead of the camera, against stopTraversal nodes' bounds.
TEST_F(SceneFindTest, NodesContainingThePointAheadOfTheCamera) {
    PNode* root = makeNode("R");
    PCameraNode* camera = makeCamera("camera", true, true);
    camera->setNearPlane(1.0f);
    camera->setLocalMatrix(translation(0.0f, 0.0f, 10.0f)); // looks down -z: the point is (0, 0, 9)
    ASSERT_EQ(root->appendChild(camera), PE_NO_ERROR);
    static const struct {
        const char* id;
        uint8_t stop;
        float z;
    } volumes[] = {
        {"hit", 1, 9.0f},
        {"open", 0, 9.0f}, // holds the point, but not a stopTraversal node
        {"miss", 1, 20.0f},
        {"edge", 1, 10.0f}, // the point lies on its face
    };
    for (const auto& v : volumes) {
        PNode* node = makeNode(v.id);
        node->setStopTraversal(v.stop);
        node->setBounds(PVector3(-1.0f), PVector3(1.0f));
        node->setLocalMatrix(translation(0.0f, 0.0f, v.z));
        ASSERT_EQ(root->appendChild(node), PE_NO_ERROR);
        node->updateWorldMatrix();
    }
    camera->updateWorldMatrix();

    PPointerList found;
    EXPECT_EQ(Extra::findNodesContainingPoint(camera, &found, nullptr), PE_NO_ERROR);
    EXPECT_EQ(idsOf(found), (std::vector<std::string>{"hit", "edge"}))
        << "from the camera's topmost ancestor";

    PPointerList none;
    EXPECT_EQ(Extra::findNodesContainingPoint(camera, &none, camera), PE_NO_ERROR);
    EXPECT_TRUE(idsOf(none).empty());
}

} // namespace VRDX::Testing

// The sky box node: it follows its parent's position without its rotation (or scale), queues its instances
// once per traversal as a visible render node does, and loads and saves as SKYBOXNODE.

#include <map>
#include <string>

#include "engine/builders/tests/BuilderTest.h"
#include "engine/render/nodes/PSkyBoxNode.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "testing/database/DatabaseRuntime.h"

namespace VRDX::Testing {

namespace {

// Counts the lists handed to it by list head.
class CountingTraversal : public PVisibleTraversal {
public:
    explicit CountingTraversal(PCameraNode* camera) : PVisibleTraversal(camera, 0) { copyCameraMatrices(); }
    void renderInstanceList(PRenderInstance* first) override { handed[first]++; }

    std::map<PRenderInstance*, int> handed;
};

PRenderInstance* marker() {
    return reinterpret_cast<PRenderInstance*>((uintptr_t)0x1230);
}

void expectNear(const PMatrix4& actual, const PMatrix4& expected, const char* what) {
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(actual.getData()[i], expected.getData()[i], 1e-5f) << what << ", element " << i;
    }
}

class SkyBoxTest : public BuilderTest {};

} // namespace

// Below a turned, scaled and moved camera the sky box's world matrix has no rotation and sits at the
// camera's position (plus its own offset carried through the camera); visiting again after the camera
// turns keeps it so. Each traversal gets its list once, by either path.
TEST_F(SkyBoxTest, FollowsTheCamerasPositionButNotItsRotation) {
    PCameraNode* camera = make<PCameraNode>("camera");
    PTransform3 place = PTransform3::rotation(0.7f, normalize(PVector3(1.0f, 2.0f, 0.5f)));
    place.multiplyInPlace(PTransform3::uniformScale(2.0f));
    place.setTranslation(4.0f, 5.0f, -6.0f);
    camera->setLocalMatrix(PMatrix4::fromTransform3(place));
    camera->updateWorldMatrix();
    Extra::PSkyBoxNode* sky = make<Extra::PSkyBoxNode>("sky");
    ASSERT_EQ(camera->addChild(sky), PE_NO_ERROR);
    sky->setRenderInstanceList(marker());

    CountingTraversal traversal(camera);
    sky->setFrameStamp(traversal.getId());
    EXPECT_EQ(sky->visitVisible(7, &traversal), 7u);
    PMatrix4 expected = PMatrix4::identity();
    expected.col[3] = PVector4(4.0f, 5.0f, -6.0f, 1.0f);
    expectNear(sky->getWorldMatrix(), expected, "world");
    const PMatrix4 product = PMatrix4::multiply(sky->getInverseWorldMatrix(), sky->getWorldMatrix());
    expectNear(product, PMatrix4::identity(), "inverse world");
    EXPECT_EQ(sky->renderVisible(7, &traversal), 7u);
    EXPECT_EQ(traversal.handed[marker()], 1) << "once per traversal";

    // The camera turns and moves; a local offset of the sky box goes through the camera's rotation.
    place = PTransform3::rotationY(-1.2f);
    place.setTranslation(-1.0f, 0.0f, 3.0f);
    camera->setLocalMatrix(PMatrix4::fromTransform3(place));
    camera->updateWorldMatrix();
    PMatrix4 local = sky->getLocalMatrix();
    local.col[3] = PVector4(0.0f, 1.0f, 0.0f, 1.0f);
    sky->setLocalMatrix(local);
    CountingTraversal replay(camera);
    sky->setFrameStamp(replay.getId());
    EXPECT_EQ(sky->renderVisible(0, &replay), 0u);
    expected.col[3] = PVector4(-1.0f, 1.0f, 3.0f, 1.0f);
    expectNear(sky->getWorldMatrix(), expected, "world after the replay");
    expectNear(PMatrix4::multiply(sky->getInverseWorldMatrix(), sky->getWorldMatrix()), PMatrix4::identity(),
               "inverse world after the replay");
    EXPECT_EQ(replay.handed[marker()], 1);

    // Disabled: nothing queued; without a parent the local matrix is left alone.
    ASSERT_EQ(sky->setEnabled(false), PE_NO_ERROR);
    CountingTraversal off(camera);
    sky->setFrameStamp(off.getId());
    EXPECT_FALSE(sky->visitDeferred(&off));
    EXPECT_EQ(sky->visitVisible(0, &off), 0u);
    EXPECT_TRUE(off.handed.empty());
    EXPECT_TRUE(sky->isRenderable());
    ASSERT_TRUE(camera->removeChild(sky));
    PMatrix4 turned = PMatrix4::rotationY(0.5f);
    sky->setLocalMatrix(turned);
    sky->alignWithWorld();
    expectNear(sky->getLocalMatrix(), turned, "no parent");
    sky->setRenderInstanceList(nullptr);
    delete sky;
}

// SKYBOXNODE is a registered kind under VISIBLERENDERNODE and goes through both scene-file formats.
TEST_F(SkyBoxTest, LoadsAndSavesAsItsOwnKind) {
    PElementType* type = PElementType::findByName("SKYBOXNODE");
    ASSERT_EQ(type, &Extra::PSkyBoxNode::staticType);
    EXPECT_TRUE(type->isA(&PVisibleRenderNode::staticType));
    EXPECT_EQ(type->getInstanceSize(), sizeof(Extra::PSkyBoxNode));
    Extra::PSkyBoxNode* sky = make<Extra::PSkyBoxNode>("sky");
    sky->setBounds(PVector3(-100.0f), PVector3(100.0f));
    for (bool binary : {true, false}) {
        std::string bytes;
        ASSERT_EQ(saveToBytes(database, binary, &bytes), PE_NO_ERROR);
        PDatabase* loaded = makeDatabase(binary ? "loaded.vrdx" : "loaded.xml");
        ASSERT_EQ(loadFromBytes(loaded, bytes), PE_NO_ERROR);
        Extra::PSkyBoxNode* back = castTo<Extra::PSkyBoxNode>(loaded->findObject("sky"));
        ASSERT_NE(back, nullptr) << (binary ? "binary" : "XML");
        EXPECT_EQ(back->getType(), &Extra::PSkyBoxNode::staticType);
        EXPECT_EQ(back->getBoundsMax().x, 100.0f);
    }
}

} // namespace VRDX::Testing

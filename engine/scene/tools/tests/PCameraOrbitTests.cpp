/*
 * Checks orbit, dolly and pan on a camera below a moved and turned parent, and the rotation matrix
 * by itself. The tests record axes and position before a move, make the move and compare with the
 * geometry it should keep or change. After most moves expectLocalMatchesWorld also confirms that
 * the local matrix agrees with the world matrix, which the controls write separately.
 */
#include <cmath>

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/tools/PCameraControls.h"
#include "testing/scene/NodeTest.h"

namespace VRDX::Testing {

namespace {

// Reports each differing element by its index in the matrix data, with the caller's label, and
// goes on after a mismatch.
void expectMatrixNear(const PMatrix4& a, const PMatrix4& b, float tolerance, const char* what) {
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(a.getData()[i], b.getData()[i], tolerance) << what << ", element " << i;
    }
}

PVector3 positionOf(const PNode* node) {
    return node->getWorldMatrix().getCol(3).getXYZ();
}

} // namespace

// A camera under a moved and turned parent: P (at (2, 0, 0), turned 0.5 about y) > C (at (0, 1, 10)).
class CameraControlTest : public NodeTest {
protected:
    void SetUp() override {
        // The base comes first: the steps below use the database it provides.
        NodeTest::SetUp();
        parent = makeNode("P");
        camera = database->createObject<PCameraNode>("C", nullptr);
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(parent->appendChild(camera), PE_NO_ERROR);
        // The translation stands on the left, so the turn does not move the parent's position away
        // from (2, 0, 0).
        parent->setLocalMatrix(PMatrix4::multiply(translation(2.0f, 0.0f, 0.0f),
                                                  PMatrix4::fromTransform3(PTransform3::rotationY(0.5f))));
        camera->setLocalMatrix(translation(0.0f, 1.0f, 10.0f));
        camera->updateWorldMatrix();
    }

    // The local matrix the camera keeps puts it exactly where its world matrix says.
    void expectLocalMatchesWorld() {
        // Multiplied by hand rather than through updateWorldMatrix, so the stored world matrix is
        // still the one the control wrote when it is compared.
        const PMatrix4 rebuilt = PTransform3::multiplyToMatrix4(PTransform3::fromMatrix4(parent->getWorldMatrix()),
                                                               PTransform3::fromMatrix4(camera->getLocalMatrix()));
        expectMatrixNear(rebuilt, camera->getWorldMatrix(), 1e-5f, "parent world x local");
    }

    PNode* parent = nullptr;
    PCameraNode* camera = nullptr;
};

TEST_F(CameraControlTest, OrbitTurnsAboutThePivotAndKeepsFacingIt) {
    const PVector3 pivot(1.0f, 0.5f, -1.0f);
    const float distance = (positionOf(camera) - pivot).length();
    const PVector3 view = camera->getWorldMatrix().getCol(2).getXYZ();
    const PVector3 toCamera = normalize(positionOf(camera) - pivot);
    ASSERT_EQ(Extra::orbitCamera(camera, pivot, 0.7f, 0.0f), PE_NO_ERROR);
    EXPECT_NEAR((positionOf(camera) - pivot).length(), distance, 1e-4f) << "a yaw keeps the distance";
    // The view axis turns with the camera, so its angle to the pivot direction is unchanged.
    const PVector3 turnedView = camera->getWorldMatrix().getCol(2).getXYZ();
    const PVector3 turnedToCamera = normalize(positionOf(camera) - pivot);
    // The camera need not look straight at the pivot, so the test asks for an unchanged angle
    // rather than a dot product of 1.
    EXPECT_NEAR(dot(turnedView, turnedToCamera), dot(view, toCamera), 1e-5f);
    // Guards against an orbit that does nothing, which would pass the checks above. The view axis
    // is perpendicular to the yaw axis, so the dot product should be cos 0.7 = 0.765, well away
    // from 1.
    EXPECT_GT(std::fabs(dot(view, turnedView) - 1.0f), 1e-3f) << "the camera turned";
    expectLocalMatchesWorld();

    // A pitch turns about the camera's right axis, which stays as it was.
    const PVector3 right = camera->getWorldMatrix().getCol(0).getXYZ();
    // The yaw is 0 here because a yaw would turn the right axis too; with pitch alone that axis is
    // the axis of rotation and stays fixed.
    ASSERT_EQ(Extra::orbitCamera(camera, pivot, 0.0f, -0.4f), PE_NO_ERROR);
    const PVector3 rightAfter = camera->getWorldMatrix().getCol(0).getXYZ();
    EXPECT_NEAR(dot(right, rightAfter), 1.0f, 1e-5f);
    EXPECT_NEAR((positionOf(camera) - pivot).length(), distance, 1e-4f);
    expectLocalMatchesWorld();

    const PMatrix4 before = camera->getWorldMatrix();
    // With both angles 0 the translations to and from the pivot cancel.
    ASSERT_EQ(Extra::orbitCamera(camera, pivot, 0.0f, 0.0f), PE_NO_ERROR);
    expectMatrixNear(camera->getWorldMatrix(), before, 1e-5f, "no turn");
}

TEST_F(CameraControlTest, DollyAndPanMoveAlongTheCamerasOwnAxes) {
    // This copy and the axes taken from it stay fixed while the camera moves, so each expected
    // position is measured from the same start.
    const PMatrix4 start = camera->getWorldMatrix();
    const PVector3 x = start.getCol(0).getXYZ();
    const PVector3 y = start.getCol(1).getXYZ();
    const PVector3 z = start.getCol(2).getXYZ();
    const PVector3 origin = positionOf(camera);

    ASSERT_EQ(Extra::dollyCamera(camera, 2.0f), PE_NO_ERROR);
    const PVector3 forward = positionOf(camera) - (origin - z * 2.0f);
    EXPECT_NEAR(forward.length(), 0.0f, 1e-5f) << "forward is down the view axis";
    expectLocalMatchesWorld();
    ASSERT_EQ(Extra::dollyCamera(camera, -2.0f), PE_NO_ERROR);
    // The two dollies must cancel, or the pan below would not begin at origin.
    expectMatrixNear(camera->getWorldMatrix(), start, 1e-5f, "dolly there and back");

    ASSERT_EQ(Extra::panCamera(camera, 1.5f, -0.5f), PE_NO_ERROR);
    EXPECT_NEAR((positionOf(camera) - (origin + x * 1.5f - y * 0.5f)).length(), 0.0f, 1e-5f);
    for (int axis = 0; axis < 3; axis++) {
        // Puts one axis into a matrix padded with zeros so that expectMatrixNear can compare it.
        // The position column is left out because the pan changes it.
        expectMatrixNear(PMatrix4::fromColumns(camera->getWorldMatrix().getCol(axis), PVector4(0, 0, 0, 0),
                                               PVector4(0, 0, 0, 0), PVector4(0, 0, 0, 0)),
                         PMatrix4::fromColumns(start.getCol(axis), PVector4(0, 0, 0, 0), PVector4(0, 0, 0, 0),
                                               PVector4(0, 0, 0, 0)),
                         1e-6f, "the axes stay");
    }
    expectLocalMatchesWorld();

    // A null camera must be refused before its world matrix is read.
    EXPECT_EQ(Extra::orbitCamera(nullptr, PVector3(0.0f), 1.0f, 1.0f), PE_NULL_POINTER);
    EXPECT_EQ(Extra::dollyCamera(nullptr, 1.0f), PE_NULL_POINTER);
    EXPECT_EQ(Extra::panCamera(nullptr, 1.0f, 1.0f), PE_NULL_POINTER);
}

// Needs no fixture, as the function works on its arguments alone. The angle is a rounded quarter
// turn, so its cosine is merely close to 0 and the components get a tolerance, while the last w is
// written as a literal 1 and must match exactly.
TEST(CameraControl, RotationMatrixIsRightHanded) {
    // A quarter turn about z takes x to y and y to -x.
    const PMatrix4 turn = Extra::rotationMatrix(1.5707964f, PVector3(0.0f, 0.0f, 1.0f));
    const PVector4 x = turn.transformVector(PVector3(1.0f, 0.0f, 0.0f));
    const PVector4 y = turn.transformVector(PVector3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(x.x, 0.0f, 1e-6f);
    EXPECT_NEAR(x.y, 1.0f, 1e-6f);
    EXPECT_NEAR(y.x, -1.0f, 1e-6f);
    EXPECT_NEAR(y.y, 0.0f, 1e-6f);
    EXPECT_EQ(turn.getCol(3).w, 1.0f);
}

} // namespace VRDX::Testing

/*
 * Checks the camera controls on a camera below a moved and turned parent, so that its local and
 * world matrices differ and a mistake in converting between them shows. The fixture starts an
 * engine, builds the two nodes in a new database and refreshes the camera's world matrix. Each
 * test then calls the controls and compares the resulting matrix columns or extents with values
 * worked out from the state before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/tools/PCameraControls.h"

namespace VRDX {

namespace {

PVector3 column(const PMatrix4& m, int i) {
    return PVector3(m.getCol(i).x, m.getCol(i).y, m.getCol(i).z);
}

// Compares component by component, reporting each one that is off; a tolerance of 0 demands equal
// values.
void expectNear(const PVector3& a, const PVector3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A camera at (1, 2, 8), turned about y and tilted, below a parent moved and turned.
class CameraControlsTest : public ::testing::Test {
protected:
    // The engine has to run before the database is created. A failed ASSERT in here makes
    // GoogleTest skip the test body, so the tests can use the pointers checked here without
    // checking again.
    void SetUp() override {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        PResult result = PE_UNKNOWN_ERROR;
        database = PLinkResolver::findDatabase(PDatabase::createDatabase("camera.vrdx", "file:test", &result));
        ASSERT_NE(database, nullptr);
        parent = database->createObject<PNode>("rig", nullptr);
        camera = database->createObject<PCameraNode>("camera", nullptr);
        ASSERT_EQ(parent->addChild(camera), PE_NO_ERROR);
        PTransform3 p = PTransform3::rotationY(0.4f);
        p.setTranslation(0.5f, 0.0f, -1.0f);
        parent->setLocalMatrix(PMatrix4::fromTransform3(p));
        PTransform3 c = PTransform3::multiply(PTransform3::rotationY(0.3f), PTransform3::rotationX(-0.2f));
        c.setTranslation(1.0f, 2.0f, 8.0f);
        camera->setLocalMatrix(PMatrix4::fromTransform3(c));
        // The controls start from the stored world matrix, so it is refreshed once both local
        // matrices are set.
        camera->updateWorldMatrix();
    }
    void TearDown() override { engine.stop(); }

    PEngineRuntime engine;
    PDatabase* database = nullptr;
    PNode* parent = nullptr;
    PCameraNode* camera = nullptr;
};

TEST_F(CameraControlsTest, RotateTurnsInPlaceAndZeroChangesNothing) {
    // A copy, since the calls below overwrite the camera's matrix and a reference would follow it.
    const PMatrix4 before = camera->getWorldMatrix();
    ASSERT_EQ(Extra::rotateCamera(camera, 0.0f, 0.0f), PE_NO_ERROR);
    // Bitwise equality is fair here: angle 0 gives cos 1, sin 0 and 1 - cos 0, hence exact
    // identities, and the world matrix is stored directly instead of being rebuilt through the
    // parent.
    EXPECT_EQ(std::memcmp(camera->getWorldMatrix().getData(), before.getData(), sizeof before), 0);

    ASSERT_EQ(Extra::rotateCamera(camera, 1.5707964f, 0.0f), PE_NO_ERROR);
    const PMatrix4& after = camera->getWorldMatrix();
    expectNear(column(after, 3), column(before, 3), 1e-5f, "the position stays");
    // A quarter turn about the up axis (y): (x, y, z) -> (z, y, -x).
    const PVector3 view = column(before, 2);
    expectNear(column(after, 2), PVector3(view.z, view.y, -view.x), 1e-5f, "the view axis");
    // The local matrix keeps the new placement under the parent.
    camera->updateWorldMatrix();
    expectNear(column(camera->getWorldMatrix(), 2), PVector3(view.z, view.y, -view.x), 1e-5f, "after an update");
}

// A rotation about the pivot cannot change the distance to it. The yaw goes through the vector
// overload and the pitch through the one with three floats, both given the pivot (0, 1, 0).
TEST_F(CameraControlsTest, OrbitKeepsTheDistanceToThePivot) {
    const PVector3 pivot(0.0f, 1.0f, 0.0f);
    const float distance = (column(camera->getWorldMatrix(), 3) - pivot).length();
    ASSERT_EQ(Extra::orbitCamera(camera, pivot, 0.8f, 0.0f), PE_NO_ERROR);
    EXPECT_NEAR((column(camera->getWorldMatrix(), 3) - pivot).length(), distance, 1e-4f);
    ASSERT_EQ(Extra::orbitCamera(camera, 0.0f, 1.0f, 0.0f, 0.0f, 0.3f), PE_NO_ERROR);
    EXPECT_NEAR((column(camera->getWorldMatrix(), 3) - pivot).length(), distance, 1e-4f);
}

TEST_F(CameraControlsTest, DollyAndPanMoveAlongTheCameraAxes) {
    const PMatrix4 before = camera->getWorldMatrix();
    ASSERT_EQ(Extra::dollyCamera(camera, 1.0f), PE_NO_ERROR);
    // The camera looks down -z, so a forward step of 1 subtracts the z column once.
    expectNear(column(camera->getWorldMatrix(), 3), column(before, 3) - column(before, 2), 1e-5f, "forward");
    ASSERT_EQ(Extra::dollyCamera(camera, -1.0f), PE_NO_ERROR);
    // Coming back to the start also lets the pan below be measured from the same matrix.
    expectNear(column(camera->getWorldMatrix(), 3), column(before, 3), 1e-5f, "back again");
    ASSERT_EQ(Extra::panCamera(camera, 2.0f, -1.0f), PE_NO_ERROR);
    expectNear(column(camera->getWorldMatrix(), 3),
               column(before, 3) + column(before, 0) * 2.0f - column(before, 1), 1e-5f, "panned");
    // The tolerance is 0 because a pan replaces the position column and copies the others
    // unchanged.
    expectNear(column(camera->getWorldMatrix(), 2), column(before, 2), 0.0f, "no turn");
}

TEST_F(CameraControlsTest, OrthographicZoomAndTheKindChecks) {
    // Perspective cameras have no extents to zoom; orthographic ones cannot be fitted to a box.
    EXPECT_EQ(Extra::zoomOrthographicCamera(camera, 1.0f), PE_INVALID_VALUE);
    camera->setPerspective(false);
    // The arguments are top, bottom, left, right.
    camera->setExtents(3.0f, 1.0f, -2.0f, 4.0f); // centre (1, 2), 6 wide, 2 high
    const PMatrix4 before = camera->getWorldMatrix();
    // The refusal comes before the fit refreshes or moves anything, so the matrix must stay
    // identical to the bit.
    EXPECT_EQ(Extra::fitCameraToBox(camera, PVector3(-1.0f), PVector3(1.0f)), PE_INVALID_VALUE);
    EXPECT_EQ(std::memcmp(camera->getWorldMatrix().getData(), before.getData(), sizeof before), 0);
    // Factor 1 doubles the half sizes about (1, 2): 3 becomes 6, giving 1 - 6 = -5 and 1 + 6 = 7,
    // and 1 becomes 2, giving 0 and 4. Floats hold these numbers exactly, so the checks use
    // equality.
    ASSERT_EQ(Extra::zoomOrthographicCamera(camera, 1.0f), PE_NO_ERROR);
    EXPECT_EQ(camera->getLeft(), -5.0f);
    EXPECT_EQ(camera->getRight(), 7.0f);
    EXPECT_EQ(camera->getBottom(), 0.0f);
    EXPECT_EQ(camera->getTop(), 4.0f);
}

// The camera keeps its rotation, moves along its view axis, and the box then fills the view: its corners'
// largest projected |x| or |y| is 1 (up to the near plane's share).
TEST_F(CameraControlsTest, FitToBoxFillsTheViewAlongTheViewAxis) {
    // The fit measures its last step from the near plane, so the final extent misses 1 by a share
    // that grows with the near distance; a tiny one keeps it within the tolerance below.
    camera->setNearPlane(0.001f);
    camera->setAspect(1.5f);
    // A cube, a box longest in x and one longest in y. The camera is not reset in between, so each
    // fit starts from where the last one left it.
    for (const PVector3& size : {PVector3(1.0f, 1.0f, 1.0f), PVector3(4.0f, 0.5f, 2.0f), PVector3(0.2f, 3.0f, 0.1f)}) {
        const PVector3 minimum(2.0f, -1.0f, 3.0f);
        const PVector3 maximum = minimum + size;
        const PMatrix4 before = camera->getWorldMatrix();
        ASSERT_EQ(Extra::fitCameraToBox(camera, minimum, maximum), PE_NO_ERROR);
        const PMatrix4& after = camera->getWorldMatrix();
        for (int axis = 0; axis < 3; axis++) {
            expectNear(column(after, axis), column(before, axis), 1e-5f, "the rotation stays");
        }
        const PVector3 centre = (minimum + maximum) * 0.5f;
        const PVector3 offset = column(after, 3) - centre;
        const float along = dot(offset, column(after, 2));
        // Removing the part of the offset along the view axis must leave nothing, which puts the
        // centre on the camera's line of sight.
        expectNear(offset, column(after, 2) * along, 1e-3f, "on the view axis through the centre");
        EXPECT_GT(along, 0.0f) << "behind the box, looking at it";
        // The fit updates the view matrices before its last dolly, so they must be brought up to
        // date again before projecting.
        camera->updateViewMatrices();
        float largest = 0.0f;
        for (uint32_t k = 0; k < 8; k++) {
            const PVector3 corner((k & 4) ? maximum.x : minimum.x, (k & 2) ? maximum.y : minimum.y,
                                  (k & 1) ? maximum.z : minimum.z);
            const PVector4 p = camera->getViewProjectionMatrix().transformPoint(corner);
            largest = std::fmax(largest, std::fmax(std::fabs(p.x / p.w), std::fabs(p.y / p.w)));
        }
        EXPECT_NEAR(largest, 1.0f, 0.02f);
    }
}

} // namespace

} // namespace VRDX

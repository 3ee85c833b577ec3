/*
 * Moves a camera by building a new world matrix and passing it to setCameraWorldMatrix, which
 * writes the node's local and world matrices. Rotation and orbit compose matrices, dolly and pan
 * replace the position column, and the box fit chains one placement with up to two dollies. The
 * zoom rewrites the orthographic extents instead. Moves start from the world matrix stored in the
 * camera, so it must be current before a call; fitCameraToBox refreshes it itself.
 */
#include "engine/scene/tools/PCameraControls.h"

#include <cfloat>
#include <cmath>

#include "engine/core/database/PDatabase.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"

namespace VRDX {
namespace Extra {

namespace {

PVector3 column(const PMatrix4& m, int i) {
    const PVector4& c = m.getCol(i);
    return PVector3(c.x, c.y, c.z);
}

PMatrix4 translation(const PVector3& t) {
    PMatrix4 m = PMatrix4::identity();
    m.setCol(3, PVector4(t, 1.0f));
    return m;
}

PMatrix4 affine(const PMatrix4& a, const PMatrix4& b) {
    return PTransform3::multiplyToMatrix4(a, b);
}

PMatrix4 withPosition(const PMatrix4& world, const PVector3& position) {
    PMatrix4 moved = world;
    moved.setCol(3, PVector4(position, 1.0f));
    return moved;
}

} // namespace

// Rodrigues' formula written out by columns, the first three being the images of x, y and z. For
// axis (0, 0, 1) and a quarter turn they are (0, 1, 0), (-1, 0, 0) and (0, 0, 1). An axis that is
// not of unit length would distort the result. Angle 0 gives the exact identity.
PMatrix4 rotationMatrix(float angle, const PVector3& axis) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    return PMatrix4::fromColumns(PVector4(c + t * x * x, t * x * y + s * z, t * x * z - s * y, 0.0f),
                                 PVector4(t * x * y - s * z, c + t * y * y, t * y * z + s * x, 0.0f),
                                 PVector4(t * x * z + s * y, t * y * z - s * x, c + t * z * z, 0.0f),
                                 PVector4(0.0f, 0.0f, 0.0f, 1.0f));
}

PResult setCameraWorldMatrix(PCameraNode* camera, const PMatrix4& world) {
    if (camera == nullptr) {
        return PE_NULL_POINTER;
    }
    if (const PNode* parent = camera->getParent()) {
        // Uses the parent's world matrix as stored, so a stale parent would give a wrong local
        // matrix.
        camera->setLocalFromWorld(world, parent->getWorldMatrix());
    } else {
        camera->setLocalMatrix(world);
    }
    // Stored as given rather than rebuilt from the local matrix, so no rounding from the inverse
    // gets in.
    camera->setWorldMatrix(world);
    return PE_NO_ERROR;
}

PResult rotateCamera(PCameraNode* camera, float yaw, float pitch) {
    if (camera == nullptr) {
        return PE_NULL_POINTER;
    }
    const PMatrix4& world = camera->getWorldMatrix();
    const float* up = camera->getDatabase()->getUp();
    const PVector3 right = normalize(column(world, 0));
    // The position is taken out here and put back by the leftmost translation; otherwise the turns
    // would swing the camera about the world origin.
    const PMatrix4 rotationOnly = withPosition(world, PVector3(0.0f));
    PMatrix4 turned = affine(translation(column(world, 3)), rotationMatrix(yaw, PVector3(up[0], up[1], up[2])));
    turned = affine(turned, rotationMatrix(pitch, right));
    return setCameraWorldMatrix(camera, affine(turned, rotationOnly));
}

PResult orbitCamera(PCameraNode* camera, const PVector3& pivot, float yaw, float pitch) {
    if (camera == nullptr) {
        return PE_NULL_POINTER;
    }
    const PMatrix4& world = camera->getWorldMatrix();
    const PVector3 up = normalize(column(world, 1));
    const PVector3 right = normalize(column(world, 0));
    // The product is T(pivot) x yaw x pitch x T(-pivot), applied right to left: the pivot goes to
    // the origin, the turns act there, and it goes back. The pivot maps to itself, which keeps the
    // camera's distance from it.
    PMatrix4 turned = affine(translation(pivot), rotationMatrix(yaw, up));
    turned = affine(turned, rotationMatrix(pitch, right));
    turned = affine(turned, translation(-pivot));
    return setCameraWorldMatrix(camera, affine(turned, world));
}

PResult orbitCamera(PCameraNode* camera, float pivotX, float pivotY, float pivotZ, float yaw, float pitch) {
    return orbitCamera(camera, PVector3(pivotX, pivotY, pivotZ), yaw, pitch);
}

PResult dollyCamera(PCameraNode* camera, float amount) {
    if (camera == nullptr) {
        return PE_NULL_POINTER;
    }
    const PMatrix4& world = camera->getWorldMatrix();
    return setCameraWorldMatrix(camera, withPosition(world, column(world, 3) - column(world, 2) * amount));
}

PResult panCamera(PCameraNode* camera, float dx, float dy) {
    if (camera == nullptr) {
        return PE_NULL_POINTER;
    }
    const PMatrix4& world = camera->getWorldMatrix();
    const PVector3 position = column(world, 3) + column(world, 0) * dx + column(world, 1) * dy;
    return setCameraWorldMatrix(camera, withPosition(world, position));
}

PResult zoomOrthographicCamera(PCameraNode* camera, float factor) {
    if (camera == nullptr) {
        return PE_NULL_POINTER;
    }
    if (camera->isPerspective()) {
        return PE_INVALID_VALUE;
    }
    float left = camera->getLeft();
    float right = camera->getRight();
    float bottom = camera->getBottom();
    float top = camera->getTop();
    // The centre must be taken before an edge changes. Left -2 and right 4 give cx = 1; factor 1
    // makes them -2 - 3 = -5 and 4 + 3 = 7. A factor of -1 collapses the view to its centre.
    const float cx = (left + right) * 0.5f;
    const float cy = (bottom + top) * 0.5f;
    left += (left - cx) * factor;
    right += (right - cx) * factor;
    bottom += (bottom - cy) * factor;
    top += (top - cy) * factor;
    camera->setExtents(top, bottom, left, right);
    return PE_NO_ERROR;
}

PResult fitCameraToBox(PCameraNode* camera, const PVector3& minimum, const PVector3& maximum) {
    if (camera == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!camera->isPerspective()) {
        return PE_INVALID_VALUE;
    }
    camera->updateWorldMatrix();
    const PVector3 centre = (minimum + maximum) * 0.5f;
    const float diagonal = (maximum - minimum).length();
    const PMatrix4 placed = camera->getWorldMatrix();
    const PVector3 z = column(placed, 2);
    // Starts on the view line through the centre, one diagonal past it, so the box lies behind the
    // camera until the dolly below backs it out.
    PResult result = setCameraWorldMatrix(camera, withPosition(placed, centre - z * diagonal));
    if (result != PE_NO_ERROR) {
        return result;
    }
    camera->updateWorldMatrix();

    PVector3 corners[8];
    for (uint32_t k = 0; k < 8; k++) {
        corners[k] = PVector3((k & 4) != 0 ? maximum.x : minimum.x, (k & 2) != 0 ? maximum.y : minimum.y,
                              (k & 1) != 0 ? maximum.z : minimum.z);
    }
    float nearest = FLT_MAX;
    PVector3 position = column(camera->getWorldMatrix(), 3);
    for (const PVector3& corner : corners) {
        const float depth = dot(position - corner, z);
        nearest = depth < nearest ? depth : nearest;
    }
    // The amount is negative and backs the camera off until the nearest corner is diagonal + near
    // plane ahead. For an unturned camera and a unit cube, nearest is -1.732 - 0.5 = -2.232, so it
    // retreats 3.964 plus the near distance.
    result = dollyCamera(camera, nearest - (diagonal + camera->getNearPlane()));
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The corners must be projected from the position after the dolly.
    camera->updateViewMatrices();

    position = column(camera->getWorldMatrix(), 3);
    const PMatrix4& viewProjection = camera->getViewProjectionMatrix();
    float largest = 0.0f;
    float base = 0.0f;
    for (const PVector3& corner : corners) {
        const PVector4 projected = viewProjection.transformPoint(corner);
        float x = projected.x;
        float y = projected.y;
        if (std::fabs(projected.w) > 1.1920929e-07f) {
            x /= projected.w;
            y /= projected.w;
        }
        const float extent = std::fabs(x) > std::fabs(y) ? std::fabs(x) : std::fabs(y);
        if (extent > largest) {
            largest = extent;
            base = dot(position - corner, z) - camera->getNearPlane();
        }
    }
    if (largest > 0.0f) {
        // Extent goes as 1 / depth, so scaling the depth by largest brings it to about 1. With
        // near 0.001, depth 2.001 and largest 0.5, base is 2 and the step 1; the new depth 1.001
        // gives 0.5 x 2.001 / 1.001 = 0.9995. If largest exceeds 1, the step is negative and backs
        // away.
        result = dollyCamera(camera, (1.0f - largest) * base);
    }
    return result;
}

} // namespace Extra
} // namespace VRDX

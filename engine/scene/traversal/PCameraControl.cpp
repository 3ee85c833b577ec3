/*
 * Turns and shifts a camera in world space, then writes the result back as a local matrix. The
 * public moves compute a world matrix, orbitCamera directly and the other two through moveCamera,
 * and hand it to placeCamera. The world matrices of the camera and its parent are read as they
 * stand, so they should be current before a call.
 */
#include "engine/scene/traversal/PCameraControl.h"

#include <cmath>

namespace VRDX::Extra {

// The axis must have unit length. A quarter turn about z has c = 0, s = 1 and t = 1, so the first
// column becomes (0, 1, 0): x turns into y.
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

static PMatrix4 translation(const PVector3& offset) {
    PMatrix4 matrix = PMatrix4::identity();
    matrix.setCol(3, PVector4(offset.x, offset.y, offset.z, 1.0f));
    return matrix;
}

// The camera takes the new world placement: its local matrix is rewritten under its parent.
static void placeCamera(PCameraNode* camera, const PMatrix4& world) {
    if (PNode* parent = camera->getParent()) {
        camera->setLocalFromWorld(world, parent->getWorldMatrix());
    } else {
        camera->setLocalMatrix(world);
    }
    camera->refreshWorldMatrix();
}

static PVector3 axisOf(const PMatrix4& matrix, int column) {
    return matrix.getCol(column).getXYZ();
}

PResult orbitCamera(PCameraNode* camera, const PVector3& pivot, float yaw, float pitch) {
    if (camera == nullptr) {
        return PE_NULL_POINTER;
    }
    const PMatrix4& world = camera->getWorldMatrix();
    const PVector3 up = normalize(axisOf(world, 1));
    const PVector3 right = normalize(axisOf(world, 0));
    // The right-hand factor acts first: pivot to the origin, pitch, yaw, then back. Both axes were
    // taken before the turn. With the pivot at the origin and unrotated axes, a quarter turn of
    // yaw takes a camera from (0, 0, 5) to (5, 0, 0).
    PMatrix4 turned = PMatrix4::multiply(translation(-pivot), world);
    turned = PMatrix4::multiply(rotationMatrix(pitch, right), turned);
    turned = PMatrix4::multiply(rotationMatrix(yaw, up), turned);
    placeCamera(camera, PMatrix4::multiply(translation(pivot), turned));
    return PE_NO_ERROR;
}

static void moveCamera(PCameraNode* camera, const PVector3& offset) {
    PMatrix4 world = camera->getWorldMatrix();
    const PVector3 position = axisOf(world, 3) + offset;
    world.setCol(3, PVector4(position.x, position.y, position.z, 1.0f));
    placeCamera(camera, world);
}

PResult dollyCamera(PCameraNode* camera, float amount) {
    if (camera == nullptr) {
        return PE_NULL_POINTER;
    }
    // The axis is not normalised, so a scale in the world matrix scales the step.
    moveCamera(camera, axisOf(camera->getWorldMatrix(), 2) * -amount);
    return PE_NO_ERROR;
}

PResult panCamera(PCameraNode* camera, float dx, float dy) {
    if (camera == nullptr) {
        return PE_NULL_POINTER;
    }
    const PMatrix4& world = camera->getWorldMatrix();
    moveCamera(camera, axisOf(world, 0) * dx + axisOf(world, 1) * dy);
    return PE_NO_ERROR;
}

} // namespace VRDX::Extra

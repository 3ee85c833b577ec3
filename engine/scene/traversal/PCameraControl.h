#pragma once

#include "engine/core/base/PResult.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/nodes/PCameraNode.h"

namespace VRDX::Extra {

/*
===============================================================================

    Camera controls

    Interactive moves of a camera node: each computes the camera's new
    world matrix W', then rewrites its local matrix so that the node keeps
    W' under its parent (inverse(parent world) x W', or W' without a
    parent), and brings the world matrix up to date from it. The camera's
    world columns are its right (x), up (y) and view (z) axes and its
    position; it looks down its local -z axis. Angles are in radians.

    orbitCamera: W' = T(pivot) x R(yaw, up) x R(pitch, right) x T(-pivot)
        x W, with up and right the camera's world y and x axes,
        normalised: the camera turns about the pivot and keeps facing the
        same point relative to it.
    dollyCamera: the position moves by -amount x the world z axis;
        positive amounts move the camera forward along its view.
    panCamera: the position moves by dx x the world x axis + dy x the
        world y axis.

    rotationMatrix(angle, axis) is the right-handed rotation about a unit
    axis, without translation.

        orbitCamera(camera, PVector3(0.0f), 0.1f, 0.0f);
        dollyCamera(camera, 0.5f);

    Each answers PE_NULL_POINTER for a null camera, else PE_NO_ERROR.

===============================================================================
*/
PMatrix4 rotationMatrix(float angle, const PVector3& axis);
PResult orbitCamera(PCameraNode* camera, const PVector3& pivot, float yaw, float pitch);
PResult dollyCamera(PCameraNode* camera, float amount);
PResult panCamera(PCameraNode* camera, float dx, float dy);

} // namespace VRDX::Extra

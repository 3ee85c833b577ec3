#pragma once

#include "engine/core/base/PResult.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"

namespace VRDX {

class PCameraNode;

/*
===============================================================================

    Camera controls

    Interactive moves of a camera node (the framework's mouse camera,
    tools): each computes the camera's new world matrix W', then sets the
    local matrix so that the node keeps W' under its parent (inverse
    (parent world) x W', or W' without a parent) and the world matrix to W'
    itself. The world matrix's columns are the camera's right (x), up (y)
    and view (z) axes and its position; the camera looks down -z.

        rotateCamera        turns in place: pitch about the camera's own
                            right axis, then yaw about the database's up
        orbitCamera         turns about a pivot, yaw about the camera's up
                            axis and pitch about its right axis
        dollyCamera         moves along the view: position -= amount x z,
                            so a positive amount goes forward
        panCamera           moves in the view plane: dx along x, dy along y
        zoomOrthographicCamera
                            scales the orthographic extents about their
                            centre by 1 + factor (PE_INVALID_VALUE for a
                            perspective camera)
        fitCameraToBox      keeps the rotation and moves a perspective
                            camera along its view axis until the box's
                            largest projected |x| or |y| comes to about 1
                            (PE_INVALID_VALUE for an orthographic camera)

    Angles are radians. The box corners of fitCameraToBox go z fastest:
    corner k takes the maximum z for bit 0 of k, y for bit 1, x for bit 2;
    of corners that project equally far out, the first one decides.

        Extra::rotateCamera(camera, 0.01f * mouseDx, 0.01f * mouseDy);
        Extra::fitCameraToBox(camera, minimum, maximum);

===============================================================================
*/
namespace Extra {

// The right-handed rotation by angle about the unit axis, without translation.
PMatrix4 rotationMatrix(float angle, const PVector3& axis);

PResult rotateCamera(PCameraNode* camera, float yaw, float pitch);
PResult orbitCamera(PCameraNode* camera, const PVector3& pivot, float yaw, float pitch);
PResult orbitCamera(PCameraNode* camera, float pivotX, float pivotY, float pivotZ, float yaw, float pitch);
PResult dollyCamera(PCameraNode* camera, float amount);
PResult panCamera(PCameraNode* camera, float dx, float dy);
PResult zoomOrthographicCamera(PCameraNode* camera, float factor);
PResult fitCameraToBox(PCameraNode* camera, const PVector3& minimum, const PVector3& maximum);

// Places the camera at the world matrix (see above).
PResult setCameraWorldMatrix(PCameraNode* camera, const PMatrix4& world);

} // namespace Extra

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

/*
===============================================================================

    PCameraNode

    The view of a scene: the world matrix places the eye, which looks down
    its local -z axis; the parameters give a perspective projection (full
    vertical field of view FOV in degrees, aspect = width / height, near
    and far planes) or an orthographic one (extents top, bottom, left and
    right, whose vertical extent is divided by the aspect around its
    centre). Projections map the view volume to x, y and z in [-1, 1].

    Defaults: perspective, FOV 45, near 0.1, far 10000, aspect 1, extents
    1, -1, -1, 1; the projection is computed at construction. The setters
    of the perspective flag, FOV, the planes and the aspect store the value
    and recompute the projection only when it differs from the stored one
    (a NaN always differs). view (the inverse of the world matrix) and
    viewProjection (projection x view) are recomputed by
    updateViewMatrices, which the render entry points call after bringing
    the camera's world matrix up to date.

    getSubRectProjection gives the projection that maps the rectangle
    [x0, x1] x [y0, y1] of this camera's normalised device coordinates onto
    the whole [-1, 1] range (portals draw what lies behind them through
    it); a rectangle of width or height 0 gives the projection itself.

    Scene files (CAMERANODE, under NODE): isPerspective (absent: 1),
    nearPlane, farPlane, then FOV and aspect for a perspective camera or
    top, bottom, left and right for an orthographic one; only the kind's
    own parameters are written.

===============================================================================
*/
class PCameraNode : public PNode {
public:
    PCameraNode(PDatabase* database, const char* id);

    PElementType* getType() const override { return &staticType; }
    PResult loadNodeStart(PParser* parser) override;
    PResult saveNodeStart(PParser* writer) const override;
    PResult copyNodeStart(PNode* clone, PLinkHandler* handler) const override;

    virtual void updateProjection();
    virtual void getSubRectProjection(PMatrix4* out, float x0, float y0, float x1, float y1) const;

    void setPerspective(bool flag);
    void setFOV(float degrees);
    void setNearPlane(float distance);
    void setFarPlane(float distance);
    void setAspect(float widthOverHeight);
    // The orthographic extents; the projection is recomputed.
    void setExtents(float top, float bottom, float left, float right);

    bool isPerspective() const { return perspective != 0; }
    float getFOV() const { return fov; }
    float getNearPlane() const { return nearPlane; }
    float getFarPlane() const { return farPlane; }
    float getAspect() const { return aspect; }
    float getTop() const { return top; }
    float getBottom() const { return bottom; }
    float getLeft() const { return left; }
    float getRight() const { return right; }

    const PMatrix4& getProjectionMatrix() const { return projection; }
    const PMatrix4& getViewMatrix() const { return view; }
    const PMatrix4& getViewProjectionMatrix() const { return viewProjection; }
    void setViewMatrix(const PMatrix4& matrix) { view = matrix; }
    void updateViewMatrices();

    // The depth of a world point in normalised device coordinates: z / w through viewProjection for a
    // perspective camera, z for an orthographic one.
    float getProjectedDepth(const PVector3& point) const;

    static PElementType staticType; // "CAMERANODE"
    static int32_t attributeIsPerspective;
    static int32_t attributeNearPlane;
    static int32_t attributeFarPlane;
    static int32_t attributeTop;
    static int32_t attributeBottom;
    static int32_t attributeLeft;
    static int32_t attributeRight;
    static int32_t attributeAspect;
    static int32_t attributeFOV;

private:
    uint8_t perspective = 1;
    float fov = 45.0f;
    float nearPlane = 0.1f;
    float farPlane = 10000.0f;
    float aspect = 1.0f;
    float top = 1.0f;
    float bottom = -1.0f;
    float left = -1.0f;
    float right = 1.0f;
    PMatrix4 projection;
    PMatrix4 view = PMatrix4::identity();
    PMatrix4 viewProjection = PMatrix4::identity();
};

} // namespace VRDX

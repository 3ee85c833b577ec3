/*
 * Computes the values a shader reads from the camera, the drawn node and a light, chosen by
 * parameter type. The object-space operations handle their own types and pass the rest on to the
 * world- or camera-space one, so a caller with a node can use the widest operation for the whole
 * family. Results are either pointers into the records or pointers to out, so a caller must use
 * the returned pointer and not assume that out was written.
 */
#pragma once

// The computed parameter values of PShader (see its banner for what the camera, light and node
// records provide). Included at the end of PShader.h.

#include <cstring>

#include "engine/render/shading/PShader.h"
#include "engine/render/shading/PShaderParameterType.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/math/PVector4.h"

namespace VRDX {

namespace ComputedParameters {

// The overloads let a record's getter return a float array or a vector. For vectors they rely on
// the components lying one after another from x.
inline const float* floatsOf(const float* values) {
    return values;
}
inline const float* floatsOf(const PVector4& values) {
    return &values.x;
}
inline const float* floatsOf(const PVector3& values) {
    return &values.x;
}

inline const float* store(float* out, const PVector4& value) {
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
    out[3] = value.w;
    return out;
}

inline const float* store(float* out, const PMatrix4& value) {
    // Copies the whole matrix, so out needs room for 16 floats and must not overlap the value.
    std::memcpy(out, value.getData(), sizeof(PMatrix4));
    return out;
}

// Spreads a scalar over the four floats, so the vector reads the same in whichever component is
// used.
inline const float* repeat(float* out, float value) {
    out[0] = out[1] = out[2] = out[3] = value;
    return out;
}

// Column 2 (the z axis) or column 3 (the position) of a matrix, taken through an affine transform: the
// translation counts with the column's w, which is copied.
inline const float* transformColumn(float* out, const PMatrix4& transform, const PMatrix4& matrix,
                                    int column) {
    // With a transform that moves by (10, 0, 0), the column (1, 2, 3, 1) becomes (11, 2, 3, 1),
    // while (1, 2, 3, 0) stays as it is. That is how positions move and directions merely turn.
    return store(out, PTransform3::fromMatrix4(transform).transformVector4(matrix.col[column]));
}

} // namespace ComputedParameters

// With near 1 and far 101, the product is 101, the difference 100 and its reciprocal 0.01. The
// reciprocal needs the planes apart: equal planes divide by zero.
template <typename Camera> float PShader::getCameraParameter(uint32_t type, const Camera* camera) {
    const float nearPlane = camera->getNearPlane();
    const float farPlane = camera->getFarPlane();
    switch (type) {
    case SHADER_PARAMETER_CAMERA_NEAR:
        return nearPlane;
    case SHADER_PARAMETER_CAMERA_FAR:
        return farPlane;
    case SHADER_PARAMETER_CAMERA_NEAR_FAR:
        return farPlane * nearPlane;
    case SHADER_PARAMETER_CAMERA_FAR_MINUS_NEAR:
        return farPlane - nearPlane;
    case SHADER_PARAMETER_CAMERA_FAR_MINUS_NEAR_I:
        return 1.0f / (farPlane - nearPlane);
    default:
        return 0.0f;
    }
}

// The answers point into the camera's matrix, so getWorldMatrix has to return a reference, and the
// pointer is good only while that matrix lives and keeps its values.
template <typename Camera> const float* PShader::getEyeWorldParameter(uint32_t type, const Camera* camera) {
    if (type == SHADER_PARAMETER_EYE_DIRECTION_WS) {
        return &camera->getWorldMatrix().col[2].x;
    }
    if (type == SHADER_PARAMETER_EYE_POSITION_WS) {
        return &camera->getWorldMatrix().col[3].x;
    }
    return zeroValues;
}

template <typename Camera, typename Node>
const float* PShader::getEyeParameter(uint32_t type, const Camera* camera, const Node* node, float* out) {
    if (type == SHADER_PARAMETER_EYE_DIRECTION_OS || type == SHADER_PARAMETER_EYE_POSITION_OS) {
        // The camera's column is in world space; the node's inverse world matrix takes it into the
        // node's object space.
        return ComputedParameters::transformColumn(out, node->getInverseWorldMatrix(),
                                                   camera->getWorldMatrix(),
                                                   type == SHADER_PARAMETER_EYE_DIRECTION_OS ? 2 : 3);
    }
    // World-space types are answered here too, and then out is left untouched.
    return getEyeWorldParameter(type, camera);
}

template <typename Node> float PShader::getBoneCountParameter(uint32_t type, const Node* node) {
    return type == SHADER_PARAMETER_BONE_COUNT ? (float)(uint32_t)node->getBoneCount() : 0.0f;
}

template <typename Light, typename Camera>
const float* PShader::getLightParameter(uint32_t type, const Light* light, const Camera* camera, float* out) {
    using namespace ComputedParameters;
    switch (type) {
    case SHADER_PARAMETER_LIGHT_COLOR:
        return floatsOf(light->getColor());
    case SHADER_PARAMETER_LIGHT_ATTENUATION: {
        // Three factors are copied out because a PVector3 has no fourth float to point at; the
        // fourth component is set to 0.
        const float* factors = floatsOf(light->getAttenuation());
        out[0] = factors[0];
        out[1] = factors[1];
        out[2] = factors[2];
        out[3] = 0.0f;
        return out;
    }
    case SHADER_PARAMETER_LIGHT_INNER_CONE_ANGLE:
        return repeat(out, light->getInnerConeAngle());
    case SHADER_PARAMETER_LIGHT_OUTER_CONE_ANGLE:
        return repeat(out, light->getOuterConeAngle());
    case SHADER_PARAMETER_LIGHT_DIRECTION_WS:
        // Column 2 is the light's z axis and column 3 its position, both used in place, so the
        // light's matrix must outlive the use of the pointer.
        return &light->getWorldMatrix().col[2].x;
    case SHADER_PARAMETER_LIGHT_POSITION_WS:
        return &light->getWorldMatrix().col[3].x;
    case SHADER_PARAMETER_LIGHT_DIRECTION_CS:
    case SHADER_PARAMETER_LIGHT_POSITION_CS:
        // The view matrix takes the light's world-space column into camera space, which is why
        // this operation needs the camera at all.
        return transformColumn(out, camera->getViewMatrix(), light->getWorldMatrix(),
                               type == SHADER_PARAMETER_LIGHT_DIRECTION_CS ? 2 : 3);
    default:
        return zeroValues;
    }
}

template <typename Light, typename Camera, typename Node>
const float* PShader::getLightObjectParameter(uint32_t type, const Light* light, const Camera* camera,
                                              const Node* node, float* out) {
    if (type == SHADER_PARAMETER_LIGHT_DIRECTION_OS || type == SHADER_PARAMETER_LIGHT_POSITION_OS) {
        return ComputedParameters::transformColumn(out, node->getInverseWorldMatrix(),
                                                   light->getWorldMatrix(),
                                                   type == SHADER_PARAMETER_LIGHT_DIRECTION_OS ? 2 : 3);
    }
    // Not an object-space type: the colour, cone, world-space and camera-space values do not
    // depend on the node.
    return getLightParameter(type, light, camera, out);
}

template <typename Camera, typename Node>
const float* PShader::getMatrixParameter(uint32_t type, const Camera* camera, const Node* node, float* out) {
    using namespace ComputedParameters;
    const PMatrix4& world = node->getWorldMatrix();
    const PMatrix4& inverseWorld = node->getInverseWorldMatrix();
    switch (type) {
    case SHADER_PARAMETER_MODEL:
        return world.getData();
    case SHADER_PARAMETER_MODELVIEW:
        // The world matrix is applied first and the view second, so the product takes object space
        // straight to camera space.
        return store(out, PTransform3::multiplyToMatrix4(camera->getViewMatrix(), world));
    case SHADER_PARAMETER_MODELVIEWPROJ:
        return store(out, PMatrix4::multiplyTransform(camera->getViewProjectionMatrix(),
                                                      PTransform3::fromMatrix4(world)));
    case SHADER_PARAMETER_MODELI:
        return inverseWorld.getData();
    case SHADER_PARAMETER_MODELVIEWI:
        // The inverse of view * world is inverse world * inverse view, and the inverse of the view
        // is the camera's world matrix. Both factors are at hand, so nothing has to be inverted.
        return store(out, PTransform3::multiplyToMatrix4(inverseWorld, camera->getWorldMatrix()));
    case SHADER_PARAMETER_MODELVIEWPROJI:
        // The projection is generally not affine, so the product needs the general inverse and not
        // an affine shortcut.
        return store(out, invertMatrix4(PMatrix4::multiplyTransform(camera->getViewProjectionMatrix(),
                                                                    PTransform3::fromMatrix4(world))));
    case SHADER_PARAMETER_MODELIT:
        return transposeMatrix(out, inverseWorld.getData());
    case SHADER_PARAMETER_MODELVIEWIT:
        // The inner call's pointer can be ignored because this type writes its result to out,
        // which is then transposed in place; transposeMatrix must therefore accept the same array
        // as source and target. The other recursive cases work alike.
        getMatrixParameter(SHADER_PARAMETER_MODELVIEWI, camera, node, out);
        return transposeMatrix(out, out);
    case SHADER_PARAMETER_MODELVIEWPROJIT:
        getMatrixParameter(SHADER_PARAMETER_MODELVIEWPROJI, camera, node, out);
        return transposeMatrix(out, out);
    case SHADER_PARAMETER_MODELT:
        // Read from the node's matrix and not through a recursive call: SHADER_PARAMETER_MODEL
        // answers a pointer into the node and would leave out unwritten.
        return transposeMatrix(out, world.getData());
    case SHADER_PARAMETER_MODELVIEWT:
        getMatrixParameter(SHADER_PARAMETER_MODELVIEW, camera, node, out);
        return transposeMatrix(out, out);
    case SHADER_PARAMETER_MODELVIEWPROJT:
        getMatrixParameter(SHADER_PARAMETER_MODELVIEWPROJ, camera, node, out);
        return transposeMatrix(out, out);
    default:
        return zeroValues;
    }
}

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"
#include "engine/core/platform/PArray.h"
#include "engine/render/shading/PShaderInterface.h"
#include "engine/scene/math/PMatrix4.h"

namespace VRDX {

class PRenderInterface;
class PShaderGroup;
class PShaderGroupPass;
class PShaderProgramCode;

/*
===============================================================================

    PShader

    A render interface's object for one shader group (what its
    createShader makes): a database object that is also the group's
    PShaderInterface. Its owner (the object's parent link) is its group,
    which lists it, tells it its stream and parameter counts whenever they
    change, and destroys it with itself. Each render interface derives its
    own shader class and supplies the counts' storage (setStreamCount,
    setParameterCount), what it keeps per interface (prepareForInterface,
    releaseForInterface) and the draw-time operations; PShader answers
    isPassEnabled: the pass exists and its pass configuration mask shares
    a bit with the context's pass mask.

    Scene files ("SHADER", not creatable: each render interface registers
    its own shader element under it): streamCount and parameterCount
    (required), then the object part.

    Computed parameters. The values the renderer fills at draw time from
    the camera, the drawn render node and a light are computed by the
    static operations below (PShaderComputedParameters.h). Each answers a
    pointer to the value: into the records themselves where the value is
    stored there (a matrix column, a colour, the node's own matrix), else
    into the caller's out buffer (4 floats for vectors, 16 for matrices);
    a type outside an operation's range answers zeros from static storage.
    They read the records through these members, which the camera, light
    and render node classes provide:

        camera  getNearPlane(), getFarPlane(), getWorldMatrix(),
                getViewMatrix() (the view transform: the inverse of the
                world matrix), getViewProjectionMatrix()
        light   getColor() (4 floats), getAttenuation() (constant, linear,
                quadratic), getInnerConeAngle(), getOuterConeAngle(),
                getWorldMatrix()
        node    getWorldMatrix(), getInverseWorldMatrix(), getBoneCount()

    Colours and attenuations may be float arrays or PVector4 / PVector3;
    matrices are PMatrix4.

===============================================================================
*/
class PShader : public PObject, public PShaderInterface {
public:
    PShader(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PShader() override; // leaves its group's list

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    virtual PResult setStreamCount(uint32_t count) = 0;
    virtual PResult setParameterCount(uint32_t count) = 0;
    virtual PResult prepareForInterface(PRenderInterface* renderInterface) = 0;
    virtual PResult releaseForInterface(PRenderInterface* renderInterface) = 0;

    bool isPassEnabled(PShaderContext* context, uint32_t pass) override;

    // Makes the group this shader's owner (null: none) and tells the shader the group's counts; a group
    // that listed the shader before lets it go. PE_INVALID_VALUE when the shader is the group or one of
    // its owners, or the group lives in another database: nothing changes then. The group's list is
    // PShaderGroup::attachShader's.
    PResult setShaderGroup(PShaderGroup* group);
    PShaderGroup* getShaderGroup() const;
    uint32_t getStreamCount() const { return streamCount; }
    uint32_t getParameterCount() const { return parameterCount; }
    PShader* getNextShader() const { return nextShader; }

    // Computed parameter values (see above); the definitions are in PShaderComputedParameters.h.
    template <typename Camera> static float getCameraParameter(uint32_t type, const Camera* camera);
    template <typename Camera> static const float* getEyeWorldParameter(uint32_t type, const Camera* camera);
    template <typename Camera, typename Node>
    static const float* getEyeParameter(uint32_t type, const Camera* camera, const Node* node, float* out);
    template <typename Node> static float getBoneCountParameter(uint32_t type, const Node* node);
    template <typename Light, typename Camera>
    static const float* getLightParameter(uint32_t type, const Light* light, const Camera* camera,
                                          float* out);
    template <typename Light, typename Camera, typename Node>
    static const float* getLightObjectParameter(uint32_t type, const Light* light, const Camera* camera,
                                                const Node* node, float* out);
    template <typename Camera, typename Node>
    static const float* getMatrixParameter(uint32_t type, const Camera* camera, const Node* node, float* out);

    static const float zeroValues[16];

    static PElementType staticType; // "SHADER": under the object element, not creatable
    static int32_t attributeStreamCount;
    static int32_t attributeParameterCount;

protected:
    uint32_t streamCount = 0;
    uint32_t parameterCount = 0;

private:
    friend class PShaderGroup; // keeps its list through nextShader

    PShader* nextShader = nullptr;
};

/*
===============================================================================

    PShaderPass

    What every back end keeps for one pass of its shader: the group pass it
    mirrors, the code blocks of its vertex and fragment programs (null for
    a pass without programs) and three index maps, each -1 where an entry
    has no counterpart: program varying to group stream, vertex-program
    parameter to group parameter, fragment-program parameter to group
    parameter. A back end derives its own pass with its render states.

===============================================================================
*/
class PShaderPass {
public:
    PShaderPass() = default;
    PShaderPass(const PShaderPass&) = delete;
    PShaderPass& operator=(const PShaderPass&) = delete;

    virtual PShaderProgramCode* getVertexCode() const { return vertexCode; }
    virtual PShaderProgramCode* getFragmentCode() const { return fragmentCode; }
    virtual ~PShaderPass() = default;

    PShaderGroupPass* groupPass = nullptr;
    PShaderProgramCode* vertexCode = nullptr;
    PShaderProgramCode* fragmentCode = nullptr;
    PArray<int32_t> streamMap;          // program varying -> group stream, -1 for none
    PArray<int32_t> vertexParameterMap; // vertex-program parameter -> group parameter
    PArray<int32_t> fragmentParameterMap;
};

// The general 4 x 4 inverse by cofactors: the adjugate over the determinant. A singular matrix is not
// caught: its inverse holds infinities or NaNs.
PMatrix4 invertMatrix4(const PMatrix4& in);

} // namespace VRDX

#include "engine/render/shading/PShaderComputedParameters.h"

#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/platform/PArray.h"
#include "engine/render/shading/PShaderProgramCode.h"
#include "platform/cg/PCg.h"

namespace VRDX {

class PCoreGLRenderInterface;
class PCoreGLShaderContext;
class PRenderInstance;
class PShaderInstance;
class PShaderParameterGroup;

/*
===============================================================================

    PCoreGLCgBinding

    One code block's program compiled and loaded for one GL render
    interface (the block lists it under the interface's serial): the Cg
    program in the interface's Cg context, its profile, and the handles
    of the block's varyings and uniforms (by name) with, per uniform, the
    change stamp of the value last sent (-1: none yet), so that an
    unchanged value is not sent again.

    create compiles with the block's profile when the driver supports it
    (else the ARB profile of its kind) and loads the program into GL:
    null with 9 when it does not compile or load, 13 without memory. The
    destructor destroys the program only while its interface lives (the
    interface's Cg context took its programs with it otherwise).

    The per-draw set-up walks the block's uniforms by parameter type
    (the lists of those each set-up sends are made with the handles):
    the shader instance's values (constants and colours when their stamp
    moved, textures set and enabled, lights, eye, camera and viewport
    values), the render instance's (lights of the node's light set taken
    in order per type, object-space eye and light values, model
    matrices, the bone count), and the varyings from the render
    instance's streams. Each answers false when a Cg error was drained.

===============================================================================
*/
class PCoreGLCgBinding : public PCgBinding {
public:
    struct PVarying {
        CGparameter handle = nullptr; // null when the name is empty or not found
        int32_t resourceIndex = -1;
    };

    explicit PCoreGLCgBinding(uint32_t serial) : PCgBinding(serial) {}
    ~PCoreGLCgBinding() override;

    static PCoreGLCgBinding* create(PCoreGLRenderInterface* gl, PShaderProgramCode* code, PResult* result);

    // Enables the profile and binds the program (a loaded binding only); 9 on a Cg error.
    PResult bind();
    void unbind(); // unbinds and disables the profile

    // Setters of uniform index (9 without a handle or when the element lookup fails).
    PResult setVector(uint32_t index, const float* values);
    PResult setMatrix(uint32_t index, const float* matrix); // row-major input, as the engine's callers hand it
    PResult setVectorArrayElement(uint32_t index, uint32_t element, const float* values);
    PResult setMatrixArrayElement(uint32_t index, uint32_t element, const float* matrix);
    CGparameter getParameterHandle(uint32_t index) const;

    // Per-draw set-up; map is the block's uniform -> group parameter map (varying -> group stream for
    // the varyings).
    bool setShaderInstanceParameters(PCoreGLShaderContext* context, const PShaderProgramCode* code,
                                     PShaderInstance* instance, const PArray<int32_t>& map);
    bool setRenderInstanceParameters(PCoreGLShaderContext* context, const PShaderProgramCode* code,
                                     PRenderInstance* instance, const PArray<int32_t>& map);
    bool bindVaryings(PCoreGLShaderContext* context, PRenderInstance* instance, const PShaderProgramCode* code,
                      const PArray<int32_t>& map);
    bool unbindVaryings(PCoreGLShaderContext* context, PRenderInstance* instance, const PShaderProgramCode* code,
                        const PArray<int32_t>& map);
    // Binds no texture on the units of the block's mapped samplers. The Cg layer holds each emptying until a
    // draw reads the unit, so a unit the next shader instance fills goes from one texture to the next without
    // passing through none.
    bool disableTextureParameters(const PArray<int32_t>& map);

    CGprogram getProgram() const { return program; }
    CGprofile getProfile() const { return profile; }
    bool isLoaded() const { return loaded; }
    uint32_t getVaryingCount() const { return (uint32_t)varyings.size(); }
    uint32_t getUniformCount() const { return (uint32_t)uniforms.size(); }
    const PVarying& getVarying(uint32_t index) const { return varyings[index]; }
    uint32_t getSentStamp(uint32_t index) const { return stamps[index]; }

    static bool drainErrors(); // false when the last error drained was one
    // The stream-parameter calls of the render interface over the Cg layer's GL half.
    static void installVaryingCalls();

private:
    PArray<PVarying> varyings;
    PArray<CGparameter> uniforms;
    PArray<uint32_t> stamps;
    PArray<uint32_t> instanceUniforms; // the uniforms a render instance's set-up sends, in order
    PArray<uint32_t> materialUniforms; // the uniforms a shader instance's set-up sends, in order
    PArray<uint32_t> textureUniforms;  // the samplers among them, in order
    CGprogram program = nullptr;
    CGprofile profile = CG_PROFILE_UNKNOWN;
    bool loaded = false;
};

} // namespace VRDX

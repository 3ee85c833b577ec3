#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace VRDX {

// How one texel format goes to GL; format 0 marks a format the back end cannot use.
struct PCoreGLTexelRow {
    uint32_t texelFormat;
    GLenum format;
    GLint internalFormat;
    GLenum type;
    uint32_t components; // 0 for the compressed formats
};

/*
===============================================================================

    PCoreGLTexelFormats

    The two process-wide tables from engine texel formats (PTexelFormat.h)
    to GL: the upload table serves uploads of ordinary textures, the
    target table render targets, storage allocation and read-back. build
    zeroes and fills both; the render interface's first set-up does it,
    and again whenever the floating-point-texture flag has changed since.

    Floating-point formats: with the flag (GL_ATI_texture_float) the
    upload table holds the luminance and RGBA float formats, whose
    half-float data is widened to 32-bit floats before upload
    (needsWidening), and the target table the RGBA ones for f16x4 and
    f32x4. Without it both tables hold the formats of a driver that only
    renders floats to rectangle textures: RGBA, R and RG float formats
    (ARB_texture_rg), half data uploaded as it is. The target table always
    holds those for the one- and two-component float formats.

    Texel formats from TEXEL_UNKNOWN up have no row (getUploadRow and
    getTargetRow answer null above it, a zero row for it).

===============================================================================
*/
class PCoreGLTexelFormats {
public:
    static constexpr uint32_t ROW_COUNT = 35;

    static void build(bool floatTextures);
    static bool isBuilt() { return built; }
    static bool isBuiltWithFloatTextures() { return builtWithFloatTextures; }

    static const PCoreGLTexelRow* getUploadRow(uint32_t texelFormat); // null from 35 up
    static const PCoreGLTexelRow* getTargetRow(uint32_t texelFormat); // null from 35 up

    // Half-float data that goes up as 32-bit floats.
    static bool needsWidening(const PCoreGLTexelRow& row);
    // 32-bit float internal formats, which sample only with nearest filtering and clamping.
    static bool isFloat32(GLint internalFormat);
    static bool isCompressed(GLint internalFormat);
    static bool isFloatType(GLenum type) { return type == GL_FLOAT || type == GL_HALF_FLOAT_ARB; }

    // Sampler codes to GL: filter 0..5, wrap 0..3; 0 for a code outside the table. The nearest forms
    // answer GL_NEAREST and GL_CLAMP for every code.
    static GLint toGLFilter(uint32_t code, bool nearest);
    static GLint toGLWrap(uint32_t code, bool nearest);

private:
    static PCoreGLTexelRow uploadRows[ROW_COUNT];
    static PCoreGLTexelRow targetRows[ROW_COUNT];
    static bool built;
    static bool builtWithFloatTextures;
};

} // namespace VRDX

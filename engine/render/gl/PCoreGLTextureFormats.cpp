/*
 * Turns engine texel format numbers and sampler codes into GL constants. build copies the constant
 * row lists below into two static tables indexed by texel format, and the choice of float rows
 * depends on its flag. getUploadRow and getTargetRow hand out pointers into those tables, so a
 * later build changes the rows behind pointers already given out, and before the first build each
 * row is zero. The predicates and the sampler translations read no table and work at any time.
 */
#include "engine/render/gl/PCoreGLTextureFormats.h"

#include <cstring>

#include "engine/render/data/PTexelFormat.h"

namespace VRDX {

PCoreGLTexelRow PCoreGLTexelFormats::uploadRows[ROW_COUNT];
PCoreGLTexelRow PCoreGLTexelFormats::targetRows[ROW_COUNT];
bool PCoreGLTexelFormats::built = false;
bool PCoreGLTexelFormats::builtWithFloatTextures = false;

namespace {

// Rows shared by both tables whatever the float flag is. Their order is free, since fill places
// each one by its texelFormat. The UI8 and SI8 rows take blue first in client memory (GL_BGR,
// GL_BGRA), while the U8 and S8 rows of three and four components take red first.
const PCoreGLTexelRow commonRows[] = {
    {TEXEL_U8, GL_LUMINANCE, GL_INTENSITY, GL_UNSIGNED_BYTE, 1},
    {TEXEL_S8, GL_LUMINANCE, GL_INTENSITY, GL_BYTE, 1},
    {TEXEL_U8X2, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2},
    {TEXEL_S8X2, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_BYTE, 2},
    {TEXEL_U16, GL_LUMINANCE, GL_INTENSITY, GL_UNSIGNED_SHORT, 1},
    {TEXEL_S16, GL_LUMINANCE, GL_INTENSITY, GL_SHORT, 1},
    {TEXEL_U16X2, GL_LUMINANCE_ALPHA, GL_LUMINANCE16_ALPHA16, GL_UNSIGNED_SHORT, 2},
    {TEXEL_U5551, GL_RGBA, GL_RGB5_A1, GL_UNSIGNED_SHORT_5_5_5_1, 4},
    {TEXEL_U4444, GL_RGBA, GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4, 4},
    {TEXEL_U565, GL_RGB, GL_RGB5, GL_UNSIGNED_SHORT_5_6_5, 3},
    {TEXEL_U8X3, GL_RGB, GL_RGB8, GL_UNSIGNED_BYTE, 3},
    {TEXEL_S8X3, GL_RGB, GL_RGB8, GL_BYTE, 3},
    {TEXEL_U8X4, GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE, 4},
    {TEXEL_S8X4, GL_RGBA, GL_RGBA8, GL_BYTE, 4},
    {TEXEL_UI8X3, GL_BGR, GL_RGB, GL_UNSIGNED_BYTE, 3},
    {TEXEL_SI8X3, GL_BGR, GL_RGB, GL_BYTE, 3},
    {TEXEL_UI8X4, GL_BGRA, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {TEXEL_SI8X4, GL_BGRA, GL_RGBA, GL_BYTE, 4},
    {TEXEL_U16X4, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT, 4},
    {TEXEL_S16X4, GL_RGBA, GL_RGBA, GL_SHORT, 4},
    {TEXEL_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_UNSIGNED_BYTE, 0},
    {TEXEL_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_UNSIGNED_BYTE, 0},
    {TEXEL_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_UNSIGNED_BYTE, 0},
    {TEXEL_DEPTH16, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 1},
    {TEXEL_DEPTH24, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 1},
    {TEXEL_DEPTH32, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 1},
};

// Float formats of a driver without the float-texture flag: rectangle textures of RGBA, R and RG float
// formats, half data uploaded as halves.
const PCoreGLTexelRow rectangleFloatRows[] = {
    {TEXEL_F16X4, GL_RGBA, GL_RGBA16F_ARB, GL_HALF_FLOAT_ARB, 4},
    {TEXEL_F32X4, GL_RGBA, GL_RGBA32F_ARB, GL_FLOAT, 4},
    {TEXEL_F16, GL_RED, GL_R16F, GL_HALF_FLOAT_ARB, 1},
    {TEXEL_F32, GL_RED, GL_R32F, GL_FLOAT, 1},
    {TEXEL_F16X2, GL_RG, GL_RG16F, GL_HALF_FLOAT_ARB, 2},
    {TEXEL_F32X2, GL_RG, GL_RG32F, GL_FLOAT, 2},
};

// Float formats of the upload table with the flag; half data is widened to floats.
const PCoreGLTexelRow floatTextureRows[] = {
    {TEXEL_F16, GL_LUMINANCE, GL_LUMINANCE16F_ARB, GL_FLOAT, 1},
    {TEXEL_F32, GL_LUMINANCE, GL_LUMINANCE32F_ARB, GL_FLOAT, 1},
    {TEXEL_F16X2, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA16F_ARB, GL_FLOAT, 2},
    {TEXEL_F32X2, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA32F_ARB, GL_FLOAT, 2},
    {TEXEL_F16X4, GL_RGBA, GL_RGBA16F_ARB, GL_FLOAT, 4},
    {TEXEL_F32X4, GL_RGBA, GL_RGBA32F_ARB, GL_FLOAT, 4},
};

// N is deduced from the array, so a list can grow without a count to update. Each row lands at the
// index of its own texelFormat and replaces what was there; slots the list does not name keep
// their contents. A listed format must be below ROW_COUNT, because the index is used as it is.
template <size_t N> void fill(PCoreGLTexelRow* table, const PCoreGLTexelRow (&rows)[N]) {
    for (const PCoreGLTexelRow& row : rows) {
        table[row.texelFormat] = row;
    }
}

} // namespace

void PCoreGLTexelFormats::build(bool floatTextures) {
    // Zeroing comes before the fills so that a format no list names ends up with format 0, the
    // mark of an unusable row.
    std::memset(uploadRows, 0, sizeof(uploadRows));
    std::memset(targetRows, 0, sizeof(targetRows));
    fill(uploadRows, commonRows);
    fill(targetRows, commonRows);
    // Targets start from the rectangle rows in both cases. With the flag only the two RGBA entries
    // are replaced below, so TEXEL_F16 stays GL_R16F here even while the upload table has
    // GL_LUMINANCE16F_ARB for it.
    fill(targetRows, rectangleFloatRows);
    if (floatTextures) {
        fill(uploadRows, floatTextureRows);
        // The indices 4 and 5 are positions in floatTextureRows, so reordering that list means
        // changing them here too. For TEXEL_F16X4 this swaps the type GL_HALF_FLOAT_ARB for
        // GL_FLOAT; the TEXEL_F32X4 row is the same in both lists.
        targetRows[TEXEL_F16X4] = floatTextureRows[4];
        targetRows[TEXEL_F32X4] = floatTextureRows[5];
    } else {
        fill(uploadRows, rectangleFloatRows);
    }
    built = true;
    builtWithFloatTextures = floatTextures;
}

const PCoreGLTexelRow* PCoreGLTexelFormats::getUploadRow(uint32_t texelFormat) {
    // A pointer that is not null can still lead to a zero row, so a caller has to look at the
    // row's format as well.
    return texelFormat < ROW_COUNT ? &uploadRows[texelFormat] : nullptr;
}

const PCoreGLTexelRow* PCoreGLTexelFormats::getTargetRow(uint32_t texelFormat) {
    return texelFormat < ROW_COUNT ? &targetRows[texelFormat] : nullptr;
}

bool PCoreGLTexelFormats::needsWidening(const PCoreGLTexelRow& row) {
    const GLint internal = row.internalFormat;
    // A 16-bit internal format paired with GL_FLOAT is what marks half data to be widened.
    // TEXEL_F16X4 from floatTextureRows answers true; the rectangle row has the same
    // GL_RGBA16F_ARB but the type GL_HALF_FLOAT_ARB, and answers false.
    return row.type == GL_FLOAT &&
           (internal == GL_RGBA16F_ARB || internal == GL_LUMINANCE16F_ARB || internal == GL_LUMINANCE_ALPHA16F_ARB);
}

bool PCoreGLTexelFormats::isFloat32(GLint internal) {
    return internal == GL_RGBA32F_ARB || internal == GL_LUMINANCE32F_ARB || internal == GL_LUMINANCE_ALPHA32F_ARB;
}

bool PCoreGLTexelFormats::isCompressed(GLint internal) {
    return internal == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT || internal == GL_COMPRESSED_RGBA_S3TC_DXT3_EXT ||
           internal == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
}

GLint PCoreGLTexelFormats::toGLFilter(uint32_t code, bool nearest) {
    // The position in the array is the sampler code, so the order must stay: code 1 is GL_LINEAR
    // and code 3 is GL_LINEAR_MIPMAP_NEAREST.
    static const GLint filters[] = {GL_NEAREST,
                                    GL_LINEAR,
                                    GL_NEAREST_MIPMAP_NEAREST,
                                    GL_LINEAR_MIPMAP_NEAREST,
                                    GL_NEAREST_MIPMAP_LINEAR,
                                    GL_LINEAR_MIPMAP_LINEAR};
    // The range is checked before nearest is looked at, so code 6 gives 0 in either form. No entry
    // of the table is 0, which keeps the answer distinct.
    if (code >= sizeof(filters) / sizeof(filters[0])) {
        return 0;
    }
    // The nearest form drops the mipmap part too: code 5 becomes plain GL_NEAREST, not
    // GL_NEAREST_MIPMAP_LINEAR.
    return nearest ? GL_NEAREST : filters[code];
}

GLint PCoreGLTexelFormats::toGLWrap(uint32_t code, bool nearest) {
    static const GLint wraps[] = {GL_CLAMP, GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER};
    if (code >= sizeof(wraps) / sizeof(wraps[0])) {
        return 0;
    }
    // With nearest set, code 1 gives GL_CLAMP instead of GL_REPEAT; code 4 has already left with
    // 0.
    return nearest ? GL_CLAMP : wraps[code];
}

} // namespace VRDX

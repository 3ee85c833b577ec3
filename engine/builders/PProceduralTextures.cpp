/*
 * Writes texel bytes straight into a texture's level 0 image data, either from a per-texel formula
 * or by copying loaded face images, and also sets a texture up for rendering into. The two
 * generated patterns share one helper that makes the texture, gives it its format and confirms
 * that there is memory to write to, so their loops need no further checks. The cube map path takes
 * its size from the first face and holds the others to it before copying. New objects sit in an
 * owning holder until the last step that can fail has passed, so an early return deletes them.
 */
#include "engine/builders/PProceduralTextures.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/builders/internal/PUniqueObject.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/scene/math/PVector3.h"

namespace VRDX::Extra {

namespace {

constexpr uint32_t ALPHA = 0xF0;
constexpr uint32_t CLAMP_WRAP = 2;

void putTexel(uint8_t* at, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    at[0] = (uint8_t)red;
    at[1] = (uint8_t)green;
    at[2] = (uint8_t)blue;
    at[3] = (uint8_t)alpha;
}

// A component in [0, 1] (NaN as 0) as a byte, truncated.
uint32_t toByte(float value) {
    // The test is written as a negation so that NaN, for which every comparison is false, takes
    // this branch along with zero and negative values. Without it NaN would reach the integer
    // cast, which is undefined for it.
    if (!(value > 0.0f)) {
        return 0;
    }
    // Values of 1 and above are cut off before the multiplication, so the cast stays within 0 to
    // 255. Truncation makes 0.5 (127.5) come out as 127.
    return value >= 1.0f ? 255u : (uint32_t)(value * 255.0f);
}

// A 2D "u8x4" texture named from base without mip levels, its level 0 ready to be written.
PTexture* createTexelTexture(PDatabase* database, const char* base, uint32_t width, uint32_t height,
                             PResult* result) {
    // The holder deletes the half-made texture on each failing return below; release() at the end
    // hands it to the caller.
    POwner<PTexture> texture(createUniqueObject<PTexture>(database, base, result));
    if (texture == nullptr) {
        return nullptr;
    }
    PResult formatted = texture->setFormat2D(width, height, TEXEL_U8X4, 0);
    // A texture of zero area may have no image data and still succeeds, because the callers' loops
    // then write no texel. The product is taken in 64 bits so that large sizes cannot wrap to 0
    // and skip this test.
    if (formatted == PE_NO_ERROR && texture->getImageData(0) == nullptr && (uint64_t)width * height != 0) {
        formatted = PE_NOT_INITIALIZED; // no local copy to write into
    }
    if (formatted != PE_NO_ERROR) {
        setResult(result, formatted);
        return nullptr;
    }
    setResult(result, PE_NO_ERROR);
    return texture.release();
}

} // namespace

PTexture* createCheckerTexture(PDatabase* database, uint32_t width, uint32_t height, uint32_t checkWidth,
                               uint32_t checkHeight, PResult* result) {
    // Zero check sizes are refused here because the pattern takes remainders by twice the check
    // size, and a remainder by 0 is undefined.
    if (database == nullptr || checkWidth == 0 || checkHeight == 0) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    PTexture* texture = createTexelTexture(database, "checker", width, height, result);
    if (texture == nullptr) {
        return nullptr;
    }
    uint8_t* texels = texture->getImageData(0);
    // One period is a white and a black check. Doubling in 64 bits keeps check sizes of 2^31 and
    // more from wrapping.
    const uint64_t doubleWidth = 2 * (uint64_t)checkWidth;
    const uint64_t doubleHeight = 2 * (uint64_t)checkHeight;
    for (uint32_t y = 0; y < height; y++) {
        const bool rowWhite = y % doubleHeight < checkHeight;
        for (uint32_t x = 0; x < width; x++) {
            // The texel is white when column and row fall in the same half of their periods. With
            // 8 by 8 checks, (8, 0) has column false and row true, so black; (8, 8) has both
            // false, so white.
            const bool white = (x % doubleWidth < checkWidth) == rowWhite;
            const uint32_t level = white ? 0xFF : 0x00;
            putTexel(texels + ((size_t)y * width + x) * 4, level, level, level, ALPHA);
        }
    }
    return texture;
}

PTexture* createCelShadedTexture(PDatabase* database, uint32_t width, uint32_t height, const PVector3& colour,
                                 PResult* result) {
    if (database == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    PTexture* texture = createTexelTexture(database, "celshaded", width, height, result);
    if (texture == nullptr) {
        return nullptr;
    }
    const uint32_t red = toByte(colour.x);
    const uint32_t green = toByte(colour.y);
    const uint32_t blue = toByte(colour.z);
    const uint32_t dark = width / 2;
    // The product is widened before the division so that it cannot overflow. For width 10 the
    // limits are 5 and 7: columns 0 to 4 are dark, 5 and 6 middle, 7 to 9 full.
    const uint32_t middle = (uint32_t)(3 * (uint64_t)width / 4);
    uint8_t* texels = texture->getImageData(0);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            uint8_t* at = texels + ((size_t)y * width + x) * 4;
            if (x < dark) {
                putTexel(at, red / 4, green / 4, blue / 4, ALPHA);
            } else if (x < middle) {
                // Two separately truncated parts are added, so the sum can fall just below a true
                // three quarters: 255 gives 127 + 63 = 190, not 191.
                putTexel(at, red / 2 + red / 4, green / 2 + green / 4, blue / 2 + blue / 4, ALPHA);
            } else {
                putTexel(at, red, green, blue, ALPHA);
            }
        }
    }
    return texture;
}

PCubeMapTexture* createCubeMapTexture(PDatabase* database, const char* const faceFiles[6], const char* name,
                                      PResult* result) {
    if (database == nullptr || faceFiles == nullptr || name == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    // The six names are checked before the cube is made, so a missing one costs no object and no
    // file access.
    for (uint32_t face = 0; face < 6; face++) {
        if (faceFiles[face] == nullptr) {
            setResult(result, PE_NULL_POINTER);
            return nullptr;
        }
    }
    PResult local = PE_NO_ERROR;
    // Pointing result at a local when the caller passed null lets the rest of the function write
    // and read the code without testing the pointer.
    result = result != nullptr ? result : &local;
    POwner<PCubeMapTexture> cube(database->createObject<PCubeMapTexture>(name, result));
    if (cube == nullptr) {
        *result = PE_OUT_OF_MEMORY;
        return nullptr;
    }
    cube->setMinFilter(1);
    for (uint32_t face = 0; face < 6; face++) {
        // The holder is scoped to one pass of the loop, so each face image is deleted before the
        // next file is loaded.
        POwner<PObject> loaded(PFileParser::loadFile(faceFiles[face], database, result));
        if (loaded == nullptr) {
            return nullptr;
        }
        const PTexture* image = castTo<PTexture>(loaded.get());
        if (image == nullptr) {
            *result = PE_WRONG_TYPE;
            return nullptr;
        }
        // The cube has no size of its own until face 0 supplies it. The format has to be set
        // before the size comparison and before getFaceData is asked for storage.
        if (face == 0) {
            *result = cube->setFormat(image->getWidth(), image->getHeight(), 1, TEXEL_U8X4, 0);
            if (*result != PE_NO_ERROR) {
                return nullptr;
            }
        }
        // A face of any other size or format would be copied past the face's storage or from past the image.
        if (image->getWidth() != cube->getWidth() || image->getHeight() != cube->getHeight() ||
            image->getDepth() != 1) {
            debugPrint("%s\n", "Extra::createCubeMapTexture : Cubemap faces are not the same dimensions");
            *result = PE_INVALID_VALUE;
            return nullptr;
        }
        // The copy below counts 4 bytes per texel, which holds only for this format; a smaller
        // texel would make it read past the end of the image.
        if (image->getTexelFormat() != TEXEL_U8X4) {
            debugPrint("Extra::createCubeMapTexture : Cubemap face %s is not u8x4\n", faceFiles[face]);
            *result = PE_INVALID_VALUE;
            return nullptr;
        }
        const uint8_t* pixels = image->getImageData(0);
        uint8_t* target = cube->getFaceData(face, 0);
        if (pixels == nullptr || target == nullptr) {
            *result = PE_NOT_INITIALIZED;
            return nullptr;
        }
        std::memcpy(target, pixels, (size_t)image->getWidth() * image->getHeight() * 4);
    }
    // Marked once, after the sixth face has been copied, so the mark covers the complete image
    // data.
    cube->markBoundDataDirty(true, false);
    *result = PE_NO_ERROR;
    return cube.release();
}

PResult initRenderTargetTexture(PTexture* texture, uint32_t width, uint32_t height, uint32_t texelFormat,
                                uint32_t filter) {
    if (texture == nullptr) {
        return PE_NULL_POINTER;
    }
    texture->setRenderTarget(true);
    texture->markBoundRecords(PTexture::DIRTY_FULL);
    if (texture->hasLocalData()) {
        // Dropping the copy makes nothing, so it cannot fail.
        (void)texture->setLocalData(false);
    }
    texture->setAutomipmap(false); // brings the level count up to date
    // If this fails, the render target flag, the dropped local copy and the switched-off automatic
    // mip levels stay as set above, while filters and wrapping are left untouched.
    const PResult result = texture->setFormat2D(width, height, texelFormat, 0);
    if (result != PE_NO_ERROR) {
        return result;
    }
    texture->setMinFilter(filter);
    texture->setMagFilter(filter);
    texture->setWrapS(CLAMP_WRAP);
    texture->setWrapT(CLAMP_WRAP);
    return PE_NO_ERROR;
}

} // namespace VRDX::Extra

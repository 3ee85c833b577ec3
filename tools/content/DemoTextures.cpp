/*
 * Creates the demo's checker texture and sky cube map inside a caller's database and fills their
 * mip levels by hand. Each maker creates the object, sets its format with a fixed level count,
 * then copies the picture and its successive halvings into the engine's image memory. The format
 * must come first, since it sets the size and levels the copies write into. A refusal at either
 * step prints a line and returns null.
 */
#include "tools/content/DemoTextures.h"

#include <cstdio>
#include <cstring>

#include "engine/core/base/PError.h"
#include "engine/render/data/PTexelFormat.h"

namespace VRDX::Tools {

// Every level of picture, from the base down, into the chain that level() addresses.
template <typename LevelData>
static void fillChain(Picture picture, uint32_t levels, bool bottomUp, LevelData level) {
    // levels counts the images below the base, so the loop runs once more than that: 4 gives
    // images of 16, 8, 4, 2 and 1 texels a side.
    for (uint32_t n = 0; n <= levels; n++) {
        uint8_t* out = level(n);
        const size_t rowBytes = (size_t)picture.getWidth() * Picture::CHANNELS;
        for (uint32_t r = 0; r < picture.getHeight(); r++) {
            const uint32_t y = bottomUp ? picture.getHeight() - 1 - r : r;
            std::memcpy(out + r * rowBytes, picture.row(y), rowBytes);
        }
        picture = picture.halved();
    }
}

// Answers false so that a failing caller can print and return in one statement.
static bool report(const char* id, const char* what, PResult result) {
    std::fprintf(stderr, "vrdx_content: texture %s: %s: %s\n", id, what, PError::getErrorString(result));
    return false;
}

// The format with explicit levels and no automatic ones; false, printed, when the engine refuses.
static bool format(PTexture* texture, const char* id, uint32_t size, uint32_t levels) {
    const PResult result = texture->setFormat2D(size, size, TEXEL_U8X4, levels);
    if (result != PE_NO_ERROR) {
        return report(id, "no format", result);
    }
    texture->setAutomipmap(false);
    return true;
}

PTexture* DemoTextures::makeChecker(PDatabase* database, const char* id) {
    PResult result = PE_NO_ERROR;
    PTexture* texture = database->createObject<PTexture>(id, &result);
    if (texture == nullptr) {
        report(id, "not made", result);
        return nullptr;
    }
    if (!format(texture, id, CHECKER_SIZE, CHECKER_LEVELS)) {
        return nullptr;
    }
    fillChain(checker(), CHECKER_LEVELS, true, [texture](uint32_t n) { return texture->getImageData(n); });
    return texture;
}

PCubeMapTexture* DemoTextures::makeSky(PDatabase* database, const char* id) {
    PResult result = PE_NO_ERROR;
    PCubeMapTexture* sky = database->createObject<PCubeMapTexture>(id, &result);
    if (sky == nullptr) {
        report(id, "not made", result);
        return nullptr;
    }
    if (!format(sky, id, SKY_SIZE, SKY_LEVELS)) {
        return nullptr;
    }
    for (uint32_t face = 0; face < SKY_FACES; face++) {
        fillChain(skyFace(face), SKY_LEVELS, false,
                  [sky, face](uint32_t n) { return sky->getFaceData(face, n); });
    }
    return sky;
}

} // namespace VRDX::Tools

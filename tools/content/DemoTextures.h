#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "tools/content/Picture.h"

namespace VRDX::Tools {

/*
===============================================================================

    DemoTextures

    The pictures of the demo textures and the engine textures made of
    them, "u8x4" with every mip level kept (each level the halved one
    above it) and automipmap off:

        checker   16x16, cells of 4, levels down to 1x1
        sky       a cube map of 8x8 faces, +X, -X, +Y, -Y, +Z, -Z, each a
                  Picture::skyFace of its colour, levels down to 1x1

    The checker's rows are stored bottom-up, as the engine keeps a 2D
    image: stored row r is picture row height - 1 - r. Cube faces keep
    their rows top first, as the engine's DDS loader leaves them.

===============================================================================
*/
class DemoTextures {
public:
    static constexpr uint32_t CHECKER_SIZE = 16;
    static constexpr uint32_t CHECKER_CELL = 4;
    static constexpr uint32_t CHECKER_LEVELS = 4; // below the base image
    static constexpr uint32_t SKY_SIZE = 8;
    static constexpr uint32_t SKY_LEVELS = 3;
    static constexpr uint32_t SKY_FACES = 6;
    static constexpr uint8_t SKY_COLOURS[SKY_FACES][3] = {{120, 170, 230}, {110, 160, 220}, {200, 225, 255},
                                                          {90, 80, 60},    {130, 180, 240}, {100, 150, 210}};

    static Picture checker() { return Picture::checker(CHECKER_SIZE, CHECKER_CELL); }
    static Picture skyFace(uint32_t face) { return Picture::skyFace(SKY_SIZE, SKY_COLOURS[face]); }

    // Made in the database under the id; null, with the failure printed, when the engine refuses.
    static PTexture* makeChecker(PDatabase* database, const char* id);
    static PCubeMapTexture* makeSky(PDatabase* database, const char* id);
};

} // namespace VRDX::Tools

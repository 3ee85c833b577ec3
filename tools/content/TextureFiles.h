#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    TextureFiles

    Writes the demo image files under a root folder:

        textures/checker.png     DemoTextures::checker as 8-bit RGBA
        textures/checker.tga     the same, 32 bits, top row first
        textures/gradient.tga    Picture::gradient 16x8, 24 bits, bottom
                                 row first
        textures/checker.dds     the checker texture with its mip levels
        textures/sky.dds         the sky cube map with its mip levels

    The DDS files come from the engine's own writer, which writes a
    texture's rows as it holds them; each texture is first turned the way
    the engine's DDS loader turns it back (the checker flipped top to
    bottom, the sky's faces mirrored with +X and -X exchanged), so that
    every file loads as the texture it was made from.

===============================================================================
*/
class TextureFiles {
public:
    static constexpr unsigned GRADIENT_WIDTH = 16;
    static constexpr unsigned GRADIENT_HEIGHT = 8;

    // False, with the failure printed, when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools

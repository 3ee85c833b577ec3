#pragma once

#include <cstdint>
#include <string>

#include "tools/content/ParticleTextures.h"

namespace VRDX::Tools {

/*
===============================================================================

    ShaderTextures

    The textures of the game's floor decals and of its post-processing
    chain, under Assets/GameData/Shaders/Textures (the game asks for
    "ASSETS/GAMEDATA/SHADERS/TEXTURES/<NAME>"; the file layer matches the
    case):

        DECALS          one alpha DDS each, written like the particle
                        sprites: the blob shadow, the two player rings
                        (player 1 yellow, its green within 30 of its red;
                        player 2 cyan), five blood stains, the scorch mark
                        and the zombie pen
        TURBULENCE.TGA  the haze's bend, 64 x 64 (Picture::turbulence)
        FIRE_LOOKUP.TGA 256 x 1, black up to a high luminance
        VIGNETTE.TGA    64 x 64, white but near the edges

    The look-ups are chosen so that a plain lit scene passes the chain
    with its colours: no fire below the threshold, no shade inside the
    border.

        const ParticleTextures::Sprite* ring = ShaderTextures::findDecal("PLAYER1_RING");

===============================================================================
*/
class ShaderTextures {
public:
    static constexpr uint32_t DECAL_COUNT = 10;
    static const ParticleTextures::Sprite DECALS[DECAL_COUNT];
    static constexpr const char* FOLDER = "Assets/GameData/Shaders/Textures";
    static constexpr uint32_t TURBULENCE_SIZE = 64;
    static constexpr uint32_t FIRE_LOOKUP_WIDTH = 256;
    static constexpr uint32_t VIGNETTE_SIZE = 64;

    static const ParticleTextures::Sprite* findDecal(const char* name); // null when none has the name

    // False, with the failure printed, when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools

#pragma once

#include <cstdint>
#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    ShaderSources

    The game's Cg-lite programs, written as the files the game loads:
    Assets/GameData/Shaders/<NAME> (vertex programs end ".CGV", fragment
    programs ".CGF"). Their parameters are the ones the game sets by name:

        DECAL_*             "lTexture", "lfCol"
        CELL_FIRE_FRAG      the flammable cells: "lTexture", "lfCol",
                            "fireAmount"
        2DIMAGE_*, TEXT_*   "lTransform0" .. "lTransform3" (rows applied to
                            the position), "textureMap", "flashAmmount",
                            "strokeCol"
        *PARTICLE*          "diffuse"
        LIT_*, FLAT_*       the demo scene: "diffuseMap", "tint"; the light and
                            matrices come from the renderer ("lightPositionOS",
                            "lightColor", "modelViewProj")
        CHARACTER_*         the characters: "AmbiColor" (float4), "fireAmount",
                            "fDisintegrateAmt", "ColorSampler",
                            "DisintegrationLookupSampler"
        the post-processing chain
                            "texture", "screenbuf", "screenbuffer",
                            "turbulence", "fireLookup", "vignette",
                            "fUVOffset", "vBloomSubtractor",
                            "fBlurParameter", "fSepia"

    Full-screen programs take a quad whose positions run from 0 to 1. No
    precompiled files are shipped.

        for (const ShaderSources::File& file : ShaderSources::FILES) { ... file.name ... }
        const char* particle = ShaderSources::find("QUADPARTICLERENDERVERT.CGV");

===============================================================================
*/
class ShaderSources {
public:
    struct File {
        const char* name; // "DECAL_VERT.CGV"
        bool vertex;
        const char* text;
    };
    static const File FILES[];
    static const uint32_t FILE_COUNT;
    static constexpr const char* FOLDER = "Assets/GameData/Shaders";

    // The text of the file of that name; null for none.
    static const char* find(const char* name);
    // False when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools

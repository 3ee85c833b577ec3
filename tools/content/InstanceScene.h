#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    InstanceScene

    Writes the demo decal scene twice under a root folder, uncompressed so
    that the scene fuzzers can start from it: scenes/instances.vrdx
    (binary) and scenes/xml/instances.vrdx (XML). It holds

        DecalVertexProgram, DecalFragmentProgram
                            the programs of DECAL_VERT.CGV and
                            DECAL_FRAG.CGF, made by the Cg plug-in and
                            inspected by the back end's Cg handler
        DecalShaderGroup    a group of the two, blended, sorted, without
                            depth writes
        checker, ring       two textures
        shadow, blood       shader instances of the group ("lTexture" and
                            "lfCol" set; keys computed)
        floor               a data source made from its stream
                            descriptions: a unit floor quad (positions
                            and texture coordinates, interleaved into one
                            block) with six indices
        decalScene, decals  the scene's root and a visible render node
                            below it, whose list holds the two decals:
        shadowDecal         a render stream instance of shadow over floor,
                            with the render flag "decal"
        bloodDecals         a render stream multi-instance of blood over
                            floor, drawn three times

===============================================================================
*/
class InstanceScene {
public:
    // False when a file could not be written or a program could not be made.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools

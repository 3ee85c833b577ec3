#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    GeometryScene

    Writes the six sky faces (textures/skybox/sky_px.png, _nx, _py, _ny,
    _pz, _nz: DemoTextures::skyFace as 8-bit RGBA) and the demo geometry
    scene, made with the engine's builders and generators, twice under a
    root folder: scenes/geometry.vrdx.gz (gzip binary) and
    scenes/xml/geometry.vrdx (XML). It holds

        GeometryVertexProgram, GeometryFragmentProgram, GeometryShaderGroup
                        the decal programs (positions and texture
                        coordinates) as one group
        checker         a checker of 64x64 texels in checks of 8
        celshaded       the cel bands of the warm colour, 32x4
        skyCube         a cube map assembled from the six face files
        checkerMaterial, celMaterial
                        shader instances of the group on those textures
        arena           the scene's root, with a simple camera (0, 8, 16)
                        and a simple light (3, 10, 5) below it, and the
                        render nodes
        crate           a box of half size 0.5, 2 subdivisions
        ball            a sphere of radius 0.75, 12 stacks of 24 slices,
                        its normals compressed to half floats and its
                        streams interleaved into one block
        pillar          a cylinder with separate caps
        ground          a 20x20 floor with the checker repeated 10 times
        sky             a sky box node below the camera drawing a box of
                        half size 50
        @@fullscreenSegmentSet
                        the full-screen triangle

    Each render node draws its segment set through render stream
    instances made by the builders. Names that the generators make unique
    ("cubeSegmentSet", "source", "instance", ...) follow the engine-wide
    suffix counter, so tests find those objects by kind, not by name.

===============================================================================
*/
class GeometryScene {
public:
    static constexpr const char* FACE_FILES[6] = {"sky_px.png", "sky_nx.png", "sky_py.png",
                                                  "sky_ny.png", "sky_pz.png", "sky_nz.png"};
    static constexpr float CELSHADE_COLOUR[3] = {0.9f, 0.45f, 0.2f};

    // storeNames: the gzip header carries the file name. False when a file could not be written.
    static bool write(const std::string& root, bool storeNames, int* fileCount);
};

} // namespace VRDX::Tools

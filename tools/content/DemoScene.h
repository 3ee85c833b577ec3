#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    DemoScene

    The scene the viewer shows, written twice under a root folder with the
    same objects: scenes/demo.vrdx (binary) and
    scenes/xml/demo.vrdx (XML). One root "world" holds

        camera      perspective, at (0, 0, 10) looking down -z
        lamp        a white point light at (4, 3, 6)
        crate       a render node at (1.5, 0, 0) turned 0.5 about y: the
                    unit cube (half size 1) lit by the lamp ("Lit" group
                    of LIT_VERT / LIT_FRAG, the checker texture, tint
                    white)
        tower       a compile node at (-2.5, -1, 0) with two render nodes
                    of the cube in flat colours ("Flat" group of
                    FLAT_VERT / FLAT_FRAG): "base" red (0.9, 0.15, 0.15)
                    at its origin scaled 0.6, "top" yellow (0.95, 0.85,
                    0.2) 1.4 above it scaled 0.4
        ground      a render node of the floor, a quad at y = -2 from
                    (-6, -4) to (6, 4), drawn by the fixed pipeline: the
                    "FloorShader" group has no programs, and its GL shader
                    ("GLShader_FloorShader", saved with it) maps the
                    streams to the vertex, normal and coordinate arrays,
                    the checker to texture unit 0 (modulated), "surface"
                    to the diffuse colour and "glow" (black) to the
                    emission, with one light

    The programs are the shipped files' text (ShaderSources), kept in the
    scene's program objects.

===============================================================================
*/
class DemoScene {
public:
    static constexpr float RED[4] = {0.9f, 0.15f, 0.15f, 1.0f};
    static constexpr float YELLOW[4] = {0.95f, 0.85f, 0.2f, 1.0f};

    // False when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools

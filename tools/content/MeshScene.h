#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    MeshScene

    Writes the demo mesh scene twice under a root folder, with the same
    objects: scenes/mesh.vrdx.gz (gzip binary) and scenes/xml/mesh.vrdx
    (XML). It holds

        cubeBlock       a data block of the 24 corners of a cube from -1
                        to 1 (four a face, in the face order +X, -X, +Z,
                        -Z, +Y, -Y): "Vertex" float3, "ST" float2 from
                        (0, 0) to (1, 1) over each face, "Color" uchar4
                        one colour a face (FACE_COLOURS)
        cube            a segment set of two data sources, each with
                        three render streams on the block's streams and
                        an index source of triangles, counter-clockwise
                        seen from outside:
        cubeSides         the four side faces, corners 0 to 15
        cubeCaps          top and bottom, corners 16 to 23
        checker, sky    the demo textures (DemoTextures) in their
                        image blocks

===============================================================================
*/
class MeshScene {
public:
    static constexpr unsigned FACES = 6;
    static constexpr unsigned CORNERS = 4 * FACES;
    static constexpr unsigned char FACE_COLOURS[FACES][4] = {{200, 60, 60, 255},  {60, 200, 60, 255},
                                                             {60, 60, 200, 255},  {200, 200, 60, 255},
                                                             {60, 200, 200, 255}, {200, 60, 200, 255}};

    // storeNames: the gzip header carries the file name. False when a file could not be written.
    static bool write(const std::string& root, bool storeNames, int* fileCount);
};

} // namespace VRDX::Tools

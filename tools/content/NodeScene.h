#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    NodeScene

    Writes the demo node scene twice under a root folder, with the same
    objects, uncompressed so that the scene fuzzers can start from it:
    scenes/nodes.vrdx (binary) and scenes/xml/nodes.vrdx (XML). Its one
    scene, the root "yard", holds

        camera          a perspective camera (FOV 60, aspect 16:9)
        mapCamera       an orthographic camera over the yard
        sun, lamp,      a directional, a point, a spot and a disabled
        spot, glow      ambient light
        porch           a light-influence node ("Add", lamp) over the
                        render node "bench"
        props           a compile node over two rows of crates (render
                        nodes under plain nodes), a light-influence node
                        "shade" ("Subtract", sun) over "barrel", and the
                        nested root "walker" with its own light "torch"
                        and render node "body"
        sky             a sky box node

    The render nodes have bounds and no render instances yet.

===============================================================================
*/
class NodeScene {
public:
    // False when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools

#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    ZoneScene

    Writes the demo zoned scene twice under a root folder, uncompressed so
    that the scene fuzzers can start from it: scenes/zones.vrdx (binary)
    and scenes/xml/zones.vrdx (XML). Its one scene, the root "house",
    holds two zones side by side, each a stopTraversal node whose box is
    the room:

        hall        x from -10 to 0: the camera "camera" stands in it at
                    (-3, 1.5, 0) looking down -z; the render node "rug"
                    lies ahead; the portal "hallDoor" (target kitchen,
                    other side kitchenDoor) fills the opening at x = 0,
                    z from -11 to -9, y from 0 to 3; a point light "bulb"
        kitchen     x from 0 to 10: "table", seen from the hall through
                    the door; "shelf", above what the door shows; the
                    portal "kitchenDoor" back into the hall; a compile
                    node "cupboard" over two render nodes "cups" and
                    "plates"

    Under the root, outside both rooms: the render node "tree" at
    z = -40 and the visible portal "window" in the hall's far wall at
    z = 30 (target hall). Every render node draws a render stream
    instance of the tile quad "tile" with the shader instance "wood" or
    "stone" of the one-pass group "plain".

===============================================================================
*/
class ZoneScene {
public:
    // False when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools

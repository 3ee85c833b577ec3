#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    CullSphereScene

    Writes the culled sphere scene twice under a root folder, with the
    same objects: scenes/cullsphere.vrdx (binary) and
    scenes/xml/cullsphere.vrdx (XML). A unit sphere of 16 stacks from
    +z to -z and 24 slices, in four packets of four stacks (each packet
    its own 120 vertices, indices counted from the packet's first), is
    drawn three times, seen by "camera" from (0, 0, 6):

        culledSphere    at the origin, through the network "cullSphere"
                        (CullTriUShortLSUntex) as "culledSphereInstance"
        edgeSphere      at (EDGE_X, 0, 0), across the right frustum
                        plane, the same network as "edgeSphereInstance"
        plainSphere     at (PLAIN_X, 0, 0), the whole mesh drawn as it
                        stands ("plainSphereInstance", no network)

    All three use the look "facingLook": no depth test and no face
    culling, a vertex turned towards the eye green, one turned away red.
    Without culling the back of a sphere (drawn after its front) shows
    red; with it only green is drawn.

===============================================================================
*/
class CullSphereScene {
public:
    static constexpr float EDGE_X = 3.3f;
    static constexpr float PLAIN_X = -2.2f;
    static constexpr float CAMERA_Z = 6.0f;
    static constexpr unsigned STACKS = 16;
    static constexpr unsigned SLICES = 24;
    static constexpr unsigned PACKETS = 4;

    // False when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools

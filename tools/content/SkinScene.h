#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    SkinScene

    Writes the demo skinned mesh scene twice under a root folder, with the
    same objects, uncompressed so that the scene fuzzers can start from
    it: scenes/skin.vrdx (binary) and scenes/xml/skin.vrdx (XML). Its one
    scene, the root "figure", holds

        character       a bundle node over the figure
        hips            the first of seven joints: spine, neck and head
                        above it, two legs of thigh and shin below it,
                        each with a box around its bone
        body            a skin over all seven joints with the skeleton
                        "figureRig" (the inverse of each joint's world
                        matrix in the bind pose)
        cloak           a skin over hips, spine and neck with its own
                        skeleton "cloakRig" and updateBounds 0 (its bounds
                        are saved, never recomputed)
        crowd           a compile node over "extra", a second figure of
                        three joints and its skin "extraBody"

    The skins have no render instances yet.

===============================================================================
*/
class SkinScene {
public:
    // False when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools

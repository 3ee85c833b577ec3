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

    The body is drawn through the SkinLocal network "bodySkin" over
    "bodyMesh" (SkinnableVertex and SkinnableNormal float3, SkinWeights
    float4 summing to 1, SkinIndices uchar4 below the joint count, ST
    float2, triangles) with the Cg-lite look "skinnedLook" (inputs
    POSITION, NORMAL, TEXCOORD0): "bodyInstance" is saved unbuilt
    (compiled on first use), "bodyInstanceBuilt" with its plan.

===============================================================================
*/
class SkinScene {
public:
    // False when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools

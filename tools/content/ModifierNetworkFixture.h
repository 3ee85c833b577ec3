#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    ModifierNetworkFixture

    Writes the modifier network fixture twice under a root folder, with the
    same objects: scenes/modifiers.vrdx.gz (gzip binary) and
    scenes/xml/modifiers.vrdx (XML). Built from the engine's registered
    modifiers:

        skinLitPacked   Skin -> WorldScreenTransform, Skin -> BasicWorldLight
                        (position and normal), the light's colour through
                        the conversion pair Float4ToUByte4 ->
                        UByte4ToFloat4; large batches
        transformOnly   ScreenTransform alone, the default strategy
        morphShapes     Morph33 alone
    and the morph fixture: "morphInstance" runs morphShapes over the
    sources "morphBase", "morphTall" (top edge raised to 2) and
    "morphWide" (right edge out to 2), quads of four float3 vertices
    (the base with the two triangles "morphTriangles", the instances'
    index source),
    weighted 0.5, 0.25, 0.25 by its user datum "morphWeights"; built.
    "morphAnimated" blends the same shapes by its "weights" parameter,
    played by the morph-target network instance "morphAnimation" (root
    "morphRoot", controller "morphPlayer" on the clock "morphClock"):
    keys of three weights at times 0, 1, 2 and 3 give the base, the tall
    shape, the wide shape and the base again.

===============================================================================
*/
class ModifierNetworkFixture {
public:
    // storeNames: the gzip header carries the file name. False when a file could not be written.
    static bool write(const std::string& root, bool storeNames, int* fileCount);
};

} // namespace VRDX::Tools

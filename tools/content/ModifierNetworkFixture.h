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

===============================================================================
*/
class ModifierNetworkFixture {
public:
    // storeNames: the gzip header carries the file name. False when a file could not be written.
    static bool write(const std::string& root, bool storeNames, int* fileCount);
};

} // namespace VRDX::Tools

// Loads the input as a TGA file. A loaded texture is "u8" or "u8x4" in a single level; see
// ImageFuzzTarget.h for the checks every image loader gets.

#include "engine/render/image/PUtilityTGA.h"
#include "fuzz/ImageFuzzTarget.h"

using namespace VRDX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PTexture* texture = Fuzz::loadImageInput(PUtilityTGA::loadTexture, data, size);
    if (texture != nullptr) {
        const uint32_t format = texture->getTexelFormat();
        Fuzz::check(format == TEXEL_U8 || format == TEXEL_U8X4);
        Fuzz::check(texture->getImageData(0) != nullptr);
        Fuzz::checkTexture(texture);
        delete texture;
    }
    return 0;
}

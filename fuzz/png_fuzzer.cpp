// Loads the input as a PNG file. A loaded texture is "u8", "u8x2" or "u8x4" with the file's dimensions in
// its single level; see ImageFuzzTarget.h for the checks every image loader gets.

#include "engine/render/image/PUtilityPNG.h"
#include "fuzz/ImageFuzzTarget.h"

using namespace VRDX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PTexture* texture = Fuzz::loadImageInput(PUtilityPNG::loadTexture, data, size);
    if (texture != nullptr) {
        const uint32_t format = texture->getTexelFormat();
        Fuzz::check(format == TEXEL_U8 || format == TEXEL_U8X2 || format == TEXEL_U8X4);
        Fuzz::check(texture->getNumberMipMapLevels() == 0 && texture->getImageData(0) != nullptr);
        Fuzz::checkTexture(texture);
        delete texture;
    }
    return 0;
}

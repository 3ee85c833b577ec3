// Loads the input as a DDS file. A texture the engine's writer supports is written out and read back
// into a second texture, which must hold the same bytes; see ImageFuzzTarget.h for the checks every
// image loader gets.

#include "engine/render/image/PUtilityDDS.h"
#include "fuzz/ImageFuzzTarget.h"

using namespace VRDX;

namespace {

void checkWriteAndRead(PTexture* texture) {
    Testing::MemoryStream out("");
    if (PUtilityDDS::saveTexture(texture, &out) != PE_NO_ERROR) {
        return;
    }
    out.close();
    PDatabase* database = Fuzz::imageDatabase();
    PTexture* again = PCubeMapTexture::cast(texture) != nullptr
                          ? static_cast<PTexture*>(database->createObject<PCubeMapTexture>("again", nullptr))
                          : database->createObject<PTexture>("again", nullptr);
    Fuzz::check(again != nullptr);
    Testing::MemoryStream in(out.written);
    Fuzz::check(PUtilityDDS::reloadTexture(again, &in, 0) == PE_NO_ERROR);
    Fuzz::check(again->getChainSize() == texture->getChainSize());
    for (uint32_t i = 0; i < texture->getImageBlockCount(); i++) {
        const PTextureImageBlock* block = texture->getImageBlock(i);
        const PTextureImageBlock* read = again->findImageBlock(block->type);
        Fuzz::check(read != nullptr &&
                    (block->size == 0 || std::memcmp(read->data, block->data, block->size) == 0));
    }
    delete again;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PTexture* texture = Fuzz::loadImageInput(PUtilityDDS::loadTexture, data, size);
    if (texture != nullptr) {
        Fuzz::checkTexture(texture);
        checkWriteAndRead(texture);
        delete texture;
    }
    return 0;
}

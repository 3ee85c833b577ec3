#pragma once

// Shared by the image loader fuzz targets: the render data records and a database come up once; each
// input is loaded from memory as the file parser registry hands a file to a loader. A loader answers
// a texture or null; a null answer leaves no texture behind, a texture holds its whole mip chain, and
// flipping it twice gives its bytes back. Every texture is deleted before the next input.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "engine/render/image/PCrc32.h"
#include "fuzz/FuzzRuntime.h"
#include "testing/streams/MemoryStream.h"

namespace VRDX::Fuzz {

inline PDatabase* imageDatabase() {
    static PDatabase* database = [] {
        startRuntime(&Testing::registerRenderRecords);
        PDatabase* made = Testing::createTestDatabase("images");
        check(made != nullptr);
        return made;
    }();
    return database;
}

// Every image block that holds a chain holds it whole; two flips give the bytes back. The bytes are compared
// through their CRC-32, in place: a valid image of the largest size holds a gibibyte, too much to copy.
inline void checkTexture(PTexture* texture) {
    const uint64_t chain = texture->getChainSize();
    check(texture->getWidth() <= PTexture::MAX_DIMENSION && texture->getHeight() <= PTexture::MAX_DIMENSION);
    std::vector<uint32_t> before;
    for (uint32_t i = 0; i < texture->getImageBlockCount(); i++) {
        const PTextureImageBlock* block = texture->getImageBlock(i);
        check(block->data != nullptr && block->size == chain);
        before.push_back(crc32Update(0, block->data, (size_t)block->size));
    }
    PCubeMapTexture* cube = PCubeMapTexture::cast(texture);
    for (int i = 0; i < 2; i++) {
        if (cube != nullptr) {
            (void)cube->flipHorizontally();
        } else {
            (void)texture->flipVertically();
        }
    }
    for (uint32_t i = 0; i < texture->getImageBlockCount(); i++) {
        const PTextureImageBlock* block = texture->getImageBlock(i);
        // A cube's faces exchange their tags on each flip; the data of each block stays in the block.
        check(crc32Update(0, block->data, (size_t)block->size) == before[i]);
    }
}

// Loads the input with the loader; the texture (when one is made) is checked and deleted.
inline PTexture* loadImageInput(PObject* (*loader)(PStream*, PDatabase*), const uint8_t* data, size_t size) {
    PDatabase* database = imageDatabase();
    Testing::MemoryStream stream(std::string((const char*)data, size));
    stream.sizeKnown = true;                    // as a file's stream knows its size: claims are judged by it
    PObject* object = loader(&stream, database);
    check(object == nullptr || castTo<PTexture>(object) != nullptr);
    check(Testing::countObjects(database, &PTexture::staticType) == (object != nullptr ? 1u : 0u));
    return static_cast<PTexture*>(object);
}

} // namespace VRDX::Fuzz

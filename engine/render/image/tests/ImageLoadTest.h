#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/tests/RenderDataTest.h"
#include "testing/streams/MemoryStream.h"

namespace VRDX::Testing {

typedef PObject* (*ImageLoader)(PStream* stream, PDatabase* database);

// Image files loaded from memory into a test database, as the file parser registry calls a loader.
class ImageLoadTest : public RenderDataTest {
protected:
    PTexture* loadImage(ImageLoader loader, const std::vector<uint8_t>& file) {
        MemoryStream stream(std::string((const char*)file.data(), file.size()));
        return castTo<PTexture>(loader(&stream, database));
    }

    // Level 0 of a texture (or of a cube face) as bytes.
    static std::vector<uint8_t> image(const PTexture* texture, uint32_t level = 0) {
        const uint8_t* data = texture->getImageData(level);
        const uint64_t size = texture->getImageOffset(level + 1) - texture->getImageOffset(level);
        return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
    }
    static std::vector<uint8_t> face(const PCubeMapTexture* cube, uint32_t face, uint32_t level = 0) {
        const uint8_t* data = cube->getFaceData(face, level);
        const uint64_t size = cube->getImageOffset(level + 1) - cube->getImageOffset(level);
        return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
    }
};

} // namespace VRDX::Testing

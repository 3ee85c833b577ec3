/*
 * Starts and stops the engine around each test and supplies the loading and comparing helpers that
 * the content tests share. SetUp must have run before any image is loaded, since images go into a
 * database created there. Expected texels come from a Picture and actual ones from the engine's
 * texture, both as plain byte vectors that can be compared directly.
 */
#include "tools/content/tests/ContentLoadTest.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/streams/PFileParser.h"

namespace VRDX::Testing {

void ContentLoadTest::SetUp() {
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    PResult result = PE_NO_ERROR;
    const PDatabaseKey id =
        PDatabase::createDatabase("images", ("file:" + contentFolder() + "/textures").c_str(), &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    images = PLinkResolver::findDatabase(id);
    ASSERT_NE(images, nullptr);
}

void ContentLoadTest::TearDown() {
    engine.stop();
}

std::string ContentLoadTest::contentFolder() {
    return VRDX_CONTENT_DIR;
}

std::string ContentLoadTest::fileBytes(const char* file) {
    std::ifstream in(contentFolder() + "/" + file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

PDatabase* ContentLoadTest::loadScene(const char* file) {
    PDatabaseKey id = 0;
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(loadDatabase((contentFolder() + "/" + file).c_str(), &id, false, true), PE_NO_ERROR) << file;
    return PLinkResolver::findDatabase(id);
}

PTexture* ContentLoadTest::loadImage(const char* file) {
    PResult result = PE_NO_ERROR;
    PTexture* texture = castTo<PTexture>(PFileParser::loadFile(file, images, &result));
    EXPECT_EQ(result, PE_NO_ERROR) << file;
    return texture;
}

std::vector<uint8_t> ContentLoadTest::expectedLevel(Tools::Picture picture, uint32_t level, bool bottomUp) {
    // The picture was passed by value, so halving it leaves the caller's untouched.
    for (uint32_t n = 0; n < level; n++) {
        picture = picture.halved();
    }
    std::vector<uint8_t> texels;
    for (uint32_t r = 0; r < picture.getHeight(); r++) {
        // With a height of 4 and bottomUp set, r = 0 reads row 3 and r = 3 reads row 0.
        const uint8_t* row = picture.row(bottomUp ? picture.getHeight() - 1 - r : r);
        texels.insert(texels.end(), row, row + picture.getWidth() * Tools::Picture::CHANNELS);
    }
    return texels;
}

static std::vector<uint8_t> bytesOf(const PTexture* texture, const uint8_t* data, uint32_t level) {
    // A level's size is the distance to the next level's offset, so even the last level asks for
    // the offset after it. Null data gives an empty vector.
    const uint64_t size = texture->getImageOffset(level + 1) - texture->getImageOffset(level);
    return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

std::vector<uint8_t> ContentLoadTest::level(const PTexture* texture, uint32_t level) {
    return bytesOf(texture, texture->getImageData(level), level);
}

std::vector<uint8_t> ContentLoadTest::face(const PCubeMapTexture* cube, uint32_t face, uint32_t level) {
    return bytesOf(cube, cube->getFaceData(face, level), level);
}

std::vector<uint8_t> ContentLoadTest::texel(const PTexture* texture, uint32_t x, uint32_t r) {
    // Four bytes per texel are assumed: at width 8, column 2 of row 1 starts at (8 + 2) * 4 = 40.
    const uint8_t* at = texture->getImageData(0) + (r * texture->getWidth() + x) * 4;
    return std::vector<uint8_t>(at, at + 4);
}

} // namespace VRDX::Testing

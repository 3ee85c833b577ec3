#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "tools/content/Picture.h"

namespace VRDX::Testing {

/*
===============================================================================

    ContentLoadTest

    The whole engine, started around each test as the program starts it,
    over the content the build generated (contentFolder). Images are
    loaded by file name through the file parser registry into a database
    whose folder is textures/; what a texture holds is compared with the
    picture it was made from, level by level, in the engine's row order.
    Scenes load by their path below the content folder through the
    engine's scene loader, as the game loads its levels.

===============================================================================
*/
class ContentLoadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string contentFolder();
    // The bytes of a file below contentFolder as they stand (empty when it cannot be read).
    static std::string fileBytes(const char* file);

    // The scene file below contentFolder through loadDatabase; null (and a failure) when it fails.
    static PDatabase* loadScene(const char* file);
    // The object of that id and type; null (and a failure) when there is none.
    template <typename T> static T* find(PDatabase* database, const char* id) {
        T* object = castTo<T>(database->findObject(id));
        EXPECT_NE(object, nullptr) << id;
        return object;
    }

    // The image file under textures/ through PFileParser::loadFile; null (and a failure) when it fails.
    PTexture* loadImage(const char* file);

    // Level of picture (halved level times) as "u8x4" texels, bottom row first when bottomUp.
    static std::vector<uint8_t> expectedLevel(Tools::Picture picture, uint32_t level, bool bottomUp);
    static std::vector<uint8_t> level(const PTexture* texture, uint32_t level);
    static std::vector<uint8_t> face(const PCubeMapTexture* cube, uint32_t face, uint32_t level);
    // The texel at column x of stored row r of level 0.
    static std::vector<uint8_t> texel(const PTexture* texture, uint32_t x, uint32_t r);

    PEngineRuntime engine;
    PDatabase* images = nullptr;
};

} // namespace VRDX::Testing

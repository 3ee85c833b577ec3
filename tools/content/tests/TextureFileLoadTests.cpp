#include <fstream>
#include <iterator>

#include "engine/render/data/PTexelFormat.h"
#include "engine/render/image/PImageFile.h"
#include "engine/render/image/tests/PngTestFiles.h"
#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/streams/PFileParser.h"
#include "tools/content/DemoTextures.h"
#include "tools/content/ParticleTextures.h"
#include "tools/content/TextureFiles.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

using Tools::DemoTextures;
using Tools::Picture;

namespace {

typedef ContentLoadTest ContentImages;

const std::vector<uint8_t> MARKER = {255, 0, 0, 255};
const uint8_t BOTTOM_ALPHA = 255 - Picture::CHECKER_ALPHA_STEP * (DemoTextures::CHECKER_SIZE - 1);

} // namespace

// The checker reaches the engine the same way up through every reader: the red cell at the top left, which
// is the last stored row, and the bottom-left cell dark with the lowest alpha. The PNG and TGA readers make
// the mip levels automatically; the DDS file brings its own.
TEST_F(ContentImages, TheCheckerLoadsAlikeThroughThePngTgaAndDdsReaders) {
    const uint32_t size = DemoTextures::CHECKER_SIZE;
    struct Case {
        const char* file;
        uint32_t levels;
    };
    for (const Case& c : {Case{"checker.png", 0}, Case{"checker.tga", 0},
                          Case{"checker.dds", DemoTextures::CHECKER_LEVELS}}) {
        SCOPED_TRACE(c.file);
        PTexture* texture = loadImage(c.file);
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->getID(), c.file);
        EXPECT_EQ(castTo<PCubeMapTexture>(texture), nullptr);
        EXPECT_EQ(texture->getTexelFormat(), (uint32_t)TEXEL_U8X4);
        EXPECT_EQ(texture->getWidth(), size);
        EXPECT_EQ(texture->getHeight(), size);
        EXPECT_EQ(texture->getNumberMipMapLevels(), c.levels);
        EXPECT_EQ(texture->isAutomipmap(), c.levels == 0);
        EXPECT_EQ(texture->getEffectiveMipLevels(), DemoTextures::CHECKER_LEVELS);
        EXPECT_EQ(texel(texture, 0, size - 1), MARKER);
        EXPECT_EQ(texel(texture, DemoTextures::CHECKER_CELL, size - 1),
                  std::vector<uint8_t>(
                      {Picture::CHECKER_DARK[0], Picture::CHECKER_DARK[1], Picture::CHECKER_DARK[2], 255}));
        EXPECT_EQ(texel(texture, 0, 0),
                  std::vector<uint8_t>({Picture::CHECKER_DARK[0], Picture::CHECKER_DARK[1],
                                        Picture::CHECKER_DARK[2], BOTTOM_ALPHA}));
        for (uint32_t n = 0; n <= c.levels; n++) {
            EXPECT_EQ(level(texture, n), expectedLevel(DemoTextures::checker(), n, true)) << "level " << n;
        }
    }
}

// A 24-bit file stored bottom row first: red grows to the right, green downwards, and the alpha the
// readers give opaque colour.
TEST_F(ContentImages, TheGradientTgaLoadsRightWayUpWithTheReadersAlpha) {
    PTexture* texture = loadImage("gradient.tga");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getTexelFormat(), (uint32_t)TEXEL_U8X4);
    EXPECT_EQ(texture->getWidth(), Tools::TextureFiles::GRADIENT_WIDTH);
    EXPECT_EQ(texture->getHeight(), Tools::TextureFiles::GRADIENT_HEIGHT);
    const uint32_t right = Tools::TextureFiles::GRADIENT_WIDTH - 1;
    const uint32_t top = Tools::TextureFiles::GRADIENT_HEIGHT - 1;
    const uint8_t blue = Picture::GRADIENT_BLUE;
    EXPECT_EQ(texel(texture, 0, top), std::vector<uint8_t>({0, 0, blue, defaultImageAlpha}));
    EXPECT_EQ(texel(texture, right, top), std::vector<uint8_t>({255, 0, blue, defaultImageAlpha}));
    EXPECT_EQ(texel(texture, 0, 0), std::vector<uint8_t>({0, 255, blue, defaultImageAlpha}));
    std::vector<uint8_t> expected = expectedLevel(
        Picture::gradient(Tools::TextureFiles::GRADIENT_WIDTH, Tools::TextureFiles::GRADIENT_HEIGHT), 0,
        true);
    for (size_t i = 3; i < expected.size(); i += 4) {
        expected[i] = defaultImageAlpha;
    }
    EXPECT_EQ(level(texture, 0), expected);
}

// The cube map file loads as the sky it was made from: each face in its place (the white column on the
// left, the colour of that face beside it), with every level.
TEST_F(ContentImages, TheSkyDdsLoadsAsTheCubeMapItWasMadeFrom) {
    PCubeMapTexture* sky = castTo<PCubeMapTexture>(loadImage("sky.dds"));
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getTexelFormat(), (uint32_t)TEXEL_U8X4);
    EXPECT_EQ(sky->getWidth(), DemoTextures::SKY_SIZE);
    EXPECT_EQ(sky->getNumberMipMapLevels(), DemoTextures::SKY_LEVELS);
    EXPECT_FALSE(sky->isAutomipmap());
    for (uint32_t f = 0; f < DemoTextures::SKY_FACES; f++) {
        SCOPED_TRACE(f);
        const uint8_t* top = sky->getFaceData(f, 0);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(
            std::vector<uint8_t>(top, top + 8),
            std::vector<uint8_t>({255, 255, 255, 255, DemoTextures::SKY_COLOURS[f][0],
                                  DemoTextures::SKY_COLOURS[f][1], DemoTextures::SKY_COLOURS[f][2], 255}));
        for (uint32_t n = 0; n <= DemoTextures::SKY_LEVELS; n++) {
            EXPECT_EQ(face(sky, f, n), expectedLevel(DemoTextures::skyFace(f), n, false)) << "level " << n;
        }
    }
}

// Programs other than the engine read the PNG file too: libpng, which checks every CRC and the zlib
// stream, decodes it to the texels the engine's reader gives.
TEST_F(ContentImages, LibpngDecodesThePngAsTheEngineDoes) {
    std::ifstream in(contentFolder() + "/textures/checker.png", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    PTexture* texture = loadImage("checker.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(decodeAsEngine(file), level(texture, 0));
}

// Every particle sprite loads by the upper-case path the game asks for, as the picture it was made from,
// every level included: soft (nearly opaque somewhere, clear at the corners).
TEST_F(ContentImages, EveryParticleSpriteLoadsByTheGamesPath) {
    using Tools::ParticleTextures;
    PResult result = PE_NO_ERROR;
    const PDatabaseKey id = PDatabase::createDatabase("particles", ("file:" + contentFolder()).c_str(), &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    PDatabase* particles = PLinkResolver::findDatabase(id);
    ASSERT_NE(particles, nullptr);
    for (const ParticleTextures::Sprite& sprite : ParticleTextures::SPRITES) {
        SCOPED_TRACE(sprite.name);
        const std::string path = std::string("ASSETS/GAMEDATA/PARTICLES/") + sprite.name + ".DDS";
        PTexture* texture = castTo<PTexture>(PFileParser::loadFile(path.c_str(), particles, &result));
        ASSERT_NE(texture, nullptr) << PError::getErrorString(result);
        EXPECT_EQ(texture->getWidth(), ParticleTextures::SIZE);
        EXPECT_EQ(texture->getNumberMipMapLevels(), ParticleTextures::LEVELS);
        for (uint32_t n = 0; n <= ParticleTextures::LEVELS; n++) {
            EXPECT_EQ(level(texture, n), expectedLevel(ParticleTextures::picture(sprite), n, true)) << n;
        }
        EXPECT_EQ(texel(texture, 0, 0)[3], 0);
        const std::vector<uint8_t> base = level(texture, 0);
        uint8_t most = 0;
        for (size_t i = 3; i < base.size(); i += 4) {
            most = base[i] > most ? base[i] : most;
        }
        EXPECT_GT(most, 200);
    }
}

} // namespace VRDX::Testing

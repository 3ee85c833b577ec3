// Procedural textures (checker and cel-shaded texels), cube maps from six image files with libpng as the
// oracle of their faces, and the set-up of render target textures.

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/builders/PProceduralTextures.h"
#include "engine/builders/tests/BuilderTest.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/image/tests/PngTestFiles.h"
#include "engine/scene/math/PVector3.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"

namespace VRDX::Testing {

namespace {

// The texel words of level 0, A << 24 | B << 16 | G << 8 | R from the stored bytes R, G, B, A.
std::vector<uint32_t> words(const PTexture* texture) {
    std::vector<uint32_t> out;
    const uint8_t* texels = texture->getImageData(0);
    for (uint32_t i = 0; i < texture->getWidth() * texture->getHeight(); i++) {
        const uint8_t* t = texels + 4 * i;
        out.push_back((uint32_t)t[3] << 24 | (uint32_t)t[2] << 16 | (uint32_t)t[1] << 8 | t[0]);
    }
    return out;
}

constexpr uint32_t W = 0xF0FFFFFFu;
constexpr uint32_t B = 0xF0000000u;

class ProceduralTextureTest : public BuilderTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        database = makeDatabase("textures", folder.path);
        ASSERT_NE(database, nullptr);
    }

    // A face file of the size, 8-bit RGBA (or grey), its texels from the seed; its name.
    std::string writeFace(const std::string& name, uint32_t size, uint32_t seed,
                          int colourType = PNG_COLOR_TYPE_RGBA) {
        const std::vector<uint8_t> png = writePng({size, size, colourType, 8, false}, seed);
        folder.write(name, std::string(png.begin(), png.end()));
        faces[name] = png;
        return name;
    }

    TempFolder folder;
    std::map<std::string, std::vector<uint8_t>> faces;
};

} // namespace

// Checks of 1x1 alternate in both directions from white at (0, 0); wider checks take their width in
// texels; a zero check size is refused.
TEST_F(ProceduralTextureTest, CheckerAlternatesFromWhite) {
    PResult result = PE_UNKNOWN_ERROR;
    PTexture* small = Extra::createCheckerTexture(database, 4, 4, 1, 1, &result);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_STREQ(small->getID(), "checker");
    EXPECT_EQ(small->getTexelFormat(), (uint32_t)TEXEL_U8X4);
    EXPECT_EQ(small->getNumberMipMapLevels(), 0u);
    EXPECT_EQ(words(small), (std::vector<uint32_t>{W, B, W, B, B, W, B, W, W, B, W, B, B, W, B, W}));

    PTexture* wide = Extra::createCheckerTexture(database, 6, 2, 2, 1, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_STRNE(wide->getID(), "checker");
    EXPECT_EQ(words(wide), (std::vector<uint32_t>{W, W, B, B, W, W, B, B, W, W, B, B}));

    const uint32_t textures = count(&PTexture::staticType);
    EXPECT_EQ(Extra::createCheckerTexture(database, 4, 4, 0, 1, &result), nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
    EXPECT_EQ(Extra::createCheckerTexture(database, 4, 4, 1, 0, &result), nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
    EXPECT_EQ(count(&PTexture::staticType), textures);
}

// Three bands per row: a quarter, three quarters (R / 2 + R / 4) and the full colour, alpha 0xF0; the colour
// is clamped to [0, 1] and NaN counts as 0.
TEST_F(ProceduralTextureTest, CelShadingHasThreeBands) {
    PTexture* red = Extra::createCelShadedTexture(database, 8, 2, PVector3(1.0f, 0.0f, 0.0f), nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_STREQ(red->getID(), "celshaded");
    const uint32_t row[8] = {0xF000003F, 0xF000003F, 0xF000003F, 0xF000003F,
                             0xF00000BE, 0xF00000BE, 0xF00000FF, 0xF00000FF};
    std::vector<uint32_t> expected(row, row + 8);
    expected.insert(expected.end(), row, row + 8);
    EXPECT_EQ(words(red), expected);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    PTexture* clamped = Extra::createCelShadedTexture(database, 4, 1, PVector3(2.0f, nan, 0.5f), nullptr);
    ASSERT_NE(clamped, nullptr);
    // 0.5 x 255 = 127: a quarter 31, three quarters 63 + 31 = 94; width 4 puts the bands at 2 and 3.
    EXPECT_EQ(words(clamped), (std::vector<uint32_t>{0xF01F003F, 0xF01F003F, 0xF05E00BE, 0xF07F00FF}));
}

// Six faces of one size make a cube whose faces hold the files' texels as libpng decodes them; the face
// images loaded on the way are gone again.
TEST_F(ProceduralTextureTest, CubeMapFromSixFaceFiles) {
    const char* names[6] = {"px.png", "nx.png", "py.png", "ny.png", "pz.png", "nz.png"};
    for (uint32_t face = 0; face < 6; face++) {
        writeFace(names[face], 8, 100 + face);
    }
    const uint32_t objects = count(&PObject::staticType);
    PResult result = PE_UNKNOWN_ERROR;
    PCubeMapTexture* cube = Extra::createCubeMapTexture(database, names, "sky", &result);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_STREQ(cube->getID(), "sky");
    EXPECT_EQ(cube->getWidth(), 8u);
    EXPECT_EQ(cube->getHeight(), 8u);
    EXPECT_EQ(cube->getTexelFormat(), (uint32_t)TEXEL_U8X4);
    EXPECT_EQ(cube->getNumberMipMapLevels(), 0u);
    EXPECT_EQ(cube->getMinFilter(), 1u);
    for (uint32_t face = 0; face < 6; face++) {
        const std::vector<uint8_t> expected = decodeAsEngine(faces[names[face]]);
        ASSERT_EQ(expected.size(), 8u * 8u * 4u);
        EXPECT_EQ(std::memcmp(cube->getFaceData(face, 0), expected.data(), expected.size()), 0)
            << "face " << face;
    }
    EXPECT_EQ(count(&PObject::staticType), objects + 1) << "only the cube stays";
}

// A face of another size or format fails the whole cube after the message, and nothing stays; so does a
// face that does not load, and a missing entry.
TEST_F(ProceduralTextureTest, MismatchedFacesFailCleanly) {
    const std::string good[6] = {writeFace("a.png", 8, 1), writeFace("b.png", 8, 2),
                                 writeFace("c.png", 8, 3), writeFace("d.png", 8, 4),
                                 writeFace("e.png", 8, 5), writeFace("f.png", 8, 6)};
    const std::string larger = writeFace("large.png", 16, 7);
    const std::string smaller = writeFace("small.png", 4, 8);
    const std::string grey = writeFace("grey.png", 8, 9, PNG_COLOR_TYPE_GRAY);
    struct Case {
        const char* name;
        uint32_t face;
        std::string file;
        PResult expected;
        const char* message;
    };
    const Case cases[] = {
        {"a larger face", 3, larger, PE_INVALID_VALUE, "Cubemap faces are not the same dimensions"},
        {"a smaller face", 5, smaller, PE_INVALID_VALUE, "Cubemap faces are not the same dimensions"},
        {"a grey face", 2, grey, PE_INVALID_VALUE, "is not u8x4"},
        {"a grey first face", 0, grey, PE_INVALID_VALUE, "is not u8x4"},
        {"a missing file", 4, "missing.png", PE_FILE_NOT_FOUND, ""},
    };
    const uint32_t objects = count(&PObject::staticType);
    for (const Case& c : cases) {
        const char* names[6];
        for (uint32_t face = 0; face < 6; face++) {
            names[face] = face == c.face ? c.file.c_str() : good[face].c_str();
        }
        PrintCapture capture;
        PResult result = PE_NO_ERROR;
        EXPECT_EQ(Extra::createCubeMapTexture(database, names, "cube", &result), nullptr) << c.name;
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_NE(capture.output.find(c.message), std::string::npos) << c.name << ": " << capture.output;
        EXPECT_EQ(count(&PObject::staticType), objects) << c.name << ": nothing stays";
    }
    const char* names[6] = {"a.png", "b.png", nullptr, "d.png", "e.png", "f.png"};
    PResult result = PE_NO_ERROR;
    EXPECT_EQ(Extra::createCubeMapTexture(database, names, "cube", &result), nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
}

// A render target texture: flagged, without a local copy or automatic levels, of the format, filtered both
// ways and clamped.
TEST_F(ProceduralTextureTest, RenderTargetTextures) {
    PTexture* target = make<PTexture>("target");
    ASSERT_TRUE(target->hasLocalData());
    ASSERT_EQ(target->setFormat2D(4, 4, TEXEL_U8X4, 2), PE_NO_ERROR);
    ASSERT_EQ(Extra::initRenderTargetTexture(target, 64, 32, TEXEL_F16X4, 0), PE_NO_ERROR);
    EXPECT_TRUE(target->isRenderTarget());
    EXPECT_FALSE(target->hasLocalData());
    EXPECT_EQ(target->getImageBlockCount(), 0u) << "no local copy";
    EXPECT_FALSE(target->isAutomipmap());
    EXPECT_EQ(target->getWidth(), 64u);
    EXPECT_EQ(target->getHeight(), 32u);
    EXPECT_EQ(target->getTexelFormat(), (uint32_t)TEXEL_F16X4);
    EXPECT_EQ(target->getNumberMipMapLevels(), 0u);
    EXPECT_EQ(target->getEffectiveMipLevels(), 0u);
    EXPECT_EQ(target->getMinFilter(), 0u);
    EXPECT_EQ(target->getMagFilter(), 0u);
    EXPECT_EQ(target->getWrapS(), 2u);
    EXPECT_EQ(target->getWrapT(), 2u);
    EXPECT_EQ(Extra::initRenderTargetTexture(target, 1u << 20, 4, TEXEL_U8X4, 1), PE_OUT_OF_RANGE);
    EXPECT_EQ(Extra::initRenderTargetTexture(nullptr, 4, 4, TEXEL_U8X4, 1), PE_NULL_POINTER);
}

} // namespace VRDX::Testing

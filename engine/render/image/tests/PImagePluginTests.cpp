/*
 * Starts the whole engine in each test and checks the image loaders through the engine's global
 * lists, not by calling them directly. The first test copies the utility and parser lists into
 * strings while the engine runs, then looks at the parser list again after it stops. The second
 * writes small image files into a temporary folder, opens a database on that folder and loads them
 * by relative path. Both need start() to succeed before they touch a registry, so a failed start
 * ends the test at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/startup/PUtility.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "engine/render/image/tests/DdsTestWriter.h"
#include "engine/render/image/tests/PngTestFiles.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;

namespace {

std::vector<std::string> pluginOrder() {
    std::vector<std::string> names;
    for (const PUtility* utility = PUtility::getFirst(); utility != nullptr; utility = utility->getNext()) {
        names.push_back(utility->getName());
    }
    return names;
}

// Gives one "extension priority" string per parser, such as "png 128", in list order, so a single
// comparison covers membership, order and priority.
std::vector<std::string> loaders() {
    std::vector<std::string> extensions;
    for (const PFileParser* parser = PFileParser::getFirst(); parser != nullptr; parser = parser->getNext()) {
        extensions.push_back(std::string(parser->getExtension()) + " " +
                             std::to_string(parser->getPriority()));
    }
    return extensions;
}

} // namespace

TEST(ImagePlugins, TheLoadersJoinTheRegistryWhileTheEngineRuns) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    const std::vector<std::string> order = pluginOrder();
    const std::vector<std::string> images = {"Inflate", "TGA", "PNG", "DDS"};
    // std::search looks for the four names as one unbroken run: other utilities may come before or
    // after them, but one in between fails the test.
    auto at = std::search(order.begin(), order.end(), images.begin(), images.end());
    EXPECT_NE(at, order.end()) << "Inflate, TGA, PNG, DDS in this order";
    // Initialised in list order, each loader put before the first of equal priority.
    EXPECT_EQ(loaders(), std::vector<std::string>({"dds 128", "png 128", "tga 128"}));
    // The parser is listed as "png", so finding it by "PNG" shows that the look-up ignores case.
    EXPECT_TRUE(PFileParser::hasParser("PNG"));
    EXPECT_NE(PElementType::findByName("CUBEMAPTEXTURE"), nullptr);
    EXPECT_EQ(PTexture::staticType.getInstanceSize(), sizeof(PTexture));
    engine.stop();
    EXPECT_TRUE(loaders().empty());
    EXPECT_FALSE(PFileParser::hasParser("dds"));
    EXPECT_NE(PTextureImageBlockType::find("Raw"), nullptr) << "built-in types outlive shut-down";
}

// The registry hands each file to every loader in turn; the one that takes it makes a texture named after
// the file.
TEST(ImagePlugins, LoadingAFileThroughTheRegistryGivesATextureNamedAfterIt) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    Testing::TempFolder folder;
    const std::vector<uint8_t> png = Testing::writePng({4, 3, PNG_COLOR_TYPE_RGBA, 8, false}, 1);
    folder.write("tex/sky.png", std::string(png.begin(), png.end()));
    // DXT1 packs 4x4 texels into 8 bytes, so an 8x8 image with one level is 4 blocks, or 32 bytes.
    const std::vector<uint8_t> dds =
        Testing::writeDds({8, 8, 0, 1, false, Testing::DDS_DXT1}, std::vector<uint8_t>(32, 0x55));
    folder.write("tex/wall.dds", std::string(dds.begin(), dds.end()));
    // An 18-byte TGA header, then the pixels: type 3 (uncompressed greyscale), width 2, height 1,
    // 8 bits per pixel, values 7 and 9.
    const char tga[] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0, 7, 9};
    // The size is passed because the data starts with a zero byte, which would end a C string at
    // once.
    folder.write("tex/crate.tga", std::string(tga, sizeof(tga)));
    folder.write("tex/notes.txt", "hello");

    PResult result = PE_NO_ERROR;
    const PDatabaseKey key = PDatabase::createDatabase("images", ("file:" + folder.path).c_str(), &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    PDatabase* database = PLinkResolver::findDatabase(key);
    ASSERT_NE(database, nullptr);
    struct Case {
        const char* path;
        const char* name;
        uint32_t format;
    };
    for (const Case& c :
         {Case{"tex/sky.png", "sky.png", TEXEL_U8X4}, Case{"tex/wall.dds", "wall.dds", TEXEL_DXT1},
          Case{"tex/crate.tga", "crate.tga", TEXEL_U8}}) {
        PTexture* texture = castTo<PTexture>(PFileParser::loadFile(c.path, database, &result));
        ASSERT_NE(texture, nullptr) << c.path;
        EXPECT_EQ(result, PE_NO_ERROR);
        EXPECT_STREQ(texture->getID(), c.name);
        EXPECT_EQ(texture->getTexelFormat(), c.format) << c.path;
    }
    // With no loader taking a text file, the load gives null and an error code, not an empty
    // texture.
    EXPECT_EQ(PFileParser::loadFile("tex/notes.txt", database, &result), nullptr);
    EXPECT_EQ(result, PE_INSUFFICIENT_INFORMATION);
    engine.stop();
}

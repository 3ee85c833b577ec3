#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/startup/PUtility.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "testing/engine/EngineHarness.h"

using namespace VRDX;

namespace {

std::vector<std::string> pluginOrder() {
    std::vector<std::string> names;
    for (const PUtility* utility = PUtility::getFirst(); utility != nullptr; utility = utility->getNext()) {
        names.push_back(utility->getName());
    }
    return names;
}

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
    Testing::EngineHarness harness;
    ASSERT_EQ(harness.start(), PE_NO_ERROR);
    const std::vector<std::string> order = pluginOrder();
    const std::vector<std::string> images = {"Inflate", "TGA", "PNG", "DDS"};
    auto at = std::search(order.begin(), order.end(), images.begin(), images.end());
    EXPECT_NE(at, order.end()) << "Inflate, TGA, PNG, DDS in this order";
    // Initialised in list order, each loader put before the first of equal priority.
    EXPECT_EQ(loaders(), std::vector<std::string>({"dds 128", "png 128", "tga 128"}));
    EXPECT_TRUE(PFileParser::hasParser("PNG"));
    EXPECT_NE(PElementType::findByName("CUBEMAPTEXTURE"), nullptr);
    EXPECT_EQ(PTexture::staticType.getInstanceSize(), sizeof(PTexture));
    harness.stop();
    EXPECT_TRUE(loaders().empty());
    EXPECT_FALSE(PFileParser::hasParser("dds"));
    EXPECT_NE(PTextureImageBlockType::find("Raw"), nullptr) << "built-in types outlive shut-down";
}

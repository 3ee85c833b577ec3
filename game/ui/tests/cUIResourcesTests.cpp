// The UI database slots over files written here: an empty scene file as an image set and a 4 x 4 TGA icon
// atlas beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PTexture.h"
#include "game/ui/cUIResources.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"

namespace {

using namespace VRDX;

// An uncompressed 32-bit TGA of 4 x 4 texels, top row first.
std::string IconAtlas() {
    std::string bytes(18, '\0');
    bytes[2] = 2;               // true colour
    bytes[12] = 4;              // width
    bytes[14] = 4;              // height
    bytes[16] = 32;             // bits a texel
    bytes[17] = 0x28;           // 8 alpha bits, rows from the top
    for (int i = 0; i < 16; ++i) {
        bytes += std::string{(char)0x40, (char)0x80, (char)0xC0, (char)0xFF};
    }
    return bytes;
}

class cUIResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_FALSE(folder.path.empty());
        (void)folder.write("icons.tga", IconAtlas());
        ASSERT_NO_FATAL_FAILURE(WriteScene("Images.vrdx"));
        ASSERT_NO_FATAL_FAILURE(WriteScene("Images2.vrdx"));
    }
    void TearDown() override { engine.stop(); }
    // An empty scene file of that name in the folder.
    void WriteScene(const char* name) {
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id = PDatabase::createDatabase(name, ("file:" + folder.path).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        ASSERT_EQ(saveDatabase(id, true), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::deleteDatabase(id), PE_NO_ERROR);
    }
    std::string File(const char* name) const { return folder.path + "/" + name; }

    PEngineRuntime engine;
    Testing::TempFolder folder;
    cUIResources resources;
};

TEST_F(cUIResourcesTest, TheFirstRequestLoadsTheSlotAndLaterOnesReuseIt) {
    cTextureRef icons;
    ASSERT_TRUE(resources.LoadUIDatabase(icons, "icons.tga", File("Images.vrdx").c_str(), 1));
    ASSERT_NE(icons.Get(), nullptr);
    EXPECT_EQ(icons.Get()->getWidth(), 4u);
    EXPECT_TRUE(resources.IsLoaded(1));
    const PDatabaseKey first = resources.GetDatabase(1);
    EXPECT_EQ(icons.Get()->getDatabase(), PLinkResolver::findDatabase(first));

    // Another file named for a loaded slot: the slot's database takes the texture.
    cTextureRef again;
    ASSERT_TRUE(resources.LoadUIDatabase(again, "icons.tga", File("Images2.vrdx").c_str(), 1));
    EXPECT_EQ(resources.GetDatabase(1), first);
    EXPECT_EQ(again.Get()->getDatabase(), PLinkResolver::findDatabase(first));
    EXPECT_NE(again.Get(), icons.Get());

    cTextureRef missing;
    missing.Set(icons.Get());
    EXPECT_FALSE(resources.LoadUIDatabase(missing, "absent.dds", nullptr, 1));
    EXPECT_EQ(missing.Get(), nullptr);

    // Released, the slot loads again on the next request.
    resources.UnloadImageSet(1);
    EXPECT_FALSE(resources.IsLoaded(1));
    EXPECT_EQ(PLinkResolver::findDatabase(first), nullptr);
    ASSERT_TRUE(resources.LoadUIDatabase(icons, "icons.tga", File("Images.vrdx").c_str(), 1));
    EXPECT_TRUE(resources.IsLoaded(1));
}

// A set that fails to load is named in one line, however many of its images ask for it: a missing one and a
// damaged one alike.
TEST_F(cUIResourcesTest, AFailedLoadLeavesTheSlotToTryAgainAndBadSlotsLoadNothing) {
    Testing::PrintCapture capture;
    cTextureRef icons;
    EXPECT_FALSE(resources.LoadUIDatabase(icons, "icons.tga", File("Images3.vrdx").c_str(), 3));
    EXPECT_FALSE(resources.LoadUIDatabase(icons, "other.tga", File("Images3.vrdx").c_str(), 3));
    EXPECT_FALSE(resources.IsLoaded(3));
    EXPECT_EQ(icons.Get(), nullptr);
    (void)folder.write("Images4.vrdx", std::string("VRDX") + std::string(60, '\x7f'));
    EXPECT_FALSE(resources.LoadUIDatabase(icons, "icons.tga", File("Images4.vrdx").c_str(), 6));
    EXPECT_FALSE(resources.LoadUIDatabase(icons, "icons.tga", File("Images4.vrdx").c_str(), 6));
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 2) << capture.output;
    EXPECT_EQ(capture.output.find(File("Images3.vrdx") + ": "), 0u) << capture.output;
    EXPECT_NE(capture.output.find("\n" + File("Images4.vrdx") + ": "), std::string::npos) << capture.output;
    EXPECT_NE(capture.output.find("; the images of this set are not drawn\n"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(WriteScene("Images3.vrdx"));
    EXPECT_TRUE(resources.LoadUIDatabase(icons, "icons.tga", File("Images3.vrdx").c_str(), 3));

    for (int32_t slot : {-1, 8, 1000}) {
        cTextureRef none;
        EXPECT_FALSE(resources.LoadUIDatabase(none, "icons.tga", File("Images.vrdx").c_str(), slot));
        EXPECT_EQ(none.Get(), nullptr);
        resources.UnloadImageSet(slot);
    }
    resources.ClearImageSetHandles();
    EXPECT_FALSE(resources.IsLoaded(3));
}

TEST_F(cUIResourcesTest, ARunTimeTextureDropsItsMipmaps) {
    cTextureRef icons;
    ASSERT_TRUE(resources.LoadUIDatabase(icons, "icons.tga", File("Images.vrdx").c_str(), 1));
    icons.Get()->setAutomipmap(true);
    cTextureRef page;
    page.SetWithoutMipmaps(icons.Get());
    EXPECT_EQ(page.Get(), icons.Get());
    EXPECT_FALSE(page.Get()->isAutomipmap());
    page.SetWithoutMipmaps(nullptr);
    EXPECT_EQ(page.Get(), nullptr);
}

}  // namespace

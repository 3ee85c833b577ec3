#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/PrintCapture.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"

namespace VRDX::Testing {

/*
===============================================================================

    LoadedContent

    A generated game file read as the game reads it: through the file
    device from the content folder (VRDX_CONTENT_DIR) into a buffer of the
    image's largest size, then read by the image, which must print nothing.
    Image is one of the game's file images (cGridImage, cScriptImage): a
    MAX_SIZE and a Read(buffer, size, name).

        LoadedContent<cGridImage> loaded("Assets/GameData/Levels/ARENA1/ARENA1.grd");
        ASSERT_TRUE(loaded.read);
        loaded.image.GetColumns();

===============================================================================
*/
template <typename Image> struct LoadedContent {
    explicit LoadedContent(const std::string& path) : buffer(Image::MAX_SIZE / 4) {
        cTkPCFileDevice device;
        EXPECT_TRUE(device.SetRootPath(VRDX_CONTENT_DIR "/"));
        size = device.ReadFile(path.c_str(), buffer.data(), Image::MAX_SIZE);
        PrintCapture capture;
        read = size > 0 && image.Read(buffer.data(), (size_t)size, path.c_str());
        EXPECT_EQ(capture.output, "") << path;
    }
    std::vector<uint32_t> buffer;
    int32_t size = -1;
    bool read = false;
    Image image;
};

} // namespace VRDX::Testing

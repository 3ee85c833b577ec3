#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/process/ChildProcess.h"
#include "testing/streams/TempFolder.h"

using VRDX::Testing::ChildProcess;
using VRDX::Testing::TempFolder;

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The particle showcase drawn by the viewer program with one worker and with eight: every frame the script saves
// is the same file byte for byte. The emitters draw their random spreads from streams of their own, so which
// worker runs a job changes nothing. Frames are counted by the script; the runs have no clock of their own.
TEST(ViewerProgram, ParticleFramesAreTheSameForAnyWorkerCount) {
    TempFolder folder;
    const int shots[] = {10, 20, 30, 40};
    std::vector<std::string> runs;
    for (const char* workers : {"1", "8"}) {
        const std::string prefix = folder.path + "/w" + workers + "-";
        std::string script;
        int frame = 0;
        for (const int shot : shots) {
            for (; frame < shot; ++frame) {
                script += "Animate(0.05)\n";
            }
            script += "RenderFrame(" + prefix + std::to_string(shot) + ".bmp)\n";
        }
        const std::string file = folder.write(std::string("s") + workers + ".txt", script + "Quit()\n");
        ChildProcess child;
        ASSERT_TRUE(child.start(VRDX_VIEWER_PROGRAM,
                                {"@" + file, std::string(VRDX_CONTENT_DIR) + "/scenes/emitters.vrdx"}, folder.path,
                                folder.path + "/home", prefix + "log", {std::string("VRDX_WORKERS=") + workers}));
        ASSERT_TRUE(child.wait());
        ASSERT_EQ(child.exitCode, 0) << child.output();
        runs.push_back(prefix);
    }
    for (const int shot : shots) {
        SCOPED_TRACE(shot);
        const std::string one = ReadBytes(runs[0] + std::to_string(shot) + ".bmp");
        const std::string eight = ReadBytes(runs[1] + std::to_string(shot) + ".bmp");
        ASSERT_GT(one.size(), 54u) << "no screenshot";
        EXPECT_TRUE(one == eight) << "the frames differ";
    }
    // The particles were on screen: the last frame is not the first one's clear colour alone.
    EXPECT_NE(ReadBytes(runs[0] + "10.bmp"), ReadBytes(runs[0] + "40.bmp"));
}

} // namespace

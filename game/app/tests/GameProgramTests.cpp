#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "testing/process/ChildProcess.h"
#include "testing/streams/TempFolder.h"

using VRDX::Testing::ChildProcess;
using VRDX::Testing::TempFolder;

namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The polls of a run that should end at once: ten minutes, far beyond any machine's start-up.
constexpr int GENEROUS_POLLS = 60000;

// What the program answers to its command line, run in the demo content: its exit code and its first line.
TEST(GameProgram, CommandLineTable) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string missing = folder.path + "/missing.txt";
    const std::string shot = folder.path + "/shot.bmp";
    const std::string good = folder.write("good.txt", "Animate(0.1)\nRenderFrame(" + shot + ")\nQuit()\n");
    ASSERT_EQ(mkdir((folder.path + "/folder.txt").c_str(), 0700), 0);

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string firstLine;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: grallox [@script]"},
        {{"@" + good, "-h"}, 0, "Usage: grallox [@script]"},
        {{"-x", "foo"}, 2, "grallox: unknown option -x"},
        {{"@" + good, "--fullscreen"}, 2, "grallox: unknown option --fullscreen"},
        {{"good.txt"}, 2, "grallox: unexpected argument good.txt"},
        {{"@" + missing}, 1,
         "grallox: the command script \"" + missing + "\" could not be read: No such file or directory"},
        {{"@" + folder.path + "/folder.txt"}, 1, folder.path + "/folder.txt: not read: a folder, not a regular file"},
        {{"@" + good}, 0, ""},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
        ChildProcess child;
        ASSERT_TRUE(child.start(VRDX_GAME_PROGRAM, c.arguments, VRDX_CONTENT_DIR, folder.path + "/home",
                                folder.path + "/run" + std::to_string(run++) + ".log"));
        ASSERT_TRUE(child.waitAtMost(GENEROUS_POLLS)) << child.output();
        EXPECT_EQ(child.exitCode, c.exitCode) << child.output();
        EXPECT_EQ(child.firstLine(), c.firstLine) << child.output();
    }
    // The folder's refusal by the file road is followed by the program's own line.
    ChildProcess child;
    ASSERT_TRUE(child.start(VRDX_GAME_PROGRAM, {"@" + folder.path + "/folder.txt"}, VRDX_CONTENT_DIR,
                            folder.path + "/home", folder.path + "/folder.log"));
    ASSERT_TRUE(child.waitAtMost(GENEROUS_POLLS));
    EXPECT_NE(child.output().find("grallox: the command script \"" + folder.path +
                                  "/folder.txt\" could not be read: Is a directory"),
              std::string::npos)
        << child.output();
    EXPECT_TRUE(Exists(shot));                  // the good script ran
}

// The usage names the script commands, what Keypress and Mousepress do in the game, and its keys.
TEST(GameProgram, HelpListsTheCommandsAndTheKeys) {
    TempFolder folder;
    ChildProcess child;
    ASSERT_TRUE(child.start(VRDX_GAME_PROGRAM, {"--help"}, folder.path, folder.path + "/home",
                            folder.path + "/help.log"));
    ASSERT_TRUE(child.waitAtMost(GENEROUS_POLLS));
    EXPECT_EQ(child.exitCode, 0);
    const std::string text = child.output();
    for (const char* part : {"Animate(seconds)", "RenderFrame(file)", "Keypress(c)", "Mousepress(x,y)", "Quit()",
                             "Keypress(Return)", "Keypress(Escape)", "Return", "Escape", "arrow keys", "SIGTERM"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

// Started where there is no content, the game says so in one line, where the content is, and ends without
// drawing anything.
TEST(GameProgram, AFolderWithoutContentEndsWithOneLine) {
    TempFolder folder;
    const std::string empty = folder.path + "/empty";
    ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
    const std::string shot = folder.path + "/shot.bmp";
    const std::string script = folder.write("s.txt", "Animate(0.1)\nRenderFrame(" + shot + ")\nQuit()\n");
    ChildProcess child;
    ASSERT_TRUE(child.start(VRDX_GAME_PROGRAM, {"@" + script}, empty, folder.path + "/home",
                            folder.path + "/run.log"));
    ASSERT_TRUE(child.waitAtMost(GENEROUS_POLLS));
    EXPECT_EQ(child.exitCode, 1);
    const std::string output = child.output();
    EXPECT_EQ(output.find("grallox: no game content in " + empty), 0u) << output;
    EXPECT_NE(output.find("build/release/content"), std::string::npos) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
    EXPECT_FALSE(Exists(shot));
}

// A command script of the given commands and then 20,000 frames (far more than a test waits for), a screenshot
// to end and Quit: the path of its file in the folder.
std::string LongRunScript(const TempFolder& folder, const std::string& first, const std::string& end) {
    std::string script = first;
    for (int i = 0; i < 20000; ++i) {
        script += "Animate(0.1)\n";
    }
    script += "RenderFrame(" + end + ")\nQuit()\n";
    return folder.write("long.txt", script);
}

// SIGTERM in the middle of a run ends it through the normal shut-down, with exit code 0, long before its
// script would. The run is known to be under way once its first screenshot exists (a frame count).
TEST(GameProgram, SigtermEndsTheRunThroughItsShutdown) {
    TempFolder folder;
    const std::string ready = folder.path + "/ready.bmp";
    const std::string end = folder.path + "/end.bmp";
    const std::string file =
        LongRunScript(folder, "Animate(0.1)\nAnimate(0.1)\nRenderFrame(" + ready + ")\n", end);
    ChildProcess child;
    ASSERT_TRUE(child.start(VRDX_GAME_PROGRAM, {"@" + file}, VRDX_CONTENT_DIR, folder.path + "/home",
                            folder.path + "/run.log"));
    for (int i = 0; i < GENEROUS_POLLS && !Exists(ready) && !child.waitAtMost(1); ++i) {
    }
    ASSERT_TRUE(Exists(ready)) << child.output();
    ASSERT_TRUE(child.signal(SIGTERM));
    ASSERT_TRUE(child.waitAtMost(GENEROUS_POLLS)) << child.output();
    EXPECT_EQ(child.endSignal, 0) << child.output();
    EXPECT_EQ(child.exitCode, 0) << child.output();
    EXPECT_FALSE(Exists(end));
}

// SIGTERM while the input/output thread waits on a read that never ends: the preloaded testing library holds the
// read of the title level's collision scene, which the level's streaming loads on that thread, as a hung disk
// would. The game ends through its shut-down, which gives the thread's job half a second from the signal and
// then says it ends without it, with exit code 0. The run is known to wait once the library's sign exists. How
// long the end takes is printed, not checked: on a loaded machine the wall clock says nothing of the program.
TEST(GameProgram, SigtermWhileTheIOThreadWaitsOnAReadEndsWithoutIt) {
    TempFolder folder;
    const std::string sign = folder.path + "/waiting";
    const std::string end = folder.path + "/end.bmp";
    const std::string file = LongRunScript(folder, "", end);
    ChildProcess child;
    ASSERT_TRUE(child.start(VRDX_GAME_PROGRAM, {"@" + file}, VRDX_CONTENT_DIR, folder.path + "/home",
                            folder.path + "/run.log",
                            {std::string("LD_PRELOAD=") + VRDX_BLOCKED_READ_LIBRARY,
                             "VRDX_BLOCKED_READ_FILE=/MENU9_PILLAR_COLLISION.vrdx.gz",
                             "VRDX_BLOCKED_READ_SIGN=" + sign}));
    for (int i = 0; i < GENEROUS_POLLS && !Exists(sign) && !child.waitAtMost(1); ++i) {
    }
    ASSERT_TRUE(Exists(sign)) << child.output();
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(child.signal(SIGTERM));
    ASSERT_TRUE(child.waitAtMost(GENEROUS_POLLS)) << child.output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    std::printf("[ figure ] from SIGTERM to the exit: %.2f s\n", seconds);
    EXPECT_EQ(child.endSignal, 0) << child.output();
    EXPECT_EQ(child.exitCode, 0) << child.output();
    EXPECT_NE(child.output().find("grallox: the input/output thread did not finish its job within 0.5 s of the "
                                  "shut-down; the game ends without it"),
              std::string::npos)
        << child.output();
    EXPECT_FALSE(Exists(end));
}

} // namespace

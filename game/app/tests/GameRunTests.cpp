#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/streams/TempFolder.h"

extern char** environ;

namespace {

// The floor tints of the demo arenas, told apart by which channels lead: MENU9 blue, ARENA1 orange, MENU1
// magenta (the checker's red markers and the grey walls match none of them).
enum Floor { MENU9_BLUE, ARENA1_ORANGE, MENU1_MAGENTA, FLOOR_COUNT };

bool IsFloor(Floor floor, int r, int g, int b) {
    switch (floor) {
    case MENU9_BLUE: return b > r + 40 && b > g + 40;
    case ARENA1_ORANGE: return r > g + 30 && g > b + 30;
    case MENU1_MAGENTA: return r > g + 60 && b > g + 60;
    default: return false;
    }
}

// The pixels of each floor in a 24-bit bottom-up BMP file; empty when the file is not one.
std::vector<int> CountFloors(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        return {};
    }
    auto u32 = [&bytes](size_t at) { return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 |
                                            (uint32_t)bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24; };
    const uint32_t offset = u32(10);
    const int32_t width = (int32_t)u32(18);
    const int32_t height = (int32_t)u32(22);
    const uint32_t bits = bytes[28] | bytes[29] << 8;
    const size_t row = ((size_t)width * 3 + 3) / 4 * 4;
    if (bits != 24 || width <= 0 || height <= 0 || offset + row * (size_t)height > bytes.size()) {
        return {};
    }
    std::vector<int> counts(FLOOR_COUNT, 0);
    for (int32_t y = 0; y < height; y += 2) {
        for (int32_t x = 0; x < width; x += 2) {
            const uint8_t* p = &bytes[offset + (size_t)y * row + (size_t)x * 3];
            for (int f = 0; f < FLOOR_COUNT; ++f) {
                counts[f] += IsFloor((Floor)f, p[2], p[1], p[0]) ? 1 : 0;
            }
        }
    }
    return counts;
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The program itself, headless, over the demo content: start-up to the title over MENU9, Return, the level
// load of Level1_timed on ARENA1, the orbit of the intro, play until the 15-second time-out, Return on the
// game over, the way back over MENU1 to the main menu, Quit. Script time is one Animate per frame, and the
// program finishes its load jobs inside each frame, so the frame counts below hold on any machine; each has
// a margin of dozens of frames over what the run needs.
TEST(GameRun, FlowScriptFromTheTitleThroughPlayAndBack) {
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string home = folder.path + "/home";
    const std::string data = folder.path + "/data";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);

    struct Step {
        int frames;                             // Animate(0.1) commands first
        std::string command;
    };
    const std::string shot = folder.path + "/";
    const Step steps[] = {
        {150, "RenderFrame(" + shot + "menu.bmp)"},     // the title from frame 81
        {0, "Keypress(Return)"},
        {235, "RenderFrame(" + shot + "intro.bmp)"},    // the intro's orbit, frames 353 to 414
        {100, "RenderFrame(" + shot + "play.bmp)"},     // play until the time-out near frame 564
        {300, "Keypress(Return)"},
        {300, "RenderFrame(" + shot + "back.bmp)"},     // the main menu over MENU1 from frame 837
        {0, "Quit()"},
    };
    std::string script;
    for (const Step& step : steps) {
        for (int i = 0; i < step.frames; ++i) {
            script += "Animate(0.1)\n";
        }
        script += step.command + "\n";
    }
    const std::string flow = folder.path + "/flow.txt";
    std::ofstream(flow) << script;

    std::vector<std::string> environment = {"HOME=" + home, "XDG_DATA_HOME=" + data, "GRX_ONLINE=local",
                                            "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    const char* keep[] = {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"};
    for (const char* name : keep) {
        if (const char* value = getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = VRDX_GAME_PROGRAM;
    std::string argument = "@" + flow;
    char* argv[] = {program.data(), argument.data(), nullptr};

    const std::string log = folder.path + "/run.log";
    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    ASSERT_EQ(posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 0);
    ASSERT_EQ(posix_spawn_file_actions_adddup2(&actions, 1, 2), 0);
    char oldFolder[4096] = {};
    ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
    ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);         // the game reads its files below its working folder
    pid_t child = 0;
    const auto started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    ASSERT_EQ(chdir(oldFolder), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The run's wall time as a figure for the log, never a limit: the frame counts above hold on any machine.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const size_t commands = (size_t)std::count(script.begin(), script.end(), '\n');
    std::printf("[ wall time ] the run took %.2f s for %zu script commands, %.1f ms each\n", seconds, commands,
                1000.0 * seconds / (double)commands);
    RecordProperty("wall_seconds", std::to_string(seconds));
    const std::string output = ReadText(log);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    for (const char* unexpected : {"runtime error", "ERROR", "rror:", "failed", "not saved"}) {
        EXPECT_EQ(output.find(unexpected), std::string::npos) << output;
    }

    struct Shot {
        const char* name;
        Floor floor;
    };
    const Shot shots[] = {{"menu.bmp", MENU9_BLUE},
                          {"intro.bmp", ARENA1_ORANGE},
                          {"play.bmp", ARENA1_ORANGE},
                          {"back.bmp", MENU1_MAGENTA}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        const std::vector<int> counts = CountFloors(shot + s.name);
        ASSERT_EQ(counts.size(), (size_t)FLOOR_COUNT) << "no screenshot";
        for (int f = 0; f < FLOOR_COUNT; ++f) {
            if (f == s.floor) {
                EXPECT_GE(counts[f], 500) << "floor " << f;
            } else {
                EXPECT_LT(counts[f], 50) << "floor " << f;
            }
        }
    }

    // The level's end saved the progress record: the whole block, its size field stamped.
    const std::string save = ReadText(data + "/grallox/remote/GRX.SAV");
    ASSERT_EQ(save.size(), 22776u);
    uint32_t sizeField = 0;
    std::memcpy(&sizeField, save.data() + 19904, sizeof(sizeField));
    EXPECT_EQ(sizeField, 22776u);
}

} // namespace

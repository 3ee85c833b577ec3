#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/process/ChildProcess.h"

/*
===============================================================================

    GameRunSupport

    What the tests of the whole program share: runs of the game as a
    child process over a command script the test writes (RunGame, with
    Frames, Step and Script to write it: waits are frame counts), the
    24-bit BMP screenshots it takes read back and probed (ReadBmp,
    CountPixels, CountInBand, Centroid, BandWidth), a content folder that mirrors the
    demo content with some files replaced (MirrorContent), the
    progress record's file (ReadText, SavedRecord), and what the plays
    share: the road to the main menu (ToMainMenu, ToMainMenuRow,
    Append), the check that a run ended well (ExpectCleanRun), the
    menus' text colours (IsTitleColour, IsMenuColour, IsTitleYellow) and
    those of play (IsArenaFloor, IsFirstRingColour, IsSecondRingColour),
    with the split screen's check (ExpectSplitViews), the pages' figures
    (CountFigureGlyphs, GroupedFigure) and play as Report() prints it
    (ReportedPlay).

    The test target defines VRDX_GAME_PROGRAM (the game's path) and
    VRDX_CONTENT_DIR (the demo content).

        GameRunSupport::GameRunSetup run;
        run.folder = folder.path;
        run.script = GameRunSupport::Frames(300, "RenderFrame(" + folder.path + "/title.bmp)") + "Quit()\n";
        GameRunSupport::RunGame(&run);
        EXPECT_GE(GameRunSupport::CountInBand(folder.path + "/title.bmp", 60, 320, IsLogo, 180, 460), 20000);

===============================================================================
*/
namespace GameRunSupport {

// A 24-bit bottom-up BMP file's pixels: Pixel(x, y) counts rows from the top; empty when the file is not one.
struct cBmpPixels {
    std::vector<uint8_t> bytes;
    size_t offset = 0;
    size_t row = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool Empty() const { return width <= 0; }
    // The pixel at x, y: its blue, green and red bytes.
    const uint8_t* Pixel(int32_t x, int32_t y) const { return &bytes[offset + (size_t)(height - 1 - y) * row + (size_t)x * 3]; }
};

// A file's bytes (empty when it cannot be read).
inline std::string ReadText(const std::string& path) { return VRDX::Testing::ReadWholeFile(path); }

inline cBmpPixels ReadBmp(const std::string& path) {
    cBmpPixels bmp;
    const std::string read = ReadText(path);
    std::vector<uint8_t> bytes(read.size());
    if (!read.empty()) {
        std::memcpy(bytes.data(), read.data(), read.size());
    }
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        return bmp;
    }
    auto u32 = [&bytes](size_t at) { return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 |
                                            (uint32_t)bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24; };
    const uint32_t offset = u32(10);
    const int32_t width = (int32_t)u32(18);
    const int32_t height = (int32_t)u32(22);
    const size_t row = ((size_t)width * 3 + 3) / 4 * 4;
    if ((bytes[28] | bytes[29] << 8) != 24 || width <= 0 || height <= 0 || offset + row * (size_t)height > bytes.size()) {
        return bmp;
    }
    bmp.bytes = std::move(bytes);
    bmp.offset = offset;
    bmp.row = row;
    bmp.width = width;
    bmp.height = height;
    return bmp;
}

// The pixels of a colour within radius pixels (a square) of (x, y), counted from the top left, on a screenshot
// already read (a play that looks at many shots, several times each): 0 when there are none.
inline int CountPixels(const cBmpPixels& bmp, int x, int y, int radius, bool (*match)(int, int, int)) {
    int count = 0;
    for (int32_t py = std::max(0, y - radius); !bmp.Empty() && py <= std::min(bmp.height - 1, y + radius); ++py) {
        for (int32_t px = std::max(0, x - radius); px <= std::min(bmp.width - 1, x + radius); ++px) {
            const uint8_t* p = bmp.Pixel(px, py);
            count += match(p[2], p[1], p[0]) ? 1 : 0;
        }
    }
    return count;
}

// The same in a file; -1 when the file is not a 24-bit BMP file.
inline int CountPixels(const std::string& path, int x, int y, int radius, bool (*match)(int, int, int)) {
    const cBmpPixels bmp = ReadBmp(path);
    return bmp.Empty() ? -1 : CountPixels(bmp, x, y, radius, match);
}

// The pixels of a colour in a band of the virtual 640 x 480 screen (y from top to bottom, x from left to right)
// of a 24-bit BMP file; -1 when the file is not one.
inline int CountInBand(const std::string& path, int top, int bottom, bool (*match)(int, int, int), int left = 0,
                       int right = 640) {
    const cBmpPixels bmp = ReadBmp(path);
    if (bmp.Empty()) {
        return -1;
    }
    int count = 0;
    for (int32_t y = bmp.height * top / 480; y < bmp.height * bottom / 480; ++y) {
        for (int32_t x = bmp.width * left / 640; x < bmp.width * right / 640; ++x) {
            const uint8_t* p = bmp.Pixel(x, y);
            count += match(p[2], p[1], p[0]) ? 1 : 0;
        }
    }
    return count;
}

// Where the pixels of a colour lie in a band of the virtual screen, as CountInBand counts them: their count and
// their mean x and y in the file's pixels (-1 for both without any).
struct cCentroid {
    int count = 0;
    double x = -1.0;
    double y = -1.0;
};

inline cCentroid Centroid(const std::string& path, int top, int bottom, bool (*match)(int, int, int), int left,
                          int right) {
    const cBmpPixels bmp = ReadBmp(path);
    cCentroid found;
    double sumX = 0.0;
    double sumY = 0.0;
    for (int32_t y = bmp.height * top / 480; !bmp.Empty() && y < bmp.height * bottom / 480; ++y) {
        for (int32_t x = bmp.width * left / 640; x < bmp.width * right / 640; ++x) {
            const uint8_t* p = bmp.Pixel(x, y);
            if (match(p[2], p[1], p[0])) {
                found.count++;
                sumX += x;
                sumY += y;
            }
        }
    }
    if (found.count > 0) {
        found.x = sumX / found.count;
        found.y = sumY / found.count;
    }
    return found;
}

inline bool FileExists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// A run of the program: its script, the folder it works in, and a file size limit (0: none).
struct GameRunSetup {
    std::string folder;                         // a temporary folder of the test's: home, data, the script
    std::string script;
    std::string workingFolder = VRDX_CONTENT_DIR;
    rlim_t fileSizeLimit = 0;
    std::vector<std::string> environment;       // further variables for the program ("GRX_ONLINE=offline")
    int status = 0;
    std::string output;
    double seconds = 0.0;
};

// The program's further environment: the run's data folder, then the run's own variables.
inline std::vector<std::string> Environment(const GameRunSetup& run) {
    std::vector<std::string> environment = {"XDG_DATA_HOME=" + run.folder + "/data"};
    environment.insert(environment.end(), run.environment.begin(), run.environment.end());
    return environment;
}

// With VRDX_KEEP_RUN_FILES naming a folder, each run's screenshots and saves are copied there as
// <folder>/<suite>.<test>/<run>/...: every file the run left in its folder but the script and the log, which
// name the temporary folder, and sparse files. Two trees' frames are compared so, file by file.
inline void KeepRunFiles(const GameRunSetup& run) {
    const char* keep = std::getenv("VRDX_KEEP_RUN_FILES");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (keep == nullptr || *keep == '\0' || test == nullptr) {
        return;
    }
    const std::filesystem::path tests = std::filesystem::path(keep) / (std::string(test->test_suite_name()) + "." +
                                                                      test->name());
    int number = 0;
    while (std::filesystem::exists(tests / std::to_string(number))) {
        number++;
    }
    const std::filesystem::path to = tests / std::to_string(number);
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.folder, error)) {
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), run.folder);
        if (!entry.is_regular_file() || entry.is_symlink() || relative == "flow.txt" || relative == "run.log") {
            continue;
        }
        // A sparse file is a test's stand-in for a huge one (gigabytes without a byte on the disk): no frame and
        // no save, and a copy would write every byte of it.
        struct stat info = {};
        if (stat(entry.path().c_str(), &info) == 0 && (uint64_t)info.st_blocks * 512 < (uint64_t)info.st_size) {
            continue;
        }
        std::filesystem::create_directories((to / relative).parent_path());
        std::filesystem::copy_file(entry.path(), to / relative, std::filesystem::copy_options::overwrite_existing);
    }
}

// Runs the program headless with the run's script over a local online store in the run's folder ("data"), which
// stays from one run to the next; the process starts with SIGXFSZ at its default action, as a shell starts it.
inline void RunGame(GameRunSetup* run) {
    const std::string flow = run->folder + "/flow.txt";
    std::ofstream(flow) << run->script;
    mkdir((run->folder + "/data").c_str(), 0700);
    VRDX::Testing::ChildProcess child;
    child.fileSizeLimit = run->fileSizeLimit;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(child.start(VRDX_GAME_PROGRAM, {"@" + flow}, run->workingFolder, run->folder + "/home",
                            run->folder + "/run.log", Environment(*run)));
    ASSERT_TRUE(child.wait());
    run->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run->status = child.status;
    run->output = child.output();
    KeepRunFiles(*run);
}

// count Animate(0.1) commands, then the command.
inline std::string Frames(int count, const std::string& command) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "Animate(0.1)\n";
    }
    return text + command + "\n";
}

inline size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

// The progress record's size and where it keeps its size field.
constexpr size_t RECORD_SIZE = 22776;
constexpr size_t RECORD_SIZE_FIELD = 19904;

// A whole progress record as the game saves it: its size field stamped, nothing else set.
inline std::string SavedRecord() {
    std::string record(RECORD_SIZE, '\0');
    const uint32_t size = (uint32_t)RECORD_SIZE;
    std::memcpy(&record[RECORD_SIZE_FIELD], &size, sizeof(size));
    return record;
}

// A step of a run's script: frames of Animate(0.1) first, then the command.
struct Step {
    int frames;
    std::string command;
};

inline std::string Script(const std::vector<Step>& steps) {
    std::string script;
    for (const Step& step : steps) {
        script += Frames(step.frames, step.command);
    }
    return script;
}

// What no play prints: sanitizer reports, failed steps, damaged or unsaved records, script commands the game
// refused.
inline void ExpectCleanRun(const GameRunSetup& run) {
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    for (const char* unexpected : {"runtime error", "ERROR", "rror:", "failed", "not saved", "damaged",
                                   "Badly formed", "Unrecognised", "no pad"}) {
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    }
}

// From the program's start to the main menu: the splashes and the profile page (about 215 frames), the title
// (a margin of dozens of frames), Return.
inline std::vector<Step> ToMainMenu() {
    return {{300, "StartFrame()"}, {0, "Keypress(Return)"}, {40, "StartFrame()"}};
}

// From the main menu down to one of its rows (0 play .. 5 quit), a slide's time after each move.
inline std::vector<Step> ToMainMenuRow(int row) {
    std::vector<Step> steps;
    for (int i = 0; i < row; ++i) {
        steps.push_back({0, "Keypress(Down)"});
        steps.push_back({10, "StartFrame()"});
    }
    return steps;
}

inline void Append(std::vector<Step>* steps, const std::vector<Step>& more) {
    steps->insert(steps->end(), more.begin(), more.end());
}

// Frames of play from the current one with player 1 firing the pistol, a press every other frame: the pointer
// goes round a circle of 200 pixels about the window's centre, 20 degrees a press, so that the mouse aim turns
// the player about while the left button fires. The commands of after run once that many frames have passed.
inline std::vector<Step> FireRoundAbout(int frames, const std::map<int, std::vector<std::string>>& after = {}) {
    std::vector<Step> steps;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame % 2 == 0) {
            const double angle = 3.14159265358979 / 18.0 * (double)frame;
            const long x = 640 + std::lround(200.0 * std::cos(angle));
            const long y = 360 + std::lround(200.0 * std::sin(angle));
            steps.push_back({0, "Mousepress(" + std::to_string(x) + "," + std::to_string(y) + ")"});
        }
        steps.push_back({1, "StartFrame()"});
        const auto then = after.find(frame + 1);
        if (then != after.end()) {
            for (const std::string& command : then->second) {
                steps.push_back({0, command});
            }
        }
    }
    return steps;
}

// The texts of the menus: a highlighted row in the title style (red below, orange-yellow above), the other rows
// in the menu style (a green gradient).
inline bool IsTitleColour(int r, int g, int b) { return r > 200 && b < 90 && r > g + 40; }
inline bool IsMenuColour(int r, int g, int b) { return g > r + 40 && g > b + 40; }
// The title style's upper half, a yellow that ARENA1's orange floor (which the title style's lower half matches)
// does not reach: its green stays lower.
inline bool IsTitleYellow(int r, int g, int b) { return r > 230 && g > 150 && b < 80; }

// ARENA1's orange floor.
inline bool IsArenaFloor(int r, int g, int b) { return r > g + 30 && g > b + 30; }

// The players' ring decals: player 1's yellow (the content's PLAYER1_RING, near 255, 255, 40 on screen, its blue
// under a fifth of its green, where the electric drop-in column's lemon and olive hold more than half) and player
// 2's bright cyan (PLAYER2_RING, near 45, 250, 250 on screen; the players' lit cyan bodies stay far darker).
inline bool IsFirstRingColour(int r, int g, int b) { return r > 150 && g > 130 && std::abs(r - g) <= 30 && 3 * b < g; }
inline bool IsSecondRingColour(int r, int g, int b) { return r < 90 && g >= 225 && b >= 225; }

// The split screen of two-player play in a screenshot: each half shows ARENA1's floor (at least minFloor pixels
// between y 120 and 440) and follows its player, whose ring (at least minRing pixels) lies within tolerance
// pixels of the half's middle: player 1's yellow ring on the left, player 2's cyan ring on the right. The
// figures are printed with the shot's name.
inline void ExpectSplitViews(const std::string& path, const char* name, int minFloor, int minRing, double tolerance) {
    const struct {
        const char* view;
        int left, right;
        bool (*ring)(int, int, int);
    } halves[] = {{"the left view (player 1)", 0, 320, IsFirstRingColour},
                  {"the right view (player 2)", 320, 640, IsSecondRingColour}};
    for (const auto& half : halves) {
        const int floor = CountInBand(path, 120, 440, IsArenaFloor, half.left, half.right);
        const cCentroid ring = Centroid(path, 120, 440, half.ring, half.left, half.right);
        std::printf("[ probe ] %s, %s: %d floor pixels, the player's ring %d pixels at %.0f, %.0f\n", name, half.view,
                    floor, ring.count, ring.x, ring.y);
        EXPECT_GE(floor, minFloor) << name << ", " << half.view;
        EXPECT_GE(ring.count, minRing) << name << ", " << half.view;
        const double middle = 1280.0 * (half.left + half.right) / 2.0 / 640.0;
        EXPECT_LT(std::fabs(ring.x - middle), tolerance) << name << ", " << half.view << ": the view follows its player";
    }
}

// The glyphs of a one-line figure in the menu style (its green, or the colour given) about a line of the virtual
// screen, from x 200 to 440: runs of pixel columns with at least two such pixels. -1 when the file is not a BMP.
inline int CountFigureGlyphs(const std::string& path, float lineY, bool (*match)(int, int, int) = IsMenuColour) {
    const cBmpPixels bmp = ReadBmp(path);
    if (bmp.Empty()) {
        return -1;
    }
    const int32_t top = (int32_t)((lineY - 12.0f) * (float)bmp.height / 480.0f);
    const int32_t bottom = (int32_t)((lineY + 12.0f) * (float)bmp.height / 480.0f);
    int runs = 0;
    bool inGlyph = false;
    for (int32_t x = bmp.width * 200 / 640; x < bmp.width * 440 / 640; ++x) {
        int inColumn = 0;
        for (int32_t y = std::max(0, top); y < std::min(bmp.height, bottom); ++y) {
            const uint8_t* p = bmp.Pixel(x, y);
            inColumn += match(p[2], p[1], p[0]) ? 1 : 0;
        }
        runs += inColumn >= 2 && !inGlyph ? 1 : 0;
        inGlyph = inColumn >= 2;
    }
    return runs;
}

// A score as the pages write it: decimal with ',' between groups of three digits.
inline std::string GroupedFigure(uint64_t value) {
    std::string digits = std::to_string(value);
    for (int at = (int)digits.size() - 3; at > 0; at -= 3) {
        digits.insert((size_t)at, ",");
    }
    return digits;
}

// Play as each Report() of a run printed it ("play.mode=<m> play.phase=<p> play.clock=<s> play.score=<n>"), in
// order: the game mode, the rules' phase (0 intro, 1 ended, 2 playing), the HUD's clock and player one's score.
struct cPlayFigures {
    int mode = -1;
    int phase = -1;
    double clock = 0.0;
    unsigned long long score = 0;
};
inline std::vector<cPlayFigures> ReportedPlay(const std::string& output) {
    static const std::string FIELD = " play.mode=";
    std::vector<cPlayFigures> figures;
    for (size_t at = output.find(FIELD); at != std::string::npos; at = output.find(FIELD, at + 1)) {
        cPlayFigures play;
        if (std::sscanf(output.c_str() + at, " play.mode=%d play.phase=%d play.clock=%lf play.score=%llu", &play.mode,
                        &play.phase, &play.clock, &play.score) == 4) {
            figures.push_back(play);
        }
    }
    return figures;
}

// The extent across the screen (in the file's pixels) of a colour in a band of the virtual 640 x 480 screen;
// -1 without it.
inline int BandWidth(const std::string& path, int top, int bottom, bool (*match)(int, int, int)) {
    const cBmpPixels bmp = ReadBmp(path);
    int first = -1;
    int last = -1;
    for (int32_t y = bmp.height * top / 480; !bmp.Empty() && y < bmp.height * bottom / 480; ++y) {
        for (int32_t x = 0; x < bmp.width; ++x) {
            const uint8_t* p = bmp.Pixel(x, y);
            if (match(p[2], p[1], p[0])) {
                first = first < 0 || x < first ? x : first;
                last = x > last ? x : last;
            }
        }
    }
    return first < 0 ? -1 : last - first;
}

// The content folder as links to the demo content's files, but for the given files (paths as the content
// spells them), which get the given bytes; a given file the content does not have is added (a developer
// marker file under "Assets/GameData/Cheats", say).
inline void MirrorContent(const std::string& from, const std::string& to,
                          const std::vector<std::pair<std::string, std::string>>& replaced) {
    mkdir(to.c_str(), 0700);
    for (const auto& [path, bytes] : replaced) {
        const std::string first = path.substr(0, path.find('/'));
        if (!std::filesystem::exists(from + "/" + first)) {
            std::filesystem::create_directories(std::filesystem::path(to + "/" + path).parent_path());
            std::ofstream(to + "/" + path, std::ios::binary) << bytes;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        std::vector<std::pair<std::string, std::string>> below;
        bool replacedHere = false;
        for (const auto& [path, bytes] : replaced) {
            if (path == name) {
                std::ofstream(to + "/" + name, std::ios::binary) << bytes;
                replacedHere = true;
            } else if (path.compare(0, name.size() + 1, name + "/") == 0) {
                below.push_back({path.substr(name.size() + 1), bytes});
            }
        }
        if (!below.empty()) {
            MirrorContent(entry.path().string(), to + "/" + name, below);
        } else if (!replacedHere) {
            std::filesystem::create_symlink(entry.path(), to + "/" + name);
        }
    }
}

} // namespace GameRunSupport

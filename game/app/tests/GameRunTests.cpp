#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/app/tests/GameRunSupport.h"
#include "testing/process/ChildProcess.h"
#include "testing/streams/TempFolder.h"

namespace {

using namespace GameRunSupport;

// The floor tints of the demo arenas, told apart by which channels lead: MENU9 blue, ARENA1 orange, MENU1
// magenta (the checker's red markers and the grey walls match none of them). NO_FLOOR: a frame that shows none.
enum Floor { NO_FLOOR = -1, MENU9_BLUE, ARENA1_ORANGE, MENU1_MAGENTA, FLOOR_COUNT };

bool IsFloor(Floor floor, int r, int g, int b) {
    switch (floor) {
    case MENU9_BLUE: return b > r + 40 && b > g + 40;
    case ARENA1_ORANGE: return r > g + 30 && g > b + 30;
    case MENU1_MAGENTA: return r > g + 60 && b > g + 60;
    default: return false;
    }
}

// The player's body colour (the content tool's player character: cyan, its body and legs, lit from above at 0.6
// to 1.0); neither floor, walls, red markers nor the zombies' heads and bodies match it.
bool IsPlayerColour(int r, int g, int b) { return g > r + 80 && b > r + 80 && std::abs(g - b) < 60; }

// The same body in the dark (the intro's orbit may show it away from the lights): a cyan shade, green and blue
// close together above the red, which no floor, wall or zombie colour of the demo content has.
bool IsPlayerShade(int r, int g, int b) { return g >= r + 20 && b >= r + 15 && std::abs(g - b) < 20; }

// The zombies' first body (the content's ZOMBIE_BODIES[0], red, lit at 0.35 to 0.7 by the light map and the
// character look): a dark red whose green and blue stay level. The floor's red markers have neither green nor
// blue and its dark squares no blue; the walls are grey. About 25 such pixels per 80 x 80 of wall (their shading).
bool IsZombieRedBody(int r, int g, int b) {
    return r >= 70 && r <= 200 && g >= 8 && b >= 8 && std::abs(g - b) <= 10 && r > 3 * g;
}

// A zombie's body or head in either of the colours its variants and skins may draw: the first body's red, or a
// green well above both red and blue (the first head, the second body's first skin, the diseased looks). The
// player's lit cyan keeps its blue within 30 of its green, the floors and the ring have less green than red.
// Which variant and skin a zombie wears follows draws the input/output thread makes while the level loads, so
// the run does not fix them.
bool IsZombieColour(int r, int g, int b) { return IsZombieRedBody(r, g, b) || (g > r + 25 && g > b + 50); }

// The football helmet (the content's pink hat, drawn flat by the prop look and brightened by the final
// composition to about 255, 205, 255): nothing else of the demo content is this pale pink.
bool IsHelmetColour(int r, int g, int b) { return r > 235 && g > 185 && g < 230 && b > 235; }

// The pick-up marker under a weapon lying in the level (the content's power-up marker, near white, drawn flat and
// brightened to white): no floor, wall, player, zombie, hat or ring of the demo content comes near it.
bool IsMarkerColour(int r, int g, int b) { return r >= 225 && g >= 225 && b >= 225; }

// The lying pistol's gunmetal (a blue-grey whose blue leads its equal red and green a little) and the baseball
// bat's red-brown wood (green and blue level, well under the red); the arena's floor near the markers is neither.
bool IsPistolColour(int r, int g, int b) {
    return std::abs(r - g) <= 6 && b > r + 4 && b < r + 25 && r >= 50 && r <= 140;
}
bool IsBatColour(int r, int g, int b) {
    return r >= 120 && r <= 200 && g < r - 40 && std::abs(g - b) <= 15 && g >= 50;
}

// The red barrel (the content's PROPANERED model, a crimson drawn flat whose blue stays above its green): the
// zombies' red keeps green and blue level, the floor's red markers have neither, ARENA1's orange and MENU1's
// magenta more green or blue than it.
bool IsBarrelColour(int r, int g, int b) { return r > 150 && g < 110 && b >= g + 15 && b < r - 80; }

// The Health pick-up's cyan (the content's food boxes, drawn flat and brightened by the final composition to about
// 0, 250, 250): the player's lit cyan stays far darker (about 15, 150, 120), no floor, wall or zombie comes near.
bool IsHealthPickupColour(int r, int g, int b) { return r < 100 && g >= 220 && b >= 220 && std::abs(g - b) <= 30; }

// A shot in flight: the pistol's bullet (the content's row 51, drawn flat and brightened by the final
// composition to about 255, 205, 100), a streak of a few dozen pixels. The ring's yellow has far less blue, the
// markers far more, and the floors' orange less green.
bool IsTracerColour(int r, int g, int b) { return r >= 240 && g >= 185 && g <= 235 && b >= 75 && b <= 130; }

// The explosion's fireball while it burns (the content's coral box under the blast's bloom flash, which lifts it
// to a cream white and lets it sink back towards its own colour: about 255, 255, 210 early, 255, 210, 130 late):
// thousands of pixels round the blast. Its blue stays well under its green, which the markers' white does not.
bool IsFireballColour(int r, int g, int b) { return r >= 240 && g >= 180 && b >= 90 && g - b >= 25; }

// The mean colour (red, green, blue) of the pixels of a colour within radius pixels of (x, y) in a 24-bit
// bottom-up BMP file; all -1 when the file is not one or no pixel matches.
std::vector<double> MeanColour(const std::string& path, int x, int y, int radius, bool (*match)(int, int, int)) {
    const cBmpPixels bmp = ReadBmp(path);
    double sum[3] = {0.0, 0.0, 0.0};
    int count = 0;
    for (int32_t py = std::max(0, y - radius); !bmp.Empty() && py <= std::min(bmp.height - 1, y + radius); ++py) {
        for (int32_t px = std::max(0, x - radius); px <= std::min(bmp.width - 1, x + radius); ++px) {
            const uint8_t* p = bmp.Pixel(px, py);
            if (match(p[2], p[1], p[0])) {
                sum[0] += p[2];
                sum[1] += p[1];
                sum[2] += p[0];
                ++count;
            }
        }
    }
    if (count == 0) {
        return {-1.0, -1.0, -1.0};
    }
    return {sum[0] / count, sum[1] / count, sum[2] / count};
}

// A region of the virtual 640 x 480 screen.
struct Region {
    int left, top, right, bottom;
};

// Where the floor counts look: below the page title (y 36) and a page's first list row (y 100), above the page
// prompt (y 430), clear of every text the HUD draws, whose glyphs may share a floor's tint (the title style's
// orange is ARENA1's). The menus' rows in the band are drawn in the menu style's green, which no floor matches.
constexpr Region FLOOR_BAND = {0, 160, 640, 400};

// The pixels of each floor in a region of a 24-bit bottom-up BMP file (every other pixel of every other row);
// empty when the file is not one.
std::vector<int> CountFloors(const std::string& path, const Region& region = FLOOR_BAND) {
    const cBmpPixels bmp = ReadBmp(path);
    if (bmp.Empty()) {
        return {};
    }
    std::vector<int> counts(FLOOR_COUNT, 0);
    for (int32_t y = bmp.height * region.top / 480; y < bmp.height * region.bottom / 480; y += 2) {
        for (int32_t x = bmp.width * region.left / 640; x < bmp.width * region.right / 640; x += 2) {
            const uint8_t* p = bmp.Pixel(x, y);
            for (int f = 0; f < FLOOR_COUNT; ++f) {
                counts[f] += IsFloor((Floor)f, p[2], p[1], p[0]) ? 1 : 0;
            }
        }
    }
    return counts;
}

// The demo content's start-up pictures, flat colours of their file names (tools/content's UIImages): the first
// splash's blue and the title logo's green.
bool IsNear(int r, int g, int b, int tr, int tg, int tb) {
    return std::abs(r - tr) <= 25 && std::abs(g - tg) <= 25 && std::abs(b - tb) <= 25;
}
bool IsFirstSplashColour(int r, int g, int b) { return IsNear(r, g, b, 45, 132, 179); }
bool IsLogoColour(int r, int g, int b) { return IsNear(r, g, b, 60, 217, 54); }

// The results page's icon of the crazy zombie kind ("zombie_crazy.dds", a flat magenta of its name).
bool IsCrazyIconColour(int r, int g, int b) { return IsNear(r, g, b, 179, 45, 103); }

// ----- The HUD over the arena: the player panel's health bar in its green (full health, the bar's gradient near
// 15, 151, 13: no floor, wall or zombie body of ARENA1 is this pure a green), and the timer's alarm-clock icon (its
// case and bells in the colour of its file name, 179, 45, 179, about a light dial) beside the timer, whose glyphs
// share the arena's orange. The title page's carousel shows the same clock.
bool IsHealthGreen(int r, int g, int b) { return g > 110 && r < 60 && b < 60; }
bool IsClockIconColour(int r, int g, int b) { return IsNear(r, g, b, 179, 45, 179); }
// ----- End of the HUD's colours.
// A page's footer: the prompt style's white glyphs.
bool IsFooterWhite(int r, int g, int b) { return r > 220 && g > 220 && b > 220; }

// ----- The Health pick-up taken. The floating text a pick-up shows when taken, in the pop-up style (a gradient
// from 35, 145, 155 to 65, 235, 245, outlined in black): its blue at or a little above its green. The player's lit
// cyan keeps its blue well under its green; the pick-up's own shaded sides come near the text's colour, so it is
// counted where the pick-up no longer lies.
bool IsPickupTextColour(int r, int g, int b) {
    return r >= 15 && r <= 80 && g >= 90 && b >= g && b <= g + 25 && g >= r + 50;
}

// How full the player panel's health bar is, 0 to 1: the last lit column (a channel of 100 or more) of the bar
// (virtual x 104 to 187) along virtual y 413, above the lives count that overlaps its lower half. The empty
// part is a dark grey. -1 when the file is not a BMP.
double HealthBarFill(const std::string& path) {
    const cBmpPixels bmp = ReadBmp(path);
    if (bmp.Empty()) {
        return -1.0;
    }
    const int32_t left = bmp.width * 104 / 640;
    const int32_t right = bmp.width * 187 / 640;
    const int32_t y = bmp.height * 413 / 480;
    int32_t last = left;
    for (int32_t x = left; x <= right; ++x) {
        const uint8_t* p = bmp.Pixel(x, y);
        last = std::max({p[0], p[1], p[2]}) >= 100 ? x : last;
    }
    return (double)(last - left) / (double)(right - left);
}

// The live pick-ups each Report() of the run printed ("pool.pickups=<count>"), in order.
std::vector<int> ReportedPickups(const std::string& output) {
    static const std::string FIELD = " pool.pickups=";
    std::vector<int> counts;
    for (size_t at = output.find(FIELD); at != std::string::npos; at = output.find(FIELD, at + 1)) {
        counts.push_back(std::atoi(output.c_str() + at + FIELD.size()));
    }
    return counts;
}
// ----- End of the pick-up's probes.

// From the program's start to Level1_timed through the menus, with screenshots (when shot is not empty:
// the folder and the start of their paths) on the way. The splashes take about 153 frames (three steps of
// 5 s and a frame each), the profile page 5 s more; the title is up near frame 215. Each wait has a margin
// of dozens of frames over what the pages need (slides of under a second); the last Return starts the level.
std::vector<Step> ToLevelOneTimed(const std::string& shot) {
    const auto render = [&shot](const char* name) {
        return shot.empty() ? std::string("StartFrame()") : "RenderFrame(" + shot + name + ")";
    };
    return {
        {30, render("splash.bmp")},             // the first splash, at full alpha until its fourth second
        {270, render("title.bmp")},             // the title over MENU9 from near frame 215
        {0, "Keypress(Return)"},                // the title's prompt row: the main menu
        {40, render("menu.bmp")},
        {0, "Keypress(Return)"},                // play: the play menu
        {40, "Keypress(Return)"},               // levels: the level selection
        {40, render("select.bmp")},             // level 1, free, normal, on the level row
        {0, "Keypress(Return)"},                // on to the mode row
        {10, "Keypress(Right)"},                // timed
        {10, "Keypress(Return)"},               // on to the difficulty row
        {10, "Keypress(Return)"},               // on to the start row
        {10, "Keypress(Return)"},               // start: Level1_timed loads
    };
}

// The player firing for the given frames: a Mousepress before each frame, the pointer going round a circle of
// 200 pixels about the centre of the 1280 x 720 window, 20 degrees a frame, so that the mouse aim turns the
// player full circles while the left button holds the fire down.
std::vector<Step> FireAllRound(int frames) {
    std::vector<Step> steps;
    for (int i = 0; i < frames; ++i) {
        const double angle = 3.14159265358979 / 9.0 * (double)i;
        const long x = 640 + std::lround(200.0 * std::cos(angle));
        const long y = 360 + std::lround(200.0 * std::sin(angle));
        steps.push_back({i == 0 ? 0 : 1, "Mousepress(" + std::to_string(x) + "," + std::to_string(y) + ")"});
    }
    return steps;
}

// The player walking for the given frames from ARENA1's player start (cell (7, 5)) towards Level1_timed's
// Health pick-up (cell (4, 9)): three cells left and four down, 6 units along -x and 8 along +z, which the
// Left and Down keys walk at 5 units a second. A script holds one key a frame (a Keypress right before each
// frame: any command between the two lets the key go), so the walk takes Left on three frames of every seven
// and Down on the others, spread evenly: whatever slows him (the zombies about him do), his course keeps the
// line's direction, which passes within 1.4 units of wherever the pick-up lies in its cell (a unit about the
// centre on each axis), inside the pick-up radius of 2. Unslowed, 28 frames reach the cell's centre.
std::vector<Step> WalkToTheHealthPickup(int frames) {
    std::vector<Step> steps;
    for (int i = 0; i < frames; ++i) {
        const bool left = (i + 1) * 3 / 7 > i * 3 / 7;
        steps.push_back({i == 0 ? 0 : 1, left ? "Keypress(Left)" : "Keypress(Down)"});
    }
    return steps;
}

// ---------------------------------------------------------------------------------------------------------
// The loading page's captured frame and the score upload page (block begins)

// The frame the level selection leaves on is captured by the post chain on the next drawn frame; the script
// draws only on RenderFrame, so every frame is drawn from the level's start on, as the program draws them, up
// to loading.bmp. The level selection's bars leave over the first 6 frames, the capture is drawn on the 7th,
// the loading page shows it from then on and fades it over 1.5 s: the 12th frame shows it at about two thirds.
constexpr int LOADING_SHOT_FRAMES = 12;

std::vector<Step> LoadingPageShot(const std::string& shot) {
    std::vector<Step> steps(LOADING_SHOT_FRAMES - 1, Step{1, "RenderFrame()"});
    steps.push_back({1, "RenderFrame(" + shot + "loading.bmp)"});
    return steps;
}

// MENU9's blue floor at any brightness: blue above 1.6 times both red and green (the grey walls, the red markers
// and black match none of it).
bool IsBlueAnyShade(int r, int g, int b) { return b >= 20 && b * 5 > r * 8 && b * 5 > g * 8; }

// The mean blue of MENU9's floor right of the level selection's texts (virtual x 480 to 640, y 160 to 400) and how
// many pixels of it there are; 0, 0 when the file is not a picture or shows none.
std::pair<int, double> BlueFloorRight(const std::string& path) {
    const cBmpPixels bmp = ReadBmp(path);
    int count = 0;
    double blue = 0.0;
    for (int32_t y = bmp.height * 160 / 480; !bmp.Empty() && y < bmp.height * 400 / 480; ++y) {
        for (int32_t x = bmp.width * 480 / 640; x < bmp.width; ++x) {
            const uint8_t* p = bmp.Pixel(x, y);
            if (IsBlueAnyShade(p[2], p[1], p[0])) {
                ++count;
                blue += p[0];
            }
        }
    }
    return {count, count > 0 ? blue / count : 0.0};
}

// loading.bmp: the level selection's last frame (MENU9 behind it) on the loading page, fading: as much of the floor
// as select.bmp shows there, darker by the fade (two thirds, between one half and nine tenths).
void ProbeLoadingShot(const std::string& shot) {
    const std::pair<int, double> selected = BlueFloorRight(shot + "select.bmp");
    const std::pair<int, double> loading = BlueFloorRight(shot + "loading.bmp");
    std::printf("[ probe ] loading.bmp: %d pixels of MENU9's floor, mean blue %.0f (select.bmp %d, %.0f)\n",
                loading.first, loading.second, selected.first, selected.second);
    EXPECT_GE(selected.first, 5000);
    EXPECT_GE(loading.first, selected.first * 3 / 4) << "the captured level selection on the loading page";
    EXPECT_GT(loading.second, selected.second * 0.5);
    EXPECT_LT(loading.second, selected.second * 0.9) << "the picture fades";
}

// (block ends)
// ---------------------------------------------------------------------------------------------------------

// The program itself, headless, over the demo content: the splashes, the title over MENU9, the main menu, the
// play menu and the level selection to Level1_timed on ARENA1, the orbit of the intro, play until the 15-second
// time-out (the player shooting the opening circle's EXPLODER as it rises, whose blast kills round it, walking
// onto the Health pick-up by the arrow keys, then firing all round at the rest of the first wave by Mousepress,
// so the saved record counts the blast's kills),
// Return on the game over, the way back over MENU1 to the main menu, Quit. Script time is one Animate
// per frame, and the program finishes its load jobs inside each frame, so the frame counts below hold on any
// machine; each has a margin of dozens of frames over what the run needs.
TEST(GameRun, FlowScriptFromTheSplashesThroughTheMenusPlayAndBack) {
    // The loading page's bars slide out once the level has loaded, and play starts after them: the world (the
    // intro's orbit) runs on meanwhile, the player's controls and the level's clock start these frames later.
    constexpr int LOADING_PAGE_LEAVES = 8;
    constexpr int WALK_FRAMES = 26;
    constexpr int FIRING_FRAMES = 20;
    constexpr int SHOOTING_PRESSES = 8;
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string data = folder.path + "/data";
    const std::string shot = folder.path + "/";
    std::vector<Step> steps = ToLevelOneTimed(shot);
    // The loading page's captured frame (block begins)
    const std::vector<Step> loading = LoadingPageShot(shot);
    steps.insert(steps.end(), loading.begin(), loading.end());
    // (block ends)
    const std::vector<Step> play = {
        {235 - LOADING_SHOT_FRAMES, "RenderFrame(" + shot + "intro.bmp)"},  // the intro's orbit, 206 to 267
        // Play from near frame 267: the opening circle rises (1.5 s). Near frame 283 the pointer to the top left
        // and then to the bottom right: the mouse aim, clamped on both axes, turns the player to +x +z, where the
        // EXPLODER of the opening circle stands (a pi / 4 turn off +x), and the button fires the pistol.
        {48 + LOADING_PAGE_LEAVES, "Mousepress(40,40)"},
        {1, "Mousepress(1240,680)"},
        {1, "RenderFrame(" + shot + "shot.bmp)"},       // the first shot in flight, frame 285
    };
    steps.insert(steps.end(), play.begin(), play.end());
    // A press every other frame (the pistol fires at each press) for 16 frames: the shots from before the
    // EXPLODER has risen are refused, the first after it (near frame 293 after the start) sets off its blast.
    for (int i = 0; i < SHOOTING_PRESSES; ++i) {
        steps.push_back({1, "Mousepress(1240,680)"});
        steps.push_back({1, "StartFrame()"});
    }
    const std::vector<Step> blast = {
        // The fireball burns 2 s (20 frames) from the blast (near frame 294, measured), the bloom's flash over
        // the whole floor is gone after 6: boom.bmp at frame 305 lies 5 frames after the flash and 9 before the end.
        {4, "RenderFrame(" + shot + "boom.bmp)"},
        {62, "RenderFrame(" + shot + "play.bmp)"},      // play (the ring clear of the flock) until the time-out
                                                        // near frame 417 after the start, 50 frames on
        {0, "Report()"},                                // the live pick-ups before the walk
    };
    steps.insert(steps.end(), blast.begin(), blast.end());
    // The player walks onto the Health pick-up, out of the flock that hurt him: he takes it when he comes within
    // its radius (the 22nd frame of the walk, measured) and stands on its cell at the walk's end. The HUD places
    // its pop-ups by the camera of the last frame drawn, so the frame before pickup.bmp is drawn too, as the
    // program draws every frame.
    const std::vector<Step> walk = WalkToTheHealthPickup(WALK_FRAMES);
    steps.insert(steps.end(), walk.begin(), walk.end());
    const std::vector<Step> taken = {
        {1, "RenderFrame()"},
        {1, "RenderFrame(" + shot + "pickup.bmp)"},     // the pick-up's text a few frames old, frame 394
        {0, "Report()"},
    };
    steps.insert(steps.end(), taken.begin(), taken.end());
    // The rest of the wave closes in: the player fires all round for 20 frames, then waits out the time-out.
    const std::vector<Step> fire = FireAllRound(FIRING_FRAMES);
    steps.insert(steps.end(), fire.begin(), fire.end());
    const std::vector<Step> back = {
        // The results page: the game over near frame 452 after the start (3.5 s after the time-out), the page in
        // 0.4 s, its 2 s wait and the rows' 5 s of counting done by frame 530; results.bmp 190 frames after
        // play.bmp.
        {190 - (WALK_FRAMES + 1) - (FIRING_FRAMES - 1), "RenderFrame(" + shot + "results.bmp)"},
        {110, "Keypress(Return)"},
        {300, "RenderFrame(" + shot + "back.bmp)"},     // the main menu over MENU1 from near 720 after the start
        {0, "Quit()"},
    };
    steps.insert(steps.end(), back.begin(), back.end());
    GameRunSetup run;
    run.folder = folder.path;
    run.script = Script(steps);
    RunGame(&run);
    // The run's wall time as a figure for the log, never a limit: the frame counts above hold on any machine.
    const size_t commands = (size_t)std::count(run.script.begin(), run.script.end(), '\n');
    std::printf("[ wall time ] the run took %.2f s for %zu script commands, %.1f ms each\n", run.seconds, commands,
                1000.0 * run.seconds / (double)commands);
    RecordProperty("wall_seconds", std::to_string(run.seconds));
    const std::string& output = run.output;
    ASSERT_TRUE(WIFEXITED(run.status)) << output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << output;
    for (const char* unexpected : {"runtime error", "ERROR", "rror:", "failed", "not saved", "damaged"}) {
        EXPECT_EQ(output.find(unexpected), std::string::npos) << output;
    }

    // Where the player's model must show: play's camera behind player 0 keeps ARENA1's player start (the centre
    // of its cell, where he stands until play ends) at one screen point; the intro's orbit is at a phase that
    // depends on how many frames the level load took, so the whole frame is searched there. Each shot names the
    // floor it shows and where it is counted, or that it is not counted: the splash covers the screen (its blue
    // would count as MENU9's), the level selection's medals share the floors' tints.
    constexpr Region NOT_COUNTED = {0, 0, 0, 0};
    struct Shot {
        const char* name;
        Floor floor;
        Region floorRegion;                     // NOT_COUNTED: no floor is counted
        int startX, startY;                     // -1: the player is not in the frame
        int radius;
        bool (*player)(int, int, int);
    };
    const Shot shots[] = {{"splash.bmp", NO_FLOOR, NOT_COUNTED, -1, -1, 0, nullptr},
                          // Right of the logo and clear of the carousel's picture (the alarm clock's magenta).
                          {"title.bmp", MENU9_BLUE, {480, 100, 640, 300}, -1, -1, 0, nullptr},
                          {"menu.bmp", MENU9_BLUE, FLOOR_BAND, -1, -1, 0, nullptr},
                          {"select.bmp", NO_FLOOR, NOT_COUNTED, -1, -1, 0, nullptr},
                          {"intro.bmp", ARENA1_ORANGE, FLOOR_BAND, 640, 360, 640, IsPlayerShade},
                          {"shot.bmp", ARENA1_ORANGE, FLOOR_BAND, 622, 205, 24, IsPlayerColour},
                          {"boom.bmp", ARENA1_ORANGE, FLOOR_BAND, -1, -1, 0, nullptr},
                          {"play.bmp", ARENA1_ORANGE, FLOOR_BAND, 622, 205, 24, IsPlayerColour},
                          {"back.bmp", MENU1_MAGENTA, FLOOR_BAND, -1, -1, 0, nullptr}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        if (s.startX >= 0) {
            EXPECT_GE(CountPixels(shot + s.name, s.startX, s.startY, s.radius, s.player), 100)
                << "the player's model";
        }
        if (std::string(s.name) == "play.bmp") {
            EXPECT_GE(CountPixels(shot + s.name, s.startX, s.startY, 48, IsFirstRingColour), 10) << "player 0's ring";
            // The body in the level's light: unlit, its texture's equal green and blue stay equal under the grey
            // shading; the light map's tint at the start cell (its blue 96 of 255 plus the 0.3 of
            // fPlayerAmbientB, below the green there) leaves the blue well under the green (0.83 measured).
            const std::vector<double> body = MeanColour(shot + s.name, s.startX, s.startY, 24, IsPlayerColour);
            std::printf("[ probe ] play.bmp: the player's body at the start cell, mean colour %.0f %.0f %.0f\n",
                        body[0], body[1], body[2]);
            EXPECT_GT(body[1], 0.0) << "no body pixels";
            EXPECT_LT(body[2], 0.9 * body[1]) << "the body is not tinted by the light map";
            // The opening circle closes in on the player: its RUSHER wears the football helmet.
            const int zombieBody = CountPixels(shot + s.name, s.startX, s.startY, 80, IsZombieColour);
            const int helmet = CountPixels(shot + s.name, s.startX, s.startY, 80, IsHelmetColour);
            std::printf("[ probe ] play.bmp: %d zombie body and %d helmet pixels within 80 of the player\n", zombieBody,
                        helmet);
            EXPECT_GE(zombieBody, 150) << "the zombies' colours round the player (428 and 430 measured)";
            // The helmet is printed only: where the RUSHER stands at this frame follows the run's draws (196
            // pixels in a run by hand, none in one of the test's).
            (void)helmet;
            // The opening's weapons lie on their markers at ARENA1's two weapon spawn points (cells (4, 6) and
            // (11, 6)), which play's camera keeps at these screen points: the pistol at the first, the baseball bat
            // at the second (1,885 and 1,679 marker pixels measured, the weapons 171 and 623; a zombie may roam
            // over a marker, and the weapons turn).
            const struct {
                const char* weapon;
                int x, y;
                bool (*colour)(int, int, int);
                int least;
            } spawns[] = {{"the pistol", 372, 276, IsPistolColour, 40},
                          {"the baseball bat", 958, 278, IsBatColour, 150}};
            for (const auto& spawn : spawns) {
                const int marker = CountPixels(shot + s.name, spawn.x, spawn.y, 60, IsMarkerColour);
                const int weapon = CountPixels(shot + s.name, spawn.x, spawn.y, 60, spawn.colour);
                std::printf("[ probe ] play.bmp: %d marker and %d pixels of %s at the weapon spawn point at %d, %d\n",
                            marker, weapon, spawn.weapon, spawn.x, spawn.y);
                EXPECT_GE(marker, 600) << "the marker under " << spawn.weapon;
                EXPECT_GE(weapon, spawn.least) << spawn.weapon;
            }
        }
        if (std::string(s.name) == "play.bmp") {
            // The opening's red barrel stands at ARENA1's prop spawn point (cell (12, 10), within a unit of its
            // centre), which play's camera keeps in the lower right, clear of the player, the waves and the shots
            // (3,674 pixels measured, near (1,165, 533) of the 1280 x 720 frame).
            // The HUD's weapons and dynamite panels now cover part of it (909 pixels measured with them).
            const Region barrelRegion = {400, 240, 640, 480};
            const int barrel = CountInBand(shot + s.name, barrelRegion.top, barrelRegion.bottom, IsBarrelColour,
                                           barrelRegion.left, barrelRegion.right);
            std::printf("[ probe ] play.bmp: %d pixels of the red barrel in the lower right\n", barrel);
            EXPECT_GE(barrel, 500) << "the red barrel at the prop spawn point";
            // The opening's Health pick-up lies at Level1_timed's own pick-up spawn point (cell (4, 9), within a
            // unit of its centre), which play's camera keeps in the lower left, clear of the player, the weapons'
            // markers and the barrel (2,234 pixels measured, near (310, 460) of the 1280 x 720 frame).
            const Region healthRegion = {0, 240, 320, 400};
            const int health = CountInBand(shot + s.name, healthRegion.top, healthRegion.bottom, IsHealthPickupColour,
                                           healthRegion.left, healthRegion.right);
            std::printf("[ probe ] play.bmp: %d pixels of the cyan Health pick-up in the lower left\n", health);
            EXPECT_GE(health, 600) << "the Health pick-up at its spawn point";
        }
        // ----- The HUD over ARENA1. The health bar (virtual 104 to 187 by 411 to 426, about 290, 628 of the
        // frame) is green at the first shot, before the flock reaches the player (by play.bmp it has hurt him);
        // the alarm-clock icon (virtual 54 to 94 by 364 to 404) stands left of the timer in both.
        if (std::string(s.name) == "shot.bmp") {
            const int green = CountPixels(shot + s.name, 290, 628, 14, IsHealthGreen);
            std::printf("[ probe ] shot.bmp: %d pixels of the health bar's green\n", green);
            EXPECT_GE(green, 300) << "the player panel's health bar";
        }
        if (std::string(s.name) == "shot.bmp" || std::string(s.name) == "play.bmp") {
            const int clock = CountPixels(shot + s.name, 138, 576, 25, IsClockIconColour);
            std::printf("[ probe ] %s: %d pixels of the timer's alarm-clock icon\n", s.name, clock);
            EXPECT_GE(clock, 300) << "the timer's alarm-clock icon";
        }
        // ----- End of the HUD's probes.
        ASSERT_FALSE(ReadBmp(shot + s.name).Empty()) << "no screenshot";
        if (s.floorRegion.right == 0) {
            continue;
        }
        // The level shown fills the band with its floor (7,000 to 50,000 of these pixels measured); another
        // level's floor would too. The zombies roaming the menus' levels may wear a skin in another floor's tint
        // (a rising zombie near the camera measured 69 of MENU9's band in ARENA1's orange), so the others only
        // stay a small share of it.
        const std::vector<int> counts = CountFloors(shot + s.name, s.floorRegion);
        for (int f = 0; f < FLOOR_COUNT; ++f) {
            if (f == s.floor) {
                EXPECT_GE(counts[f], 500) << "floor " << f;
            } else {
                EXPECT_LT(counts[f] * 20, std::max(counts[s.floor], 1000)) << "floor " << f;
            }
        }
    }

    // The shots and the blast: the first shot's streak beside the player in shot.bmp; the EXPLODER's fireball
    // round where it stood (a pi / 4 turn off +x, 6 from the start cell, which play's camera keeps near 830, 300)
    // in boom.bmp. play.bmp, between the blast and the walk, shows neither: the two colours are the
    // shot's and the fireball's, not the level's.
    const struct {
        const char* name;
        int x, y, radius;
        bool (*colour)(int, int, int);
        int least;                              // in the shot that shows it
        int most;                               // in play.bmp
    } effects[] = {// 38 and 102,907 of 103,041 measured, none in play.bmp
                   {"shot.bmp", 622, 205, 160, IsTracerColour, 10, 5},
                   {"boom.bmp", 830, 300, 160, IsFireballColour, 3000, 100}};
    for (const auto& e : effects) {
        const int shown = CountPixels(shot + e.name, e.x, e.y, e.radius, e.colour);
        const int calm = CountPixels(shot + "play.bmp", e.x, e.y, e.radius, e.colour);
        std::printf("[ probe ] %s: %d pixels of its colour within %d of %d, %d (play.bmp %d)\n", e.name, shown,
                    e.radius, e.x, e.y, calm);
        EXPECT_GE(shown, e.least) << e.name;
        EXPECT_LE(calm, e.most) << e.name;
    }
    // The bloom's flash over the whole floor is over by then: left of the player the floor shows its own orange
    // (a screen-wide glow would count there too).
    const int farFromTheBlast = CountPixels(shot + "boom.bmp", 300, 380, 80, IsFireballColour);
    std::printf("[ probe ] boom.bmp: %d pixels of the fireball's colour within 80 of 300, 380\n", farFromTheBlast);
    EXPECT_LT(farFromTheBlast, 1300);

    // ----- The Health pick-up taken. Both Report() lines name the live pick-ups: the Health pick-up was the one
    // (1 then 0 measured).
    const std::vector<int> pickups = ReportedPickups(output);
    std::printf("[ probe ] the live pick-ups before and after the walk:");
    for (int count : pickups) {
        std::printf(" %d", count);
    }
    std::printf("\n");
    ASSERT_EQ(pickups.size(), 2u) << output;
    EXPECT_GE(pickups[0], 1);
    EXPECT_LT(pickups[1], pickups[0]) << "the Health pick-up still lies in the level";
    // pickup.bmp: the camera has followed the player onto the pick-up's cell. The pick-up's cyan is gone from
    // the whole view (2,143 pixels of it in play.bmp; 33 measured here, the sparks of its collect effect at the
    // player's feet); its text, "HEALTH", rises where it lay, over the player standing there (139 pixels of the
    // text about 535, 185 measured, 370 of the player about 548, 234).
    const int healthLeft = CountInBand(shot + "pickup.bmp", 0, 480, IsHealthPickupColour);
    const cCentroid text = Centroid(shot + "pickup.bmp", 30, 280, IsPickupTextColour, 150, 450);
    const cCentroid body = Centroid(shot + "pickup.bmp", 30, 280, IsPlayerColour, 150, 450);
    const int textInPlay = CountInBand(shot + "play.bmp", 30, 280, IsPickupTextColour, 150, 450);
    std::printf("[ probe ] pickup.bmp: %d pixels of the Health pick-up's cyan; %d of its text about %.0f, %.0f "
                "(play.bmp %d); %d of the player about %.0f, %.0f\n",
                healthLeft, text.count, text.x, text.y, textInPlay, body.count, body.x, body.y);
    EXPECT_LT(healthLeft, 300) << "the Health pick-up is still drawn";
    EXPECT_GE(text.count, 60) << "the pick-up's text";
    EXPECT_LT(textInPlay, 30);
    EXPECT_GE(body.count, 100) << "the player";
    EXPECT_LT(std::abs(text.x - body.x), 120.0) << "the text stands over the player";
    EXPECT_LT(std::abs(text.y - body.y), 120.0) << "the text stands over the player";
    // The health it gave: the wave had hurt the player by play.bmp (0.40 of the bar measured); the pick-up's 5
    // of 10 raise the bar by half, less what the flock took on the way (0.80 measured).
    const double hurt = HealthBarFill(shot + "play.bmp");
    const double healed = HealthBarFill(shot + "pickup.bmp");
    std::printf("[ probe ] the health bar: %.2f full in play.bmp, %.2f in pickup.bmp\n", hurt, healed);
    EXPECT_LT(hurt, 0.8) << "the player was not hurt before the walk";
    EXPECT_GE(healed, hurt + 0.2) << "the health the pick-up gives";
    // ----- End of the pick-up's probes.

    // The pages' own colours (measured at 1280 x 720: the splash 390,000 pixels of its band, the logo 189,000,
    // the main menu's title 3,800 and its rows 11,000, the level selection's highlighted level 2,900 and its other
    // values 12,000, the main menu's highlighted row 2,600 and its other rows 11,000 back from play):
    // - the first splash fills the screen;
    const int splash = CountInBand(shot + "splash.bmp", 160, 400, IsFirstSplashColour, 0, 640);
    // - the title's logo, faded in, stands at (320, 192), 300 x 300;
    const int logo = CountInBand(shot + "title.bmp", 60, 320, IsLogoColour, 180, 460);
    // - the main menu's title at y 36 over its rows (the first, highlighted, near y 115; the others below);
    const int menuTitle = CountInBand(shot + "menu.bmp", 0, 70, IsTitleColour, 160, 480);
    const int menuRows = CountInBand(shot + "menu.bmp", 145, 380, IsMenuColour, 160, 480);
    // - the level selection's highlighted level value (near y 120) and its other values in the menu style;
    const int selectHighlight = CountInBand(shot + "select.bmp", 100, 135, IsTitleColour, 160, 480);
    const int selectValues = CountInBand(shot + "select.bmp", 150, 330, IsMenuColour, 160, 480);
    // - back from play, the main menu's second opening: its title again, its rows over MENU1, the first
    //   highlighted.
    const int backTitle = CountInBand(shot + "back.bmp", 0, 70, IsTitleColour, 160, 480);
    const int backHighlight = CountInBand(shot + "back.bmp", 100, 135, IsTitleColour, 160, 480);
    const int backRows = CountInBand(shot + "back.bmp", 145, 380, IsMenuColour, 160, 480);
    // - the title's blinking prompt (its line from y 360) stands clear below the carousel's clock (stretched
    //   about (320, 335));
    const int titleClock = CountInBand(shot + "title.bmp", 290, 360, IsClockIconColour, 200, 440);
    const int promptClock = CountInBand(shot + "title.bmp", 360, 395, IsClockIconColour, 200, 440);
    // - the main menu's footer ("/X SELECT" about y 440) at both openings: the second opening makes it again
    //   after its first was drawn and released (about 110 white pixels measured).
    const int menuFooter = CountInBand(shot + "menu.bmp", 430, 450, IsFooterWhite, 280, 370);
    const int backFooter = CountInBand(shot + "back.bmp", 430, 450, IsFooterWhite, 280, 370);
    std::printf("[ probe ] splash.bmp %d splash pixels; title.bmp %d logo pixels; menu.bmp %d title and %d row "
                "pixels; select.bmp %d highlight and %d value pixels; back.bmp %d title, %d highlight and %d row "
                "pixels\n",
                splash, logo, menuTitle, menuRows, selectHighlight, selectValues, backTitle, backHighlight, backRows);
    EXPECT_GE(splash, 100000);
    EXPECT_GE(logo, 20000);
    EXPECT_GE(menuTitle, 200);
    EXPECT_GE(menuRows, 200);
    EXPECT_GE(selectHighlight, 200);
    EXPECT_GE(selectValues, 200);
    EXPECT_GE(backTitle, 200);
    EXPECT_GE(backHighlight, 200);
    EXPECT_GE(backRows, 200);
    std::printf("[ probe ] title.bmp: %d pixels of the carousel's clock above the prompt, %d in its line; the main "
                "menu's footer %d white pixels in menu.bmp, %d in back.bmp\n",
                titleClock, promptClock, menuFooter, backFooter);
    EXPECT_GE(titleClock, 300) << "the carousel's clock";
    EXPECT_EQ(promptClock, 0) << "the carousel's picture covers the prompt";
    EXPECT_GE(menuFooter, 40);
    EXPECT_GE(backFooter, 40) << "the main menu's footer at its second opening";

    // The level's end saved the progress record: the whole block, its size field stamped.
    const std::string save = ReadText(data + "/grallox/remote/GRX.SAV");
    ASSERT_EQ(save.size(), 22776u);
    uint32_t sizeField = 0;
    std::memcpy(&sizeField, save.data() + 19904, sizeof(sizeField));
    EXPECT_EQ(sizeField, 22776u);
    // The blast killed: its kills are counted in the explosion kills (the second lifetime counter, at 4); the
    // menu level's zombies, which go as the level is chosen, count nothing (4 explosion kills measured).
    uint32_t explosionKills = 0;
    std::memcpy(&explosionKills, save.data() + 4, sizeof(explosionKills));
    std::printf("[ probe ] GRX.SAV: %u explosion kills\n", explosionKills);
    // The score upload page sent the record's best of Level1_timed (level index 1) at normal (the single-player
    // record of that difficulty, at 19912 + (2 x 48 + 1) x 8) to its board in the local store, as a row of the
    // user's ("<user>\t<score>\t<order>").
    uint64_t levelScore = 0;
    std::memcpy(&levelScore, save.data() + 19912 + (2 * 48 + 1) * 8, sizeof(levelScore));
    const std::string board = ReadText(data + "/grallox/leaderboards/thewoods_timed_normal.tsv");
    const std::string row = "\t" + std::to_string(levelScore) + "\t";
    std::printf("[ probe ] thewoods_timed_normal: %zu bytes, the level's best %llu %s\n", board.size(),
                (unsigned long long)levelScore, board.find(row) != std::string::npos ? "uploaded" : "missing");
    EXPECT_NE(board.find(row), std::string::npos) << board;
    EXPECT_GT(explosionKills, 0u);

    // After the time-out the results page is up and has counted: its title's yellow glyphs at the top (none in
    // play.bmp) and the crazy zombie kind's icon in the kind column (x 458, y 146.7). Measured: 1,221 title and
    // 1,142 icon pixels.
    const int resultsTitle = CountInBand(shot + "results.bmp", 15, 50, IsTitleYellow, 200, 440);
    const int playTitle = CountInBand(shot + "play.bmp", 15, 50, IsTitleYellow, 200, 440);
    const int crazyIcon = CountInBand(shot + "results.bmp", 130, 163, IsCrazyIconColour, 445, 472);
    const int playIcon = CountInBand(shot + "play.bmp", 130, 163, IsCrazyIconColour, 445, 472);
    std::printf("[ probe ] results.bmp: %d title pixels (play.bmp %d), %d pixels of the crazy kind's icon (play.bmp "
                "%d)\n",
                resultsTitle, playTitle, crazyIcon, playIcon);
    EXPECT_GE(resultsTitle, 300);
    EXPECT_LT(playTitle, 50);
    EXPECT_GE(crazyIcon, 300);
    EXPECT_LT(playIcon, 50);
    // The level's best score in the record (level 1 timed, entry 1, on normal: single-player table 2 of the six)
    // is the final score the page counted to: its score figure (y 152.9) has as many glyphs as that score written
    // out (the record's best read above). The score reaches the players through the HUD's score panel; without
    // it on screen it stays 0.
    const int scoreGlyphs = CountFigureGlyphs(shot + "results.bmp", 152.889f);
    std::printf("[ probe ] GRX.SAV: level score %llu; results.bmp: %d glyphs in the score figure\n",
                (unsigned long long)levelScore, scoreGlyphs);
    EXPECT_EQ(scoreGlyphs, (int)GroupedFigure(levelScore).size());
    // The loading page's captured frame (block begins)
    ProbeLoadingShot(shot);
    // (block ends)
}

// ---------------------------------------------------------------------------------------------------------
// The score upload page (block begins)

// The upload page is up for two frames when the store answers at once; without online services it waits for its
// board as long as the player lets it, so this run goes offline: Level1_timed played to its time-out, Return on
// the game over, the post-game group's upload page from about 85 frames later, its veil gone 15 frames after
// that; the page waits as long as the script lets it, so upload.bmp is taken with a margin of dozens of frames
// and shows the page's title, its status line and its footer. Return then abandons the upload and the game goes
// on to the main menu.
TEST(GameRun, TheUploadPageWaitsOfflineAndShowsItsTitleUntilSkipped) {
    constexpr int GAME_OVER = 676;              // frames from the level's start, as in the whole run's flow
    constexpr int UPLOAD_SHOWN = 150;           // frames from the Return on the game over
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string shot = folder.path + "/";
    std::vector<Step> steps = ToLevelOneTimed("");
    const std::vector<Step> after = {
        {GAME_OVER, "Keypress(Return)"},
        {UPLOAD_SHOWN, "RenderFrame(" + shot + "upload.bmp)"},
        {0, "Keypress(Return)"},               // skips the upload
        {100, "RenderFrame(" + shot + "menu.bmp)"},
        {0, "Quit()"},
    };
    steps.insert(steps.end(), after.begin(), after.end());
    GameRunSetup run;
    run.folder = folder.path;
    run.environment = {"GRX_ONLINE=offline"};
    run.script = Script(steps);
    RunGame(&run);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    for (const char* unexpected : {"runtime error", "ERROR", "rror:", "failed", "not saved", "damaged"}) {
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << run.output;
    }
    // The title's glyphs in the title style across the top; the status line's in the figure style's green in
    // the middle; the main menu's title after the skip.
    const int title = CountInBand(shot + "upload.bmp", 0, 70, IsTitleColour, 160, 480);
    const int status = CountInBand(shot + "upload.bmp", 220, 260, IsMenuColour, 160, 480);
    const int menuTitle = CountInBand(shot + "menu.bmp", 0, 70, IsTitleColour, 160, 480);
    std::printf("[ probe ] upload.bmp: %d title and %d status pixels; menu.bmp after the skip: %d title pixels\n",
                title, status, menuTitle);
    EXPECT_GE(title, 2000);
    EXPECT_GE(status, 200);
    EXPECT_GE(menuTitle, 200);
    // Offline nothing reached a board.
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/data/grallox/leaderboards/thewoods_timed_normal.tsv"));
}

// (block ends)
// ---------------------------------------------------------------------------------------------------------

// A settings file nested 50,000 deep and a sound project nested 1,200 deep (which used to end the program on
// the main thread's and the input/output thread's stacks): one message each, and the game reaches the title
// over MENU9 with the settings' defaults and without sound.
TEST(GameRun, DeepSettingsAndSoundProjectReachTheTitle) {
    VRDX::Testing::TempFolder folder;
    std::string settings = "<Settings>";
    for (int i = 0; i < 50000; ++i) {
        settings += "<a>";
    }
    std::string project = "<SoundProject name=\"GRX\">";
    for (int i = 0; i < 1200; ++i) {
        project += "\n<Group name=\"G\">";
    }
    GameRunSetup run;
    run.folder = folder.path;
    run.workingFolder = folder.path + "/content";
    MirrorContent(VRDX_CONTENT_DIR, run.workingFolder,
                  {{"settings.xml", settings}, {"Assets/GameData/Audio/GRX.fev", project}});
    run.script = Frames(300, "RenderFrame(" + folder.path + "/menu.bmp)") + "Quit()\n";   // the title from ~215
    RunGame(&run);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    EXPECT_EQ(Count(run.output, "settings.xml(1): elements nested 50001 deep, more than 256"), 1u) << run.output;
    EXPECT_EQ(Count(run.output, "GRX.fev(257): elements nested 1201 deep, more than 256"), 1u) << run.output;
    EXPECT_EQ(Count(run.output, "nested"), 2u) << run.output;
    const std::vector<int> counts = CountFloors(folder.path + "/menu.bmp");
    ASSERT_EQ(counts.size(), (size_t)FLOOR_COUNT) << "no screenshot";
    EXPECT_GE(counts[MENU9_BLUE], 500);
}

// A settings file whose first value cannot be read (the resolution with a letter O for its last zero, before
// every other setting): the game says so in one line naming the file, the line, the value and the size it uses,
// reads every later setting, and reaches play in a window of the default 1280 x 720.
TEST(GameRun, ASettingsFileWithABadValueIsReportedAndTheGameStillReachesPlay) {
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::string settings = ReadText(std::string(VRDX_CONTENT_DIR) + "/settings.xml");
    const size_t at = settings.find("value=\"1280x720\"");
    ASSERT_NE(at, std::string::npos) << settings;
    settings.replace(at, 17, "value=\"1280x72O\"");
    GameRunSetup run;
    run.folder = folder.path;
    run.workingFolder = folder.path + "/content";
    MirrorContent(VRDX_CONTENT_DIR, run.workingFolder, {{"settings.xml", settings}});
    std::vector<Step> steps = ToLevelOneTimed("");
    Append(&steps, {{300, "RenderFrame(" + folder.path + "/play.bmp)"}, {0, "Quit()"}});   // play from near 267
    run.script = Script(steps);
    RunGame(&run);
    ExpectCleanRun(run);
    EXPECT_EQ(Count(run.output, "settings.xml(3): Resolution=\"1280x72O\" is not a width x height of 1..16384 (as "
                                "in 1280x720); using 1280x720\n"),
              1u)
        << run.output;
    EXPECT_EQ(Count(run.output, "settings.xml("), 1u) << run.output;
    const cBmpPixels play = ReadBmp(folder.path + "/play.bmp");
    ASSERT_FALSE(play.Empty()) << "no screenshot";
    EXPECT_EQ(play.width, 1280);
    EXPECT_EQ(play.height, 720);
    const int floor = CountInBand(folder.path + "/play.bmp", 60, 440, IsArenaFloor);
    std::printf("[ probe ] play.bmp with a bad resolution in settings.xml: %d pixels of ARENA1's floor\n", floor);
    EXPECT_GE(floor, 50000) << "play not reached";
}

// What may stand in place of a file the game reads: a FIFO (which used to hold the game for good), a folder, and a
// 2 GiB sparse file (no byte of it on the disk; it used to be read whole), each with the words of its refusal.
struct StandIn {
    const char* what;
    const char* why;                            // in the refusal's line
    bool (*make)(const std::string& path);
};
const StandIn STAND_INS[] = {
    {"a FIFO", "not read: a FIFO, not a regular file",
     [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
    {"a folder", "not read: a folder, not a regular file",
     [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }},
    {"a 2 GiB sparse file", "not read: 2147483648 bytes, over the",
     [](const std::string& path) {
         const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
         const bool made = file >= 0 && ftruncate(file, (off_t)2 << 30) == 0;
         return close(file) == 0 && made;
     }},
};

// Mirrors the content into the run's working folder with the stand-in in place of each of the content files named
// and of the save: false when a stand-in could not be made. *paths takes every replaced path, the save's first.
bool PlaceStandIns(GameRunSetup* run, const std::string& folder, const std::vector<std::string>& files,
                   const StandIn& standIn, std::vector<std::string>* paths) {
    run->folder = folder;
    run->workingFolder = folder + "/content";
    std::vector<std::pair<std::string, std::string>> replaced;
    for (const std::string& file : files) {
        replaced.push_back({file, ""});
    }
    MirrorContent(VRDX_CONTENT_DIR, run->workingFolder, replaced);
    const std::string remote = folder + "/data/grallox/remote";
    std::filesystem::create_directories(remote);
    *paths = {remote + "/GRX.SAV"};
    for (const std::string& file : files) {
        paths->push_back(run->workingFolder + "/" + file);
        if (!std::filesystem::remove(paths->back())) {
            return false;
        }
    }
    for (const std::string& path : *paths) {
        if (!standIn.make(path)) {
            return false;
        }
    }
    return true;
}

// In each run the same stand-in replaces the settings file, the sound project, a collision scene and a collision
// list of the title's level (read on the input/output thread) and the save: each is refused with a line naming it and why, before a byte is read,
// and the game goes on as without the file, to the title over MENU9 and its end through the script's Quit.
TEST(GameRun, AFifoAFolderOrAHugeFileInPlaceOfAFileIsRefusedAndTheTitleComes) {
    const std::vector<std::string> files = {"settings.xml", "Assets/GameData/Audio/GRX.fev",
                                            "Assets/GameData/Levels/MENU9/MENU9_PILLAR_COLLISION.vrdx.gz",
                                            "Assets/GameData/Levels/MENU9/MENU9_PILLAR_COLLISION.TXT"};
    for (const StandIn& c : STAND_INS) {
        SCOPED_TRACE(c.what);
        VRDX::Testing::TempFolder folder;
        GameRunSetup run;
        std::vector<std::string> paths;
        ASSERT_TRUE(PlaceStandIns(&run, folder.path, files, c, &paths));
        // The profile page reads the save near frame 205; the title is up from about 215.
        run.script = Frames(240, "RenderFrame(" + folder.path + "/menu.bmp)") + "Quit()\n";
        RunGame(&run);
        std::printf("[ figure ] %s: the run took %.1f s\n", c.what, run.seconds);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
        for (const std::string& path : paths) {
            const std::string name = path.substr(path.rfind('/') + 1);
            EXPECT_NE(run.output.find(name + ": " + c.why), std::string::npos) << name << "\n" << run.output;
        }
        const std::vector<int> counts = CountFloors(folder.path + "/menu.bmp");
        ASSERT_EQ(counts.size(), (size_t)FLOOR_COUNT) << "no screenshot";
        EXPECT_GE(counts[MENU9_BLUE], 500);
    }
}

// The same stand-ins, one a run, in place of the save and of files of Level1_timed's arena that only the
// level's load reads (a collision scene and its list, read on the input/output thread, and the arena's picture):
// each is refused with one line naming it, and the game goes on as without the file, through the title and the
// menus into the level's play on ARENA1's floor, the player on his start cell, and ends through the script's
// Quit with exit code 0.
TEST(GameRun, AFifoAFolderOrAHugeFileInPlaceOfTheSaveAndTheArenasFilesIsRefusedAndPlayComes) {
    const std::vector<std::string> arenaFiles = {"Assets/GameData/Levels/ARENA1/ARENA1_CRATE_COLLISION.vrdx.gz",
                                                 "Assets/GameData/Levels/ARENA1/ARENA1_CRATE_COLLISION.TXT",
                                                 "Assets/GameData/Levels/ARENA1/ARENA1.TGA"};
    for (const StandIn& c : STAND_INS) {
        SCOPED_TRACE(c.what);
        VRDX::Testing::TempFolder folder;
        GameRunSetup run;
        std::vector<std::string> paths;
        ASSERT_TRUE(PlaceStandIns(&run, folder.path, arenaFiles, c, &paths));
        // Play starts near frame 267 after the level's start, the player on his start cell.
        run.script = Script(ToLevelOneTimed("")) + Frames(290, "RenderFrame(" + folder.path + "/play.bmp)") +
                     "Quit()\n";
        RunGame(&run);
        std::printf("[ figure ] %s in place of the save and the arena's files: the run took %.1f s\n", c.what,
                    run.seconds);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
        for (const std::string& path : paths) {
            const std::string name = path.substr(path.rfind('/') + 1);
            EXPECT_EQ(Count(run.output, name + ": " + c.why), 1u) << name << "\n" << run.output;
        }
        const std::vector<int> counts = CountFloors(folder.path + "/play.bmp");
        ASSERT_EQ(counts.size(), (size_t)FLOOR_COUNT) << "no screenshot";
        EXPECT_GE(counts[ARENA1_ORANGE], 500);
        // Without the arena's picture, its light map, the player is drawn unlit: his body's dark cyan.
        const auto isPlayer = [](int r, int g, int b) { return IsPlayerColour(r, g, b) || IsPlayerShade(r, g, b); };
        EXPECT_GE(CountPixels(folder.path + "/play.bmp", 622, 205, 24, isPlayer), 100) << "the player";
    }
}

// A GRX.SAV that is no record (a megabyte of junk): start-up keeps its bytes as GRX.SAV.damaged, says so,
// and saves a new record in its place.
TEST(GameRun, ADamagedSaveIsKeptAsideAtStartUp) {
    VRDX::Testing::TempFolder folder;
    const std::string remote = folder.path + "/data/grallox/remote";
    std::filesystem::create_directories(remote);
    std::string junk(1u << 20, '\0');
    for (size_t i = 0; i < junk.size(); ++i) {
        junk[i] = (char)(i * 7919 % 251);
    }
    std::ofstream(remote + "/GRX.SAV", std::ios::binary) << junk;
    GameRunSetup run;
    run.folder = folder.path;
    run.script = Frames(260, "Quit()");         // the profile page loads the record near frame 205
    RunGame(&run);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    EXPECT_EQ(Count(run.output, "GRX.SAV is damaged (longer than a record); its bytes are kept as GRX.SAV.damaged"),
              1u)
        << run.output;
    EXPECT_TRUE(ReadText(remote + "/GRX.SAV.damaged") == junk);
    const std::string save = ReadText(remote + "/GRX.SAV");
    ASSERT_EQ(save.size(), 22776u);
    uint32_t sizeField = 0;
    std::memcpy(&sizeField, save.data() + 19904, sizeof(sizeField));
    EXPECT_EQ(sizeField, 22776u);
}

// Under a 16 KiB file size limit (ulimit -f 16) the level's save cannot be written: the program says so and
// goes on, the old GRX.SAV stays byte for byte, no new file is left beside it, and the run ends well. A
// temporary that an earlier run left is gone after start-up.
TEST(GameRun, ASaveUnderTheFileSizeLimitFailsAndKeepsTheOldFile) {
    VRDX::Testing::TempFolder folder;
    const std::string remote = folder.path + "/data/grallox/remote";
    std::filesystem::create_directories(remote);
    const std::string old = SavedRecord();
    std::ofstream(remote + "/GRX.SAV", std::ios::binary) << old;
    std::ofstream(remote + "/GRX.SAV.vrdx-new-Ab12Cd", std::ios::binary) << std::string(4096, 'x');
    const struct timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (remote + "/GRX.SAV.vrdx-new-Ab12Cd").c_str(), hourAgo, 0), 0);
    GameRunSetup run;
    run.folder = folder.path;
    run.fileSizeLimit = 16 * 1024;
    run.script = Script(ToLevelOneTimed("")) + Frames(650, "Quit()");   // past the level's end near 417 after
    RunGame(&run);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    EXPECT_NE(run.output.find("GRX.SAV was not saved; the last save is kept"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("GRX.SAV.vrdx-new-Ab12Cd: removed"), std::string::npos) << run.output;
    EXPECT_TRUE(ReadText(remote + "/GRX.SAV") == old);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(remote)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"GRX.SAV"});
}

} // namespace

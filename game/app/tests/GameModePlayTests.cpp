#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/app/tests/GameRunSupport.h"
#include "testing/streams/TempFolder.h"

// The game's other modes played to their end pages as a player would, each a command script of the test's:
// versus play on the split screen to its game-over page, and the first tutorial to its result page. Waits are
// frame counts (one Animate a frame); frames are drawn only where the probes look at them.

using namespace GameRunSupport;

namespace {

// ---------------------------------------------------------------------------------------------------------
// Versus play

// The front end starts two-player levels only from the developers' level list (the versus menu leaves for the
// main menu at once while the input device reports no second pad), so the play takes the developers' road: a
// mirrored content folder with the level-select marker file, Left on the main menu, and the list's row of
// versus1_timed.bin, whose 15 seconds of play end in a time-out. (The list starts the versus script under its
// own name, where the co-operative play's way, a single-player level's script replaced, would not.)
const char* const LEVEL_SELECT_MARKER = "Assets/GameData/Cheats/LEVELSELECT";
constexpr int VERSUS_ONE_TIMED_ROW = 43;        // test_level, 18 single-player and 18 co-operative rows, 6 versus

// Frames after the level's start (its row confirmed): the level loads and the intro orbits (play from about 270,
// the views fading through black near 276); the last of the 15 seconds runs out near 420, the game-over display
// begins 1.5 s later and the game over reads the buttons 1 s after that, and the page has slid in and counted both
// scores (2 s of delay, then a million points a second) well before GAME_OVER_FRAME.
constexpr int FIRING_FROM = 276;                // player 1 fires from here ...
constexpr int FIRING_UNTIL = 430;               // ... to just past the time-out, before a press could confirm
constexpr int PLAY_FRAME = 300;                 // both players standing near the start, each view following one
constexpr int WALKED_FRAME = 330;               // player 2's stick held right for the 3 s before
constexpr int GAME_OVER_FRAME = 470;
constexpr int BACK_TO_MENU_FRAMES = 300;        // confirm: the loading group, the post-game pages, the main menu

// The versus game-over page's award images: the winner's gold stars (the content's gold medal colour, 255, 210,
// 40) and the loser's award (a flat colour of its file name, 198, 217, 54): no floor, wall or text comes near
// either, and the title's orange keeps its green far lower than the stars'.
bool IsGoldStarColour(int r, int g, int b) { return r >= 235 && g >= 195 && g <= 228 && b <= 75; }
bool IsLoserAwardColour(int r, int g, int b) {
    return std::abs(r - 198) <= 20 && std::abs(g - 217) <= 20 && std::abs(b - 54) <= 20;
}

// Two players on versus1_timed: player 1 on the keyboard and mouse, player 2 on the second pad (XInput user 1,
// the one after the settings' XInputID 0), held by the script's Pad command. Both views show the arena, player 2
// walks right when its stick says so, player 1 fires about him and kills (the first wave closes in on the
// players; a weapon's kill scores for its holder), and the time-out ends the game: the versus game-over page over the arena, player 1 the winner under
// the gold stars, player 2 the loser under the loser's award. Confirm then leaves play for the main menu.
TEST(GameModePlay, VersusPlayEndsOnItsGameOverPageWithTheWinnerNamed) {
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string shot = folder.path + "/";
    GameRunSetup run;
    run.folder = folder.path;
    run.workingFolder = folder.path + "/content";
    MirrorContent(VRDX_CONTENT_DIR, run.workingFolder, {{LEVEL_SELECT_MARKER, ""}});

    std::vector<Step> steps = ToMainMenu();
    Append(&steps, {{0, "Keypress(Left)"}, {40, "StartFrame()"}});     // the developers' level list
    for (int row = 0; row < VERSUS_ONE_TIMED_ROW; ++row) {
        Append(&steps, {{0, "Keypress(Down)"}, {2, "StartFrame()"}});
    }
    Append(&steps, {{10, "Keypress(Return)"},                           // frame 0 of the level's run
                    {FIRING_FROM, "StartFrame()"}});
    // Player 1 fires through play; player 2's stick held right for a while; the frames the probes look at.
    Append(&steps, FireRoundAbout(FIRING_UNTIL - FIRING_FROM,
                                  {{PLAY_FRAME - FIRING_FROM, {"RenderFrame(" + shot + "play.bmp)", "Pad(1,32767,0)"}},
                                   {WALKED_FRAME - FIRING_FROM, {"RenderFrame(" + shot + "walked.bmp)", "Pad(1,0,0)"}}}));
    Append(&steps, {{GAME_OVER_FRAME - FIRING_UNTIL, "RenderFrame(" + shot + "gameover.bmp)"},
                    {0, "Keypress(Return)"},
                    {BACK_TO_MENU_FRAMES, "RenderFrame(" + shot + "menu.bmp)"},
                    {0, "Quit()"}});
    run.script = Script(steps);
    RunGame(&run);
    ExpectCleanRun(run);

    // Play: both halves show the arena (about 100,000 floor pixels each), each view its own player's ring in its
    // middle; three seconds of the second pad's stick held right take player 2's ring right in player 1's view.
    const std::string play = shot + "play.bmp";
    ASSERT_FALSE(ReadBmp(play).Empty()) << "no screenshot";
    ExpectSplitViews(play, "play.bmp", 40000, 20, 80.0);
    const cCentroid before = Centroid(play, 120, 440, IsSecondRingColour, 0, 320);
    const cCentroid after = Centroid(shot + "walked.bmp", 120, 440, IsSecondRingColour, 0, 320);
    std::printf("[ probe ] player 2's ring in player 1's view: at %.0f before the stick, %.0f after\n", before.x,
                after.x);
    EXPECT_GT(after.x - before.x, 60.0) << "player 2 did not walk right on the second pad";

    // The game-over page: its title at the top, the players' verdicts under their awards (player 1's column at
    // x 244, player 2's at 385, the awards 128 pixels square about y 253, the result texts at y 324), over the
    // arena, which the co-operative screen tints sepia once the game is over.
    const std::string over = shot + "gameover.bmp";
    const int title = CountInBand(over, 10, 50, IsTitleColour, 200, 440);
    const int firstStars = CountInBand(over, 189, 317, IsGoldStarColour, 180, 308);
    const int secondStars = CountInBand(over, 189, 317, IsGoldStarColour, 321, 449);
    const int firstLoser = CountInBand(over, 189, 317, IsLoserAwardColour, 180, 308);
    const int secondLoser = CountInBand(over, 189, 317, IsLoserAwardColour, 321, 449);
    const int firstResult = CountInBand(over, 318, 340, IsMenuColour, 180, 308);
    const int secondResult = CountInBand(over, 318, 340, IsMenuColour, 321, 449);
    const int playTitle = CountInBand(play, 10, 50, IsTitleColour, 200, 440);
    std::printf("[ probe ] gameover.bmp: title %d (play.bmp %d); gold stars %d | %d, loser's award %d | %d, "
                "result texts %d | %d pixels (player 1 | player 2)\n",
                title, playTitle, firstStars, secondStars, firstLoser, secondLoser, firstResult, secondResult);
    EXPECT_GE(title, 2000);
    EXPECT_LT(playTitle, 200);
    EXPECT_GE(firstStars, 1000) << "player 1 is not the winner";
    EXPECT_LT(secondStars, 50);
    EXPECT_GE(secondLoser, 10000) << "player 2 is not the loser";
    EXPECT_LT(firstLoser, 50);
    EXPECT_GE(firstResult, 300);
    EXPECT_GE(secondResult, 300);

    // Confirm left play: the main menu's title and rows again.
    const int menuTitle = CountInBand(shot + "menu.bmp", 0, 70, IsTitleColour, 160, 480);
    const int menuRows = CountInBand(shot + "menu.bmp", 145, 380, IsMenuColour, 160, 480);
    std::printf("[ probe ] menu.bmp after the game over: title %d, rows %d pixels\n", menuTitle, menuRows);
    EXPECT_GE(menuTitle, 200);
    EXPECT_GE(menuRows, 200);
}

// ---------------------------------------------------------------------------------------------------------
// A tutorial

// Frames after the tutorial's start (its name confirmed): it loads and the intro orbits (play from about 270);
// the player fires from TUTORIAL_FIRING_FROM until TUTORIAL_FIRING_UNTIL. The tutorial is
// passed at its tenth kill or, failing that, once its level counter reaches 6 (60 s of play, near frame 870):
// the next tutorial's script loads, the tutorial ends and its result page slides in.
constexpr int TUTORIAL_PLAY_FRAME = 300;
constexpr int TUTORIAL_FIRING_FROM = 270;
constexpr int TUTORIAL_FIRING_UNTIL = 950;
constexpr int TUTORIAL_RESULT_FRAME = 1000;

// The tutorial pages' HUD-blue texts (the label and the message, near 0, 96 to 144, 240 on screen): the arena's
// orange, its white markers, the zombies' greens and reds and the player's cyan have far less blue over green.
bool IsHudBlue(int r, int g, int b) { return b > 200 && r < 60 && b > g + 60; }

// The progress record's tutorial flags (eight bytes, one a tutorial, the first open on a new profile) and its
// lifetime total of kills (the first lifetime counter).
constexpr size_t TUTORIAL_FLAGS_AT = 500;
constexpr size_t TOTAL_KILLS_AT = 0;

// The first tutorial from the front end: the main menu's play row, the play menu's tutorials row, the first
// tutorial (open on a new profile). The player fires about him as a player learning the game would; the tutorial
// ends passed (its tenth kill, or its time), the record opens the second tutorial, and the tutorial's result page
// shows over the arena: its title, "TUTORIAL 1" and the passed message.
TEST(GameModePlay, TheFirstTutorialEndsOnItsResultPagePassed) {
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string shot = folder.path + "/";
    std::vector<Step> steps = ToMainMenu();
    Append(&steps, {{0, "Keypress(Return)"}, {40, "StartFrame()"},      // play: the play menu
                    {0, "Keypress(Down)"}, {10, "StartFrame()"},
                    {0, "Keypress(Down)"}, {10, "StartFrame()"},
                    {0, "Keypress(Return)"},                            // tutorials: the tutorial page
                    {40, "RenderFrame(" + shot + "select.bmp)"},
                    {0, "Keypress(Return)"}});                          // frame 0 of the tutorial's run
    Append(&steps, {{TUTORIAL_FIRING_FROM, "StartFrame()"}});
    Append(&steps, FireRoundAbout(TUTORIAL_FIRING_UNTIL - TUTORIAL_FIRING_FROM,
                                  {{TUTORIAL_PLAY_FRAME - TUTORIAL_FIRING_FROM, {"RenderFrame(" + shot + "play.bmp)"}}}));
    Append(&steps, {{TUTORIAL_RESULT_FRAME - TUTORIAL_FIRING_UNTIL, "RenderFrame(" + shot + "result.bmp)"},
                    {0, "Quit()"}});
    GameRunSetup run;
    run.folder = folder.path;
    run.script = Script(steps);
    RunGame(&run);
    ExpectCleanRun(run);

    // The tutorial page on the first tutorial: its name highlighted (about y 150).
    const int name = CountInBand(shot + "select.bmp", 135, 165, IsTitleColour, 160, 480);
    // Play on ARENA1 with the player's ring in the middle of the screen.
    const std::string play = shot + "play.bmp";
    const int floor = CountInBand(play, 120, 440, IsArenaFloor);
    const cCentroid ring = Centroid(play, 120, 440, IsFirstRingColour, 0, 640);
    std::printf("[ probe ] select.bmp: the name %d pixels; play.bmp: %d floor pixels, the ring %d pixels at %.0f\n",
                name, floor, ring.count, ring.x);
    EXPECT_GE(name, 300);
    EXPECT_GE(floor, 100000);
    EXPECT_GE(ring.count, 20);
    EXPECT_LT(std::fabs(ring.x - 640.0), 100.0);

    // Passed: the record (saved as the tutorial ended) opens the second tutorial. Its lifetime kills stay 0: a
    // tutorial's kills count nothing there, nor do the menu level's zombies, which go as the tutorial is chosen.
    const std::string save = ReadText(folder.path + "/data/grallox/remote/GRX.SAV");
    ASSERT_EQ(save.size(), RECORD_SIZE);
    uint32_t totalKills = 0;
    std::memcpy(&totalKills, save.data() + TOTAL_KILLS_AT, sizeof(totalKills));
    std::printf("[ probe ] GRX.SAV: tutorial flags %d %d, %u kills\n", save[TUTORIAL_FLAGS_AT],
                save[TUTORIAL_FLAGS_AT + 1], totalKills);
    EXPECT_EQ(save[TUTORIAL_FLAGS_AT + 1], 1) << "the tutorial was not passed";
    EXPECT_EQ(totalKills, 0u);

    // The result page over the arena: its title at the top (the yellow of its upper half, about 1,700 pixels; none in
    // play), "TUTORIAL 1" at y 180 and the message at y 240 in the HUD's blue. The passed message ("TUTORIAL
    // PASSED!", 420 pixels wide at 1280 x 720 measured) is far narrower than the failed one ("NOT PASSED THIS
    // TIME", 513 measured).
    const std::string result = shot + "result.bmp";
    const int title = CountInBand(result, 10, 50, IsTitleYellow, 160, 480);
    const int playTitle = CountInBand(play, 10, 50, IsTitleYellow, 160, 480);
    const int label = CountInBand(result, 170, 192, IsHudBlue);
    const int message = CountInBand(result, 228, 252, IsHudBlue);
    const int labelWidth = BandWidth(result, 170, 192, IsHudBlue);
    const int messageWidth = BandWidth(result, 228, 252, IsHudBlue);
    const int behind = CountInBand(result, 260, 420, IsArenaFloor);
    std::printf("[ probe ] result.bmp: title %d (play.bmp %d), label %d pixels %d wide, message %d pixels %d wide, "
                "%d floor pixels behind\n",
                title, playTitle, label, labelWidth, message, messageWidth, behind);
    EXPECT_GE(title, 800);
    EXPECT_LT(playTitle, 100);
    EXPECT_GE(label, 400);
    EXPECT_GE(message, 800);
    EXPECT_GT(labelWidth, 200);
    EXPECT_LT(labelWidth, 300);
    EXPECT_GT(messageWidth, 380);
    EXPECT_LT(messageWidth, 460);
    EXPECT_GE(behind, 10000);
}

} // namespace

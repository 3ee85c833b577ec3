#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/app/tests/GameRunSupport.h"
#include "testing/streams/TempFolder.h"

// Survival and defence played from the menus to their end as a player plays them, and the pause page's two ending
// rows, each a command script of the test's. Waits are frame counts (one Animate a frame); frames are drawn only
// where the probes look at them and once as play begins (the mouse aims through the camera of the last frame
// drawn). The figures of play come from the game's own Report() (ReportedPlay): the game mode, the rules' phase,
// the HUD's clock and player one's score.

using namespace GameRunSupport;

namespace {

// The level selection's mode row: Right steps from free to timed, defence and survival.
constexpr int MODE_FREE = 0;
constexpr int MODE_DEFENCE = 2;
constexpr int MODE_SURVIVAL = 3;

// The rules' phases as Report() prints them.
constexpr int PHASE_INTRO = 0;
constexpr int PHASE_ENDED = 1;
constexpr int PHASE_PLAYING = 2;

// Frames after the level's start (its start row confirmed): the level loads and the intro orbits; play begins near
// frame 270. PLAY_FRAME draws the arena (and aims the mouse by its camera), the player fires about him until
// FIRING_UNTIL.
constexpr int PLAY_FRAME = 290;
constexpr int FIRING_UNTIL = 490;

// From the main menu (ToMainMenu) to level 1 in a mode at normal, its start row confirmed: the play menu, the
// levels row, the level row confirmed, Right to the mode, the difficulty (normal) and start rows confirmed.
std::vector<Step> ToLevelOne(int mode, const std::string& selectShot) {
    std::vector<Step> steps = {{0, "Keypress(Return)"},              // play: the play menu
                               {40, "Keypress(Return)"},             // levels: the level selection
                               {40, "Keypress(Return)"}};            // on to the mode row
    for (int m = 0; m < mode; ++m) {
        steps.push_back({10, "Keypress(Right)"});
    }
    Append(&steps, {{10, "RenderFrame(" + selectShot + ")"},
                    {0, "Keypress(Return)"},                         // on to the difficulty row: normal
                    {10, "Keypress(Return)"},                        // on to the start row
                    {10, "Keypress(Return)"}});                      // frame 0 of the level's run
    return steps;
}

// Frames of play without input, a Report() every `every` of them.
std::vector<Step> WaitReporting(int frames, int every) {
    std::vector<Step> steps;
    for (int frame = every; frame <= frames; frame += every) {
        steps.push_back({every, "Report()"});
    }
    return steps;
}

// The steps run headless in the folder; the run must end cleanly.
GameRunSetup RunCleanly(const std::string& folder, const std::vector<Step>& steps) {
    GameRunSetup run;
    run.folder = folder;
    run.script = Script(steps);
    RunGame(&run);
    ExpectCleanRun(run);
    return run;
}

// The level's best score in the progress record: single-player records of normal difficulty (the third of the six
// tables of 48), entry level x 4 + mode.
uint64_t SavedLevelScore(const std::string& save, int level, int mode) {
    constexpr size_t LEVEL_RECORDS_AT = 19912;
    constexpr size_t NORMAL_TABLE = 2;
    uint64_t score = 0;
    const size_t at = LEVEL_RECORDS_AT + (NORMAL_TABLE * 48 + (size_t)(level * 4 + mode)) * sizeof(score);
    if (save.size() >= at + sizeof(score)) {
        std::memcpy(&score, save.data() + at, sizeof(score));
    }
    return score;
}

// The results page's title (the yellow of its upper half, none in play) and its score figure (y 152.9), whose
// menu-style green holds no red or blue, where the lit zombies behind the page keep a red of 60 and more.
constexpr float RESULTS_SCORE_LINE = 152.889f;
bool IsFigureGreen(int r, int g, int b) { return r < 40 && b < 40 && g > 100; }
int ResultsTitle(const std::string& path) { return CountInBand(path, 15, 50, IsTitleYellow, 200, 440); }

// What a mode's run must show from the menus to its end: the mode chosen, the arena's floor in play (no weather
// or sheet over it), the score rising from the kills, the game over, and the results page over the arena whose
// score figure is the score the level saved as its best (a new profile's first play).
struct cModeRun {
    const char* name;
    int mode;
    int endBy;                                  // the last frame the game over may come
    int resultsFrame;                           // the results page counted and at rest
    bool playAgain = false;                     // then PLAY AGAIN, and a pause in the new intro
};

// The results page's PLAY AGAIN (Escape) starts the level again from its intro. Escape in the intro opens the pause
// page, whose Escape (once the page is at rest) lets play go on: the intro runs into play. The page shown at the
// game over must take no input in the new run, or it takes the pause page's presses and play stays paused.
constexpr int PAUSED_REPORT = 20;               // frames after the pause: the page at rest, the session paused
constexpr int RESUMED_REPORT = 80;              // frames after the page's Escape: past the intro's 6 s
std::vector<Step> PlayAgainPausedInTheIntro() {
    return {{0, "Keypress(Escape)"},            // PLAY AGAIN
            {20, "Keypress(Escape)"},           // the pause page, 2 s into the intro
            {PAUSED_REPORT, "Report()"},
            {0, "Keypress(Escape)"},
            {RESUMED_REPORT, "Report()"}};
}

void PlayModeToItsEnd(const cModeRun& mode) {
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string shot = folder.path + "/";
    std::vector<Step> steps = ToMainMenu();
    Append(&steps, ToLevelOne(mode.mode, shot + "select.bmp"));
    Append(&steps, {{PLAY_FRAME, "RenderFrame(" + shot + "play.bmp)"}, {0, "Report()"}});
    Append(&steps, FireRoundAbout(FIRING_UNTIL - PLAY_FRAME));
    Append(&steps, {{0, "Report()"}});
    Append(&steps, WaitReporting(mode.endBy - FIRING_UNTIL, 50));
    Append(&steps, {{mode.resultsFrame - mode.endBy, "RenderFrame(" + shot + "results.bmp)"}, {0, "Report()"}});
    if (mode.playAgain) {
        Append(&steps, PlayAgainPausedInTheIntro());
    }
    Append(&steps, {{0, "Quit()"}});
    const GameRunSetup run = RunCleanly(folder.path, steps);

    std::vector<cPlayFigures> play = ReportedPlay(run.output);
    if (mode.playAgain) {
        ASSERT_GE(play.size(), 6u) << run.output;
        const cPlayFigures paused = play[play.size() - 2];
        const cPlayFigures resumed = play.back();
        play.resize(play.size() - 2);
        std::printf("[ probe ] %s: play again, paused in the intro: phase %d; %d frames after the page's Escape: "
                    "phase %d, clock %.2f\n",
                    mode.name, paused.phase, RESUMED_REPORT, resumed.phase, resumed.clock);
        EXPECT_EQ(paused.phase, PHASE_INTRO);
        EXPECT_EQ(resumed.phase, PHASE_PLAYING) << "the pause page in the new intro did not answer its Escape";
    }
    ASSERT_GE(play.size(), 4u) << run.output;
    const cPlayFigures& start = play.front();
    const cPlayFigures& fired = play[1];
    const cPlayFigures& last = play.back();
    size_t over = 0;
    while (over < play.size() && play[over].phase != PHASE_ENDED) {
        over++;
    }
    std::printf("[ probe ] %s: mode %d; at play %d: phase %d, clock %.2f, score %llu; after the firing: clock %.2f, "
                "score %llu; game over at report %zu of %zu; at the results: clock %.2f, score %llu\n",
                mode.name, start.mode, PLAY_FRAME, start.phase, start.clock, start.score, fired.clock, fired.score,
                over, play.size(), last.clock, last.score);
    EXPECT_EQ(start.mode, mode.mode);
    EXPECT_EQ(start.phase, PHASE_PLAYING);
    EXPECT_EQ(fired.phase, PHASE_PLAYING);
    EXPECT_GT(fired.score, start.score) << "no kill scored";
    if (mode.mode == MODE_SURVIVAL) {
        // The clock counts the time survived: the firing's 20 seconds on it.
        EXPECT_NEAR(fired.clock - start.clock, 0.1 * (FIRING_UNTIL - PLAY_FRAME), 0.05);
    } else {
        EXPECT_EQ(fired.clock, 0.0) << "defence has no clock";
    }
    EXPECT_LT(over, play.size()) << "no game over by frame " << mode.endBy;
    EXPECT_EQ(last.phase, PHASE_ENDED);

    // Play: ARENA1's floor fills the view.
    const int floor = CountInBand(shot + "play.bmp", 120, 440, IsArenaFloor);
    // The results page: its title, and its score figure as many glyphs as the saved best written out.
    const int title = ResultsTitle(shot + "results.bmp");
    const int playTitle = ResultsTitle(shot + "play.bmp");
    const std::string save = ReadText(folder.path + "/data/grallox/remote/GRX.SAV");
    ASSERT_EQ(save.size(), RECORD_SIZE);
    const uint64_t saved = SavedLevelScore(save, 0, mode.mode);
    const int glyphs = CountFigureGlyphs(shot + "results.bmp", RESULTS_SCORE_LINE, IsFigureGreen);
    std::printf("[ probe ] %s: play.bmp %d floor pixels; results.bmp: title %d (play.bmp %d), score figure %d glyphs; "
                "GRX.SAV: best %llu\n",
                mode.name, floor, title, playTitle, glyphs, (unsigned long long)saved);
    EXPECT_GE(floor, 100000) << "the arena is covered";
    EXPECT_GE(title, 300);
    EXPECT_LT(playTitle, 50);
    EXPECT_EQ(saved, last.score);
    EXPECT_GT(saved, 0u);
    EXPECT_EQ(glyphs, (int)GroupedFigure(saved).size());
}

// Survival on level 1 at normal: it rains from the start, the clock counts up from 0, the pistol's kills score,
// and the player, who stops firing, is overrun: the game over and the results page; then PLAY AGAIN, and the pause
// page opened in the new intro answers.
TEST(GameModeEndPlay, SurvivalAtNormalFromTheMenusToItsResults) {
    PlayModeToItsEnd({"survival", MODE_SURVIVAL, 1050, 1150, true});
}

// Defence on level 1 at normal: the girlfriend in her chair; the pistol's kills score; the zombies overrun her or
// the player: the game over and the results page.
TEST(GameModeEndPlay, DefenceAtNormalFromTheMenusToItsResults) {
    PlayModeToItsEnd({"defence", MODE_DEFENCE, 1550, 1650});
}

// ---------------------------------------------------------------------------------------------------------
// The pause page's ending rows

// Escape opens the pause page; its rows 4 and 5 end the game after a question. From the row highlighted, Down the
// given times, confirm, the dialog's first answer (Left chooses it whichever is highlighted) and confirm it.
std::vector<Step> PauseRowAnswered(int downs, const std::string& questionShot) {
    std::vector<Step> steps = {{0, "Keypress(Escape)"}, {20, "StartFrame()"}};
    for (int i = 0; i < downs; ++i) {
        Append(&steps, {{0, "Keypress(Down)"}, {3, "StartFrame()"}});
    }
    Append(&steps, {{0, "Keypress(Return)"},
                    {10, "Keypress(Left)"},
                    {3, "RenderFrame(" + questionShot + ")"},
                    {0, "Keypress(Return)"}});
    return steps;
}

// Free play on level 1 at normal: the pistol's kills score; the pause page's row 4 (RESTART LEVEL, "Restart this
// level? The score of this game is lost.") answered yes starts the level again from its intro with the score gone
// and the page closed; its row 5 (QUIT GAME, "Are you sure you want to quit?") answered yes ends the game on its
// results page. The restarted level sets its HUD up again, so the second pause opens on row 0 too.
TEST(GameModeEndPlay, ThePausePagesEndingRowsRestartTheLevelAndQuitToTheResults) {
    constexpr int FIRED_UNTIL = 440;
    constexpr int RESTARTED_REPORT = 5;         // frames after the restart's answer
    constexpr int REPLAYING = 90;               // the intro again (6 s) and a little play
    constexpr int RESULTS = 60;                 // after the quit's answer: the page slid in
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string shot = folder.path + "/";
    std::vector<Step> steps = ToMainMenu();
    Append(&steps, ToLevelOne(MODE_FREE, shot + "select.bmp"));
    Append(&steps, {{PLAY_FRAME, "RenderFrame()"}, {0, "Report()"}});
    Append(&steps, FireRoundAbout(FIRED_UNTIL - PLAY_FRAME));
    Append(&steps, {{0, "Report()"}});
    Append(&steps, PauseRowAnswered(4, shot + "restart.bmp"));
    Append(&steps, {{RESTARTED_REPORT, "Report()"}, {REPLAYING, "RenderFrame(" + shot + "again.bmp)"}, {0, "Report()"}});
    Append(&steps, PauseRowAnswered(5, shot + "quit.bmp"));
    Append(&steps, {{RESULTS, "RenderFrame(" + shot + "results.bmp)"}, {0, "Report()"}, {0, "Quit()"}});
    const GameRunSetup run = RunCleanly(folder.path, steps);

    const std::vector<cPlayFigures> play = ReportedPlay(run.output);
    ASSERT_EQ(play.size(), 5u) << run.output;
    std::printf("[ probe ] pause rows: phase and score at play %d / %d, %llu; after the firing %d, %llu; after the "
                "restart %d, %llu; %d frames on %d, %llu; after the quit %d, %llu\n",
                PLAY_FRAME, play[0].phase, play[0].score, play[1].phase, play[1].score, play[2].phase, play[2].score,
                REPLAYING, play[3].phase, play[3].score, play[4].phase, play[4].score);
    EXPECT_EQ(play[0].mode, MODE_FREE);
    EXPECT_EQ(play[1].phase, PHASE_PLAYING);
    EXPECT_GT(play[1].score, 0u) << "no kill scored before the restart";
    // Row 4: the level again from its intro, the score of the game gone; then play.
    EXPECT_EQ(play[2].phase, PHASE_INTRO) << "row 4 did not restart the level";
    EXPECT_EQ(play[2].score, 0u);
    EXPECT_EQ(play[3].phase, PHASE_PLAYING);
    // Row 5: the game ended on its results page, the arena behind it.
    EXPECT_EQ(play[4].phase, PHASE_ENDED) << "row 5 did not end the game";

    // The questions over the paused game (the dialog's answers in the menu styles), the page gone after the
    // restart (its title's yellow), the results page's title after the quit.
    const int restartQuestion = CountInBand(shot + "restart.bmp", 150, 330, IsMenuColour);
    const int quitQuestion = CountInBand(shot + "quit.bmp", 150, 330, IsMenuColour);
    const int pageAgain = CountInBand(shot + "again.bmp", 15, 50, IsTitleYellow, 200, 440);
    const int floorAgain = CountInBand(shot + "again.bmp", 120, 440, IsArenaFloor);
    const int results = ResultsTitle(shot + "results.bmp");
    std::printf("[ probe ] restart.bmp %d and quit.bmp %d menu-green pixels; again.bmp: title %d, floor %d; "
                "results.bmp: title %d\n",
                restartQuestion, quitQuestion, pageAgain, floorAgain, results);
    EXPECT_GE(restartQuestion, 200);
    EXPECT_GE(quitQuestion, 200);
    EXPECT_LT(pageAgain, 50);
    EXPECT_GE(floorAgain, 100000);
    EXPECT_GE(results, 300);
}

} // namespace

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/app/tests/GameRunSupport.h"
#include "testing/streams/TempFolder.h"

// Plays of the whole program as a player would play them, each a command script of the test's: two players in
// co-operative play with the second on a scripted pad, the options page's volume kept across a restart, and the
// main menu's quit row. Waits are frame counts (one Animate a frame); the probes look at the screenshots and at
// the saved progress record.

using namespace GameRunSupport;

namespace {



// The respawn's drop-in column after its white fade-in, one of the content's two drop-in models picked at random
// at each respawn. The normal one's pale mint (185, 255, 239 on screen) dims to a dark teal (44, 56, 52) before
// it goes, red always the lowest and at 0.65 to 0.9 of the green. The electric one's pale lemon (255, 255, 145)
// dims to a dark olive (56, 54, 39), red level with green and blue at 0.57 to 0.72 of it. The markers and the
// fade-in are white or near it (blue above 0.85 of the green), player 1's ring's blue is under a fifth of its
// green, the players' bodies and player 2's ring hold next to no red, the floor and the walls more red than green.
bool IsNormalDropInColour(int r, int g, int b) {
    return g >= 50 && r < b && b <= g && 5 * r >= 3 * g && 25 * r <= 23 * g;
}
bool IsElectricDropInColour(int r, int g, int b) {
    return g >= 50 && 10 * r >= 9 * g && 10 * r <= 12 * g && 20 * b >= 9 * g && 5 * b <= 4 * g;
}
bool IsDropInColour(int r, int g, int b) { return IsNormalDropInColour(r, g, b) || IsElectricDropInColour(r, g, b); }

// The progress record's fields the options pages keep: the effect and music volumes.
constexpr size_t SOUND_VOLUME_AT = 20;
constexpr size_t MUSIC_VOLUME_AT = 24;

float RecordFloat(const std::string& record, size_t at) {
    float value = 0.0f;
    if (record.size() >= at + sizeof(value)) {
        std::memcpy(&value, record.data() + at, sizeof(value));
    }
    return value;
}

// ---------------------------------------------------------------------------------------------------------
// Co-operative play

// The co-operative level where level 1's free level lies: the level selection's first choice (level 1, free,
// normal) then starts two players on the split screen. The front end starts two-player levels only from the
// developers' level list, so the play takes the single-player road into coop1_free.bin.
const char* const LEVEL_ONE_FREE = "Assets/GameData/Levels/Scripts/Level1_free.bin";
const char* const COOP_ONE_FREE = "Assets/GameData/Levels/Scripts/coop1_free.bin";

// Frames after the level's start (see the script below) where the play looks; only these are drawn.
constexpr int VIEWS_FRAME = 350;                // both players standing at the start, both views following them
constexpr int STICK_RIGHT_FRAME = 360;          // the second pad's stick full right ...
constexpr int STICK_BACK_FRAME = 410;           // ... and back to the centre
constexpr int DEATH_WATCH_FIRST = 530;          // player 1 standing again after his first death and respawn;
constexpr int DEATH_WATCH_LAST = 640;           // his second death and respawn lie between (measured below)
constexpr int DEATH_WATCH_STEP = 2;             // the drop-in column stands for about 11 frames

std::string ShotName(int frame) { return "coop" + std::to_string(frame) + ".bmp"; }

bool ShotTaken(int frame) {
    return frame == VIEWS_FRAME || frame == STICK_BACK_FRAME ||
           (frame >= DEATH_WATCH_FIRST && frame <= DEATH_WATCH_LAST &&
            (frame - DEATH_WATCH_FIRST) % DEATH_WATCH_STEP == 0);
}

// Two players in co-operative play on ARENA1: player 1 on the keyboard and mouse, player 2 on the second pad
// (XInput user 1, the one after the settings' XInputID 0), held by the script's Pad command. The split screen
// draws both views, each following its player; player 2 walks right when its stick says so; player 1, left
// standing in the opening waves, dies and drops in again.
TEST(GamePlay, CoopTheSecondPlayerPlaysOnTheSecondPadBothViewsDrawnAndADeathAndRespawn) {
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string coop = ReadText(std::string(VRDX_CONTENT_DIR) + "/" + COOP_ONE_FREE);
    ASSERT_FALSE(coop.empty());
    GameRunSetup run;
    run.folder = folder.path;
    run.workingFolder = folder.path + "/content";
    MirrorContent(VRDX_CONTENT_DIR, run.workingFolder, {{LEVEL_ONE_FREE, coop}});

    std::vector<Step> steps = ToMainMenu();
    // Play, levels: the level selection on level 1, free, normal; on through the rows to start.
    Append(&steps, {{0, "Keypress(Return)"}, {40, "StartFrame()"}, {0, "Keypress(Return)"}, {40, "StartFrame()"}});
    for (int i = 0; i < 4; ++i) {
        Append(&steps, {{0, "Keypress(Return)"}, {10, "StartFrame()"}});
    }
    // From here, frame 0 of the level's run: it loads (about 200 frames), the intro orbits, play begins near
    // 260. Only the probed frames are drawn and saved: what the game does does not hang on drawing.
    int waited = 0;
    for (int frame = 1; frame <= DEATH_WATCH_LAST; ++frame) {
        waited++;
        if (ShotTaken(frame)) {
            steps.push_back({waited, "RenderFrame(" + folder.path + "/" + ShotName(frame) + ")"});
            waited = 0;
        }
        if (frame == STICK_RIGHT_FRAME || frame == STICK_BACK_FRAME) {
            steps.push_back({waited, frame == STICK_RIGHT_FRAME ? "Pad(1,32767,0)" : "Pad(1,0,0)"});
            waited = 0;
        }
    }
    steps.push_back({waited, "Report()"});
    steps.push_back({0, "Quit()"});
    run.script = Script(steps);
    RunGame(&run);
    ExpectCleanRun(run);
    // The figures' line, two players in play.
    EXPECT_EQ(Count(run.output, "Figures: resident_kib="), 1u) << run.output;
    EXPECT_NE(run.output.find(" pool.players=2 "), std::string::npos) << run.output;

    const std::string views = folder.path + "/" + ShotName(VIEWS_FRAME);
    const std::string moved = folder.path + "/" + ShotName(STICK_BACK_FRAME);
    ASSERT_FALSE(ReadBmp(views).Empty()) << "no screenshot";
    // Both halves show the arena (about 100,000 floor pixels each measured), each view following its player:
    // player 1's yellow ring in the middle of the left half, player 2's cyan ring in the middle of the right
    // (about 180 ring pixels each, at 321 and 960 measured).
    ExpectSplitViews(views, ShotName(VIEWS_FRAME).c_str(), 30000, 80, 60.0);
    // Five seconds of the second pad's stick held right: in player 1's view player 2's ring went right (from
    // near the start, about 357, to about 578 measured); player 2's own view still keeps it in its middle.
    const cCentroid before = Centroid(views, 120, 440, IsSecondRingColour, 0, 320);
    const cCentroid after = Centroid(moved, 120, 440, IsSecondRingColour, 0, 320);
    const cCentroid own = Centroid(moved, 120, 440, IsSecondRingColour, 320, 640);
    std::printf("[ probe ] player 2's ring in the left view: %.0f before the stick, %.0f after; in its own view %.0f\n",
                before.x, after.x, own.x);
    ASSERT_GT(before.count, 40);
    ASSERT_GT(after.count, 40);
    EXPECT_GT(after.x - before.x, 100.0) << "player 2 did not walk right";
    EXPECT_LT(std::fabs(own.x - 960.0), 60.0);

    // Player 1's second death and respawn, in order, in the middle of the left view. Measured: he falls near
    // frame 536 with his ring still about him (155 to 185 ring pixels standing); the grabbing hands close over
    // him at 565 (3 to 15 ring pixels showing) until he is parked out of play at 605; his ring alone lies on
    // the drop-in spot (about 190 pixels) until the column stands there from 609 to 619 (white as it fades in
    // to 612, then 1,300 to 1,900 pixels of its colour from 613, the ring about it 60 to 95); from 620 he
    // stands there again, his ring back (165 to 195 pixels): the watch finds the ring gone at 566 (for 20
    // shots), the column at 614 and the ring back at 620. Which drop-in he gets is random (the electric one in
    // the measured play; the normal one measured alike, the same frames and counts). His first death (a fall
    // from 379 and a disintegration, the ring left in sight) and respawn lie before the watch, as does player
    // 2's.
    int gone = -1;
    int goneShots = 0;                          // shots without the ring from then to the drop-in
    int dropIn = -1;
    int back = -1;
    for (int frame = DEATH_WATCH_FIRST; frame <= DEATH_WATCH_LAST; frame += DEATH_WATCH_STEP) {
        const cBmpPixels shot = ReadBmp(folder.path + "/" + ShotName(frame));
        ASSERT_FALSE(shot.Empty()) << "no screenshot of frame " << frame;
        const int ring = CountPixels(shot, 320, 300, 90, IsFirstRingColour);
        const int column = CountPixels(shot, 320, 250, 90, IsDropInColour);
        std::printf("[ probe ] frame %d: %d pixels of player 1's ring, %d of the drop-in column\n", frame,
                    ring, column);
        if (frame == DEATH_WATCH_FIRST) {
            EXPECT_GE(ring, 120) << "player 1 is not standing at the watch's start";
        } else if (gone < 0 && ring < 40) {
            gone = frame;
            goneShots = 1;
        } else if (gone >= 0 && dropIn < 0 && ring < 40) {
            goneShots++;
        } else if (gone >= 0 && dropIn < 0 && column >= 500) {
            dropIn = frame;
        } else if (dropIn >= 0 && back < 0 && ring >= 100 && column < 500) {
            back = frame;
        }
    }
    std::printf("[ probe ] player 1's ring gone at %d (%d shots), the drop-in column at %d, the ring back at %d\n",
                gone, goneShots, dropIn, back);
    EXPECT_GE(gone, 0) << "player 1 never died";
    EXPECT_GE(goneShots, 10) << "player 1's ring was hidden for a moment only, not by a death";
    EXPECT_GE(dropIn, 0) << "no drop-in after the death";
    EXPECT_GE(back, 0) << "player 1 never came back";
}

// ---------------------------------------------------------------------------------------------------------
// The options page

// From the main menu to the options page (its fourth row) and on: the keys given, a slide's time after each;
// the page's screenshots on opening and after the keys; Escape (back: the record saved); the main menu; Quit.
std::string OptionsScript(const std::string& shot, const std::vector<const char*>& keys) {
    std::vector<Step> steps = ToMainMenu();
    Append(&steps, ToMainMenuRow(3));
    Append(&steps, {{0, "Keypress(Return)"}, {40, "RenderFrame(" + shot + "-open.bmp)"}});
    for (const char* key : keys) {
        Append(&steps, {{0, std::string("Keypress(") + key + ")"}, {10, "StartFrame()"}});
    }
    Append(&steps, {{10, "RenderFrame(" + shot + "-changed.bmp)"}, {0, "Keypress(Escape)"}, {40, "StartFrame()"},
                    {0, "Quit()"}});
    return Script(steps);
}

// The options page's volumes, changed in one run of the program and read back in the next from GRX.SAV: the
// first run turns the sound effects down a step (10 to 9) and the music three (to 7) and leaves with Back, which
// saves; the second opens the page on what was saved (its highlighted row reads 9, narrower than 10) and turns
// the effects down once more, so its save holds 0.8 only when it had read 0.9, and still the music's 0.7.
TEST(GamePlay, OptionsAVolumeChangeIsSavedAndReadBackAfterARestart) {
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string save = folder.path + "/data/grallox/remote/GRX.SAV";
    GameRunSetup first;
    first.folder = folder.path;
    first.script = OptionsScript(folder.path + "/first", {"Left", "Down", "Left", "Left", "Left"});
    RunGame(&first);
    ExpectCleanRun(first);
    const std::string once = ReadText(save);
    ASSERT_EQ(once.size(), RECORD_SIZE);
    EXPECT_FLOAT_EQ(RecordFloat(once, SOUND_VOLUME_AT), 0.9f);
    EXPECT_FLOAT_EQ(RecordFloat(once, MUSIC_VOLUME_AT), 0.7f);

    GameRunSetup second;
    second.folder = folder.path;
    second.script = OptionsScript(folder.path + "/second", {"Left"});
    RunGame(&second);
    ExpectCleanRun(second);
    const std::string twice = ReadText(save);
    ASSERT_EQ(twice.size(), RECORD_SIZE);
    EXPECT_FLOAT_EQ(RecordFloat(twice, SOUND_VOLUME_AT), 0.8f) << "the second run did not read 0.9 back";
    EXPECT_FLOAT_EQ(RecordFloat(twice, MUSIC_VOLUME_AT), 0.7f) << "the music volume was not kept";

    // On the screen: the page's title over its rows; the first row highlighted on opening, its value 10 in the
    // first run and 9 in the second (593 and 556 pixels wide measured at 1280 x 720); after Down the highlight on
    // the music row.
    const int title = CountInBand(folder.path + "/first-open.bmp", 0, 70, IsTitleColour);
    const int rows = CountInBand(folder.path + "/first-open.bmp", 130, 380, IsMenuColour);
    const int firstWidth = BandWidth(folder.path + "/first-open.bmp", 100, 130, IsTitleColour);
    const int secondWidth = BandWidth(folder.path + "/second-open.bmp", 100, 130, IsTitleColour);
    const int musicRow = CountInBand(folder.path + "/first-changed.bmp", 130, 170, IsTitleColour);
    std::printf("[ probe ] options: title %d and row %d pixels; the sound row %d wide in the first run, %d in the "
                "second; the music row highlighted by %d pixels\n",
                title, rows, firstWidth, secondWidth, musicRow);
    EXPECT_GE(title, 200);
    EXPECT_GE(rows, 1000);
    ASSERT_GT(firstWidth, 0);
    ASSERT_GT(secondWidth, 0);
    EXPECT_GT(firstWidth - secondWidth, 15) << "the second run's page does not show the saved level";
    EXPECT_GE(musicRow, 1000);
}

// Taps shorter than a frame (Tap: the key goes down and up before the frame reads the input) work the menus as
// held presses do: Return on the title, Down three times to the options row and Return open the options page, and
// a Down tapped one frame later, while the main menu slides out and the page has not come in, moves the page's
// highlight to its music row once the page takes input.
TEST(GamePlay, TapsShorterThanAFrameAndATapDuringASlideAreTaken) {
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string shot = folder.path + "/options.bmp";
    std::vector<Step> steps = {{300, "StartFrame()"}, {0, "Tap(Return)"}, {40, "StartFrame()"}};
    for (int i = 0; i < 3; ++i) {
        Append(&steps, {{0, "Tap(Down)"}, {10, "StartFrame()"}});
    }
    Append(&steps, {{0, "Tap(Return)"}, {1, "Tap(Down)"}, {40, "RenderFrame(" + shot + ")"}, {0, "Quit()"}});
    GameRunSetup run;
    run.folder = folder.path;
    run.script = Script(steps);
    RunGame(&run);
    ExpectCleanRun(run);
    // The page's title over its rows, the highlight (title colours) on the music row and not on the sound row.
    const int title = CountInBand(shot, 0, 70, IsTitleColour);
    const int soundRow = CountInBand(shot, 100, 130, IsTitleColour);
    const int musicRow = CountInBand(shot, 130, 170, IsTitleColour);
    std::printf("[ probe ] options after taps: title %d pixels, highlight %d on the sound row, %d on the music row\n",
                title, soundRow, musicRow);
    EXPECT_GE(title, 200) << "the options page did not open";
    EXPECT_GE(musicRow, 1000) << "the Down tapped during the slide was lost";
    EXPECT_LT(soundRow, musicRow / 10);
}

// The in-game options page changes the record at the moment of the change, and its Back saves the record as it
// is (unlike the front-end page, whose Back writes the volumes in force first): two steps down of the music in
// a level's pause reach GRX.SAV only when the change itself wrote the record.
TEST(GamePlay, OptionsTheInGamePagesMusicChangeIsInTheRecordItsBackSaves) {
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string save = folder.path + "/data/grallox/remote/GRX.SAV";
    std::vector<Step> steps = ToMainMenu();
    Append(&steps, {{0, "Keypress(Return)"},                            // play: the play menu
                    {40, "Keypress(Return)"},                           // levels: the level selection
                    {40, "Keypress(Return)"},                           // level 1 (free, normal): the mode row
                    {10, "Keypress(Return)"},                           // the difficulty row
                    {10, "Keypress(Return)"},                           // the start row
                    {10, "Keypress(Return)"},                           // start: Level1_free loads
                    {320, "Keypress(Escape)"},                          // in play: the pause's options page
                    {40, "Keypress(Down)"},                             // the music row
                    {10, "Keypress(Left)"},
                    {10, "Keypress(Left)"},                             // music 8
                    {10, "RenderFrame(" + folder.path + "/pause.bmp)"},
                    {0, "Keypress(Escape)"},                            // back: the record saved
                    {40, "Quit()"}});
    GameRunSetup run;
    run.folder = folder.path;
    run.script = Script(steps);
    RunGame(&run);
    ExpectCleanRun(run);
    const std::string record = ReadText(save);
    ASSERT_EQ(record.size(), RECORD_SIZE);
    EXPECT_FLOAT_EQ(RecordFloat(record, MUSIC_VOLUME_AT), 0.8f) << "the change did not write the record";
    EXPECT_FLOAT_EQ(RecordFloat(record, SOUND_VOLUME_AT), 1.0f);
}

// ---------------------------------------------------------------------------------------------------------
// The quit row

// The main menu's last row: its dialog asks, the first choice (yes, highlighted when it opens) ends the program
// by itself, with exit code 0, before the script's last frames; the progress record is what it was, byte for
// byte (nothing in the run changes it).
TEST(GamePlay, TheQuitRowsDialogEndsTheProgramWellAndKeepsTheSave) {
    VRDX::Testing::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string remote = folder.path + "/data/grallox/remote";
    std::filesystem::create_directories(remote);
    std::string record = SavedRecord();
    const float soundVolume = 0.6f;
    const float musicVolume = 0.4f;
    std::memcpy(&record[SOUND_VOLUME_AT], &soundVolume, sizeof(soundVolume));
    std::memcpy(&record[MUSIC_VOLUME_AT], &musicVolume, sizeof(musicVolume));
    std::ofstream(remote + "/GRX.SAV", std::ios::binary) << record;

    const std::string dialog = folder.path + "/dialog.bmp";
    const std::string after = folder.path + "/after.bmp";
    std::vector<Step> steps = ToMainMenu();
    Append(&steps, ToMainMenuRow(5));
    Append(&steps, {{10, "StartFrame()"},
                    {0, "Keypress(Return)"},             // the quit row: the dialog
                    {20, "RenderFrame(" + dialog + ")"},
                    {0, "Keypress(Return)"},             // yes
                    {60, "RenderFrame(" + after + ")"},  // never reached
                    {0, "Quit()"}});
    GameRunSetup run;
    run.folder = folder.path;
    run.script = Script(steps);
    RunGame(&run);
    ExpectCleanRun(run);
    EXPECT_FALSE(FileExists(after)) << "the program went on after the dialog's yes";
    EXPECT_TRUE(ReadText(remote + "/GRX.SAV") == record) << "the save changed";

    // The dialog over the darkened menu: its question in the menu style near y 120, yes highlighted (the title
    // style) near (240, 240) and no in the menu style near (400, 240).
    const int question = CountInBand(dialog, 105, 135, IsMenuColour, 120, 520);
    const int yes = CountInBand(dialog, 225, 255, IsTitleColour, 190, 290);
    const int no = CountInBand(dialog, 225, 255, IsMenuColour, 350, 450);
    const int noHighlighted = CountInBand(dialog, 225, 255, IsTitleColour, 350, 450);
    std::printf("[ probe ] dialog: question %d, yes %d, no %d (highlighted %d) pixels\n", question, yes, no,
                noHighlighted);
    EXPECT_GE(question, 1000);
    EXPECT_GE(yes, 300);
    EXPECT_GE(no, 300);
    EXPECT_LT(noHighlighted, 50);
}

} // namespace

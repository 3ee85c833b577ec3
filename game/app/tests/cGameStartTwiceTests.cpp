// The game object started with the program's composition, run through its start-up steps and a few frames of
// the front end, then ended; and all of that once more in the same process. The program starts the game once,
// but anything that keeps state of one run past the game's end (a shared style holding the glyph image and the
// font of the first run) shows as a fault of the second run: under AddressSanitizer a use after free or a
// double free.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "engine/core/database/PDatabase.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/app/cGameComposition.h"
#include "game/core/game/cGame.h"
#include "game/ui/cUITextStyles.h"
#include "game/ui/elements/cTextStyle.h"
#include "platform/audio/PAudioOutput.h"
#include "testing/render/CountingRenderInterface.h"

using namespace VRDX;

namespace {

constexpr float RUN_DT = 1.0f / 60.0f;
// Frames for the start-up steps, which wait on the input/output thread's loads: far more than an idle machine
// needs, so that a loaded one still gets there (10,000 ran out at step 5 of 8 at a load of 50 on 8 processors);
// the bound only ends a run that never gets there.
constexpr int32_t MAX_STARTUP_FRAMES = 200000;
constexpr int32_t FRONT_END_FRAMES = 30;

// One run of the game object as the program makes it: the engine started, the global database, the
// composition bound, the game's Init, its start-up steps with a frame after each, a few front-end frames
// drawn; then the game's Shutdown and the engine stopped. Answers what the shared styles held while it ran.
struct RunRecord {
    bool started = false;
    cFont* smallFont = nullptr;                 // the font gTextStyleSmall pointed at
    cFont* popupFont = nullptr;                 // the font gTextStylePopup pointed at
    cFont* ownFonts[2] = {};                    // the run's text styles' fonts

    bool OwnFont(const cFont* font) const { return font != nullptr && (font == ownFonts[0] || font == ownFonts[1]); }
};

RunRecord RunTheGameOnce(PNullAudioOutput* audio) {
    RunRecord record;
    cGame& game = cGame::Get();
    PEngineRuntime engine;
    engine.setWorkerCount(1);
    EXPECT_EQ(engine.start(), PE_NO_ERROR);
    Testing::CountingRenderInterface counting;
    counting.width = 1280;
    counting.height = 720;
    PResult result = PE_NO_ERROR;
    const PDatabaseKey globalDb = PDatabase::createDatabase("GlobalDB", nullptr, &result);
    EXPECT_EQ(result, PE_NO_ERROR);

    const auto composition = std::make_unique<cGameComposition>();
    game.GetSound().SetOutput(audio);
    game.SetGlobalDatabase(globalDb);
    composition->Bind(game);
    record.started = game.Init();
    EXPECT_TRUE(record.started);
    game.SetRenderInterface(&counting);
    for (int32_t frame = 0; frame < MAX_STARTUP_FRAMES && game.GetStartupStep() < cGame::LAST_STARTUP_STEP; ++frame) {
        (void)game.StartupStep();
        game.Update(RUN_DT);
        usleep(100);
    }
    EXPECT_EQ(game.GetStartupStep(), cGame::LAST_STARTUP_STEP);
    EXPECT_EQ(game.GetQuitRequest(), 0);
    for (int32_t frame = 0; frame < FRONT_END_FRAMES; ++frame) {
        game.Update(RUN_DT);
        game.Render();
    }
    record.smallFont = gTextStyleSmall.GetFont();
    record.popupFont = gTextStylePopup.GetFont();
    record.ownFonts[0] = composition->textStyles.Font(0);
    record.ownFonts[1] = composition->textStyles.Font(1);

    for (int32_t i = 0; i < 100000 && !game.IsReadyForShutdown(); ++i) {
        usleep(100);
    }
    game.Shutdown();
    game.GetWorld().GetLevel().Release();
    game.SetRenderInterface(nullptr);
    engine.stop();
    return record;
}

} // namespace

TEST(GameStartTwice, TheSecondRunStartsFromNothingAndEndsCleanly) {
    char folder[4096] = {};
    ASSERT_NE(getcwd(folder, sizeof(folder)), nullptr);
    ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
    PNullAudioOutput audio;

    // Each run's shared styles draw with that run's fonts; once it is over no shared style keeps a font or a
    // glyph image of it.
    for (int32_t run = 0; run < 2; ++run) {
        const RunRecord record = RunTheGameOnce(&audio);
        ASSERT_TRUE(record.started) << "run " << run;
        EXPECT_TRUE(record.OwnFont(record.smallFont)) << "run " << run;
        EXPECT_TRUE(record.OwnFont(record.popupFont)) << "run " << run;
        for (const cTextStyle* style : {&gTextStyleSmall, &gTextStylePopup, &gTextStyleTitle, &gTextStyleMenu}) {
            EXPECT_EQ(style->GetFont(), nullptr) << "run " << run;
            EXPECT_EQ(const_cast<cTextStyle*>(style)->GetGlyphImage().GetSegmentSet(), nullptr) << "run " << run;
        }
    }
    ASSERT_EQ(chdir(folder), 0);
}

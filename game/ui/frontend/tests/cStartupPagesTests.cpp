// The start-up and title pages over the recording owner and context: the splash timetable, the profile page's
// load states over a save device of a temporary online store, the title page and its option carousel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/save/cSaveGame.h"
#include "game/ui/frontend/cSplashScreen.h"
#include "game/ui/frontend/cStartupPages.h"
#include "game/ui/frontend/cTitleOptionCarousel.h"
#include "game/ui/frontend/cVersionScreen.h"
#include "game/ui/frontend/tests/SelectionFixture.h"
#include "platform/online/POnline.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"

namespace {

constexpr float SPLASH_FRAME = 0.1f;
constexpr float ALPHA_SLACK = 1e-4f;

float Alpha(const cUIImage& image) { return image.GetCornerColour(0).v[3]; }

// ---------------------------------------------------------------------------------------------------------
// Splash

class SplashScreen : public SelectionFixture {
protected:
    SplashScreen() {
        context.loadState = 7;
        splash.Reset();
        splash.Init(&owner, 0);
    }

    // Frames until the step changes (at most limit); the frames it took.
    int FramesToNextStep(int limit = 200) {
        const int32_t from = splash.GetStep();
        for (int frame = 1; frame <= limit; ++frame) {
            splash.Update(SPLASH_FRAME);
            if (splash.GetStep() != from) {
                return frame;
            }
        }
        return -1;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            splash.Update(SPLASH_FRAME);
        }
    }

    cSplashScreen splash;
};

// Each step's pictures half a second in and half a second before its end: the first splash only fades out,
// the second splash, the logo and the text line fade in and out. Each step ends on the first frame that finds
// its timer at 5 s, without moving it.
TEST_F(SplashScreen, EveryStepFadesByItsTableAndLastsFiveSecondsAndAFrame) {
    struct Step {
        int32_t step;
        std::vector<const cUIImage*> pictures;
        float early, late;
    };
    const Step steps[] = {{0, {&splash.GetFirstSplash()}, 1.0f, 0.5f},
                          {1, {&splash.GetSecondSplash()}, 0.5f, 0.5f},
                          {2, {&splash.GetLogo()}, 0.5f, 0.5f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.step);
        ASSERT_EQ(splash.GetStep(), s.step);
        EXPECT_EQ(splash.GetPageState(), s.step);
        for (const cUIImage* picture : s.pictures) {
            EXPECT_TRUE(picture->IsVisible());
        }
        Frames(5);
        for (const cUIImage* picture : s.pictures) {
            EXPECT_NEAR(Alpha(*picture), s.early, ALPHA_SLACK);
        }
        if (s.step == 2) {
            EXPECT_NEAR(splash.GetTextLine().GetAlpha(), s.early, ALPHA_SLACK);
            EXPECT_TRUE(splash.GetTextLine().GetText() == std::u16string(u"string 322"));
        }
        Frames(40);
        for (const cUIImage* picture : s.pictures) {
            EXPECT_NEAR(Alpha(*picture), s.late, ALPHA_SLACK);
        }
        if (s.step == 2) {
            EXPECT_NEAR(splash.GetTextLine().GetAlpha(), s.late, ALPHA_SLACK);
        }
        // 50 frames of 0.1 s bring the timer to 5 s (give or take the sum's rounding); the next one ends the step.
        const int rest = FramesToNextStep();
        EXPECT_GE(rest, 6);
        EXPECT_LE(rest, 7);
        for (const cUIImage* picture : s.pictures) {
            EXPECT_FALSE(picture->IsVisible());
        }
        EXPECT_EQ(splash.GetTimer(), 0.0f) << "the new step's timer has not moved";
    }
    EXPECT_EQ(splash.GetPageState(), cSplashScreen::STEP_DONE);
    EXPECT_FALSE(splash.GetTextLine().IsVisible());
    Frames(100);
    EXPECT_EQ(splash.GetStep(), cSplashScreen::STEP_DONE) << "nothing follows the last step";
}

TEST_F(SplashScreen, ASlowGlobalLoadKeepsTheSecondSplashFadedOutUntilItsStatePassesSix) {
    context.loadState = 6;
    ASSERT_GT(FramesToNextStep(), 0);
    ASSERT_EQ(splash.GetStep(), 1);
    Frames(300);
    EXPECT_EQ(splash.GetStep(), 1);
    EXPECT_TRUE(splash.GetSecondSplash().IsVisible());
    EXPECT_EQ(Alpha(splash.GetSecondSplash()), 0.0f) << "faded out after its fifth second";
    context.loadState = 7;
    EXPECT_EQ(FramesToNextStep(1), 1);
    EXPECT_EQ(splash.GetStep(), 2);
}

TEST_F(SplashScreen, AFrameOfSixSecondsEndsAStepAtTheNextFrame) {
    for (int32_t step = 0; step < cSplashScreen::STEP_DONE; ++step) {
        SCOPED_TRACE(step);
        splash.Update(6.0f);
        EXPECT_EQ(splash.GetStep(), step) << "the test came before the timer moved";
        splash.Update(SPLASH_FRAME);
        EXPECT_EQ(splash.GetStep(), step + 1);
    }
}

TEST_F(SplashScreen, BothTransitionsEndAtTheirFirstCall) {
    splash.BeginTransitionIn();
    EXPECT_FALSE(splash.TransitionInStep(SPLASH_FRAME));
    EXPECT_FALSE(splash.IsTransitioningIn());
    splash.BeginTransitionOut();
    EXPECT_FALSE(splash.TransitionOutStep(SPLASH_FRAME));
    EXPECT_FALSE(splash.IsTransitioningOut());
}

// ---------------------------------------------------------------------------------------------------------
// Profile page

// The game's save device over a temporary online store, with its calls logged, the two busy flags set by the
// test, and a device that gives up (disables itself) at its first save.
class cRecordingSaveGame final : public cSaveGame {
public:
    explicit cRecordingSaveGame(cCallLog& log) : mLog(log) {}
    bool Load() override {
        mLog.Add("Device Load");
        return cSaveGame::Load();
    }
    bool Save() override {
        mLog.Add("Device Save");
        if (disableOnSave) {
            SetDisabled(true);
        }
        return cSaveGame::Save();
    }
    bool GetFlagA() override { return saving; }
    bool GetFlagB() override { return loading; }

    bool saving = false;
    bool loading = false;
    bool disableOnSave = false;

private:
    cCallLog& mLog;
};

class ProfilePage : public SelectionFixture {
protected:
    static constexpr const char* SAVE_FILE = "grallox/remote/GRX.SAV";

    ProfilePage() {
        ::unsetenv("GRX_ONLINE");
        ::setenv("XDG_DATA_HOME", temp.path.c_str(), 1);
        EXPECT_TRUE(VRDX::POnline::init());
        save.Init();
        context.startupStep = 8;
        context.loadsPending = 1000;            // the menu background waits until a test lets it load
        owner.Init();
        page.SetSaveGame(&save);
        page.Reset();
        page.Init(&owner, 0);
    }
    ~ProfilePage() override {
        VRDX::POnline::shutdown();
        ::unsetenv("XDG_DATA_HOME");
    }

    // The start-up group loads its menu background at its next step.
    void LoadBackground() {
        context.loadsPending = 0;
        owner.UpdateInput(SPLASH_FRAME, nullptr);
        ASSERT_TRUE(static_cast<cStartupGroup&>(owner.GetGroup(cScreenManager::ROW_STARTUP)).IsMenuLevelLoaded());
        log.Clear();
    }
    // The states of n frames.
    std::vector<int32_t> States(int n) {
        std::vector<int32_t> states;
        for (int i = 0; i < n; ++i) {
            page.Update(SPLASH_FRAME);
            states.push_back(page.GetState());
        }
        return states;
    }
    // Frames until the state leaves 0 (at most limit); the frames it took.
    int FramesToLeaveWait(int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            page.Update(SPLASH_FRAME);
            if (page.GetState() != cStartupProfilePage::STATE_WAIT) {
                return frame;
            }
        }
        return -1;
    }
    std::string Status() const {
        const char16_t* text = page.GetStatus().GetText();
        std::string ascii;
        for (; text != nullptr && *text != 0; ++text) {
            ascii += (char)*text;
        }
        return ascii;
    }

    VRDX::Testing::TempFolder temp;
    cRecordingSaveGame save{log};
    cStartupProfilePage page;
};

TEST_F(ProfilePage, NeitherFiveSecondsNorTheBackgroundAloneEndsTheWait) {
    EXPECT_EQ(Status(), "string 395");
    EXPECT_TRUE(page.GetStatus().IsVisible());
    // The background first: still five seconds.
    LoadBackground();
    const int frames = FramesToLeaveWait(100);
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 52);
    EXPECT_GE(page.GetTimer(), cStartupProfilePage::MIN_SHOWN);
    EXPECT_FALSE(page.GetStatus().IsVisible());
    EXPECT_EQ(Calls(), "Device Load");
}

TEST_F(ProfilePage, FiveSecondsWaitForTheBackground) {
    EXPECT_EQ(FramesToLeaveWait(200), -1);
    EXPECT_TRUE(log.Starting("Device").empty());
    LoadBackground();
    EXPECT_EQ(FramesToLeaveWait(1), 1);
}

// A sound record: loaded, kept, then the start-up step gates the options and the music; the control type is
// written every frame from then on.
TEST_F(ProfilePage, AKeptRecordBringsItsOptionsAndTheMusicOnceStartupPassesSix) {
    LoadBackground();
    ASSERT_GT(FramesToLeaveWait(100), 0);
    save.loading = true;
    EXPECT_EQ(States(3), std::vector<int32_t>({1, 1, 1}));
    save.loading = false;
    save.mProfile.SetMusicVolume(0.3f);
    save.mProfile.SetEffectsVolume(0.7f);
    save.mProfile.SetControlType(4);
    context.startupStep = 6;
    log.Clear();
    EXPECT_EQ(States(4), std::vector<int32_t>({2, 6, 8, 8}));
    EXPECT_EQ(Calls(), "");
    context.startupStep = 7;
    EXPECT_EQ(States(3), std::vector<int32_t>({4, 4, 4}));
    EXPECT_EQ(page.GetPageState(), cStartupGroup::OTHER_PAGE_DONE);
    EXPECT_EQ(Calls(), "SetMusicVolume 0.3 | SetEffectsVolume 0.7 | SetAimSensitivity 150 | PlayFrontEndMusic | "
                       "SetControlType 4 | SetControlType 4");
    EXPECT_TRUE(log.Starting("Device Save").empty());
}

TEST_F(ProfilePage, ADamagedRecordIsReplacedAndSavedBeforeStartupGoesOn) {
    temp.write(SAVE_FILE, std::string(100, 'x'));
    LoadBackground();
    VRDX::Testing::PrintCapture print;
    ASSERT_GT(FramesToLeaveWait(100), 0);
    save.saving = true;
    EXPECT_EQ(States(4), std::vector<int32_t>({2, 3, 3, 3}));
    EXPECT_EQ(Calls(), "Device Load | Device Save");
    EXPECT_EQ(temp.read(SAVE_FILE).size(), cProfile::BLOCK_SIZE) << "the new record replaced the damaged file";
    save.saving = false;
    EXPECT_EQ(States(3), std::vector<int32_t>({6, 8, 4}));
}

TEST_F(ProfilePage, AReplacedRecordOnADisabledDeviceStaysInFiveWithItsNotice) {
    temp.write(SAVE_FILE, std::string(100, 'x'));
    save.disableOnSave = true;
    LoadBackground();
    VRDX::Testing::PrintCapture print;
    ASSERT_GT(FramesToLeaveWait(100), 0);
    EXPECT_EQ(States(4), std::vector<int32_t>({2, 3, 5, 5}));
    EXPECT_EQ(Status(), "string 451");
    EXPECT_TRUE(page.GetStatus().IsVisible());
    EXPECT_EQ(States(50), std::vector<int32_t>(50, cStartupProfilePage::STATE_DISABLED));
    EXPECT_NE(page.GetPageState(), cStartupGroup::OTHER_PAGE_DONE);
    EXPECT_TRUE(log.Starting("PlayFrontEndMusic").empty());
}

// ---------------------------------------------------------------------------------------------------------
// Title page and carousel

class cPadEnvironment final : public cUIScreenEnvironment {
public:
    explicit cPadEnvironment(cCallLog& log) : mLog(log) {}
    void PlaySound(const char* event) override { mLog.Add(event); }
    bool GetChar(char*) override { return false; }
    bool IsPadPresent() override { return pad; }
    bool pad = false;

private:
    cCallLog& mLog;
};

class TitlePage : public SelectionFixture {
protected:
    TitlePage() {
        cScreenBinding binding = owner.GetBinding();
        binding.environment = &environment;
        binding.debugFlags = debugFlags;        // the game's developer switches
        owner.Bind(binding);
    }

    void Open() {
        title.Reset();
        title.Init(&owner, 0);
        log.Clear();
    }
    static std::string GroupMessage(int32_t row) {
        return "Message 32768 " + std::to_string((uint64_t)(uintptr_t)&cScreenManager::GROUP_IDS[row]);
    }

    cPadEnvironment environment{log};
    cVersionScreen title;
};

TEST_F(TitlePage, ThePromptAsksForThePadOnlyWithAPadAndPadControl) {
    const struct {
        bool pad;
        int32_t controlType;
        const char16_t* prompt;
    } cases[] = {{false, 3, u"string 427"}, {false, 4, u"string 427"}, {true, 3, u"string 427"},
                 {true, 4, u"string 879"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pad << " " << c.controlType);
        environment.pad = c.pad;
        context.controlType = c.controlType;
        Open();
        EXPECT_TRUE(Words(title.GetPromptRow()) == c.prompt);
        EXPECT_EQ(title.GetPromptRow().GetMessageId(), cScreenMessages::MSG_JUMP);
        EXPECT_EQ(title.GetPromptRow().GetMessageParam(),
                  (uintptr_t)&cScreenManager::GROUP_IDS[cScreenManager::ROW_MAIN_MENU]);
        EXPECT_FLOAT_EQ(title.GetPromptList().GetPositionPixels().y, cVersionScreen::LIST_Y);
    }
}

TEST_F(TitlePage, TheBuildLineAndTheLevelSelectNeedTheirDeveloperFlags) {
    for (bool flags : {false, true}) {
        SCOPED_TRACE(flags);
        debugFlags[cScreenBinding::DEVELOPER_BUILD] = flags ? 1 : 0;
        debugFlags[cScreenBinding::DEVELOPER_LEVEL_SELECT] = flags ? 1 : 0;
        Open();
        EXPECT_EQ(title.IsBuildTextShown(), flags);
        if (flags) {
            const std::u16string built = Words(title.GetBuildText());
            EXPECT_EQ(built.rfind(u"Built ", 0), 0u);
            EXPECT_EQ(built.size(), std::string("Built Mmm dd yyyy hh:mm:ss").size());
        }
        title.OnLeft();
        EXPECT_EQ(Calls(), flags ? GroupMessage(cScreenManager::ROW_DEBUG_LEVEL_SELECT) : "");
        log.Clear();
        title.OnConfirm();
        title.OnExtra();
        EXPECT_EQ(Calls(), GroupMessage(cScreenManager::ROW_MAIN_MENU) + " | " +
                               GroupMessage(cScreenManager::ROW_MAIN_MENU));
    }
}

// The logo fades at 3 a second both ways while the blur is held at 0 around the page's own step; the steps run
// until the logo and the page (with its list sliding in and out) are done.
TEST_F(TitlePage, TheLogoFadesInAndOutWithTheTransitionsUnderNoBlur) {
    Open();
    EXPECT_EQ(title.GetLogoAlpha(), 0.0f);
    title.BeginTransitionIn();
    std::vector<float> alphas;
    // Each step starts from a blur another page left.
    float& blur = roles.postEffects.controls.blurParameter;
    int blurred = 0;
    const auto step = [&] {
        blur = 0.75f;
        const bool running = title.TransitionInStep(SPLASH_FRAME);
        blurred += blur != 0.0f ? 1 : 0;
        return running;
    };
    int frames = 0;
    for (; frames < 100 && step(); ++frames) {
        if (frames < 4) {
            alphas.push_back(title.GetLogoAlpha());
        }
    }
    EXPECT_LT(frames, 100);
    EXPECT_GE(frames, 4) << "moving while the logo is below 1, and in the step that brings it to 1";
    ASSERT_EQ(alphas.size(), 4u);
    const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(alphas[i], expected[i], ALPHA_SLACK) << i;
    }
    EXPECT_EQ(title.GetLogoAlpha(), 1.0f);
    EXPECT_FALSE(title.IsTransitioningIn());
    EXPECT_EQ(blurred, 0);

    title.BeginTransitionOut();
    ASSERT_TRUE(title.TransitionOutStep(SPLASH_FRAME));
    EXPECT_NEAR(title.GetLogoAlpha(), 0.7f, ALPHA_SLACK);
    for (frames = 0; frames < 100 && title.TransitionOutStep(SPLASH_FRAME); ++frames) {
    }
    EXPECT_LT(frames, 100);
    EXPECT_EQ(title.GetLogoAlpha(), 0.0f);
}

TEST_F(TitlePage, ThePromptPulsesForAsLongAsThePageIsShown) {
    Open();
    for (int i = 0; i < 40; ++i) {
        title.Update(SPLASH_FRAME);
        ASSERT_TRUE(title.GetPromptRow().IsPulsing()) << i;
    }
}

TEST_F(TitlePage, TheCarouselStartsOnItsThirdPictureAndRightThreeTimesComesBack) {
    Open();
    cTitleOptionCarousel& carousel = title.GetCarousel();
    EXPECT_EQ(carousel.GetOption(), cTitleOptionCarousel::FIRST_OPTION);
    EXPECT_EQ(carousel.GetCurrentPicture(), &carousel.GetPicture(2));
    for (int i = 0; i < cTitleOptionCarousel::PICTURE_COUNT; ++i) {
        EXPECT_FALSE(carousel.GetPicture(i).IsVisible());
        EXPECT_EQ(carousel.GetPicture(i).GetFlashAmount(), 1.0f);
    }
    std::vector<int32_t> options;
    for (int i = 0; i < 3; ++i) {
        carousel.OnRight();
        options.push_back(carousel.GetOption());
        EXPECT_TRUE(carousel.IsTransitioningIn());
    }
    EXPECT_EQ(options, std::vector<int32_t>({0, 1, 2}));
    EXPECT_EQ(Calls(), "MenuMove | Message 54 0 | MenuMove | Message 54 0 | MenuMove | Message 54 0");
    log.Clear();
    carousel.OnLeft();
    carousel.OnLeft();
    carousel.OnLeft();
    EXPECT_EQ(carousel.GetOption(), 2);
    EXPECT_EQ(log.Starting("Message 54").size(), 3u);

    // Every screen drops the message: the title and its children hear it and nothing changes.
    log.Clear();
    title.Notify(cScreenMessages::MSG_OPTION_CHANGED, 0);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(carousel.GetOption(), 2);
}

// The new picture shows and flashes out at 3 a second; the update steps the flash too, so a frame that also
// runs the screen's own step takes it down twice.
TEST_F(TitlePage, TheNewPictureFlashesOutInUnderAThirdOfASecondWhenBothStepsRun) {
    Open();
    cTitleOptionCarousel& carousel = title.GetCarousel();
    carousel.OnRight();
    const cUIImage& shown = carousel.GetPicture(0);
    EXPECT_FALSE(carousel.GetPicture(2).IsVisible());
    EXPECT_EQ(carousel.GetPicture(2).GetFlashAmount(), 1.0f);

    carousel.Update(SPLASH_FRAME);
    EXPECT_TRUE(shown.IsVisible());
    EXPECT_NEAR(shown.GetFlashAmount(), 0.7f, ALPHA_SLACK);
    EXPECT_TRUE(carousel.TransitionInStep(SPLASH_FRAME));
    EXPECT_NEAR(shown.GetFlashAmount(), 0.4f, ALPHA_SLACK);
    carousel.Update(SPLASH_FRAME);
    EXPECT_FALSE(carousel.TransitionInStep(SPLASH_FRAME)) << "ended after 0.2 s of frames";
    EXPECT_EQ(shown.GetFlashAmount(), 0.0f);
    EXPECT_FALSE(carousel.IsTransitioningIn());
    carousel.Update(SPLASH_FRAME);
    EXPECT_EQ(shown.GetFlashAmount(), 0.0f) << "no flash without a transition";

    carousel.BeginTransitionOut();
    EXPECT_FALSE(carousel.TransitionOutStep(SPLASH_FRAME));
    EXPECT_FALSE(shown.IsVisible());
}

} // namespace

/*
 * Checks the two options pages, the list panels and the help pages by calling their handlers and
 * reading where a change lands: the profile record, the recording context and the call log. The
 * front-end page sits in its own group and is worked through its list, while the in-game page sits
 * in a logging group and handles the keys itself. Pages read the record in Init, so a test writes
 * the record first and then opens the page again. A text with icons takes its atlas from the
 * control type in force when it is made, which is why many tests set that type before making
 * anything.
 */
#include <cmath>
#include <limits>
#include <string>

#include "game/core/save/cProfile.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/frontend/cHowToPlayPages.h"
#include "game/ui/frontend/cMenuListPanels.h"
#include "game/ui/frontend/cOptionsPages.h"
#include "game/ui/groups/tests/GroupsFixture.h"

namespace {

using Row = cScreenManager::eRow;

// Widens each char by itself, which is right for the plain ASCII "string N" texts compared here
// but would not decode multi-byte characters.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Two stand-in atlases: a text made with icons keeps the one of the control type in force when it was made.
VRDX::PTexture* const PAD_ATLAS = reinterpret_cast<VRDX::PTexture*>(uintptr_t{0x4000});
// The addresses need only be non-null and different from each other, since the tests compare the
// pointers and do not look behind them.
VRDX::PTexture* const KEYBOARD_ATLAS = reinterpret_cast<VRDX::PTexture*>(uintptr_t{0x3000});

// Answers from the context's control type at the moment of the call, so a test switches atlases
// for later texts just by writing context.controlType.
class cControlTypeAtlases final : public cUITextEnvironment {
public:
    // Keeps a reference, so the context must outlive this object. In OptionsTest it comes from the
    // base fixture, which is built first and destroyed last.
    explicit cControlTypeAtlases(const cRecordingScreenContext& context) : mContext(context) {}
    bool SwapShoulderCodes() override { return false; }
    // Only 4 gives the pad atlas. Any other type, such as 0 or 7, falls to the keyboard.
    VRDX::PTexture* GetIconAtlas(bool) override { return mContext.controlType == 4 ? PAD_ATLAS : KEYBOARD_ATLAS; }

private:
    const cRecordingScreenContext& mContext;
};

// A page group that logs the messages it is handed ("Group <id> <param>") before its screens hear them.
class cLoggingPageGroup final : public cPageGroup {
public:
    explicit cLoggingPageGroup(cCallLog& log) : mLog(log) {}
    // Logging comes before forwarding so that a message sent in reply stands after its cause: a
    // dialog answer 47 that makes the page send 36 reads as "Group 47 0", then "Group 36 0".
    void HandleMessage(uint32_t message, uintptr_t param) override {
        mLog.Add("Group", message, (uint64_t)param);
        cPageGroup::HandleMessage(message, param);
    }

private:
    cCallLog& mLog;
};

// A page holding one list of the given kind with six rows whose message ids are 0 to 5 (the colour filter's
// ids) or the options rows' 26 to 31.
template <class tList>
class cListHostPage final : public cUIPage {
public:
    // Reads firstId and locked while filling the descriptions, so a test must set both before it
    // opens the page; later changes to them do not reach the rows.
    void Init(cScreenManager* owner, uintptr_t) override {
        SetupScreenTitle(owner, u"LIST", 0, true, false);
        list.Setup(owner, false);
        for (int32_t i = 0; i < 6; ++i) {
            // Ids run on from firstId: with 26, row 2 sends 28. Rows and descriptions are members,
            // so the pointers given to the list stay good as long as the page lives.
            descs[i] = {u"ROW", firstId + (uint32_t)i, 0, locked[i]};
            list.SetItem(&rows[i], &descs[i]);
        }
        AddChild(&list);
        list.SetActive(true);
    }
    void Select(int32_t row) {
        // Moves forward only, and relies on the list wrapping to reach an earlier row: from row 3,
        // row 0 is reached through 4 and 5. A row outside 0 to 5 would keep the loop running for
        // ever.
        while (list.GetCurrentIndex() != row) {
            list.SelectNext();
        }
    }

    tList list;
    cUIMenuItem rows[6];
    cUIMenuItemDesc descs[6];
    uint8_t locked[6] = {};
    uint32_t firstId = 0;
};

class OptionsTest : public GroupsFixture {
protected:
    OptionsTest() {
        record.ResetProgress();
        record.ResetOptionValues();
        // Starts from the binding already in place and replaces the profile alone, so the base
        // fixture's other seams stay connected.
        cScreenBinding binding = manager.GetBinding();
        binding.profile = &record;
        manager.Bind(binding);
        // The rewards row is borrowed for the logging group, so in these tests opening that row
        // opens whatever screen host holds.
        manager.BindGroup(Row::ROW_REWARDS_MENU, host);
        // The draw context is shared by the whole program and now points at a member of this
        // fixture.
        cUIDrawContext::Get().textEnvironment = &atlases;
    }
    // Without this the shared context would keep a pointer to a destroyed member when the next
    // test starts.
    ~OptionsTest() override { cUIDrawContext::Get().textEnvironment = nullptr; }

    // The front-end page, open in its group.
    cFrontEndOptionsPage& OpenFrontEnd() {
        StartAt(Row::ROW_OPTIONS);
        return groups.options.GetPage();
    }
    // The in-game page, open in the logging group (play's group routes its messages the same way).
    void OpenInGame() {
        // The group needs its screen before the row opens. The frames that follow let the page
        // finish coming in, because back resumes the game only from a page at rest.
        host.SetFirstScreen(&inGame);
        StartAt(Row::ROW_REWARDS_MENU);
        Frames(30);                             // the page at rest
    }
    // A page opened again as its group does it: released, reset, set up.
    template <class tPage>
    void Reopen(tPage& page) {
        // The old elements are released before Reset clears the page's state, and Init comes last
        // because it reads the record and the language as they stand now.
        page.ReleaseResources();
        page.Reset();
        page.Init(&manager, 0);
    }
    // The in-game page makes its rows when it first comes in; reopened here, it is made at once.
    void Reopen(cOptionsScreen& page) {
        page.ReleaseResources();
        page.Reset();
        page.Init(&manager, 0);
        // Init alone leaves this page without rows, so a test that reads or selects a row straight
        // after reopening needs them made here.
        page.MakeElements();
    }
    template <class tPage>
    void SelectRow(tPage& page, int32_t row) {
        // Steps forward with wrap-around, so the row must be one the list has.
        while (page.GetList().GetCurrentIndex() != row) {
            page.GetList().SelectNext();
        }
        // The list is moved directly here, so the page is told to bring its footer help into line
        // with the row reached.
        page.RefreshCurrentOption();
    }
    // Null and empty both come out empty here, so this cannot tell a text that was not made from
    // one without words.
    static std::u16string Words(const cUIText& text) { return text.GetText() != nullptr ? text.GetText() : u""; }
    static std::u16string RowWords(cUIListScreen& list, int32_t row) { return Words(*list.GetItem(row)); }

    cProfile record;
    cControlTypeAtlases atlases{context};
    cLoggingPageGroup host{log};
    cOptionsScreen inGame;
};

// ---------------------------------------------------------------------------------------------------------
// The settings read from the record

TEST(cOptionSettingsTest, AStoredVolumeGivesTheLevelOfItsNearestTenthWithinZeroToTen) {
    const float inf = std::numeric_limits<float>::infinity();
    // The level is ten times the volume, rounded to the nearest whole number and held within 0 to
    // 10: 0.349 gives 3.49 and so 3, while 0.351 gives 3.51 and so 4. Infinities end at the nearer
    // limit and a value that is not a number gives 0.
    struct Case {
        float volume;
        int32_t level;
    } const cases[] = {
        {0.96f, 10}, {0.94f, 9}, {0.0f, 0}, {1.0f, 10}, {0.7f, 7}, {0.349f, 3}, {0.351f, 4},
        // A damaged record: out of range or no number at all still gives a level.
        {std::nanf(""), 0}, {inf, 10}, {-inf, 0}, {1e30f, 10}, {-1e30f, 0}, {-0.04f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cOptionSettings::VolumeLevel(c.volume), c.level) << c.volume;
    }
}

TEST_F(OptionsTest, OpeningTheFrontEndPageShowsTheRecordsSettingsAndPutsItsControlTypeInForce) {
    // The rows show levels, not stored volumes: 0.94 appears as 9 and 1e9 as 10. A sensitivity of
    // 2 is shown as stored, although stepping down stops at 5.
    struct Case {
        float sound, music;
        int32_t sensitivity, storedType;
        std::u16string rows[4];
        int32_t typeInForce;
    } const cases[] = {
        {0.96f, 0.94f, 150, 3, {u"string 731: 10", u"string 710: 9", u"string 337: 150", u"string 315: string 668"}, 3},
        {0.0f, std::nanf(""), 300, 4, {u"string 731: 0", u"string 710: 0", u"string 337: 300", u"string 315: string 745"}, 4},
        // A stored control type other than 3 or 4 is used as 3; the record keeps it.
        {0.5f, 1e9f, 2, 7, {u"string 731: 5", u"string 710: 10", u"string 337: 2", u"string 315: string 668"}, 3},
    };
    cFrontEndOptionsPage& page = groups.options.GetPage();
    manager.Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedType);
        record.SetEffectsVolume(c.sound);
        record.SetMusicVolume(c.music);
        record.SetMouseSensitivity(c.sensitivity);
        record.SetControlType(c.storedType);
        // Set to a type that no case expects, so the type found afterwards must have come from the
        // page's Init and not from the case before.
        context.controlType = 0;
        Reopen(page);
        for (int32_t row = 0; row < 4; ++row) {
            EXPECT_EQ(RowWords(page.GetList(), row), c.rows[row]) << row;
        }
        // The last two rows, reset and credits, carry no value after their words.
        EXPECT_EQ(RowWords(page.GetList(), 4), u"string 854");
        EXPECT_EQ(RowWords(page.GetList(), 5), u"string 801");
        EXPECT_EQ(context.controlType, c.typeInForce);
        EXPECT_EQ(record.GetControlType(), c.storedType);
        EXPECT_EQ(std::u16string(page.GetPromptBuffer()), u"string 188");   // row 0's help
    }
}

TEST_F(OptionsTest, TheFrontEndFooterRisesForFrenchAndGerman) {
    manager.Init();
    cFrontEndOptionsPage& page = groups.options.GetPage();
    for (int32_t language = 0; language < 5; ++language) {
        // The language is set before reopening because the footer's resting place is settled when
        // the page is set up.
        context.language = language;
        Reopen(page);
        const bool raised = language == 1 || language == 3;
        // A smaller y is higher on the screen. Comparing with raised checks both ways: languages 1
        // and 3 must lift the footer, and the other three must not.
        EXPECT_EQ(page.GetPromptRestY() < cUIPage::PROMPT_REST_Y, raised) << language;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Changing a setting

TEST_F(OptionsTest, AVolumeAtItsLimitMovesInGameAndLocksInTheFrontEndAndChangesNothing) {
    // At a limit the two pages differ only in sound: the in-game page plays its usual move sound
    // and the front-end page the lock sound.
    struct Case {
        bool inGame;
        int32_t row;
        float stored;
        bool increase;
        const char* sound;
    } const cases[] = {
        {true, 0, 0.0f, false, "UISound MenuMove"},  {false, 0, 0.0f, false, "UISound MenuLock"},
        {true, 1, 1.0f, true, "UISound MenuMove"},   {false, 1, 1.0f, true, "UISound MenuLock"},
        {false, 1, 0.0f, false, "UISound MenuLock"}, {false, 0, 1.0f, true, "UISound MenuLock"},
    };
    cFrontEndOptionsPage& frontEnd = groups.options.GetPage();
    host.SetFirstScreen(&inGame);
    manager.Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inGame) + " row " + std::to_string(c.row));
        // Both volumes get the same limit value, so a step that reached the wrong one would show
        // as well.
        record.SetEffectsVolume(c.stored);
        record.SetMusicVolume(c.stored);
        // Cleared before the page is reopened, so opening it and selecting the row must be silent
        // too for the single expected sound to match.
        log.Clear();
        if (c.inGame) {
            Reopen(inGame);
            SelectRow(inGame, c.row);
            c.increase ? inGame.IncreaseOption() : inGame.DecreaseOption();
        } else {
            Reopen(frontEnd);
            SelectRow(frontEnd, c.row);
            c.increase ? frontEnd.IncreaseOption() : frontEnd.DecreaseOption();
        }
        EXPECT_EQ(log.Starting("UISound"), std::vector<std::string>{c.sound});
        EXPECT_TRUE(log.Starting("SetEffectsVolume").empty());
        EXPECT_TRUE(log.Starting("SetMusicVolume").empty());
        EXPECT_EQ(record.GetEffectsVolume(), c.stored);
        EXPECT_EQ(record.GetMusicVolume(), c.stored);
    }
}

TEST_F(OptionsTest, AVolumeStepReachesTheSoundManagerAndTheRecordAtOnce) {
    cFrontEndOptionsPage& page = OpenFrontEnd();
    record.SetEffectsVolume(0.94f);             // level 9
    // The page still holds the levels it read when it opened; setting it up again makes it read
    // the 0.94 just stored.
    page.Reset();
    page.Init(&manager, 0);
    log.Clear();
    page.GetList().OnRight();                   // 24 through the group
    // The step starts from the rounded level: 0.94 is level 9, one more is 10, and that is stored
    // as 1.0. Adding a tenth to the stored value would have given 1.04.
    EXPECT_FLOAT_EQ(context.effectsVolume, 1.0f);
    EXPECT_FLOAT_EQ(record.GetEffectsVolume(), 1.0f);
    EXPECT_EQ(RowWords(page.GetList(), 0), u"string 731: 10");
    EXPECT_EQ(log.Starting("UISound"), std::vector<std::string>{"UISound MenuMove"});

    page.GetList().OnDown();                    // the music row: "MenuMove", 25 refreshes the footer
    page.GetList().OnLeft();
    page.GetList().OnLeft();
    // Two steps down from level 10 reach 8, stored as 0.8.
    EXPECT_FLOAT_EQ(context.musicVolume, 0.8f);
    EXPECT_FLOAT_EQ(record.GetMusicVolume(), 0.8f);
    EXPECT_EQ(RowWords(page.GetList(), 1), u"string 710: 8");
    EXPECT_EQ(std::u16string(page.GetPromptBuffer()), u"string 273");
}

TEST_F(OptionsTest, SensitivityStepsByFiveWithinFiveTo300AndTheRecordTakesTheShownValueEveryTime) {
    // A step is refused only when the value is already at or past the limit it moves towards, and
    // a value out of range is not pulled in first. So 2 stays on the way down but becomes 7 on the
    // way up, and 303 stays on the way up but becomes 298 on the way down.
    struct Case {
        int32_t stored;
        bool increase;
        int32_t shown;
        bool inForce;                           // the aiming sensitivity was set
    } const cases[] = {
        {5, false, 5, false}, {300, true, 300, false}, {150, true, 155, true}, {150, false, 145, true},
        {2, false, 2, false}, {2, true, 7, true},      {303, true, 303, false}, {303, false, 298, true},
    };
    cFrontEndOptionsPage& page = OpenFrontEnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.increase ? " up" : " down"));
        record.SetMouseSensitivity(c.stored);
        Reopen(page);
        SelectRow(page, 2);
        // With -1 in the record, even a refused step is seen to write: 5 stepped down stays 5, and
        // the record must hold 5 again.
        record.SetMouseSensitivity(-1);         // whatever the record holds meanwhile is written over
        log.Clear();
        c.increase ? page.IncreaseOption() : page.DecreaseOption();
        EXPECT_EQ(page.GetSettings().GetSensitivity(), c.shown);
        EXPECT_EQ(record.GetMouseSensitivity(), c.shown);
        // A refused step does not set the aiming sensitivity, though it still writes the record
        // and plays the move sound.
        EXPECT_EQ(log.Starting("SetAimSensitivity").size(), c.inForce ? 1u : 0u);
        EXPECT_EQ(log.Starting("UISound"), std::vector<std::string>{"UISound MenuMove"});
        EXPECT_EQ(RowWords(page.GetList(), 2), U16("string 337: " + std::to_string(c.shown)));
    }
}

// The pause page's Init reads the record and puts its control type in force but makes no text: the title, rows
// and footer are made when the page first comes in (once), their icons from the type in force when Init ran, as
// Init made them before it put the record's in force; the type in force is left as it was.
TEST_F(OptionsTest, ThePausePageMakesItsTextsWhenItFirstComesInWithTheIconsInitFound) {
    manager.Init();
    // The record and the type in force differ on purpose, so the atlas seen later tells which of
    // them the icons were made from.
    record.SetControlType(4);
    context.controlType = 3;
    inGame.Reset();
    inGame.Init(&manager, 0);
    EXPECT_FALSE(inGame.AreElementsMade());
    EXPECT_EQ(inGame.GetFirstElement(), nullptr);
    EXPECT_EQ(context.controlType, 4);
    log.Clear();
    inGame.IncreaseOption();                    // no row yet: nothing changes, no sound
    EXPECT_TRUE(log.Starting("UISound").empty());

    // The second opening runs with type 4 in force from the start. The footer must still show the
    // keyboard atlas, which it would lose if the texts were made again under that type.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        inGame.BeginTransitionIn();
        EXPECT_TRUE(inGame.AreElementsMade());
        EXPECT_EQ(context.controlType, 4);
        EXPECT_EQ(Words(inGame.GetTitle()), u"string 579");
        // The row names type 4, the record's setting, while the footer's icons below come from
        // type 3: words and icons follow different sources here.
        EXPECT_EQ(RowWords(inGame.GetList(), 3), u"string 315: string 745");
        EXPECT_EQ(std::u16string(inGame.GetPromptBuffer()), u"string 188");
        EXPECT_EQ(inGame.GetPrompt().GetIconImage(0).GetTexture(), KEYBOARD_ATLAS);
    }
    inGame.ReleaseResources();
}

TEST_F(OptionsTest, TheControlTypeTogglesBackAndTheRowAndEveryNewTextsIconsFollowIt) {
    cFrontEndOptionsPage& page = OpenFrontEnd();
    SelectRow(page, 3);
    EXPECT_EQ(std::u16string(page.GetPromptBuffer()), u"string 66");
    struct Step {
        int32_t type;
        const char16_t* row;
        VRDX::PTexture* atlas;
    } const steps[] = {
        {4, u"string 315: string 745", PAD_ATLAS},
        {3, u"string 315: string 668", KEYBOARD_ATLAS},
    };
    for (const Step& step : steps) {
        // Each call flips the type, so the two steps go from 3 to 4 and back to 3, leaving 3 for
        // the left key below.
        page.GetList().OnRight();
        EXPECT_EQ(context.controlType, step.type);
        EXPECT_EQ(record.GetControlType(), step.type);
        EXPECT_EQ(RowWords(page.GetList(), 3), step.row);
        // The next text built with icons draws them from the new type's atlas.
        cUIText text;
        text.Create(320.0f, 240.0f, u"/X GO", &gTextStylePrompt, cUIText::ALIGN_CENTRE, 0.0f, true, true);
        EXPECT_EQ(text.GetIconImage(0).GetTexture(), step.atlas);
    }
    // Left toggles the same way: 3 becomes 4.
    page.GetList().OnLeft();
    EXPECT_EQ(context.controlType, 4);
}

// ---------------------------------------------------------------------------------------------------------
// Leaving the front-end page

TEST_F(OptionsTest, FrontEndBackWritesTheOptionsInForceSavesEvenUnchangedAndGoesBack) {
    cFrontEndOptionsPage& page = OpenFrontEnd();
    log.Clear();
    page.GetList().OnBack();
    // Nothing was changed since the page opened, so this save does not depend on a changed
    // setting.
    EXPECT_EQ(Count("SaveProgress"), 1);
    EXPECT_TRUE(Has("UISound MenuBack"));
    EXPECT_LT(IndexOf("SaveProgress"), IndexOf("UISound MenuBack"));
    // Enough frames for the change of row to finish; the row is read only after it has settled.
    Frames(30);
    EXPECT_EQ(CurrentRow(), Row::ROW_MAIN_MENU);
}

TEST_F(OptionsTest, AProgressResetAndThenBackKeepTheOptionsThatAreInForce) {
    cFrontEndOptionsPage& page = OpenFrontEnd();
    page.GetList().OnLeft();                    // sound 9
    page.GetList().OnLeft();                    // sound 8
    SelectRow(page, 2);
    page.GetList().OnRight();                   // sensitivity 155
    page.GetList().OnDown();                    // the control type
    page.GetList().OnRight();                   // pad
    page.GetList().OnDown();                    // the reset row
    log.Clear();
    page.GetList().OnConfirm();
    cMenuDialog& dialog = groups.options.GetDialog();
    ASSERT_TRUE(dialog.IsVisible());
    EXPECT_EQ(Words(dialog.GetMessage()), u"string 62");
    EXPECT_TRUE(Has("UISound MenuConfirm"));    // the row's own confirm follows the question (31, dropped)
    EXPECT_EQ(dialog.GetChoice(), 1) << "the question opens on its harmless answer";
    // The question opens on choice 1, so one move left is needed to reach the first answer.
    dialog.OnLeft();
    dialog.OnConfirm();                         // the first answer: 47 to the group
    ASSERT_EQ(Count("ResetProgress"), 1);
    // The recording context only logs the request, so the test resets the record itself. That puts
    // the default options into it, and back must then write the page's values over them.
    record.ResetProgress();                     // what the game's context does for ResetProgress
    record.ResetOptionValues();

    page.GetList().OnBack();
    // The values come from the steps above: sound went from 10 to 8, music was not touched,
    // sensitivity went from 150 to 155 and the type from 3 to 4.
    EXPECT_FLOAT_EQ(record.GetEffectsVolume(), 0.8f);
    EXPECT_FLOAT_EQ(record.GetMusicVolume(), 1.0f);
    EXPECT_EQ(record.GetMouseSensitivity(), 155);
    EXPECT_EQ(record.GetControlType(), 4);
    // The log was cleared before the reset was confirmed, so a save made by the reset itself would
    // raise this count to two.
    EXPECT_EQ(Count("SaveProgress"), 1);
}

// Return on the reset row and Return again (a player who hurries through) keeps the progress: the question
// opens on its second answer.
TEST_F(OptionsTest, ConfirmingTheResetQuestionAtOnceKeepsTheProgress) {
    cFrontEndOptionsPage& page = OpenFrontEnd();
    SelectRow(page, 4);
    log.Clear();
    page.GetList().OnConfirm();
    cMenuDialog& dialog = groups.options.GetDialog();
    ASSERT_TRUE(dialog.IsVisible());
    EXPECT_EQ(dialog.GetChoiceB().GetStyle(), &gTextStyleMenuHighlight);
    // With the highlight on B this sends the second answer, 48, and the page asks for no reset.
    dialog.OnConfirm();
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_EQ(Count("ResetProgress"), 0);
}

TEST_F(OptionsTest, TheCreditsRowLeadsToTheCreditsGroup) {
    cFrontEndOptionsPage& page = OpenFrontEnd();
    SelectRow(page, 5);
    EXPECT_EQ(std::u16string(page.GetPromptBuffer()), u"string 267");
    page.GetList().OnConfirm();
    Frames(30);
    EXPECT_EQ(CurrentRow(), Row::ROW_CREDITS);
}

// ---------------------------------------------------------------------------------------------------------
// The in-game page

TEST_F(OptionsTest, InGameTheEndingRowsSaveAskAndOnlyTheFirstAnswerSendsTheirMessage) {
    // This question opens on its first answer, unlike the reset question, so zero moves mean yes
    // and one move right means no.
    struct Case {
        int32_t row;
        int rights;                             // moves in the dialog before the answer
        const char16_t* question;
        const char* sent;                       // null: nothing
    } const cases[] = {
        {4, 1, u"string 471", nullptr},
        {4, 0, u"string 471", "Group 36 0"},
        {5, 0, u"string 545", "Group 37 0"},
        {5, 1, u"string 545", nullptr},
    };
    // Opened once for all the cases: each answer leaves the page active in its row, ready for the
    // next question.
    OpenInGame();
    cMenuDialog& dialog = host.GetDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.rights));
        SelectRow(inGame, c.row);
        log.Clear();
        inGame.OnConfirm();
        // The save comes with the question and not with the answer, so it happens even when the
        // player then says no.
        EXPECT_EQ(Count("SaveProgress"), 1);
        EXPECT_EQ(log.Starting("UISound"), std::vector<std::string>{"UISound MenuConfirm"});
        ASSERT_TRUE(dialog.IsVisible());
        EXPECT_EQ(Words(dialog.GetMessage()), c.question);
        // The row's own message must wait for the answer; nothing may reach the group while the
        // question is open.
        EXPECT_TRUE(log.Starting("Group").empty());
        for (int i = 0; i < c.rights; ++i) {
            dialog.OnRight();
        }
        dialog.OnConfirm();
        // The dialog's answer reaches the group first and the page replies to it. Row 4 with no
        // move gives 47 and then 36; row 5 with one move right gives 48 and nothing more.
        std::vector<std::string> expected = {c.rights == 0 ? "Group 47 0" : "Group 48 0"};
        if (c.sent != nullptr) {
            expected.push_back(c.sent);
        }
        EXPECT_EQ(log.Starting("Group"), expected);
        EXPECT_TRUE(inGame.IsActive());
        EXPECT_EQ(CurrentRow(), Row::ROW_REWARDS_MENU);
    }
}

TEST_F(OptionsTest, InGameBackSavesAndResumesOnlyFromAPageAtRest) {
    OpenInGame();
    log.Clear();
    inGame.BeginTransitionOut();
    // While the page is moving, back still saves but does not send the resume message.
    inGame.OnBack();
    EXPECT_EQ(Count("SaveProgress"), 1);
    EXPECT_TRUE(log.Starting("Group").empty());
    // The step returns true while the page is moving, so this loop runs it to its end and the next
    // back finds it at rest.
    while (inGame.TransitionOutStep(0.1f)) {
    }
    inGame.OnBack();
    EXPECT_EQ(Count("SaveProgress"), 2);
    EXPECT_EQ(log.Starting("Group"), std::vector<std::string>{"Group 20 0"});
}

TEST_F(OptionsTest, InGameTheListTakesNoInputAndThePageMovesItsHighlight) {
    OpenInGame();
    EXPECT_EQ(std::u16string(inGame.GetPromptBuffer()), u"string 188");
    log.Clear();
    // The page's own handlers are called here, not the list's as on the front-end page, so the
    // move sound and the footer both come from the page.
    inGame.OnDown();
    EXPECT_EQ(inGame.GetList().GetCurrentIndex(), 1);
    EXPECT_EQ(log.Starting("UISound"), std::vector<std::string>{"UISound MenuMove"});
    EXPECT_EQ(std::u16string(inGame.GetPromptBuffer()), u"string 273");
    // From row 1 the first move goes to row 0 and the second wraps round to the last row, 5.
    inGame.OnUp();
    inGame.OnUp();
    EXPECT_EQ(inGame.GetList().GetCurrentIndex(), 5);
    EXPECT_EQ(std::u16string(inGame.GetPromptBuffer()), u"string 267");
    // A setting row's confirm sends its message (26 to 29), which has no further effect.
    SelectRow(inGame, 2);
    log.Clear();
    inGame.OnConfirm();
    EXPECT_EQ(log.Starting("Group"), std::vector<std::string>{"Group 28 0"});
    EXPECT_TRUE(log.Starting("UISound").empty());
}

TEST_F(OptionsTest, ThePausedSceneTurnsSepiaWhileThePageComesInAndComesBackWhenItHasGone) {
    // When sepia was not chosen, the tone is remembered, raised to 1 and put back on leaving. When
    // it was chosen, nothing is touched, so 0.25 stays 0.25 throughout instead of rising to 1.
    struct Case {
        float before;
        bool chosen;                            // the colour filter chose sepia
        float during, after;
    } const cases[] = {
        {0.25f, false, 1.0f, 0.25f},
        {0.0f, false, 1.0f, 0.0f},
        {1.7f, false, 1.0f, 1.0f},              // put back within 0 to 1
        {1.0f, true, 1.0f, 1.0f},               // the filter's choice is left alone
        {0.25f, true, 0.25f, 0.25f},
    };
    OpenInGame();
    inGame.BeginTransitionOut();                // the opening's own tone put back first
    while (inGame.TransitionOutStep(0.1f)) {
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        cPostControls& post = roles.postEffects.controls;
        // Written while the page is out, because coming in is when it takes note of the tone to
        // put back.
        post.sepia = c.before;
        post.sepiaChosen = c.chosen;
        inGame.BeginTransitionIn();
        int steps = 0;
        // The count ends the loop if the transition does not report its end within 100 steps.
        while (inGame.TransitionInStep(0.1f) && steps < 100) {
            ++steps;
        }
        EXPECT_FLOAT_EQ(post.sepia, c.during);
        inGame.BeginTransitionOut();
        steps = 0;
        while (inGame.TransitionOutStep(0.1f) && steps < 100) {
            ++steps;
        }
        EXPECT_FLOAT_EQ(post.sepia, c.after);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The list panels

class ListPanelsTest : public OptionsTest {
protected:
    template <class tList>
    void Open(cListHostPage<tList>& page) {
        // Opening the row runs the page's Init, so firstId and locked have to be set before this
        // call.
        host.SetFirstScreen(&page);
        StartAt(Row::ROW_REWARDS_MENU);
    }
};

TEST_F(ListPanelsTest, OptionsListConfirmOnTheVolumeRowsIsSilentAndSendsNothingWhenLocked) {
    cListHostPage<cOptionsMenuList> page;
    page.firstId = 26;
    page.locked[1] = 1;
    page.locked[3] = 1;
    Open(page);
    // Rows 0 and 1 make no sound whether open or locked. The other rows play confirm and send
    // their message when open, and play only the lock sound when locked.
    struct Case {
        int32_t row;
        std::vector<std::string> group;
        std::vector<std::string> sounds;
    } const cases[] = {
        {0, {"Group 26 0"}, {}},
        {1, {}, {}},
        {2, {"Group 28 0"}, {"UISound MenuConfirm"}},
        {3, {}, {"UISound MenuLock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        page.Select(c.row);
        log.Clear();
        page.list.OnConfirm();
        EXPECT_EQ(log.Starting("Group"), c.group);
        EXPECT_EQ(log.Starting("UISound"), c.sounds);
    }
    // Moves announce themselves and ask for a refresh; left and right ask for a change, silently.
    log.Clear();
    // Of the three keys only the move down sounds: it sends 25, while left and right send 23 and
    // 24 and leave any sound to the page that makes the change.
    page.list.OnDown();
    page.list.OnLeft();
    page.list.OnRight();
    EXPECT_EQ(log.Starting("Group"), (std::vector<std::string>{"Group 25 0", "Group 23 0", "Group 24 0"}));
    EXPECT_EQ(log.Starting("UISound"), std::vector<std::string>{"UISound MenuMove"});
}

TEST_F(ListPanelsTest, TheColourFilterSetsTheChosenLookAndSepiaThenAnotherTurnsSepiaOff) {
    cListHostPage<cColourFilterList> page;
    Open(page);
    cPostControls& post = roles.postEffects.controls;
    // Row 3 is the sepia look and uses variant 0 with the tone on; row 5 is also variant 0 but
    // with the tone off. Row 3 comes back between the others so that rows 0, 2 and 5 each have a
    // sepia tone to turn off.
    struct Case {
        int32_t row;
        int32_t variant;
        bool sepia;
    } const cases[] = {
        {3, 0, true}, {0, 1, false}, {1, 2, false}, {3, 0, true}, {2, 3, false}, {4, 4, false}, {3, 0, true},
        {5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        page.Select(c.row);
        // No row sets -1, so a confirm that forgot to write the variant could not pass, even for
        // the rows that expect 0.
        post.variant = -1;
        log.Clear();
        page.list.OnConfirm();
        EXPECT_EQ(post.variant, c.variant);
        EXPECT_EQ(post.sepiaChosen, c.sepia);
        EXPECT_FLOAT_EQ(post.sepia, c.sepia ? 1.0f : 0.0f);
        EXPECT_EQ(log.Starting("UISound"), std::vector<std::string>{"UISound MenuConfirm"});
        // The list writes to the post controls itself and sends nothing to its group.
        EXPECT_TRUE(log.Starting("Group").empty());
    }
    // A locked row only refuses.
    page.list.GetItem(5)->SetLocked(true);
    page.Select(5);
    post.variant = -1;
    // A half tone is a value that neither turning sepia on nor turning it off would leave, so
    // finding it unchanged shows that the locked row wrote nothing.
    post.sepia = 0.5f;
    log.Clear();
    page.list.OnConfirm();
    EXPECT_EQ(log.Starting("UISound"), std::vector<std::string>{"UISound MenuLock"});
    EXPECT_EQ(post.variant, -1);
    EXPECT_EQ(post.sepia, 0.5f);
    EXPECT_EQ(CurrentRow(), Row::ROW_REWARDS_MENU);
}

// ---------------------------------------------------------------------------------------------------------
// The control layout

TEST_F(OptionsTest, TheControlLayoutBuildsBothSetsUnderTheirOwnTypeAndLeavesTheTypeAsItWas) {
    manager.Init();
    // Both starting types are tried because the build passes through 4 and then 3: starting from 4
    // shows that the old type is put back and not simply left at the last one used.
    for (int32_t before : {3, 4}) {
        SCOPED_TRACE(before);
        context.controlType = before;
        cControlsHelpPage page;
        page.Reset();
        log.Clear();
        page.Init(&manager, 0);
        EXPECT_EQ(context.controlType, before);
        // Each set is made while its own type is in force, since that decides the icons' atlas.
        // The third call puts the old type back, and is made even when that type is already 3.
        EXPECT_EQ(log.Starting("SetControlType"),
                  (std::vector<std::string>{"SetControlType 4", "SetControlType 3",
                                            "SetControlType " + std::to_string(before)}));
        for (int32_t i = 0; i < cControlsHelpPage::LINE_COUNT; ++i) {
            EXPECT_EQ(page.GetPadLine(i).GetIconImage(0).GetTexture(), PAD_ATLAS) << i;
            EXPECT_EQ(page.GetKeyboardLine(i).GetIconImage(0).GetTexture(), KEYBOARD_ATLAS) << i;
            // The pad lines are hidden after Init even when type 4 is in force; choosing the set
            // to show is left to Render.
            EXPECT_FALSE(page.GetPadLine(i).IsVisible());
            EXPECT_EQ(Words(page.GetKeyboardLine(i)), U16("string " + std::to_string(cControlsHelpPage::LINE_TEXTS[i])));
        }
        // A line a device does not show rests below the screen.
        EXPECT_FLOAT_EQ(page.GetPadLine(0).GetY(), 111.111f);
        EXPECT_FLOAT_EQ(page.GetKeyboardLine(0).GetY(), cControlsHelpPage::HIDDEN_Y);
        EXPECT_FLOAT_EQ(page.GetPadLine(12).GetY(), cControlsHelpPage::HIDDEN_Y);
        EXPECT_FLOAT_EQ(page.GetKeyboardLine(13).GetY(), 111.111f);
        // The page lives only for this pass of the loop, so what it holds is released before it
        // goes out of scope.
        page.ReleaseResources();
    }
}

TEST_F(OptionsTest, TheControlLayoutShowsTheSetOfTheControlTypeOfEachFrame) {
    manager.Init();
    cControlsHelpPage page;
    page.Reset();
    page.Init(&manager, 0);
    // The page is set up once and only the type changes between frames, so the switch needs no
    // rebuilding. Type 7 shows that anything other than 4 gets the keyboard set.
    for (int32_t type : {4, 3, 4, 7}) {
        SCOPED_TRACE(type);
        context.controlType = type;
        page.Render();
        for (int32_t i = 0; i < cControlsHelpPage::LINE_COUNT; ++i) {
            EXPECT_EQ(page.GetPadLine(i).IsVisible(), type == 4) << i;
            EXPECT_EQ(page.GetKeyboardLine(i).IsVisible(), type != 4) << i;
        }
    }
    page.ReleaseResources();
}

// The pause page's layout page starts hidden and is not drawn in play: its lines are made only when it is
// first drawn, then as Init makes them (each set with its own device's icons, the type in force put back),
// and once.
TEST_F(OptionsTest, ThePausePagesControlLayoutIsMadeWhenFirstDrawnAsInitMakesIt) {
    manager.Init();
    for (int32_t before : {3, 4}) {
        SCOPED_TRACE(before);
        record.SetControlType(before);          // the page puts the record's type in force when it opens
        OpenInGame();
        cControlsHelpPage& page = inGame.GetHelpPage();
        EXPECT_FALSE(page.IsVisible());
        // An empty element list and a null text show that opening the pause page has not made the
        // layout's lines.
        EXPECT_EQ(page.GetFirstElement(), nullptr);
        EXPECT_EQ(page.GetKeyboardLine(0).GetText(), nullptr);

        log.Clear();
        page.SetVisible(true);
        page.Render();
        // A second draw must make nothing more: the three type changes and the element count below
        // would both grow if it did.
        page.Render();
        EXPECT_EQ(context.controlType, before);
        EXPECT_EQ(log.Starting("SetControlType"),
                  (std::vector<std::string>{"SetControlType 4", "SetControlType 3",
                                            "SetControlType " + std::to_string(before)}));
        int32_t elements = 0;
        // Walks the page's chain of elements, which holds one pad text and one keyboard text for
        // each line and nothing else.
        for (cUIElement* at = page.GetFirstElement(); at != nullptr; at = at->GetNext()) {
            ++elements;
        }
        EXPECT_EQ(elements, 2 * cControlsHelpPage::LINE_COUNT);
        for (int32_t i = 0; i < cControlsHelpPage::LINE_COUNT; ++i) {
            EXPECT_EQ(page.GetPadLine(i).GetIconImage(0).GetTexture(), PAD_ATLAS) << i;
            EXPECT_EQ(page.GetKeyboardLine(i).GetIconImage(0).GetTexture(), KEYBOARD_ATLAS) << i;
            EXPECT_EQ(Words(page.GetPadLine(i)),
                      U16("string " + std::to_string(cControlsHelpPage::LINE_TEXTS[i])));
            EXPECT_EQ(page.GetPadLine(i).IsVisible(), before == 4) << i;
            EXPECT_EQ(page.GetKeyboardLine(i).IsVisible(), before != 4) << i;
        }
        EXPECT_FLOAT_EQ(page.GetPadLine(12).GetY(), cControlsHelpPage::HIDDEN_Y);
        EXPECT_FLOAT_EQ(page.GetKeyboardLine(13).GetY(), 111.111f);
        // Gives the next pass a pause page set up afresh, since that pass begins by requiring a
        // layout page with no lines.
        Reopen(inGame);
    }
    inGame.ReleaseResources();
}

TEST_F(OptionsTest, ThePicturePagesLayEachPictureBeforeItsCaption) {
    manager.Init();
    cZombieGuidePage zombies;
    cPickupGuidePage pickups;
    cWeaponGuidePage weapons;
    // The pages are held through their common base, so one loop serves all three, and the expected
    // caption place is read from each page's own first entry.
    struct Case {
        cGuidePage& page;
        int32_t elements;
        const cGuideEntry& first;
    } const cases[] = {
        {zombies, 20, cZombieGuidePage::ENTRIES[0]},
        {pickups, 20, cPickupGuidePage::ENTRIES[0]},
        {weapons, 24, cWeaponGuidePage::ENTRIES[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        c.page.Reset();
        c.page.Init(&manager, 0);
        int32_t count = 0;
        for (cUIElement* at = c.page.GetFirstElement(); at != nullptr; at = at->GetNext()) {
            ++count;
        }
        EXPECT_EQ(count, c.elements);
        // The cast gives null when the first element is of another kind, and the assertion then
        // stops the test before the pointer is used. The caption below is checked the same way.
        auto* picture = dynamic_cast<cUIImage*>(c.page.GetFirstElement());
        ASSERT_NE(picture, nullptr);
        EXPECT_FLOAT_EQ(picture->GetWidth(), cGuidePage::PICTURE_WIDTH);
        auto* caption = dynamic_cast<cUIText*>(c.page.GetFirstElement()->GetNext());
        ASSERT_NE(caption, nullptr);
        EXPECT_FLOAT_EQ(caption->GetX(), c.first.captionX);
        EXPECT_FLOAT_EQ(caption->GetY(), c.first.captionY);
        EXPECT_EQ(caption->GetAlignment(), cUIText::ALIGN_CENTRE);
        c.page.ReleaseResources();
    }
    // The super zombie's picture is the large one.
    zombies.Reset();
    zombies.Init(&manager, 0);
    // The large picture keeps a shape of three to four: 170.667 times 4 / 3 is 227.556.
    EXPECT_FLOAT_EQ(zombies.GetPicture(9).GetWidth(), 170.667f);
    EXPECT_FLOAT_EQ(zombies.GetPicture(9).GetHeight(), 227.556f);
    zombies.ReleaseResources();
    pickups.Reset();
    // The page was released in the loop above, so it is reset and set up again before its headings
    // are read.
    pickups.Init(&manager, 0);
    EXPECT_EQ(Words(pickups.GetHeading(3)), u"string 732");
    EXPECT_FLOAT_EQ(pickups.GetHeading(3).GetX(), 491.333f);
    EXPECT_EQ(pickups.GetHeading(3).GetStyle(), &gTextStyleFigure);
    pickups.ReleaseResources();
}

} // namespace

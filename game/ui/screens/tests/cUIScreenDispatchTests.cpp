#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "framework/src/FWInput.h"
#include "game/core/screens/cScreenManager.h"
#include "game/ui/screens/cUIMenu.h"
#include "game/ui/screens/cUIPage.h"
#include "platform/input/PInputSnapshot.h"
#include "platform/input/PSDLEvents.h"
#include "testing/input/VirtualPad.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/tests/InputTestFacts.h"

using VRDX::PSDLEventPump;
using VRDX::Testing::pumpAll;
using VRDX::Testing::VirtualPad;

namespace {

// Handler calls of the screens under test, one line per call ("page Confirm", "list Down", "page Char q").
using cHandlerLog = std::vector<std::string>;

template <typename Base>
class cLoggingScreen : public Base {
public:
    cLoggingScreen(cHandlerLog& log, const char* name) : mLog(log), mName(name) {}
    void OnConfirm() override { Add("Confirm"); }
    void OnBack() override { Add("Back"); }
    void OnUp() override { Add("Up"); }
    void OnDown() override { Add("Down"); }
    void OnLeft() override { Add("Left"); }
    void OnRight() override { Add("Right"); }
    void OnExtra() override { Add("Extra"); }
    void OnChar(char c) override { Add(std::string("Char ") + c); }

private:
    void Add(const std::string& what) { mLog.push_back(mName + " " + what); }
    cHandlerLog& mLog;
    std::string mName;
};

// The program's side: the characters typed, handed out one per read.
class cTypedCharacters final : public cUIScreenEnvironment {
public:
    void PlaySound(const char*) override {}
    bool GetChar(char* out) override {
        if (typed.empty()) {
            return false;
        }
        *out = typed.front();
        typed.pop_front();
        return true;
    }
    std::deque<char> typed;
};

// One update's input: pad buttons and sticks held, navigation keys held, the Escape key (action 6's key).
struct cFrameInput {
    enum : uint32_t { A = 1, B = 2, START = 4, DPAD_DOWN = 8, DPAD_LEFT = 16 };
    enum : uint32_t { ENTER = 1, ESCAPE = 2, DOWN = 4, LEFT = 8, RIGHT = 16 };
    uint32_t pad = 0;
    int16_t stickX = 0;
    int16_t stickY = 0;
    uint32_t keys = 0;
    bool extraKey = false;
};

// A real input device in the menus (keyboard and pad both read), a virtual XInput pad, the navigation keys the
// application sets and a framework keyboard over the frame's snapshot; a slide screen (plain dispatch) and a page
// (character dispatch) that log their handlers.
class ScreenDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pump.isReady());
        facts.menuCamera = true;
        input.Reset();
        input.Init();
        ASSERT_TRUE(pad.attach());
        pumpAll(pump);
        cScreenBinding binding;
        binding.environment = &characters;
        owner.Bind(binding);
        slide.Init(&owner, 0);
        slide.SetActive(true);
        page.SetupScreenTitle(&owner, u"PAGE", 0, true, false);
        page.SetActive(true);
    }

    void Frame(const cFrameInput& in, bool keyboard = true) {
        pad.setButton(SDL_CONTROLLER_BUTTON_A, (in.pad & cFrameInput::A) != 0);
        pad.setButton(SDL_CONTROLLER_BUTTON_B, (in.pad & cFrameInput::B) != 0);
        pad.setButton(SDL_CONTROLLER_BUTTON_START, (in.pad & cFrameInput::START) != 0);
        pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, (in.pad & cFrameInput::DPAD_DOWN) != 0);
        pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, (in.pad & cFrameInput::DPAD_LEFT) != 0);
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, in.stickX);
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, in.stickY);
        if (in.extraKey != mExtraKeyDown) {
            SDL_Event event = {};
            event.type = in.extraKey ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            SDL_PushEvent(&event);
            mExtraKeyDown = in.extraKey;
        }
        input.SetNavigationKey(cTkInputDevice::KEY_ENTER, (in.keys & cFrameInput::ENTER) != 0);
        input.SetNavigationKey(cTkInputDevice::KEY_ESCAPE, (in.keys & cFrameInput::ESCAPE) != 0);
        input.SetNavigationKey(cTkInputDevice::KEY_DOWN, (in.keys & cFrameInput::DOWN) != 0);
        input.SetNavigationKey(cTkInputDevice::KEY_LEFT, (in.keys & cFrameInput::LEFT) != 0);
        input.SetNavigationKey(cTkInputDevice::KEY_RIGHT, (in.keys & cFrameInput::RIGHT) != 0);
        pumpAll(pump);
        kbd.update();
        input.SetInput(&snapshot);
        input.SetKeyboard(keyboard ? &kbd : nullptr);
        input.Update(1.0f / 60.0f);
    }

    // The handler lines one update of the screen gives, joined by ", ".
    std::string Step(cUIScreen& screen, const cFrameInput& in, bool keyboard = true) {
        Frame(in, keyboard);
        log.clear();
        screen.HandleInput(&input);
        std::string joined;
        for (const std::string& line : log) {
            joined += (joined.empty() ? "" : ", ") + line;
        }
        return joined;
    }

    VRDX::PInputSnapshot snapshot;
    PSDLEventPump pump{&snapshot};
    InputTesting::Facts facts;
    cTkInputDevice input{facts};
    FWKeyboardDevice kbd{snapshot};
    VirtualPad pad{VirtualPad::CONTROLLER, "pad"};
    bool mExtraKeyDown = false;
    cTypedCharacters characters;
    cScreenManager owner;                       // the screens' environment; never started, it hears nothing
    cHandlerLog log;
    cLoggingScreen<cUISlideScreen> slide{log, "slide"};
    cLoggingScreen<cUIPage> page{log, "page"};
};

using In = cFrameInput;
constexpr int16_t FULL = 32767;

TEST_F(ScreenDispatch, PressesActOnceSticksFireOnANewSignAndButtonsGoInTheirOrder) {
    struct cStep {
        In in;
        const char* fired;
    };
    const struct {
        const char* name;
        std::vector<cStep> steps;
    } cases[] = {
        {"pad confirm held fires once, again after one update released",
         {{{In::A}, "slide Confirm"}, {{In::A}, ""}, {{In::A}, ""}, {{}, ""}, {{In::A}, "slide Confirm"}}},
        {"confirm key held fires once",
         {{{0, 0, 0, In::ENTER}, "slide Confirm"}, {{0, 0, 0, In::ENTER}, ""}, {{}, ""},
          {{0, 0, 0, In::ENTER}, "slide Confirm"}}},
        {"pad: back while confirm is held fires nothing",
         {{{In::A}, "slide Confirm"}, {{In::A | In::B}, ""}, {{In::A | In::B}, ""}, {{In::B}, "slide Back"}}},
        {"keyboard: back while the confirm key is held fires back",
         {{{0, 0, 0, In::ENTER}, "slide Confirm"}, {{0, 0, 0, In::ENTER | In::ESCAPE}, "slide Back"}}},
        {"the first pressed of the six wins; the others are not read",
         {{{In::DPAD_LEFT | In::A}, "slide Left"}, {{In::DPAD_LEFT | In::A}, ""}, {{In::A}, "slide Confirm"}}},
        {"extra's pad button fires every update",
         {{{In::START}, "slide Extra"}, {{In::START}, "slide Extra"}, {{In::START}, "slide Extra"}}},
        {"extra's key fires once",
         {{{0, 0, 0, 0, true}, "slide Extra"}, {{0, 0, 0, 0, true}, ""}, {{0, 0, 0, 0, false}, ""},
          {{0, 0, 0, 0, true}, "slide Extra"}}},
        {"a held stick fires once; the other sign at once; back inside 0.7 and out again fires again",
         {{{0, FULL}, "slide Right"}, {{0, FULL}, ""}, {{0, -FULL}, "slide Left"}, {{0, 0}, ""},
          {{0, FULL}, "slide Right"}}},
        {"the threshold: 0.7 from the centre does not fire, a little past it does",
         {{{0, 22900}, ""}, {{0, 23100}, "slide Right"}, {{0, -22900}, ""}, {{0, -23100}, "slide Left"}}},
        {"the vertical stick: down past 0.85, up below 0.15",
         {{{0, 0, FULL}, "slide Down"}, {{0, 0, FULL}, ""}, {{0, 0, -FULL}, "slide Up"}}},
        {"stick right and the d-pad down in one update fire both, the stick first",
         {{{In::DPAD_DOWN, FULL}, "slide Right, slide Down"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with nothing held and no action remembered.
        (void)Step(slide, {});
        (void)Step(slide, {});
        ASSERT_EQ(input.GetLastMenuAction(), -1);
        int index = 0;
        for (const cStep& step : c.steps) {
            EXPECT_EQ(Step(slide, step.in), step.fired) << "update " << index;
            ++index;
        }
    }
}

TEST_F(ScreenDispatch, AChildHandlesAPressBeforeItsParentAndThePressIsNotHandledTwice) {
    cLoggingScreen<cUIListScreen> list{log, "list"};
    page.AddChild(&list);
    list.SetActive(true);
    // Pad (held, so the parent reads it too) and key (consumed by the child).
    EXPECT_EQ(Step(page, {In::A}), "list Confirm");
    EXPECT_EQ(Step(page, {In::A}), "");
    (void)Step(page, {});
    EXPECT_EQ(Step(page, {0, 0, 0, In::ENTER}), "list Confirm");
    // An inactive child gets nothing; its parent does.
    list.SetActive(false);
    (void)Step(page, {});
    EXPECT_EQ(Step(page, {0, 0, 0, In::DOWN}), "page Down");
}

// A screen that takes left and right only (as the title page's option carousel).
class cSidewaysScreen final : public cLoggingScreen<cUIScreen> {
public:
    using cLoggingScreen<cUIScreen>::cLoggingScreen;
    void HandleInput(cTkInputDevice* input) override { DispatchPlain(input, mSticks); }
    bool TakesAction(int32_t action) const override {
        return action == cTkInputDevice::ACTION_LEFT || action == cTkInputDevice::ACTION_RIGHT;
    }
};

// The script's Left and Right keys, like a pad's held direction, reach the first screen that takes them: a
// vertical list leaves them to the carousel after it (the title page), or to its page (the main menu's left).
TEST_F(ScreenDispatch, LeftAndRightReachTheFirstScreenThatTakesThemPastAVerticalList) {
    cLoggingScreen<cUIListScreen> list{log, "list"};
    cSidewaysScreen carousel{log, "carousel"};
    page.AddChild(&list);
    list.SetActive(true);
    page.AddChild(&carousel);
    carousel.SetActive(true);
    EXPECT_EQ(Step(page, {0, 0, 0, In::LEFT}), "carousel Left");
    EXPECT_EQ(Step(page, {}), "");
    EXPECT_EQ(Step(page, {0, 0, 0, In::RIGHT}), "carousel Right");
    EXPECT_EQ(Step(page, {0, 0, 0, In::RIGHT}), "") << "held";
    EXPECT_EQ(Step(page, {}), "");
    EXPECT_EQ(Step(page, {0, 0, 0, In::RIGHT}), "carousel Right");
    EXPECT_EQ(Step(page, {In::DPAD_LEFT}), "carousel Left") << "the pad's, once for every screen";
    EXPECT_EQ(Step(page, {In::DPAD_LEFT}), "");
    EXPECT_EQ(Step(page, {}), "");
    // The list keeps its own directions and the confirm.
    EXPECT_EQ(Step(page, {0, 0, 0, In::DOWN}), "list Down");
    EXPECT_EQ(Step(page, {0, 0, 0, In::ENTER}), "list Confirm");

    (void)page.RemoveChild(&carousel);
    (void)Step(page, {});
    EXPECT_EQ(Step(page, {0, 0, 0, In::LEFT}), "page Left");
}

TEST_F(ScreenDispatch, TypedCharactersReachAPageWithOrWithoutAnInputRecord) {
    // No keyboard and no pad: no input record. The plain dispatch reads nothing and forgets the action; the
    // character dispatch still hands over the character.
    pad.detach();
    characters.typed = {'q'};
    input.SetLastMenuAction(cTkInputDevice::ACTION_CONFIRM);
    EXPECT_EQ(Step(slide, {0, 0, 0, In::ENTER}, false), "");
    EXPECT_EQ(input.GetLastMenuAction(), -1);
    ASSERT_EQ(input.GetPad(0), nullptr);
    input.SetLastMenuAction(cTkInputDevice::ACTION_CONFIRM);
    EXPECT_EQ(Step(page, {0, 0, 0, In::ENTER}, false), "page Char q");
    EXPECT_EQ(input.GetLastMenuAction(), -1);
    EXPECT_EQ(Step(page, {}, false), "");

    // With a record: a button and a character in one update; the button's action is kept, so a held pad
    // button stays quiet while characters go on arriving.
    ASSERT_TRUE(pad.attach());
    characters.typed = {'a', 'b'};
    EXPECT_EQ(Step(page, {In::A}), "page Confirm, page Char a");
    EXPECT_EQ(input.GetLastMenuAction(), cTkInputDevice::ACTION_CONFIRM);
    EXPECT_EQ(Step(page, {In::A}), "page Char b");
    EXPECT_EQ(input.GetLastMenuAction(), cTkInputDevice::ACTION_CONFIRM);
    EXPECT_EQ(Step(page, {}), "");
    EXPECT_EQ(input.GetLastMenuAction(), -1);
}

} // namespace

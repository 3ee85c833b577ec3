/*
 * Steps UI screens by hand at a fixed frame time and checks their links, positions and speeds,
 * with nothing drawn. The container tests cover child and element lists, message routing and
 * waiting for children; the slide and page tests follow sideways and vertical motion in pixels and
 * pixels per second. A transition is begun once and then stepped until the step returns false,
 * after which the resting state is checked. The stepping loops are bounded, so a transition that
 * never ends fails the test instead of hanging it. The manager, the travel direction and the call
 * log come from the shared fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/screens/cUIPage.h"
#include "game/ui/screens/tests/ScreensUIFixture.h"

using VRDX::PVector4;

namespace {

// At this step 2000 px/s moves a screen about 33.33 px, and 500 px/s moves a title about 8.33 px.
constexpr float FRAME = 1.0f / 60.0f;

// A screen whose transitions run a set number of steps, as a child that a parent waits for.
class cCountedScreen final : public cUIScreen {
public:
    bool TransitionInStep(float) override { return Count(mTransitionIn); }
    bool TransitionOutStep(float) override { return Count(mTransitionOut); }
    int steps = 1;
    // Runs on across both directions and is never reset, so a test that counts steps needs a fresh
    // object for each transition.
    int taken = 0;

private:
    // Counts the call before comparing, so steps = 3 gives true, true, false, and steps of 0 or 1
    // ends on the next call. The flag passed in has to be cleared here because the overrides do
    // not call the base step, and the parent's wait depends on it.
    bool Count(uint8_t& running) {
        if (++taken >= steps) {
            running = 0;
            return false;
        }
        return true;
    }
};

using ScreenContainer = ScreensUIFixture;

TEST_F(ScreenContainer, ListsLinkInOrderAndRemovingUnlinksOnlyWhatIsListed) {
    cUIScreen parent, a, b, c, stranger;
    cUIElement e1, e2, e3;
    // The parent is initialised before anything is added, because Init empties both lists.
    parent.Init(&manager, 0);
    EXPECT_EQ(parent.AddElement(&e1), &e1);     // into an empty list: the element itself
    EXPECT_EQ(parent.AddElement(&e2), &e1);     // otherwise the old last element
    EXPECT_EQ(parent.AddElement(&e3), &e2);
    EXPECT_EQ(e3.GetPrevious(), &e2);
    EXPECT_EQ(e2.GetPrevious(), &e1);
    for (cUIScreen* s : {&a, &b, &c}) {
        s->Init(&manager, 0);
        parent.AddChild(s);
    }
    EXPECT_EQ(parent.GetFirstChild(), &a);
    EXPECT_EQ(a.NextScreen(), &b);
    EXPECT_EQ(b.NextScreen(), &c);

    // The stranger was never added: the null result must come without disturbing the three linked
    // children.
    EXPECT_EQ(parent.RemoveChild(&stranger), nullptr);
    EXPECT_EQ(parent.RemoveChild(&b), &b);      // from the middle
    EXPECT_EQ(a.NextScreen(), &c);
    // The removed screen's own link is cleared too, so it does not still lead into the list it
    // left.
    EXPECT_EQ(b.NextScreen(), nullptr);
    EXPECT_EQ(parent.RemoveChild(&a), &a);      // the head moves on
    EXPECT_EQ(parent.GetFirstChild(), &c);
    EXPECT_EQ(parent.RemoveChild(&c), &c);
    EXPECT_EQ(parent.GetFirstChild(), nullptr);

    // Init empties both lists (the listed objects are left alone), shows the screen and takes the owner.
    parent.AddChild(&a);
    // Hidden first, so that the visibility check below can only pass if Init itself shows the
    // screen.
    parent.SetVisible(false);
    parent.Init(nullptr, 0);
    EXPECT_EQ(parent.GetFirstChild(), nullptr);
    EXPECT_EQ(parent.GetFirstElement(), nullptr);
    EXPECT_TRUE(parent.IsVisible());
    EXPECT_EQ(parent.GetOwner(), nullptr);
    // Init drops the parent's hold on the list but does not walk it: the elements stay linked to
    // each other.
    EXPECT_EQ(e2.GetNext(), &e3);
}

TEST_F(ScreenContainer, TheBaseTransitionEndsAtOnceWithoutChildrenAndOtherwiseWaitsForTheSlowestChild) {
    cUIScreen alone;
    alone.Init(&manager, 0);
    alone.BeginTransitionIn();
    EXPECT_FALSE(alone.TransitionInStep(FRAME));
    EXPECT_FALSE(alone.IsTransitioningIn());
    alone.BeginTransitionOut();
    EXPECT_FALSE(alone.TransitionOutStep(FRAME));
    EXPECT_FALSE(alone.IsTransitioningOut());

    // The parent and children are built anew for each direction, since the step counts would
    // otherwise carry over from the first pass.
    for (const bool in : {true, false}) {
        SCOPED_TRACE(in ? "in" : "out");
        cUIScreen parent;
        cCountedScreen fast, slow;
        parent.Init(&manager, 0);
        fast.Init(&manager, 0);
        slow.Init(&manager, 0);
        slow.steps = 3;
        parent.AddChild(&fast);
        parent.AddChild(&slow);
        in ? parent.BeginTransitionIn() : parent.BeginTransitionOut();
        // Only the parent was told to begin, so this shows that it passes the start on to its
        // children.
        ASSERT_TRUE(in ? slow.IsTransitioningIn() : slow.IsTransitioningOut());
        // Starts at 1 to count the last call, which returns false and skips the loop body: the
        // slow child gives true, true, false, so the body runs twice and the total is 3.
        int steps = 1;
        while (in ? parent.TransitionInStep(FRAME) : parent.TransitionOutStep(FRAME)) {
            ASSERT_LT(++steps, 10);
        }
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(fast.taken, 1);               // a child that has ended is not stepped again
        EXPECT_EQ(slow.taken, 3);
        EXPECT_FALSE(in ? parent.IsTransitioningIn() : parent.IsTransitioningOut());
    }
}

TEST_F(ScreenContainer, MessagesReachEveryChildAndTheOwnerGetsWhatAScreenSends) {
    struct cHeard final : cUIScreen {
        void Notify(uint32_t message, uintptr_t) override { heard.push_back(message); }
        std::vector<uint32_t> heard;
    } a, b;
    cUIScreen parent;
    parent.Init(&manager, 0);
    parent.AddChild(&a);
    parent.AddChild(&b);
    parent.Notify(40, 7);
    EXPECT_EQ(a.heard, std::vector<uint32_t>{40});
    EXPECT_EQ(b.heard, std::vector<uint32_t>{40});

    // Notify goes down to the children, while Send goes up to the owner, which the fixture logs as
    // a group notification.
    parent.Send(40, 0);
    EXPECT_EQ(log.Starting("group Notify").size(), 1u);
    cUIScreen orphan;
    orphan.Init(nullptr, 0);
    orphan.Send(40, 0);                         // no owner: nothing is sent
    // The log has not been cleared since the first Send, so a count still at 1 means the orphan
    // added nothing.
    EXPECT_EQ(log.Starting("group Notify").size(), 1u);

    // The environment is the owner's binding's: none without an owner.
    log.Clear();
    a.Init(&manager, 0);
    a.Context().PlaySound("MenuMove");
    // Context must be usable even without an owner; the sound is dropped, and only the first one
    // appears in the log.
    orphan.Context().PlaySound("MenuBack");
    EXPECT_EQ(log.Starting("PlaySound"), std::vector<std::string>{"PlaySound MenuMove"});
}

// The slide screen: from where it enters, when it arrives, how it brakes and where it is parked.
using SlideScreen = ScreensUIFixture;

TEST_F(SlideScreen, EntersFromTheSideOfTheMoveArrivesNoEarlierThanTheSecondStepAndIsParkedAfterLeaving) {
    const struct {
        bool forward;
        float targetX;
        float enterX, parkX;
    } cases[] = {
        {true, 0.0f, 640.0f, 640.0f},
        {false, 0.0f, -640.0f, -640.0f},
        {true, 100.0f, 640.0f, 640.0f},
        {false, -50.0f, -640.0f, -640.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.forward ? "forward" : "back") + " to " + std::to_string(c.targetX));
        // The direction has to be set before the transition begins, since it decides the side of
        // entry and the side of exit.
        SetForward(c.forward);
        cUISlideScreen screen;
        screen.Init(&manager, 0);
        // Init places the screen at 640 even for a backward move, so the jump to -640 has to come
        // from the first step.
        EXPECT_NEAR(screen.GetPositionPixels().x, 640.0f, 1e-3f);
        // Wherever it stood before, the first step starts it from its side.
        screen.SetPositionPixels(PVector4(123.0f, 0.0f, 0.0f, 0.0f));
        screen.SetTargetX(c.targetX);
        screen.BeginTransitionIn();
        ASSERT_TRUE(screen.TransitionInStep(FRAME));
        // The first step both places and moves the screen: 640 - 33.33 = 606.67 forward, -640 +
        // 33.33 = -606.67 back. The 123 set above must leave no trace.
        EXPECT_NEAR(screen.GetPositionPixels().x, c.enterX + (c.forward ? -1.0f : 1.0f) * 2000.0f * FRAME, 1e-3f);
        int steps = 1;
        float lastX = screen.GetPositionPixels().x;
        while (screen.TransitionInStep(FRAME)) {
            ++steps;
            const float x = screen.GetPositionPixels().x;
            const float moved = std::fabs(x - lastX);
            // Moving it never goes slower than 100 px/s, and never past the target.
            EXPECT_GE(screen.GetSlideSpeed(), 100.0f);
            // The slowest step is 100 / 60, about 1.67 px. Only the step that lands on the target
            // may be shorter, and it must land exactly, hence the comparison without a tolerance.
            EXPECT_TRUE(moved >= 100.0f * FRAME - 1e-3f || x == c.targetX);
            // Forward travel runs towards smaller x and backward travel towards larger x, so
            // overshoot lies on opposite sides.
            EXPECT_TRUE(c.forward ? x >= c.targetX : x <= c.targetX);
            lastX = x;
            ASSERT_LT(steps, 200);
        }
        EXPECT_GE(steps, 2);
        EXPECT_NEAR(screen.GetPositionPixels().x, c.targetX, 1e-3f);
        EXPECT_EQ(screen.GetSlideSpeed(), 0.0f);
        EXPECT_FALSE(screen.IsTransitioningIn());

        // Out at a constant 2000 px/s, then one width on the far side.
        screen.BeginTransitionOut();
        float x = screen.GetPositionPixels().x;
        steps = 0;
        while (screen.TransitionOutStep(FRAME)) {
            const float next = screen.GetPositionPixels().x;
            const float limit = c.forward ? -640.0f : 640.0f;
            // The step that reaches the edge is cut short and is left out of the speed check.
            // Going forward from 0, 19 full steps cover 633.3 px and the last one only 6.7 px.
            if (next != limit) {
                EXPECT_NEAR(std::fabs(next - x), 2000.0f * FRAME, 1e-3f);
            }
            x = next;
            ASSERT_LT(++steps, 200);
        }
        // A forward exit leaves at -640 but ends at +640, so the final position is a jump and not
        // a continuation of the slide.
        EXPECT_NEAR(screen.GetPositionPixels().x, c.parkX, 1e-3f);
        EXPECT_FALSE(screen.IsTransitioningOut());
    }
}

TEST_F(SlideScreen, BrakesWithinTwoHundredPixelsOfItsTarget) {
    SetForward(true);
    cUISlideScreen screen;
    screen.Init(&manager, 0);
    screen.BeginTransitionIn();
    bool braked = false;
    float lastSpeed = 0.0f;
    for (int i = 0; i < 200 && screen.TransitionInStep(FRAME); ++i) {
        const float x = screen.GetPositionPixels().x;
        // The first step has no earlier speed to compare with, so zero stands for none yet.
        if (lastSpeed != 0.0f && screen.GetSlideSpeed() < lastSpeed) {
            braked = true;
        }
        // Full speed while farther than 200 px (before this step's move).
        if (x - screen.GetSlideSpeed() * FRAME > 200.0f + 1e-3f) {
            EXPECT_EQ(screen.GetSlideSpeed(), 2000.0f) << x;
        }
        lastSpeed = screen.GetSlideSpeed();
    }
    EXPECT_TRUE(braked);
}

// The page's title and prompt.
class PageSlide : public ScreensUIFixture {
protected:
    PageSlide() { gTextStylePrompt.SetSize(20.0f); }
    ~PageSlide() override { gTextStylePrompt.SetSize(mSize); }
    // This initialiser runs before the constructor body, so it holds the shared style's size from
    // before the change to 20. The destructor puts it back, because the style is global and would
    // carry over into other tests.
    float mSize = gTextStylePrompt.GetSize();
};

TEST_F(PageSlide, TheTitleBrakesIntoThirtySixNeverSlowerThanFortyAndThePromptRestsOnItsLine) {
    for (const bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "tall prompt" : "prompt");
        cUIPage page;
        page.Reset();
        page.SetupScreenTitle(&manager, u"TITLE", 0, true, true);
        page.SetTallPrompt(tall);
        // A tall prompt rests 1.8 text sizes higher: 430 - 1.8 * 20 = 394. The size is known only
        // because the fixture sets it.
        const float rest = tall ? 430.0f - 1.8f * 20.0f : 430.0f;
        EXPECT_EQ(page.GetPromptRestY(), rest);
        EXPECT_NEAR(page.GetTitle().GetY(), -100.0f, 1e-3f);
        EXPECT_NEAR(page.GetPrompt().GetY(), -100.0f, 1e-3f);
        // The backdrop and the title are listed, the prompt is not.
        EXPECT_EQ(page.GetFirstElement(), &page.GetBackdrop());
        EXPECT_EQ(page.GetBackdrop().GetNext(), &page.GetTitle());
        EXPECT_EQ(page.GetTitle().GetNext(), nullptr);

        page.BeginTransitionIn();
        int steps = 0;
        bool braked = false;
        float y = page.GetTitle().GetY();
        while (page.TransitionInStep(FRAME)) {
            ++steps;
            // The prompt above its line is clamped to it at once.
            EXPECT_NEAR(page.GetPrompt().GetY(), rest, 1e-3f);
            const float next = page.GetTitle().GetY();
            // The step that lands on 36 may be cut short, so the minimum of 40 px/s, about 0.67 px
            // a step, is checked only before arrival.
            if (next < 36.0f) {
                EXPECT_GE((next - y) / FRAME, 40.0f - 1e-2f) << "step " << steps;
            }
            braked = braked || page.GetTitleSpeed() < 500.0f;
            y = next;
            ASSERT_LT(steps, 600);
        }
        EXPECT_TRUE(braked);
        EXPECT_NEAR(page.GetTitle().GetY(), 36.0f, 1e-3f);
        EXPECT_NEAR(page.GetPrompt().GetY(), rest, 1e-3f);
        EXPECT_EQ(page.GetTitleSpeed(), 0.0f);
        EXPECT_FALSE(page.IsTransitioningIn());

        // Out without braking to -100 and 570; the next in-slide brings the prompt up from 570.
        page.BeginTransitionOut();
        steps = 0;
        while (page.TransitionOutStep(FRAME)) {
            // The title has 136 px to go, 17 steps, while a tall prompt has 394 to 570, 22 steps.
            // The title's speed must therefore still read 500 while the prompt finishes.
            EXPECT_TRUE(page.GetTitleSpeed() == 500.0f && page.GetPromptSpeed() == 500.0f);
            ASSERT_LT(++steps, 600);
        }
        EXPECT_NEAR(page.GetTitle().GetY(), -100.0f, 1e-3f);
        EXPECT_NEAR(page.GetPrompt().GetY(), 570.0f, 1e-3f);
        page.BeginTransitionIn();
        ASSERT_TRUE(page.TransitionInStep(FRAME));
        EXPECT_LT(page.GetPrompt().GetY(), 570.0f);
        // From below, the prompt travels to its line and is not clamped to it, so one step leaves
        // it in between.
        EXPECT_GT(page.GetPrompt().GetY(), rest);
        page.ReleaseResources();
    }
}

TEST_F(PageSlide, APageWaitsForItsChildrenAndItsFooterIsBounded) {
    cUIPage page;
    cCountedScreen child;
    page.Reset();
    page.SetupScreenTitle(&manager, nullptr, 0, true, false);
    EXPECT_EQ(page.GetFirstElement(), nullptr);     // no title text: no title, no backdrop
    child.Init(&manager, 0);
    child.steps = 1000;
    page.AddChild(&child);
    page.BeginTransitionIn();
    // Even at its slowest, 40 px/s, the title covers 136 px in 3.4 s or 204 steps, so after 300
    // only the child can be holding the page.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(page.TransitionInStep(FRAME));
    }
    EXPECT_NEAR(page.GetTitle().GetY(), 36.0f, 1e-3f);
    EXPECT_TRUE(page.IsTransitioningIn());
    // The child's count is already past zero, so its next step ends it, and the page must end
    // within that same step.
    child.steps = 0;
    EXPECT_FALSE(page.TransitionInStep(FRAME));
    EXPECT_FALSE(page.IsTransitioningIn());

    std::u16string longText(300, u'x');
    page.SetFooterText(longText.c_str());
    // Text that is too long is cut to 127 characters and still terminated, or this read would run
    // past the end.
    EXPECT_EQ(std::u16string(page.GetPromptBuffer()), std::u16string(127, u'x'));
    EXPECT_EQ(page.GetPrompt().GetText(), page.GetPromptBuffer());
    page.SetFooterText(u"PRESS /X");
    // The shorter text must end at its own terminator, with none of the earlier x characters
    // showing after it.
    EXPECT_EQ(std::u16string(page.GetPromptBuffer()), u"PRESS /X");
    page.ReleaseResources();
}

} // namespace

/*
 * Checks the layout arithmetic and list links of a single interface element, then the stack of
 * translations that places nested containers. Elements take positions in pixels of a 640 by 480
 * screen and keep them as fractions of it. The stack is one shared object: Push opens a level,
 * Translate moves the top level, and the composite changes only when Apply combines the levels.
 * Tests that use it therefore clear it before and after.
 */
#include <gtest/gtest.h>

#include "game/core/services/cUIElement.h"
#include "game/ui/elements/cUITransformStack.h"

namespace {

using VRDX::PVector4;

// Points off the screen are not clamped: -64 / 640 = -0.1 and 720 / 480 = 1.5. The z and w passed
// in are dropped, and z reads back as 0.
TEST(cUIElementTest, PixelPositionsRoundTripThroughTheNormalisedScreen) {
    struct Case {
        float px, py, nx, ny;
    };
    const Case cases[] = {
        {320.0f, 240.0f, 0.5f, 0.5f},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {640.0f, 480.0f, 1.0f, 1.0f},
        {100.0f, 50.0f, 0.15625f, 0.104166672f},
        {-64.0f, 720.0f, -0.1f, 1.5f},
    };
    for (const Case& c : cases) {
        cUIElement e;
        e.SetPositionPixels(PVector4(c.px, c.py, 7.0f, 9.0f));
        EXPECT_NEAR(e.GetX(), c.nx, 1e-6f) << c.px;
        EXPECT_NEAR(e.GetY(), c.ny, 1e-6f) << c.py;
        const PVector4 back = e.GetPositionPixels();
        EXPECT_NEAR(back.x, c.px, 1e-3f);
        EXPECT_NEAR(back.y, c.py, 1e-3f);
        EXPECT_EQ(back.z, 0.0f);
    }
}

TEST(cUIElementTest, PositionAndShowUnlinkResetKeepsVisibility) {
    cUIElement a, b, c;
    // Rebuilds the chain a, b, c before each step, since each call under test clears b's own two
    // links.
    auto link = [&] {
        a.SetNext(&b);
        b.SetPrevious(&a);
        b.SetNext(&c);
        c.SetPrevious(&b);
    };
    link();
    b.SetPosition(PVector4(0.25f, 0.75f, 0.0f, 0.0f));
    EXPECT_TRUE(b.IsVisible());
    EXPECT_EQ(b.GetNext(), nullptr);
    EXPECT_EQ(b.GetPrevious(), nullptr);
    EXPECT_EQ(a.GetNext(), &b);     // the list before it is not mended
    EXPECT_FLOAT_EQ(b.GetX(), 0.25f);

    link();
    b.SetVisible(false);
    b.Show();
    EXPECT_TRUE(b.IsVisible());
    EXPECT_EQ(b.GetNext(), nullptr);

    link();
    b.SetId(12);
    b.SetDisabled(1);
    b.Reset();
    EXPECT_TRUE(b.IsVisible());
    EXPECT_EQ(b.GetId(), -1);
    EXPECT_EQ(b.GetDisabled(), 0);
    EXPECT_EQ(b.GetNext(), nullptr);
    EXPECT_EQ(b.GetPrevious(), nullptr);
    EXPECT_EQ(b.GetX(), 0.0f);
    EXPECT_EQ(cUIElement().GetId(), -1);
}

// The factor is 4:3 divided by the viewport's own ratio: for 1280 by 720, 1.3333 / 1.7778 = 0.75.
// An empty viewport gives 1, with no division by zero.
TEST(cUIElementTest, AspectFactorComesFromTheIntegerViewport) {
    EXPECT_FLOAT_EQ(cUIElement::AspectFactor(1280, 720), 0.75f);
    EXPECT_FLOAT_EQ(cUIElement::AspectFactor(1024, 768), 1.0f);
    EXPECT_FLOAT_EQ(cUIElement::AspectFactor(640, 240), 0.5f);
    EXPECT_FLOAT_EQ(cUIElement::AspectFactor(0, 0), 1.0f);
}

class cUITransformStackTest : public ::testing::Test {
protected:
    void SetUp() override { cUITransformStack::Get().Clear(); }
    void TearDown() override { cUITransformStack::Get().Clear(); }
    static float Tx() { return cUITransformStack::Get().GetComposite().col[3].x; }
    static float Ty() { return cUITransformStack::Get().GetComposite().col[3].y; }
};

TEST_F(cUITransformStackTest, NestedContainersAccumulateAndPopRestoresTheParent) {
    cUITransformStack& stack = cUITransformStack::Get();
    EXPECT_EQ(&stack, &cUITransformStack::Get());
    stack.Apply();
    EXPECT_EQ(Tx(), 0.0f);

    stack.Push();
    stack.Translate(0.25f, 0.125f);
    stack.Apply();
    stack.Push();   // an identity, not a copy of the parent
    EXPECT_EQ(stack.GetMatrix(1).col[3].x, 0.0f);
    stack.Translate(0.5f, 0.25f);
    stack.Translate(0.0625f, 0.0f);
    stack.Apply();
    EXPECT_FLOAT_EQ(Tx(), 0.8125f);
    EXPECT_FLOAT_EQ(Ty(), 0.375f);
    EXPECT_FLOAT_EQ(stack.GetComposite().col[0].x, 1.0f);
    EXPECT_FLOAT_EQ(stack.GetComposite().col[3].w, 1.0f);

    stack.Pop();
    EXPECT_FLOAT_EQ(Tx(), 0.8125f);     // the composite waits for Apply
    stack.Apply();
    EXPECT_FLOAT_EQ(Tx(), 0.25f);
    EXPECT_FLOAT_EQ(Ty(), 0.125f);
    stack.Pop();
    stack.Pop();    // on an empty stack: nothing
    EXPECT_EQ(stack.GetDepth(), -1);
    stack.Translate(1.0f, 1.0f);    // nothing to move
    stack.Apply();
    EXPECT_EQ(Tx(), 0.0f);
}

// Depth is the index of the top level, -1 when empty, so 32 pushes give 31. The ignored push
// leaves level 31 on top, and the next Translate makes it 0.01 + 0.5 = 0.51. One Pop then drops
// both amounts, leaving 31 * 0.01 = 0.31.
TEST_F(cUITransformStackTest, AThirtyThirdPushIsIgnoredAndItsTranslateMovesTheParent) {
    cUITransformStack& stack = cUITransformStack::Get();
    for (int i = 0; i < cUITransformStack::CAPACITY; ++i) {
        stack.Push();
        stack.Translate(0.01f, 0.0f);
    }
    EXPECT_EQ(stack.GetDepth(), 31);
    stack.Push();
    EXPECT_EQ(stack.GetDepth(), 31);
    stack.Translate(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(stack.GetMatrix(31).col[3].x, 0.51f);
    stack.Apply();
    EXPECT_NEAR(Tx(), 0.32f + 0.5f, 1e-5f);
    stack.Pop();    // the matching pop removes the parent
    stack.Apply();
    EXPECT_NEAR(Tx(), 0.31f, 1e-5f);
}

}  // namespace

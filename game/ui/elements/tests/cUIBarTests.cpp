// Images, animated images and bars without render objects: layout, colours and timing (no database is bound,
// so nothing is made or drawn).

#include <gtest/gtest.h>

#include "game/ui/elements/cUIAnimatedImage.h"
#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"

namespace {

using VRDX::PVector4;

// Any address stands for a texture: nothing reads it without render objects.
VRDX::PTexture* FakeTexture(int i) { return reinterpret_cast<VRDX::PTexture*>(static_cast<uintptr_t>(0x1000 * (i + 1))); }

// Both singletons outlive a test, so each test starts with no database bound and an empty queue.
// Unbinding first is what lets Create and Setup run here without render objects. The second reset,
// in TearDown, keeps queue entries from reaching the next test.
class ElementsWithoutRender : public ::testing::Test {
protected:
    void SetUp() override {
        cUIDrawContext::Get().Unbind();
        cUIReleaseQueue::Get().Reset();
    }
    void TearDown() override { cUIReleaseQueue::Get().Reset(); }
};

// Pixel x, width of the fill image.
void FillSpan(cUIBar& bar, float* x, float* width) {
    *x = bar.GetFillImage().GetX() * 640.0f;
    *width = bar.GetFillImage().GetNormalWidth() * 640.0f;
}

// Mode 0 grows the fill from the left edge, mode 1 from the right, mode 2 scales its height and
// mode 3 leaves it at full size whatever the value. For mode 1 at 0.25 of a bar 200 wide at x 100,
// the width is 50 and the left edge is 100 + 200 - 50 = 250.
TEST_F(ElementsWithoutRender, BarFillModesPlaceAndSizeTheFill) {
    struct Case {
        int32_t mode;
        float fill;
        float stored, x, width, height;
    };
    // The rows with 1.5 and -0.2 show the clamp to 0..1: the stored value becomes 1 or 0, and an
    // empty mode 1 fill sits at the bar's right edge, 300, with no width.
    const Case cases[] = {
        {0, 0.25f, 0.25f, 100.0f, 50.0f, 20.0f},
        {1, 0.25f, 0.25f, 250.0f, 50.0f, 20.0f},
        {1, 1.5f, 1.0f, 100.0f, 200.0f, 20.0f},
        {1, -0.2f, 0.0f, 300.0f, 0.0f, 20.0f},
        {2, 0.5f, 0.5f, 100.0f, 200.0f, 10.0f},
        {3, 0.1f, 0.1f, 100.0f, 200.0f, 20.0f},
    };
    for (const Case& c : cases) {
        cUIBar bar;
        bar.Reset();
        ASSERT_TRUE(bar.Setup(PVector4(100.0f, 50.0f, 0.0f, 0.0f), PVector4(200.0f, 20.0f, 0.0f, 0.0f), 2.0f, c.mode, 0,
                              nullptr));
        // The fill is set after Setup, so SetFill itself has to place the image again from the
        // bar's stored position and size.
        bar.SetFill(c.fill);
        // An exact comparison holds because the value is only clamped. The positions below go
        // through a division by the screen size and need a tolerance.
        EXPECT_EQ(bar.GetFill(), c.stored) << c.mode << " " << c.fill;
        float x = 0.0f;
        float width = 0.0f;
        FillSpan(bar, &x, &width);
        EXPECT_NEAR(x, c.x, 1e-3f) << c.mode << " " << c.fill;
        EXPECT_NEAR(width, c.width, 1e-3f) << c.mode << " " << c.fill;
        EXPECT_NEAR(bar.GetFillImage().GetNormalHeight() * 480.0f, c.height, 1e-3f);
        EXPECT_EQ(bar.GetFillImage().GetId(), -1) << "bar images are never queued";
    }
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 0);
}

// The border image is the bar grown by the border width on each side: 100 - 4 = 96, 50 - 4 = 46
// and 200 + 2 * 4 = 208.
TEST_F(ElementsWithoutRender, BarBorderSurroundsTheBarAndColoursKeepTheBarAlpha) {
    cUIBar bar;
    bar.Reset();
    EXPECT_FLOAT_EQ(bar.GetColour(cUIBar::BACKGROUND).v[0], 0.1f);
    ASSERT_TRUE(bar.Setup(PVector4(100.0f, 50.0f, 0.0f, 0.0f), PVector4(200.0f, 20.0f, 0.0f, 0.0f), 4.0f, 0, 0, nullptr));
    // This reference is read again after SetBorder and SetAlpha, so both must change the existing
    // image and not replace it.
    cUIImage& border = bar.GetBorderImage();
    EXPECT_NEAR(border.GetX() * 640.0f, 96.0f, 1e-3f);
    EXPECT_NEAR(border.GetY() * 480.0f, 46.0f, 1e-3f);
    EXPECT_NEAR(border.GetNormalWidth() * 640.0f, 208.0f, 1e-3f);
    EXPECT_FLOAT_EQ(border.GetCornerColour(0).v[3], 1.0f);
    EXPECT_FLOAT_EQ(bar.GetBackgroundImage().GetCornerColour(2).v[0], 0.1f);

    // The alpha passed here, 0.3, is dropped: a bar has one alpha for its colours, still 1 at this
    // point.
    bar.SetColour(cUIBar::FILL_START, 1.0f, 0.0f, 0.0f, 0.3f);
    EXPECT_FLOAT_EQ(bar.GetColour(cUIBar::FILL_START).v[3], 1.0f);
    // A new width lays the border out again without another Setup: x is 100 - 1 = 99 and the
    // height 20 + 2 * 1 = 22.
    bar.SetBorder(1.0f);
    EXPECT_NEAR(border.GetX() * 640.0f, 99.0f, 1e-3f);
    EXPECT_NEAR(border.GetNormalHeight() * 480.0f, 22.0f, 1e-3f);

    bar.SetAlpha(0.5f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(bar.GetColour(i).v[3], 0.5f);
    }
    EXPECT_FLOAT_EQ(border.GetCornerColour(3).v[3], 0.5f);
    // The same rule after SetAlpha: the 1.0 passed in does not undo the bar's 0.5.
    bar.SetColour(cUIBar::BORDER, 0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(bar.GetColour(cUIBar::BORDER).v[3], 0.5f);
}

// Corners run bottom left, top left, bottom right, top right. A horizontal gradient spans the
// whole bar, not the fill, so at 0.25 the fill's right edge has gone a quarter of the way: red 1 -
// 0.25 = 0.75, blue 0.25.
TEST_F(ElementsWithoutRender, BarGradientsColourTheFillCorners) {
    cUIBar bar;
    bar.Reset();
    // The colours come before Setup, which must keep them and hand them to the images it lays out.
    bar.SetColour(cUIBar::FILL_START, 1.0f, 0.0f, 0.0f, 1.0f);
    bar.SetColour(cUIBar::FILL_END, 0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(bar.Setup(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(100.0f, 10.0f, 0.0f, 0.0f), 0.0f, 0, 0, nullptr));
    bar.SetFill(0.25f);
    const cUIImage& fill = bar.GetFillImage();
    EXPECT_FLOAT_EQ(fill.GetCornerColour(0).v[0], 1.0f);     // left edge: start
    EXPECT_FLOAT_EQ(fill.GetCornerColour(1).v[2], 0.0f);
    EXPECT_FLOAT_EQ(fill.GetCornerColour(2).v[0], 0.75f);    // right edge: a quarter of the way
    EXPECT_FLOAT_EQ(fill.GetCornerColour(3).v[2], 0.25f);

    cUIBar vertical;
    vertical.Reset();
    vertical.SetColour(cUIBar::FILL_START, 1.0f, 0.0f, 0.0f, 1.0f);
    vertical.SetColour(cUIBar::FILL_END, 0.0f, 0.0f, 1.0f, 1.0f);
    // The argument after the mode picks the gradient's direction, here 1 for bottom to top.
    // SetFill is not called, so the corners show what Setup alone leaves.
    ASSERT_TRUE(vertical.Setup(PVector4(0, 0, 0, 0), PVector4(10, 100, 0, 0), 0.0f, 2, 1, nullptr));
    EXPECT_FLOAT_EQ(vertical.GetFillImage().GetCornerColour(0).v[0], 1.0f);  // bottom: start
    EXPECT_FLOAT_EQ(vertical.GetFillImage().GetCornerColour(2).v[0], 1.0f);
    EXPECT_FLOAT_EQ(vertical.GetFillImage().GetCornerColour(1).v[2], 1.0f);  // top: end
    EXPECT_FLOAT_EQ(vertical.GetFillImage().GetCornerColour(3).v[2], 1.0f);
}

// The alpha follows a triangle over the duration of 1: 2t up to the middle, then 2(1 - t). That
// gives 0.5, 1 and 0.5 at 0.25, 0.5 and 0.75, and 0.1 at 0.95.
TEST_F(ElementsWithoutRender, PulseRampsTheAlphaAndStopsKeepingIt) {
    cUIImage image;
    image.Reset();
    image.Create(PVector4(0, 0, 0, 0), PVector4(10, 10, 0, 0), FakeTexture(0), 0, 0, 1);
    image.StartPulse(0.0f, 1.0f);
    const float expected[] = {0.5f, 1.0f, 0.5f};
    for (float alpha : expected) {
        image.Update(0.25f);
        EXPECT_FLOAT_EQ(image.GetCornerColour(1).v[3], alpha);
        EXPECT_TRUE(image.IsPulsing());
    }
    image.Update(0.2f);     // 0.95: still on
    EXPECT_TRUE(image.IsPulsing());
    const float kept = image.GetCornerColour(0).v[3];
    EXPECT_NEAR(kept, 0.1f, 1e-5f);
    // This step still writes its alpha before the pulse ends, and the ramp is not clamped: 2 * (1
    // - 1.05) = -0.1. The next update must leave that value alone.
    image.Update(0.1f);     // 1.05: past the duration
    EXPECT_FALSE(image.IsPulsing());
    image.Update(0.1f);
    EXPECT_NEAR(image.GetCornerColour(0).v[3], -0.1f, 1e-5f) << "the alpha of the last pulse step stays";

    // A quarter of the way into the flash the amount is one half, as with the pulse. Once past its
    // end the amount returns to exactly 0, where the pulse keeps its last value.
    image.StartFlash(0.5f);
    image.Update(0.125f);
    EXPECT_FLOAT_EQ(image.GetFlashAmount(), 0.5f);
    image.Update(0.5f);
    EXPECT_FALSE(image.IsFlashing());
    EXPECT_EQ(image.GetFlashAmount(), 0.0f);
}

// Centring takes half the size off the position: 320 - 32 = 288 and 240 - 16 = 224. With no
// viewport to read, the aspect factor is 1 and the width stays 64.
TEST_F(ElementsWithoutRender, CentredAndKeptAspectPlacementWithoutAViewportIsFourByThree) {
    cUIImage image;
    image.Reset();
    image.Create(PVector4(320, 240, 0, 0), PVector4(64, 32, 0, 0), FakeTexture(0), 1, 1, 1);
    EXPECT_NEAR(image.GetX() * 640.0f, 288.0f, 1e-3f);
    EXPECT_NEAR(image.GetY() * 480.0f, 224.0f, 1e-3f);
    // The array holds an x, y pair for each corner. Clip space runs from -1 to 1 with y upwards,
    // so x 288 becomes 2 * 288 / 640 - 1 = -0.1, and y is flipped.
    float corners[8];
    image.GetClipCorners(corners);
    EXPECT_NEAR(corners[0], -0.1f, 1e-5f);     // left
    EXPECT_NEAR(corners[3], 1.0f - 2.0f * 224.0f / 480.0f, 1e-5f);   // corner 1: top
    EXPECT_NEAR(corners[1], corners[3] - 2.0f * 32.0f / 480.0f, 1e-5f);  // corner 0: bottom
    EXPECT_NEAR(corners[4], 0.1f, 1e-5f);      // right
    EXPECT_EQ(image.GetCornerUV(1).v[1], 1.0f);
    // The two numbers become the texture coordinates of the top right corner, so values above 1
    // repeat the texture or clamp it, as its sampler decides.
    image.SetTexture(FakeTexture(1), 2.0f, 3.0f);
    EXPECT_EQ(image.GetCornerUV(3).v[0], 2.0f);
    EXPECT_EQ(image.GetCornerUV(3).v[1], 3.0f);
}

TEST_F(ElementsWithoutRender, ImageCreateQueuesEveryTimeUnlessReleasedFirst) {
    cUIImage image;
    image.Reset();
    image.Create(PVector4(0, 0, 0, 0), PVector4(8, 8, 0, 0), FakeTexture(0), 0, 0, 0);
    EXPECT_EQ(image.GetId(), 0);
    image.ReleaseResources();
    EXPECT_EQ(image.GetId(), -1);
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 0);
    for (int i = 0; i < 3; ++i) {
        // Releasing before each Create takes the image out of the queue, so three rounds leave one
        // entry. In the first round the image is already released, and a second release must do no
        // harm.
        image.ReleaseResources();
        image.Create(PVector4(0, 0, 0, 0), PVector4(8, 8, 0, 0), FakeTexture(0), 0, 0, 0);
    }
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 1);
    {
        // This image dies while still queued. Its destructor has to remove the entry, or the later
        // Flush would reach an object that no longer exists.
        cUIImage gone;
        gone.Reset();
        gone.Create(PVector4(0, 0, 0, 0), PVector4(8, 8, 0, 0), FakeTexture(0), 0, 0, 0);
        EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 2);
    }
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 1) << "an image leaves the queue when it goes";
    // Flush releases whatever is still queued, so the image stops being created without a call of
    // its own.
    cUIReleaseQueue::Get().Flush();
    EXPECT_FALSE(image.IsCreated());
}

// The frame time is compared before dt is added, so with dt equal to the frame time a frame lasts
// two updates: one fills the clock, the next advances and empties it. After frame 2 the count of 3
// wraps to 0.
TEST_F(ElementsWithoutRender, AnimatedImageChecksBeforeTheClockGrows) {
    cUIAnimatedImage frames;
    frames.Reset();
    frames.Create(PVector4(0, 0, 0, 0), PVector4(8, 8, 0, 0), FakeTexture(0), 0, 0, 0.1f, 1);
    frames.SetFrame(1, FakeTexture(1));
    frames.SetFrame(2, FakeTexture(2));
    frames.SetFrameCount(3);
    // Each update either advances (elapsed had reached 0.1) or adds dt.
    const int expected[] = {0, 1, 1, 2, 2, 0, 0};
    for (int frame : expected) {
        frames.Update(0.1f);
        EXPECT_EQ(frames.GetCurrentFrame(), frame);
    }
    EXPECT_EQ(frames.GetTexture(), FakeTexture(0));

    // The loop above ended with a full clock, so the first update here advances to frame 1 and the
    // second only adds time. Had the pulse run, the alpha would have left 1.
    frames.SetVisible(false);   // hidden: no pulse, but the frames still turn
    frames.StartPulse(0.0f, 1.0f);
    frames.Update(0.1f);
    frames.Update(0.1f);
    EXPECT_EQ(frames.GetCurrentFrame(), 1);
    EXPECT_EQ(frames.GetCornerColour(0).v[3], 1.0f);

    // One slot is left. The first call takes it, even with a null texture, and the second is
    // refused without changing the count.
    frames.SetFrameCount(cUIAnimatedImage::FRAME_CAPACITY - 1);
    EXPECT_TRUE(frames.AddDatabase(nullptr));
    EXPECT_FALSE(frames.AddDatabase(nullptr));
    EXPECT_EQ(frames.GetFrameCount(), cUIAnimatedImage::FRAME_CAPACITY);
}

}  // namespace

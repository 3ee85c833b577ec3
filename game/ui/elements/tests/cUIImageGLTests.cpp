// Images drawn for real: a hidden window, the engine and the GL interface, a database over the content folder
// (for the image programs), a white texture made here, and the pixels read back.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"
#include "game/ui/elements/tests/UIFrames.h"
#include "testing/gl/EngineGLWindow.h"

namespace {

using namespace VRDX;

// Tests call Open themselves, because the window size differs from case to case, while TearDown
// closes whatever was opened.
class UIImageGL : public ::testing::Test {
protected:
    // The order matters: the window supplies the GL interface, the database must exist before the
    // texture can be made in it, and the context is filled last. Unbind comes first so that
    // nothing from an earlier test stays in the context.
    void Open(int32_t width, int32_t height) {
        ASSERT_NO_FATAL_FAILURE(view.open(width, height));
        mWidth = width;
        mHeight = height;
        PResult result = PE_NO_ERROR;
        id = PDatabase::createDatabase("uiImages", (std::string("file:") + VRDX_CONTENT_DIR).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        database = PLinkResolver::findDatabase(id);
        ASSERT_NE(database, nullptr);
        white = Texture("white", 255, 255, 255, 255);
        cUIDrawContext& context = cUIDrawContext::Get();
        context.Unbind();
        context.database = id;
        context.renderInterface = view.gl;
        context.whiteSquare = white;
        cUIReleaseQueue::Get().Reset();
        cUITransformStack::Get().Clear();
        view.gl->setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The queue and the context let go of their objects before the database that owns them is
    // deleted, and the window closes last, while nothing needs GL any more. This also runs when
    // Open stopped early, in which case a key of 0 means there is no database to delete.
    void TearDown() override {
        cUIReleaseQueue::Get().Reset();
        cUIDrawContext::Get().Unbind();
        cUITransformStack::Get().Clear();
        if (id != 0) {
            EXPECT_EQ(PLinkResolver::deleteDatabase(id), PE_NO_ERROR);
        }
        view.close();
    }
    PTexture* Texture(const char* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return SolidTexture(database, name, r, g, b, a);
    }
    // The frame: cleared, the elements drawn, the whole window read (rows from the top).
    std::vector<uint8_t> Frame(const std::vector<cUIElement*>& elements) {
        return DrawFrame(view.gl, elements, mWidth, mHeight);
    }
    // The bounding box of the lit pixels (red above 128): x0, y0, x1, y1 inclusive, from the top left.
    std::array<int32_t, 4> Lit(const std::vector<uint8_t>& rgba) const {
        // The box starts inside out, so the first lit pixel sets all four sides. A frame with
        // nothing lit returns width, height, -1, -1, which no drawn image can match.
        std::array<int32_t, 4> box = {mWidth, mHeight, -1, -1};
        for (int32_t y = 0; y < mHeight; ++y) {
            for (int32_t x = 0; x < mWidth; ++x) {
                if (rgba[((size_t)y * mWidth + x) * 4] > 128) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
                }
            }
        }
        return box;
    }
    // Walks all objects in the database, so a difference between two counts reveals objects that a
    // release left behind.
    size_t ObjectCount() const {
        size_t count = 0;
        for (PDatabase::TypeIterator i = database->beginObjects(); i.get() != nullptr; i.next()) {
            ++count;
        }
        return count;
    }

    Testing::EngineGLWindow view;
    PDatabaseKey id = 0;
    PDatabase* database = nullptr;
    PTexture* white = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

struct ReadBackCase {
    int32_t width, height;
    std::array<int32_t, 4> box;
};

class UIImageReadBack : public UIImageGL, public ::testing::WithParamInterface<ReadBackCase> {};

// A centred 64 x 64 image at (320, 240) keeping its aspect: 96 x 96 pixels at 1280 x 720, square at 1024 x 768.
TEST_P(UIImageReadBack, ACentredImageCoversItsPixels) {
    const ReadBackCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(c.width, c.height));
    cUIImage image;
    image.Reset();
    image.Create(PVector4(320.0f, 240.0f, 0.0f, 0.0f), PVector4(64.0f, 64.0f, 0.0f, 0.0f), white, 1, 1, 0);
    // Without render objects nothing would be drawn, so this separates a failed creation from a
    // wrong position.
    ASSERT_NE(image.GetShaderInstance(), nullptr);
    const std::array<int32_t, 4> box = Lit(Frame({&image}));
    EXPECT_EQ(box, c.box);
    image.ReleaseResources();
}

// At 1280 by 720 the height is 64 * 1.5 = 96 and the width 64 * 2 * 0.75 = 96, centred on (640,
// 360): 592 to 687 and 312 to 407. At 1024 by 768 the side is 102.4, from 460.8 to 563.2 across,
// and the pixels whose centres lie inside are 461 to 562.
INSTANTIATE_TEST_SUITE_P(Viewports, UIImageReadBack,
                         ::testing::Values(ReadBackCase{1280, 720, {592, 312, 687, 407}},
                                           ReadBackCase{1024, 768, {461, 333, 562, 434}}));

// The window matches the 640 by 480 layout, so one unit is one pixel and the box is 100 to 100 +
// 32 - 1 by 50 to 50 + 16 - 1. The image is never moved: only the composite read at drawing time
// differs between the two frames.
TEST_F(UIImageGL, AContainerTranslationMovesItsChildAndPopRestoresTheParent) {
    ASSERT_NO_FATAL_FAILURE(Open(640, 480));
    cUIImage image;
    image.Reset();
    image.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(32.0f, 16.0f, 0.0f, 0.0f), white, 0, 0, 0);
    cUITransformStack& stack = cUITransformStack::Get();
    stack.Push();
    stack.Translate(100.0f * cUIElement::TO_NORMAL_X, 50.0f * cUIElement::TO_NORMAL_Y);
    stack.Apply();
    EXPECT_EQ(Lit(Frame({&image})), (std::array<int32_t, 4>{100, 50, 131, 65}));
    // Pop alone leaves the composite as it was, so without the Apply the second frame would still
    // be shifted.
    stack.Pop();
    stack.Apply();
    EXPECT_EQ(Lit(Frame({&image})), (std::array<int32_t, 4>{0, 0, 31, 15}));
    image.ReleaseResources();
}

TEST_F(UIImageGL, ColoursTintTheTextureAndABarDrawsBorderBackgroundAndFill) {
    ASSERT_NO_FATAL_FAILURE(Open(640, 480));
    cUIBar bar;
    bar.Reset();
    bar.SetColour(cUIBar::BORDER, 1.0f, 0.0f, 0.0f, 1.0f);
    bar.SetColour(cUIBar::BACKGROUND, 0.0f, 0.0f, 1.0f, 1.0f);
    bar.SetColour(cUIBar::FILL_START, 0.0f, 1.0f, 0.0f, 1.0f);
    // With mode 1 and a fill of 0.25 the green part covers x 250 to 300, which is why 260 is fill
    // and 240 background. The three images overlap, so the colours also prove the order: border,
    // then background, then fill.
    ASSERT_TRUE(bar.Setup(PVector4(100.0f, 100.0f, 0.0f, 0.0f), PVector4(200.0f, 20.0f, 0.0f, 0.0f), 4.0f, 1, 2, nullptr));
    bar.SetFill(0.25f);
    const std::vector<uint8_t> rgba = Frame({&bar});
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[((size_t)y * 640 + x) * 4];
        return std::array<uint8_t, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(98, 110), (std::array<uint8_t, 3>{255, 0, 0}));     // the border
    EXPECT_EQ(at(150, 110), (std::array<uint8_t, 3>{0, 0, 255}));    // the background
    EXPECT_EQ(at(260, 110), (std::array<uint8_t, 3>{0, 255, 0}));    // the fill, from the right
    EXPECT_EQ(at(240, 110), (std::array<uint8_t, 3>{0, 0, 255}));
    EXPECT_EQ(at(50, 50), (std::array<uint8_t, 3>{0, 0, 0}));
    // A bar's images stay out of the queue even when they own render objects, so a Flush would not
    // free them and the bar has to be released by hand.
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 0);
    bar.ReleaseResources();
}

TEST_F(UIImageGL, TheDisabledByteWritesAlpha) {
    ASSERT_NO_FATAL_FAILURE(Open(64, 64));
    // A window may come without alpha bits. Reading alpha back would then say nothing about what
    // was written, so that check is skipped.
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    cUIImage image;
    image.Reset();
    // Sizes are in layout pixels, not window pixels, so 640 by 480 covers the whole 64 by 64
    // window.
    image.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(640.0f, 480.0f, 0.0f, 0.0f), white, 0, 0, 0);
    image.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    const PShaderGroupPass* pass = image.GetShaderGroup()->getPass(0);
    ASSERT_NE(pass, nullptr);
    for (uint8_t disabled : {0, 1}) {
        // The image is not created again between the two frames, so the change must take effect at
        // the next draw. The frame is cleared to alpha 0: it stays 0 for a byte of 0, and becomes
        // the texture's 255 for 1.
        image.SetDisabled(disabled);
        EXPECT_EQ(image.GetDisabled(), disabled);
        const std::vector<uint8_t> rgba = Frame({&image});
        EXPECT_EQ(rgba[4 * (32 * 64 + 32)], 255) << "the colour is drawn either way";
        if (alphaBits > 0) {
            EXPECT_EQ(rgba[4 * (32 * 64 + 32) + 3], disabled != 0 ? 255 : 0) << (int)disabled;
        }
    }
    image.ReleaseResources();
}

TEST_F(UIImageGL, AThousandCreateAndReleaseCyclesLeaveTheDatabaseAsItWas) {
    ASSERT_NO_FATAL_FAILURE(Open(64, 64));
    cUIImage warm;  // the program-wide programs are made by the first image and stay
    warm.Reset();
    warm.Create(PVector4(0, 0, 0, 0), PVector4(8, 8, 0, 0), white, 0, 0, 0);
    warm.ReleaseResources();
    // Counted after the first image is gone, so the shared programs belong to the baseline and do
    // not look like a leak.
    const size_t before = ObjectCount();
    cUIImage image;
    image.Reset();
    for (int i = 0; i < 1000; ++i) {
        image.Create(PVector4(0, 0, 0, 0), PVector4(8, 8, 0, 0), white, 0, 0, 0);
        // Proves that each round really made objects. Otherwise the equal counts at the end would
        // mean nothing.
        ASSERT_NE(image.GetSegmentSet(), nullptr);
        if (i % 100 == 0) {
            (void)Frame({&image});
        }
        // The two ways of letting go alternate, and each must empty the queue and free the
        // objects. Flush can only do so because Create queued the image. The frames above fall on
        // even rounds, so a drawn image goes through ReleaseResources.
        if (i % 2 == 0) {
            image.ReleaseResources();
        } else {
            cUIReleaseQueue::Get().Flush();
        }
        ASSERT_EQ(cUIReleaseQueue::Get().GetCount(), 0);
    }
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_EQ(image.GetId(), -1);
}

}  // namespace

// A page drawn for real: a hidden window, the engine and the GL interface, a database over the content folder
// (for the text programs), the shared styles over a font made here, and the pixels read back.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"
#include "game/ui/elements/tests/FontBytes.h"
#include "game/ui/elements/tests/UIFrames.h"
#include "game/ui/screens/cUIMenu.h"
#include "game/ui/screens/cUIPage.h"
#include "game/ui/elements/tests/UIDrawView.h"
#include "testing/gl/EngineGLWindow.h"

namespace {

using namespace VRDX;

constexpr float PAGE_FRAME = 1.0f / 60.0f;

// A titled page with a vertical list of three rows, as a front-end page builds itself.
class cThreeRowPage final : public cUIPage {
public:
    void Init(cScreenManager* owner, uintptr_t) override {
        SetupScreenTitle(owner, u"TITLE", 0, true, false);
        list.Setup(owner, false);
        for (int i = 0; i < 3; ++i) {
            list.SetItem(&items[i], &rows[i]);
        }
        AddChild(&list);
        list.SetActive(true);
    }

    cUIListScreen list;
    cUIMenuItem items[3];
    const cUIMenuItemDesc rows[3] = {{u"ONE", 40, 0, 0}, {u"TWO", 40, 0, 0}, {u"SIX", 40, 0, 0}};
};

class UIPageGL : public ::testing::Test, protected cUIDrawView {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open("uiPages", VRDX_CONTENT_DIR));

        ASSERT_NO_FATAL_FAILURE(MakeFont(SolidTexture(database, "page", 255, 255, 255, 255)));
        InitSharedTextStyles();
        DefineTextStylesStep1(&font, &font);
        DefineTextStylesStep2(&font, &font);
    }
    void TearDown() override {
        Close();
    }
    size_t ObjectCount() const {
        size_t count = 0;
        for (PDatabase::TypeIterator i = database->beginObjects(); i.get() != nullptr; i.next()) {
            ++count;
        }
        return count;
    }
    // The box of pixels with any colour (x0, y0, x1, y1 inclusive) between two rows of the frame.
    static std::array<int32_t, 4> Lit(const std::vector<uint8_t>& rgba, int32_t fromY, int32_t toY) {
        std::array<int32_t, 4> box = {640, 480, -1, -1};
        for (int32_t y = std::max(fromY, 0); y < std::min(toY, 480); ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                const uint8_t* p = &rgba[((size_t)y * 640 + x) * 4];
                if (p[0] > 20 || p[1] > 20 || p[2] > 20) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
                }
            }
        }
        return box;
    }

};

TEST_F(UIPageGL, TheTitleAndTheRowsDrawWhereTheSlidesLeaveThemAndTheHighlightedRowIsLarger) {
    cThreeRowPage page;
    page.Reset();
    page.Init(nullptr, 0);
    page.BeginTransitionIn();
    int steps = 0;
    while (page.TransitionInStep(PAGE_FRAME)) {
        ASSERT_LT(++steps, 600);
    }
    ASSERT_NEAR(page.list.GetPositionPixels().x, 320.0f, 1e-3f);
    const std::vector<uint8_t> rgba = DrawFrame(view.gl, {&page}, 640, 480);

    // The title: centred on 320 at y 36, above the list (which starts at 100).
    const std::array<int32_t, 4> title = Lit(rgba, 0, 95);
    ASSERT_GE(title[2], 0) << "no title drawn";
    EXPECT_NEAR((title[0] + title[2]) / 2.0, 320.0, 6.0);
    EXPECT_GE(title[1], 30);

    // Each row centred on the list's x, one per 50 px from y 100; the first row (highlighted, size 32) is
    // taller than the second (size 24).
    std::array<int32_t, 4> row[3];
    for (int i = 0; i < 3; ++i) {
        row[i] = Lit(rgba, 95 + 50 * i, 145 + 50 * i);
        ASSERT_GE(row[i][2], 0) << "row " << i << " not drawn";
        EXPECT_NEAR((row[i][0] + row[i][2]) / 2.0, 320.0, 6.0) << "row " << i;
    }
    EXPECT_GT(row[0][3] - row[0][1], row[1][3] - row[1][1] + 4);

    // Leaving the page gives back everything its texts made (the shared text programs stay): a second visit
    // ends with the objects the first left.
    page.ReleaseResources();
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 0);
    const size_t after = ObjectCount();
    page.Init(nullptr, 0);
    page.BeginTransitionIn();
    while (page.TransitionInStep(PAGE_FRAME)) {
    }
    EXPECT_GT(cUIReleaseQueue::Get().GetCount(), 0);
    (void)DrawFrame(view.gl, {&page}, 640, 480);
    EXPECT_GT(ObjectCount(), after);
    page.ReleaseResources();
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 0);
    EXPECT_EQ(ObjectCount(), after);
}

} // namespace

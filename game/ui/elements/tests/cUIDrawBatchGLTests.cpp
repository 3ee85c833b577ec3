// The interface drawn in runs against the same elements drawn one by one: a hidden window, the engine's GL
// interface, a database over the content folder (the image and text programs), textures and a font made here.
// Each case renders the same sequence twice from fresh elements, once inside a draw scope and once without, and
// the two frames must match byte for byte (alpha included) while the scope draws as many runs as the case names.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/elements/cUITransformStack.h"
#include "game/ui/elements/tests/UIDrawView.h"
#include "game/ui/elements/tests/UIFrames.h"

namespace {

using namespace VRDX;

// What a case draws with: half-transparent red and green images over each other, two texts of an outlined
// style, all made afresh for each frame.
struct cBatchScene {
    cUIImage red, green, red2, disabled;
    cTextStyle style, cyan;
    cUIText score, name, label;

    void Make(PTexture* redTexture, PTexture* greenTexture, cFont* font) {
        const auto image = [](cUIImage& out, float x, float y, PTexture* texture) {
            out.Reset();
            out.Create(PVector4(x, y, 0.0f, 0.0f), PVector4(96.0f, 64.0f, 0.0f, 0.0f), texture, 0, 0, 1);
        };
        image(red, 100.0f, 100.0f, redTexture);
        image(green, 140.0f, 120.0f, greenTexture);
        image(red2, 180.0f, 140.0f, redTexture);
        image(disabled, 200.0f, 60.0f, redTexture);
        disabled.SetDisabled(1);
        style.Init();
        style.SetFont(font);
        style.SetSize(24.0f);
        style.SetColour(0, 0.2f, 0.4f, 1.0f, 0.8f);
        style.SetOutlineWidth(2.0f);
        style.SetOutlineColour(1.0f, 1.0f, 0.0f, 1.0f);
        cyan.Init();
        cyan.SetFont(font);
        cyan.SetSize(24.0f);
        cyan.SetColour(0, 0.2f, 0.4f, 1.0f, 0.8f);
        cyan.SetOutlineWidth(2.0f);
        cyan.SetOutlineColour(0.0f, 1.0f, 1.0f, 1.0f);
        label.Reset();
        label.Create(300.0f, 200.0f, u"LABEL", &cyan, cUIText::ALIGN_LEFT, 0.0f, false, true);
        score.Reset();
        score.Create(120.0f, 110.0f, u"SCORE 12", &style, cUIText::ALIGN_LEFT, 0.0f, false, true);
        name.Reset();
        name.Create(150.0f, 300.0f, u"AB\nCD", &style, cUIText::ALIGN_LEFT, 0.0f, false, true);
    }
    void Release() {
        for (cUIImage* image : {&red, &green, &red2, &disabled}) {
            image->ReleaseResources();
        }
        for (cUIText* text : {&score, &name, &label}) {
            text->ReleaseResources();
        }
        style.ReleaseGlyphImage();
        cyan.ReleaseGlyphImage();
    }
};

void Translated(float x, float y, cUIElement& element) {
    cUITransformStack& stack = cUITransformStack::Get();
    stack.Push();
    stack.Translate(x, y);
    stack.Apply();
    element.Render();
    stack.Pop();
    stack.Apply();
}

struct cBatchCase {
    const char* name;
    void (*draw)(cBatchScene&);
    uint32_t runs;                              // draws the scope makes
};

const cBatchCase CASES[] = {
    {"images of one texture and texts of one style: a draw each",
     [](cBatchScene& s) {
         s.red.Render();
         s.red2.Render();
         s.score.Render();
         s.name.Render();
     },
     2},
    {"overlapping textures alternating keep their order",
     [](cBatchScene& s) {
         s.red.Render();
         s.green.Render();
         s.red2.Render();
     },
     3},
    {"texts between images split the images' run",
     [](cBatchScene& s) {
         s.red.Render();
         s.score.Render();
         s.red2.Render();
     },
     3},
    {"one image drawn twice under two transforms",
     [](cBatchScene& s) {
         s.red.Render();
         Translated(0.1f, 0.2f, s.red);
         Translated(0.1f, 0.2f, s.score);
         s.score.Render();
     },
     4},
    {"an image changed after its draw keeps what it drew",
     [](cBatchScene& s) {
         s.red.Render();
         s.red.SetColour(0.0f, 0.0f, 1.0f, 0.5f);
         s.red.SetPositionPixels(PVector4(300.0f, 300.0f, 0.0f, 0.0f));
         s.red.Render();
         s.green.Render();
         s.green.SetTexture(s.red.GetTexture(), 1.0f, 1.0f);
         s.green.SetPositionPixels(PVector4(400.0f, 50.0f, 0.0f, 0.0f));
         s.green.Render();
     },
     3},
    {"a flash or an alpha write of its own splits a run",
     [](cBatchScene& s) {
         s.red.Render();
         s.red2.SetFlashAmount(0.5f);
         s.red2.Render();
         s.disabled.Render();
         s.red.Render();
     },
     4},
    {"an image at alpha 0 everywhere draws nothing and leaves the run around it whole",
     [](cBatchScene& s) {
         s.red.Render();
         s.green.SetAlpha(0.0f);
         s.green.SetFlashAmount(1.0f);
         s.green.Render();
         s.red2.Render();
     },
     1},
    {"an image with one corner not transparent is drawn",
     [](cBatchScene& s) {
         s.red.Render();
         s.green.SetAlpha(0.0f);
         s.green.SetCornerColour(1.0f, 1.0f, 1.0f, 0.5f, 3);
         s.green.Render();
         s.red2.Render();
     },
     3},
    {"texts of another outline colour split the run",
     [](cBatchScene& s) {
         s.score.Render();
         s.label.Render();
         s.name.Render();
     },
     3},
};

class UIDrawBatchGL : public ::testing::Test, protected cUIDrawView {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open("uiBatches", VRDX_CONTENT_DIR));
        ASSERT_NO_FATAL_FAILURE(MakeFont(SolidTexture(database, "page", 255, 255, 255, 255)));
        redTexture = SolidTexture(database, "red", 255, 0, 0, 128);
        greenTexture = SolidTexture(database, "green", 0, 255, 0, 128);
    }
    void TearDown() override { Close(); }

    // A frame of the case from fresh elements, in a draw scope or not; the runs the scope drew.
    std::vector<uint8_t> Frame(const cBatchCase& test, bool batched, uint32_t* runs) {
        auto scene = std::make_unique<cBatchScene>();
        scene->Make(redTexture, greenTexture, &font);
        cUIDrawBatch& batch = cUIDrawContext::Get().batch;
        const uint32_t before = batch.GetDrawCount();
        const auto draw = [&] {
            if (batched) {
                cUIDrawScope scope;
                test.draw(*scene);
            } else {
                test.draw(*scene);
            }
        };
        // DrawFrame renders its elements between the clear and the read: one stand-in element runs the case.
        struct cCaseElement : cUIElement {
            std::function<void()> render;
            void Render() override { render(); }
        } element;
        element.render = draw;
        std::vector<uint8_t> rgba = DrawFrame(view.gl, {&element}, 640, 480);
        *runs = batch.GetDrawCount() - before;
        scene->Release();
        return rgba;
    }

    PTexture* redTexture = nullptr;
    PTexture* greenTexture = nullptr;
};

TEST_F(UIDrawBatchGL, RunsDrawTheSamePixelsAsElementsOneByOne) {
    for (const cBatchCase& test : CASES) {
        SCOPED_TRACE(test.name);
        uint32_t runs = 0;
        const std::vector<uint8_t> single = Frame(test, false, &runs);
        EXPECT_EQ(runs, 0u);
        const std::vector<uint8_t> batched = Frame(test, true, &runs);
        EXPECT_EQ(runs, test.runs);
        ASSERT_EQ(batched.size(), single.size());
        size_t differing = 0;
        size_t lit = 0;
        for (size_t i = 0; i < single.size(); ++i) {
            differing += batched[i] != single[i] ? 1 : 0;
            lit += single[i] != 0 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(lit, 1000u);                  // the case drew something
    }
}

// Whatever draws at once inside a scope draws the pending run first, and the run's objects go with the context.
TEST_F(UIDrawBatchGL, ADrawAtOnceTakesThePendingRunFirstAndUnbindLeavesNoObjects) {
    const auto objectCount = [this] {
        size_t count = 0;
        for (PDatabase::TypeIterator i = database->beginObjects(); i.get() != nullptr; i.next()) {
            ++count;
        }
        return count;
    };
    auto scene = std::make_unique<cBatchScene>();
    scene->Make(redTexture, greenTexture, &font);
    scene->Release();
    const size_t objects = objectCount();      // the programs loaded by the first elements stay in the database
    scene->Make(redTexture, greenTexture, &font);
    cUIDrawContext& context = cUIDrawContext::Get();
    {
        cUIDrawScope scope;
        scene->red.Render();
        EXPECT_EQ(context.batch.GetDrawCount(), 0u);
        context.DrawAtOnce(nullptr, nullptr);   // draws nothing itself
        EXPECT_EQ(context.batch.GetDrawCount(), 1u);
        scene->red2.Render();
    }
    EXPECT_EQ(context.batch.GetDrawCount(), 2u);
    scene->Release();
    context.Unbind();
    EXPECT_EQ(objectCount(), objects);
    context.database = id;                      // for Close
    context.renderInterface = view.gl;
}

} // namespace

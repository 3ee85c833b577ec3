#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"
#include "game/ui/elements/tests/FontBytes.h"
#include "game/ui/elements/tests/UIFrames.h"
#include "testing/gl/EngineGLWindow.h"

/*
===============================================================================

    cUIDrawView

    The ground of the user-interface tests that draw for real: a hidden
    640 x 480 window with the engine's GL interface, a database over the
    content folder (the text programs live there), the draw context bound to
    both with an empty release queue and transform stack, and a test font
    whose glyphs fill their cells of a white page. A fixture derives from it
    beside its test base and keeps the names view, id, database and font.

        class PageGL : public ::testing::Test, protected cUIDrawView {
            void SetUp() override {
                ASSERT_NO_FATAL_FAILURE(Open("pages", VRDX_CONTENT_DIR));
                ASSERT_NO_FATAL_FAILURE(MakeFont(SolidTexture(database, "page", 255, 255, 255, 255)));
            }
            void TearDown() override { Close(); }
        };

===============================================================================
*/
struct cUIDrawView {
    // The window and the database named `name` over `contentFolder`; the draw context bound to them.
    void Open(const char* name, const char* contentFolder) {
        using namespace VRDX;
        ASSERT_NO_FATAL_FAILURE(view.open(640, 480));
        PResult result = PE_NO_ERROR;
        id = PDatabase::createDatabase(name, (std::string("file:") + contentFolder).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        database = PLinkResolver::findDatabase(id);
        ASSERT_NE(database, nullptr);
        cUIDrawContext& context = cUIDrawContext::Get();
        context.Unbind();
        context.database = id;
        context.renderInterface = view.gl;
        cUIReleaseQueue::Get().Reset();
        cUITransformStack::Get().Clear();
        view.gl->setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The test font, every glyph the same height, over `page`.
    void MakeFont(VRDX::PTexture* page) {
        cTestFontBytes bytes;
        bytes.sameHeight = true;
        const std::string file = bytes.Build(false);
        ASSERT_TRUE(font.Parse((const uint8_t*)file.data(), file.size(), false));
        font.SetPageTexture(page);
    }
    // Everything Open bound or made, released in reverse; the shared styles forget the test font, which goes
    // with the view.
    void Close() {
        DefineTextStylesStep1(nullptr, nullptr);
        DefineTextStylesStep2(nullptr, nullptr);
        InitSharedTextStyles();
        cUIReleaseQueue::Get().Reset();
        cUIDrawContext::Get().Unbind();
        cUITransformStack::Get().Clear();
        if (id != 0) {
            EXPECT_EQ(VRDX::PLinkResolver::deleteDatabase(id), VRDX::PE_NO_ERROR);
            id = 0;
        }
        view.close();
    }

    VRDX::Testing::EngineGLWindow view;
    VRDX::PDatabaseKey id = 0;
    VRDX::PDatabase* database = nullptr;
    cFont font;
};

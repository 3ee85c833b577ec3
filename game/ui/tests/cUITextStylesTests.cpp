#include <gtest/gtest.h>

#include "game/ui/cUITextStyles.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"

// The role's numbers reach the game's shared styles and fonts, and the core's first definition step through
// them gives the styles their values.
TEST(cUITextStyles, NumbersNameTheSharedStylesAndFonts) {
    cUITextStyles role;
    cTextStyle* const expected[] = {nullptr,          &gTextStyleSmall, &gTextStyleTitle,         &gTextStylePrompt,
                                    &gTextStyleExtras, &gTextStyleTiny, &gTextStyleMenuHighlight, &gTextStyleMenu,
                                    nullptr};
    for (int32_t style = 0; style <= 8; style++) {
        EXPECT_EQ(cUITextStyles::Style(style), expected[style]) << style;
    }
    EXPECT_EQ(role.Font(-1), nullptr);
    EXPECT_EQ(role.Font(2), nullptr);

    role.InitUIObjects();
    role.SetFont(7, 1);
    role.SetSize(7, 24.0f);
    role.SetOutlineWidth(7, 8.0f);
    role.SetOutlineColour(7, 0.0f, 0.0f, 0.0f, 1.0f);
    role.SetColour(7, 0, 10 / 255.0f, 60 / 255.0f, 15 / 255.0f, 1.0f);
    role.SetColour(7, 1, 20 / 255.0f, 1.0f, 10 / 255.0f, 1.0f);
    EXPECT_EQ(gTextStyleMenu.GetFont(), role.Font(1));
    EXPECT_EQ(gTextStyleMenu.GetSize(), 24.0f);
    EXPECT_NEAR(gTextStyleMenu.GetOutlineOffset(0).x, -0.003f, 1e-8f);
    EXPECT_NEAR(gTextStyleMenu.PeekColour(0).y, 60 / 255.0f, 1e-6f);
    EXPECT_NEAR(gTextStyleMenu.PeekColour(1).y, 1.0f, 1e-6f);

    role.SetFont(3, 0);
    role.SetSize(3, 16.0f);
    role.CopyTextStyle(4, 3);
    role.SetSize(4, 20.0f);
    EXPECT_EQ(gTextStyleExtras.GetFont(), role.Font(0));
    EXPECT_EQ(gTextStyleExtras.GetSize(), 20.0f);
    EXPECT_EQ(gTextStylePrompt.GetSize(), 16.0f);

    // Numbers outside 1 to 7 change nothing (and do not fail).
    role.SetSize(0, 99.0f);
    role.SetColour(8, 0, 1, 1, 1, 1);
    role.CopyTextStyle(9, 3);
    role.CopyTextStyle(3, 9);
    role.UpdateTextStyle(12, 0.1f);
    EXPECT_EQ(gTextStylePrompt.GetSize(), 16.0f);

    // The second step is defined at once, with the role's fonts.
    EXPECT_TRUE(role.DefineTextStyles());
    EXPECT_EQ(gTextStyleMenuLocked.GetFont(), role.Font(1));
    EXPECT_EQ(gTextStyleDark.GetFont(), role.Font(0));
}

TEST(cUITextStyles, LoadsBothFontsFromTheContent) {
    cTkPCFileDevice files;
    ASSERT_TRUE(files.SetRootPath(VRDX_CONTENT_DIR "/"));
    cUITextStyles role;
    role.Bind(&files, nullptr, nullptr);
    role.LoadUIFontsAndAtlases();
    EXPECT_EQ(role.Font(0)->GetCharCount(), 256u);
    EXPECT_EQ(role.Font(1)->GetCharCount(), 256u);
    EXPECT_EQ(role.Font(0)->GetKerningPairCount(), 0u);
    EXPECT_GT(role.Font(1)->GetKerningPairCount(), 0u);
    EXPECT_FALSE(role.Font(1)->IsKerningEnabled());
    // Without the game's answers the shoulder codes never swap.
    EXPECT_FALSE(role.SwapShoulderCodes());
}

TEST(cUITextStyles, StartUpMakesItTheTextsEnvironmentUntilItGoes) {
    cUIDrawContext::Get().Unbind();
    {
        cUITextStyles role;
        EXPECT_EQ(cUIDrawContext::Get().textEnvironment, nullptr);
        role.InitUIObjects();
        EXPECT_EQ(cUIDrawContext::Get().textEnvironment, &role);
    }
    EXPECT_EQ(cUIDrawContext::Get().textEnvironment, nullptr);
}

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
    const cTextStyleState menu = {
        1,
        24.0f,
        8.0f,
        {0, 0, 0, 1},
        {{10 / 255.0f, 60 / 255.0f, 15 / 255.0f, 1}, {20 / 255.0f, 1, 10 / 255.0f, 1}}};
    role.DefineTextStyle(7, menu);
    EXPECT_EQ(gTextStyleMenu.GetFont(), role.Font(1));
    EXPECT_EQ(gTextStyleMenu.GetSize(), 24.0f);
    EXPECT_NEAR(gTextStyleMenu.GetOutlineOffset(0).x, -0.003f, 1e-8f)
        << "the outline's reach at the new size";
    EXPECT_EQ(gTextStyleMenu.PeekOutlineColour().w, 1.0f);
    EXPECT_NEAR(gTextStyleMenu.PeekColour(0).y, 60 / 255.0f, 1e-6f);
    EXPECT_NEAR(gTextStyleMenu.PeekColour(1).y, 1.0f, 1e-6f);

    // Only the font and the size: the outline and colours stay the style's.
    cTextStyleState plain;
    plain.font = 0;
    plain.size = 12.0f;
    plain.outlined = false;
    role.DefineTextStyle(7, plain);
    EXPECT_EQ(gTextStyleMenu.GetFont(), role.Font(0));
    EXPECT_EQ(gTextStyleMenu.GetSize(), 12.0f);
    EXPECT_EQ(gTextStyleMenu.GetOutlineWidth(), 8.0f);
    EXPECT_NEAR(gTextStyleMenu.GetOutlineOffset(0).x, -0.003f, 1e-8f);
    EXPECT_NEAR(gTextStyleMenu.PeekColour(0).y, 60 / 255.0f, 1e-6f);

    // A copy takes the source whole, its outline's reach too, and then only the size.
    cTextStyleState prompt = menu;
    prompt.font = 0;
    prompt.size = 16.0f;
    role.DefineTextStyle(3, prompt);
    cTextStyleState extras;
    extras.copyOf = 3;
    extras.size = 20.0f;
    extras.font = 1;
    extras.outlineWidth = 1.0f;
    role.DefineTextStyle(4, extras);
    EXPECT_EQ(gTextStyleExtras.GetFont(), role.Font(0));
    EXPECT_EQ(gTextStyleExtras.GetSize(), 20.0f);
    EXPECT_EQ(gTextStyleExtras.GetOutlineWidth(), 8.0f);
    EXPECT_EQ(gTextStyleExtras.GetOutlineOffset(0).x, gTextStylePrompt.GetOutlineOffset(0).x);
    EXPECT_EQ(gTextStylePrompt.GetSize(), 16.0f);

    // Numbers outside 1 to 7 change nothing (and do not fail), as the target or the source of a copy.
    cTextStyleState big;
    big.size = 99.0f;
    role.DefineTextStyle(0, big);
    role.DefineTextStyle(8, big);
    extras.copyOf = 9;
    role.DefineTextStyle(3, extras);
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

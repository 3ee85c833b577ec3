#pragma once

#include <cstdint>

#include "game/core/services/cUIRoles.h"
#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cUIText.h"

class cTextStyle;
class cUIResources;
class cTkFileDevice;
class cTkInputDevice;
class cTkInputFacts;

/*
===============================================================================

    cUITextStyles

    The user interface's text-styles role: the two fonts, the shared text
    styles the game core defines and changes by number, and what every
    text asks when it lays out (cUITextEnvironment: whether a pad swaps
    the "L1" and "L2" icons, and the icon atlas: the menu-button atlas when
    asked for, else the pad's with control type 4 and the buttons' one
    otherwise, from the start-up image list; none until it loaded).

    Style numbers 1 to 7 are gTextStyleSmall, gTextStyleTitle,
    gTextStylePrompt, gTextStyleExtras, gTextStyleTiny,
    gTextStyleMenuHighlight and gTextStyleMenu; other numbers change
    nothing. Fonts 0 and 1 are "GOODDOG.FNT" (no kerning) and
    "GRXFOO.FNT" (its kerning loaded, never enabled).

      InitUIObjects           Init of the shared styles the game
                              initialises; the transform stack
      LoadUIFontsAndAtlases   both fonts, on the input/output thread, with
                              their pages from UI database slot 0
                              ("FONT.VRDX.GZ" beside them)
      DefineTextStyles        the second group of shared styles, at once
      DefineTextStyle         the record's fields through the style's
                              setters, in its order (a copy: Assign,
                              then the size)

    The program makes one, binds what it reads and hands it to the game
    as its cRoles::textStyles:

        cUITextStyles textStyles;
        textStyles.Bind(&game.GetFileDevice(), &game, &game.GetInput());
        textStyles.BindResources(&ui.GetResources());
        roles.textStyles = &textStyles;

    The shared styles outlive it, it holds their fonts: its end clears
    them (ClearSharedTextStyles), glyph images and fonts let go, so that
    the game started again in the same process (with a new object)
    starts them from nothing.

    Main thread only, except LoadUIFontsAndAtlases.

===============================================================================
*/
class cUITextStyles final : public cTextStylesRole, public cUITextEnvironment {
public:
    static constexpr int32_t STYLE_COUNT = 7;

    cUITextStyles() = default;
    ~cUITextStyles() override;
    cUITextStyles(const cUITextStyles&) = delete;
    cUITextStyles& operator=(const cUITextStyles&) = delete;

    // The file device the fonts are read through, the game's control type and the input device (a pad in
    // use); any may be null (no fonts, no swap). InitUIObjects makes this object every text's environment.
    void Bind(cTkFileDevice* files, const cTkInputFacts* facts, const cTkInputDevice* input);
    // The UI database slots the font pages load into (null: the fonts have no pages).
    void BindResources(cUIResources* resources) { mpResources = resources; }

    // cTextStylesRole
    void InitUIObjects() override;
    bool DefineTextStyles() override;
    void LoadUIFontsAndAtlases() override;
    void EnsureTransformStack() override;
    void DefineTextStyle(int32_t style, const cTextStyleState& state) override;
    void UpdateTextStyle(int32_t style, float dt) override;

    // cUITextEnvironment
    bool SwapShoulderCodes() override;
    VRDX::PTexture* GetIconAtlas(bool menuAtlas) override;

    // The style of a number (null outside 1 to 7) and a font (null outside 0 and 1).
    static cTextStyle* Style(int32_t style);
    cFont* Font(int32_t font);

private:
    cTkFileDevice* mpFiles = nullptr;
    const cTkInputFacts* mpFacts = nullptr;
    const cTkInputDevice* mpInput = nullptr;
    void LoadPage(cFont& font);

    cUIResources* mpResources = nullptr;
    cFont mFonts[2];
};

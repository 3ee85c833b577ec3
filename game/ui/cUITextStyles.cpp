#include "game/ui/cUITextStyles.h"

#include <cstring>

#include "engine/core/base/PPrint.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/cUIDrawContext.h"

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUITransformStack.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputFacts.h"

namespace {

constexpr const char* FONT_FILES[2] = {"GOODDOG.FNT", "GRXFOO.FNT"};
constexpr bool FONT_KERNING[2] = {false, true};

} // namespace

// The shared styles point at this object's fonts and hold glyph images of its run: they go back to
// constructed styles, so that nothing of this run is freed or drawn by a later one.
cUITextStyles::~cUITextStyles() {
    cUIDrawContext& context = cUIDrawContext::Get();
    if (context.textEnvironment == this) {
        context.textEnvironment = nullptr;
    }
    // The batch's render objects live in this run's database: deleted while it stands, forgotten once it
    // is gone (a later run's database may take the same key).
    context.batch.Release();
    ClearSharedTextStyles();
}

void cUITextStyles::Bind(cTkFileDevice* files, const cTkInputFacts* facts, const cTkInputDevice* input) {
    mpFiles = files;
    mpFacts = facts;
    mpInput = input;
}

cTextStyle* cUITextStyles::Style(int32_t style) {
    cTextStyle* const styles[STYLE_COUNT] = {&gTextStyleSmall, &gTextStyleTitle,         &gTextStylePrompt,
                                             &gTextStyleExtras, &gTextStyleTiny, &gTextStyleMenuHighlight,
                                             &gTextStyleMenu};
    return style >= 1 && style <= STYLE_COUNT ? styles[style - 1] : nullptr;
}

cFont* cUITextStyles::Font(int32_t font) {
    return font == 0 || font == 1 ? &mFonts[font] : nullptr;
}

void cUITextStyles::InitUIObjects() {
    cUIDrawContext::Get().textEnvironment = this;
    InitSharedTextStyles();
    cUITransformStack::Get();
}

bool cUITextStyles::DefineTextStyles() {
    DefineTextStylesStep2(&mFonts[0], &mFonts[1]);
    return true;
}

void cUITextStyles::LoadUIFontsAndAtlases() {
    for (int32_t font = 0; font < 2; font++) {
        mFonts[font].Init(mpFiles);
        (void)mFonts[font].Load(FONT_FILES[font], FONT_KERNING[font]);
        LoadPage(mFonts[font]);
    }
}

// The font's page texture, named by the font file, from UI database slot 0.
void cUITextStyles::LoadPage(cFont& font) {
    const char* page = font.GetPageName();
    if (mpResources == nullptr || page[0] == 0) {
        return;
    }
    // Only a bare file name: the page lies beside the font database.
    if (std::strpbrk(page, "/\\:") != nullptr || std::strcmp(page, "..") == 0) {
        VRDX::printf("cUITextStyles: the font page name \"%s\" is not a file name of the font folder\n", page);
        return;
    }
    cTextureRef texture;
    (void)mpResources->LoadUIDatabase(texture, page, cUIResources::SLOT_FILES[0], 0);
    font.SetPageTexture(texture.Get());
    if (texture.Get() == nullptr) {
        VRDX::printf("cUITextStyles: the font page %s did not load\n", page);
    }
}

void cUITextStyles::EnsureTransformStack() {
    cUITransformStack::Get();
}

void cUITextStyles::DefineTextStyle(int32_t style, const cTextStyleState& state) {
    cTextStyle* target = Style(style);
    if (target == nullptr) {
        return;
    }
    if (state.copyOf != 0) {
        if (const cTextStyle* source = Style(state.copyOf)) {
            target->Assign(*source);
            target->SetSize(state.size);
        }
        return;
    }
    target->SetFont(Font(state.font));
    target->SetSize(state.size);
    if (!state.outlined) {
        return;
    }
    target->SetOutlineWidth(state.outlineWidth);
    const float* outline = state.outline;
    target->SetOutlineColour(outline[0], outline[1], outline[2], outline[3]);
    for (int32_t edge = 0; edge < 2; edge++) {
        const float* colour = state.colour[edge];
        target->SetColour(edge, colour[0], colour[1], colour[2], colour[3]);
    }
}

void cUITextStyles::UpdateTextStyle(int32_t style, float dt) {
    if (cTextStyle* target = Style(style)) {
        target->Update(dt);
    }
}

bool cUITextStyles::SwapShoulderCodes() {
    return mpFacts != nullptr && mpInput != nullptr && mpFacts->GetControlType() == cTkInputFacts::CONTROL_PAD &&
           mpInput->IsPadActive();
}

VRDX::PTexture* cUITextStyles::GetIconAtlas(bool menuAtlas) {
    if (mpResources == nullptr) {
        return nullptr;
    }
    if (menuAtlas) {
        return mpResources->GetTexture(UIImage::MENU_ATLAS);
    }
    const bool pad = mpFacts != nullptr && mpFacts->GetControlType() == cTkInputFacts::CONTROL_PAD;
    return mpResources->GetTexture(pad ? UIImage::PAD_ATLAS : UIImage::BUTTON_ATLAS);
}

#include "game/ui/cUITextStyles.h"

#include <cstdio>
#include <cstring>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/render/data/PTexture.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUITransformStack.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputFacts.h"

namespace {

constexpr const char* FONT_FILES[2] = {"GOODDOG.FNT", "GRXFOO.FNT"};
constexpr bool FONT_KERNING[2] = {false, true};
constexpr const char* FONT_DATABASE = "FONT.VRDX.GZ";

} // namespace

cUITextStyles::~cUITextStyles() {
    cUIText::SetEnvironment(nullptr);
}

void cUITextStyles::Bind(cTkFileDevice* files, const cTkInputFacts* facts, const cTkInputDevice* input) {
    mpFiles = files;
    mpFacts = facts;
    mpInput = input;
    cUIText::SetEnvironment(this);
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

// The font's page texture from its file, into the font database (loaded by the first page).
void cUITextStyles::LoadPage(cFont& font) {
    char path[cTkFileDevice::PATH_SIZE];
    char folder[cTkFileDevice::PATH_SIZE];
    if (mpFiles == nullptr || font.GetPageName()[0] == 0 || !mpFiles->MakeFullName(cFont::FOLDER, folder)) {
        return;
    }
    if (mPageDatabase == 0) {
        const int length = std::snprintf(path, sizeof(path), "%s%s", folder, FONT_DATABASE);
        VRDX::PDatabaseKey loaded = 0;
        if (length < 0 || length >= (int)sizeof(path) ||
            VRDX::loadDatabase(path, &loaded, false, true) != VRDX::PE_NO_ERROR) {
            VRDX::printf("cUITextStyles: the font database %s did not load\n", path);
            return;
        }
        mPageDatabase = loaded;
    }
    // The page is named by the font file: only a bare file name, found beside the font database.
    const char* page = font.GetPageName();
    if (std::strpbrk(page, "/\\:") != nullptr || std::strcmp(page, "..") == 0) {
        VRDX::printf("cUITextStyles: the font page name \"%s\" is not a file name of the font folder\n", page);
        return;
    }
    VRDX::PDatabaseWriteLock lock(mPageDatabase, true);
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    VRDX::PObject* loaded = lock.get() != nullptr ? VRDX::PFileParser::loadFile(page, lock.get(), &result) : nullptr;
    font.SetPageTexture(VRDX::castTo<VRDX::PTexture>(loaded));
    if (font.GetPageTexture() == nullptr) {
        VRDX::printf("cUITextStyles: the font page %s did not load: %s\n", page, VRDX::PError::getErrorString(result));
    }
}

void cUITextStyles::EnsureTransformStack() {
    cUITransformStack::Get();
}

void cUITextStyles::SetFont(int32_t style, int32_t font) {
    if (cTextStyle* target = Style(style)) {
        target->SetFont(Font(font));
    }
}

void cUITextStyles::SetSize(int32_t style, float size) {
    if (cTextStyle* target = Style(style)) {
        target->SetSize(size);
    }
}

void cUITextStyles::SetOutlineWidth(int32_t style, float width) {
    if (cTextStyle* target = Style(style)) {
        target->SetOutlineWidth(width);
    }
}

void cUITextStyles::SetOutlineColour(int32_t style, float r, float g, float b, float a) {
    if (cTextStyle* target = Style(style)) {
        target->SetOutlineColour(r, g, b, a);
    }
}

void cUITextStyles::SetColour(int32_t style, int32_t index, float r, float g, float b, float a) {
    if (cTextStyle* target = Style(style)) {
        target->SetColour(index, r, g, b, a);
    }
}

void cUITextStyles::CopyTextStyle(int32_t to, int32_t from) {
    cTextStyle* target = Style(to);
    const cTextStyle* source = Style(from);
    if (target != nullptr && source != nullptr) {
        target->Assign(*source);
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

VRDX::PTexture* cUITextStyles::GetIconAtlas(bool) {
    return nullptr;
}

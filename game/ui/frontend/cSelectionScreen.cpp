/*
 * Builds the level record tables and the behaviour the level choosers have in common. Macros
 * expand a word, a number and a mode into each record. The shared screen reaches strings, profile
 * and game services through its owner. The level form on top of it is a small state machine: mRow
 * runs over the bound value rows and then one start row, and the handlers change mRow or a bound
 * value and then call Refresh. A derived form has to call BindRows before left and right can
 * change anything.
 */
#include "game/ui/frontend/cSelectionScreen.h"

#include <cinttypes>
#include <cstdio>

#include "game/core/save/cProfile.h"
#include "game/core/screens/cScreenManager.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"

using VRDX::PVector4;

// ---------------------------------------------------------------------------------------------------------
// The record tables

namespace {

// The loading group's id, as the screen manager's table names it (a test holds the two together).
constexpr uint64_t LOADING_GROUP_ID = cStateMachine::MakeStateId("cFrontEndGroup");

} // namespace

// One level's rows of a table: its modes in order, each {loading group, folder + word + number + mode, 0}.
#define VRDX_SELECTION_PATH(word, n, mode) "Assets/GameData/Levels/Scripts/" word #n mode ".bin"
// The # operator turns the number into a literal that joins its neighbours: "Level", 3 and
// "_timed" give "Assets/GameData/Levels/Scripts/Level3_timed.bin". The word and the mode therefore
// have to be string literals too.
#define VRDX_SELECTION_RECORD(word, n, mode) {LOADING_GROUP_ID, VRDX_SELECTION_PATH(word, n, mode), 0}
// The order of the modes here is the table's index rule. File names count levels from 1 and
// indices from 0, so level index 2 with mode 1 is entry 2 x 4 + 1 = 9, Level3_timed.
#define VRDX_SELECTION_FOUR(word, n)                                                                           \
    VRDX_SELECTION_RECORD(word, n, "_free"), VRDX_SELECTION_RECORD(word, n, "_timed"),                         \
        VRDX_SELECTION_RECORD(word, n, "_defense"), VRDX_SELECTION_RECORD(word, n, "_survival")
// Without defense the survival mode moves up to 2: level index 2 gives entry 2 x 3 + 2 = 8,
// versus3_survival.
#define VRDX_SELECTION_THREE(word, n)                                                                          \
    VRDX_SELECTION_RECORD(word, n, "_free"), VRDX_SELECTION_RECORD(word, n, "_timed"),                         \
        VRDX_SELECTION_RECORD(word, n, "_survival")
// rows is the name of one of the two macros above, expanded once per level; the result has 12 x 4
// = 48 or 12 x 3 = 36 records, which has to agree with the array sizes.
#define VRDX_SELECTION_TWELVE(rows, word)                                                                      \
    rows(word, 1), rows(word, 2), rows(word, 3), rows(word, 4), rows(word, 5), rows(word, 6), rows(word, 7),     \
        rows(word, 8), rows(word, 9), rows(word, 10), rows(word, 11), rows(word, 12)

const cLevelRecord cLevelTables::LEVELS[LEVEL_ENTRIES] = {VRDX_SELECTION_TWELVE(VRDX_SELECTION_FOUR, "Level")};
const cLevelRecord cLevelTables::COOP[LEVEL_ENTRIES] = {VRDX_SELECTION_TWELVE(VRDX_SELECTION_FOUR, "coop")};
const cLevelRecord cLevelTables::VERSUS[VERSUS_ENTRIES] = {
    VRDX_SELECTION_TWELVE(VRDX_SELECTION_THREE, "versus")};
const cLevelRecord cLevelTables::CHALLENGES[CHALLENGE_COUNT] = {
    VRDX_SELECTION_RECORD("challenge", 1, ""),  VRDX_SELECTION_RECORD("challenge", 2, ""),
    VRDX_SELECTION_RECORD("challenge", 3, ""),  VRDX_SELECTION_RECORD("challenge", 4, ""),
    VRDX_SELECTION_RECORD("challenge", 5, ""),  VRDX_SELECTION_RECORD("challenge", 6, ""),
    VRDX_SELECTION_RECORD("challenge", 7, ""),  VRDX_SELECTION_RECORD("challenge", 8, ""),
    VRDX_SELECTION_RECORD("challenge", 9, ""),  VRDX_SELECTION_RECORD("challenge", 10, ""),
    VRDX_SELECTION_RECORD("challenge", 11, ""), VRDX_SELECTION_RECORD("challenge", 12, ""),
    VRDX_SELECTION_RECORD("challenge", 13, ""), VRDX_SELECTION_RECORD("challenge", 14, ""),
    VRDX_SELECTION_RECORD("challenge", 15, ""), VRDX_SELECTION_RECORD("challenge", 16, ""),
    VRDX_SELECTION_RECORD("challenge", 17, ""), VRDX_SELECTION_RECORD("challenge", 18, ""),
    VRDX_SELECTION_RECORD("challenge", 19, ""), VRDX_SELECTION_RECORD("challenge", 20, ""),
    VRDX_SELECTION_RECORD("challenge", 21, ""), VRDX_SELECTION_RECORD("challenge", 22, ""),
};

#undef VRDX_SELECTION_TWELVE
#undef VRDX_SELECTION_THREE
#undef VRDX_SELECTION_FOUR
#undef VRDX_SELECTION_RECORD
#undef VRDX_SELECTION_PATH

// ---------------------------------------------------------------------------------------------------------
// The shared screen

const char* const cSelectionScreen::MEDAL_IMAGES[MEDAL_COUNT] = {"medal_bronze.dds", "medal_silver.dds",
                                                                 "medal_gold.dds", "medal_dev.dds"};
const char* const cSelectionScreen::LOCKED_MEDAL_IMAGES[MEDAL_COUNT] = {
    "medal_bronze_locked.dds", "medal_silver_locked.dds", "medal_gold_locked.dds", "medal_dev_locked.dds"};

void cSelectionScreen::Update(float dt) {
    cUIScreen::Update(dt);
    // Visibility is not asked here, so arrows that Highlight has hidden still get new pulses.
    for (cUIImage& arrow : mArrows) {
        if (!arrow.IsPulsing()) {
            arrow.StartPulse(0.0f, ARROW_PULSE);
        }
    }
}

const char16_t* cSelectionScreen::String(uint32_t text) const { return FrontEndReach::String(mpOwner, text); }

void cSelectionScreen::CopyString(char16_t* buffer, size_t units, uint32_t text) const {
    const char16_t* words = String(text);
    size_t n = 0;
    // One unit is held back for the terminator: a buffer of 64 takes at most 63. units has to be
    // at least 1, as the terminator is written in every case.
    for (; n + 1 < units && words[n] != 0; ++n) {
        buffer[n] = words[n];
    }
    buffer[n] = 0;
}

VRDX::PTexture* cSelectionScreen::Texture(const char* file) const {
    if (mpImages == nullptr) {
        return nullptr;
    }
    // The first list that has the file wins, so the order of the lists matters when a name is in
    // several.
    for (int32_t list : {UI_LIST_FRONT_END, UI_LIST_FRONT_END_REST, UI_LIST_COMMON}) {
        if (VRDX::PTexture* texture = mpImages->FindTexture(list, file)) {
            return texture;
        }
    }
    return nullptr;
}

const cProfile* cSelectionScreen::Profile() const { return FrontEndReach::Profile(mpOwner); }

bool cSelectionScreen::IsUnlockEntryOpen(int32_t entry) const {
    // The record answers the levels-unlocked switch and keeps entries 24 and up closed without it.
    const cProfile* profile = Profile();
    return profile != nullptr && profile->IsLevelUnlocked(entry);
}

void cSelectionScreen::AddText(cUIText& text, float x, float y, const char16_t* words, cTextStyleBase* style) {
    text.Create(x, y, words, style, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    (void)AddElement(&text);
}

void cSelectionScreen::AddImage(cUIImage& image, float x, float y, float width, float height, const char* file) {
    image.Create(PVector4(x, y, 0.0f, 0.0f), PVector4(width, height, 0.0f, 0.0f), Texture(file), 1, 1, 0);
    (void)AddElement(&image);
}

void cSelectionScreen::AddMedals(const float (&x)[MEDAL_COUNT], float y) {
    for (int32_t i = 0; i < MEDAL_COUNT; ++i) {
        AddImage(mMedals[i], x[i], y, MEDAL_SIZE, MEDAL_SIZE, MEDAL_IMAGES[i]);
    }
}

void cSelectionScreen::ShowMedalTextures(int32_t medal, int32_t count) {
    // With medal 2 the first two images (2 > 0, 2 > 1) show as achieved and the others as locked.
    // Images from count on keep the texture they have.
    for (int32_t i = 0; i < count && i < MEDAL_COUNT; ++i) {
        mMedals[i].SetTexture(Texture(medal > i ? MEDAL_IMAGES[i] : LOCKED_MEDAL_IMAGES[i]), 1.0f, 1.0f);
    }
}

void cSelectionScreen::WriteScoreLine(char16_t* digits, char16_t* line, size_t units, uint64_t score) const {
    char ascii[32];
    const int written = std::snprintf(ascii, sizeof(ascii), "%" PRIu64, score);
    size_t n = 0;
    for (; n + 1 < units && n < (size_t)written; ++n) {
        digits[n] = (char16_t)ascii[n];
    }
    digits[n] = 0;
    (void)InsertThousandsSeparators(digits, units, 3);
    // "%ls: %ls" with the label and the digits, cut to the buffer.
    const char16_t* label = String(TEXT_BEST_SCORE);
    n = 0;
    // The casts give all three parts one type, which the braced list needs. n runs on across the
    // parts, so the line is cut wherever the buffer ends; line and digits have to be separate
    // buffers, as one is read while the other is filled.
    for (const char16_t* part : {label, (const char16_t*)u": ", (const char16_t*)digits}) {
        for (; n + 1 < units && *part != 0; ++part) {
            line[n++] = *part;
        }
    }
    line[n] = 0;
}

void cSelectionScreen::Choose(int32_t levelIndex, int32_t weaponSet, const int32_t* difficulty) const {
    if (mpOwner == nullptr) {
        return;
    }
    const cScreenBinding& binding = mpOwner->GetBinding();
    // Context and weapon role are tested separately, so a missing one does not keep the other from
    // being set.
    if (binding.context != nullptr) {
        binding.context->SetLevelNumber(levelIndex);
    }
    if (binding.roles.weapons != nullptr) {
        binding.roles.weapons->SetWeaponSetChoice(weaponSet);
    }
    if (difficulty != nullptr && binding.context != nullptr) {
        binding.context->SetDifficulty(*difficulty);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The level forms

void cLevelFormScreen::BindRows(const cValueRow* rows, int32_t count) {
    // Only the pointer is kept: the array and the values it points to have to live as long as the
    // form uses them. With count 3 the value rows are 0 to 2 and row 3 is the start row.
    mpRows = rows;
    mValueRows = count;
}

void cLevelFormScreen::OnBack() {
    Context().PlaySound("MenuBack");
    if (mRow > 0) {
        --mRow;
    } else {
        Send(cScreenMessages::MSG_MENU_BACK, 0);
    }
    Refresh();
}

void cLevelFormScreen::OnConfirm() {
    if (mRow < mValueRows) {
        Context().PlaySound("MenuConfirm");
        ++mRow;
    } else if (IsEntryOpen()) {
        Start();
    } else {
        Context().PlaySound("MenuLock");
    }
    Refresh();
}

void cLevelFormScreen::OnUp() {
    // On the first row OnBack would send the back message, so up skips it there. On other rows
    // Refresh runs twice, once in OnBack and once here.
    if (mRow != 0) {
        OnBack();
    }
    Refresh();
}

void cLevelFormScreen::OnDown() {
    // Keeps down from starting the level on the start row.
    if (mRow != mValueRows) {
        OnConfirm();
    }
    Refresh();
}

void cLevelFormScreen::OnLeft() { Step(-1); }

void cLevelFormScreen::OnRight() { Step(1); }

void cLevelFormScreen::Step(int32_t by) {
    // On the start row mRow equals mValueRows, one past the bound array.
    if (mpRows != nullptr && mRow >= 0 && mRow < mValueRows) {
        int32_t& value = *mpRows[mRow].value;
        const int32_t next = value + by;
        // last is the highest allowed value, not a count: with last 11, a step from 11 gives 12
        // and is refused, and the value stays 11.
        if (next < 0 || next > mpRows[mRow].last) {
            Context().PlaySound("MenuLock");
        } else {
            value = next;
            Context().PlaySound("MenuMove");
        }
    }
    Refresh();
}

void cLevelFormScreen::Highlight(cUIText& text, bool open, bool framed, bool hideLeft, bool hideRight) {
    // Set before measuring, so the arrows fit the style now in use.
    text.SetStyle(open ? &gTextStyleMenuHighlight : &gTextStyleMenuLockedHighlight);
    if (!framed) {
        mArrows[0].SetVisible(false);
        mArrows[1].SetVisible(false);
        return;
    }
    // The width is scaled by VIRTUAL_WIDTH into virtual pixels. A text 160 pixels wide gives 80 +
    // 15 = 95, so at x 320 the arrows stand at 225 and 415.
    const float half = text.GetWidth() * cUIElement::VIRTUAL_WIDTH * 0.5f + ARROW_GAP;
    const float y = text.GetY() + text.GetStyleSize() * 0.5f;
    mArrows[0].SetPositionPixels(PVector4(text.GetX() - half, y, 0.0f, 0.0f));
    mArrows[1].SetPositionPixels(PVector4(text.GetX() + half, y, 0.0f, 0.0f));
    mArrows[0].SetVisible(!hideLeft);
    mArrows[1].SetVisible(!hideRight);
}

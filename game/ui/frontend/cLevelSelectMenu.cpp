/*
 * Builds a scrolling developer menu of level scripts from one static table. Each table row pairs a
 * display name with a level record, and Init turns the rows into menu items whose message carries
 * the address of that record, followed by one closing item that goes back. Choosing a script
 * therefore needs no lookup: the receiver of the message gets the group to enter and the script
 * path straight from the table. Reset clears the widgets, and Init fills every descriptor again.
 */
#include "game/ui/frontend/cLevelSelectMenu.h"

#include "game/core/vocabulary/cScreenMessages.h"

namespace {

// The loading group's id, as the screen manager's table names it.
constexpr uint64_t DEBUG_LOADING_GROUP_ID = cStateMachine::MakeStateId("cFrontEndGroup");

} // namespace

// One file name gives both strings of a row. Adjacent literals are joined at compile time: the
// empty u"" prefix makes the name a char16_t string, while the path stays a narrow one.
// "Level1_free.bin" thus becomes the label u"Level1_free.bin" and the path
// "Assets/GameData/Levels/Scripts/Level1_free.bin". The argument must be a plain string literal,
// as a variable can't be joined this way.
#define VRDX_DEBUG_LEVEL(file) {u"" file, {DEBUG_LOADING_GROUP_ID, "Assets/GameData/Levels/Scripts/" file, 0}}

// The order here is the order on screen, since Init uses the row number as the index: row 0 is
// test_level.bin and row 102 is Level12_defense.bin. SCRIPT_COUNT has to change together with the
// list. One entry too many doesn't compile, but one too few compiles and leaves a last row with a
// null name and an empty record.
const cLevelSelectMenu::cScriptRow cLevelSelectMenu::SCRIPTS[SCRIPT_COUNT] = {
    VRDX_DEBUG_LEVEL("test_level.bin"),
    VRDX_DEBUG_LEVEL("Level1_free.bin"),
    VRDX_DEBUG_LEVEL("Level2_free.bin"),
    VRDX_DEBUG_LEVEL("Level3_free.bin"),
    VRDX_DEBUG_LEVEL("Level4_free.bin"),
    VRDX_DEBUG_LEVEL("Level5_free.bin"),
    VRDX_DEBUG_LEVEL("Level6_free.bin"),
    VRDX_DEBUG_LEVEL("Level1_timed.bin"),
    VRDX_DEBUG_LEVEL("Level2_timed.bin"),
    VRDX_DEBUG_LEVEL("Level3_timed.bin"),
    VRDX_DEBUG_LEVEL("Level4_timed.bin"),
    VRDX_DEBUG_LEVEL("Level5_timed.bin"),
    VRDX_DEBUG_LEVEL("Level6_timed.bin"),
    VRDX_DEBUG_LEVEL("Level1_defense.bin"),
    VRDX_DEBUG_LEVEL("Level2_defense.bin"),
    VRDX_DEBUG_LEVEL("Level3_defense.bin"),
    VRDX_DEBUG_LEVEL("Level4_defense.bin"),
    VRDX_DEBUG_LEVEL("Level5_defense.bin"),
    VRDX_DEBUG_LEVEL("Level6_defense.bin"),
    VRDX_DEBUG_LEVEL("coop1_free.bin"),
    VRDX_DEBUG_LEVEL("coop2_free.bin"),
    VRDX_DEBUG_LEVEL("coop3_free.bin"),
    VRDX_DEBUG_LEVEL("coop4_free.bin"),
    VRDX_DEBUG_LEVEL("coop5_free.bin"),
    VRDX_DEBUG_LEVEL("coop6_free.bin"),
    VRDX_DEBUG_LEVEL("coop1_timed.bin"),
    VRDX_DEBUG_LEVEL("coop2_timed.bin"),
    VRDX_DEBUG_LEVEL("coop3_timed.bin"),
    VRDX_DEBUG_LEVEL("coop4_timed.bin"),
    VRDX_DEBUG_LEVEL("coop5_timed.bin"),
    VRDX_DEBUG_LEVEL("coop6_timed.bin"),
    VRDX_DEBUG_LEVEL("coop1_defense.bin"),
    VRDX_DEBUG_LEVEL("coop2_defense.bin"),
    VRDX_DEBUG_LEVEL("coop3_defense.bin"),
    VRDX_DEBUG_LEVEL("coop4_defense.bin"),
    VRDX_DEBUG_LEVEL("coop5_defense.bin"),
    VRDX_DEBUG_LEVEL("coop6_defense.bin"),
    VRDX_DEBUG_LEVEL("versus1_free.bin"),
    VRDX_DEBUG_LEVEL("versus2_free.bin"),
    VRDX_DEBUG_LEVEL("versus3_free.bin"),
    VRDX_DEBUG_LEVEL("versus4_free.bin"),
    VRDX_DEBUG_LEVEL("versus5_free.bin"),
    VRDX_DEBUG_LEVEL("versus6_free.bin"),
    VRDX_DEBUG_LEVEL("versus1_timed.bin"),
    VRDX_DEBUG_LEVEL("versus2_timed.bin"),
    VRDX_DEBUG_LEVEL("versus3_timed.bin"),
    VRDX_DEBUG_LEVEL("versus4_timed.bin"),
    VRDX_DEBUG_LEVEL("versus5_timed.bin"),
    VRDX_DEBUG_LEVEL("versus6_timed.bin"),
    VRDX_DEBUG_LEVEL("challenge1.bin"),
    VRDX_DEBUG_LEVEL("challenge2.bin"),
    VRDX_DEBUG_LEVEL("challenge3.bin"),
    VRDX_DEBUG_LEVEL("challenge4.bin"),
    VRDX_DEBUG_LEVEL("challenge5.bin"),
    VRDX_DEBUG_LEVEL("challenge6.bin"),
    VRDX_DEBUG_LEVEL("challenge7.bin"),
    VRDX_DEBUG_LEVEL("challenge8.bin"),
    VRDX_DEBUG_LEVEL("challenge9.bin"),
    VRDX_DEBUG_LEVEL("challenge10.bin"),
    VRDX_DEBUG_LEVEL("TUTORIAL_1.bin"),
    VRDX_DEBUG_LEVEL("TUTORIAL_2.bin"),
    VRDX_DEBUG_LEVEL("TUTORIAL_3.bin"),
    VRDX_DEBUG_LEVEL("TUTORIAL_4.bin"),
    VRDX_DEBUG_LEVEL("TUTORIAL_5.bin"),
    VRDX_DEBUG_LEVEL("TUTORIAL_6.bin"),
    VRDX_DEBUG_LEVEL("TUTORIAL_7.bin"),
    VRDX_DEBUG_LEVEL("TUTORIAL_8.bin"),
    VRDX_DEBUG_LEVEL("Level1_survival.bin"),
    VRDX_DEBUG_LEVEL("Level2_survival.bin"),
    VRDX_DEBUG_LEVEL("Level3_survival.bin"),
    VRDX_DEBUG_LEVEL("Level4_survival.bin"),
    VRDX_DEBUG_LEVEL("Level5_survival.bin"),
    VRDX_DEBUG_LEVEL("Level6_survival.bin"),
    VRDX_DEBUG_LEVEL("challenge11.bin"),
    VRDX_DEBUG_LEVEL("challenge12.bin"),
    VRDX_DEBUG_LEVEL("challenge13.bin"),
    VRDX_DEBUG_LEVEL("challenge14.bin"),
    VRDX_DEBUG_LEVEL("challenge15.bin"),
    VRDX_DEBUG_LEVEL("challenge16.bin"),
    VRDX_DEBUG_LEVEL("challenge17.bin"),
    VRDX_DEBUG_LEVEL("challenge18.bin"),
    VRDX_DEBUG_LEVEL("challenge19.bin"),
    VRDX_DEBUG_LEVEL("challenge20.bin"),
    VRDX_DEBUG_LEVEL("challenge21.bin"),
    VRDX_DEBUG_LEVEL("challenge22.bin"),
    VRDX_DEBUG_LEVEL("Level7_free.bin"),
    VRDX_DEBUG_LEVEL("Level8_free.bin"),
    VRDX_DEBUG_LEVEL("Level9_free.bin"),
    VRDX_DEBUG_LEVEL("Level10_free.bin"),
    VRDX_DEBUG_LEVEL("Level11_free.bin"),
    VRDX_DEBUG_LEVEL("Level12_free.bin"),
    VRDX_DEBUG_LEVEL("Level7_timed.bin"),
    VRDX_DEBUG_LEVEL("Level8_timed.bin"),
    VRDX_DEBUG_LEVEL("Level9_timed.bin"),
    VRDX_DEBUG_LEVEL("Level10_timed.bin"),
    VRDX_DEBUG_LEVEL("Level11_timed.bin"),
    VRDX_DEBUG_LEVEL("Level12_timed.bin"),
    VRDX_DEBUG_LEVEL("Level7_defense.bin"),
    VRDX_DEBUG_LEVEL("Level8_defense.bin"),
    VRDX_DEBUG_LEVEL("Level9_defense.bin"),
    VRDX_DEBUG_LEVEL("Level10_defense.bin"),
    VRDX_DEBUG_LEVEL("Level11_defense.bin"),
    VRDX_DEBUG_LEVEL("Level12_defense.bin"),
};

#undef VRDX_DEBUG_LEVEL

// The descriptors are not cleared here, because Init writes the text, message, parameter and lock
// of each of them.
void cLevelSelectMenu::Reset() {
    cUIPage::Reset();
    mList.Reset();
    for (cUIMenuItem& row : mRows) {
        row.Reset();
    }
}

// The second parameter is ignored, so the list is the same however the page is opened.
void cLevelSelectMenu::Init(cScreenManager* owner, uintptr_t) {
    SetupScreenTitle(owner, TITLE, 0, true, false);
    mList.Setup(owner, false);
    // ROW_COUNT is one more than SCRIPT_COUNT, so rows 0 to 102 take the script branch and row 103
    // becomes the back row.
    for (int32_t row = 0; row < ROW_COUNT; ++row) {
        cUIMenuItemDesc& desc = mDescs[row];
        if (row < SCRIPT_COUNT) {
            desc.text = SCRIPTS[row].name;
            desc.messageId = cScreenMessages::MSG_CHANGE_GROUP;
            // The message carries a pointer as an integer. It stays valid after this page has
            // gone, because the table has static storage.
            desc.messageParam = (uintptr_t)&SCRIPTS[row].record;
        } else {
            desc.text = BACK_TEXT;
            desc.messageId = cScreenMessages::MSG_MENU_BACK;
            desc.messageParam = 0;
        }
        // Written for the back row too, so no descriptor keeps an older lock value.
        desc.locked = 0;
        // Items and descriptors are handed over by address. Both arrays are members, so they live
        // as long as the list that uses them.
        mList.SetItem(&mRows[row], &desc);
    }
    mList.SetWindowed(true);
    mList.SetAlignment(ALIGN_CENTRED);
    AddChild(&mList);
    mList.SetActive(true);
    mCaptureMarker = 0;
}

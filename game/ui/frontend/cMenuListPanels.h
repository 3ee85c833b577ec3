#pragma once

#include <cstdint>

#include "game/ui/screens/cUIMenu.h"

/*
===============================================================================

    cOptionsMenuList, cDebugLevelList, cColourFilterList

    The vertical lists three front-end pages place inside themselves,
    each a cUIListScreen with behaviour of its own. Their messages go to
    the list's owner (the screen manager, which hands them to the current
    group).

    cOptionsMenuList, the front-end options page's list:
      - up and down move the highlight with "MenuMove", then send 25 (the
        group has the page refresh its row);
      - left and right send 23 and 24 (decrease and increase the row's
        setting); the page plays the sound;
      - confirm on rows 0 and 1 sends the row's message when it is not
        locked, silently either way; on row 4 it opens the group's dialog
        with text 62 (two choices) and then confirms as every other row
        does ("MenuLock" on a locked row, else "MenuConfirm" and the row's
        message);
      - back writes the options in force (effect and music volumes, aiming
        sensitivity, control type) into the progress record, saves it,
        plays "MenuBack" and sends 21.

    cDebugLevelList: the list base alone.

    cColourFilterList: confirm on a locked row plays "MenuLock" only;
    otherwise "MenuConfirm", the chain's sepia off and its filter flag
    cleared, then by the row's message id: 0, 1, 2, 4, 5 set the final
    pass's look to 1, 2, 3, 4, 0; 3 chooses sepia (the flag, tone 1.0,
    look 0). The page stays and nothing is sent.

        list.Setup(owner, false);
        list.SetItem(&mRows[0], &descriptors[0]);
        AddChild(&list);
        list.SetActive(true);

===============================================================================
*/
class cOptionsMenuList final : public cUIListScreen {
public:
    static constexpr int32_t ROW_RESET = 4;
    static constexpr uint32_t TEXT_RESET_QUESTION = 62;

    void Reset() override { cUIListScreen::Reset(); }
    void OnConfirm() override;
    void OnBack() override;
    void OnUp() override;
    void OnDown() override;
    void OnLeft() override;
    void OnRight() override;
    bool TakesAction(int32_t) const override { return true; }   // left and right change the row's value
};

class cDebugLevelList final : public cUIListScreen {
public:
    void Reset() override { cUIListScreen::Reset(); }
};

class cColourFilterList final : public cUIListScreen {
public:
    static constexpr float SEPIA_ON = 1.0f;

    void OnConfirm() override;
};

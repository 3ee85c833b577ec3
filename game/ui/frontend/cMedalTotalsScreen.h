#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/frontend/cMenuPages.h"
#include "game/ui/screens/cUIScreen.h"

class cUIResources;

/*
===============================================================================

    cMedalTotalsScreen

    The play menu's medal panel (a cMedalTotalsPanel) that counts the
    player's medals for the entry under the cursor: four medal images
    (bronze, silver, gold, developers'), 64 x 64 and centred, each over
    its count text (gTextStyleFigure, centred, "%i / %i").

    Show (item), which the play menu calls after its input every time:
      0  the single-player levels: each rank's count over all 48 level
         medals of the progress record (a medal counts for its rank and
         every rank below), out of 24;
      1  the challenges: likewise over the 22 challenge medals, out of 10;
      2  the tutorials: all eight elements hidden;
      other items show all eight and keep the counts they had.
    For 0 and 1 without a developers' medal the developers' image and
    count are hidden and gold moves to the centre (kfTotalGold*CPos*)
    below bronze and silver; with one, gold stands at its own place.

    The images come from the user interface's image sets (SetResources,
    before Init; without them they draw no texture); without a progress
    record every count is 0.

        totals.SetResources(&ui.GetResources());
        totals.Reset();
        totals.Init(manager, 0);                // Show (0)
        totals.Show(list.GetHighlight());

===============================================================================
*/
class cMedalTotalsScreen final : public cMedalTotalsPanel {
public:
    static constexpr int32_t MEDAL_COUNT = 4;           // bronze, silver, gold, developers'
    static constexpr int32_t BUFFER_UNITS = 128;
    static constexpr float MEDAL_SIZE = 64.0f;
    static constexpr int32_t LEVEL_OUT_OF = 24;
    static constexpr int32_t CHALLENGE_OUT_OF = 10;
    static constexpr int32_t ITEM_LEVELS = 0;
    static constexpr int32_t ITEM_CHALLENGES = 1;
    static constexpr int32_t ITEM_TUTORIALS = 2;
    static constexpr int32_t GOLD = 2;
    static constexpr int32_t DEV = 3;
    static const char* const MEDAL_IMAGES[MEDAL_COUNT];

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Show(int32_t item) override;
    // No input of its own: a dispatch here would mark the menu's buttons as handled before its page reads them.
    void HandleInput(cTkInputDevice*) override {}
    using cUISlideScreen::Show;

    void SetResources(const cUIResources* resources) { mpResources = resources; }

    const cUIImage& GetMedal(int32_t i) const { return mMedals[i]; }
    const cUIText& GetCount(int32_t i) const { return mCounts[i]; }

private:
    const cUIResources* mpResources = nullptr;
    cUIImage mMedals[MEDAL_COUNT];
    cUIText mCounts[MEDAL_COUNT];
    char16_t mBuffers[MEDAL_COUNT][BUFFER_UNITS] = {};
};

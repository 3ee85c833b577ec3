/*
 * Shows how many medals of each rank the player holds, as four images with a count text beside
 * each. Init places both sets from one table indexed by rank and finishes by calling Show for the
 * levels. Show then does the recurring work: it sets visibility, counts the medals in the profile,
 * formats each count into that rank's buffer and hands the buffers to the texts. The rank index
 * ties the images, texts, buffers and both tables together, so their order must agree.
 */
#include "game/ui/frontend/cMedalTotalsScreen.h"

#include <cstdio>

#include "game/core/save/cProfile.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"

using VRDX::PVector4;

const char* const cMedalTotalsScreen::MEDAL_IMAGES[MEDAL_COUNT] = {"medal_bronze.dds", "medal_silver.dds",
                                                                   "medal_gold.dds", "medal_dev.dds"};

namespace {

// Where each medal and its count stand, by rank (bronze, silver, gold, developers').
struct cMedalTotalPlace {
    // Pointers rather than values, so the numbers are read when Init or Show asks for them and not
    // when the table is built.
    cTweakable* medalX;
    cTweakable* medalY;
    cTweakable* textX;
    cTweakable* textY;
};

const cMedalTotalPlace MEDAL_TOTAL_PLACES[cMedalTotalsScreen::MEDAL_COUNT] = {
    {&tweak::kfTotalBronzeMedalPosX, &tweak::kfTotalBronzeMedalPosY, &tweak::kfTotalBronzeTextPosX,
     &tweak::kfTotalBronzeTextPosY},
    {&tweak::kfTotalSilverMedalPosX, &tweak::kfTotalSilverMedalPosY, &tweak::kfTotalSilverTextPosX,
     &tweak::kfTotalSilverTextPosY},
    {&tweak::kfTotalGoldMedalPosX, &tweak::kfTotalGoldMedalPosY, &tweak::kfTotalGoldTextPosX,
     &tweak::kfTotalGoldTextPosY},
    {&tweak::kfTotalDevMedalPosX, &tweak::kfTotalDevMedalPosY, &tweak::kfTotalDevTextPosX,
     &tweak::kfTotalDevTextPosY},
};

// Image rows resolved at compile time, in the same rank order as MEDAL_TOTAL_PLACES because Init
// uses one index for both.
constexpr int32_t MEDAL_TOTAL_ROWS[cMedalTotalsScreen::MEDAL_COUNT] = {
    UIImageRow("medal_bronze.dds"), UIImageRow("medal_silver.dds"), UIImageRow("medal_gold.dds"),
    UIImageRow("medal_dev.dds")};

// "%i / %i" into a buffer of UTF-16 units.
void FormatMedalTotal(char16_t (&out)[cMedalTotalsScreen::BUFFER_UNITS], int32_t count, int32_t outOf) {
    // Two 32-bit numbers of at most 11 characters each, the three between them and the terminator
    // need 26 bytes, so 32 hold any input.
    char ascii[32];
    const int written = std::snprintf(ascii, sizeof(ascii), "%i / %i", (int)count, (int)outOf);
    int32_t n = 0;
    // The text is plain ASCII, so each byte widens to one UTF-16 unit: 7 and 24 give "7 / 24", six
    // units, with the terminator at out[6]. A negative result from snprintf skips the loop and
    // leaves an empty text.
    for (; n < written && n < cMedalTotalsScreen::BUFFER_UNITS - 1; ++n) {
        out[n] = (char16_t)(unsigned char)ascii[n];
    }
    out[n] = 0;
}

} // namespace

// The pointer from SetResources is kept, which lets it be set before Reset and still serve Init.
void cMedalTotalsScreen::Reset() {
    cUIScreen::Reset();
    for (int32_t i = 0; i < MEDAL_COUNT; ++i) {
        mMedals[i].Reset();
        mCounts[i].Reset();
        mBuffers[i][0] = 0;
    }
}

void cMedalTotalsScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    for (int32_t i = 0; i < MEDAL_COUNT; ++i) {
        const cMedalTotalPlace& place = MEDAL_TOTAL_PLACES[i];
        VRDX::PTexture* texture = mpResources != nullptr ? mpResources->GetTexture(MEDAL_TOTAL_ROWS[i]) : nullptr;
        mMedals[i].Create(PVector4(place.medalX->GetFloat(), place.medalY->GetFloat(), 0.0f, 0.0f),
                          PVector4(MEDAL_SIZE, MEDAL_SIZE, 0.0f, 0.0f), texture, 1, 1, 0);
        mBuffers[i][0] = 0;
        mCounts[i].Create(place.textX->GetFloat(), place.textY->GetFloat(), mBuffers[i], &gTextStyleFigure,
                          cUIText::ALIGN_CENTRE, 0.0f, false, false);
        (void)AddElement(&mMedals[i]);
        (void)AddElement(&mCounts[i]);
    }
    Show(ITEM_LEVELS);
}

void cMedalTotalsScreen::Show(int32_t item) {
    for (int32_t i = 0; i < MEDAL_COUNT; ++i) {
        // Starts from all visible, so moving off the tutorials row brings back what that row hid.
        mMedals[i].SetVisible(true);
        mCounts[i].SetVisible(true);
    }
    if (item == ITEM_TUTORIALS) {
        for (int32_t i = 0; i < MEDAL_COUNT; ++i) {
            mMedals[i].SetVisible(false);
            mCounts[i].SetVisible(false);
        }
    } else if (item == ITEM_LEVELS || item == ITEM_CHALLENGES) {
        const cProfile* profile = FrontEndReach::Profile(mpOwner);
        const int32_t outOf = item == ITEM_LEVELS ? LEVEL_OUT_OF : CHALLENGE_OUT_OF;
        int32_t counts[MEDAL_COUNT] = {};
        for (int32_t i = 0; i < MEDAL_COUNT; ++i) {
            // Ranks are counted from 1 in the profile and from 0 here: bronze, index 0, asks for
            // rank 1 and the developers' medal, index 3, for rank 4.
            counts[i] = profile != nullptr ? profile->CountMedals(item, i + 1) : 0;
            FormatMedalTotal(mBuffers[i], counts[i], outOf);
        }
        // Also true without a profile, since every count is then 0.
        const bool centred = counts[DEV] == 0;
        mMedals[DEV].SetVisible(!centred);
        mCounts[DEV].SetVisible(!centred);
        const cMedalTotalPlace& gold = MEDAL_TOTAL_PLACES[GOLD];
        if (centred) {
            mMedals[GOLD].SetPositionPixels(
                PVector4(tweak::kfTotalGoldMedalCPosX.GetFloat(), tweak::kfTotalGoldMedalCPosY.GetFloat(), 0.0f, 0.0f));
            mCounts[GOLD].SetPositionPixels(tweak::kfTotalGoldTextCPosX.GetFloat(),
                                            tweak::kfTotalGoldTextCPosY.GetFloat());
        } else {
            // The panel lives on between calls, so gold has to be moved back explicitly after a
            // row that centred it.
            mMedals[GOLD].SetPositionPixels(PVector4(gold.medalX->GetFloat(), gold.medalY->GetFloat(), 0.0f, 0.0f));
            mCounts[GOLD].SetPositionPixels(gold.textX->GetFloat(), gold.textY->GetFloat());
        }
    }
    for (int32_t i = 0; i < MEDAL_COUNT; ++i) {
        mCounts[i].SetText(mBuffers[i]);
    }
}

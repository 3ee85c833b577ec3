/*
 * Start-up resolves a fixed table of text and icon numbers into ready pointers, and a ring then
 * carries notice numbers from the code that raises them to the page that shows them. Pop answers a
 * row of the resolved table and looks nothing up, so InitUnlockNotices has to run first. Equal
 * read and write indices mean either an empty or a full ring, and only the count tells which.
 */
#include "game/ui/cUnlockNoticeQueue.h"

#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"

// Medals 0 to 3; the level modes each first completion opens (timed, defence, survival) and the challenges;
// then the rewards: colour filters, music tracks, art and biographies.
const cUnlockNoticeQueue::cNoticeRow cUnlockNoticeQueue::NOTICES[NOTICE_COUNT] = {
    {2, 0},   {196, 1}, {599, 2}, {214, 3}, {612, 6}, {493, 4}, {271, 5},  {675, 6},  {80, 4},   {693, 5},
    {313, 6}, {464, 4}, {743, 5}, {122, 6}, {206, 4}, {368, 5}, {328, 6},  {399, 4},  {959, 5},  {391, 6},
    {673, 4}, {523, 5}, {873, 7}, {466, 7}, {16, 7},  {557, 7}, {853, 7},  {431, 7},  {44, 7},   {591, 7},
    {882, 7}, {21, 7},  {306, 8}, {586, 8}, {698, 8}, {97, 8},  {209, 8},  {950, 11}, {299, 11}, {904, 9},
    {650, 9}, {414, 9}, {75, 9},  {149, 9}, {618, 9}, {90, 9},  {680, 10},
};

const char* const cUnlockNoticeQueue::ICON_FILES[ICON_COUNT] = {
    "medal_bronze.dds", "medal_silver.dds",  "medal_gold.dds",     "medal_dev.dds",
    "alarm_clock.dds",  "unlock_defend.dds", "unlock_survive.dds", "unlock_challenge.dds",
    "goggles.dds",      "zombie_artist.dds", "ID_card.dds",        "Grammophone.dds",
};

namespace {

// The reference each shared icon loads into: the medals from the medal icon table the front-end images fill,
// the others from the front-end images' second part.
const cTextureRef* NoticeIcon(const cUIResources& resources, int32_t icon) {
    // Medal icons are fetched by index; the others are matched by file name among the second-part
    // rows, and a name found in no such row gives a null icon.
    if (icon < cUIResources::MEDAL_COUNT) {
        return &resources.GetMedalIcon(icon);
    }
    for (int32_t row = 0; row < UI_IMAGE_COUNT; ++row) {
        if (UI_IMAGES[row].list == UI_LIST_FRONT_END_REST &&
            UIImageSameName(UI_IMAGES[row].file, cUnlockNoticeQueue::ICON_FILES[icon])) {
            return resources.GetReference(row);
        }
    }
    return nullptr;
}

} // namespace

void cUnlockNoticeQueue::InitUnlockNotices(cTkStringTable* strings, const cUIResources* resources) {
    mRead = mWrite = mCount = 0;
    for (int32_t i = 0; i < NOTICE_COUNT; ++i) {
        const char16_t* text = strings != nullptr ? strings->GetString(NOTICES[i].text) : nullptr;
        mTable[i].text = text != nullptr ? text : u"";
        mTable[i].icon = resources != nullptr ? NoticeIcon(*resources, NOTICES[i].icon) : nullptr;
    }
}

bool cUnlockNoticeQueue::Push(int32_t notice) {
    // A full ring refuses the new notice rather than overwriting the oldest. Duplicates are
    // accepted.
    if (mCount >= RING_SIZE || notice < 0 || notice >= NOTICE_COUNT) {
        return false;
    }
    mRing[mWrite] = notice;
    // From slot 9 the index wraps to (9 + 1) % 10 = 0.
    mWrite = (mWrite + 1) % RING_SIZE;
    ++mCount;
    return true;
}

const cUnlockNotice* cUnlockNoticeQueue::Pop() {
    if (mCount < 1) {
        return nullptr;
    }
    const int32_t notice = mRing[mRead];
    mRead = (mRead + 1) % RING_SIZE;
    --mCount;
    // The pointer is into the table, not the ring, so later pushes and pops leave it valid.
    return &mTable[notice];
}

void cUnlockNoticeQueue::Clear() {
    mRead = mWrite = mCount = 0;
    for (int32_t& slot : mRing) {
        slot = 0;
    }
}

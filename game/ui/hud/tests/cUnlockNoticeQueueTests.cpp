#include <gtest/gtest.h>

#include <string>

#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUserInterface.h"
#include "game/ui/cUnlockNoticeQueue.h"
#include "tools/content/StringTables.h"

namespace {

// Ten notices fill the ring and the eleventh is refused; popping one makes room for one more. Pops come out
// in the order pushed, and an empty ring pops none.
TEST(cUnlockNoticeQueueTest, TheRingHoldsTenAndRefusesTheEleventh) {
    cUnlockNoticeQueue queue;
    queue.InitUnlockNotices(nullptr, nullptr);
    EXPECT_EQ(queue.Pop(), nullptr);
    for (int32_t i = 0; i < cUnlockNoticeQueue::RING_SIZE; ++i) {
        EXPECT_TRUE(queue.Push(i + 3));
    }
    EXPECT_FALSE(queue.Push(40));
    EXPECT_EQ(queue.GetCount(), 10);
    EXPECT_EQ(queue.Pop(), &queue.GetNotice(3));
    EXPECT_TRUE(queue.Push(40));
    EXPECT_FALSE(queue.Push(41));
    for (int32_t i = 1; i < cUnlockNoticeQueue::RING_SIZE; ++i) {
        EXPECT_EQ(queue.Pop(), &queue.GetNotice(i + 3));
    }
    EXPECT_EQ(queue.Pop(), &queue.GetNotice(40));
    EXPECT_EQ(queue.Pop(), nullptr);
}

// After ten pushes and pops the next push uses slot 0 again; Clear empties the ring and its slots.
TEST(cUnlockNoticeQueueTest, TheRingWrapsToSlotZero) {
    cUnlockNoticeQueue queue;
    queue.InitUnlockNotices(nullptr, nullptr);
    for (int32_t i = 0; i < cUnlockNoticeQueue::RING_SIZE; ++i) {
        ASSERT_TRUE(queue.Push(1));
        ASSERT_NE(queue.Pop(), nullptr);
    }
    EXPECT_EQ(queue.GetWriteIndex(), 0);
    EXPECT_EQ(queue.GetReadIndex(), 0);
    ASSERT_TRUE(queue.Push(46));
    EXPECT_EQ(queue.GetSlot(0), 46);
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.GetSlot(0), 0);
    EXPECT_EQ(queue.Pop(), nullptr);
}

// A notice number outside the table is refused: popping it would read past the table.
TEST(cUnlockNoticeQueueTest, ANumberOutsideTheTableIsRefused) {
    cUnlockNoticeQueue queue;
    queue.InitUnlockNotices(nullptr, nullptr);
    for (int32_t notice : {-1, 47, 1000}) {
        EXPECT_FALSE(queue.Push(notice)) << notice;
    }
    EXPECT_EQ(queue.GetCount(), 0);
}

// The table's icons are the shared references: the medal icons for 0 to 3, the front-end images for the rest.
TEST(cUnlockNoticeQueueTest, TheTableTakesTheSharedIcons) {
    cUIResources resources;
    cUnlockNoticeQueue queue;
    queue.InitUnlockNotices(nullptr, &resources);
    EXPECT_EQ(queue.GetNotice(0).icon, &resources.GetMedalIcon(0));
    EXPECT_EQ(queue.GetNotice(3).icon, &resources.GetMedalIcon(3));
    for (int32_t notice = 0; notice < cUnlockNoticeQueue::NOTICE_COUNT; ++notice) {
        EXPECT_NE(queue.GetNotice(notice).icon, nullptr) << notice;
        EXPECT_EQ(std::u16string(queue.GetNotice(notice).text), u"");
    }
    const int32_t clock = UIImageRow("alarm_clock.dds");
    ASSERT_GE(clock, 0);
    EXPECT_EQ(UI_IMAGES[clock].list, UI_LIST_FRONT_END_REST);
    EXPECT_EQ(queue.GetNotice(5).icon, resources.GetReference(clock));
    EXPECT_EQ(queue.GetNotice(46).icon, resources.GetReference(UIImageRow("ID_card.dds")));
}

// The user interface's HUD role answers with the queue: ten waiting notices, then a refusal.
TEST(cUnlockNoticeQueueTest, TheHudRoleAnswersWithTheQueue) {
    cUserInterface ui;
    ui.GetHud().InitUnlockNotices();
    for (int32_t i = 0; i < cUnlockNoticeQueue::RING_SIZE; ++i) {
        EXPECT_TRUE(ui.GetHud().PushUnlockNotice(i));
    }
    EXPECT_FALSE(ui.GetHud().PushUnlockNotice(10));
    EXPECT_EQ(ui.GetHud().GetUnlockNotices().GetCount(), 10);
}

// The demo words: every notice text and every word the score panel shows exists, under 64 units, and no
// number is worded twice.
TEST(cUnlockNoticeQueueTest, TheDemoStringsWordEveryNoticeAndScoreLabel) {
    using VRDX::Tools::StringTables;
    EXPECT_EQ(StringTables::doubleNumbers(), std::vector<uint32_t>{});
    std::vector<uint32_t> numbers = {8, 32, 332, 609, 730, 880, 458, 213};
    for (const cUnlockNoticeQueue::cNoticeRow& row : cUnlockNoticeQueue::NOTICES) {
        numbers.push_back(row.text);
    }
    for (uint32_t number : numbers) {
        const std::u16string english = StringTables::text(0, number);
        EXPECT_FALSE(english.empty()) << number;
        EXPECT_LT(english.size(), 64u) << number;
        EXPECT_NE(english.rfind(u"Text", 0), 0u) << number << " is still a placeholder";
    }
}

} // namespace

#include <array>
#include <string>

#include "game/ui/frontend/cMedalTotalsScreen.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

namespace {

class MedalTotals : public SelectionFixture {
protected:
    MedalTotals() {
        screen.Reset();
        screen.Init(&owner, 0);
    }

    std::array<std::u16string, 4> Counts() const {
        return {Words(screen.GetCount(0)), Words(screen.GetCount(1)), Words(screen.GetCount(2)),
                Words(screen.GetCount(3))};
    }
    // The eight elements' visible flags: medals then counts.
    std::string Visible() const {
        std::string flags;
        for (int32_t i = 0; i < 4; ++i) {
            flags += screen.GetMedal(i).IsVisible() ? '1' : '0';
        }
        for (int32_t i = 0; i < 4; ++i) {
            flags += screen.GetCount(i).IsVisible() ? '1' : '0';
        }
        return flags;
    }
    // Where gold's count stands.
    float GoldTextX() const { return screen.GetCount(cMedalTotalsScreen::GOLD).GetX(); }
    float GoldTextY() const { return screen.GetCount(cMedalTotalsScreen::GOLD).GetY(); }
    // Gold's medal centre (the image keeps its top-left corner).
    float GoldMedalX() const {
        const cUIImage& gold = screen.GetMedal(cMedalTotalsScreen::GOLD);
        return gold.GetPositionPixels().x + gold.GetWidth() * 0.5f;
    }

    cMedalTotalsScreen screen;
};

// A new record on the levels entry: 0 / 24 for bronze, silver and gold, gold centred, dev hidden; the figure
// style, centred, at the table's places.
TEST_F(MedalTotals, ANewRecordShowsNoneOutOfTwentyFourWithGoldCentred) {
    EXPECT_EQ(Counts()[0], u"0 / 24");
    EXPECT_EQ(Counts()[1], u"0 / 24");
    EXPECT_EQ(Counts()[2], u"0 / 24");
    EXPECT_EQ(Visible(), "11101110");
    EXPECT_FLOAT_EQ(GoldTextX(), 320.0f);
    EXPECT_FLOAT_EQ(GoldTextY(), 380.0f);
    EXPECT_FLOAT_EQ(GoldMedalX(), 320.0f);
    EXPECT_FLOAT_EQ(screen.GetCount(0).GetX(), 240.0f);
    EXPECT_FLOAT_EQ(screen.GetCount(1).GetX(), 400.0f);
    EXPECT_FLOAT_EQ(screen.GetCount(0).GetY(), 300.0f);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(StyleName(screen.GetCount(i).GetStyle()), "figure") << i;
        EXPECT_EQ(screen.GetCount(i).GetAlignment(), cUIText::ALIGN_CENTRE) << i;
        EXPECT_FLOAT_EQ(screen.GetMedal(i).GetWidth(), 64.0f) << i;
    }
}

// Counts are taken over all 48 level and all 22 challenge entries (a medal counts for its rank and those below),
// the denominators stay 24 and 10; a developers' medal anywhere shows dev and puts gold back in its place.
TEST_F(MedalTotals, CountsEveryEntryAndADevMedalShowsDev) {
    profile.SetLevelMedal(0, 1);
    profile.SetLevelMedal(23, 3);
    profile.SetLevelMedal(47, 4);               // past the 24 the menu offers: still counted
    for (int32_t level = 24; level < 46; ++level) {
        profile.SetLevelMedal(level, 2);        // more silvers than the denominator
    }
    profile.SetChallengeMedal(0, 2);
    profile.SetChallengeMedal(21, 3);

    const struct {
        int32_t item;
        std::array<std::u16string, 4> counts;
        const char* visible;
        float goldX;
    } rows[] = {
        {0, {u"25 / 24", u"24 / 24", u"2 / 24", u"1 / 24"}, "11111111", 240.0f},
        {1, {u"2 / 10", u"2 / 10", u"1 / 10", u"0 / 10"}, "11101110", 320.0f},
        {2, {u"2 / 10", u"2 / 10", u"1 / 10", u"0 / 10"}, "00000000", 320.0f},
        // Another item shows everything and keeps the counts (and gold) as they stand.
        {7, {u"2 / 10", u"2 / 10", u"1 / 10", u"0 / 10"}, "11111111", 320.0f},
        {0, {u"25 / 24", u"24 / 24", u"2 / 24", u"1 / 24"}, "11111111", 240.0f},
        {-1, {u"25 / 24", u"24 / 24", u"2 / 24", u"1 / 24"}, "11111111", 240.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        screen.Show(row.item);
        EXPECT_EQ(Counts(), row.counts);
        EXPECT_EQ(Visible(), row.visible);
        EXPECT_FLOAT_EQ(GoldTextX(), row.goldX);
        EXPECT_FLOAT_EQ(GoldMedalX(), row.goldX);
    }
    // The record was only read.
    EXPECT_EQ(profile.GetLevelMedal(47), 4);
}

} // namespace

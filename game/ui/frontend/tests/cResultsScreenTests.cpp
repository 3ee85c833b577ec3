// The results page over the recording owner and a progress record: what it reads at the level's start and at game
// over, the count-up frame by frame with its ticks and medals, the bars and the capture on leaving.

#include <array>
#include <string>
#include <vector>

#include "game/ui/frontend/cResultsScreen.h"
#include "game/ui/frontend/tests/ResultsFixture.h"

namespace {

// dt of a quarter second: exact in binary, so the 2 s delay ends after 8 frames and the rows reach their ends 20
// frames into the count.
constexpr float QUARTER = 0.25f;
constexpr int DELAY_FRAMES = 8;

class Results : public EndPageFixture {
protected:
    Results() { settings.levelKind = LEVEL_KIND_NORMAL; }

    // The level's start; made: the page's elements made at once (showing the start figures), as if it were
    // prepared right away.
    void Start(bool made = true) {
        page.Reset();
        page.Init(&owner, 0);
        if (made) {
            page.MakeElements();
        }
    }
    // Game over after the level, as the HUD screen does: Prepare and the waves.
    void End(int32_t waves = 0) {
        page.SetVisible(true);
        page.PrepareAtGameOver(waves, false);
        EXPECT_EQ(page.GetWavesTarget(), waves);
        pageSounds.Clear();
    }
    static std::u16string Shown(const cUIText& text) { return Words(text); }
    static std::string Colour(const cUIBar& bar, int32_t which) {
        const cUIBar::cColour& c = bar.GetColour(which);
        return std::to_string((int)(c.v[0] * 255.0f + 0.5f)) + "," + std::to_string((int)(c.v[1] * 255.0f + 0.5f)) +
               "," + std::to_string((int)(c.v[2] * 255.0f + 0.5f));
    }

    cResultsScreen page;
};

// At the level's start: the combo rows read the combo counters by weapon index (the combos keep them by kind, weapon
// index + 1) in the order 0, 1, 2, 4, 5, 7, 6, 3; the kind rows read kill counters 0 to 9; the kill total lifetime
// counter 0; the level medal comes from the level table (kind 0) or the challenge table (kind 1); each row starts at
// the rank its start value reaches, a row at developer with its bar hidden and developer stars.
TEST_F(Results, TheLevelStartReadsTheCountersByWeaponIndexAndRanksTheRows) {
    // Combo kind k holds 1000 + k; kind 0 (any kill) is not a weapon's.
    for (int kind = 0; kind < 9; ++kind) {
        SetComboCount(kind, 1000 + kind);
    }
    for (int kind = 0; kind < 10; ++kind) {
        SetKindKills(kind, kind * 12);          // 0, 12, 24, ... 108
    }
    SetKillTotal(4321);
    profile.SetLevelMedal(5, 2);
    profile.SetChallengeMedal(5, 3);
    context.levelNumber = 5;
    Start();
    const uint32_t weapons[8] = {0, 1, 2, 4, 5, 7, 6, 3};
    for (int32_t i = 0; i < cResultsScreen::COMBO_ROWS; ++i) {
        EXPECT_EQ(page.GetComboRow(i).start, 1001u + weapons[i]) << i;
        EXPECT_EQ(page.GetComboRow(i).current, page.GetComboRow(i).start) << i;
        EXPECT_EQ(page.GetComboRow(i).rank, 4) << i;   // past kiComboDev (100)
    }
    // Kind thresholds 10, 30, 50, 100: ranks by start.
    const int32_t kindRanks[10] = {0, 1, 1, 2, 2, 3, 3, 3, 3, 4};
    for (int32_t k = 0; k < cResultsScreen::KIND_ROWS; ++k) {
        EXPECT_EQ(page.GetKindRow(k).start, (uint32_t)(k * 12)) << k;
        EXPECT_EQ(page.GetKindRow(k).rank, kindRanks[k]) << k;
        const cResultsScreen::cRow& row = page.GetKindRow(k);
        EXPECT_EQ(row.bar.IsVisible(), kindRanks[k] < 4) << k;
        EXPECT_EQ(row.nextStars.IsVisible(), kindRanks[k] < 4) << k;
        EXPECT_EQ(row.wonStars.IsVisible(), kindRanks[k] >= 1) << k;
    }
    EXPECT_EQ(page.GetKillsShown(), 4321u);
    EXPECT_EQ(Shown(page.GetKillsFigure()), u"4,321");
    EXPECT_EQ(page.GetWavesShown(), 0);
    EXPECT_EQ(page.GetLevelMedal(), 2);
    EXPECT_EQ(Shown(page.GetTitle()), Word(192));
    EXPECT_FLOAT_EQ(page.GetPositionPixels().x, 640.0f);

    settings.levelKind = LEVEL_KIND_CHALLENGE;
    Start();
    EXPECT_EQ(page.GetLevelMedal(), 3);
    // A tutorial leaves the rank as it was.
    settings.levelKind = LEVEL_KIND_TUTORIAL;
    profile.SetChallengeMedal(5, 1);
    Start();
    EXPECT_EQ(page.GetLevelMedal(), 3);
}

// The elements are made when the page is first prepared, not at the level's start (a level left before its end
// never shows them): the page then shows, from its first count frame on, what a page made at the start shows.
TEST_F(Results, AtTheFirstPreparationThePageMakesItsElementsAndShowsWhatOneMadeAtTheStartShows) {
    SetComboCount(1, 40);
    SetKindKills(2, 25);
    SetKillTotal(300);
    SetScoreThresholds(1000, 2000, 3000, 4000);
    SetScore(0, 2500);
    const auto shown = [this]() {
        std::vector<std::string> lines;
        const auto words = [](const cUIText& text) {
            const std::u16string units = Shown(text);
            return std::string(units.begin(), units.end());   // digits and commas
        };
        lines.push_back(words(page.GetKillsFigure()) + " " + words(page.GetWavesFigure()) + " " +
                        words(page.GetScoreFigure()) + " " + words(page.GetBestFigure()) + " " +
                        std::to_string(page.GetScoreBar().GetFill()) + " " +
                        Colour(page.GetScoreBar(), cUIBar::FILL_START));
        for (int32_t i = 0; i < cResultsScreen::COMBO_ROWS + cResultsScreen::KIND_ROWS; ++i) {
            const cResultsScreen::cRow& row = i < cResultsScreen::COMBO_ROWS
                                                  ? page.GetComboRow(i)
                                                  : page.GetKindRow(i - cResultsScreen::COMBO_ROWS);
            lines.push_back(words(row.count) + " " + std::to_string(row.bar.IsVisible()) +
                            std::to_string(row.wonStars.IsVisible()) + std::to_string(row.nextStars.IsVisible()) +
                            " " + std::to_string(row.bar.GetFill()) + " " + Colour(row.bar, cUIBar::FILL_START));
        }
        for (int32_t i = 0; i < page.GetLevelMedalsShown(); ++i) {
            lines.push_back(std::to_string((uintptr_t)page.GetLevelMedalImage(i).GetTexture()));
        }
        return lines;
    };
    std::vector<std::string> frames[2];
    for (bool made : {false, true}) {
        Start(made);
        EXPECT_EQ(page.AreElementsMade(), made);
        SetComboCount(1, 70);                   // the level's kills
        SetKindKills(2, 55);
        SetKillTotal(360);
        End(12);
        EXPECT_TRUE(page.AreElementsMade());
        for (int frame = 0; frame < DELAY_FRAMES + 24; ++frame) {
            for (const std::string& line : shown()) {
                frames[made].push_back(line);
            }
            Run(page, 1, QUARTER);
        }
        SetComboCount(1, 40);
        SetKindKills(2, 25);
        SetKillTotal(300);
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(frames[0][0].substr(0, 4), "300 ");  // the kill total from its start value
}

// The layout: texts at their anchors in their styles and alignments, the rows' icons and stars centred down their
// columns, the bars at their tops; the prompt alone carries icons.
TEST_F(Results, TheLayoutStandsWhereTheTableSays) {
    Start();
    const float underLabels = 253.333f + gTextStyleLabel.GetSize() + 3.0f;
    const float halfFigure = gTextStyleFigure.GetSize() * 0.5f;
    const struct {
        const cUIText* text;
        float x, y;
        int32_t align;
        const char* style;
    } texts[] = {
        {&page.GetTitle(), 320.0f, 30.0f, cUIText::ALIGN_CENTRE, "other"},
        {&page.GetPrompt(), 320.0f, 440.0f, cUIText::ALIGN_CENTRE, "prompt"},
        {&page.GetScoreFigure(), 320.0f, 152.889f, cUIText::ALIGN_CENTRE, "menu"},
        {&page.GetBestFigure(), 320.0f, 210.667f, cUIText::ALIGN_CENTRE, "menu"},
        // The kills and waves figures right under their labels' line (at 253.333), as large as the score's.
        {&page.GetKillsFigure(), 300.0f, underLabels, cUIText::ALIGN_RIGHT, "menu"},
        {&page.GetWavesFigure(), 340.0f, underLabels, cUIText::ALIGN_LEFT, "menu"},
        // Each row's figure centred in the stretch of its bar between its icon and its stars, on its line.
        {&page.GetComboRow(7).count, 125.0f, 115.556f + 7 * 42.222f - halfFigure, cUIText::ALIGN_CENTRE, "figure"},
        {&page.GetKindRow(9).count, 491.667f, 113.333f + 9 * 33.333f - halfFigure, cUIText::ALIGN_CENTRE, "figure"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.y);
        EXPECT_NEAR(t.text->GetX(), t.x, 0.01f);
        EXPECT_NEAR(t.text->GetY(), t.y, 0.01f);
        EXPECT_EQ(t.text->GetAlignment(), t.align);
        EXPECT_STREQ(StyleName(t.text->GetStyle()), t.style);
    }
    EXPECT_EQ(page.GetTitle().GetStyle(), &gTextStyleTitle);
    const auto centreX = [](const cUIImage& image) { return image.GetPositionPixels().x + image.GetWidth() * 0.5f; };
    const auto centreY = [](const cUIImage& image) { return image.GetPositionPixels().y + image.GetHeight() * 0.5f; };
    const cResultsScreen::cRow& combo = page.GetComboRow(7);
    EXPECT_NEAR(centreX(combo.icon), 91.333f, 0.01f);
    EXPECT_NEAR(centreY(combo.icon), 115.556f + 7 * 42.222f, 0.01f);
    EXPECT_NEAR(centreX(combo.nextStars), 166.667f, 0.01f);
    EXPECT_FLOAT_EQ(combo.wonStars.GetHeight(), 48.0f);
    EXPECT_NEAR(combo.bar.GetBarY(), 108.444f + 7 * 42.222f, 0.01f);
    EXPECT_FLOAT_EQ(combo.bar.GetHeight(), 17.778f);
    const cResultsScreen::cRow& kind = page.GetKindRow(9);
    EXPECT_NEAR(centreX(kind.icon), 458.0f, 0.01f);
    EXPECT_NEAR(centreY(kind.icon), 113.333f + 9 * 33.333f, 0.01f);
    EXPECT_NEAR(centreX(kind.nextStars), 533.333f, 0.01f);
    EXPECT_FLOAT_EQ(kind.icon.GetHeight(), 24.0f);
    EXPECT_NEAR(kind.bar.GetBarX(), 458.0f, 0.01f);
    EXPECT_FLOAT_EQ(kind.bar.GetWidth(), 75.333f);
    EXPECT_EQ(kind.bar.GetFillMode(), 0);
    EXPECT_EQ(kind.bar.GetGradientMode(), 1);
    const float medalX[4] = {222.0f, 276.667f, 333.333f, 396.0f};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(centreX(page.GetLevelMedalImage(i)), medalX[i], 0.01f) << i;
        EXPECT_NEAR(centreY(page.GetLevelMedalImage(i)), 355.556f, 0.01f) << i;
    }
    EXPECT_NEAR(page.GetScoreBar().GetBarX(), 220.0f, 0.01f);
    EXPECT_FLOAT_EQ(page.GetScoreBar().GetWidth(), 176.667f);
}

// Game over: the final score is player one's; the best score the stored one of the kind of play (single-player
// level at the difficulty, challenge, co-operative level at the difficulty; versus keeps the last); the best figure
// never shows less than the final score; the score figure starts from 0.
TEST_F(Results, PrepareTakesTheFinalScoreAndTheBestOfTheKindOfPlay) {
    context.levelNumber = 3;
    context.difficulty = DIFFICULTY_EXTREME;
    profile.SetLevelScore(3, 7000, DIFFICULTY_EXTREME);
    profile.SetLevelScore(3, 1, DIFFICULTY_NORMAL);
    profile.SetChallengeScore(3, 9000);
    profile.SetLevelScoreB(3, 3000, DIFFICULTY_EXTREME);
    SetScore(0, 5000);
    const struct {
        int32_t players;
        int32_t kind;
        uint64_t best;
        const char16_t* bestFigure;
    } rows[] = {
        {PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, 7000, u"7,000"},
        {PLAYERS_MODE_ONE, LEVEL_KIND_CHALLENGE, 9000, u"9,000"},
        {PLAYERS_MODE_COOP, LEVEL_KIND_NORMAL, 3000, u"5,000"},
        {PLAYERS_MODE_VERSUS, LEVEL_KIND_NORMAL, 3000, u"5,000"},    // left as it was
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.players * 10 + row.kind);
        settings.playersMode = row.players;
        settings.levelKind = row.kind;
        Start();
        End();
        EXPECT_EQ(page.GetFinalScore(), 5000u);
        EXPECT_EQ(page.GetBestScore(), row.best);
        EXPECT_EQ(Shown(page.GetBestFigure()), row.bestFigure);
        EXPECT_EQ(Shown(page.GetScoreFigure()), u"0");
        EXPECT_TRUE(page.IsCounting());
    }
    // Without player one the final score is 0.
    roles.roster.players[0].live = false;
    settings.playersMode = PLAYERS_MODE_ONE;
    Start();
    End();
    EXPECT_EQ(page.GetFinalScore(), 0u);
}

// The count-up frame by frame: 2 s of nothing, then the kill total at 100 a second, the waves at 50, the rows to their
// ends over 5 s and the score at a million a second, one tick a moving figure a frame (none on the frame a figure
// arrives), each figure flashing while it moves; a level without kills or combos ticks only for the score.
TEST_F(Results, TheCountWaitsTwoSecondsThenTicksOncePerMovingFigurePerFrame) {
    const struct {
        const char* what;
        uint32_t kills;         // kills and the normal kind's kills in the level
        int32_t waves;
        uint64_t score;
        const char* sounds;     // frames counted from the first after the delay
    } rows[] = {
        {"nothing", 0, 0, 0, ""},
        {"score only", 0, 0, 600000, "1:GameOverTickx1 2:GameOverTickx1"},
        // Kills 30 (25 after one frame), waves 20 (12), one kind row over 20 frames, the score 600,000.
        {"everything", 30, 20, 600000,
         "1:GameOverTickx4 2:GameOverTickx2 3:GameOverTickx1 4:GameOverTickx1 5:GameOverTickx1 6:GameOverTickx1 "
         "7:GameOverTickx1 8:GameOverTickx1 9:GameOverTickx1 10:GameOverTickx1 11:GameOverTickx1 "
         "12:GameOverTickx1 13:GameOverTickx1 14:GameOverTickx1 15:GameOverTickx1 16:GameOverTickx1 "
         "17:GameOverTickx1 18:GameOverTickx1 19:GameOverTickx1"},
    };
    SetScoreThresholds(10000000, 20000000, 30000000, 40000000);   // no score medal
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SetKillTotal(100);
        SetKindKills(0, 0);
        SetScore(0, row.score);
        Start();
        SetKillTotal(100 + row.kills);
        SetKindKills(0, (int32_t)row.kills > 9 ? 9 : (int32_t)row.kills);   // below bronze: no medal
        End(row.waves);
        Run(page, DELAY_FRAMES - 1, QUARTER);
        EXPECT_EQ(page.GetScoreShown(), 0u);
        EXPECT_EQ(page.GetCountTime(), 0.0f);
        pageSounds.Clear();
        Run(page, 25, QUARTER);
        EXPECT_EQ(pageSounds.Summary(), row.sounds);
        EXPECT_FALSE(page.IsCounting());
        EXPECT_EQ(page.GetKillsShown(), 100u + row.kills);
        EXPECT_EQ(page.GetWavesShown(), row.waves);
        EXPECT_EQ(page.GetScoreShown(), row.score);
        EXPECT_EQ(page.GetKindRow(0).current, page.GetKindRow(0).end);
        EXPECT_EQ(page.GetKindRow(0).rank, 0);
    }
    // The last case's figures as shown, and the flashes they started.
    EXPECT_EQ(Shown(page.GetKillsFigure()), u"130");
    EXPECT_EQ(Shown(page.GetWavesFigure()), u"20");
    EXPECT_EQ(Shown(page.GetScoreFigure()), u"600,000");
}

// A row follows start + count time / 5 x (end - start), truncated, every counting frame; its medals come in the
// order reached, one a frame with "MedalUnlock", and its bar goes on filling from the interpolation (no reset), in
// the colours of the rank held, towards the next threshold, with the won and next stars of that rank.
TEST_F(Results, RowsInterpolateRaiseTheirMedalsAndKeepFilling) {
    // The lawnmower (weapon 4, combo kind 5) shows in row 3: 15 to 45 combos, thresholds 20, 40, 70, 100.
    SetComboCount(5, 15);
    Start();
    SetComboCount(5, 45);
    End();
    Run(page, DELAY_FRAMES - 1, QUARTER);
    pageSounds.Clear();
    const cResultsScreen::cRow& row = page.GetComboRow(3);
    EXPECT_EQ(Colour(row.bar, cUIBar::FILL_START), "103,38,0");
    EXPECT_FLOAT_EQ(row.bar.GetFill(), 15.0f / 20.0f);
    std::vector<int32_t> ranks;
    for (int frame = 0; frame < 21; ++frame) {
        Run(page, 1, QUARTER);
        ranks.push_back(row.rank);
        const double expected = 15.0 + (double)(frame + 1) * 0.25 / 5.0 * 30.0;
        EXPECT_EQ(row.current, frame < 19 ? (uint32_t)expected : 45u) << frame;
    }
    // 20 at frame 4 (count time 1.0: 21), 40 at frame 14 (3.5: 36, 3.75: 37.5, ... 4.25: 40.5 at frame 17).
    EXPECT_EQ(pageSounds.FramesOf("MedalUnlock"), (std::vector<int>{4, 17}));
    EXPECT_EQ(ranks.back(), 2);
    // Silver held: the gold colours, the fill towards 70 from the value shown (no reset after the medal).
    EXPECT_EQ(Colour(row.bar, cUIBar::FILL_START), "255,91,6");
    EXPECT_EQ(Colour(row.bar, cUIBar::FILL_END), "255,202,71");
    EXPECT_FLOAT_EQ(row.bar.GetFill(), 45.0f / 70.0f);
    EXPECT_TRUE(row.wonStars.IsVisible());
    EXPECT_TRUE(row.nextStars.IsVisible());
    // The row's figure reads its count.
    EXPECT_EQ(Shown(row.count), u"45");
    // The rows beside it did not move.
    EXPECT_EQ(page.GetComboRow(2).rank, 0);
    EXPECT_EQ(page.GetComboRow(4).current, 0u);
    EXPECT_EQ(Shown(page.GetComboRow(4).count), u"0");
}

// Every rank's bar colours, from the table of the rank held: 3 and 4 share the blue; a developer row hides its bar.
TEST_F(Results, BarColoursFollowTheRankHeld) {
    const struct {
        int32_t kills;
        int32_t rank;
        const char* start;
        const char* end;
    } rows[] = {
        {0, 0, "103,38,0", "190,125,0"},
        {10, 1, "90,90,90", "222,222,222"},
        {30, 2, "255,91,6", "255,202,71"},
        {50, 3, "2,75,142", "137,198,253"},
    };
    for (int32_t k = 0; k < 4; ++k) {
        SetKindKills(k, rows[k].kills);
    }
    Start();
    for (int32_t k = 0; k < 4; ++k) {
        const cResultsScreen::cRow& row = page.GetKindRow(k);
        EXPECT_EQ(row.rank, rows[k].rank) << k;
        EXPECT_EQ(Colour(row.bar, cUIBar::FILL_START), rows[k].start) << k;
        EXPECT_EQ(Colour(row.bar, cUIBar::FILL_END), rows[k].end) << k;
    }
}

// The score medals, single player at normal difficulty with nothing stored: the score counts 0 to bronze
// ("MedalUnlock", back to 0), to silver (again), to gold (again), then on to the final score raising the developer's
// medal without a restart; the medal images turn won one by one; the bar takes the next medal's colours. A level held
// at gold counts straight through and can only raise the developer's.
TEST_F(Results, ScoreMedalsRestartTheCountForBronzeSilverAndGoldOnly) {
    SetScoreThresholds(1000000, 2000000, 3000000, 4000000);
    SetScore(0, 5000000);
    Start();
    EXPECT_EQ(page.GetLevelMedalsShown(), 4);
    End();
    Run(page, DELAY_FRAMES - 1, QUARTER);
    pageSounds.Clear();
    std::vector<int32_t> medals;                // the level medal after each frame, from frame 1
    for (int frame = 1; frame <= 60 && (frame == 1 || page.IsCounting()); ++frame) {
        Run(page, 1, QUARTER);
        medals.push_back(page.GetLevelMedal());
    }
    // 250,000 a frame: bronze on the 4th, silver 8 frames later, gold 12 later, the developer's 16 later, the final
    // score 4 after that.
    EXPECT_EQ(pageSounds.FramesOf("MedalUnlock"), (std::vector<int>{4, 12, 24, 40}));
    ASSERT_EQ(medals.size(), 44u);
    EXPECT_EQ(medals[2], 0);
    EXPECT_EQ(medals[3], 1);
    EXPECT_EQ(medals[11], 2);
    EXPECT_EQ(medals[23], 3);
    EXPECT_EQ(medals[39], 4);
    EXPECT_EQ(page.GetScoreShown(), 5000000u);
    EXPECT_EQ(Shown(page.GetScoreFigure()), u"5,000,000");
    EXPECT_FLOAT_EQ(page.GetScoreBar().GetFill(), 1.0f);
    EXPECT_EQ(Colour(page.GetScoreBar(), cUIBar::FILL_START), "2,75,142");

    // Held at gold: straight to 5,000,000 (20 frames), the developer's medal on the way at 4,000,000.
    profile.SetLevelMedal(0, 3);
    Start();
    End();
    Run(page, DELAY_FRAMES - 1, QUARTER);
    pageSounds.Clear();
    Run(page, 30, QUARTER);
    EXPECT_EQ(pageSounds.FramesOf("MedalUnlock"), (std::vector<int>{16}));
    EXPECT_EQ(page.GetScoreShown(), 5000000u);
}

// Casual: one bronze image in the middle; only bronze is raised (with its restart); the score bar is never
// refreshed. Co-operative play: no medal images, no score bar, no score medal; the rows still raise theirs.
TEST_F(Results, CasualRaisesBronzeAloneAndCooperativePlayNoScoreMedal) {
    SetScoreThresholds(1000000, 2000000, 3000000, 4000000);
    SetScore(0, 5000000);
    context.difficulty = DIFFICULTY_CASUAL;
    Start();
    ASSERT_EQ(page.GetLevelMedalsShown(), 1);
    const cUIImage& bronze = page.GetLevelMedalImage(0);
    EXPECT_FLOAT_EQ(bronze.GetPositionPixels().x + bronze.GetWidth() * 0.5f, 320.0f);
    End();
    Run(page, DELAY_FRAMES - 1, QUARTER);
    pageSounds.Clear();
    Run(page, 60, QUARTER);
    EXPECT_EQ(pageSounds.FramesOf("MedalUnlock"), (std::vector<int>{4}));
    EXPECT_EQ(page.GetLevelMedal(), 1);
    EXPECT_EQ(page.GetScoreShown(), 5000000u);
    EXPECT_EQ(page.GetScoreBar().GetFill(), 0.0f);
    EXPECT_EQ(Colour(page.GetScoreBar(), cUIBar::FILL_START), "0,0,0");

    context.difficulty = DIFFICULTY_NORMAL;
    settings.playersMode = PLAYERS_MODE_COOP;
    SetKindKills(2, 5);
    Start();
    SetKindKills(2, 12);
    EXPECT_EQ(page.GetLevelMedalsShown(), 0);
    EXPECT_FALSE(page.HasScoreBar());
    End();
    Run(page, DELAY_FRAMES - 1, QUARTER);
    pageSounds.Clear();
    Run(page, 60, QUARTER);
    EXPECT_EQ(page.GetLevelMedal(), 0);
    EXPECT_EQ(pageSounds.FramesOf("MedalUnlock").size(), 1u);   // the kind row's bronze
    EXPECT_EQ(page.GetKindRow(2).rank, 1);
    EXPECT_EQ(page.GetScoreShown(), 5000000u);
}

// A score of 0: no tick, no medal, "0". A medal reached by the count's last step still restarts it and the count
// goes on to the final score (it used to stop at 0 when nothing else moved). Thresholds are sign-extended: a negative
// one is never reached; one of 0 or less fills the bar (it used to divide by 0).
TEST_F(Results, EdgesOfTheScoreCount) {
    SetScoreThresholds(10000, 15000, 20000, 25000);
    SetScore(0, 0);
    Start();
    End();
    Run(page, 40, 0.1f);
    EXPECT_EQ(pageSounds.Summary(), "");
    EXPECT_EQ(Shown(page.GetScoreFigure()), u"0");
    EXPECT_EQ(page.GetLevelMedal(), 0);

    // 12,000 in one step of 0.1 s (100,000 a frame): bronze, back to 0, and on again to 12,000.
    SetScore(0, 12000);
    Start();
    End();
    Run(page, 25, 0.1f);
    EXPECT_EQ(page.GetLevelMedal(), 1);
    EXPECT_EQ(page.GetScoreShown(), 12000u);
    EXPECT_EQ(Shown(page.GetScoreFigure()), u"12,000");
    EXPECT_FALSE(page.IsCounting());
    EXPECT_EQ(pageSounds.FramesOf("MedalUnlock").size(), 1u);

    // Bronze at -1 (as unsigned 64 bits, never reached), silver at 0: the bar shows full at rank 0, silver is raised.
    SetScoreThresholds(-1, 0, 20000, 25000);
    Start();
    EXPECT_FLOAT_EQ(page.GetScoreBar().GetFill(), 1.0f);
    End();
    Run(page, 25, 0.1f);
    EXPECT_EQ(page.GetLevelMedal(), 2);
    EXPECT_FLOAT_EQ(page.GetScoreBar().GetFill(), 12000.0f / 20000.0f);

    // Bronze at 0: reached from the start, its bar full before the count.
    SetScoreThresholds(0, 15000, 20000, 25000);
    Start();
    EXPECT_FLOAT_EQ(page.GetScoreBar().GetFill(), 1.0f);

    // A negative combo threshold is never reached; the kind thresholds are copied sign-extended at Init.
    SetTweak(tweak::kiComboBronze, -5);
    SetTweak(tweak::kiZombieNormalBronze, -1);
    Start();
    EXPECT_EQ(page.GetKindThreshold(0, 0), ~0ull);
    EXPECT_EQ(page.GetComboRow(0).rank, 0);
    EXPECT_EQ(page.GetKindRow(0).rank, 0);
}

// Leaving: the slide's step; on the call on which it has finished (and only then) the capture of the next frame is
// asked for, once.
TEST_F(Results, TheSlideOutAsksForOneCapture) {
    Start();
    page.SetPositionPixels(VRDX::PVector4(0.0f, 0.0f, 0.0f, 0.0f));
    page.BeginTransitionOut();
    int steps = 0;
    while (page.IsTransitioningOut() && steps < 100) {
        const bool moving = page.TransitionOutStep(0.1f);
        EXPECT_EQ(moving, page.IsTransitioningOut());
        EXPECT_EQ(Captures(), moving ? 0 : 1);
        ++steps;
    }
    EXPECT_GT(steps, 1);
    EXPECT_EQ(Captures(), 1);
}

} // namespace

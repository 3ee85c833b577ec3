#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/core/popups/cPopupList.h"
#include "testing/PrintCapture.h"
#include "testing/game/cRecordingRoles.h"

namespace {

// A list with a recording text per entry, the recording user interface (a world point (x, y, z) lands
// at (x, z)) and a recording score owner, all logging to one call log.
struct Popups {
    Popups() : hud(log), owner(log) {
        list = std::make_unique<cPopupList>();
        for (int i = 0; i < cPopupList::COUNT; ++i) {
            list->GetEntry(i).BindText(&texts[i]);
        }
        list->BindHud(&hud);
        list->SetScoreOwner(&owner);
        list->Init();
    }
    int IndexOf(const cPopup* entry) { return (int)(entry - &list->GetEntry(0)); }
    cRecordingText& TextOf(const cPopup* entry) { return texts[IndexOf(entry)]; }
    std::vector<uint32_t> Active() {
        std::vector<uint32_t> indices(cPopupList::COUNT);
        indices.resize(list->GetActive(indices.data(), cPopupList::COUNT));
        return indices;
    }
    // A flying pop-up from world (100, 0, 300) to (590, 40) with score 25 x 2.
    cPopup* Flyer(float duration, float lifetime) {
        cPopup* popup = list->Alloc();
        popup->SetWorldPosition(100.0f, 0.0f, 300.0f);
        popup->FlyTo(590.0f, 40.0f);
        popup->SetDuration(duration);
        popup->SetScore(25);
        popup->SetMultiplier(2);
        list->Add(popup, lifetime);
        return popup;
    }

    cCallLog log;
    cRecordingHud hud;
    cRecordingScoreOwner owner;
    cRecordingText texts[cPopupList::COUNT];
    std::unique_ptr<cPopupList> list;
};

TEST(cPopupListTest, ConstructionCallsNothing) {
    cRecordingText text;
    auto list = std::make_unique<cPopupList>();
    list->GetEntry(0).BindText(&text);
    EXPECT_EQ(text.updates + text.renders + text.resets + text.releases + text.refreshes, 0);
    EXPECT_EQ(list->GetClock(), 0.0f);
    EXPECT_EQ(list->GetActiveHead(), cPopupList::NONE);
    EXPECT_EQ(list->Alloc(), &list->GetEntry(0));      // the free list is in order already
}

TEST(cPopupListTest, AFullListRecyclesTheEarliestExpiryWithoutItsScore) {
    Popups p;
    for (int i = 0; i < cPopupList::COUNT; ++i) {
        cPopup* popup = p.list->Alloc();
        ASSERT_EQ(p.IndexOf(popup), i);
        popup->SetScore(10);
        popup->FlyTo(0.0f, 0.0f);
        popup->SetDuration(0.5f);
        // Entry 37 expires first; the others later and later.
        p.list->Add(popup, i == 37 ? 0.5f : 1.0f + i);
    }
    cPopup* recycled = p.list->Alloc();
    EXPECT_EQ(p.IndexOf(recycled), 37);
    EXPECT_EQ(p.texts[37].releases, 1);
    EXPECT_EQ(p.texts[37].refreshes, 1);
    EXPECT_EQ(recycled->GetScore(), 0);         // started afresh
    EXPECT_EQ(p.Active().size(), 149u);
    EXPECT_EQ(p.Active().front(), 0u);          // the next to expire
    p.list->Add(recycled, 0.1f);
    EXPECT_EQ(p.Active().front(), 37u);
    EXPECT_TRUE(p.log.Starting("AddScore").empty());
}

TEST(cPopupListTest, AFlyingPopupAddsItsScoreOnceAfterNinetyPercent) {
    // Duration 1.0 and a long lifetime: 0.6 s fading in, then the flight; updates of 1/8 s (exact in floats).
    Popups p;
    cPopup* popup = p.Flyer(1.0f, 3.0f);
    cRecordingText& text = p.TextOf(popup);
    int creditedAt = -1;
    for (int frame = 1; frame <= 24; ++frame) {
        p.list->Update(0.125f);
        if (creditedAt < 0 && !p.log.Starting("AddScore").empty()) {
            creditedAt = frame;
        }
        if (frame == 3) {
            // Still fading in at its base: the projected point raised by 50 pixels.
            EXPECT_FLOAT_EQ(text.x, 100.0f);
            EXPECT_FLOAT_EQ(text.y, 250.0f);
            EXPECT_NEAR(text.alpha, 1.0f - std::cos(0.375f / 0.6f * 1.5707964f), 1e-5);
        }
        if (frame == 8) {
            // Half way: elapsed 0.5 after frames 5 to 8.
            EXPECT_FLOAT_EQ(text.x, 100.0f + 0.5f * (590.0f - 100.0f));
            EXPECT_FLOAT_EQ(text.y, 250.0f + 0.5f * (40.0f - 250.0f));
        }
    }
    // Age 0.625 at frame 5 starts the flight: elapsed 0.875 at frame 11, 1.0 (past 0.9) at frame 12.
    EXPECT_EQ(creditedAt, 12);
    EXPECT_EQ(p.log.Starting("AddScore"), std::vector<std::string>{"AddScore 25 2"});
    EXPECT_EQ(text.updates, 23);                // the 24th update finds it expired
}

// Each flying entry credits the owner it was given, once; an entry without one credits the list's. A taken
// entry starts without an owner, so a recycled one falls back to the list's.
TEST(cPopupListTest, EachEntryCreditsItsOwnOwnerAndTheListsOnlyAsFallBack) {
    Popups p;
    cRecordingScoreOwner first(p.log, "first");
    cRecordingScoreOwner second(p.log, "second");
    p.Flyer(0.5f, 2.0f)->SetOwner(&first);
    cPopup* other = p.Flyer(0.5f, 2.0f);
    other->SetOwner(&second);
    other->SetScore(7);
    p.Flyer(0.5f, 2.0f);
    for (int frame = 0; frame < 20; ++frame) {
        p.list->Update(0.125f);
    }
    std::vector<std::string> credits;
    for (const std::string& line : p.log.calls) {
        if (line.find("AddScore") != std::string::npos) {
            credits.push_back(line);
        }
    }
    // Equal expiries update newest first.
    EXPECT_EQ(credits, (std::vector<std::string>{"AddScore 25 2", "second AddScore 7 2", "first AddScore 25 2"}));

    cPopup* taken = p.list->Alloc();
    taken->SetOwner(&first);
    cPopup* again = p.list->Alloc();
    EXPECT_EQ(again->GetOwner(), nullptr);
}

TEST(cPopupListTest, APopupThatExpiresBeforeArrivingAddsNothing) {
    Popups p;
    p.Flyer(1.0f, 1.4f);                        // expires with 0.8 of its flight done
    for (int frame = 0; frame < 20; ++frame) {
        p.list->Update(0.1f);
    }
    EXPECT_TRUE(p.log.Starting("AddScore").empty());
    EXPECT_TRUE(p.Active().empty());
}

TEST(cPopupListTest, EqualLifetimesExpireTogetherNewestFirst) {
    Popups p;
    cPopup* early = p.list->Alloc();
    p.list->Add(early, 1.0f);
    cPopup* late = p.list->Alloc();
    p.list->Add(late, 1.0f);
    cPopup* other = p.list->Alloc();
    p.list->Add(other, 1.5f);
    EXPECT_EQ(p.Active(), (std::vector<uint32_t>{1, 0, 2}));

    p.list->Update(0.5f);
    EXPECT_EQ(p.Active().size(), 3u);
    p.list->Update(0.5f);                       // clock 1.0: both of lifetime 1.0 go
    EXPECT_EQ(p.Active(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(p.texts[0].releases, 1);
    EXPECT_EQ(p.texts[1].releases, 1);
    // Retired entries come back first.
    EXPECT_EQ(p.IndexOf(p.list->Alloc()), 0);
    EXPECT_EQ(p.IndexOf(p.list->Alloc()), 1);
}

TEST(cPopupListTest, ARisingPopupClimbsFortyPixelsASecondAndFadesOut) {
    Popups p;
    cPopup* popup = p.list->Alloc();
    popup->SetScreenPosition(320.0f, 240.0f);
    popup->SetDuration(2.0f);
    p.list->Add(popup, 2.0f);
    cRecordingText& text = p.TextOf(popup);
    const struct {
        float elapsed;
        float y;
        float alpha;
    } steps[] = {
        {0.5f, 240.0f - 0.5f * 40.0f, 0.9238795f},
        {1.0f, 240.0f - 1.0f * 40.0f, 0.7071068f},
        {1.5f, 240.0f - 1.5f * 40.0f, 0.3826834f},
        {1.9f, 240.0f - 1.9f * 40.0f, 0.0784591f},
    };
    float clock = 0.0f;
    for (const auto& step : steps) {
        p.list->Update(step.elapsed - clock);
        clock = step.elapsed;
        EXPECT_FLOAT_EQ(text.x, 320.0f);
        EXPECT_NEAR(text.y, step.y, 1e-3) << step.elapsed;
        EXPECT_NEAR(text.alpha, step.alpha, 1e-5) << step.elapsed;
    }
    p.list->Update(0.1f);                       // at its expiry it leaves the list
    EXPECT_TRUE(p.Active().empty());
}

TEST(cPopupListTest, WorldPositionsAreProjectedInTheirViewport) {
    Popups p;
    cPopup* popup = p.list->Alloc();
    popup->SetWorldPosition(10.0f, 5.0f, 200.0f);
    popup->SetViewport(1);
    popup->SetDuration(1.0f);
    p.list->Add(popup, 1.0f);
    p.list->Update(0.0f);
    EXPECT_EQ(p.log.Starting("WorldToScreen"), std::vector<std::string>{"WorldToScreen 10 5 200 1"});
    EXPECT_FLOAT_EQ(p.TextOf(popup).x, 330.0f);
    EXPECT_FLOAT_EQ(p.TextOf(popup).y, 150.0f);
}

TEST(cPopupListTest, DrawRendersTheVisibleActiveEntries) {
    Popups p;
    cPopup* shown = p.list->Alloc();
    p.list->Add(shown, 1.0f);
    cPopup* hidden = p.list->Alloc();
    hidden->SetVisible(false);
    p.list->Add(hidden, 1.0f);
    cPopup* notStarted = p.list->Alloc();
    p.list->Draw();
    EXPECT_EQ(p.TextOf(shown).renders, 1);
    EXPECT_EQ(p.TextOf(hidden).renders, 0);
    EXPECT_EQ(p.TextOf(notStarted).renders, 0);
}

TEST(cPopupListTest, AddTakesOnlyAnEntryThatIsSetUp) {
    Popups p;
    cPopup* popup = p.list->Alloc();
    p.list->Add(popup, 1.0f);
    p.list->Add(popup, 5.0f);                   // already active
    cPopup stranger;
    p.list->Add(&stranger, 1.0f);
    p.list->Add(nullptr, 1.0f);
    EXPECT_EQ(p.Active(), (std::vector<uint32_t>{0}));
    EXPECT_FLOAT_EQ(popup->GetExpiry(), 1.0f);

    // Taking every entry and starting none leaves nothing to recycle.
    Popups q;
    for (int i = 0; i < cPopupList::COUNT; ++i) {
        ASSERT_NE(q.list->Alloc(), nullptr);
    }
    VRDX::Testing::PrintCapture capture;
    EXPECT_EQ(q.list->Alloc(), nullptr);
}

TEST(cPopupTest, SetTextFormatsWithinEightyUnits) {
    const int32_t amount = 1250;
    const int32_t multiplier = -3;
    const struct {
        const char16_t* format;
        const int32_t* first;
        const int32_t* second;
        std::u16string text;
    } cases[] = {
        {u"%d", &amount, nullptr, u"1250"},
        {u"%d x %d", &amount, &multiplier, u"1250 x -3"},
        {u"x%i", &multiplier, nullptr, u"x-3"},
        {u"%u %x", &multiplier, &amount, u"4294967293 4e2"},
        {u"100%% \u00e9t\u00e9", nullptr, nullptr, u"100% \u00e9t\u00e9"},
        {u"%d and %d", &amount, nullptr, u"1250 and %d"},      // no second integer: kept as written
        {u"%s %", nullptr, nullptr, u"%s %"},
        {nullptr, nullptr, nullptr, u""},
    };
    cPopup popup;
    for (const auto& c : cases) {
        popup.SetText(c.format, c.first, c.second);
        EXPECT_EQ(std::u16string(popup.GetTextBuffer()), c.text);
    }

    // 79 characters and the end, however long the text or the number.
    std::u16string longText(200, u'a');
    popup.SetText(longText.c_str());
    EXPECT_EQ(std::u16string(popup.GetTextBuffer()), std::u16string(79, u'a'));
    std::u16string nearEnd = std::u16string(75, u'b') + u"%d";
    const int32_t big = -2147483647 - 1;
    popup.SetText(nearEnd.c_str(), &big);
    EXPECT_EQ(std::u16string(popup.GetTextBuffer()), std::u16string(75, u'b') + u"-214");
}

} // namespace

// The user interface's pictures where the game lays them out: the marks of the demo images (their texels that
// are not clear) must not meet what stands beside them on the 640 x 480 virtual screen, where the HUD, the title
// page and the biographies place them close together or over each other. The places are the game's layout; the
// marks are the content's.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/streams/PFileParser.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

typedef ContentLoadTest UIImageLayout;

// A rectangle of the virtual screen: left, top, right, bottom.
struct Box {
    float left, top, right, bottom;
};

bool Meet(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(const Box& box) {
    return "(" + std::to_string(box.left) + ", " + std::to_string(box.top) + ") - (" + std::to_string(box.right) +
           ", " + std::to_string(box.bottom) + ")";
}

// The widths the game gives images that keep their aspect: a 4:3 window and the 16:9 window of the settings.
constexpr float ASPECTS[] = {1.0f, 0.75f};

// A picture's place: its corner (or centre), size, and whether it keeps its aspect.
struct Place {
    float x, y, width, height;
    bool centred;
    bool keepAspect;
};

} // namespace

class UIImageMarks : public UIImageLayout {
protected:
    void SetUp() override {
        UIImageLayout::SetUp();
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id =
            PDatabase::createDatabase("ui", ("file:" + contentFolder() + "/Assets/GameData/UI/Images").c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        ui = PLinkResolver::findDatabase(id);
        ASSERT_NE(ui, nullptr);
    }

    // The mark of a file as fractions of its picture from its top left as the game shows it: the bounds of its
    // texels whose alpha is not 0 (the loaded level holds the bottom row first); an empty box (left > right)
    // without any.
    Box Mark(const char* file) {
        PResult result = PE_NO_ERROR;
        PTexture* texture = castTo<PTexture>(PFileParser::loadFile(file, ui, &result));
        EXPECT_NE(texture, nullptr) << file << ": " << PError::getErrorString(result);
        if (texture == nullptr) {
            return {1.0f, 1.0f, 0.0f, 0.0f};
        }
        const uint32_t w = texture->getWidth(), h = texture->getHeight();
        const std::vector<uint8_t> texels = level(texture, 0);
        uint32_t left = w, top = h, right = 0, bottom = 0;
        for (uint32_t r = 0; r < h; ++r) {
            for (uint32_t c = 0; c < w; ++c) {
                if (texels[((size_t)r * w + c) * 4 + 3] != 0) {
                    left = std::min(left, c);
                    right = std::max(right, c + 1);
                    top = std::min(top, h - 1 - r);
                    bottom = std::max(bottom, h - r);
                }
            }
        }
        return {(float)left / (float)w, (float)top / (float)h, (float)right / (float)w, (float)bottom / (float)h};
    }

    // Where a file's mark shows when the picture stands at place, with aspect the window's width factor.
    Box OnScreen(const char* file, const Place& place, float aspect) {
        const Box mark = Mark(file);
        const float width = place.width * (place.keepAspect ? aspect : 1.0f);
        const float left = place.centred ? place.x - width * 0.5f : place.x;
        const float top = place.centred ? place.y - place.height * 0.5f : place.y;
        return {left + mark.left * width, top + mark.top * place.height, left + mark.right * width,
                top + mark.bottom * place.height};
    }

    PDatabase* ui = nullptr;
};

// The HUD's lower right and lower left (one player): the explosives in a row of up to three (21 apart, 40 square)
// or one beside its count, the weapon in the hand and the one beside it over their charge bars, the head beside
// the health bar, the alarm clock beside the timer and above the head.
TEST_F(UIImageMarks, TheHudsIconsKeepOffEachOtherTheBarsAndTheTexts) {
    const Box primaryBar = {444.0f, 414.0f, 526.5f, 429.0f};
    const Box secondaryBar = {489.0f, 392.0f, 552.0f, 404.0f};
    const Box healthBar = {104.25f, 411.0f, 186.75f, 426.0f};
    const float countTextX = 534.0f;            // the explosives' count, left-aligned
    const float timerTextX = 94.0f;             // the timer, left-aligned beside the clock
    const char* const explosives[] = {"dynamite_icon.dds", "land_mine_icon.dds", "nitro_icon.dds"};
    const char* const weapons[] = {"pistol_icon.dds",       "baseball_bat_icon.dds", "torch_icon.dds",
                                   "shotgun_icon.dds",      "lawnmower_icon.dds",    "chainsaw_icon.dds",
                                   "gatling_gun_icon.dds",  "Uzi_icon.dds",          "flamethrower_icon.dds",
                                   "brain_gun_icon.dds",    "dance gun_icon.dds",    "cricket_bat_icon.dds"};
    for (float aspect : ASPECTS) {
        SCOPED_TRACE(aspect);
        for (const char* piece : explosives) {
            SCOPED_TRACE(piece);
            std::vector<Box> row;
            for (float x : {529.0f, 508.0f, 487.0f}) {
                row.push_back(OnScreen(piece, {x, 345.0f, 40.0f, 40.0f, false, true}, aspect));
            }
            EXPECT_FALSE(Meet(row[0], row[1])) << Describe(row[0]) << " " << Describe(row[1]);
            EXPECT_FALSE(Meet(row[1], row[2])) << Describe(row[1]) << " " << Describe(row[2]);
            const Box single = OnScreen(piece, {510.0f, 342.0f, 40.0f, 40.0f, false, true}, aspect);
            EXPECT_LE(single.right, countTextX) << Describe(single);
            for (const char* weapon : weapons) {
                SCOPED_TRACE(weapon);
                const Box secondary = OnScreen(weapon, {549.0f, 378.0f, 35.0f, 35.0f, false, true}, aspect);
                for (const Box& icon : row) {
                    EXPECT_FALSE(Meet(icon, secondary)) << Describe(icon) << " " << Describe(secondary);
                    EXPECT_FALSE(Meet(icon, secondaryBar)) << Describe(icon);
                }
            }
        }
        for (const char* weapon : weapons) {
            SCOPED_TRACE(weapon);
            const Box primary = OnScreen(weapon, {521.25f, 395.0f, 40.0f, 40.0f, false, true}, aspect);
            const Box secondary = OnScreen(weapon, {549.0f, 378.0f, 35.0f, 35.0f, false, true}, aspect);
            EXPECT_FALSE(Meet(primary, secondary)) << Describe(primary) << " " << Describe(secondary);
            EXPECT_FALSE(Meet(primary, primaryBar)) << Describe(primary);
            EXPECT_FALSE(Meet(primary, secondaryBar)) << Describe(primary);
            EXPECT_FALSE(Meet(secondary, secondaryBar)) << Describe(secondary);
        }
        const Box head = OnScreen("head_icon_1.dds", {78.0f, 395.0f, 40.0f, 40.0f, false, true}, aspect);
        EXPECT_FALSE(Meet(head, healthBar)) << Describe(head);
        for (float clockY : {364.0f, 334.0f}) {   // timed play; survival and timed tutorials lift it by 30
            const Box clock = OnScreen("alarm_clock.dds", {54.0f, clockY, 40.0f, 40.0f, false, true}, aspect);
            EXPECT_FALSE(Meet(clock, head)) << Describe(clock) << " " << Describe(head);
            EXPECT_LE(clock.right, timerTextX) << Describe(clock);
        }
    }
}

// The HUD draws the alarm clock mirrored left-right, the title page's carousel as it is: the picture reads alike
// both ways (its texels' alpha mirror each other).
TEST_F(UIImageMarks, TheAlarmClockReadsAlikeMirrored) {
    PResult result = PE_NO_ERROR;
    PTexture* texture = castTo<PTexture>(PFileParser::loadFile("alarm_clock.dds", ui, &result));
    ASSERT_NE(texture, nullptr);
    const uint32_t w = texture->getWidth(), h = texture->getHeight();
    const std::vector<uint8_t> texels = level(texture, 0);
    int differing = 0;
    int marked = 0;
    for (uint32_t r = 0; r < h; ++r) {
        for (uint32_t c = 0; c < w; ++c) {
            const uint8_t* here = &texels[((size_t)r * w + c) * 4];
            const uint8_t* mirrored = &texels[((size_t)r * w + (w - 1 - c)) * 4];
            marked += here[3] != 0 ? 1 : 0;
            differing += std::equal(here, here + 4, mirrored) ? 0 : 1;
        }
    }
    EXPECT_GT(marked, (int)(w * h / 4));
    EXPECT_EQ(differing, 0);
}

// The title page: the logo (300 square about (320, 192)) above the carousel's picture (153.6 x 76.8 about
// (320, 335), stretched), and that above the blinking prompt, whose line starts at y 360.
TEST_F(UIImageMarks, TheTitlePagesLogoCarouselAndPromptStandApart) {
    const float promptTop = 360.0f;
    for (float aspect : ASPECTS) {
        SCOPED_TRACE(aspect);
        const Box logo = OnScreen("Title_logo.dds", {320.0f, 192.0f, 300.0f, 300.0f, true, true}, aspect);
        for (const char* picture : {"controller.dds", "keyboard&mouse.dds", "alarm_clock.dds", "game_over.dds"}) {
            SCOPED_TRACE(picture);
            const Box option = OnScreen(picture, {320.0f, 335.0f, 153.6f, 76.8f, true, false}, aspect);
            EXPECT_FALSE(Meet(logo, option)) << Describe(logo) << " " << Describe(option);
            EXPECT_LE(option.bottom, promptTop) << Describe(option);
        }
    }
}

// The biographies: each portrait (128 square about (170, 112)) below the page's title (40 high from y 30).
TEST_F(UIImageMarks, TheBiographiesPortraitsStandBelowThePageTitle) {
    const float titleBottom = 30.0f + 40.0f;
    for (const char* portrait :
         {"unlock_bio_main_char.dds", "unlock_bio_second_char.dds", "unlock_bio_ridur.dds", "unlock_bio_locked.dds"}) {
        SCOPED_TRACE(portrait);
        const Box box = OnScreen(portrait, {170.0f, 112.0f, 128.0f, 128.0f, true, true}, 0.75f);
        EXPECT_GE(box.top, titleBottom) << Describe(box);
    }
}

} // namespace VRDX::Testing

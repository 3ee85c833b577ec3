/*
 * Keeps one player's HUD widgets in step with the health and lives stored by the HUD screen and
 * with the player state read through the bound roster. Setup builds the widgets from the binding;
 * each frame Update colours the health bar, times the protection bar, advances the widgets and
 * ends in UpdateHealthDisplay, which sets the fill, the portrait and the warning sound, and Render
 * then draws the result. The flash flag, its timer and the last-health level carry over between
 * frames and decide when a hurt portrait appears. Without a player, Update still runs the health
 * display but Render draws nothing.
 */
#include "game/ui/hud/cHudBarPanel.h"

#include "game/core/services/cPlayerRoles.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "game/ui/hud/cHudText.h"

using namespace VRDX;

namespace {

// Player 0's widgets on the left, player 1's on the right.
constexpr float BAR_PANEL_LIVES_X[2] = {108.0f, 501.0f};
constexpr float BAR_PANEL_LIVES_Y[2] = {416.0f, 419.0f};
constexpr float BAR_PANEL_HEAD_X[2] = {78.0f, 521.25f};
constexpr float BAR_PANEL_HEAD_Y = 395.0f;
constexpr float BAR_PANEL_HEAD_SIZE = 40.0f;
constexpr float BAR_PANEL_BAR_X[2] = {104.25f, 444.0f};
constexpr float BAR_PANEL_BAR_Y[2] = {411.0f, 414.0f};
constexpr float BAR_PANEL_BAR_WIDTH = 82.5f;
constexpr float BAR_PANEL_BAR_HEIGHT = 15.0f;
constexpr float BAR_PANEL_BORDER = 2.0f;
constexpr int32_t BAR_PANEL_FILL_MODE[2] = {0, 1};
constexpr int32_t BAR_PANEL_GRADIENT_MODE = 1;
constexpr int32_t BAR_PANEL_LIVES_SHOWN_AT_FULL =
    8; // more lives than this at full health: text and head dimmed

// The flash and plain portrait of a health band (0..3, 4..5, 6..7, 8..10); none above full health.
struct cHealthBand {
    int32_t below; // the band holds the levels below this
    int32_t flash;
    int32_t plain;
};
// Must stay in ascending order of below, since the search stops at the first band that lies above
// the health. Health 5 skips the band below 4 and stops at the one below 6, giving flash 5 and
// plain 4.
constexpr cHealthBand BAR_PANEL_BANDS[] = {{4, 7, 6}, {6, 5, 4}, {8, 3, 2}, {11, 1, 0}};

} // namespace

// The row is the player and the column is the image number used in BAR_PANEL_BANDS, so the order
// matters: even images 0 to 6 are the plain faces, odd ones 1 to 7 the flashes, and 8 is
// RAMPAGE_PORTRAIT.
const char* const cHudBarPanel::PORTRAITS[2][PORTRAIT_COUNT] = {
    {"head_icon_1.dds", "head_icon_2.dds", "head_icon_3.dds", "head_icon_4.dds", "head_icon_5.dds",
     "head_icon_6.dds", "head_icon_7.dds", "head_icon_8.dds", "head_icon_9.dds"},
    {"second_head_icon_1.dds", "second_head_icon_2.dds", "second_head_icon_3.dds", "second_head_icon_4.dds",
     "second_head_icon_5.dds", "second_head_icon_6.dds", "second_head_icon_7.dds", "second_head_icon_8.dds",
     "second_head_icon_9.dds"},
};

const cHudBarPanel::cBarColours cHudBarPanel::GREEN = {{10 / 255.0f, 60 / 255.0f, 15 / 255.0f},
                                                       {20 / 255.0f, 255 / 255.0f, 10 / 255.0f}};
const cHudBarPanel::cBarColours cHudBarPanel::ORANGE = {{255 / 255.0f, 116 / 255.0f, 21 / 255.0f},
                                                        {255 / 255.0f, 209 / 255.0f, 39 / 255.0f}};
const cHudBarPanel::cBarColours cHudBarPanel::RED = {{255 / 255.0f, 94 / 255.0f, 17 / 255.0f},
                                                     {180 / 255.0f, 20 / 255.0f, 20 / 255.0f}};
const cHudBarPanel::cBarColours cHudBarPanel::CYAN = {{35 / 255.0f, 145 / 255.0f, 155 / 255.0f},
                                                      {65 / 255.0f, 235 / 255.0f, 245 / 255.0f}};

// The limits are inclusive from below: 7 is green, 6 and 4 are orange, 3 is red.
const cHudBarPanel::cBarColours& cHudBarPanel::HealthColours(int32_t health) {
    if (health >= 7) {
        return GREEN;
    }
    return health >= 4 ? ORANGE : RED;
}

void cHudBarPanel::ApplyColours(cUIBar& bar, const cBarColours& colours) {
    // The bar's present alpha is read and written back with the colours, because Update recolours
    // the health bar every frame and a fixed alpha would undo a fade.
    const float alpha = bar.GetAlpha();
    bar.SetColour(cUIBar::FILL_START, colours.start[0], colours.start[1], colours.start[2], alpha);
    bar.SetColour(cUIBar::FILL_END, colours.end[0], colours.end[1], colours.end[2], alpha);
}

// ---------------------------------------------------------------------------------------------------------

cPlayer* cHudBarPanel::Player() const {
    // Null means there is no binding, no roster or no such player; callers rely on a non-null
    // result to prove that the binding and roster exist.
    cRosterRole* roster = mpBinding != nullptr ? mpBinding->roles.roster : nullptr;
    return roster != nullptr ? roster->GetPlayer(mPlayer) : nullptr;
}

PTexture* cHudBarPanel::Portrait(int32_t image) const {
    if (mpBinding == nullptr || mpBinding->resources == nullptr) {
        return nullptr;
    }
    // Any player other than 1 uses the first row. The image is not range-checked, so it must be 0
    // to 8.
    return mpBinding->resources->GetTexture(UIImageRow(PORTRAITS[mPlayer == 1 ? 1 : 0][image]));
}

void cHudBarPanel::ShowPortrait(int32_t image) {
    mPortrait = image;
    mHeadImage.SetTexture(Portrait(image), 1.0f, 1.0f);
}

// Bind has to come first: without a binding the head gets no texture and nothing is registered
// with the layout editor.
void cHudBarPanel::Setup(int32_t player) {
    mPlayer = player;
    const int32_t side = player == 1 ? 1 : 0;
    // Runs after mPlayer is set, as the text format depends on the side, and before Create, so
    // that the buffer handed over already holds the text.
    SetLives(mLives);
    mLivesText.Create(BAR_PANEL_LIVES_X[side], BAR_PANEL_LIVES_Y[side], mLivesBuffer, &gTextStyleHudPlayer,
                      cUIText::ALIGN_LEFT, 0.0f, false, false, false, true);
    mHeadImage.Create(PVector4(BAR_PANEL_HEAD_X[side], BAR_PANEL_HEAD_Y, 0.0f, 0.0f),
                      PVector4(BAR_PANEL_HEAD_SIZE, BAR_PANEL_HEAD_SIZE, 0.0f, 0.0f), Portrait(0), 1, 0, 0);
    mPortrait = 0;
    const PVector4 at(BAR_PANEL_BAR_X[side], BAR_PANEL_BAR_Y[side], 0.0f, 0.0f);
    const PVector4 size(BAR_PANEL_BAR_WIDTH, BAR_PANEL_BAR_HEIGHT, 0.0f, 0.0f);
    // Both bars get the same place and size, so the protection bar covers the health bar when it
    // is drawn.
    for (cUIBar* bar : {&mHealthBar, &mProtectionBar}) {
        bar->Setup(at, size, BAR_PANEL_BORDER, BAR_PANEL_FILL_MODE[side], BAR_PANEL_GRADIENT_MODE, nullptr);
    }
    ApplyColours(mHealthBar, GREEN);
    ApplyColours(mProtectionBar, CYAN);
    if (cUILayoutEditor* editor = mpBinding != nullptr ? mpBinding->layoutEditor : nullptr) {
        editor->Register(&mHeadImage, u"Head Image", cUILayoutEditor::KIND_IMAGE);
        editor->Register(&mHealthBar, u"Health Bar", cUILayoutEditor::KIND_BAR);
        editor->Register(&mLivesText, u"Lives Text", cUILayoutEditor::KIND_ELEMENT);
    }
}

void cHudBarPanel::SetLives(int32_t lives) {
    mLives = lives;
    // The x faces the portrait on either side: three lives read "x3" for player 0 and "3x" for
    // player 1.
    HudText::Format(mLivesBuffer, TEXT_SIZE, mPlayer == 1 ? "%dx" : "x%d", lives);
    mLivesText.SetText(mLivesBuffer);
}

void cHudBarPanel::Update(float dt) {
    ApplyColours(mHealthBar, HealthColours(mHealth));
    cPlayer* player = Player();
    // No second null test on the binding is needed here, because Player() returns null without
    // one.
    cRosterRole* roster = player != nullptr ? mpBinding->roles.roster : nullptr;
    const cPlayerState* state = roster != nullptr ? roster->GetPlayerState(player) : nullptr;
    if (state != nullptr && state->invulnerable) {
        // A protection without a time of its own (the respawn's) shows an empty bar: only the rampage power-up's
        // protection is timed.
        const float full = state->powerUp ? state->powerUpDuration : 0.0f;
        // The fill is the share of time left, so 2.5 seconds of 10 give 0.25. The test on full
        // avoids a division by zero when there is no timed power-up.
        mProtectionBar.SetFill(full > 0.0f ? state->powerUpTimeLeft / full : 0.0f);
    }
    mHeadImage.Update(dt);
    mLivesText.Update(dt);
    mHealthBar.Update(dt);
    mProtectionBar.Update(dt);
    UpdateHealthDisplay(dt);
}

void cHudBarPanel::Render() {
    cPlayer* player = Player();
    cRosterRole* roster = player != nullptr ? mpBinding->roles.roster : nullptr;
    // The lives tested here are the player's own from the roster, not the mLives shown in the
    // text.
    if (roster == nullptr || roster->GetPlayerState(player)->lives <= 0) {
        return;
    }
    mHealthBar.Render();
    // Drawn after the health bar because it lies on top of it; in the reverse order the protection
    // would be hidden.
    if (roster->GetPlayerState(player)->invulnerable) {
        mProtectionBar.Render();
    }
    mHeadImage.Render();
    mLivesText.Render();
}

void cHudBarPanel::Reset() {
    mHealthBar.Reset();
    mProtectionBar.Reset();
    mLivesText.Reset();
    mHeadImage.Reset();
    // Zero is a real health level, so SetHealth must be called before the next update or the panel
    // shows an empty bar and the lowest band.
    mHealth = 0;
    SetLives(0);
    mFlashTimer = 0.0f;
    mFlashing = 0;
}

void cHudBarPanel::ReleaseResources() {
    mHealthBar.ReleaseResources();
    mProtectionBar.ReleaseResources();
    mLivesText.ReleaseResources();
    mHeadImage.ReleaseResources();
}

void cHudBarPanel::Refresh() {
    mHealthBar.Refresh();
    mProtectionBar.Refresh();
    mLivesText.Refresh();
    mHeadImage.Refresh();
}

// ---------------------------------------------------------------------------------------------------------
// The health display

bool cHudBarPanel::IsWarningPlaying() const {
    cHudScoreContext* context = mpBinding != nullptr ? mpBinding->context : nullptr;
    // The started flag is tested first, so the handle is not queried before a sound has been
    // started.
    return mWarningStarted != 0 && context != nullptr && context->IsSoundPlaying(mWarningSound);
}

void cHudBarPanel::UpdateWarning() {
    cHudScoreContext* context = mpBinding != nullptr ? mpBinding->context : nullptr;
    if (context == nullptr) {
        return;
    }
    const bool quiet = mHealth > tweak::iHealthLowStart.GetInt() || context->IsGameOverShown() ||
                       context->IsMenuBackgroundLevel();
    const bool playing = IsWarningPlaying();
    if (quiet) {
        if (playing) {
            context->StopSound(mWarningSound);
        }
        mWarningStarted = 0;
    } else if (!playing) {
        mWarningSound = context->StartSound(WARNING_SOUND);
        mWarningStarted = 1;
    }
}

void cHudBarPanel::StopWarning() {
    cHudScoreContext* context = mpBinding != nullptr ? mpBinding->context : nullptr;
    if (context != nullptr && IsWarningPlaying()) {
        context->StopSound(mWarningSound);
    }
    mWarningStarted = 0;
}

void cHudBarPanel::UpdateHealthDisplay(float dt) {
    // 1.
    mFlashTimer += dt;
    // The timer runs on between flashes and is zeroed only when one starts. Clearing the flag
    // before the band search lets the plain face return in this same update.
    if (mFlashing != 0 && mFlashTimer > FLASH_TIME) {
        mFlashing = 0;
    }
    // 3, 4.
    const uint8_t dimmed = mHealth == FULL_HEALTH && mLives > BAR_PANEL_LIVES_SHOWN_AT_FULL ? 1 : 0;
    mLivesText.SetDisabled(dimmed);
    mHeadImage.SetDisabled(dimmed);
    mHealthBar.SetFill((float)mHealth / (float)FULL_HEALTH);
    // 5.
    UpdateWarning();
    // 6, 7: the last-health level is shared by every player panel.
    int32_t& lastHealth = mpBinding != nullptr && mpBinding->lastHealthLevel != nullptr
                              ? *mpBinding->lastHealthLevel
                              : mOwnLastHealth;
    // No new face is chosen during a flash. A further drop in that time is not lost: the last
    // level is still the higher one, so the next flash starts when this one ends.
    if (mFlashing == 0) {
        for (const cHealthBand& band : BAR_PANEL_BANDS) {
            if (mHealth >= band.below) {
                continue;
            }
            if (mHealth < lastHealth) {
                ShowPortrait(band.flash);
                mFlashTimer = 0.0f;
                mFlashing = 1;
                // The level only goes down here, so partial healing does not arm a new flash. From
                // 10 to 7 flashes and stores 7; healing to 9 and falling to 8 shows the plain
                // face, and only 6 or less flashes again.
                lastHealth = mHealth;
            } else {
                ShowPortrait(band.plain);
            }
            break;
        }
    }
    // Outside the flash test, so that full health rearms the flash even while one is running.
    if (mHealth == FULL_HEALTH) {
        lastHealth = FULL_HEALTH;
    }
    // 8.
    cPlayer* player = Player();
    // Comes last so that it overrides the face chosen above, while the flash timer and last level
    // carry on underneath.
    if (player != nullptr && mpBinding->roles.roster->GetPlayerState(player)->powerUp) {
        ShowPortrait(RAMPAGE_PORTRAIT);
    }
}

/*
 * Drives the in-level HUD for one player and extends it to co-operative and versus play. Bind must
 * come before Init, which builds the panels and texts from the binding; after that Update reads
 * the game through the binding's roles and steps the panels, and Render draws them in a fixed
 * order with the fade image last. Game events arrive through setters and Show methods, which find
 * their target through lookups such as PlayerPanel and ScorePanel; the two-player classes redefine
 * these to reach player 1. The pause and game-over flags steer all of it: while paused the panels
 * stand still and the child pages run their transitions.
 */
#include "game/ui/hud/cGameplayScreen.h"

#include <cmath>
#include <cstring>

#include "game/core/save/cProfile.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "game/ui/hud/cHudText.h"

using VRDX::PVector3;
using VRDX::PVector4;

namespace {

// Layout of the screen's own elements, in virtual pixels.
constexpr float GAMEPLAY_FADE_X = -100.0f;
constexpr float GAMEPLAY_FADE_Y = -100.0f;
// Starting from -100, a width of 740 and a height of 580 end at 640 and 480, the right and bottom
// edges of the virtual screen.
constexpr float GAMEPLAY_FADE_WIDTH = 740.0f;
constexpr float GAMEPLAY_FADE_HEIGHT = 580.0f;
constexpr float GAMEPLAY_KILL_X = 60.0f;
constexpr float GAMEPLAY_KILL_ICON_Y = 50.0f;
constexpr float GAMEPLAY_KILL_ICON_SIZE = 30.0f;
// Directly under the icon, which covers y 50 to 80.
constexpr float GAMEPLAY_KILL_TEXT_Y = 80.0f;
constexpr float GAMEPLAY_COUNTER_X = 320.0f;
constexpr float GAMEPLAY_COUNTER_Y = 20.0f;
constexpr float GAMEPLAY_CENTER_X = 320.0f;
constexpr float GAMEPLAY_CENTER_Y = 144.0f;
// A bar 2 wide from 319 is centred on 320, the middle of the screen.
constexpr float GAMEPLAY_DIVIDER_X = 319.0f;
constexpr float GAMEPLAY_DIVIDER_WIDTH = 2.0f;
constexpr float GAMEPLAY_SCREEN_WIDTH = 640.0f;
constexpr float GAMEPLAY_SCREEN_HEIGHT = 480.0f;
// Half a turn in radians: over it the sine goes from 0 up to 1 and back to 0, which shapes the
// flash.
constexpr float GAMEPLAY_FLASH_HALF_TURN = 3.14159265f;

int32_t GameplayTextLength(const char16_t* text) {
    int32_t length = 0;
    // A null text counts as length 0.
    while (text != nullptr && text[length] != 0) {
        ++length;
    }
    return length;
}

// A text laid out by the HUD's options: large button icons, no wrap.
void GameplayCreateText(cUIText& text, float x, float y, const char16_t* content, cTextStyleBase* style,
                        int32_t alignment, bool icons) {
    text.Create(x, y, content, style, alignment, 0.0f, false, icons, false, true);
}

} // namespace

// The text numbers of the script texts a level script shows by kiScriptTextID.
const uint32_t cGameplayScreen::SCRIPT_TEXTS[SCRIPT_TEXT_COUNT] = {
    0,   295, 764, 716, 119, 298, 770, 706, 147, 336, 540, 871, 455, 29,  554, 861, 449, 34,  583, 893, 61,
    369, 946, 512, 70,  356, 941, 515, 98,  397, 833, 643, 184, 239, 835, 639, 173, 249, 809, 603, 626, 847,
    253, 168, 659, 822, 232, 186, 620, 789, 351, 72,  522, 931, 374, 58,  502, 962, 410, 83,  856, 559, 46,
    434, 877, 535, 19,  470, 905, 568, 134, 345, 749, 672, 161, 309, 734, 690, 124, 288, 379, 53,  507, 954,
    349, 79,  521, 937, 384, 100, 655, 826, 227, 194, 634, 843, 259, 166, 593, 817, 604,
};

cGameplayScreen::cGameplayScreen() = default;

void cGameplayScreen::Bind(const cGameplayBinding* binding) {
    // The binding is kept by pointer and read again in later calls, so it must live as long as the
    // screen is in use.
    mpBinding = binding;
    const cHudScoreBinding* score = binding != nullptr ? &binding->score : nullptr;
    mPlayerPanel.Bind(score);
    mScore.Bind(score);
    mPopups.Bind(score);
    if (binding != nullptr) {
        // The links are copied, so a later change to binding->combos needs another Bind. Binding
        // null leaves the combo panel with its earlier links.
        mCombos.Bind(binding->combos);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Reading the game

cPlayer* cGameplayScreen::Player(int32_t index) const {
    // A player can only come from a roster, so callers that get one back use the binding and its
    // roster without testing them again.
    cRosterRole* roster = mpBinding != nullptr ? mpBinding->score.roles.roster : nullptr;
    return roster != nullptr ? roster->GetPlayer(index) : nullptr;
}

VRDX::PTexture* cGameplayScreen::Texture(const char* file) const {
    return mpBinding != nullptr && mpBinding->score.resources != nullptr
               ? mpBinding->score.resources->GetTexture(UIImageRow(file))
               : nullptr;
}

void cGameplayScreen::AdoptChild(cUIScreen* child) {
    // The end pages are shared by the three screens and outlive a level: a link left from another list goes
    // first, so no list runs on into another's (or round into itself).
    child->SetNext(nullptr);
    AddChild(child);
}

void cGameplayScreen::PlaySound(const char* event) const {
    // Without a context the sound is dropped silently.
    if (mpBinding != nullptr && mpBinding->context != nullptr) {
        mpBinding->context->PlaySound(event);
    }
}

void cGameplayScreen::SendPause(uint8_t byte) const {
    // The byte is 0 when a pause begins and 1 when play goes on, as SetPaused and UpdatePaused
    // send it.
    if (mpBinding != nullptr && mpBinding->context != nullptr) {
        // The session reads the byte during the call.
        mpBinding->context->SendSessionMessage(cSessionMessage::Make<cSessionMessages::MSG_PAUSE>(byte));
    }
}

// Null for a player this screen has no panel for; the setters then drop the value. The
// co-operative screen's own versions add player 1.
cHudBarPanel* cGameplayScreen::PlayerPanel(int32_t player) { return player == 0 ? &mPlayerPanel : nullptr; }
cHudWeaponsPanel* cGameplayScreen::WeaponsPanel(int32_t player) { return player == 0 ? &mWeapons : nullptr; }
cHudIconRowPanel* cGameplayScreen::DynamitePanel(int32_t player) { return player == 0 ? &mDynamite : nullptr; }
// The player is ignored because one score is shared here; versus play has its own version with
// two.
cHudTextPanel* cGameplayScreen::ScorePanel(int32_t) { return &mScore; }

// ---------------------------------------------------------------------------------------------------------
// Set-up, reset, release

void cGameplayScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    // The set-up also runs without a binding: the level index is then 0, the textures are null,
    // and the panels get null contexts.
    const cGameplayBinding* binding = mpBinding;
    const cHudPanelContext* panels = binding != nullptr ? &binding->panels : nullptr;
    // 1.
    mLoaded = 1;
    mMultiplier = 1;
    mLevelPassed = 0;
    mWaveCounter = 0;
    mLevelIndex = binding != nullptr && binding->context != nullptr ? binding->context->GetLevelIndex() : 0;
    // A new level starts clear of the last one's game over (the mark the zombies and players read too).
    mGameOver = 0;
    if (binding != nullptr && binding->gameOverMark != nullptr) {
        *binding->gameOverMark = 0;
    }
    cUIScreen::Init(owner, parameter);
    // 2.
    mFadeImage.Create(PVector4(GAMEPLAY_FADE_X, GAMEPLAY_FADE_Y, 0.0f, 0.0f),
                      PVector4(GAMEPLAY_FADE_WIDTH, GAMEPLAY_FADE_HEIGHT, 0.0f, 0.0f), Texture("tutorial_black.dds"), 0,
                      0, 0);
    // Starts the fade-in: Update takes the black image from opaque to clear over FADE_TIME.
    mFadeTime = 0.0f;
    // 3.
    mKillIcon.Create(PVector4(GAMEPLAY_KILL_X, GAMEPLAY_KILL_ICON_Y, 0.0f, 0.0f),
                     PVector4(GAMEPLAY_KILL_ICON_SIZE, GAMEPLAY_KILL_ICON_SIZE, 0.0f, 0.0f), Texture("kill_icon.dds"), 0,
                     0, 0);
    // Stands in until the first unpaused Update writes the real counts into the same buffer.
    HudText::Copy(mKillBuffer, KILL_TEXT_SIZE, u"0 / 0");
    GameplayCreateText(mKillText, GAMEPLAY_KILL_X, GAMEPLAY_KILL_TEXT_Y, mKillBuffer, &gTextStyleHudBlue,
                       cUIText::ALIGN_LEFT, false);
    // 4.
    mPausePage.Init(owner, 0);
    HudText::Copy(mCounterBuffer, LINE_SIZE, u"Counter");
    GameplayCreateText(mCounterText, GAMEPLAY_COUNTER_X, GAMEPLAY_COUNTER_Y, mCounterBuffer, &gTextStyleSmall,
                       cUIText::ALIGN_CENTRE, false);
    mPaused = 0;
    mClosing = 0;
    // 5.
    HudText::Copy(mCenterBuffer, KILL_TEXT_SIZE, u"0");
    // The starting "0" is a single character, and Render draws this text only when it is longer
    // than one, so it stays hidden until SetCenterText gives a longer one.
    GameplayCreateText(mCenterText, GAMEPLAY_CENTER_X, GAMEPLAY_CENTER_Y, mCenterBuffer, &gTextStyleHudLarge,
                       cUIText::ALIGN_CENTRE, false);
    mTime = 0.0f;
    // 6.
    const bool tutorialText = tweak::kbTutorialText.GetBool();
    // The tutorial setting chooses both the style and whether button icons may stand in the text.
    // It is read here once, but Update rebuilds the text on each unpaused frame while the setting
    // is on.
    GameplayCreateText(mScriptText, tweak::kfScriptTextX.GetFloat(), tweak::kfScriptTextY.GetFloat(), u"PLACEHOLDER",
                       tutorialText ? &gTextStyleHudBlue : &gTextStyleFigure, cUIText::ALIGN_CENTRE, tutorialText);
    // Hidden so that the placeholder is not drawn before a script asks for a text.
    mScriptText.SetVisible(false);
    GameplayCreateText(mWaveText, tweak::kfWaveTextX.GetFloat(), tweak::kfWaveTextY.GetFloat(), u"ERROR: NOT SET",
                       &gTextStyleCaption, cUIText::ALIGN_CENTRE, false);
    mWaveText.SetVisible(false);
    // 7.
    mPlayerPanel.Setup(0);
    mScore.Setup(0);
    mWeapons.Setup(panels, 0);
    // 8.
    mBloodSplats.Setup(panels);
    // 9.
    mPopups.Init();
    // 10.
    mDynamite.Setup(panels, 0);
    mTimer.Setup(panels);
    mDefence.Setup(panels);
    // 11.
    mFinder.Setup(panels, 0);
    // 12.
    mMedalPopup.Init(binding != nullptr ? binding->score.resources : nullptr, Context());
    mButtonPrompt.Init(panels);
    // 13.
    for (cHudEndPage* page : {binding != nullptr ? binding->tutorialResult : nullptr,
                              binding != nullptr ? binding->results : nullptr}) {
        // Each page ends up linked as a child but hidden and inactive until SetGameOver shows it.
        // A null page is skipped inside.
        SetUpEndPage(page, owner, parameter);
    }
    // 14.
    mCombos.Init(0, Context());
    mFinishedValue = 0;
}

void cGameplayScreen::Reset() {
    cUIScreen::Reset();
    mFadeImage.Reset();
    mKillText.Reset();
    mKillIcon.Reset();
    mCenterText.Reset();
    mCounterText.Reset();
    mScriptText.Reset();
    mWaveText.Reset();
    mPausePage.Reset();
    mPlayerPanel.Reset();
    mScore.Reset();
    mWeapons.Reset();
    mBloodSplats.Reset();
    mDynamite.Reset();
    mTimer.Reset();
    mDefence.Reset();
    mFinder.Reset();
    mButtonPrompt.ResetImages();
    for (cHudRow& row : mRows) {
        row.Reset();
    }
    mFlashActive = 0;
    mFlashElapsed = 0.0f;
    mFlashDuration = 0.0f;
    // Clears only the screen's own flag; the shared game-over mark is written by Init and
    // SetGameOver.
    mGameOver = 0;
    mPaused = 0;
    mClosing = 0;
    mMultiplier = 1;
    mWaveCounter = 0;
    mKillCount = 0;
    mKillTarget = 0;
    // Only the reward queue is emptied here. The cards in the slots go with ClearLevelState, a
    // game over or the next Init.
    mCombos.ClearQueue();
    // Going through the setters brings player 0's panels in line with the cleared state; SetHealth
    // passes its 0 to the blood splats as well.
    SetWeaponCharge(-1, 0);
    SetLives(0, 0);
    SetHealth(0, 0);
    SetMultiplier(1, 0);
    mLoaded = 0;
}

void cGameplayScreen::ReleaseResources() {
    cUIScreen::ReleaseResources();
    mFadeImage.ReleaseResources();
    mKillText.ReleaseResources();
    mKillIcon.ReleaseResources();
    mCenterText.ReleaseResources();
    mCounterText.ReleaseResources();
    mScriptText.ReleaseResources();
    mWaveText.ReleaseResources();
    mPausePage.ReleaseResources();
    mPlayerPanel.ReleaseResources();
    mScore.ReleaseResources();
    mPopups.ReleaseResources();
    mWeapons.ReleaseResources();
    mBloodSplats.ReleaseResources();
    mDynamite.ReleaseResources();
    mTimer.ReleaseResources();
    mDefence.ReleaseResources();
    mFinder.ReleaseResources();
    mMedalPopup.ReleaseResources();
    mButtonPrompt.ReleaseResources();
    mCombos.ReleaseResources();
    for (cHudRow& row : mRows) {
        row.ReleaseResources();
    }
    mLoaded = 0;
    if (mpBinding != nullptr && mpBinding->panels.layoutEditor != nullptr) {
        mpBinding->panels.layoutEditor->Reset();
    }
}

void cGameplayScreen::Refresh() {
    mFadeImage.Refresh();
    mKillText.Refresh();
    mKillIcon.Refresh();
    mCenterText.Refresh();
    mCounterText.Refresh();
    mScriptText.Refresh();
    mWaveText.Refresh();
    mPlayerPanel.Refresh();
    mScore.Refresh();
    mWeapons.Refresh();
    mBloodSplats.Refresh();
    mDynamite.Refresh();
    mTimer.Refresh();
    mDefence.Refresh();
    mFinder.Refresh();
    mButtonPrompt.Refresh();
    for (cHudRow& row : mRows) {
        row.Refresh();
    }
}

void cGameplayScreen::HandleInput(cTkInputDevice* input) {
    // Only the pause page (and an end page) reads the pad; the game reads it otherwise.
    cUIScreen::HandleInput(input);
}

// ---------------------------------------------------------------------------------------------------------
// Update

void cGameplayScreen::StartFlash(float duration) {
    // A call while a flash is running starts over from 0 with the new duration.
    mFlashActive = 1;
    mFlashElapsed = 0.0f;
    mFlashDuration = duration;
}

void cGameplayScreen::StepFlash(float dt) {
    if (mFlashActive == 0) {
        return;
    }
    mFlashElapsed += dt;
    // Tested before the alpha is set, because past the full duration the sine would turn negative.
    if (mFlashDuration < mFlashElapsed) {
        mFlashElapsed = 0.0f;
        mFlashDuration = 0.0f;
        mFlashActive = 0;
        mFadeImage.SetAlpha(0.0f);
        return;
    }
    // With a duration of 2 seconds the alpha is about 0.71 after 0.5 seconds, 1 after 1 second and
    // back near 0 at the end.
    mFadeImage.SetAlpha(sinf(mFlashElapsed / mFlashDuration * GAMEPLAY_FLASH_HALF_TURN));
}

void cGameplayScreen::StoreBestScore() {
    // Called on each unpaused update, so the profile already holds the score before the level
    // ends, in whatever way it ends.
    cProfile* profile = mpBinding != nullptr && mpBinding->context != nullptr ? mpBinding->context->GetProfile()
                                                                               : nullptr;
    const cGameSettings* settings = mpBinding != nullptr ? mpBinding->score.settings : nullptr;
    if (profile == nullptr || settings == nullptr) {
        return;
    }
    const uint64_t score = mScore.GetTotal();
    // The profile came from the context, so once it is known not to be null the context is there
    // too.
    const int32_t difficulty = mpBinding->context->GetDifficulty();
    // An equal score is written again: the comparison is >=.
    if (settings->playersMode == PLAYERS_MODE_ONE && settings->levelKind == LEVEL_KIND_NORMAL) {
        if (score >= profile->GetLevelScore(mLevelIndex, difficulty)) {
            profile->SetLevelScore(mLevelIndex, score, difficulty);
        }
    } else if (settings->playersMode == PLAYERS_MODE_ONE && settings->levelKind == LEVEL_KIND_CHALLENGE) {
        // Challenge scores are kept by level alone, without the difficulty.
        if (score >= profile->GetChallengeScore(mLevelIndex)) {
            profile->SetChallengeScore(mLevelIndex, score);
        }
    } else if (settings->playersMode == PLAYERS_MODE_COOP) {
        // Co-operative scores go to a separate set. Versus play and the remaining one-player level
        // kinds match no branch and store nothing.
        if (score >= profile->GetLevelScoreB(mLevelIndex, difficulty)) {
            profile->SetLevelScoreB(mLevelIndex, score, difficulty);
        }
    }
}

void cGameplayScreen::UpdatePanels(float dt) {
    mPlayerPanel.Update(dt);
    mScore.Update(dt);
    mWeapons.Update(dt);
    mBloodSplats.Update(dt);
    mPopups.Update(dt);
    mDynamite.Update(dt);
    mTimer.Update(dt);
    mCombos.Update(dt);
    mDefence.Update(dt);
    mFinder.Update(dt);
}

void cGameplayScreen::UpdateScriptAndWave(float dt) {
    // 15.
    if (tweak::kbWaveCountIncrement.GetBool()) {
        // The script asks for one more wave by setting the tweakable. It is cleared at the end of
        // the block, so one request counts one wave.
        ++mWaveCounter;
        const cHudScoreContext* context = mpBinding != nullptr ? mpBinding->context : nullptr;
        const char16_t* wave = context != nullptr ? mpBinding->context->GetString(TEXT_WAVE) : u"";
        // Large enough for the longest result: a space, a sign, ten digits and the terminator make
        // 13 units.
        char16_t number[16];
        HudText::Format(number, 16, " %i", mWaveCounter);
        HudText::Copy(mWaveBuffer, LINE_SIZE, wave);
        // Measured on the copy, not on the source, so the number goes after what really fitted.
        // With "Wave" and a counter of 3, used is 4 and the buffer ends as "Wave 3".
        const int32_t used = GameplayTextLength(mWaveBuffer);
        HudText::Copy(mWaveBuffer + used, (size_t)(LINE_SIZE - used), number);
        tweak::kbWaveCountIncrement.SetBool(false, false);
    }
    // 16.
    const float waveTime = tweak::kfWaveTextDisplayTime.GetFloat();
    if (waveTime > 0.0f) {
        // The flash starts only as the text goes from hidden to visible; starting it on each frame
        // would hold it at its beginning.
        if (!mWaveText.IsVisible()) {
            mWaveText.StartFlash(tweak::kfScriptTextFlashParam.GetFloat());
        }
        mWaveText.SetVisible(true);
        mWaveText.SetText(mWaveBuffer);
        // The tweakable is itself the countdown. Set to 2.0 with updates of 0.5 seconds, the text
        // shows for four updates and is hidden on the fifth.
        tweak::kfWaveTextDisplayTime.SetFloat(waveTime - dt, false);
    } else {
        mWaveText.SetVisible(false);
    }
    // Versus play shows the wave text but handles neither script texts nor script sounds, so it
    // leaves before both.
    if (IsVersus()) {
        return;
    }
    // 17. An id outside the table (a script's own value) keeps the text hidden.
    const float scriptTime = tweak::kfScriptTextDisplayTime.GetFloat();
    const int32_t id = tweak::kiScriptTextID.GetInt();
    if (scriptTime > 0.0f && id >= 0 && id < SCRIPT_TEXT_COUNT) {
        if (!mScriptText.IsVisible()) {
            mScriptText.StartFlash(tweak::kfScriptTextFlashParam.GetFloat());
        }
        mScriptText.SetVisible(true);
        cHudScoreContext* context = mpBinding != nullptr ? mpBinding->context : nullptr;
        // The text is looked up again on each frame, so a new id set while one is showing appears
        // at once.
        mScriptText.SetText(context != nullptr ? context->GetString(SCRIPT_TEXTS[id]) : u"");
        tweak::kfScriptTextDisplayTime.SetFloat(scriptTime - dt, false);
    } else {
        mScriptText.SetVisible(false);
    }
    // 18.
    if (tweak::kbScriptSound.GetBool()) {
        // Played once per request, since the flag is cleared straight after.
        PlaySound(tweak::kacScriptSoundEvent.GetString());
        tweak::kbScriptSound.SetBool(false, false);
    }
}

void cGameplayScreen::Update(float dt) {
    // 1.
    cUIScreen::Update(dt);
    // 2.
    cRosterRole* roster = mpBinding != nullptr ? mpBinding->score.roles.roster : nullptr;
    cPlayer* first = Player(0);
    if (tweak::kbInvincible.GetBool() && first != nullptr) {
        // The mark is set again on each update, paused ones included, while the tweakable is on.
        roster->GetPlayerState(first)->invulnerable = true;
    }
    // 3.
    if (mFadeTime < FADE_TIME) {
        mFadeTime += dt;
        // The clamp brings the alpha to exactly 0 and makes the outer test fail from then on, so
        // the fade-in stops writing to the image.
        if (mFadeTime > FADE_TIME) {
            mFadeTime = FADE_TIME;
        }
        // The flash drives the same image and is stepped next, so while one is running its alpha
        // replaces this one.
        mFadeImage.SetAlpha(1.0f - mFadeTime / FADE_TIME);
    }
    // 4.
    StepFlash(dt);
    if (mPaused != 0) {
        // 5.
        UpdatePaused(dt);
        // The panels are not updated during a pause, so the warning is stopped from here, and the
        // fire sound after it.
        mPlayerPanel.StopWarning();
        cFiresRole* fires = mpBinding != nullptr ? mpBinding->score.roles.fires : nullptr;
        if (fires != nullptr) {
            fires->StopFireSound();
        }
    } else {
        // 6.
        StoreBestScore();
        // 7.
        cWeaponsRole* weapons = mpBinding != nullptr ? mpBinding->score.roles.weapons : nullptr;
        if (first != nullptr && weapons != nullptr) {
            cInventoryReading inventory;
            // The kind is read from the inventory on each unpaused frame, so a change of dynamite
            // needs no message to the HUD.
            weapons->ReadInventory(roster->GetPlayerState(first)->inventory, inventory);
            mDynamite.SetKind(inventory.dynamiteKind);
        }
        // 8.
        mCenterText.Update(dt);
        // 9.
        if (tweak::kbTutorialText.GetBool()) {
            // While the setting is on the text is made anew each frame, so changes to the position
            // tweakables show at once. Its visibility is carried across the rebuild, and outside
            // versus play UpdateScriptAndWave puts the real text back in the same frame.
            mScriptText.ReleaseResources();
            const bool visible = mScriptText.IsVisible();
            GameplayCreateText(mScriptText, tweak::kfScriptTextX.GetFloat(), tweak::kfScriptTextY.GetFloat(),
                               u"PLACEHOLDER", &gTextStyleHudBlue, cUIText::ALIGN_CENTRE, true);
            mScriptText.SetVisible(visible);
        }
        // 10.
        mScriptText.Update(dt);
        mWaveText.Update(dt);
        mKillText.Update(dt);
        mKillIcon.Update(dt);
        // 11.
        mTimer.SetTime(mTime);
        // 12.
        HudText::Format(mKillBuffer, KILL_TEXT_SIZE, "%d / %d", mKillCount, mKillTarget);
        mKillText.SetText(mKillBuffer);
        // 13, 14.
        UpdatePanels(dt);
        mMedalPopup.Update(dt);
        // 15 to 18.
        UpdateScriptAndWave(dt);
    }
    // 19. A frame of no time shows 0 frames a second; a rate past the integers shows the largest.
    const float rate = dt > 0.0f ? 1.0f / dt : 0.0f;
    // The limit is the largest float below 2 to the power 31, which keeps the rounding inside a
    // 32-bit integer. A step of 0.02 seconds gives 50.
    const int32_t fps = rate < 2147483520.0f ? (int32_t)lroundf(rate) : INT32_MAX;
    HudText::Format(mCounterBuffer, LINE_SIZE, "Counter: %i, FPS: %d", mCounterValue, fps);
    mCounterText.SetText(mCounterBuffer);
}

// ---------------------------------------------------------------------------------------------------------
// Render

void cGameplayScreen::Render() {
    cUIDrawScope batched;                       // the screen and its panels go to the GL in runs
    // 1.
    cUIScreen::Render();
    // The pause page has been drawn by the base render, so the rest of the HUD, the fade image
    // included, is left out.
    if (mPaused != 0) {
        return;
    }
    // 2, 3.
    const uint8_t flags = mpBinding != nullptr && mpBinding->context != nullptr ? mpBinding->context->GetViewFlags()
                                                                                 : 0;
    // With the game over or the panels hidden by the view, the fade image is still drawn, so a
    // fade or flash remains visible.
    if (mGameOver != 0 || (flags & cGameplayContext::VIEW_HIDE_PANELS) != 0) {
        mFadeImage.Render();
        return;
    }
    // 4.
    if (GameplayTextLength(mCenterText.GetText()) > 1) {
        mCenterText.Render();
    }
    if (mShowCounter != 0) {
        mCounterText.Render();
    }
    cPostEffectsRole* post = mpBinding != nullptr ? mpBinding->score.roles.postEffects : nullptr;
    // Frames that get this far hold the sepia at 0 unless the controls mark it as chosen. The
    // two-player screens draw through RenderTwoPlayer and handle sepia in their own Update.
    if (post != nullptr && !post->GetControls().sepiaChosen) {
        post->GetControls().sepia = 0.0f;
    }
    // 5.
    if (!tweak::bDisableHUDRadar.GetBool()) {
        mFinder.Render();
    }
    if (!tweak::bDisableHUDCombos.GetBool()) {
        mCombos.Render();
    }
    // Needs both an active pop-up and the medals not switched off.
    if (mMedalPopup.IsActive() && !tweak::bDisableHUDMedals.GetBool()) {
        mMedalPopup.Render();
    }
    if (!tweak::bDisableHUDButton.GetBool()) {
        mButtonPrompt.Render();
    }
    if (!tweak::bDisableHUDScore.GetBool()) {
        mScore.Render();
    }
    if (!tweak::bDisableHUDWeapons.GetBool()) {
        mWeapons.Render();
    }
    if (!tweak::bDisableHUDBloodSplat.GetBool()) {
        mBloodSplats.Render();
    }
    if (!tweak::bDisableHUDEvents.GetBool()) {
        mPopups.Draw();
    }
    if (!tweak::bDisableHUDDynamite.GetBool()) {
        mDynamite.Render();
    }
    if (!tweak::bDisableHUDTime.GetBool()) {
        mTimer.Render();
    }
    if (!tweak::bDisableHUDDefenseHealth.GetBool()) {
        mDefence.Render();
    }
    if (!tweak::bDisableHUDHealth.GetBool()) {
        mPlayerPanel.Render();
    }
    // 6.
    if (mKillTarget != 0) {
        mKillText.Render();
        mKillIcon.Render();
    }
    // 7.
    if (!tweak::bDisableHUDRadar.GetBool()) {
        if (mWaveText.IsVisible()) {
            mWaveText.Render();
        }
        if (mScriptText.IsVisible()) {
            mScriptText.Render();
        }
    }
    // 8.
    mFadeImage.Render();
}

// ---------------------------------------------------------------------------------------------------------
// Pause

void cGameplayScreen::SetPaused(uint8_t flag) {
    // Brought to 0 or 1 first, so that the comparison with mPaused sees 2 and 1 as the same state.
    const uint8_t paused = flag != 0 ? 1 : 0;
    if (paused == mPaused) {
        return;
    }
    if (paused != 0) {
        // The page is linked, made active and set moving before the session hears of the pause.
        // Pausing takes effect at once, unlike resuming.
        AdoptChild(&mPausePage);
        mPausePage.SetActive(true);
        mPausePage.BeginTransitionIn();
        mPaused = 1;
        SendPause(0);
    } else {
        mPausePage.BeginTransitionOut();
        // Only the closing begins here: mPaused stays 1, and with it the pause branch of Update,
        // until UpdatePaused finds the transitions finished.
        mClosing = 1;
    }
}

void cGameplayScreen::UpdatePaused(float dt) {
    bool moving = false;
    for (cUIScreen* child = GetFirstChild(); child != nullptr; child = child->NextScreen()) {
        if (child->IsTransitioningOut()) {
            // The step must stand left of the ||. The other way round, one child still moving
            // would stop those after it from being stepped.
            moving = child->TransitionOutStep(dt) || moving;
        } else if (child->IsTransitioningIn()) {
            moving = child->TransitionInStep(dt) || moving;
        }
    }
    // The page is removed after the walk, so the child list does not change under the loop. Only
    // now does play go on: the flags drop and the session gets its 1.
    if (mClosing != 0 && !moving) {
        (void)RemoveChild(&mPausePage);
        mPausePage.SetActive(false);
        mClosing = 0;
        mPaused = 0;
        SendPause(1);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The HUD's slots

void cGameplayScreen::HandleHudMessage(const cScoreGainRecord* record) {
    if (record == nullptr || record->amount == 0) {
        return;
    }
    // Records with the flag set show the multiplier last stored; the others pass 0 in its place.
    mPopups.AddScorePopup(record->x, record->y, record->amount, record->flag != 0 ? mMultiplier : 0, &mScore);
}

void cGameplayScreen::SetWeaponCharge(int32_t value, int32_t player) {
    // A player without a panel gives null and the value is dropped.
    if (cHudWeaponsPanel* panel = WeaponsPanel(player)) {
        panel->SetWeaponCharge(value);
    }
}

void cGameplayScreen::SetLives(int32_t value, int32_t player) {
    if (cHudBarPanel* panel = PlayerPanel(player)) {
        panel->SetLives(value);
    }
}

void cGameplayScreen::SetMultiplier(int32_t value, int32_t) {
    // Stored as well as shown, because later score pop-ups use it.
    mMultiplier = value;
    mScore.SetMultiplier(value);
}

void cGameplayScreen::SetHealth(int32_t value, int32_t player) {
    if (cHudBarPanel* panel = PlayerPanel(player)) {
        panel->SetHealth(value);
        // There is one set of blood splats, so in two-player play it receives the health of both
        // players as each is set.
        mBloodSplats.SetHealth(value);
    }
}

void cGameplayScreen::SetDynamiteCount(float value, int32_t player) {
    if (cHudIconRowPanel* panel = DynamitePanel(player)) {
        panel->SetValue(value);
    }
}

void cGameplayScreen::ShowEndPage(cHudEndPage* page, bool show) {
    cUIScreen* screen = page != nullptr ? page->GetScreen() : nullptr;
    if (screen == nullptr) {
        return;
    }
    // Visibility and activity are switched together; only showing runs a transition, and hiding
    // takes effect at once.
    screen->SetVisible(show);
    screen->SetActive(show);
    if (show) {
        screen->BeginTransitionIn();
    }
}

void cGameplayScreen::SetUpEndPage(cHudEndPage* page, cScreenManager* owner, uintptr_t parameter) {
    cUIScreen* screen = page != nullptr ? page->GetScreen() : nullptr;
    if (screen == nullptr) {
        return;
    }
    // The page's screen gets the same owner and parameter as this one, and is then linked and
    // hidden, in that order.
    screen->Init(owner, parameter);
    AdoptChild(screen);
    ShowEndPage(page, false);
}

void cGameplayScreen::SetGameOver(uint8_t flag) {
    const uint8_t over = flag != 0 ? 1 : 0;
    // Written on each call, even when the screen's own state does not change, so the readers of
    // the mark stay in step with the latest call.
    if (mpBinding != nullptr && mpBinding->gameOverMark != nullptr) {
        *mpBinding->gameOverMark = over;
    }
    cHudEndPage* results = mpBinding != nullptr ? mpBinding->results : nullptr;
    cHudEndPage* tutorial = mpBinding != nullptr ? mpBinding->tutorialResult : nullptr;
    // Acts only on the change from 0 to 1, so a repeated report neither restarts the page's
    // transition nor plays the sound again.
    if (over != 0 && mGameOver == 0) {
        const cGameSettings* settings = mpBinding != nullptr ? mpBinding->score.settings : nullptr;
        if (settings != nullptr && settings->levelKind == LEVEL_KIND_TUTORIAL) {
            ShowEndPage(tutorial, true);
            if (tutorial != nullptr) {
                tutorial->Prepare(mWaveCounter, mLevelPassed);
            }
            // A passed tutorial gets the medal sound. The results page below plays the same sting
            // whether the level was passed or not.
            PlaySound(mLevelPassed != 0 ? MEDAL_SOUND : GAME_OVER_STING);
        } else {
            ShowEndPage(results, true);
            if (results != nullptr) {
                results->Prepare(mWaveCounter, mLevelPassed);
            }
            PlaySound(GAME_OVER_STING);
        }
    } else if (over == 0 && mGameOver != 0) {
        // Both pages are hidden, so it does not matter which one the level kind had chosen.
        ShowEndPage(results, false);
        ShowEndPage(tutorial, false);
    }
    // Stored last, because the branches above compare against the former value.
    mGameOver = over;
}

void cGameplayScreen::ClearLevelState() {
    mScore.ClearLevel();
    mBloodSplats.ClearSplats();
    // Cards still running are dropped without adding their scores.
    mCombos.ClearAll();
    mWaveCounter = 0;
}

void cGameplayScreen::ShowReward(const cComboKillRecord* record, int32_t player) {
    (void)player;
    mCombos.ReportKill(record);
}

void cGameplayScreen::ShowKillScore(const PVector3& at, int32_t amount, int32_t player) {
    if (amount == 0) {
        return;
    }
    // Outside versus play every kill is treated as player 0's: the shared score shows it, and that
    // player's streak sets the multiplier.
    const int32_t p = IsVersus() ? player : 0;
    cHudTextPanel* panel = ScorePanel(p);
    if (panel == nullptr) {
        return;
    }
    if (cPlayer* record = Player(p)) {
        // The streak is read afresh so that the pop-up matches this kill. Without a player record
        // the last multiplier stays in use.
        mMultiplier = mpBinding->score.roles.roster->GetPlayerState(record)->streak;
    }
    // The score panel takes the multiplier before the pop-up that uses it is added.
    SetMultiplier(mMultiplier, p);
    mPopups.AddKillScorePopup(at, amount, mMultiplier, panel);
}

void cGameplayScreen::ForwardKillScore(const cKillScoreRecord* record) {
    if (record != nullptr) {
        ShowKillScore(PVector3(record->x, record->y, record->z), record->amount, record->player);
    }
}

void cGameplayScreen::ShowMultiplierPopup(const PVector3& at, int32_t value) {
    // A value of 1 or less is no chain and shows nothing.
    if (value > 1) {
        mPopups.AddMultiKillPopup(at, value);
    }
}

void cGameplayScreen::ShowTextPopup(const cTextPopupRecord* record) {
    if (record != nullptr && record->text != nullptr) {
        mPopups.AddTextPopup(PVector3(record->x, record->y, record->z), record->text, record->player);
    }
}

void cGameplayScreen::ShowChainScore(const PVector3& at, float score) {
    // Cut to an integer; a count past what a pop-up shows is shown as the largest; not a number shows nothing.
    if (!(score > 1.0f)) {
        return;
    }
    // As a float 2147483647 rounds up to 2147483648, so the strict comparison keeps out that first
    // value the cast could not hold.
    const bool inRange = score > -2147483648.0f && score < 2147483647.0f;
    // The cast cuts the fraction: 3.7 shows 3, while 1.5 passes the test above, becomes 1 and is
    // then dropped by ShowMultiplierPopup.
    ShowMultiplierPopup(at, inRange ? (int32_t)score : INT32_MAX);
}

void cGameplayScreen::SetCenterText(const char16_t* text) {
    // Copied into the screen's own buffer and cut to its size. Null gives an empty text, which
    // Render does not draw.
    HudText::Copy(mCenterBuffer, KILL_TEXT_SIZE, text != nullptr ? text : u"");
    mCenterText.SetText(mCenterBuffer);
}

// ---------------------------------------------------------------------------------------------------------
// Co-operative screen

cHudBarPanel* cCoopGameplayScreen::PlayerPanel(int32_t player) {
    // Redefined lookups are all the inherited setters need to reach player 1; other numbers still
    // give null.
    return player == 0 ? &mPlayerPanel : player == 1 ? &mPlayerPanel2 : nullptr;
}
cHudWeaponsPanel* cCoopGameplayScreen::WeaponsPanel(int32_t player) {
    return player == 0 ? &mWeapons : player == 1 ? &mWeapons2 : nullptr;
}
cHudIconRowPanel* cCoopGameplayScreen::DynamitePanel(int32_t player) {
    return player == 0 ? &mDynamite : player == 1 ? &mDynamite2 : nullptr;
}

void cCoopGameplayScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    // The base sets up all that belongs to player 0 and to both players together; only the second
    // player's panels and the divider follow.
    cGameplayScreen::Init(owner, parameter);
    const cHudPanelContext* panels = mpBinding != nullptr ? &mpBinding->panels : nullptr;
    // The second panel is bound here, from the binding held at this moment, so a new binding
    // reaches it only with the next Init.
    mPlayerPanel2.Bind(mpBinding != nullptr ? &mpBinding->score : nullptr);
    mPlayerPanel2.Setup(1);
    mWeapons2.Setup(panels, 1);
    mFinder2.Setup(panels, 1);
    mDynamite2.Setup(panels, 1);
    mDivider.Create(PVector4(GAMEPLAY_DIVIDER_X, 0.0f, 0.0f, 0.0f),
                    PVector4(GAMEPLAY_DIVIDER_WIDTH, GAMEPLAY_SCREEN_HEIGHT, 0.0f, 0.0f), Texture("white_square.dds"), 1,
                    0, 0);
    mDivider.SetColour(DIVIDER_GREY, DIVIDER_GREY, DIVIDER_GREY, 1.0f);
}

void cCoopGameplayScreen::Reset() {
    cGameplayScreen::Reset();
    mPlayerPanel2.Reset();
    mWeapons2.Reset();
    mFinder2.Reset();
    mDynamite2.Reset();
    mDivider.Reset();
}

void cCoopGameplayScreen::ReleaseResources() {
    cGameplayScreen::ReleaseResources();
    mPlayerPanel2.ReleaseResources();
    mWeapons2.ReleaseResources();
    mFinder2.ReleaseResources();
    mDynamite2.ReleaseResources();
    mDivider.ReleaseResources();
}

void cCoopGameplayScreen::Refresh() {
    cGameplayScreen::Refresh();
    mPlayerPanel2.Refresh();
    mWeapons2.Refresh();
    mFinder2.Refresh();
    mDynamite2.Refresh();
    mDivider.Refresh();
}

void cCoopGameplayScreen::Update(float dt) {
    cGameplayScreen::Update(dt);
    // Read after the base update, which may have just ended the pause; the second player's panels
    // then step again in that same frame.
    if (mPaused != 0) {
        return;
    }
    mPlayerPanel2.Update(dt);
    mWeapons2.Update(dt);
    mFinder2.Update(dt);
    mDivider.Update(dt);
    mDynamite2.Update(dt);
    cWeaponsRole* weapons = mpBinding != nullptr ? mpBinding->score.roles.weapons : nullptr;
    // Having a second player implies a roster, so only the weapons need their own test.
    if (cPlayer* second = Player(1); second != nullptr && weapons != nullptr) {
        cInventoryReading inventory;
        weapons->ReadInventory(mpBinding->score.roles.roster->GetPlayerState(second)->inventory, inventory);
        mDynamite2.SetKind(inventory.dynamiteKind);
    }
    cPostEffectsRole* post = mpBinding != nullptr ? mpBinding->score.roles.postEffects : nullptr;
    if (mGameOver != 0 && post != nullptr && !post->GetControls().sepiaChosen) {
        post->GetControls().sepia = 1.0f;
        // Remembers that the sepia was turned on by this screen, so that EndGameOverSepia takes
        // back only what was set here.
        mGameOverSepia = 1;
    } else if (mGameOver == 0) {
        EndGameOverSepia();                     // a retry: the level plays in its colours again
    }
}

void cCoopGameplayScreen::EndGameOverSepia() {
    cPostEffectsRole* post = mpBinding != nullptr ? mpBinding->score.roles.postEffects : nullptr;
    // If sepia has been chosen in the controls meanwhile, its value is left as it is. The mark is
    // dropped in either case.
    if (mGameOverSepia != 0 && post != nullptr && !post->GetControls().sepiaChosen) {
        post->GetControls().sepia = 0.0f;
    }
    mGameOverSepia = 0;
}

// Leaving from a game over would otherwise carry the sepia out of the level, since no further
// Update of this screen would clear it.
void cCoopGameplayScreen::LeavePlay() { EndGameOverSepia(); }

// The two-player screens read no hide tweakable; the pause page, a child, is drawn by the base render.
void cCoopGameplayScreen::RenderTwoPlayer(cHudTextPanel* secondScore, cComboPanel* secondCombos) {
    // A second score panel is what tells versus play from co-operative play here.
    const bool versus = secondScore != nullptr;
    cUIDrawScope batched;                       // the screen and its panels go to the GL in runs
    // 1.
    cUIScreen::Render();
    if (mPaused != 0) {
        return;
    }
    const uint8_t flags = mpBinding != nullptr && mpBinding->context != nullptr ? mpBinding->context->GetViewFlags()
                                                                                 : 0;
    // 2.
    if (mGameOver == 0 && (flags & cGameplayContext::VIEW_HIDE_DIVIDER) == 0) {
        mDivider.Render();
    }
    // 3.
    if (mGameOver == 0 && (flags & cGameplayContext::VIEW_HIDE_PANELS) == 0) {
        if (GameplayTextLength(mCenterText.GetText()) > 1) {
            mCenterText.Render();
        }
        mFinder.Render();
        mFinder2.Render();
        // Co-operative play draws its combo cards early, beneath the other panels; versus play
        // draws both columns after the button prompt.
        if (!versus) {
            mCombos.Render();
        }
        mScore.Render();
        if (versus) {
            secondScore->Render();
        }
        mWeapons.Render();
        mWeapons2.Render();
        mBloodSplats.Render();
        mPopups.Draw();
        mDynamite.Render();
        mDynamite2.Render();
        mTimer.Render();
        // The defence panel belongs to co-operative play only.
        if (!versus) {
            mDefence.Render();
        }
        mPlayerPanel.Render();
        mPlayerPanel2.Render();
        mButtonPrompt.Render();
        if (versus) {
            mCombos.Render();
            if (secondCombos != nullptr) {
                secondCombos->Render();
            }
        }
        if (mWaveText.IsVisible()) {
            mWaveText.Render();
        }
        if (mScriptText.IsVisible()) {
            mScriptText.Render();
        }
    }
    // 4.
    mFadeImage.Render();
}

void cCoopGameplayScreen::Render() { RenderTwoPlayer(nullptr, nullptr); }

// ---------------------------------------------------------------------------------------------------------
// Versus screen

cHudTextPanel* cVersusGameplayScreen::ScorePanel(int32_t player) {
    // Each player has a score here, so kill scores, multipliers and pop-ups go to the player's own
    // panel.
    return player == 0 ? &mScore : player == 1 ? &mScore2 : nullptr;
}

void cVersusGameplayScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cCoopGameplayScreen::Init(owner, parameter);
    mScore2.Bind(mpBinding != nullptr ? &mpBinding->score : nullptr);
    mScore2.Setup(1);
    if (mpBinding != nullptr) {
        // Bind reaches only the first combo panel, so the second gets its links here, ahead of its
        // Init, which reads them.
        mCombos2.Bind(mpBinding->combos);
    }
    // Player 1 puts this column at the second position, x 555.
    mCombos2.Init(1, Context());
    SetUpEndPage(mpBinding != nullptr ? mpBinding->versusGameOver : nullptr, owner, parameter);
}

void cVersusGameplayScreen::Reset() {
    cCoopGameplayScreen::Reset();
    mScore2.Reset();
    mCombos2.ClearQueue();
}

void cVersusGameplayScreen::ReleaseResources() {
    cCoopGameplayScreen::ReleaseResources();
    mScore2.ReleaseResources();
    mCombos2.ReleaseResources();
}

void cVersusGameplayScreen::Refresh() {
    cCoopGameplayScreen::Refresh();
    mScore2.Refresh();
}

void cVersusGameplayScreen::Update(float dt) {
    cCoopGameplayScreen::Update(dt);
    // The base update may have ended the pause in this frame, so the flag is tested only after it.
    if (mPaused != 0) {
        return;
    }
    mScore2.Update(dt);
    mCombos2.Update(dt);
}

void cVersusGameplayScreen::Render() { RenderTwoPlayer(&mScore2, &mCombos2); }

void cVersusGameplayScreen::HandleHudMessage(const cScoreGainRecord* record) {
    if (record == nullptr || record->amount == 0) {
        return;
    }
    // Unlike the one-player version, this follows the record's player; a number other than 0 or 1
    // shows nothing.
    cHudTextPanel* panel = ScorePanel(record->player);
    if (panel != nullptr) {
        mPopups.AddScorePopup(record->x, record->y, record->amount, record->flag != 0 ? mMultiplier : 0, panel);
    }
}

void cVersusGameplayScreen::SetMultiplier(int32_t value, int32_t player) {
    if (cHudTextPanel* panel = ScorePanel(player)) {
        // One stored value serves both players: it holds the multiplier set last, and an unknown
        // player leaves it alone.
        mMultiplier = value;
        panel->SetMultiplier(value);
    }
}

void cVersusGameplayScreen::SetGameOver(uint8_t flag) {
    const uint8_t over = flag != 0 ? 1 : 0;
    // This version does not call the base one, so it has to write the shared mark itself.
    if (mpBinding != nullptr && mpBinding->gameOverMark != nullptr) {
        *mpBinding->gameOverMark = over;
    }
    cHudEndPage* page = mpBinding != nullptr ? mpBinding->versusGameOver : nullptr;
    // As in the base, only a change of state shows or hides the page. Versus play has a single
    // page for each outcome and level kind.
    if (over != 0 && mGameOver == 0) {
        ShowEndPage(page, true);
        if (page != nullptr) {
            page->Prepare(mWaveCounter, mLevelPassed);
        }
        PlaySound(GAME_OVER_STING);
    } else if (over == 0 && mGameOver != 0) {
        ShowEndPage(page, false);
    }
    mGameOver = over;
}

void cVersusGameplayScreen::ClearLevelState() {
    // The base clears what belongs to the first player and the wave counter; the second score and
    // column follow.
    cCoopGameplayScreen::ClearLevelState();
    mScore2.ClearLevel();
    mCombos2.ClearAll();
}

void cVersusGameplayScreen::ShowReward(const cComboKillRecord* record, int32_t player) {
    // Each player's kills feed that player's own column; reports for other numbers are ignored.
    if (player == 0) {
        mCombos.ReportKill(record);
    } else if (player == 1) {
        mCombos2.ReportKill(record);
    }
}

void cVersusGameplayScreen::ShowKillScore(const PVector3& at, int32_t amount, int32_t player) {
    // Outside numbers stop here, because in versus play the base method uses the player number as
    // it comes.
    if (player != 0 && player != 1) {
        return;
    }
    cGameplayScreen::ShowKillScore(at, amount, player);
}

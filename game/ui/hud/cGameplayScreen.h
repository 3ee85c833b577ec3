#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/frontend/cOptionsPages.h"
#include "game/ui/hud/cComboPanel.h"
#include "game/ui/hud/cHudBarPanel.h"
#include "game/ui/hud/cHudBloodSplats.h"
#include "game/ui/hud/cHudButtonPrompt.h"
#include "game/ui/hud/cHudDefencePanel.h"
#include "game/ui/hud/cHudIconRowPanel.h"
#include "game/ui/hud/cHudLabelPanel.h"
#include "game/ui/hud/cHudPanelContext.h"
#include "game/ui/hud/cHudPopups.h"
#include "game/ui/hud/cHudRow.h"
#include "game/ui/hud/cHudScoreContext.h"
#include "game/ui/hud/cHudTextPanel.h"
#include "game/ui/hud/cHudWeaponFinder.h"
#include "game/ui/hud/cHudWeaponsPanel.h"
#include "game/ui/hud/cMedalPopup.h"
#include "game/ui/screens/cUIScreen.h"

class cProfile;
struct cComboKillRecord;
struct cKillScoreRecord;
struct cScoreGainRecord;
struct cTextPopupRecord;

/*
===============================================================================

    cGameplayContext, cHudEndPage, cGameplayBinding

    What the in-game HUD screens ask of the game beyond the panels'
    seams: the score context's sounds, strings and session messages, and
    the level under way (its index, the progress record whose best scores
    the screen keeps in memory, the camera system's view flags: 0x20 hides
    the split-screen divider, 0x40 the HUD panels).

    The pages that come up at the end of a level (results, tutorial
    result, versus game over) are the front end's; the screen holds them
    as cHudEndPage and shows them as its children. A missing page (null)
    shows nothing.

    The binding carries the panels' own bindings (score panels and
    pop-ups, the other panels, the combo panels), the game-over mark (the
    byte SetGameOver writes; the combo panels, the low-life warning and
    the zombies read it) and the context. It must outlive the screens.

===============================================================================
*/
class cGameplayContext : public cHudScoreContext {
public:
    static constexpr uint8_t VIEW_HIDE_DIVIDER = 0x20;
    static constexpr uint8_t VIEW_HIDE_PANELS = 0x40;

    virtual int32_t GetLevelIndex() = 0;
    virtual cProfile* GetProfile() = 0;         // null: no best score is kept
    virtual uint8_t GetViewFlags() = 0;
};

class cHudEndPage {
public:
    virtual cUIScreen* GetScreen() = 0;
    // The page readied as it comes up: the waves counted in the level, and whether a tutorial was passed.
    virtual void Prepare(int32_t waves, uint8_t passed) = 0;

    virtual ~cHudEndPage() = default;
};

struct cGameplayBinding {
    cHudScoreBinding score;                     // its context: the gameplay context
    cHudPanelContext panels;
    cComboLinks combos;                         // its gameOver: the game-over mark
    cGameplayContext* context = nullptr;
    uint8_t* gameOverMark = nullptr;            // null: the screen's own flag only
    cHudEndPage* results = nullptr;
    cHudEndPage* tutorialResult = nullptr;
    cHudEndPage* versusGameOver = nullptr;
};

/*
===============================================================================

    cGameplayScreen, cCoopGameplayScreen, cVersusGameplayScreen

    The HUD over the arena while a level is played: one screen for one
    player, one for co-operative play (player two's panels on the right
    and a divider between the views) and one for versus play (player
    two's score and combos too, and the versus game-over page). Every
    element is a member; nothing is allocated during play.

    The gameplay group picks the screen by players mode, starts it, and
    feeds it: the status block every frame (SetHealth, SetLives,
    SetWeaponCharge, SetMultiplier, SetDynamiteCount, SetGameOver), the
    score and text pop-ups, the combo kills, the medals and the pause.

        screen.Bind(&binding);
        group.SwitchToScreen(&screen, 0);       // Init
        screen.SetHealth(7, 0);                 // ... the status block
        screen.Update(dt); screen.Render();     // every frame

    Every frame outside the pause it also keeps the level's best score in
    the progress record (in memory): single-player levels and challenges,
    and co-operative levels, whenever the score reaches the stored one.

    Pause: SetPaused(1) slides the options page in and tells the session
    (message 10, byte 0); SetPaused(0) slides it out and only once it has
    gone does the session hear byte 1.

    Main thread only.

===============================================================================
*/
class cGameplayScreen : public cUIScreen {
public:
    static constexpr int32_t SCRIPT_TEXT_COUNT = 101;
    static const uint32_t SCRIPT_TEXTS[SCRIPT_TEXT_COUNT];
    static constexpr uint32_t TEXT_WAVE = 567;
    static constexpr int32_t KILL_TEXT_SIZE = 80;
    static constexpr int32_t LINE_SIZE = 64;
    static constexpr float FADE_TIME = 1.5f;
    static constexpr const char* GAME_OVER_STING = "GameOverSting";
    static constexpr const char* MEDAL_SOUND = "MedalUnlock";

    cGameplayScreen();
    cGameplayScreen(const cGameplayScreen&) = delete;
    cGameplayScreen& operator=(const cGameplayScreen&) = delete;

    void Bind(const cGameplayBinding* binding);

    // Screen slots.
    void Reset() override;
    void Update(float dt) override;
    void Render() override;
    void ReleaseResources() override;
    void Refresh() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice* input) override;

    // The HUD's slots, fed by the gameplay group.
    virtual void HandleHudMessage(const cScoreGainRecord* record);
    virtual void SetWeaponCharge(int32_t value, int32_t player);
    virtual void SetLives(int32_t value, int32_t player);
    virtual void SetMultiplier(int32_t value, int32_t player);
    virtual void SetHealth(int32_t value, int32_t player);
    virtual void SetDynamiteCount(float value, int32_t player);
    virtual void SetGameOver(uint8_t flag);
    virtual void ClearLevelState();
    virtual void ShowReward(const cComboKillRecord* record, int32_t player);
    virtual void ShowKillScore(const VRDX::PVector3& at, int32_t amount, int32_t player);
    // Play is left for the front end: whatever tint the screen gave the world goes with it. The one-player
    // screen's render sets the tone every frame and leaves nothing behind.
    virtual void LeavePlay() {}

    void SetPaused(uint8_t flag);
    void UpdatePaused(float dt);
    void ForwardKillScore(const cKillScoreRecord* record);
    void ShowMultiplierPopup(const VRDX::PVector3& at, int32_t value);
    void ShowTextPopup(const cTextPopupRecord* record);
    // A chained prop's score over it (rounded down), on player one's score panel.
    void ShowChainScore(const VRDX::PVector3& at, float score);
    void ShowMedal(int32_t medal) { mMedalPopup.Show(medal); }
    void AdvanceButtonPrompt() { mButtonPrompt.Advance(); }
    void ResetButtonPrompt() { mButtonPrompt.Reset(); }

    // What the status block stores without a slot.
    void SetCenterText(const char16_t* text);
    void SetCounter(uint8_t show, int32_t value) {
        mShowCounter = show;
        mCounterValue = value;
    }
    void SetKillProgress(int32_t count, int32_t target) {
        mKillCount = count;
        mKillTarget = target;
    }
    void SetTime(float time) { mTime = time; }
    void SetFinishedValue(int32_t value) { mFinishedValue = value; }
    void SetLevelPassed(uint8_t passed) { mLevelPassed = passed; }
    void SetMedalScores(const uint32_t scores[cHudTextPanel::TIER_COUNT]) { mScore.SetMedalScores(scores); }

    // The screen flash (the gameplay group's message 49): the fade image pulses once over the duration.
    void StartFlash(float duration);

    bool IsLoaded() const { return mLoaded != 0; }
    bool IsPaused() const { return mPaused != 0; }
    bool IsClosing() const { return mClosing != 0; }
    bool IsGameOver() const { return mGameOver != 0; }
    bool IsFlashActive() const { return mFlashActive != 0; }
    float GetFlashElapsed() const { return mFlashElapsed; }
    int32_t GetMultiplier() const { return mMultiplier; }
    float GetTime() const { return mTime; }
    int32_t GetWaveCounter() const { return mWaveCounter; }
    int32_t GetFinishedValue() const { return mFinishedValue; }
    uint8_t GetLevelPassed() const { return mLevelPassed; }
    int32_t GetKillCount() const { return mKillCount; }
    int32_t GetKillTarget() const { return mKillTarget; }
    const char16_t* GetCounterLine() const { return mCounterBuffer; }
    cUIImage& GetFadeImage() { return mFadeImage; }
    cUIText& GetCenterText() { return mCenterText; }
    cUIText& GetKillText() { return mKillText; }
    cUIText& GetScriptText() { return mScriptText; }
    cUIText& GetWaveText() { return mWaveText; }
    cOptionsScreen& GetPausePage() { return mPausePage; }
    cHudBarPanel& GetPlayerPanel() { return mPlayerPanel; }
    cHudTextPanel& GetScorePanel() { return mScore; }
    cHudPopups& GetPopups() { return mPopups; }
    cHudWeaponsPanel& GetWeaponsPanel() { return mWeapons; }
    cHudBloodSplats& GetBloodSplats() { return mBloodSplats; }
    cHudIconRowPanel& GetDynamitePanel() { return mDynamite; }
    cHudLabelPanel& GetTimerPanel() { return mTimer; }
    cComboPanel& GetComboPanel() { return mCombos; }
    cHudRow& GetRow(int32_t index) { return mRows[index]; }
    cHudButtonPrompt& GetButtonPrompt() { return mButtonPrompt; }
    cMedalPopup& GetMedalPopup() { return mMedalPopup; }

protected:
    // The per-player members of a player number; null for a number the screen does not have.
    virtual cHudBarPanel* PlayerPanel(int32_t player);
    virtual cHudWeaponsPanel* WeaponsPanel(int32_t player);
    virtual cHudIconRowPanel* DynamitePanel(int32_t player);
    // Where a player's score goes (player one's panel unless the screen has one per player).
    virtual cHudTextPanel* ScorePanel(int32_t player);
    virtual bool IsVersus() const { return false; }

    void ShowEndPage(cHudEndPage* page, bool show);
    // An end page set up with the level: a child of this screen, hidden and taking no input until its game over
    // (one shown in the last level may still be active, and would take the pause page's presses).
    void SetUpEndPage(cHudEndPage* page, cScreenManager* owner, uintptr_t parameter);
    // A child added at the end of the list, unlinked from any list it was in before.
    void AdoptChild(cUIScreen* child);
    void UpdatePanels(float dt);
    void UpdateScriptAndWave(float dt);
    void StoreBestScore();
    void StepFlash(float dt);
    cPlayer* Player(int32_t index) const;
    VRDX::PTexture* Texture(const char* file) const;
    void PlaySound(const char* event) const;
    void SendPause(uint8_t byte) const;      // the session: 0 pauses, 1 resumes

    const cGameplayBinding* mpBinding = nullptr;

    // Screen flash.
    uint8_t mFlashActive = 0;
    float mFlashElapsed = 0.0f;
    float mFlashDuration = 0.0f;
    uint8_t mLoaded = 0;
    int32_t mMultiplier = 1;
    float mTime = 0.0f;
    int32_t mCounterValue = 0;
    uint8_t mShowCounter = 0;
    char16_t mKillBuffer[KILL_TEXT_SIZE] = {};
    cUIText mKillText;
    cUIImage mKillIcon;
    cUIText mCenterText;
    char16_t mCenterBuffer[KILL_TEXT_SIZE] = {};
    cUIText mCounterText;
    char16_t mCounterBuffer[LINE_SIZE] = {};
    uint8_t mGameOver = 0;
    cOptionsScreen mPausePage;
    uint8_t mPaused = 0;
    uint8_t mClosing = 0;
    cUIText mScriptText;
    cUIText mWaveText;
    int32_t mWaveCounter = 0;
    char16_t mWaveBuffer[LINE_SIZE] = {};
    cHudBarPanel mPlayerPanel;
    cHudTextPanel mScore;
    cHudPopups mPopups;
    cHudWeaponsPanel mWeapons;
    cHudBloodSplats mBloodSplats;
    cHudIconRowPanel mDynamite;
    cHudLabelPanel mTimer;
    cHudDefencePanel mDefence;
    cHudWeaponFinder mFinder;
    cMedalPopup mMedalPopup;
    cHudButtonPrompt mButtonPrompt;
    cComboPanel mCombos;
    // Rows for a layout to fill; hidden and never drawn today.
    cHudRow mRows[cHudRow::ROW_COUNT];
    int32_t mKillTarget = 0;
    int32_t mKillCount = 0;
    int32_t mLevelIndex = 0;
    int32_t mFinishedValue = 0;
    uint8_t mLevelPassed = 0;
    cUIImage mFadeImage;
    float mFadeTime = 0.0f;
};

class cCoopGameplayScreen : public cGameplayScreen {
public:
    static constexpr float DIVIDER_GREY = 0.5f;

    void Reset() override;
    void Update(float dt) override;
    void Render() override;
    void ReleaseResources() override;
    void Refresh() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    // The game-over sepia ends with play, so the menus after a two-player game are drawn in their colours.
    void LeavePlay() override;

    cUIImage& GetDivider() { return mDivider; }
    cHudBarPanel& GetSecondPlayerPanel() { return mPlayerPanel2; }
    cHudWeaponsPanel& GetSecondWeaponsPanel() { return mWeapons2; }
    cHudIconRowPanel& GetSecondDynamitePanel() { return mDynamite2; }

protected:
    cHudBarPanel* PlayerPanel(int32_t player) override;
    cHudWeaponsPanel* WeaponsPanel(int32_t player) override;
    cHudIconRowPanel* DynamitePanel(int32_t player) override;
    // Both two-player renders (no hide tweakable read); versus passes player two's score and combo panels.
    void RenderTwoPlayer(cHudTextPanel* secondScore, cComboPanel* secondCombos);
    // The sepia tone back to 0 when this screen set it (and the colour filter has not chosen sepia).
    void EndGameOverSepia();

    cHudBarPanel mPlayerPanel2;
    cHudWeaponsPanel mWeapons2;
    cHudWeaponFinder mFinder2;
    cHudIconRowPanel mDynamite2;
    cUIImage mDivider;
    uint8_t mGameOverSepia = 0;                 // the game-over sepia is this screen's
};

class cVersusGameplayScreen final : public cCoopGameplayScreen {
public:
    void Reset() override;
    void Update(float dt) override;
    void Render() override;
    void ReleaseResources() override;
    void Refresh() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;

    void HandleHudMessage(const cScoreGainRecord* record) override;
    void SetMultiplier(int32_t value, int32_t player) override;
    void SetGameOver(uint8_t flag) override;
    void ClearLevelState() override;
    void ShowReward(const cComboKillRecord* record, int32_t player) override;
    void ShowKillScore(const VRDX::PVector3& at, int32_t amount, int32_t player) override;

    cHudTextPanel& GetSecondScorePanel() { return mScore2; }
    cComboPanel& GetSecondComboPanel() { return mCombos2; }

protected:
    cHudTextPanel* ScorePanel(int32_t player) override;
    bool IsVersus() const override { return true; }

private:
    cHudTextPanel mScore2;
    cComboPanel mCombos2;
};

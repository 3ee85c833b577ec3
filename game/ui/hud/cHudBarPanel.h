#pragma once

#include <cstdint>

#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/hud/cHudScoreContext.h"

/*
===============================================================================

    cHudBarPanel

    A player's panel on the HUD: the health bar (green from 7, orange 4
    to 6, red below 4), the protection bar while the player is protected,
    the lives text and the portrait. The HUD screen stores the health
    level (0 to 10) and the lives it shows (SetHealth, SetLives); the
    panel reads the rest from its player.

    UpdateHealthDisplay, the last step of every update, fills the health
    bar, chooses the portrait by health band (a hurt face for a second
    when the health drops below the lowest level seen since the last full
    health, the rampage face while the rampage runs) and keeps the
    looping low-life warning running while the health is at or below
    iHealthLowStart, outside game over and menu levels.

        panel.Bind(&binding);
        panel.Setup(0);                         // in the HUD screen's Init
        panel.SetHealth(7);
        ... each frame: panel.Update(dt); panel.Render();

    A plain class (no virtual operations). Main thread only.

===============================================================================
*/
class cHudBarPanel {
public:
    static constexpr int32_t TEXT_SIZE = 64;
    static constexpr int32_t FULL_HEALTH = 10;
    static constexpr int32_t PORTRAIT_COUNT = 9;
    static constexpr int32_t RAMPAGE_PORTRAIT = 8;
    static constexpr float FLASH_TIME = 1.0f;
    static constexpr const char* WARNING_SOUND = "HUDLowLife";
    // The portrait files by player, image 0 to 8.
    static const char* const PORTRAITS[2][PORTRAIT_COUNT];

    // Start and end colours (RGB, 0 to 1) of the bars.
    struct cBarColours {
        float start[3];
        float end[3];
    };
    static const cBarColours GREEN;
    static const cBarColours ORANGE;
    static const cBarColours RED;
    static const cBarColours CYAN;
    // The health bar's colours for a health level.
    static const cBarColours& HealthColours(int32_t health);
    // Both fill colours of a bar, the alpha its own.
    static void ApplyColours(cUIBar& bar, const cBarColours& colours);

    cHudBarPanel() = default;
    cHudBarPanel(const cHudBarPanel&) = delete;
    cHudBarPanel& operator=(const cHudBarPanel&) = delete;

    void Bind(const cHudScoreBinding* binding) { mpBinding = binding; }
    void Setup(int32_t player);
    void Update(float dt);
    void Render();
    void Reset();
    void ReleaseResources();
    void Refresh();

    void SetHealth(int32_t health) { mHealth = health; }
    void SetLives(int32_t lives);
    void UpdateHealthDisplay(float dt);
    // The low-life warning silenced while the game is paused (the next update starts it again when needed).
    void StopWarning();

    int32_t GetHealth() const { return mHealth; }
    int32_t GetLives() const { return mLives; }
    bool IsFlashing() const { return mFlashing != 0; }
    bool IsWarningPlaying() const;
    // The portrait image (0 to 8) the head shows; -1 before the set-up.
    int32_t GetPortrait() const { return mPortrait; }
    cUIBar& GetHealthBar() { return mHealthBar; }
    cUIBar& GetProtectionBar() { return mProtectionBar; }
    cUIText& GetLivesText() { return mLivesText; }
    cUIImage& GetHeadImage() { return mHeadImage; }

private:
    cPlayer* Player() const;
    VRDX::PTexture* Portrait(int32_t image) const;
    void ShowPortrait(int32_t image);
    void UpdateWarning();

    const cHudScoreBinding* mpBinding = nullptr;
    cTkSoundHandle mWarningSound;
    cUIBar mHealthBar;
    cUIBar mProtectionBar;
    cUIText mLivesText;
    cUIImage mHeadImage;
    int32_t mHealth = 0;
    int32_t mLives = 0;
    float mFlashTimer = 0.0f;
    uint8_t mFlashing = 0;
    uint8_t mWarningStarted = 0;
    char16_t mLivesBuffer[TEXT_SIZE] = {};
    int32_t mPlayer = 0;
    int32_t mPortrait = -1;
    int32_t mOwnLastHealth = FULL_HEALTH; // the last-health level when the binding shares none
};

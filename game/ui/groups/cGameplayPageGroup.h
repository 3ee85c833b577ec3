#pragma once

#include <cstdint>

#include "game/core/screens/cScreenGroups.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/groups/cPageGroup.h"
#include "game/ui/hud/cGameplayScreen.h"

struct cHudRecord;

/*
===============================================================================

    cGameplayPageGroup

    The screen group of play (the manager's row 5): it holds the three
    HUD screens, shows the one of the players mode, draws a dark vignette
    under it when bEnableDarkVignette is set, and turns the messages of
    the rules, the players, the world and its own pages into calls on the
    current HUD screen:

         2  the rules' status block (cHudRecord), by players mode
         3  {players mode, ...}: the HUD of that mode started (another
            mode restarts the current one)
         6  cKillScoreRecord    7  cScoreGainRecord
         8, 9  cComboKillRecord of player one, player two
        10  cTextPopupRecord    11  the level's state cleared
        12  the medal (an i32 1 to 4) popped up
        13, 14  the button prompt advanced, reset
        15  cPropExplodedRecord: the chain count over the prop
        19, 20  pause, resume (the live players' weapon loops too)
        23, 24  the pause page's setting down, up
        36, 37  game over, tutorial end: to the session, then resume
        49  cScreenFlashRecord: the screen flash
        16, 17, 25 dropped; the rest reach the HUD screen

    Entering the group starts play (message 1 to the manager); the HUD is
    chosen later by message 3.

        group.Bind(&binding);                   // before the manager's Init
        manager.BindGroup(cScreenManager::ROW_GAMEPLAY, group);

===============================================================================
*/
class cGameplayPageGroup final : public cPageGroupOf<cGameplayGroup> {
public:
    static constexpr const char* VIGNETTE_IMAGE = "challenge7_dark.dds";
    static constexpr float CHARGE_ROUND_UP = 0.99f;

    cGameplayPageGroup();

    // The screens' binding; its settings give the players mode.
    void Bind(const cGameplayBinding* binding);

    void Init() override;
    void ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) override;
    void Render() override;
    void UpdateScreens(float dt, cTkInputDevice* input) override;
    void Exit(cState* next, uintptr_t param) override;
    void HandleMessage(uint32_t message, uintptr_t param) override;

    // A two-player screen's weapon charge: -1 for none or a negative charge, else any fraction counts whole.
    static int32_t ChargeUnits(float charge);

    cGameplayScreen* GetCurrentHud() const { return mpCurrent; }
    cGameplayScreen& GetSingle() { return mSingle; }
    cCoopGameplayScreen& GetCoop() { return mCoop; }
    cVersusGameplayScreen& GetVersus() { return mVersus; }
    cUIImage& GetVignette() { return mVignette; }

private:
    void ApplyStatus(const cHudRecord& status);
    void ApplyPlayers(int32_t mode);
    void SetLoopsStopped(bool stopped);
    void SendSession(cSessionMessage message);
    int32_t PlayersMode() const;

    const cGameplayBinding* mpBinding = nullptr;
    cGameplayScreen* mpCurrent = nullptr;
    cGameplayScreen mSingle;
    cCoopGameplayScreen mCoop;
    cVersusGameplayScreen mVersus;
    cUIImage mVignette;
};

/*
 * Runs the in-game HUD as a page group holding three screens, for one player, co-operative and
 * versus, of which one is current. Messages arrive in HandleMessage and go to the current HUD; the
 * level-settings message is what chooses and starts it. Each status message is spread over the HUD
 * by ApplyStatus, which in two-player modes takes the per-player values from the roster instead.
 * The binding supplies settings, roster, weapons and images, and must be set before the group is
 * shown for the vignette to get its texture.
 */
#include "game/ui/groups/cGameplayPageGroup.h"

#include "game/core/flow/cGameRules.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUITweakables.h"

using VRDX::PVector3;
using VRDX::PVector4;

namespace {

constexpr float GAMEPLAY_GROUP_SCREEN_WIDTH = 640.0f;
constexpr float GAMEPLAY_GROUP_SCREEN_HEIGHT = 480.0f;
// Both player slots are always tried; a slot without a player is skipped where it is read.
constexpr int32_t GAMEPLAY_GROUP_PLAYERS = 2;

} // namespace

// The current HUD starts as the one-player screen and is only ever pointed at one of the three
// members, which is why the message code uses it without a null test.
cGameplayPageGroup::cGameplayPageGroup() : mpCurrent(&mSingle) {}

// All three HUDs get the binding at once, so switching between them later needs no second bind.
void cGameplayPageGroup::Bind(const cGameplayBinding* binding) {
    mpBinding = binding;
    mSingle.Bind(binding);
    mCoop.Bind(binding);
    mVersus.Bind(binding);
}

// Without a binding or settings the mode falls back to one player, so callers need no null test of
// their own.
int32_t cGameplayPageGroup::PlayersMode() const {
    const cGameSettings* settings = mpBinding != nullptr ? mpBinding->score.settings : nullptr;
    return settings != nullptr ? settings->playersMode : PLAYERS_MODE_ONE;
}

// The message is dropped silently when there is no manager or the manager has no session.
void cGameplayPageGroup::SendSession(cSessionMessage message) {
    cStateMachine* session = GetManager() != nullptr ? GetManager()->GetSession() : nullptr;
    if (session != nullptr) {
        session->HandleMessage(message.Id(), message.Param());
    }
}

// Turns a charge into whole units, with -1 for no charge. The constant is added before the cast
// cuts off the fraction.
int32_t cGameplayPageGroup::ChargeUnits(float charge) {
    // Written as a negated comparison so that NaN, which fails every comparison, also gives -1
    // along with negative values.
    if (!(charge >= 0.0f)) {
        return -1;
    }
    const float units = charge + CHARGE_ROUND_UP;
    // As a float the limit rounds to 2147483648, so the largest value let through is 2147483520,
    // which fits in int32_t. Anything from the limit up, infinity included, becomes INT32_MAX,
    // because casting it would be undefined.
    return units < 2147483647.0f ? (int32_t)units : INT32_MAX;
}

// ---------------------------------------------------------------------------------------------------------
// The group's slots

void cGameplayPageGroup::Init() {
    cPageGroupOf<cGameplayGroup>::Init();
    // Goes back to the one-player HUD, so a choice made for an earlier level does not carry over.
    mpCurrent = &mSingle;
    SetScreen(nullptr);
    mVignette.Reset();
    mSingle.Reset();
    mCoop.Reset();
    mVersus.Reset();
}

void cGameplayPageGroup::ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) {
    // The list is empty: no screen starts until message 3 chooses the HUD.
    cPageGroupOf<cGameplayGroup>::ShowFirstScreen(manager, previous, param);
    // Sent after the base class has taken the manager and before the vignette is made.
    if (manager != nullptr) {
        manager->HandleMessage(cScreenMessages::MSG_START_GAME, 0);
    }
    const cUIResources* resources = mpBinding != nullptr ? mpBinding->score.resources : nullptr;
    // Covers the full 640 by 480 screen. With no resources the quad is still created, but with a
    // null texture.
    mVignette.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f),
                     PVector4(GAMEPLAY_GROUP_SCREEN_WIDTH, GAMEPLAY_GROUP_SCREEN_HEIGHT, 0.0f, 0.0f),
                     resources != nullptr ? resources->GetTexture(UIImageRow(VIGNETTE_IMAGE)) : nullptr, 0, 0, 0);
}

void cGameplayPageGroup::Render() {
    // Drawn before the base class draws the screens, so the HUD lies on top of the darkening.
    if (tweak::bEnableDarkVignette.GetBool()) {
        mVignette.Render();
    }
    cPageGroupOf<cGameplayGroup>::Render();
}

void cGameplayPageGroup::UpdateScreens(float dt, cTkInputDevice* input) {
    mVignette.Update(dt);
    if (tweak::bEnableDarkVignette.GetBool()) {
        // Set after Update so that the tweakable has the last word on alpha in each frame.
        mVignette.SetAlpha(tweak::fDarkVignetteAlpha.GetFloat());
    }
    cPageGroupOf<cGameplayGroup>::UpdateScreens(dt, input);
}

void cGameplayPageGroup::Exit(cState* next, uintptr_t param) {
    // The HUD is told that play is ending before the base class carries out the exit; the
    // vignette, which this group holds itself, is released last.
    if (mpCurrent != nullptr) {
        mpCurrent->LeavePlay();
    }
    cPageGroupOf<cGameplayGroup>::Exit(next, param);
    mVignette.ReleaseResources();
}

// ---------------------------------------------------------------------------------------------------------
// Messages

void cGameplayPageGroup::SetLoopsStopped(bool stopped) {
    cRosterRole* roster = mpBinding != nullptr ? mpBinding->score.roles.roster : nullptr;
    if (roster == nullptr) {
        return;
    }
    for (int32_t p = 0; p < GAMEPLAY_GROUP_PLAYERS; ++p) {
        // Pausing and resuming treat both slots alike; an empty slot is passed over.
        if (cPlayer* player = roster->GetPlayer(p)) {
            roster->SetWeaponLoops(player, stopped ? WEAPON_LOOPS_PAUSED : WEAPON_LOOPS_RESTARTED);
        }
    }
}

void cGameplayPageGroup::HandleMessage(uint32_t message, uintptr_t param) {
    // Taken before the switch, so in the level-settings case it still names the outgoing HUD after
    // the current one has changed.
    cGameplayScreen* hud = mpCurrent;
    switch (message) {
    case cScreenMessages::MSG_HUD:
        if (param != 0) {
            ApplyStatus(*cScreenMessages::Read<cScreenMessages::MSG_HUD>(param));
        }
        break;
    case cScreenMessages::MSG_LEVEL_SETTINGS: {
        // The outgoing HUD is released even when the same one is chosen again, so each level
        // starts from a fresh load.
        if (hud->IsLoaded()) {
            hud->ReleaseResources();
        }
        const cLevelSettingsMessage* settings = cScreenMessages::Read<cScreenMessages::MSG_LEVEL_SETTINGS>(param);
        // With no settings, or a mode not listed, the current HUD is kept and started again.
        if (settings != nullptr) {
            switch (settings->playersMode) {
            case PLAYERS_MODE_ONE:
                mpCurrent = &mSingle;
                break;
            case PLAYERS_MODE_COOP:
                mpCurrent = &mCoop;
                break;
            case PLAYERS_MODE_VERSUS:
                mpCurrent = &mVersus;
                break;
            default:
                break;
            }
        }
        SwitchToScreen(mpCurrent, 0);
        break;
    }
    case cScreenMessages::MSG_KILL_SCORE:
        hud->ForwardKillScore(cScreenMessages::Read<cScreenMessages::MSG_KILL_SCORE>(param));
        break;
    case cScreenMessages::MSG_SCORE_GAIN:
        hud->HandleHudMessage(cScreenMessages::Read<cScreenMessages::MSG_SCORE_GAIN>(param));
        break;
    case cScreenMessages::MSG_COMBO_KILL:
        // The two combo messages differ only in the index passed on, 0 here and 1 for the second.
        hud->ShowReward(cScreenMessages::Read<cScreenMessages::MSG_COMBO_KILL>(param), 0);
        break;
    case cScreenMessages::MSG_COMBO_KILL_SECOND:
        hud->ShowReward(cScreenMessages::Read<cScreenMessages::MSG_COMBO_KILL_SECOND>(param), 1);
        break;
    case cScreenMessages::MSG_TEXT_POPUP:
        hud->ShowTextPopup(cScreenMessages::Read<cScreenMessages::MSG_TEXT_POPUP>(param));
        break;
    case cScreenMessages::MSG_LEVEL_STARTED:
        hud->ClearLevelState();
        break;
    case cScreenMessages::MSG_MEDAL_WON:
        if (param != 0) {
            hud->ShowMedal(*cScreenMessages::Read<cScreenMessages::MSG_MEDAL_WON>(param));
        }
        break;
    case cScreenMessages::MSG_PROMPT_ADVANCE:
        hud->AdvanceButtonPrompt();
        break;
    case cScreenMessages::MSG_PROMPT_RESET:
        hud->ResetButtonPrompt();
        break;
    case cScreenMessages::MSG_CHAIN_SCORE:
        if (const cPropExplodedRecord* record = cScreenMessages::Read<cScreenMessages::MSG_CHAIN_SCORE>(param)) {
            hud->ShowChainScore(PVector3(record->x, record->y, record->z), record->chain);
        }
        break;
    // Swallowed on purpose: breaking here keeps these messages from reaching the base class
    // through the default case.
    case cScreenMessages::MSG_SILENT_16:
    case cScreenMessages::MSG_SILENT_17:
    case cScreenMessages::MSG_OPTION_REFRESH:
        break;
    case cScreenMessages::MSG_PAUSE:
        hud->SetPaused(1);
        SetLoopsStopped(true);
        break;
    case cScreenMessages::MSG_RESUME:
        hud->SetPaused(0);
        SetLoopsStopped(false);
        break;
    case cScreenMessages::MSG_OPTION_DECREASE:
        hud->GetPausePage().DecreaseOption();
        break;
    case cScreenMessages::MSG_OPTION_INCREASE:
        hud->GetPausePage().IncreaseOption();
        break;
    case cScreenMessages::MSG_GAME_OVER:
    case cScreenMessages::MSG_TUTORIAL_END:
        // The session hears of the end first, then the manager is sent a resume. A restart goes
        // out for game over and the tutorial's own message for a tutorial's end.
        SendSession(message == cScreenMessages::MSG_GAME_OVER ? cSessionMessage::Make<cSessionMessages::MSG_RESTART>()
                                                              : cSessionMessage::Make<cSessionMessages::MSG_TUTORIAL_END>());
        if (GetManager() != nullptr) {
            GetManager()->HandleMessage(cScreenMessages::MSG_RESUME, 0);
        }
        break;
    case cScreenMessages::MSG_SCREEN_FLASH:
        if (param != 0) {
            hud->StartFlash(cScreenMessages::Read<cScreenMessages::MSG_SCREEN_FLASH>(param)->duration);
        }
        break;
    default:
        cPageGroupOf<cGameplayGroup>::HandleMessage(message, param);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The status block

void cGameplayPageGroup::ApplyStatus(const cHudRecord& status) {
    const int32_t mode = PlayersMode();
    if (mode != PLAYERS_MODE_ONE && mode != PLAYERS_MODE_COOP && mode != PLAYERS_MODE_VERSUS) {
        return;
    }
    cGameplayScreen& hud = *mpCurrent;
    if (mode == PLAYERS_MODE_ONE) {
        // 1.
        hud.SetHealth((int32_t)status.health, 0);
        hud.SetWeaponCharge(status.weaponCharge, 0);
        hud.SetLives(status.lives, 0);
        // 2.
        hud.SetKillProgress(status.tutorialProgress[0], status.tutorialProgress[1]);
    }
    hud.SetCounter(status.debugCounter, status.levelCounter);
    uint32_t medals[cHudTextPanel::TIER_COUNT];
    for (int32_t i = 0; i < cHudTextPanel::TIER_COUNT; ++i) {
        medals[i] = (uint32_t)status.medalThresholds[i];
    }
    hud.SetMedalScores(medals);
    // 3.
    if (status.gameOver == 0) {
        // Co-operative play shows the record's single streak in slot 0; versus keeps a streak per
        // player, which ApplyPlayers sets.
        if (mode != PLAYERS_MODE_VERSUS) {
            hud.SetMultiplier(status.streak, 0);
        }
        hud.SetTime(status.time);
        // With a target of 5, for example, a streak of 4 does nothing and 5 moves the tutorial on.
        // The comparison is not for equality, so a streak that jumps past the target still counts.
        if (mode == PLAYERS_MODE_ONE && tweak::bTutorialMultiCount.GetBool() &&
            status.streak >= tweak::iMultiCountTarget.GetInt()) {
            // Once: the flag is cleared (and unlocked) as the step is sent.
            tweak::bTutorialMultiCount.SetBool(false, false);
            SendSession(cSessionMessage::Make<cSessionMessages::MSG_NEXT_TUTORIAL>());
        }
    } else {
        // Once the game is over the time and multiplier are no longer updated, so they keep their
        // last values while the reason is shown.
        hud.SetFinishedValue(status.gameOverReason);
    }
    // 4.
    hud.SetCenterText(status.statusText != nullptr ? status.statusText : u"");
    hud.SetGameOver(status.gameOver);
    if (mode == PLAYERS_MODE_ONE) {
        hud.SetLevelPassed(status.tutorialEnded);
        hud.SetDynamiteCount(status.dynamite, 0);
        return;
    }
    ApplyPlayers(mode);
}

void cGameplayPageGroup::ApplyPlayers(int32_t mode) {
    // A roster that is not null also proves the binding is not null, so the loop reads the binding
    // without testing it again.
    cRosterRole* roster = mpBinding != nullptr ? mpBinding->score.roles.roster : nullptr;
    if (roster == nullptr) {
        return;
    }
    cGameplayScreen& hud = *mpCurrent;
    for (int32_t p = 0; p < GAMEPLAY_GROUP_PLAYERS; ++p) {
        cPlayer* player = roster->GetPlayer(p);
        if (player == nullptr) {
            continue;
        }
        // The cast drops the fraction, so a health of 0.5 is shown as 0.
        hud.SetHealth((int32_t)roster->GetPlayerState(player)->health, p);
        hud.SetLives(roster->GetPlayerState(player)->lives, p);
        if (mode == PLAYERS_MODE_VERSUS) {
            hud.SetMultiplier(roster->GetPlayerState(player)->streak, p);
        }
        hud.SetDynamiteCount(roster->GetPlayerState(player)->dynamite, p);
        // Declared inside the loop so that each player starts from a default reading; without a
        // weapons role that default is what gets converted below.
        cInventoryReading reading;
        if (cWeaponsRole* weapons = mpBinding->score.roles.weapons) {
            weapons->ReadInventory(roster->GetPlayerState(player)->inventory, reading);
        }
        hud.SetWeaponCharge(ChargeUnits(reading.held.ChargeOrNone()), p);
    }
}

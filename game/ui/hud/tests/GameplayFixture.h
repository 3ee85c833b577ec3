/*
 * Gives a HUD test one cGameplayBinding whose pointers lead to objects the test can set or read,
 * so what a screen does lands in the call log and what it asks is answered from fields.
 * GameplayBinding's constructor resets the tweakables, then fills the score, panels and combos
 * parts and the end pages. Those parts share one settings object, one layout editor, one roster
 * and one game-over byte, so a single write in a test reaches them together. The log and the roles
 * are passed in and must outlive the binding.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/save/cProfile.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "game/ui/hud/cGameplayScreen.h"
#include "testing/game/cRecordingRoles.h"

/*
===============================================================================

    cRecordingGameplayContext, cRecordingEndPage, GameplayBinding

    The HUD screens' game as a test sees it: a context that logs sounds
    and session messages on the shared call log (message 10 with the byte
    it points at) and answers from plain fields, an end page that logs
    its Prepare, and one binding over the recording roles that every HUD
    screen and the gameplay group take. Player 0 is live with 3 lives.
    The HUD tweakables a test may set are put back to their defaults.

===============================================================================
*/
inline constexpr float HUD_FRAME = 1.0f / 60.0f;

class cRecordingGameplayContext final : public cGameplayContext {
public:
    explicit cRecordingGameplayContext(cCallLog& log) : mLog(log) {}

    void PlaySound(const char* event) override { mLog.Add("PlaySound", event); }
    // The serial goes up before it is handed out, so the first handle carries 1. IsSoundPlaying
    // compares it with the latest serial: after two starts the handle with serial 1 counts as
    // silent, though the second sound still plays.
    cTkSoundHandle StartSound(const char* event) override {
        mLog.Add("StartSound", event);
        playing = true;
        return cTkSoundHandle(nullptr, ++mSerial, 0);
    }
    // The handle is not looked at: stopping an older handle also clears the one playing flag.
    void StopSound(const cTkSoundHandle&) override {
        mLog.Add("StopSound");
        playing = false;
    }
    bool IsSoundPlaying(const cTkSoundHandle& sound) override { return playing && sound.serial == mSerial; }
    // The pointer leads into the map's own string, so it holds only until a test changes or erases
    // that entry. An unknown number gives an empty text, not null.
    const char16_t* GetString(uint32_t index) override {
        const auto found = strings.find(index);
        return found != strings.end() ? found->second.c_str() : u"";
    }
    void SendSessionMessage(cSessionMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t param = sent.Param();
        // For this message param is the address of a byte, which is read here during the call, so
        // the sender must pass a readable address. For the others only the number is logged.
        if (message == cSessionMessages::MSG_PAUSE) {
            mLog.Add("HudSession 10 byte", (int32_t) * (const uint8_t*)param);
        } else {
            mLog.Add("HudSession", message);
        }
    }
    bool IsScoreMarkerSet() override { return false; }
    bool IsGameOverShown() override { return gameOverMark != 0; }
    bool IsMenuBackgroundLevel() override { return false; }
    uint64_t GetLevelRecord() override { return 0; }
    int32_t GetDifficulty() override { return difficulty; }
    int32_t GetLevelIndex() override { return levelIndex; }
    cProfile* GetProfile() override { return &profile; }
    uint8_t GetViewFlags() override { return viewFlags; }

    std::map<uint32_t, std::u16string> strings;
    bool playing = false;
    int32_t difficulty = DIFFICULTY_NORMAL;
    int32_t levelIndex = 5;
    uint8_t viewFlags = 0;
    uint8_t gameOverMark = 0;
    cProfile profile;

private:
    cCallLog& mLog;
    uint16_t mSerial = 0;
};

class cRecordingEndPage final : public cHudEndPage {
public:
    cRecordingEndPage(cCallLog& log, const char* name) : mLog(log), mName(name) {}

    cUIScreen* GetScreen() override { return &screen; }
    void Prepare(int32_t waves, uint8_t passed) override {
        // The page's name leads the entry, so three pages on one log stay apart, as in "Versus
        // Prepare".
        mLog.Add((std::string(mName) + " Prepare").c_str(), waves, (int32_t)passed);
    }

    cUIScreen screen;

private:
    cCallLog& mLog;
    // Kept as a pointer without a copy, so the text must outlive the page; GameplayBinding passes
    // literals.
    const char* mName;
};

// Every HUD tweakable a test may change, back to its default.
inline void ResetHudTweakables() {
    for (cTweakable* tweakable :
         {&tweak::kfScriptTextDisplayTime, &tweak::kiScriptTextID, &tweak::kbScriptSound, &tweak::kfWaveTextDisplayTime,
          &tweak::kbWaveCountIncrement, &tweak::kbTutorialText, &tweak::kbInvincible, &tweak::bTutorialMultiCount,
          &tweak::iMultiCountTarget, &tweak::bEnableDarkVignette, &tweak::fDarkVignetteAlpha,
          &tweak::kfScriptTextFlashParam}) {
        tweakable->Reset();
        // Clears the lock as well as the value, so a tweakable locked in one test is not still
        // locked in the next.
        tweakable->SetLocked(false);
    }
}

struct GameplayBinding {
    explicit GameplayBinding(cCallLog& log, cRecordingRoles& roles)
        : context(log), results(log, "Results"), tutorial(log, "Tutorial"), versus(log, "Versus") {
        // The tweakables are shared by the whole test program, so they are reset here and again in
        // the destructor.
        ResetHudTweakables();
        binding.score.roles = roles.Roles();
        binding.score.context = &context;
        binding.score.settings = &settings;
        binding.score.layoutEditor = editor.get();
        binding.score.lastHealthLevel = &lastHealthLevel;
        binding.panels.layoutEditor = editor.get();
        binding.panels.settings = &settings;
        binding.panels.roster = &roles.roster;
        binding.panels.shared = &shared;
        binding.combos.roster = &roles.roster;
        binding.combos.gameOver = &context.gameOverMark;
        binding.combos.settings = &settings;
        binding.context = &context;
        // This is the byte the combos part points at and IsGameOverShown reads, so setting it once
        // tells all three.
        binding.gameOverMark = &context.gameOverMark;
        binding.results = &results;
        binding.tutorialResult = &tutorial;
        binding.versusGameOver = &versus;
        roles.roster.players[0].live = true;
        roles.roster.players[0].lives = 3;
        context.strings = {{cGameplayScreen::TEXT_WAVE, u"WAVE"}, {295, u"KILL THEM ALL"}};
    }
    ~GameplayBinding() { ResetHudTweakables(); }

    // Members are destroyed in reverse order, so the binding at the end goes before the objects it
    // points to. The editor is created by its initialiser, before the constructor's body takes its
    // address.
    cRecordingGameplayContext context;
    cRecordingEndPage results;
    cRecordingEndPage tutorial;
    cRecordingEndPage versus;
    cGameSettings settings;
    std::unique_ptr<cUILayoutEditor> editor = std::make_unique<cUILayoutEditor>();
    cHudPanelShared shared;
    int32_t lastHealthLevel = 10;
    cGameplayBinding binding;
};

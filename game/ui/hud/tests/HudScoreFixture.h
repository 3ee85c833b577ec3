#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "game/ui/hud/cHudScoreContext.h"
#include "testing/game/cRecordingRoles.h"

/*
===============================================================================

    cRecordingScoreContext, HudScoreFixture

    The HUD panels' game as a test sees it: a context that logs the
    sounds, the session messages and the looping sound's start and stop
    on the shared call log and answers from plain fields (strings by
    number, the markers, the level record), the recording roles, the
    game's settings and a layout editor, bound together in one binding.
    Player 0 is live with 3 lives; player 1 is absent until a test makes
    it live.

===============================================================================
*/
// One frame of the tests' updates.
inline constexpr float FRAME = 1.0f / 60.0f;

class cRecordingScoreContext final : public cHudScoreContext {
public:
    explicit cRecordingScoreContext(cCallLog& log) : mLog(log) {}

    void PlaySound(const char* event) override { mLog.Add("PlaySound", event); }
    cTkSoundHandle StartSound(const char* event) override {
        mLog.Add("StartSound", event);
        playing = true;
        return cTkSoundHandle(nullptr, ++mSerial, 0);
    }
    void StopSound(const cTkSoundHandle& sound) override {
        mLog.Add("StopSound", (uint32_t)sound.serial);
        playing = false;
    }
    bool IsSoundPlaying(const cTkSoundHandle& sound) override { return playing && sound.serial == mSerial; }
    const char16_t* GetString(uint32_t index) override {
        const auto found = strings.find(index);
        return found != strings.end() ? found->second.c_str() : u"";
    }
    void SendSessionMessage(cSessionMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t param = sent.Param();
        mLog.Add("SendSessionMessage", message, (uint32_t)param);
    }
    bool IsScoreMarkerSet() override { return scoreMarker; }
    bool IsGameOverShown() override { return gameOver; }
    bool IsMenuBackgroundLevel() override { return menuLevel; }
    uint64_t GetLevelRecord() override { return levelRecord; }
    int32_t GetDifficulty() override { return difficulty; }

    std::map<uint32_t, std::u16string> strings;
    bool playing = false; // the looping sound runs (a test may stop it)
    bool scoreMarker = false;
    bool gameOver = false;
    bool menuLevel = false;
    uint64_t levelRecord = 0;
    int32_t difficulty = DIFFICULTY_NORMAL;

private:
    cCallLog& mLog;
    uint16_t mSerial = 0;
};

struct HudScoreFixture {
    HudScoreFixture() : roles(log), context(log) {
        binding.roles = roles.Roles();
        binding.context = &context;
        binding.settings = &settings;
        binding.layoutEditor = editor.get();
        binding.lastHealthLevel = &lastHealthLevel;
        roles.roster.players[0].live = true;
        roles.roster.players[0].lives = 3;
        context.strings = {{32, u"BEST"}, {332, u"BRONZE"}, {730, u"SILVER"}, {609, u"GOLD"},
                           {8, u"DEV"},   {880, u"CASUAL"}, {458, u"NORMAL"}, {213, u"EXTREME"}};
    }

    cCallLog log;
    cRecordingRoles roles;
    cRecordingScoreContext context;
    cGameSettings settings;
    std::unique_ptr<cUILayoutEditor> editor = std::make_unique<cUILayoutEditor>();
    int32_t lastHealthLevel = 10;
    cHudScoreBinding binding;
};

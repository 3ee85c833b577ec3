#pragma once

// The selection screens over an owner that records what they send, the recording context (its words are
// "string <n>") and roles, a progress record with the first-run unlocks, the levels-unlocked switch that a case
// turns on, and the screens' sounds on the same call log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/save/cProfile.h"
#include "game/core/screens/tests/ScreensFixture.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/screens/cUIScreen.h"

// The screens' owner: every message it hears, the level record's path for message 5.
class cMessageRecordingOwner final : public cScreenManager {
public:
    explicit cMessageRecordingOwner(cCallLog& log) : mLog(log) {}
    void HandleMessage(uint32_t message, uintptr_t param) override {
        const cLevelRecord* record = message == 5 ? (const cLevelRecord*)param : nullptr;
        if (record != nullptr) {
            mLog.Add("Message", message, record->scriptPath);
            lastRecord = record;
        } else {
            mLog.Add("Message", message, (uint64_t)param);
        }
    }
    const cLevelRecord* lastRecord = nullptr;

private:
    cCallLog& mLog;
};

class cSelectionSounds final : public cUIScreenEnvironment {
public:
    explicit cSelectionSounds(cCallLog& log) : mLog(log) {}
    void PlaySound(const char* event) override { mLog.Add(event); }
    bool GetChar(char*) override { return false; }

private:
    cCallLog& mLog;
};

class SelectionFixture : public testing::Test {
protected:
    SelectionFixture() {
        profile.ResetProgress();
        profile.BindDebugFlags(debugFlags);
        cScreenBinding binding;
        binding.roles = roles.Roles();
        binding.context = &context;
        binding.settings = &settings;
        binding.profile = &profile;
        binding.environment = &sounds;
        owner.Bind(binding);
        InitSharedTextStyles();
    }
    ~SelectionFixture() override {
        cUIReleaseQueue::Get().Reset();         // the test's elements go with it
        ForgetFonts();
    }

    // Every shared style without a font again (a test's font goes with the test).
    static void ForgetFonts() {
        DefineTextStylesStep1(nullptr, nullptr);
        DefineTextStylesStep2(nullptr, nullptr);
        InitSharedTextStyles();
    }

    // The screens' environment in the owner's binding in place of the fixture's sounds.
    void BindEnvironment(cUIScreenEnvironment* environment) {
        cScreenBinding binding = owner.GetBinding();
        binding.environment = environment;
        owner.Bind(binding);
    }

    void SetLevelsUnlocked(bool on) { debugFlags[cProfile::DEBUG_FLAG_LEVELS_UNLOCKED] = on ? 1 : 0; }

    // Presses keys on a screen: L left, R right, U up, D down, C confirm, B back.
    template <class tScreen>
    static void Press(tScreen& screen, const char* keys) {
        for (const char* key = keys; *key != 0; ++key) {
            switch (*key) {
            case 'L': screen.OnLeft(); break;
            case 'R': screen.OnRight(); break;
            case 'U': screen.OnUp(); break;
            case 'D': screen.OnDown(); break;
            case 'C': screen.OnConfirm(); break;
            case 'B': screen.OnBack(); break;
            default: break;
            }
        }
    }

    // What the screens did, without the string table's look-ups, joined by " | ".
    std::string Calls() const {
        std::string joined;
        for (const std::string& call : log.calls) {
            if (call.rfind("GetString", 0) == 0) {
                continue;
            }
            joined += joined.empty() ? "" : " | ";
            joined += call;
        }
        return joined;
    }

    static std::u16string Words(const cUIText& text) { return text.GetText() != nullptr ? text.GetText() : u"(null)"; }
    static std::u16string Word(uint32_t number) {
        std::u16string words = u"string ";
        for (char c : std::to_string(number)) {
            words += (char16_t)c;
        }
        return words;
    }
    static const char* StyleName(const cTextStyleBase* style) {
        if (style == &gTextStyleMenu) return "menu";
        if (style == &gTextStyleMenuHighlight) return "highlight";
        if (style == &gTextStyleMenuLocked) return "locked";
        if (style == &gTextStyleMenuLockedHighlight) return "locked highlight";
        if (style == &gTextStyleLabel) return "label";
        if (style == &gTextStylePrompt) return "prompt";
        if (style == &gTextStyleFigure) return "figure";
        return "other";
    }
    // The visible flags of images as '1' and '0'.
    template <class tImages>
    static std::string Shown(const tImages& images) {
        std::string flags;
        for (const cUIImage* image : images) {
            flags += image->IsVisible() ? '1' : '0';
        }
        return flags;
    }

    cCallLog log;
    cRecordingRoles roles{log};
    cRecordingScreenContext context{log};
    cGameSettings settings;
    cProfile profile;
    uint8_t debugFlags[8] = {};
    cMessageRecordingOwner owner{log};
    cSelectionSounds sounds{log};
};

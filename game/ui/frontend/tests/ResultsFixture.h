#pragma once

// The end-of-level pages over the selection fixture's owner (the recording context and roles, a progress record),
// with the pages' sounds kept apart frame by frame, the tweakables a case changes put back, and a few helpers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/save/cProfile.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

// The pages' sounds: "<event>" lines, each frame's under its own number once the test starts counting frames.
class cEndPageSounds final : public cUIScreenEnvironment {
public:
    void PlaySound(const char* event) override { frames.back().push_back(event); }
    bool GetChar(char*) override { return false; }

    void NextFrame() { frames.emplace_back(); }
    // The sounds of every frame that had any: "<frame>:<event>x<count>" for each event, joined by " ".
    std::string Summary() const {
        std::string text;
        for (size_t f = 0; f < frames.size(); ++f) {
            std::vector<std::pair<std::string, int>> counts;
            for (const std::string& event : frames[f]) {
                if (!counts.empty() && counts.back().first == event) {
                    counts.back().second++;
                } else {
                    counts.push_back({event, 1});
                }
            }
            for (const auto& [event, count] : counts) {
                text += text.empty() ? "" : " ";
                text += std::to_string(f) + ":" + event + "x" + std::to_string(count);
            }
        }
        return text;
    }
    // The frames at which an event played (at least once).
    std::vector<int> FramesOf(const std::string& event) const {
        std::vector<int> at;
        for (size_t f = 0; f < frames.size(); ++f) {
            for (const std::string& played : frames[f]) {
                if (played == event) {
                    at.push_back((int)f);
                    break;
                }
            }
        }
        return at;
    }
    void Clear() { frames.assign(1, {}); }

    std::vector<std::vector<std::string>> frames{1};
};

class EndPageFixture : public SelectionFixture {
protected:
    EndPageFixture() {
        BindEnvironment(&pageSounds);
        context.levelNumber = 0;
        context.difficulty = DIFFICULTY_NORMAL;
    }
    ~EndPageFixture() override {
        for (cTweakable* tweakable : changed) {
            tweakable->Reset();
        }
    }

    void SetTweak(cTweakable& tweakable, int32_t value) {
        changed.push_back(&tweakable);
        tweakable.SetInt(value, false);
    }
    void SetScoreThresholds(int32_t bronze, int32_t silver, int32_t gold, int32_t dev) {
        SetTweak(tweak::iBronzeScore, bronze);
        SetTweak(tweak::iSilverScore, silver);
        SetTweak(tweak::iGoldScore, gold);
        SetTweak(tweak::iDevScore, dev);
    }
    // The progress record's per-kind combo counters (by combo kind 0 to 8), kill counters (by zombie kind) and
    // lifetime counter 0 (the kills).
    void SetComboCount(int kind, int32_t value) {
        std::memcpy(profile.GetBytes() + cProfile::OFFSET_NINE_COUNTERS + 4 * kind, &value, 4);
    }
    void SetKindKills(int kind, int32_t value) {
        std::memcpy(profile.GetBytes() + cProfile::OFFSET_TEN_COUNTERS + 4 * kind, &value, 4);
    }
    void SetKillTotal(uint32_t value) { std::memcpy(profile.GetBytes() + cProfile::OFFSET_COUNTERS, &value, 4); }
    // Player p live with a score.
    void SetScore(int p, uint64_t score) {
        roles.roster.players[p].live = true;
        roles.roster.players[p].score = score;
    }
    // Frames of dt, each with its sounds under a frame number of its own (from 1).
    template <class tPage>
    void Run(tPage& page, int frames, float dt) {
        for (int i = 0; i < frames; ++i) {
            pageSounds.NextFrame();
            page.Update(dt);
        }
    }
    // The captures asked for so far: a request is taken as the chain takes it when it draws the frame.
    int Captures() {
        bool& requested = roles.postEffects.controls.captureRequested;
        mCaptures += requested ? 1 : 0;
        requested = false;
        return mCaptures;
    }

    cEndPageSounds pageSounds;
    std::vector<cTweakable*> changed;

private:
    int mCaptures = 0;
};

#pragma once

#include <string>
#include <vector>

#include "game/world/effects/cWorldSounds.h"

// Sounds that play nothing: each Play takes a record of its own (valid until Stop or End), and every call is
// kept in order.
class cFakeWorldSounds final : public cWorldSounds {
public:
    static constexpr int RECORDS = 64;

    cTkSoundHandle Play(const char* name) override {
        played.push_back(name);
        if (mNext >= RECORDS) {
            return cTkSoundHandle();
        }
        const uint16_t slot = (uint16_t)mNext++;
        mRecords[slot].Init(cTkSoundHandle::Pack(slot, (uint16_t)(slot + 1)), nullptr);
        return cTkSoundHandle(&mRecords[slot], mRecords[slot].GetSerial(), slot);
    }
    void SetVolume(const cTkSoundHandle& sound, float volume) override {
        if (sound.IsValid()) {
            volumes.push_back(volume);
        }
    }
    void Stop(const cTkSoundHandle& sound, bool immediate) override {
        stops.push_back(immediate);
        End(sound);
    }
    float GetEffectsVolume() override { return effectsVolume; }

    // The sound ends by itself: its handle goes stale.
    void End(const cTkSoundHandle& sound) {
        if (sound.IsValid()) {
            sound.record->Clear();
        }
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& p : played) {
            n += p == name ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> played;
    std::vector<float> volumes;
    std::vector<bool> stops;
    float effectsVolume = 1.0f;

private:
    cTkSoundEvent mRecords[RECORDS];
    int mNext = 0;
};

/*
 * Switches between named music cues, keeping one sound handle per table entry. After Reset clears
 * the handles, LookUp has to fill them before SwitchTo can start a cue, since it starts valid
 * handles only. Track and front-end requests both end in SwitchTo, which records the name and
 * index that later calls read.
 */
#include "game/core/music/cMusicCues.h"

#include <cstdio>
#include <cstring>

#include "game/core/save/cProfile.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"

const char* const cMusicCues::CUE_NAMES[CUE_COUNT] = {"Track0", "Track1", "Track2", "Track3", "Track4",
                                                      "Track5", "Track6", "Track7", "Track8", "Track9",
                                                      "Track8", "Track9", "Track8", "Track9"};
const char* const cMusicCues::DEFAULT_CUE = "Track0";

void cMusicCues::Reset() {
    for (cTkSoundHandle& cue : mCues) {
        cue.Clear();
    }
    mCurrent = -1;
    mCurrentName[0] = 0;
}

void cMusicCues::LookUp(cTkSoundManager& sound) {
    for (int i = 0; i < CUE_COUNT; i++) {
        mCues[i] = sound.GetMusicEvent(CUE_NAMES[i]);
    }
}

// A repeated name matches at each of its entries: with valid handles, "Track8" starts entries 8,
// 10 and 12, and mCurrent ends at 12.
void cMusicCues::SwitchTo(cTkSoundManager& sound, const char* name) {
    for (int i = 0; i < CUE_COUNT; i++) {
        if (strcmp(CUE_NAMES[i], name) == 0 && mCues[i].IsValid()) {
            cTkSoundEvent::Start(mCues[i]);
            mCurrent = i;
        } else if (cTkSoundEvent::IsPlaying(mCues[i])) {
            cTkSoundEvent::Stop(mCues[i]);
        }
    }
    snprintf(mCurrentName, sizeof(mCurrentName), "%s", name);
    sound.SetCurrentMusic(GetCurrentMusicCue());
}

void cMusicCues::PlayMusicTrack(cTkSoundManager& sound, const char* name, float musicVolume,
                                float sfxVolume) {
    // strcmp in SwitchTo needs a non-null name.
    SwitchTo(sound, name != nullptr ? name : "");
    sound.SetMusicVolume(musicVolume);
    sound.SetSfxVolume(sfxVolume);
}

void cMusicCues::PlayMusicTrack(cTkSoundManager& sound, const char* name, const cProfile& profile) {
    PlayMusicTrack(sound, name, profile.GetMusicVolume(), profile.GetEffectsVolume());
}

void cMusicCues::PlayFrontEndMusic(cTkSoundManager& sound) {
    // Tests the last name requested, so repeated calls do not restart the track.
    if (strcmp(mCurrentName, DEFAULT_CUE) == 0) {
        return;
    }
    SwitchTo(sound, DEFAULT_CUE);
}

cTkSoundHandle cMusicCues::GetCurrentMusicCue() const {
    // After Reset the index is -1, which gives a default-constructed handle.
    return mCurrent >= 0 && mCurrent < CUE_COUNT ? mCues[mCurrent] : cTkSoundHandle();
}

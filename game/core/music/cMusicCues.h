#pragma once

#include <cstdint>

#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

class cTkSoundManager;
class cProfile;

/*
===============================================================================

    cMusicCues

    The music player, a part of the game object: a fixed table of 14 cue
    names and their sound handles, bound once during start-up (LookUp,
    after the sound manager has loaded its project) with GetMusicEvent, so
    switching tracks only starts and stops events that are already there.

    The table repeats "Track8" and "Track9" three times each; their
    handles share one event instance (a music event plays once at a time),
    so starting "Track8" sounds one Track8 and leaves the current cue at
    entry 12, the last one started.

    PlayMusicTrack starts every entry of that name (exact, case-sensitive),
    stops (fading) every other entry that plays, names the current track,
    hands the current cue to the sound manager and applies the music and
    effect volumes of the progress record (or the two given). PlayFrontEndMusic switches to "Track0" unless it is the current
    track already; it does not touch the volumes. An entry whose event the
    project lacks has a null handle and is skipped.

        music.Reset();                          // game init: no current cue
        music.LookUp(sound);                    // start-up, once Init answered true
        music.PlayMusicTrack(sound, "Track3", game.mSaveGame.mProfile);
        music.PlayFrontEndMusic(sound);

===============================================================================
*/
class cMusicCues {
public:
    static constexpr int CUE_COUNT = 14;
    static constexpr int NAME_SIZE = 32; // the current track name; longer names are cut
    static const char* const CUE_NAMES[CUE_COUNT];
    static const char* const DEFAULT_CUE; // "Track0"

    void Reset();
    void LookUp(cTkSoundManager& sound);
    void PlayMusicTrack(cTkSoundManager& sound, const char* name, const cProfile& profile);
    void PlayMusicTrack(cTkSoundManager& sound, const char* name, float musicVolume, float sfxVolume);
    void PlayFrontEndMusic(cTkSoundManager& sound);

    // The handle of the current cue when its index is 0 to 13, else the null handle.
    cTkSoundHandle GetCurrentMusicCue() const;
    int32_t GetCurrentIndex() const { return mCurrent; }
    const char* GetCurrentName() const { return mCurrentName; }
    const cTkSoundHandle& GetCue(int index) const { return mCues[index]; }

private:
    void SwitchTo(cTkSoundManager& sound, const char* name);

    cTkSoundHandle mCues[CUE_COUNT];
    int32_t mCurrent = -1;
    char mCurrentName[NAME_SIZE] = {};
};

#pragma once

#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

class cTkSoundManager;

/*
===============================================================================

    cWorldSounds

    The sound operations the world's fires and weather use: play an effect
    by its event name and keep its handle, set a handle's volume, stop it,
    and read the effects volume. A handle is valid while its sound plays
    (cTkSoundHandle::IsValid); a loop whose handle went stale is played
    again by its owner.

    cTkWorldSounds answers them from the game's sound manager; tests give
    an object of their own.

        cTkWorldSounds sounds(&game.GetSound());
        cTkSoundHandle loop = sounds.Play("FireSound");
        sounds.SetVolume(loop, sounds.GetEffectsVolume() * 0.5f);

    Main thread only.

===============================================================================
*/
class cWorldSounds {
public:
    virtual cTkSoundHandle Play(const char* name) = 0;
    virtual void SetVolume(const cTkSoundHandle& sound, float volume) = 0;
    virtual void Stop(const cTkSoundHandle& sound, bool immediate) = 0;
    virtual float GetEffectsVolume() = 0;

protected:
    ~cWorldSounds() = default;
};

class cTkWorldSounds final : public cWorldSounds {
public:
    explicit cTkWorldSounds(cTkSoundManager* manager = nullptr) : mpManager(manager) {}
    void Bind(cTkSoundManager* manager) { mpManager = manager; }

    cTkSoundHandle Play(const char* name) override;
    void SetVolume(const cTkSoundHandle& sound, float volume) override;
    void Stop(const cTkSoundHandle& sound, bool immediate) override;
    float GetEffectsVolume() override;

private:
    cTkSoundManager* mpManager;
};

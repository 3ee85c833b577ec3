#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cRoles.h"
#include "heaps/cPoolHandle.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

class cCameraSystem;
class cPlayerManager;

/*
===============================================================================

    cZombieGameLink

    What the zombie manager asks of the game around it beside the roles:
    sound events by name, the four dance tracks (music events held by
    handle: start, stop, volume, freed at unload), the user's music
    volume and the game music's ducking scale, the pads' rumble, and the
    dance counter of the progress record with its achievement (nothing
    in a tutorial). The program answers it from the game object
    (game/app); tests record it.

===============================================================================
*/
class cZombieGameLink {
public:
    virtual void PlaySfx(const char* name) = 0;
    // A music event bound to a new handle, not started; the null handle when there is none.
    virtual cTkSoundHandle GetMusicEvent(const char* name) = 0;
    virtual void StartSound(const cTkSoundHandle& sound) = 0;
    virtual void StopSound(const cTkSoundHandle& sound) = 0;
    virtual void SetSoundVolume(const cTkSoundHandle& sound, float volume) = 0;
    // The event record cleared and its slot given back to the sound manager.
    virtual void FreeSound(const cTkSoundHandle& sound) = 0;
    virtual float GetMusicVolume() = 0;
    virtual void SetMusicScale(float scale) = 0;
    // The rumble slot, -1 when none could start; StopRumble frees it and sets the slot to -1.
    virtual int32_t StartRumbleTimed(int32_t pad, float strength, float seconds) = 0;
    virtual void StopRumble(int32_t& slot) = 0;
    // One more dance started: the progress record's dance counter and its achievement.
    virtual void CountDance() = 0;

protected:
    ~cZombieGameLink() = default;
};

/*
===============================================================================

    cZombieSpawnHook

    Where the zombie manager's SpawnZombie makes a zombie while the
    zombies' own set-up by kind is still to come: the program points it
    at the zombies it runs with. The answer is the new zombie's entity
    handle, or the null handle when none was made.

===============================================================================
*/
class cZombieSpawnHook {
public:
    virtual cPoolHandle<cEntity> SpawnZombie(const VRDX::PVector3& position, int32_t kind, int32_t grade) = 0;

protected:
    ~cZombieSpawnHook() = default;
};

/*
===============================================================================

    cZombieBinding

    Everything the zombie manager works with, bound once by the program
    (cZombieManager::Bind): the roles, the player manager, the game link, what the model
    pools work with (asset table, render list, input/output thread, file
    device, heaps, character models) and what the effect pools work with
    (particle manager, heaps, render list), and the spawn hook. A null
    role, link or hook is a part that is not there: the work that needs
    it is skipped (without a hook SpawnZombie takes its own records).

===============================================================================
*/
struct cZombieBinding {
    cRoles roles;
    cPlayerManager* players = nullptr;          // the nearest player of a spawn
    cZombieGameLink* game = nullptr;
    cModelPool::cContext models;
    cEffectPool::cContext effects;
    cZombieSpawnHook* spawnHook = nullptr;
    cCameraSystem* cameras = nullptr;           // the super zombie's stomp shakes them
    const uint8_t* frontEnd = nullptr;          // set while the background level behind the menus runs
};

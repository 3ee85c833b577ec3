#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/vocabulary/cScreenMessages.h"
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
    in a tutorial); and, for the zombie records, the game's words (game
    mode, front-end level, player mode, tutorial), the screen manager's
    messages, the achievement check and what a kill tells the game
    (session messages, the progress record's kill counters). The
    program answers it from the
    game object (game/app); tests record it. The record's words have
    defaults of ordinary one-player play, so a test link answers only
    what it means to change.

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
    // A player's own rumble: started (the slot, -1 when none), or the running slot changed (true when
    // an intensity of 0 or less ended it and set the slot to -1).
    virtual int32_t StartRumble(int32_t, float, float) { return -1; }
    virtual bool UpdateRumble(int32_t&, float, float) { return false; }

    // The game's words the zombie records read.
    static constexpr int32_t GAME_MODE_ZOMBIE_PEN = 4;
    static constexpr int32_t PLAYERS_MODE_VERSUS = 2;
    virtual int32_t GetGameMode() { return 0; }
    // The front end's background level is running (the binding's frontEnd word answers too, where there is one).
    virtual bool IsFrontEnd() { return false; }
    // 0 one player, else co-operative or versus (PLAYERS_MODE_VERSUS) play.
    virtual int32_t GetPlayersMode() { return 0; }
    virtual bool IsTutorial() { return false; }
    virtual void SendScreenMessage(cScreenMessage) {}
    // A value offered to the platform's achievement check of the achievement.
    virtual void OfferAchievement(int32_t, int32_t) {}

    // What a kill tells the game: the game session's messages (42 a kill, 45 a bat kill), one more of a
    // lifetime counter of the progress record (0 total kills, 3 brain-gun kills; it stops past 999,999,999)
    // and one more of its per-kind kill counters (slot 0 to 9).
    virtual void SendSessionMessage(cSessionMessage) {}
    virtual void AddKill(int32_t) {}
    virtual void AddKindKill(int32_t) {}

protected:
    ~cZombieGameLink() = default;
};

/*
===============================================================================

    cZombieBinding

    Everything the zombie manager works with, bound once by the program
    (cZombieManager::Bind): the roles, the player manager, the game link, what the model
    pools work with (asset table, render list, input/output thread, file
    device, heaps, character models) and what the effect pools work with
    (particle manager, heaps, render list), the cameras the super
    zombie's stomp shakes and the front end's word. A null role or link
    is a part that is not there: the work that needs it is skipped.

===============================================================================
*/
struct cZombieBinding {
    cRoles roles;
    cPlayerManager* players = nullptr;          // the nearest player of a spawn
    cZombieGameLink* game = nullptr;
    cModelPool::cContext models;
    cEffectPool::cContext effects;
    cCameraSystem* cameras = nullptr;           // the super zombie's stomp shakes them
    const uint8_t* frontEnd = nullptr;          // set while the background level behind the menus runs
};

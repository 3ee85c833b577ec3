#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/cRoles.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

class cCameraSystem;
class cZombieManager;

/*
===============================================================================

    cPropGameLink and cPropBinding

    What the prop manager and its props ask of the game beside the roles:
    sound effects by name and looping sounds by handle (the switches'
    loops), a pad's timed rumble, the rules' player mode (versus play
    keeps no defended object) and the light-map colour that tints a
    prop's model. Every operation has a default of ordinary one-player
    play without sound, so a test link answers only what it means to
    change. The program answers it from the game object (game/app).

    The binding is what the manager is bound with once: the program's
    role record, the link, what its model and effect pools are made with,
    the cameras (the blasts' shake), the zombie manager (the carcass and
    blood pools it makes, the zombies a bait draws). Any pointer may be
    null; the work that needs it is skipped.

===============================================================================
*/
class cPropGameLink {
public:
    static constexpr int32_t PLAYERS_MODE_VERSUS = 2;

    virtual void PlaySfx(const char*) {}
    // A sound kept by handle (the null handle when none started), its end.
    virtual cTkSoundHandle PlaySound(const char*) { return cTkSoundHandle(); }
    virtual void StopSound(const cTkSoundHandle&) {}
    // A timed rumble on a player's pad.
    virtual void StartRumble(int32_t, float, float) {}
    // 0 one player, else co-operative or versus (PLAYERS_MODE_VERSUS) play.
    virtual int32_t GetPlayersMode() { return 0; }
    // The level light map's colour at a position; white without one.
    virtual VRDX::PVector3 GetLightColour(const VRDX::PVector3&) { return VRDX::PVector3(1.0f); }
    // ----- Behaviour: a kept sound's parameter 0 and its start again (the defended character's hit voice);
    // messages to the screen manager (the exploded prop's chain pop-up, its record read during the call) and to
    // the game session (the rules: a lost teddy, the tutorial's remote explosive).
    virtual void SetSoundParameter(const cTkSoundHandle&, float) {}
    virtual void StartSound(const cTkSoundHandle&) {}
    virtual void SendScreenMessage(cScreenMessage) {}
    virtual void SendSessionMessage(cSessionMessage) {}
    // ----- Switches: a kept loop's volume (0 to 1) and whether it still plays; whether the game session is
    // paused (a running effect's loop is stopped then and started again once play goes on).
    virtual void SetSoundVolume(const cTkSoundHandle&, float) {}
    virtual bool IsSoundPlaying(const cTkSoundHandle&) { return false; }
    virtual bool IsGamePaused() { return false; }

protected:
    ~cPropGameLink() = default;
};

struct cPropBinding {
    cRoles roles;
    cPropGameLink* game = nullptr;
    cModelPool::cContext models;
    cEffectPool::cContext effects;
    cCameraSystem* cameras = nullptr;
    cZombieManager* zombies = nullptr;
};

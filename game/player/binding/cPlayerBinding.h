#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/cRoles.h"

/*
===============================================================================

    cPlayerInput

    What one player reads of its controls in a frame: the game actions
    (0..25, each a value 0..1, never consumed), a key by its virtual-key
    code (the debug weapon keys '[' and ']'), the cursor in client pixels,
    the window's client size, and a cursor warp for the mouse aim. The player update gets one while the input record of its slot
    is active, null otherwise; the program's form reads the game's input
    device (cTkPlayerInput), tests give their own.

===============================================================================
*/
class cPlayerInput {
public:
    virtual float GetAction(int32_t action) = 0;
    // The action's value with its press taken away (a one-off button: kick, remote detonation, drop); an
    // input without presses to take reads it as GetAction does.
    virtual float ConsumeAction(int32_t action) { return GetAction(action); }
    virtual bool IsKeyDown(int32_t virtualKey) = 0;
    virtual VRDX::PVector3 GetCursor() = 0;
    // The window's client area in pixels; false when there is no window: nothing to aim in.
    virtual bool GetClientSize(int32_t* width, int32_t* height) = 0;
    // The system cursor to (x, y) of the client area.
    virtual void WarpCursor(int32_t x, int32_t y) = 0;

protected:
    ~cPlayerInput() = default;
};

/*
===============================================================================

    cPlayerGameLink

    What the players read of the game around them and tell it, beside the
    roles: the session's pause, the camera system's view flags (0x40: no
    player ring), the developer weapon marker, the control type (3 mouse
    and keyboard, 4 pad) and mouse sensitivity in force (the options keep
    them beside the progress record, which stores them), the rules' player
    mode (0 one player), the screen manager's messages and sound effects by
    name; what damage reads (the difficulty, the game mode) and the pad's
    rumble, whose defaults (normal difficulty, no pen, no rumble) serve the
    links that do not answer them. (The light colour and
    the game-over byte come through the entities' binding.)
    The program answers it from the game object (game/app); tests answer
    from plain fields.

===============================================================================
*/
class cPlayerGameLink {
public:
    virtual bool IsPaused() = 0;
    virtual uint8_t GetViewFlags() = 0;
    virtual bool IsWeaponDebugOn() = 0;
    virtual int32_t GetControlType() = 0;
    virtual int32_t GetMouseSensitivity() = 0;
    // The rules' player mode: 0 one player, else co-operative or versus play.
    virtual int32_t GetPlayersMode() = 0;
    virtual void SetMouseSensitivity(int32_t sensitivity) = 0;
    virtual void SendScreenMessage(cScreenMessage) = 0;
    virtual void PlaySfx(const char* name) = 0;

    // ----- Damage: the world's difficulty (0 casual, 1 normal, 2 extreme), the game mode (4: the zombie pen)
    // and a timed rumble on the player's pad.
    virtual int32_t GetDifficulty() { return 1; }
    virtual int32_t GetGameMode() { return 0; }
    virtual void StartRumble(int32_t pad, float strength, float seconds) {}

protected:
    ~cPlayerGameLink() = default;
};

/*
===============================================================================

    cPlayerBinding

    Everything the player manager and its players work with, bound once
    by the program before the game's Init (cPlayerManager::Bind): the
    roles of the neighbouring subsystems, the game link and what the
    model pools and the effect pool work with. The level, the game-over byte and the shadow
    decals come through the entities' own binding (cEntity::GetBinding).
    A null role or link is a subsystem that is not there: the work that
    needs it is skipped.

===============================================================================
*/
struct cPlayerBinding {
    cRoles roles;
    cPlayerGameLink* game = nullptr;
    cModelPool::cContext models;
    cEffectPool::cContext effects;
};

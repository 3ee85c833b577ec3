#pragma once

#include <cstdint>

/*
===============================================================================

    cTkInputFacts

    What the input device needs to know of the game, asked afresh whenever
    it needs it: the player's control type (progress record), whether a
    menu is in front (the menu camera, a paused session, or the rules phase
    "ended"), and the settings the game keeps (pad mode, XInput id, the
    DirectInput GUID text, the binding table) with its rumble switch. The
    game object answers these; tests answer them with a record of their own.

===============================================================================
*/
class cTkInputFacts {
public:
    enum eControlType : int32_t { CONTROL_KEYBOARD_MOUSE = 3, CONTROL_PAD = 4 };
    enum ePadMode : uint32_t { PAD_NONE = 0, PAD_XINPUT = 1, PAD_DINPUT = 2 };
    static constexpr int32_t BINDING_COUNT = 29;
    static constexpr int32_t RULES_PHASE_ENDED = 1;

    virtual ~cTkInputFacts() = default;

    virtual int32_t GetControlType() const = 0;  // 3 keyboard and mouse, 4 pad
    virtual bool IsMenuCameraActive() const = 0; // the world camera system's menu mode (5)
    virtual bool IsSessionPaused() const = 0;
    virtual int32_t GetRulesPhase() const = 0; // 1: ended

    virtual uint32_t GetPadMode() const = 0;              // ePadMode
    virtual uint32_t GetXInputId() const = 0;             // the pad user to read; 4 and above: none
    virtual const char* GetDInputGuid() const = 0;        // the settings' GUID text; may be empty, never null
    virtual uint32_t GetBinding(int32_t index) const = 0; // 0..28 as in the settings file; 0 outside
    virtual bool IsRumbleSwitchOn() const = 0;
};

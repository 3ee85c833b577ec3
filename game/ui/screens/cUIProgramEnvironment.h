#pragma once

#include "game/ui/screens/cUIScreen.h"

class cTkInputDevice;
class cTkSoundManager;

/*
===============================================================================

    cUIProgramEnvironment

    The screens' environment in the program: sounds start in the game's
    sound manager's effect group (the handle is not kept), the typed
    character is the application's (consumed), the pad is the game's
    input device's when a pad of its pad mode answers. Without a sound manager
    sounds are silent; without an application nothing is typed.

        environment.Bind(&game.GetSound());
        binding.environment = &environment;     // the screen manager's binding

===============================================================================
*/
class cUIProgramEnvironment final : public cUIScreenEnvironment {
public:
    cUIProgramEnvironment() = default;
    cUIProgramEnvironment(const cUIProgramEnvironment&) = delete;
    cUIProgramEnvironment& operator=(const cUIProgramEnvironment&) = delete;

    void Bind(cTkSoundManager* sound) { mpSound = sound; }
    // The input device whose pad the screens ask about (null: no pad).
    void BindInput(const cTkInputDevice* input) { mpInput = input; }

    void PlaySound(const char* event) override;
    bool GetChar(char* out) override;
    bool IsPadPresent() override;

private:
    cTkSoundManager* mpSound = nullptr;
    const cTkInputDevice* mpInput = nullptr;
};

#pragma once

#include "game/ui/screens/cUIScreen.h"

class cTkSoundManager;

/*
===============================================================================

    cUIProgramEnvironment

    The screens' environment in the program: sounds start in the game's
    sound manager's effect group (the handle is not kept), the typed
    character is the application's (consumed). Without a sound manager
    sounds are silent; without an application nothing is typed.

        environment.Bind(&game.mSound);
        cUIScreenContext::Get().environment = &environment;

===============================================================================
*/
class cUIProgramEnvironment final : public cUIScreenEnvironment {
public:
    cUIProgramEnvironment() = default;
    cUIProgramEnvironment(const cUIProgramEnvironment&) = delete;
    cUIProgramEnvironment& operator=(const cUIProgramEnvironment&) = delete;
    ~cUIProgramEnvironment() override;         // unbinds itself from the screens' context

    void Bind(cTkSoundManager* sound) { mpSound = sound; }

    void PlaySound(const char* event) override;
    bool GetChar(char* out) override;

private:
    cTkSoundManager* mpSound = nullptr;
};

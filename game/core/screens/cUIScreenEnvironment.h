#pragma once

/*
===============================================================================

    cUIScreenEnvironment, cUIScreenContext

    What screens ask of the program beyond their owner: a sound event
    started by its name (the handle is not kept), the last character
    typed in the window (consumed) and whether the first player's pad is
    there. The program binds one environment in the screen manager's
    binding (cScreenBinding::environment) at start-up; tests bind a
    recording one there.

    cUIScreenContext is the screens' view of it: a screen reads it from
    its owner (cUIScreen::Context) and hands it to the plain panels it
    owns. Without an environment sounds are silent, no character is
    typed and no pad is there.

        binding.environment = &environment;     // before the manager's Init
        ...
        Context().PlaySound("MenuMove");        // in a screen

    Main thread only.

===============================================================================
*/
class cUIScreenEnvironment {
public:
    virtual void PlaySound(const char* event) = 0;
    virtual bool GetChar(char* out) = 0;        // true and the character when one was typed
    // Whether the first player's pad is there (a pad of the current pad mode answers); none by default.
    virtual bool IsPadPresent() { return false; }

    virtual ~cUIScreenEnvironment() = default;
};

struct cUIScreenContext {
    cUIScreenEnvironment* environment = nullptr;

    void PlaySound(const char* event) const {
        if (environment != nullptr) {
            environment->PlaySound(event);
        }
    }
    bool GetChar(char* out) const { return environment != nullptr && environment->GetChar(out); }
    bool IsPadPresent() const { return environment != nullptr && environment->IsPadPresent(); }
};

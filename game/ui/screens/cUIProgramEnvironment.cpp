/*
 * Forwards the screens' sound, typed-character and pad requests to the sound manager, the
 * application and the input device, each behind a null check.
 */
#include "game/ui/screens/cUIProgramEnvironment.h"

#include "framework/src/FWApplication.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"

void cUIProgramEnvironment::PlaySound(const char* event) {
    if (mpSound != nullptr) {
        (void)mpSound->PlaySfx(event);
    }
}

bool cUIProgramEnvironment::GetChar(char* out) {
    FWApplication* application = FWApplication::getApplication();
    // Without an application the result is false and out stays unwritten.
    return application != nullptr && application->getChar(out);
}

bool cUIProgramEnvironment::IsPadPresent() { return mpInput != nullptr && mpInput->IsPadActive(); }

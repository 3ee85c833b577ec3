/*
 * Takes the progress record through loading, judging and, where needed, saving, then puts its
 * settings into force. Init sets up the status line and the first state; after that each Update
 * runs one case of the switch, so a new state is first acted on in the next frame. The save device
 * is asked for work in one state and polled through its flags in the next.
 */
#include "game/ui/frontend/cStartupPages.h"

#include "game/core/save/cSaveGame.h"
#include "game/core/screens/cScreenGroups.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"

void cStartupProfilePage::Init(cScreenManager* owner, uintptr_t) {
    SetupScreenTitle(owner, nullptr, 0, false, true);
    mStatus.Create(320.0f, 240.0f, mStatusBuffer, &gTextStylePrompt, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    SetStatus(STATUS_TEXT);
    mStatus.SetVisible(true);
    (void)AddElement(&mStatus);
    mTimer = 0.0f;
    mState = STATE_WAIT;
}

void cStartupProfilePage::SetStatus(uint32_t text) {
    const char16_t* words = FrontEndReach::String(mpOwner, text);
    int32_t n = 0;
    // Stops one unit short of the buffer to leave room for the terminator: at most 1027 units are
    // copied and longer words are cut.
    for (; n < STATUS_CAPACITY - 1 && words[n] != 0; ++n) {
        mStatusBuffer[n] = words[n];
    }
    mStatusBuffer[n] = 0;
    mStatus.SetText(mStatusBuffer);
}

// Without an owner the answer is false, which holds Update in STATE_WAIT.
bool cStartupProfilePage::IsBackgroundLoaded() const {
    // The manager's start-up row is always a start-up group (its table's contract).
    return mpOwner != nullptr &&
           static_cast<const cStartupGroup&>(mpOwner->GetGroup(cScreenManager::ROW_STARTUP)).IsMenuLevelLoaded();
}

void cStartupProfilePage::Update(float dt) {
    cUIScreen::Update(dt);
    cScreenContext* context = FrontEndReach::Context(mpOwner);
    switch (mState) {
    case STATE_WAIT:
        // The timer is tested before it moves: with frames of 2 s it stands at 0, 2, 4 and 6, so
        // the fourth update is the first that can pass.
        if (mTimer >= MIN_SHOWN && IsBackgroundLoaded()) {
            mStatus.SetVisible(false);
            mState = STATE_LOADING;
            if (mpSave != nullptr) {
                (void)mpSave->ResetAndLoad();
            }
        } else {
            mTimer += dt;
        }
        break;
    case STATE_LOADING:
        if (mpSave == nullptr || !mpSave->GetFlagB()) {
            mState = STATE_CHECK;
        }
        break;
    case STATE_CHECK:
        if (mpSave == nullptr || mpSave->ValidateLoaded()) {
            mState = STATE_LOADED;
        } else {
            mState = STATE_SAVING;
            (void)mpSave->Save();               // a failed save is printed and keeps the old file
        }
        break;
    case STATE_SAVING:
        // No null test here: STATE_CHECK enters this state only with a device, which must then
        // stay set until the save ends.
        if (!mpSave->GetFlagA()) {
            mState = mpSave->IsDisabled() ? STATE_DISABLED : STATE_LOADED;
        }
        break;
    case STATE_DISABLED:
        if (!mStatus.IsVisible()) {             // hidden since state 0: shown once with its new words
            SetStatus(DISABLED_TEXT);
            mStatus.SetVisible(true);
        }
        break;
    case STATE_LOADED:
        mState = STATE_AWAIT_STARTUP;
        break;
    case STATE_AWAIT_STARTUP:
        // Without a context the page stays in this state. The volumes are set before the music is
        // started, so it begins at the recorded level.
        if (context != nullptr && context->GetStartupStep() > SOUND_STARTUP_STEP) {
            if (mpSave != nullptr) {
                const cProfile& record = mpSave->mProfile;
                context->SetMusicVolume(record.GetMusicVolume());
                context->SetEffectsVolume(record.GetEffectsVolume());
                context->SetAimSensitivity(record.GetMouseSensitivity());
            }
            context->PlayFrontEndMusic();
            mState = STATE_DONE;
        }
        break;
    case STATE_DONE:
        if (context != nullptr && mpSave != nullptr) {
            context->SetControlType(mpSave->mProfile.GetControlType());
        }
        break;
    default:
        break;
    }
}

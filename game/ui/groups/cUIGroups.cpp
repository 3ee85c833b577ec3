/*
 * Gives the rows of the screen table their own behaviour on top of the shared page group. The
 * overrides of ShowFirstScreen, UpdateScreens, Render and Exit run the base version and add their
 * work before or after it, while the message handlers replace the base one, so what they don't
 * pick out is dropped. The update overrides let the base step run first and ask the manager for a
 * jump only if their group is still the current one. cUIScreenGroups reaches all its groups
 * through Visit, so binding and backdrop setup follow the same list.
 */
#include "game/ui/groups/cUIGroups.h"

#include "game/core/services/cWorldRoles.h"
#include "game/ui/cUIResources.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

namespace {

// MSG_JUMP takes the address of the target's group id as its parameter, not the id itself. The
// entry belongs to the manager's static table, so the pointer outlives the call.
const uint64_t* MainMenuRecord() { return &cScreenManager::GROUP_IDS[cScreenManager::ROW_MAIN_MENU]; }

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Leaderboard group

void cLeaderboardGroup::HandleMessage(uint32_t message, uintptr_t param) {
    if (message == cScreenMessages::MSG_SILENT_32 || message == cScreenMessages::MSG_SKIP_UPLOAD || mpFirstPage == nullptr) {
        return;
    }
    mpFirstPage->Notify(message, param);
}

// ---------------------------------------------------------------------------------------------------------
// Two-player groups

void cTwoPlayerGroup::UpdateScreens(float dt, cTkInputDevice* input) {
    cPageGroup::UpdateScreens(dt, input);
    cScreenManager& manager = Home();
    // The step may have changed the group; one jump is enough while it transitions out.
    if (manager.GetCurrentGroup() != this || IsChangePending()) {
        return;
    }
    // No input device at all counts the same as a missing second pad.
    if (input == nullptr || !input->IsPadConnected(SECOND_PAD)) {
        manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)MainMenuRecord());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Options group

void cOptionsGroup::HandleMessage(uint32_t message, uintptr_t) {
    // The page's messages are for the page only while it is the group's screen.
    const bool ownPage = mpFirstPage == &mPage;
    // With another first screen set, every message but MSG_DIALOG_CHOICE_A is turned into 0, which
    // matches no case. So message 23 changes a setting only while mPage is the group's screen, but
    // the progress reset works either way.
    switch (ownPage ? message : message == cScreenMessages::MSG_DIALOG_CHOICE_A ? message : 0) {
    case cScreenMessages::MSG_OPTION_DECREASE:
        mPage.DecreaseOption();
        break;
    case cScreenMessages::MSG_OPTION_INCREASE:
        mPage.IncreaseOption();
        break;
    case cScreenMessages::MSG_OPTION_REFRESH:
        mPage.RefreshCurrentOption();
        break;
    case cScreenMessages::MSG_DIALOG_CHOICE_A:
        (void)Home().GetBinding().context->ResetProgress();   // a failed save is printed and keeps the old file
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Post-game group

void cPostGameGroup::ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) {
    cScreenContext& context = *Home().GetBinding().context;
    context.PlayFrontEndMusic();
    (void)context.SaveProgress();               // a failed save is printed and keeps the old file
    // An earlier visit may have ended on the notice page, so the list and the step both go back to
    // the upload page before the base starts the group.
    SetScreen(mpUpload);
    mStep = 0;
    cPageGroup::ShowFirstScreen(manager, previous, param);
}

// Moves the sequence from step 0 to step 1; both callers check for step 0 first. Either page may
// be null: without a notice the step still advances, and the next update passes over it.
void cPostGameGroup::ShowNotice() {
    if (mpUpload != nullptr) {
        mpUpload->SetActive(false);
    }
    SwitchToScreen(mpNotice, 0);
    if (mpNotice != nullptr) {
        mpNotice->BeginTransitionIn();
    }
    mStep = 1;
}

void cPostGameGroup::UpdateScreens(float dt, cTkInputDevice* input) {
    cPageGroup::UpdateScreens(dt, input);
    cScreenManager& manager = Home();
    // The base step may already have changed the group; going on would advance the sequence, or
    // jump, for a group that has been left.
    if (manager.GetCurrentGroup() != this) {
        return;
    }
    // A missing page counts as done.
    switch (mStep) {
    case 0:
        // One step is taken per update. With both pages missing, the first update goes from 0 to
        // 1, the second from 1 to 2, and the third sends the jump.
        if (mpUpload == nullptr || mpUpload->GetPageState() == UPLOAD_FINISHED) {
            ShowNotice();
        }
        break;
    case 1:
        if (mpNotice == nullptr || mpNotice->GetPageState() == NOTICE_DONE) {
            mStep = 2;
        }
        break;
    case 2:
        // Once: every jump plays the transition sound, heard or not.
        manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)MainMenuRecord());
        mStep = 3;
        break;
    default:
        break;
    }
}

// Once the notice is up, a second skip does nothing, so the page can't be restarted.
void cPostGameGroup::HandleMessage(uint32_t message, uintptr_t) {
    // The upload skipped: the notice page at once, and the sequence goes on from there.
    if (message == cScreenMessages::MSG_SKIP_UPLOAD && mStep == 0) {
        ShowNotice();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Start-up group

void cStartupPageGroup::Init() {
    cPageGroupOf<cStartupGroup>::Init();
    mBackdrop.Reset();
    if (mpNotice != nullptr) {
        mpNotice->Reset();
    }
}

void cStartupPageGroup::ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) {
    cPageGroupOf<cStartupGroup>::ShowFirstScreen(manager, previous, param);
    // May still be null here; Render compares against this value to notice when the texture
    // arrives.
    mpBackdropShown = mpBackdropTexture != nullptr ? mpBackdropTexture->Get() : nullptr;
    mBackdrop.Create(VRDX::PVector4(BACKDROP_X, BACKDROP_Y, 0.0f, 0.0f),
                     VRDX::PVector4(BACKDROP_WIDTH, BACKDROP_HEIGHT, 0.0f, 0.0f), mpBackdropShown, 0, 0, 0);
}

void cStartupPageGroup::Render() {
    // The start-up images load while this group runs: the backdrop takes its texture once it is there.
    VRDX::PTexture* texture = mpBackdropTexture != nullptr ? mpBackdropTexture->Get() : nullptr;
    // Setting the texture only on a change avoids doing it each frame, and also covers a texture
    // that goes back to null. Until the image is created nothing is recorded as shown, so the
    // change is picked up later.
    if (texture != mpBackdropShown && mBackdrop.IsCreated()) {
        mBackdrop.SetTexture(texture, 1.0f, 1.0f);
        mpBackdropShown = texture;
    }
    // Drawn before the base so that it lies under the screens and the dialog.
    if (mBackdrop.IsVisible()) {
        mBackdrop.Render();
    }
    cPageGroupOf<cStartupGroup>::Render();
}

void cStartupPageGroup::Exit(cState* next, uintptr_t param) {
    cPageGroupOf<cStartupGroup>::Exit(next, param);
    mBackdrop.ReleaseResources();
    if (mpNotice != nullptr) {
        mpNotice->ReleaseResources();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Colour filter group

void cColourFilterGroup::ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) {
    cPageGroup::ShowFirstScreen(manager, previous, param);
    cPostControls& post = Home().GetBinding().roles.postEffects->GetControls();
    if (!post.sepiaChosen) {
        post.sepia = SEPIA_OFF;
    }
}

void cColourFilterGroup::Exit(cState* next, uintptr_t param) {
    cPageGroup::Exit(next, param);
    cPostControls& post = Home().GetBinding().roles.postEffects->GetControls();
    // The flag is read again here, not remembered from entry, so a choice made while the group was
    // up keeps its sepia value.
    if (!post.sepiaChosen) {
        post.sepia = SEPIA_ON;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The set

void cUIScreenGroups::Bind(cScreenManager& manager) {
    Visit([&manager](int32_t row, auto& group) { manager.BindGroup(row, group); });
}

void cUIScreenGroups::SetBackdropTexture(const cTextureRef* texture) {
    // Only the reference is handed over, so this can run before the texture is loaded. The
    // start-up group is given it twice: here for its dialog, and below for its own backdrop.
    Visit([texture](int32_t, auto& group) { group.GetDialog().SetBackdropTexture(texture); });
    startup.SetBackdropTexture(texture);
}

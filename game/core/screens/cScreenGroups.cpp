/*
 * Drives the loading that happens between groups: a menu background behind the splash pages, the
 * menus after play, or a chosen level. Each loading group runs its screens first and then advances
 * its own work by a small step per frame, keeping its place in state fields that the activation
 * resets. A finished load ends with a jump message to the manager, and the group stays current
 * until its screens have slid out. Leaving play unloads the world, which clears the way for the
 * next load.
 */
#include "game/core/screens/cScreenGroups.h"

#include "game/core/screens/cScreenManager.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"

// ---------------------------------------------------------------------------------------------------------
// Start-up group

void cStartupGroup::ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) {
    cMenuScreenGroup::ShowFirstScreen(manager, previous, param);
    mSplashState = 0;
    mpMenuLevelPath = MENU_LEVEL_PATH;
    mMenuLevelLoaded = 0;
}

void cStartupGroup::UpdateScreens(float dt, cTkInputDevice* input) {
    StepScreens(dt, input);
    // The screens' step may have changed the group; the rest belongs to the start-up group in play.
    if (Home().GetCurrentGroup() != this) {
        return;
    }
    // Loading goes before the splash step, so a background that finishes in this frame already
    // lets state 3 move on in the same frame.
    LoadMenuLevel();
    StepSplash();
}

void cStartupGroup::LoadMenuLevel() {
    cScreenManager& manager = Home();
    cScreenContext& context = *manager.GetBinding().context;
    // The background may load while the splash page is still showing, but state 1 holds it back
    // until the splash flag lets the sequence continue. The loaded flag keeps later frames from
    // loading the world again.
    if (context.GetStartupStep() < 8 || mSplashState == 1 || mMenuLevelLoaded != 0 || mpMenuLevelPath == nullptr) {
        return;
    }
    if (!context.LoadWorld(mpMenuLevelPath, true)) {
        return;
    }
    manager.PlaceMenuCamera();
    context.StopIOThread();
    mMenuLevelLoaded = 1;
}

void cStartupGroup::StepSplash() {
    cScreenManager& manager = Home();
    // One call advances at most one state. Without pages and with the background already loaded,
    // successive calls go 0 to 2, 2 to 3, 3 to 4, and the fourth sends the jump.
    switch (mSplashState) {
    case 1:
        if (mSplashFlag == 0) {
            break;
        }
        [[fallthrough]];
    case 0:
        // Without splash pages there is nothing to wait for.
        if (mpSplash != nullptr) {
            if (mpSplash->GetPageState() < SPLASH_PAGE_DONE) {
                break;
            }
            // The head of the list is deactivated here because SwitchToScreen replaces it, after
            // which this group no longer updates the old screen.
            if (mpFirstScreen != nullptr) {
                mpFirstScreen->SetActive(false);
            }
            SwitchToScreen(mpOther, 0);
        }
        mSplashState = 2;
        break;
    case 2:
        if (mpOther != nullptr) {
            if (mpOther->GetPageState() != OTHER_PAGE_DONE) {   // its states past 4 are steps on the way
                break;
            }
            mpOther->SetActive(false);
        }
        manager.GetBinding().roles.imageSets->UnloadImageSet(3);
        manager.GetBinding().context->OptimiseGlobalDatabase();
        mSplashState = 3;
        break;
    case 3:
        if (mMenuLevelLoaded != 0) {
            mSplashState = 4;
        }
        break;
    case 4:
        // The parameter is the address of the id, not the id itself; an entry of the static table
        // stays valid while the change waits.
        manager.HandleMessage(cScreenMessages::MSG_JUMP,
                              (uintptr_t)&cScreenManager::GROUP_IDS[cScreenManager::ROW_TITLE]);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Front-end group

void cFrontEndGroup::ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) {
    cMenuScreenGroup::ShowFirstScreen(manager, previous, param);
    const cScreenBinding& binding = Home().GetBinding();
    cScreenContext& context = *binding.context;

    if (previous != nullptr && previous->GetId() == cScreenManager::GROUP_IDS[cScreenManager::ROW_GAMEPLAY]) {
        // Back from play: the menus come back over the menu level.
        mReturnFromPlay = 1;
        mImagesLoaded = 0;
        mMenuLevelLoaded = 0;
        binding.roles.imageSets->UnloadImageSet(6);
        context.OptimiseGlobalDatabase();
    } else {
        // A level was chosen: whatever still lives in the menu level goes.
        Home().FreezePlayers();
        binding.roles.zombies->KillAll();
        // The pool lookup can give null, in which case there are no props to release.
        if (cPoolControl* props = cWorldSystems::PoolOf(binding.roles.systems.props)) {
            (void)props->ReleaseAll();
        }
        binding.roles.zombies->StopAll();
        binding.roles.weapons->FinishExplosions();
        context.ReleaseLevel();
        context.UnloadWorld();
        mReturnFromPlay = 0;
        mLoaded = 0;
    }

    context.StartIOThread();
    // Only the pointer is kept, and LevelStep reads it over many frames, so the record must
    // outlive the load. After play it is stored too, but the return path doesn't read it.
    mpRecord = (const cLevelRecord*)param;
    context.ReleaseGiblets();

    if (context.AreGibletsEnabled()) {
        binding.roles.gibs->LaunchBursts(GIBLET_BURSTS, VRDX::PVector3(0.0f, 0.0f, -100.0f));
    }
}

void cFrontEndGroup::UpdateScreens(float dt, cTkInputDevice* input) {
    StepScreens(dt, input);
    if (Home().GetCurrentGroup() != this) {
        return;
    }
    if (mReturnFromPlay != 0) {
        ReturnFromPlayStep();
    } else {
        LevelStep();
    }
}

void cFrontEndGroup::ReturnFromPlayStep() {
    cScreenManager& manager = Home();
    const cScreenBinding& binding = manager.GetBinding();
    if (mMenuLevelLoaded != 0) {
        return;
    }
    // The flag remembers that the images are done, since the world load after it can take several
    // frames and the image task should not run again in each. The frame that finishes the images
    // goes straight on to the first world step.
    if (mImagesLoaded == 0) {
        if (!binding.roles.imageSets->LoadFrontEndImagesTask()) {
            return;
        }
        mImagesLoaded = 1;
    }
    if (!binding.context->LoadWorld(MENU_LEVEL_PATH, true)) {
        return;
    }
    manager.PlaceMenuCamera();
    binding.context->StopIOThread();
    manager.HandleMessage(cScreenMessages::MSG_JUMP,
                          (uintptr_t)&cScreenManager::GROUP_IDS[cScreenManager::ROW_POST_GAME]);
    binding.context->SetFaderLevel(1.0f);
    // The group keeps updating while its screens slide out; this flag makes those frames return
    // early instead of loading the background and sending the jump again.
    mMenuLevelLoaded = 1;
}

void cFrontEndGroup::LevelStep() {
    cScreenManager& manager = Home();
    cScreenContext& context = *manager.GetBinding().context;
    // A record without a path names no level: nothing loads.
    if (mLoaded != 0 || mpRecord == nullptr || mpRecord->scriptPath == nullptr) {
        return;
    }
    if (!context.LoadWorld(mpRecord->scriptPath, false)) {
        return;
    }
    context.ResetFade();
    context.StopIOThread();
    manager.HandleMessage(cScreenMessages::MSG_JUMP,
                          (uintptr_t)&cScreenManager::GROUP_IDS[cScreenManager::ROW_GAMEPLAY]);
    // Stops the level from loading a second time while the change to the gameplay group is
    // pending; choosing another level clears it in the activation.
    mLoaded = 1;
}

// ---------------------------------------------------------------------------------------------------------
// Gameplay group

void cGameplayGroup::Exit(cState* next, uintptr_t param) {
    // The order matters: the screens let go of their resources while the world still exists, then
    // the world is unloaded, and the heaps are rewound last because that gives up whatever memory
    // is still in them.
    cMenuScreenGroup::Exit(next, param);
    cScreenContext& context = *Home().GetBinding().context;
    context.UnloadWorld();
    context.PrepareHeaps();
}

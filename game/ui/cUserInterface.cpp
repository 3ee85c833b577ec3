/*
 * Binds the UI roles to one shared cUIResources and drives its loading by polling: callers repeat
 * a task until it answers true. The draw context is global and borrows the white square texture
 * from the image sets, so loading hands it over and unloading takes it back. Bind has to come
 * before InitUIObjects, which copies the bound scene into that context and prepares the status
 * words the polls use.
 */
#include "game/ui/cUserInterface.h"

#include "engine/scene/math/PVector2.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "game/core/engine/cOptimiseDatabase.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/services/cRoles.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/WorldToScreen.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

// Image sets.

void cUIImageSets::UnloadImageSet(int32_t set) {
    // The bars' white square goes with slot 1: new bars then take none rather than a freed texture.
    cUIDrawContext& context = cUIDrawContext::Get();
    // Decided before the unload, while the slot's texture can still be compared with the one the
    // context holds.
    const bool whiteGoes = context.whiteSquare != nullptr &&
                           context.whiteSquare == mResources.GetTexture(UIImage::BAR_WHITE_SQUARE) &&
                           UI_IMAGES[UIImage::BAR_WHITE_SQUARE].slot == set;
    mResources.UnloadImageSet(set);
    // The square is kept if the set is still loaded after the call.
    if (whiteGoes && !mResources.IsLoaded(set)) {
        context.whiteSquare = nullptr;
    }
    if (mBinding.resources != nullptr && mBinding.resources->GetDatabase() != 0) {
        (void)OptimiseLoadedDatabase(mBinding.resources->GetDatabase());
    }
}

void cUIImageSets::UnloadAllImageSets() {
    // Each slot goes through UnloadImageSet, so the square check and the database optimising run
    // once per slot.
    for (int32_t set : {6, 3, 2, 1}) {
        UnloadImageSet(set);
    }
}

bool cUIImageSets::ImageSetTask(cTkIOJob job) {
    if (mResources.PollTask(cUIResources::WORD_IMAGE_SETS, job) != cUIResources::STATUS_DONE) {
        return false;
    }
    // Back to idle so the next request starts a fresh job. A caller must stop polling once it gets
    // true, or it queues the load again.
    mResources.SetStatus(cUIResources::WORD_IMAGE_SETS, cUIResources::STATUS_IDLE);
    return true;
}

bool cUIImageSets::LoadFrontEndImagesTask() { return ImageSetTask(cUIResources::LoadFrontEndImagesJob); }

bool cUIImageSets::LoadGameImagesTask() { return ImageSetTask(cUIResources::LoadHudImagesJob); }

VRDX::PTexture* cUIImageSets::GetPlayerTexture(const char* name) {
    return mResources.FindTexture(UI_LIST_HUD, name);
}

void cUIImageSets::FlushReleaseQueue() { cUIReleaseQueue::Get().Flush(); }

void cUIImageSets::ClearImageRegistry() { cUIReleaseQueue::Get().Reset(); }

// HUD.

void cUIHud::WorldToScreen(VRDX::PVector2& point, float x, float y, float z, uint32_t viewport) {
    const VRDX::PCameraNode* camera =
        mBinding.resources != nullptr ? mBinding.resources->GetCamera((int32_t)viewport) : nullptr;
    // Without a camera the point keeps its old value, and the caller is not told.
    if (camera == nullptr) {
        return;
    }
    const int32_t mode = mBinding.settings != nullptr ? mBinding.settings->playersMode : PLAYERS_MODE_ONE;
    const bool twoViews = mode == PLAYERS_MODE_COOP || mode == PLAYERS_MODE_VERSUS;
    (void)::WorldToScreen(point, camera->getViewProjectionMatrix(), x, y, z, viewport, twoViews);
}

// The user interface.

void cUserInterface::FillRoles(cRoles& roles) {
    // The roles receive pointers into this object, so it must outlive them. One image sets object
    // serves as both the role and the world system.
    roles.textStyles = this;
    roles.imageSets = &mImageSets;
    roles.systems.gameImages = &mImageSets;
    roles.hud = &mHud;
    roles.fader = &mFader;
}

bool cUserInterface::RegisterTweakables(cTweakableRegistry& registry) { return RegisterUITweakables(registry); }

void cUserInterface::InitUIObjects() {
    cUIDrawContext& context = cUIDrawContext::Get();
    context.Unbind();
    context.resources = mBinding.resources;
    mpStyles->InitUIObjects();
    mResources.InitTextureHolders();
    mResources.InitStatusWords(mBinding.ioThread, mBinding.ioThread != nullptr ? mBinding.ioThread->GetLock() : nullptr);
}

void cUserInterface::LoadUIFontsAndAtlases() {
    mpStyles->LoadUIFontsAndAtlases();
    mResources.LoadStartupImages();
}

bool cUserInterface::DefineTextStyles() {
    // Unlike ImageSetTask, this leaves the word at done, so calls repeated while the styles are
    // unfinished pass straight on to them without loading the images again.
    if (mResources.PollTask(cUIResources::WORD_MENU_IMAGES, cUIResources::LoadMenuImagesJob) !=
        cUIResources::STATUS_DONE) {
        return false;
    }
    if (!mpStyles->DefineTextStyles()) {
        return false;
    }
    cUIDrawContext::Get().whiteSquare = mResources.GetTexture(UIImage::BAR_WHITE_SQUARE);
    // A false here fails the whole poll, and the next call goes through the styles and the square
    // again.
    return mHud.GetLayoutEditor().DrawInfo();
}

void cUserInterface::EnsureTransformStack() { (void)cUITransformStack::Get(); }

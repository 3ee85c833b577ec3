#pragma once

#include <cstdint>

#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldSystem.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/ui/cUIFader.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUnlockNoticeQueue.h"
#include "game/ui/elements/cUILayoutEditor.h"

class cGlobalResources;
class cTkIOThread;
class cTkStringTable;
class cTweakableRegistry;
struct cGameSettings;
struct cRoles;

// What the user interface reads from the game: its global scene (the database the elements are made in, the
// render interface, the views' cameras), the settings (the players mode) and the input/output thread the image
// jobs run on, whose lock guards their status words (null: the jobs run inside their polls). Bound once by the
// composition.
struct cUserInterfaceBinding {
    const cGlobalResources* resources = nullptr;
    const cGameSettings* settings = nullptr;
    cTkIOThread* ioThread = nullptr;
    cTkStringTable* strings = nullptr;          // the unlock notices' texts (null: empty texts)
};

/*
===============================================================================

    cUIImageSets, cUIHud

    The image sets role: the UI database slots and the release queue.
    Every image set release unloads its slot and then optimises the game's
    scene database; UnloadAllImageSets releases slots 6, 3, 2 and 1 in
    that order; as the world system of the game's image sets its
    ReleaseSystem releases slot 2 and its LoadSystemAssets is the HUD
    image task. The two image tasks share the
    image-set status word (so one runs at a time): a poll at 0 queues the
    front-end or HUD job and answers false, polls while it runs answer
    false, and the first poll after it finished sets the word back to 0
    and answers true. GetPlayerTexture answers from the HUD list's
    references. FlushReleaseQueue drops the render resources of every
    queued element; ClearImageRegistry forgets the queue without
    releasing (the screen manager's start).

    The HUD role: WorldToScreen with the view's camera and the players
    mode (two views side by side in co-operative and versus play); the
    layout editor (ResetHudMessages resets it, IsLayoutEditorEditing
    answers its active byte); the unlock notices (cUnlockNoticeQueue,
    its table filled from the bound strings and the shared icons).

===============================================================================
*/
class cUIImageSets : public cImageSetsRole, public cWorldSystem {
public:
    cUIImageSets(cUIResources& resources, const cUserInterfaceBinding& binding)
        : mResources(resources), mBinding(binding) {}

    void UnloadAllImageSets() override;
    void UnloadImageSet(int32_t set) override;
    bool LoadFrontEndImagesTask() override;
    // cWorldSystem (the game's image sets): slot 2 released, the HUD image task polled.
    void ReleaseSystem() override { UnloadImageSet(2); }
    bool LoadSystemAssets(const cScriptNode&) override { return LoadGameImagesTask(); }
    bool LoadGameImagesTask();
    void FlushReleaseQueue() override;
    void ClearImageRegistry() override;
    VRDX::PTexture* GetPlayerTexture(const char* name) override;

private:
    bool ImageSetTask(cTkIOJob job);

    cUIResources& mResources;
    const cUserInterfaceBinding& mBinding;
};

class cUIHud : public cHudRole {
public:
    cUIHud(const cUserInterfaceBinding& binding, const cUIResources& resources)
        : mBinding(binding), mResources(resources) {}

    void InitUnlockNotices() override { mNotices.InitUnlockNotices(mBinding.strings, &mResources); }
    bool PushUnlockNotice(int32_t notice) override { return mNotices.Push(notice); }
    bool IsLayoutEditorEditing() override { return mLayoutEditor.IsActive(); }
    void ResetHudMessages() override { mLayoutEditor.Reset(); }
    void WorldToScreen(VRDX::PVector2& point, float x, float y, float z, uint32_t viewport) override;

    cUILayoutEditor& GetLayoutEditor() { return mLayoutEditor; }
    cUnlockNoticeQueue& GetUnlockNotices() { return mNotices; }

private:
    const cUserInterfaceBinding& mBinding;
    const cUIResources& mResources;
    cUILayoutEditor mLayoutEditor;
    cUnlockNoticeQueue mNotices;
};

/*
===============================================================================

    cUserInterface

    The user interface as the game core sees it: one object per UI role,
    bound in the program's composition in place of the null forms.

        text styles     this object: the UI's start-up (InitUIObjects: the
                        draw context bound to the game's scene, the shared
                        styles' start-up, every texture reference and the
                        slot table cleared, the status words 0 under the
                        input/output lock), the transform stack, the font
                        job (the fonts, then the start-up image lists);
                        DefineTextStyles polls the menu image job (the
                        front-end and common images) and, once it is
                        done, defines the second group of styles, gives
                        the bars their white square and creates the layout
                        editor's info text, leaving the word at 2; the
                        style operations go to the text-styles object it
                        holds (BindTextStyles), the null form until one
                        is given
        image sets      cUIImageSets
        hud             cUIHud
        fader           cUIFader

        cUserInterface ui;
        ui.Bind({&game.GetGlobalResources(), &game.GetSettings(), &game.GetIOThread(), &game.GetStrings()});
        ui.FillRoles(roles);                    // textStyles, imageSets, hud, fader
        tweakables.ui = cUserInterface::RegisterTweakables;   // then game.SetSubsystemTweakables(tweakables)

    Main thread only, but for LoadUIFontsAndAtlases (a job on the
    input/output thread).

===============================================================================
*/
class cUserInterface : public cTextStylesRole {
public:
    cUserInterface() : mImageSets(mResources, mBinding), mHud(mBinding, mResources) {}
    cUserInterface(const cUserInterface&) = delete;
    cUserInterface& operator=(const cUserInterface&) = delete;

    void Bind(const cUserInterfaceBinding& binding) { mBinding = binding; }
    void BindTextStyles(cTextStylesRole* styles) { mpStyles = styles != nullptr ? styles : &mNullStyles; }
    void FillRoles(cRoles& roles);
    static bool RegisterTweakables(cTweakableRegistry& registry);

    // cTextStylesRole.
    void InitUIObjects() override;
    bool DefineTextStyles() override;
    void LoadUIFontsAndAtlases() override;
    void EnsureTransformStack() override;
    void DefineTextStyle(int32_t style, const cTextStyleState& state) override {
        mpStyles->DefineTextStyle(style, state);
    }
    void UpdateTextStyle(int32_t style, float dt) override { mpStyles->UpdateTextStyle(style, dt); }

    cUIResources& GetResources() { return mResources; }
    cUIImageSets& GetImageSets() { return mImageSets; }
    cUIHud& GetHud() { return mHud; }
    cUIFader& GetFader() { return mFader; }

private:
    cUserInterfaceBinding mBinding;
    cUIResources mResources;
    cUIImageSets mImageSets;
    cUIHud mHud;
    cUIFader mFader;
    cNullTextStyles mNullStyles;
    cTextStylesRole* mpStyles = &mNullStyles;
};

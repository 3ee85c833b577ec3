#pragma once

#include <cstdint>

#include "game/core/screens/cScreenGroups.h"
#include "game/ui/frontend/cHolderPage.h"
#include "game/ui/frontend/cSelectionScreen.h"

/*
===============================================================================

    cTutorialListScreen

    The eight tutorials, one at a time: the name (centred at 320, 150),
    the description (left-aligned at 200, 235, wrapping at 440,
    gTextStylePrompt), up and down arrows that pulse and a padlock on a
    locked tutorial. A tutorial is open when its unlock byte (the
    record's eight bytes from offset 500) is set or the developer
    levels-unlocked switch is on.

    Up and down step between the tutorials with "MenuMove" (nothing and
    no sound at either end). Confirm on a locked one plays "MenuLock";
    on an open one "MenuConfirm", the loadout choice 0 and the level
    index (the tutorial's) are written and the owner gets 5 with the
    tutorial's level record. Back sends 21 without a sound.

      index  name  description  script
        0    325   852          Tutorial_1.bin
        1    737   900          Tutorial_2.bin
        ...                     ...
        7    116   252          Tutorial_8.bin

        screen.SetImages(&ui.GetResources());
        screen.Init(manager, 0);

===============================================================================
*/
class cTutorialListScreen final : public cSelectionScreen {
public:
    static constexpr int32_t TUTORIAL_COUNT = 8;
    static constexpr uint32_t NAMES[TUTORIAL_COUNT] = {325, 737, 685, 152, 330, 744, 678, 116};
    static constexpr uint32_t DESCRIPTIONS[TUTORIAL_COUNT] = {852, 900, 11, 478, 386, 360, 525, 252};
    static const cLevelRecord RECORDS[TUTORIAL_COUNT];
    static constexpr float NAME_X = 320.0f;
    static constexpr float NAME_Y = 150.0f;
    static constexpr float DESCRIPTION_X = 200.0f;
    static constexpr float DESCRIPTION_Y = 235.0f;
    static constexpr float DESCRIPTION_WRAP = 440.0f;
    static constexpr float ARROW_X = 320.0f;
    static constexpr float PADLOCK_SIZE = 32.0f;
    static constexpr float PADLOCK_Y = 166.0f;
    static constexpr const char* UP_ARROW_IMAGE = "arrow_up.dds";
    static constexpr const char* DOWN_ARROW_IMAGE = "arrow_down.dds";
    static constexpr const char* PADLOCK_IMAGE = "padlock.dds";

    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Refresh() override;
    void OnConfirm() override;
    void OnBack() override;
    void OnUp() override;
    void OnDown() override;

    int32_t GetIndex() const { return mIndex; }
    bool IsOpen(int32_t index) const;
    const cUIText& GetName() const { return mName; }
    const cUIText& GetDescription() const { return mDescription; }
    const cUIImage& GetPadlock() const { return mPadlock; }

private:
    int32_t mIndex = 0;
    cUIText mName;
    cUIText mDescription;
    cUIImage mPadlock;
};

/*
===============================================================================

    cTutorialSelectPage

    The tutorial list's holder page (title 714, footer 175), with the
    capture on leaving that the level choosers' pages have.

===============================================================================
*/
class cTutorialSelectPage final : public cHolderPage {
public:
    static constexpr uint32_t TEXT_TITLE = 714;
    static constexpr uint32_t TEXT_FOOTER = 175;

    void Update(float dt) override { cUIScreen::Update(dt); }
    void Init(cScreenManager* owner, uintptr_t parameter) override {
        InitHolder(owner, parameter, mScreen, TEXT_TITLE, TEXT_FOOTER);
    }
    bool TransitionOutStep(float dt) override { return CaptureOutStep(dt); }

    void SetImages(const cUIResources* images) { mScreen.SetImages(images); }
    cTutorialListScreen& GetScreen() { return mScreen; }

private:
    cTutorialListScreen mScreen;
};

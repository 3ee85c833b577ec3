#include "game/app/standin/cStandinScreens.h"

#include "game/core/flow/cGameRules.h"
#include "game/core/save/cSaveGame.h"
#include "game/core/screens/cScreenManager.h"
#include "game/ui/groups/cUIGroups.h"
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"

void cStandinScreen::Reset() {
    mpOwner = nullptr;
    mFrames = 0;
    mActive = false;
}

void cStandinScreen::Init(cScreenManager* owner, uintptr_t) {
    mpOwner = owner;
    mFrames = 0;
}

void cStandinProfilePage::Update(float dt) {
    cStandinScreen::Update(dt);
    if (mpSave != nullptr && mFrames == 1) {
        mpSave->ResetAndLoad();
        if (!mpSave->ValidateLoaded()) {
            (void)mpSave->Save();               // a failed save is printed and keeps the old file
        }
        // The loaded options come into force (the volumes reach the sound manager with the music).
        if (cScreenContext* context = mpOwner != nullptr ? mpOwner->GetBinding().context : nullptr) {
            context->SetControlType(mpSave->mProfile.GetControlType());
            context->SetAimSensitivity(mpSave->mProfile.GetMouseSensitivity());
        }
    }
}

const char16_t* cStandinTitlePage::String(uint32_t index) const {
    const char16_t* text = mpStrings != nullptr ? mpStrings->GetString(index) : nullptr;
    return text != nullptr ? text : u"";
}

void cStandinTitlePage::Init(cScreenManager* owner, uintptr_t) {
    // No backdrop: the menu level shows behind the page.
    SetupScreenTitle(owner, String(TITLE_TEXT), 0, true, false);
    mRecord.groupId = cScreenManager::GetGroupId(cScreenManager::ROW_FRONT_END);
    mRecord.scriptPath = LEVEL_SCRIPT;
    mRecord.reserved = 0;
    mRowDesc.text = String(ROW_TEXT);
    mRowDesc.messageId = cScreenMessages::MSG_CHANGE_GROUP;
    mRowDesc.messageParam = (uintptr_t)&mRecord;
    mRowDesc.locked = 0;
    mList.Setup(owner, false);
    mList.SetItem(&mRow, &mRowDesc);
    AddChild(&mList);
    mList.SetActive(true);
}

void cStandinPlayPage::Init(cScreenManager* owner, uintptr_t parameter) {
    cStandinScreen::Init(owner, parameter);
    if (owner != nullptr) {
        owner->HandleMessage(cScreenMessages::MSG_START_GAME, 0);
    }
    ShowGameOver();
}

void cStandinPlayPage::Update(float dt) {
    cStandinScreen::Update(dt);
    ShowGameOver();
}

void cStandinPlayPage::ShowGameOver() {
    if (mpHud != nullptr && mpGameOverShown != nullptr) {
        *mpGameOverShown = mpHud->gameOver != 0 ? 1 : 0;
    }
}

void cStandinScreens::Install(cUIScreenGroups& groups, cSaveGame* save, cTkStringTable* strings) {
    other.SetSaveGame(save);
    title.SetStrings(strings);
    groups.startup.SetPages(&splash, &other);
    groups.title.SetFirstScreen(&title);
    groups.gameplay.SetFirstScreen(&play);
    groups.postGame.SetPages(&postGame, &notice);
}

#include "game/app/standin/cStandinScreens.h"

#include "game/core/save/cSaveGame.h"
#include "game/core/screens/cScreenManager.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"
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
    }
}

void cStandinTitlePage::HandleInput(cTkInputDevice* input) {
    if (mpOwner == nullptr || input == nullptr || !mActive) {
        return;
    }
    if (input->GetActionValue(cTkInputDevice::ACTION_CONFIRM, true) > 0.0f) {
        mRecord.groupId = cScreenManager::GetGroupId(cScreenManager::ROW_FRONT_END);
        mRecord.scriptPath = LEVEL_SCRIPT;
        mRecord.reserved = 0;
        mpOwner->HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&mRecord);
    }
}

void cStandinTitlePage::Render() {
    const char16_t* caption = mpStrings != nullptr ? mpStrings->GetString(CAPTION_TEXT) : nullptr;
    if (caption == nullptr || caption[0] == 0 || gTextStyleMenu.GetFont() == nullptr ||
        cUIDrawContext::Get().Database() == 0) {
        return;                                 // no text, no fonts yet, or nothing to draw with
    }
    if (mCaption.GetShaderInstance() == nullptr) {
        mCaption.Reset();
        mCaption.Create(CAPTION_X, CAPTION_Y, caption, &gTextStyleMenu, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    } else if (mCaption.GetText() != caption) {
        mCaption.SetText(caption);
    }
    mCaption.Render();
}

void cStandinPlayPage::Init(cScreenManager* owner, uintptr_t parameter) {
    cStandinScreen::Init(owner, parameter);
    if (owner != nullptr) {
        owner->HandleMessage(cScreenMessages::MSG_START_GAME, 0);
    }
}

void cStandinPostGamePage::Update(float dt) {
    cStandinScreen::Update(dt);
    if (mpOwner != nullptr && mFrames == 1) {
        mpOwner->HandleMessage(cScreenMessages::MSG_JUMP,
                               (uintptr_t)&cScreenManager::GROUP_IDS[cScreenManager::ROW_MAIN_MENU]);
    }
}

void cStandinScreens::Install(cScreenManager& manager, cSaveGame* save, cTkStringTable* strings) {
    other.SetSaveGame(save);
    title.SetStrings(strings);
    static_cast<cStartupGroup&>(manager.GetGroup(cScreenManager::ROW_STARTUP)).SetSplashPages(&splash, &other);
    manager.GetGroup(cScreenManager::ROW_STARTUP).SetScreen(&splash);
    manager.GetGroup(cScreenManager::ROW_TITLE).SetScreen(&title);
    manager.GetGroup(cScreenManager::ROW_GAMEPLAY).SetScreen(&play);
    manager.GetGroup(cScreenManager::ROW_POST_GAME).SetScreen(&postGame);
}

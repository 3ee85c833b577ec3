/*
 * Runs the menus and play as one state machine over a fixed table of 26 screen groups. The
 * constructor ties each row to a group object and Init starts the table at the start-up row; from
 * then on a message that wants another group only asks for it. UpdateInput lets the current group
 * carry the change out and then does the work of leaving play, and Render draws the group with the
 * save notice after it. The change-requested byte links these steps: RequestGroup sets it,
 * UpdateInput clears it, and requests made in between are dropped.
 */
#include "game/core/screens/cScreenManager.h"

#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/vocabulary/cSessionMessages.h"

namespace {

constexpr int32_t NO = cScreenManager::NO_ROW;

// The byte the session reads with its pause message: 1, not paused.
const uint8_t NOT_PAUSED = 1;

// The height of the menu camera relative to the level.
constexpr float MENU_CAMERA_HEIGHT = -10.0f;

} // namespace

// The order must match eRow, since rows are used as indices everywhere. Following backRow gives
// the way back: credits (19) to options (9), to the main menu (0), to the title (10), where it
// ends.
constexpr cScreenManager::cGroupRow cScreenManager::ROWS[GROUP_COUNT] = {
    {"cMainMenuGroup", ROW_TITLE},
    {"cLevelSelectGroup", ROW_PLAY_MENU},
    {"cChallengeSelectGroup", ROW_PLAY_MENU},
    {"cFrontEndGroup", ROW_MAIN_MENU},
    {"cBlankGroup", NO},
    {"cGameplayGroup", ROW_MAIN_MENU},
    {"cRewardsMenuGroup", ROW_MAIN_MENU},
    {"cLeaderboardGroup", ROW_MAIN_MENU},
    {"cMultiplayerMenuGroup", ROW_MAIN_MENU},
    {"cOptionsGroup", ROW_MAIN_MENU},
    {"cTitleGroup", NO},
    {"cPlayMenuGroup", ROW_MAIN_MENU},
    {"cCoopLevelSelectGroup", ROW_MULTIPLAYER_MENU},
    {"cVersusLevelSelectGroup", ROW_MULTIPLAYER_MENU},
    {"cPostGameGroup", ROW_MAIN_MENU},
    {"cDebugLevelSelectGroup", ROW_TITLE},
    {"cSpareGroup", ROW_TITLE},
    {"cStartupGroup", NO},
    {"cControlsGroup", ROW_MAIN_MENU},
    {"cCreditsGroup", ROW_OPTIONS},
    {"cColourFilterGroup", ROW_REWARDS_MENU},
    {"cGalleryGroup", ROW_REWARDS_MENU},
    {"cBiographyGroup", ROW_REWARDS_MENU},
    {"cMusicPlayerGroup", ROW_REWARDS_MENU},
    {"cTutorialSelectGroup", ROW_PLAY_MENU},
    {"cHighScoreEntryGroup", ROW_TITLE},
};

namespace {

// The id comes from the name alone, so renaming a group in ROWS changes its id.
constexpr uint64_t IdOf(int32_t row) {
    return cStateMachine::MakeStateId(cScreenManager::ROWS[row].name);
}

} // namespace

// Written out by hand: a new row needs its IdOf here too, or its id would silently be 0, which
// MSG_BACK reads as no group to go to.
constexpr uint64_t cScreenManager::GROUP_IDS[GROUP_COUNT] = {
    IdOf(0),  IdOf(1),  IdOf(2),  IdOf(3),  IdOf(4),  IdOf(5),  IdOf(6),  IdOf(7),  IdOf(8),
    IdOf(9),  IdOf(10), IdOf(11), IdOf(12), IdOf(13), IdOf(14), IdOf(15), IdOf(16), IdOf(17),
    IdOf(18), IdOf(19), IdOf(20), IdOf(21), IdOf(22), IdOf(23), IdOf(24), IdOf(25),
};

// Check the result before using it as an index: NO_ROW is -1.
int32_t cScreenManager::FindRow(uint64_t id) {
    for (int32_t row = 0; row < GROUP_COUNT; ++row) {
        if (GROUP_IDS[row] == id) {
            return row;
        }
    }
    return NO_ROW;
}

// ---------------------------------------------------------------------------------------------------------
// The screen state machine

void cScreenStateMachine::HandleMessage(uint32_t message, uintptr_t param) {
    switch (message) {
    case cScreenMessages::MSG_JUMP:
        // A null record asks for nothing.
        if (param != 0) {
            // The id is copied out here, so the record need only live for this call.
            RequestGroup(*(const uint64_t*)param, 0);
        }
        break;
    case cScreenMessages::MSG_BACK: {
        const cScreenGroup* group = GetCurrentGroup();
        if (group != nullptr && group->GetNextGroupId() != 0) {
            RequestGroup(group->GetNextGroupId(), 0);
        }
        break;
    }
    default:
        cStateMachine::HandleMessage(message, param);
        break;
    }
}

// The casts to cScreenGroup hold because BindGroup fills the table with screen groups only. The
// current group is null when the requested id was not in the table.
void cScreenStateMachine::EnterCurrent(cState* previous, uintptr_t param) {
    cScreenGroup* group = GetCurrentGroup();
    if (group != nullptr) {
        group->ShowFirstScreen(mpManager, static_cast<cScreenGroup*>(previous), param);
    }
}

void cScreenStateMachine::UpdateInput(float dt, cTkInputDevice* input) {
    cScreenGroup* group = GetCurrentGroup();
    if (group == nullptr) {
        return;
    }
    // This step can replace the current group, so the test below asks the group that ran, through
    // the pointer saved above.
    group->UpdateScreens(dt, input);
    // The group that ran has made its change (or had none to make): requests are heard again.
    if (mChangeRequested != 0 && !group->IsChangePending()) {
        mChangeRequested = 0;
    }
}

// The first request wins. Without a current group the byte must stay clear, because UpdateInput
// returns early then and would never clear it.
void cScreenStateMachine::RequestGroup(uint64_t id, uintptr_t param) {
    cScreenGroup* group = GetCurrentGroup();
    if (mChangeRequested != 0 || group == nullptr) {
        return;
    }
    group->RequestChange(id, param);
    mChangeRequested = 1;
}

// ---------------------------------------------------------------------------------------------------------
// The screen manager

cScreenManager::cScreenManager() : cScreenStateMachine(this) {
    // Counts through mMenus, which has 23 objects for the rows without a member of their own: row
    // 2 takes mMenus[2], row 4 mMenus[3], row 6 mMenus[4] and row 25 mMenus[22]. Another special
    // row means changing the array's size as well.
    int menu = 0;
    for (int32_t row = 0; row < GROUP_COUNT; ++row) {
        cMenuScreenGroup* group = nullptr;
        switch (row) {
        case ROW_STARTUP:
            group = &mStartup;
            break;
        case ROW_FRONT_END:
            group = &mFrontEnd;
            break;
        case ROW_GAMEPLAY:
            group = &mGameplay;
            break;
        default:
            group = &mMenus[menu++];
            break;
        }
        BindGroup(row, *group);
    }
}

// Keeps the pointer array, the group's back id and the machine's table in step; replacing a group
// in only one of them would leave the old object in use elsewhere.
void cScreenManager::BindGroup(int32_t row, cMenuScreenGroup& group) {
    mpGroups[row] = &group;
    // NO_ROW has to be tested first, as it would index before the arrays. Row 19 gets the id of
    // row 9, row 10 gets 0.
    group.SetBackId(ROWS[row].backRow != NO_ROW ? GROUP_IDS[ROWS[row].backRow] : 0);
    mTable[row] = {GROUP_IDS[row], &group, 0};
}

// Needs Bind first, as the roles are used unchecked. Start comes last, so nothing set while the
// start-up group becomes current is wiped by the resets.
void cScreenManager::Init() {
    mLeavePlay = 0;
    mNoticeCreated = 0;
    mMessagePassed = 0;
    mChangeRequested = 0;
    mBinding.roles.hud->ResetHudMessages();
    mBinding.roles.imageSets->ClearImageRegistry();
    Start(mTable, GROUP_IDS[ROW_STARTUP]);
}

// Clearing the table is what makes IsStarted false. The binding, the elements and the bound groups
// are kept for the next Init, but the session has to be attached again.
void cScreenManager::Shutdown() {
    mpCurrent = nullptr;
    mpTable = nullptr;
    mpSession = nullptr;
    mChangeRequested = 0;
    mLeavePlay = 0;
    mNoticeCreated = 0;
    mMessagePassed = 0;
}

void cScreenManager::AttachSession(cStateMachine* session) {
    mpSession = session;
    if (mElements.background != nullptr) {
        mElements.background->CreateDefault();
        for (int32_t i = 0; i < mElements.databaseCount; ++i) {
            mElements.background->AddDatabase(mElements.databases[i]);   // refused beyond its 160
        }
    }
    // The same byte as SetForward writes: slides start out forward.
    mMessagePassed = 1;
}

void cScreenManager::HandleMessage(uint32_t message, uintptr_t param) {
    if (!IsStarted()) {
        return;
    }
    cScreenContext& context = *mBinding.context;
    switch (message) {
    // Listed so that they stop here; the default case would set the passed byte and hand them to
    // the group.
    case cScreenMessages::MSG_NONE:
    case cScreenMessages::MSG_SILENT_33:
    case cScreenMessages::MSG_SILENT_34:
        break;
    case cScreenMessages::MSG_START_GAME:
        if (mpSession != nullptr) {
            mpSession->HandleMessage(cSessionMessages::MSG_START_GAME, 0);
        }
        break;
    case cScreenMessages::MSG_CHANGE_GROUP:
        if (param != 0) {
            // Unlike a jump, the record's address travels on as the change parameter, so the
            // record must last until the new group has been entered.
            RequestGroup(*(const uint64_t*)param, param);
        }
        break;
    case cScreenMessages::MSG_MENU_BACK:
        // Sounds even when the group has no next group or a change is already under way.
        context.PlaySound(TRANSITION_SOUND);
        // Cleared before the request, so screens that read the byte slide backwards.
        mMessagePassed = 0;
        cScreenStateMachine::HandleMessage(cScreenMessages::MSG_BACK, param);
        break;
    case cScreenMessages::MSG_LEAVE_PLAY:
        WeatherOff();
        if (IsCurrentRow(ROW_GAMEPLAY)) {
            // Only noted here: the level is released at the end of UpdateInput, after the group's
            // screens have run, not inside the sender's call.
            mLeavePlay = 1;
        }
        break;
    case cScreenMessages::MSG_JUMP:
        context.PlaySound(TRANSITION_SOUND);
        cScreenStateMachine::HandleMessage(cScreenMessages::MSG_JUMP, param);
        // Passed on once more; a change is asked for already, so this one is not heard.
        mMessagePassed = 1;
        cScreenStateMachine::HandleMessage(cScreenMessages::MSG_JUMP, param);
        break;
    default:
        mMessagePassed = 1;
        cScreenStateMachine::HandleMessage(message, param);
        break;
    }
}

void cScreenManager::UpdateInput(float dt, cTkInputDevice* input) {
    if (!IsStarted()) {
        return;
    }
    cScreenContext& context = *mBinding.context;
    cScreenStateMachine::UpdateInput(dt, input);

    // Happens once, at load state 7 or later. The byte is set even when both elements are null, so
    // the step is not tried again each frame.
    if (mNoticeCreated == 0 && context.GetGlobalLoadState() > NOTICE_LOAD_STATE) {
        if (mElements.noticeText != nullptr) {
            // A placeholder: Render sets the real string before it draws the text.
            mElements.noticeText->SetText(u"NOT SET");
        }
        if (mElements.noticeImage != nullptr) {
            mElements.noticeImage->CreateDefault();
        }
        mNoticeCreated = 1;
    }

    if (mElements.background != nullptr) {
        mElements.background->Update(dt);
    }

    // Tested after the group's step, so a change of group made in this frame already counts.
    if (context.GetStartupStep() == 8 && !IsCurrentRow(ROW_FRONT_END) && !IsCurrentRow(ROW_GAMEPLAY)) {
        // The level behind the menus stays alive; its update runs the weather and the world's cameras.
        context.UpdateWorld(dt);
    }

    if (mLeavePlay != 0) {
        if (IsCurrentRow(ROW_GAMEPLAY)) {
            LeavePlay();
        }
        // Cleared even if the gameplay group has gone in the meantime, so an old request cannot
        // end a later round of play.
        mLeavePlay = 0;
    }
}

// Runs after this frame's group step, so the gameplay group stays current until a later
// UpdateInput has let its screens transition out. That is why the players are frozen and the
// zombies stopped here.
void cScreenManager::LeavePlay() {
    cScreenContext& context = *mBinding.context;
    context.ReleaseLevel();
    FreezePlayers();
    if (mpSession != nullptr) {
        mpSession->HandleMessage(cSessionMessages::MSG_LEAVE_PLAY, 0);
        Deliver(*mpSession, cSessionMessage::Make<cSessionMessages::MSG_PAUSE>(NOT_PAUSED));
    }
    // Dropped like any other request if a change is already under way; the steps after it run all
    // the same.
    RequestGroup(GROUP_IDS[ROW_FRONT_END], 0);
    mBinding.roles.zombies->StopAll();
    WeatherOff();
    if (mBinding.settings != nullptr) {
        mBinding.settings->gameMode = GAME_MODE_FREE;
    }
}

void cScreenManager::Render() {
    if (!IsStarted()) {
        return;
    }
    cStateMachine::Render();
    if (mNoticeCreated == 0) {
        return;
    }
    cScreenContext& context = *mBinding.context;
    const bool first = context.GetSaveFlagA();
    // The first flag takes precedence: with both set, string 294 is shown and the second flag is
    // not read.
    const bool shown = first || context.GetSaveFlagB();
    cUITextLink* text = mElements.noticeText;
    cUIImageLink* image = mElements.noticeImage;
    if (text != nullptr) {
        if (shown) {
            text->SetText(context.GetString(first ? FIRST_SAVE_NOTICE : SECOND_SAVE_NOTICE));
        }
        // Set in both cases and before the early return below, so the notice is hidden again once
        // the flags drop.
        text->SetVisible(shown);
    }
    if (image != nullptr) {
        image->SetVisible(shown);
    }
    if (!shown) {
        return;
    }
    if (image != nullptr) {
        image->Render();
    }
    if (text != nullptr) {
        text->Render();
    }
}

void cScreenManager::FreezePlayers() {
    cRosterRole& roster = *mBinding.roles.roster;
    cWeaponsRole& weapons = *mBinding.roles.weapons;
    // Either player may be missing, and a player may have no inventory; the other one is still
    // handled.
    for (int i = 0; i < 2; ++i) {
        cPlayer* player = roster.GetPlayer(i);
        if (player == nullptr) {
            continue;
        }
        roster.GetPlayerState(player)->frozen = true;
        roster.GetPlayerState(player)->invulnerable = true;
        cWeaponInventory* inventory = roster.GetPlayerState(player)->inventory;
        if (inventory != nullptr) {
            weapons.ClearCharges(inventory);
        }
    }
}

void cScreenManager::WeatherOff() {
    mBinding.roles.weather->SetRain(mBinding.context->GetWorldCameras(), false, 2);
}

void cScreenManager::PlaceMenuCamera() {
    cScreenContext& context = *mBinding.context;
    int32_t cellX = 0;
    int32_t cellY = 0;
    if (!context.FindPlayerStart(&cellX, &cellY)) {
        return;
    }
    const VRDX::PVector3 origin = context.GetLevelOrigin();
    cCameraTransform transform;
    // Cells are 2 units wide and the added 1 reaches the middle of the cell; the cell's y runs
    // along the world's z. Cell (3, 4) with origin (10, 0.5, 20) gives x = 6 + 10 + 1 = 17 and z =
    // 8 + 20 + 1 = 29. The origin's y is not used.
    transform.position = VRDX::PVector3(2.0f * (float)cellX + origin.x + 1.0f, MENU_CAMERA_HEIGHT,
                                        2.0f * (float)cellY + origin.z + 1.0f);
    context.SetMenuCamera(transform);
}

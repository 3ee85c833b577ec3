#pragma once

#include <cstdint>

#include "game/core/camera/cCameraSystem.h"
#include "game/core/flow/cStateMachine.h"
#include "game/core/screens/cScreenContext.h"
#include "game/core/screens/cScreenGroup.h"
#include "game/core/screens/cScreenGroups.h"
#include "game/core/vocabulary/cScreenMessages.h"

namespace VRDX {
class PDatabase;
}
class cUIImageLink;
class cUITextLink;

/*
===============================================================================

    cScreenStateMachine

    The state machine whose states are screen groups. Entering a group is
    its activation (ShowFirstScreen with the manager, the group left and
    the change parameter). A change of group is asked for with
    RequestGroup and carried out by the current group's UpdateScreens once
    its screens have transitioned out; while one is asked for, further
    requests are ignored. The change-requested byte clears in the
    UpdateInput after the group that ran has no change pending any more.

    Messages: 32768 asks for the group whose id is at param (the record
    starts with it; change parameter 0), 32769 for the current group's
    next group when it has one; the rest go to the current group.

===============================================================================
*/
class cScreenStateMachine : public cStateMachine {
public:
    explicit cScreenStateMachine(cScreenManager* manager) : mpManager(manager) {}

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void EnterCurrent(cState* previous, uintptr_t param) override;
    virtual void PrepareShutdown() {}
    virtual void UpdateInput(float dt, cTkInputDevice* input);
    virtual void RequestGroup(uint64_t id, uintptr_t param);

    cScreenGroup* GetCurrentGroup() const { return static_cast<cScreenGroup*>(mpCurrent); }
    bool IsChangeRequested() const { return mChangeRequested != 0; }

protected:
    cScreenManager* mpManager;
    uint8_t mChangeRequested = 0;
};

// The elements the manager draws and updates, made by the user interface: the animated background with the
// shared databases it lists, and the save notice (an image and a text). Any of them may be null.
struct cScreenElements {
    cUIImageLink* background = nullptr;         // an image that flips through frames
    VRDX::PDatabase* const* databases = nullptr;
    int32_t databaseCount = 0;
    cUIImageLink* noticeImage = nullptr;
    cUITextLink* noticeText = nullptr;
};

/*
===============================================================================

    cScreenManager

    Owns every screen group of the game: a table of 26 rows (below), the
    start-up group first, each row pointing at a group object. Every row
    holds a game-core group until the user interface binds its own object
    there (BindGroup, before Init); its groups derive from these and add
    their screens, so there is one manager and one table whatever draws
    the screens.

    The game drives it: Init and AttachSession once during start-up,
    UpdateInput (also while paused) and Render every frame, HandleMessage
    for the flow messages of the game, the session and the screens:

         1  start a game: the session gets 1
         5  change to the group whose id starts the record at param, with
            param as the change parameter (a level record)
        21  back: "MenuTrans", then the current group's next group
        35  leave play: weather off; in the gameplay group the next
            UpdateInput releases the level, tells the session (2, and 10
            not paused), asks for the front-end group and stops the zombies
     32768  jump: "MenuTrans", then the group whose id is at param
     0, 33, 34 nothing; anything else reaches the current group

    A request while another is under way is ignored; a null record is no
    request. Before Init the manager hears nothing: messages, UpdateInput
    and Render do nothing (the game holds one from its construction on). An id the table does not hold leaves the manager without a
    group once the old one has transitioned out.

    From start-up step 8 on, UpdateInput also runs the world (its weather too)
    in every group but the front-end and gameplay groups, so the level
    behind the menus stays alive. Render draws the group, then the save
    notice (string 294 on the first save flag, else 753 on the second).

        screens.Bind(binding);
        screens.BindElements(elements);
        screens.Init();                         // the start-up group is current
        screens.AttachSession(&session);
        screens.UpdateInput(dt, &input);        // every frame
        screens.Render();

    Main thread only. It is also the camera modes' message sink.

===============================================================================
*/
class cScreenManager : public cScreenStateMachine, public cCameraMessageSink {
public:
    static constexpr int GROUP_COUNT = 26;
    static constexpr const char* TRANSITION_SOUND = "MenuTrans";
    static constexpr uint32_t FIRST_SAVE_NOTICE = 294;
    static constexpr uint32_t SECOND_SAVE_NOTICE = 753;
    static constexpr int32_t NOTICE_LOAD_STATE = 6;   // the notice is made once the global load is past it

    enum eRow : int32_t {
        ROW_MAIN_MENU = 0,
        ROW_LEVEL_SELECT = 1,
        ROW_CHALLENGE_SELECT = 2,
        ROW_FRONT_END = 3,
        ROW_BLANK = 4,
        ROW_GAMEPLAY = 5,
        ROW_REWARDS_MENU = 6,
        ROW_LEADERBOARD = 7,
        ROW_MULTIPLAYER_MENU = 8,
        ROW_OPTIONS = 9,
        ROW_TITLE = 10,
        ROW_PLAY_MENU = 11,
        ROW_COOP_LEVEL_SELECT = 12,
        ROW_VERSUS_LEVEL_SELECT = 13,
        ROW_POST_GAME = 14,
        ROW_DEBUG_LEVEL_SELECT = 15,
        ROW_SPARE = 16,
        ROW_STARTUP = 17,
        ROW_CONTROLS = 18,
        ROW_CREDITS = 19,
        ROW_COLOUR_FILTER = 20,
        ROW_GALLERY = 21,
        ROW_BIOGRAPHY = 22,
        ROW_MUSIC_PLAYER = 23,
        ROW_TUTORIAL_SELECT = 24,
        ROW_HIGH_SCORE_ENTRY = 25,
    };
    static constexpr int32_t NO_ROW = -1;

    // One row of the group table: the group's name (its id is the name's state id) and its back row.
    struct cGroupRow {
        const char* name;
        int32_t backRow;                        // NO_ROW: back does nothing
    };
    static const cGroupRow ROWS[GROUP_COUNT];
    // The ids by row. An element's address is a group record (a record that starts with the id).
    static const uint64_t GROUP_IDS[GROUP_COUNT];
    static uint64_t GetGroupId(int32_t row) { return GROUP_IDS[row]; }
    // The row of an id, NO_ROW when the table does not hold it.
    static int32_t FindRow(uint64_t id);

    cScreenManager();
    cScreenManager(const cScreenManager&) = delete;
    cScreenManager& operator=(const cScreenManager&) = delete;

    void Bind(const cScreenBinding& binding) { mBinding = binding; }
    const cScreenBinding& GetBinding() const { return mBinding; }
    void BindElements(const cScreenElements& elements) { mElements = elements; }
    // Puts a group object of the user interface in a row; before Init. Rows 3, 5 and 17 take groups
    // derived from cFrontEndGroup, cGameplayGroup and cStartupGroup.
    void BindGroup(int32_t row, cMenuScreenGroup& group);
    cMenuScreenGroup& GetGroup(int32_t row) const { return *mpGroups[row]; }

    // The table started with the start-up group current; the HUD messages and the image registry reset.
    void Init();
    // The session gets the manager's game messages; the background is made with its databases.
    void AttachSession(cStateMachine* session);

    void HandleMessage(uint32_t message, uintptr_t param) override;
    // The end of the game's run: the manager is as before Init (it hears nothing until the next Init), so
    // that a game started again in the same process never reaches the groups of the run that ended.
    void Shutdown() override;
    void Render() override;
    void UpdateInput(float dt, cTkInputDevice* input) override;

    // Camera modes' messages are the manager's messages.
    void Notify(uint32_t message, uintptr_t parameter) override { HandleMessage(message, parameter); }

    bool IsStarted() const { return GetTable() != nullptr; }
    bool IsCurrentRow(int32_t row) const { return GetCurrentStateId() == GROUP_IDS[row]; }
    bool IsMessagePassed() const { return mMessagePassed != 0; }
    // The shared slide direction of sub-screen slides (1 forward, 0 back), which a page sets before it
    // switches its sub-screens.
    void SetForward(bool forward) { mMessagePassed = forward ? 1 : 0; }
    bool IsLeavePlayRequested() const { return mLeavePlay != 0; }
    bool IsNoticeCreated() const { return mNoticeCreated != 0; }
    cStateMachine* GetSession() const { return mpSession; }

    // Freezes both players, makes them invulnerable and empties their weapons.
    void FreezePlayers();
    // The world's cameras' weather off, keeping its kind.
    void WeatherOff();
    // Stores the menu camera above the current level's player start (when it has one).
    void PlaceMenuCamera();

private:
    void LeavePlay();

    cScreenBinding mBinding;
    cScreenElements mElements;
    uint8_t mMessagePassed = 0;                 // read by screens; cleared by back
    cStartupGroup mStartup;
    cFrontEndGroup mFrontEnd;
    cGameplayGroup mGameplay;
    cMenuScreenGroup mMenus[GROUP_COUNT - 3];
    cMenuScreenGroup* mpGroups[GROUP_COUNT] = {};
    cStateTableRow mTable[GROUP_COUNT + 1] = {};
    cStateMachine* mpSession = nullptr;
    uint8_t mLeavePlay = 0;
    uint8_t mNoticeCreated = 0;
};

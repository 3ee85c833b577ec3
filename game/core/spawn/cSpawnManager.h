#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/level/script/cScriptWalk.h"
#include "game/core/services/cSpawnManagerLink.h"
#include "game/core/spawn/cSpawnPoint.h"
#include "game/core/spawn/cSpawnQueue.h"

class cTweakable;

/*
===============================================================================

    cSpawnManager

    The head the four spawning managers (zombies, weapons, props,
    pick-ups) begin with. Each notification of the level counter
    (SetLevelScript) walks the whole script tree from the root: at each
    node the spawn records of the manager's own kind are dispatched
    (cSpawnQueue::Spawn), then each branch is tested (TestBranch) and its
    then-node or else-node walked one depth further. The edge mask keeps
    one bit per tree depth (0 to 31): a failed ordinary branch sets it,
    an edge branch at that depth fires once on it and clears it, and a
    notification with counter 0 clears the whole mask.

    The head holds, in this order: the two operations each manager gives
    (Spawn, one member at a position; SetLevelScript, the notification),
    the spawn queue, 150 spawn-point references (null: none), the notified
    counter, the record kind the manager takes, the script's root, the
    walk mode and the edge mask. The ground (player 1 and the grid
    origin) is where formations without a spawn point stand.

        class cPropManager final : public cSpawnManager {
            cPropManager() : cSpawnManager(SCRIPT_RECORD_PROP) {}
            void Spawn(const VRDX::PVector3& at, const cSpawnParameters& p) override { ... p.kind ... }
        };
        manager.LoadScript(image.GetRoot());        // each level load
        manager.SetLevelScript(&tweak::iUIWorldLevelCounter);
        manager.UpdateSpawnQueue(dt);               // each frame

    Main thread only.

===============================================================================
*/

// What a member is spawned with: the record's zombie kind and health grade (zombies) or its prop type (kind;
// props).
struct cSpawnParameters {
    int32_t kind = 0;
    int32_t grade = 0;
};

// Where formations stand that name no spawn point: player 1's position (live or not; (0, 0, 0) when there is
// no player, as in the menu levels) and the level grid's origin, whose 2.0-unit cells the spawn points name.
class cSpawnGround {
public:
    virtual VRDX::PVector3 GetPlayerOnePosition() = 0;
    virtual VRDX::PVector3 GetGridOrigin() = 0;

    virtual ~cSpawnGround() = default;
};

class cSpawnManager : public cSpawnManagerLink {
public:
    static constexpr int32_t SPAWN_POINTS = 150;

    explicit cSpawnManager(int32_t recordKind);

    // Spawns one member at a position (y up; the queue's formations and spawn-point-less records).
    virtual void Spawn(const VRDX::PVector3& position, const cSpawnParameters& parameters) = 0;
    // Stores the counter, clears the edge mask when its value is 0, walks the tree from the root.
    void SetLevelScript(cTweakable* levelCounter) override;
    void ResetSpawnQueue() override { mQueue.Reset(); }
    void UpdateSpawnQueue(float dt) override { mQueue.Update(dt); }

    void WalkScript(const cScriptNode& node, int32_t depth);
    bool TestBranch(const cScriptBranch& branch, int32_t depth);

    // A level load: the queue reset, the edge mask cleared, root kept (the world's checked script image).
    void LoadScript(const cScriptNode& root);
    void ClearSpawnQueue();             // the queue reset and the edge mask cleared

    // The point of index 0..149, or null (any other index, or none set).
    cSpawnPoint* GetSpawnPoint(int32_t index) const;
    // Sets the reference of index 0..149 (null clears it); other indices are skipped, false.
    bool SetSpawnPoint(int32_t index, cSpawnPoint* point);

    cSpawnQueue& GetQueue() { return mQueue; }
    const cSpawnQueue& GetQueue() const { return mQueue; }
    int32_t GetRecordKind() const { return mRecordKind; }
    cTweakable* GetNotified() const { return mpNotified; }
    int32_t GetCounter() const;         // the notified counter's value, 0 without one
    const cScriptNode& GetRoot() const { return *mpRoot; }
    void SetWalkMode(int32_t mode) { mWalkMode = mode; }
    int32_t GetWalkMode() const { return mWalkMode; }
    uint32_t GetEdgeMask() const { return mEdgeMask; }

    // Player 1's position and the grid origin; (0, 0, 0) both without a ground.
    void SetGround(cSpawnGround* ground) { mpGround = ground; }
    VRDX::PVector3 GetPlayerOnePosition() const;
    VRDX::PVector3 GetGridOrigin() const;
    // The draw of the chance branches (0 to 32767); the project's generator unless a test sets one.
    void SetDraw(cRandomDraw draw) { mDraw = draw; }
    int32_t Draw() const { return mDraw(); }    // also the queue's random angles

protected:
    cSpawnQueue mQueue;
    cSpawnPoint* mapSpawnPoints[SPAWN_POINTS] = {};
    cTweakable* mpNotified = nullptr;
    int32_t mRecordKind;
    const cScriptNode* mpRoot;
    int32_t mWalkMode = SCRIPT_WALK_NOTIFY;
    uint32_t mEdgeMask = 0;

private:
    cSpawnGround* mpGround = nullptr;
    cRandomDraw mDraw;
};

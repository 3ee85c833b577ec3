/*
 * Walks a level script and gives the spawn queue those records that match the manager's kind.
 * LoadScript only stores the root and clears old state; SetLevelScript then takes the counter and
 * does the walk, so a new script must be loaded first. Branches are tested against the counter,
 * the edge mask and the random draw.
 */
#include "game/core/spawn/cSpawnManager.h"

#include "engine/scene/math/PRandom.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/tweak/cTweakable.h"

// The head as a walker of WalkScriptTree: the records of its own kind at each node, branches by depth below the
// node the walk started from.
struct cSpawnScriptWalker {
    cSpawnManager& manager;
    int32_t baseDepth;

    void VisitNode(const cScriptNode& node, int32_t) {
        const cSpawnRecord* records = node.GetSpawns();
        for (int32_t i = 0; i < node.spawnCount; ++i) {
            if (records[i].kind == manager.GetRecordKind()) {
                cSpawnQueue::Spawn(manager, records[i]);
            }
        }
    }
    bool TestBranch(const cScriptBranch& branch, int32_t, int32_t depth) {
        // The walker counts depth from its own start, so a walk begun at depth 2 tests a branch
        // one level down with the bit for depth 3.
        return manager.TestBranch(branch, baseDepth + depth);
    }
};

cSpawnManager::cSpawnManager(int32_t recordKind)
    : mRecordKind(recordKind), mpRoot(&cScriptImage::EmptyRoot()), mDraw(VRDX::random15) {}

void cSpawnManager::SetLevelScript(cTweakable* levelCounter) {
    mpNotified = levelCounter;
    // A missing counter reads as 0 too, so it also clears the mask before the walk.
    if (GetCounter() == 0) {
        mEdgeMask = 0;
    }
    WalkScript(*mpRoot, 0);
}

void cSpawnManager::WalkScript(const cScriptNode& node, int32_t depth) {
    cSpawnScriptWalker walker{*this, depth};
    WalkScriptTree(node, walker);
}

bool cSpawnManager::TestBranch(const cScriptBranch& branch, int32_t depth) {
    return TestScriptBranch(branch, ScriptBranchBit(depth), mWalkMode, mEdgeMask, GetCounter(), mDraw);
}

void cSpawnManager::LoadScript(const cScriptNode& root) {
    ClearSpawnQueue();
    // Only the address is kept, so the script must outlive its use here.
    mpRoot = &root;
}

void cSpawnManager::ClearSpawnQueue() {
    mQueue.Reset();
    mEdgeMask = 0;
}

cSpawnPoint* cSpawnManager::GetSpawnPoint(int32_t index) const {
    return index >= 0 && index < SPAWN_POINTS ? mapSpawnPoints[index] : nullptr;
}

bool cSpawnManager::SetSpawnPoint(int32_t index, cSpawnPoint* point) {
    if (index < 0 || index >= SPAWN_POINTS) {
        return false;
    }
    mapSpawnPoints[index] = point;
    return true;
}

int32_t cSpawnManager::GetCounter() const {
    return mpNotified != nullptr ? mpNotified->GetInt() : 0;
}

VRDX::PVector3 cSpawnManager::GetPlayerOnePosition() const {
    return mpGround != nullptr ? mpGround->GetPlayerOnePosition() : VRDX::PVector3(0.0f);
}

VRDX::PVector3 cSpawnManager::GetGridOrigin() const {
    return mpGround != nullptr ? mpGround->GetGridOrigin() : VRDX::PVector3(0.0f);
}

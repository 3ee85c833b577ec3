#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"

namespace VRDX {
class PNode;
}
struct cAssetEntry;
class cAssetTable;
class cStreamedModel;

/*
===============================================================================

    cRenderList

    The game's pending scene attachments: model nodes that game code (and
    the input/output jobs' results, handed over on the main thread) wants
    put into the scene, kept until the global resources flush them once a
    frame. Two lists of 512 each: single nodes, to go under the scene root,
    and {parent, child} pairs, the child to go under its parent. Beside
    them the id of the scene database the asset table loads into.

    Add and AddPair answer the index taken; a full list refuses the entry
    (-1) and counts the refusal. Remove takes every pending entry of a node
    out of both lists (the last entry moves into each freed place; a pair
    matches by its child) and, when the node was pending in neither, detaches
    it from the parent it has in the scene.

        const int32_t at = renderList.Add(model->GetRootNode());   // -1: full this frame
        ...
        renderList.Remove(model->GetRootNode());                    // the model goes

    The asset table loads as an input/output job (LoadAssetTableJob: the
    table, then both lists emptied). InstantiateAsset makes a streamed
    model an instance of an asset's scene: its node cloned with the node's
    own clone operation (own nodes, shared materials) into the scene
    database under its first root node, at local translation (0, 0, 0),
    the databases stored in the item and its animation cleared; both
    databases' writer locks are held meanwhile. False, and no node, when
    the row has nothing to clone.

    Main thread only, but for the asset jobs.

===============================================================================
*/
class cRenderList {
public:
    static constexpr int32_t CAPACITY = 512;

    struct cPair {
        VRDX::PNode* parent;
        VRDX::PNode* child;
    };

    int32_t Add(VRDX::PNode* node);
    int32_t AddPair(VRDX::PNode* parent, VRDX::PNode* child);
    void Remove(VRDX::PNode* node);
    void Clear();                               // both lists empty; the refusals and the database stay
    // Puts the pending entries into the scene under the database's writer lock: each node under the first
    // scene root, each pair's child under its parent, the last queued first; both lists end empty. Without
    // the database (none, or not yet loaded) nothing moves.
    void Flush();

    int32_t GetCount() const { return mCount; }
    VRDX::PNode* GetNode(int32_t i) const { return i >= 0 && i < mCount && i < CAPACITY ? mNodes[i] : nullptr; }
    int32_t GetPairCount() const { return mPairCount; }
    cPair GetPair(int32_t i) const;
    // Entries refused because their list was full, since the game began.
    int32_t GetRefusedCount() const { return mRefused; }

    static void LoadAssetTableJob(uintptr_t table, uintptr_t renderList);
    bool InstantiateAsset(const cAssetTable& table, int32_t assetId, cStreamedModel* item);
    bool InstantiateAssetEntry(const cAssetEntry* row, cStreamedModel* item);

    VRDX::PDatabaseKey GetDatabase() const { return mDatabase; }
    void SetDatabase(VRDX::PDatabaseKey database) { mDatabase = database; }

private:
    VRDX::PNode* mNodes[CAPACITY] = {};
    int32_t mCount = 0;
    VRDX::PNode* mParents[CAPACITY] = {};
    VRDX::PNode* mChildren[CAPACITY] = {};
    int32_t mPairCount = 0;
    VRDX::PDatabaseKey mDatabase = 0;
    int32_t mRefused = 0;
};

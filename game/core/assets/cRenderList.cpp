/*
 * Queues nodes in fixed arrays until Flush links them into the scene, and clones asset scenes
 * straight into that same database. Add and AddPair fill the two lists, Remove takes entries back
 * out, and Flush empties both under the writer lock. Flush and InstantiateAssetEntry both lock the
 * database named by mDatabase, so SetDatabase has to come first for either to have an effect.
 */
#include "game/core/assets/cRenderList.h"

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/platform/POwner.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cModelItem.h"

using namespace VRDX;

// The index returned holds only until the next Remove, Flush or Clear, since Remove moves the last
// entry into a freed place.
int32_t cRenderList::Add(PNode* node) {
    if (mCount >= CAPACITY) {
        ++mRefused;
        return -1;
    }
    mNodes[mCount] = node;
    return mCount++;
}

int32_t cRenderList::AddPair(PNode* parent, PNode* child) {
    if (mPairCount >= CAPACITY) {
        ++mRefused;
        return -1;
    }
    mParents[mPairCount] = parent;
    mChildren[mPairCount] = child;
    return mPairCount++;
}

void cRenderList::Remove(PNode* node) {
    bool pending = false;
    for (int32_t i = 0; i < mCount;) {
        if (mNodes[i] == node) {
            // i stays put here because the entry moved in has not been tested yet. With [A, B, A],
            // removing A first moves the last A into place 0, then B, and leaves [B].
            mNodes[i] = mNodes[--mCount];
            mNodes[mCount] = nullptr;
            pending = true;
        } else {
            ++i;
        }
    }
    for (int32_t i = 0; i < mPairCount;) {
        if (mChildren[i] == node) {
            --mPairCount;
            mParents[i] = mParents[mPairCount];
            mChildren[i] = mChildren[mPairCount];
            mParents[mPairCount] = nullptr;
            mChildren[mPairCount] = nullptr;
            pending = true;
        } else {
            ++i;
        }
    }
    // The null test matters because a null node may match no entry and still get here.
    if (!pending && node != nullptr) {
        PNode* parent = node->getParent();
        if (parent != nullptr) {
            (void)parent->removeChild(node);
        }
    }
}

void cRenderList::Clear() {
    for (int32_t i = 0; i < CAPACITY; ++i) {
        mNodes[i] = nullptr;
        mParents[i] = nullptr;
        mChildren[i] = nullptr;
    }
    mCount = 0;
    mPairCount = 0;
}

void cRenderList::Flush() {
    PDatabaseWriteLock lock(mDatabase, false);
    PDatabase* database = lock.get();
    if (database == nullptr) {
        // The counts are untouched, so the entries wait for a later Flush.
        return;
    }
    PNode* root = Extra::getFirstRootNode(database);
    while (mCount > 0) {
        --mCount;
        if (mNodes[mCount] != nullptr) {
            // Without a root node the single entries are still taken off the list, but attached to
            // nothing.
            if (root != nullptr) {
                (void)root->addChild(mNodes[mCount]);
            }
            mNodes[mCount] = nullptr;
        }
    }
    // Pairs come after the single nodes, so a parent queued in the first list is already under the
    // root when its child joins it.
    while (mPairCount > 0) {
        --mPairCount;
        if (mParents[mPairCount] != nullptr && mChildren[mPairCount] != nullptr) {
            (void)mParents[mPairCount]->addChild(mChildren[mPairCount]);
            mParents[mPairCount] = nullptr;
            mChildren[mPairCount] = nullptr;
        }
    }
}

cRenderList::cPair cRenderList::GetPair(int32_t i) const {
    if (i < 0 || i >= mPairCount) {
        return {nullptr, nullptr};
    }
    return {mParents[i], mChildren[i]};
}

// The arguments must be queued in this order, table first, as the casts cannot check them. Entries
// pending when Load returns are dropped by Clear.
void cRenderList::LoadAssetTableJob(uintptr_t table, uintptr_t renderList) {
    ((cAssetTable*)table)->Load();
    ((cRenderList*)renderList)->Clear();
}

bool cRenderList::InstantiateAsset(const cAssetTable& table, int32_t assetId, cStreamedModel* item) {
    return InstantiateAssetEntry(table.GetRow(assetId), item);
}

bool cRenderList::InstantiateAssetEntry(const cAssetEntry* row, cStreamedModel* item) {
    // The item is reset before anything can fail, so a false answer leaves no earlier node,
    // materials or animation behind. The row is stored even then.
    item->SetNode(nullptr);
    item->SetAsset(row);
    item->ClearMaterials();
    item->ClearAnimation();
    if (row == nullptr || row->node == nullptr || row->database == 0) {
        return false;
    }
    // Both locks last until the function returns, covering the clone as well as the changes made
    // to it in the scene.
    PDatabaseWriteLock sceneLock(mDatabase, false);
    PDatabaseWriteLock assetLock(row->database, false);
    PDatabase* scene = sceneLock.get();
    if (scene == nullptr || assetLock.get() == nullptr) {
        return false;
    }
    PResult result = PE_NO_ERROR;
    // The owner keeps the copy until the cast has shown it to be a PNode. release() then gives it
    // up, so that the node stored in the item outlives this scope.
    POwner<PObject> copy(row->node->clone(scene, &result));
    PNode* clone = castTo<PNode>(copy.get());
    if (clone == nullptr) {
        VRDX::printf("Model \"%s\" was not instantiated: %s\n", row->path, PError::getErrorString(result));
        return false;
    }
    (void)copy.release();
    if (PNode* root = Extra::getFirstRootNode(scene)) {
        (void)root->addChild(clone);
    }
    PMatrix4 local = clone->getLocalMatrix();
    // Only column 3, the translation, is replaced: (5, 6, 7) becomes (0, 0, 0), while the rotation
    // and scale in columns 0 to 2 stay.
    local.setCol(3, PVector4(0.0f, 0.0f, 0.0f, 1.0f));
    clone->setLocalMatrix(local);
    item->SetNode(clone);
    item->SetDatabases(row->database, scene->getId());
    return true;
}


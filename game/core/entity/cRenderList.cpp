/*
 * Two fixed arrays hold single nodes and parent/child pairs until Clear empties them. Add and
 * AddPair append at the end and return the slot, or -1 when their array is full; both count
 * refusals in the same counter, which Clear leaves as it is. Remove withdraws a node that is still
 * held here, and otherwise detaches it from its scene parent.
 */
#include "game/core/entity/cRenderList.h"

#include "engine/scene/nodes/PNode.h"

using namespace VRDX;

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
            // The last entry fills the gap and i stays, so the moved entry is tested too. Removing
            // A from A, B, A takes two passes at slot 0 and leaves B. Order and slots returned
            // earlier do not survive this.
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
    // Only a node found in neither array is taken from its parent.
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

cRenderList::cPair cRenderList::GetPair(int32_t i) const {
    if (i < 0 || i >= mPairCount) {
        return {nullptr, nullptr};
    }
    return {mParents[i], mChildren[i]};
}

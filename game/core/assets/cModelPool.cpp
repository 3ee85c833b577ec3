/*
 * Builds a fixed set of copies of one asset and hands them out through a free ring. Create clones
 * on the calling thread. The asynchronous calls go through Poll, which allocates the items, queues
 * one job on the input/output thread and answers false until that job has set the done flag;
 * Complete then takes the template matrix and marks the pool created. Bind must come before any
 * creation, since the heaps, the asset table and the lock come from its context, and the main
 * thread must leave the items alone while a job runs.
 */
#include "game/core/assets/cModelPool.h"

#include <cstring>
#include <new>

#include "engine/core/base/PPrint.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cAssetPath.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cRenderList.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/cPlayerRoles.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

char cModelPool::sVariantList[VARIANT_LIST_SIZE];

namespace {

// The clip list beside an asset: its path without the ".vrdx.gz" ending, followed by ".txt".
bool MakeVariantListPath(const char* assetPath, char* path) {
    const size_t length = std::strlen(assetPath);
    // ".vrdx.gz" is 8 characters, so "ZOMBIE.vrdx.gz" (14) keeps its first 6 and becomes
    // "ZOMBIE.txt". A shorter path would make length - 8 wrap round, as size_t is unsigned.
    if (length < 8) {
        path[0] = 0;
        return false;
    }
    return cAssetPath::Format(path, "%.*s.txt", (int)(length - 8), assetPath);
}

template <typename T> cModelItem* MakeItem(cHeapManager* heaps) {
    void* memory = heaps != nullptr ? heaps->Alloc(sizeof(T), HEAP_CHARACTERS, cModelPool::ITEM_ALIGNMENT) : nullptr;
    return memory != nullptr ? new (memory) T() : nullptr;
}

// A character item of the player subsystem, in memory of the size it asks for.
cModelItem* MakeCharacter(cHeapManager* heaps, cCharacterModelsRole* characters, size_t size) {
    if (heaps == nullptr || characters == nullptr || size == 0) {
        return nullptr;
    }
    void* memory = heaps->Alloc(size, HEAP_CHARACTERS, cModelPool::ITEM_ALIGNMENT);
    return memory != nullptr ? characters->MakeCharacter(memory) : nullptr;
}

} // namespace

void cModelPool::Bind(const cContext& context) {
    mContext = context;
    // Without an input/output thread the pool falls back on its own lock, so the flag accessors
    // have a lock to take either way.
    mpLock = context.ioThread != nullptr ? context.ioThread->GetLock() : &mOwnLock;
}

// Forgets the items without destroying them, as their memory belongs to the heap. No job of this
// pool may still be queued or running, because it reads the item array and the draws dropped here.
// Clearing the draws makes the next character creation draw afresh.
void cModelPool::Reset() {
    mCreated = false;
    mLoading = false;
    SetDone(false);
    mpItems = nullptr;
    mItemCount = 0;
    mFree.Init(nullptr, 0);
    mTemplate = PMatrix4::identity();
    mVariantDraws.clear();
}

bool cModelPool::IsDone() const {
    PSpinLockScope scope(*mpLock);
    return mDone;
}

void cModelPool::SetDone(bool done) {
    PSpinLockScope scope(*mpLock);
    mDone = done;
}

int32_t cModelPool::GetVariantListSize() const {
    PSpinLockScope scope(*mpLock);
    return mVariantListSize;
}

void cModelPool::SetVariantListSize(int32_t size) {
    PSpinLockScope scope(*mpLock);
    mVariantListSize = size;
}

void cModelPool::ReleaseAnimInstances() {
    // The kind is tested in the loop condition because the cast below holds only for a pool filled
    // with cStreamedModel items.
    for (int32_t i = 0; mKind == STREAMED && i < mItemCount; ++i) {
        static_cast<cStreamedModel*>(mpItems[i])->ReleaseAnimInstance();
    }
}

bool cModelPool::AllocateItems(int32_t count, eKind kind) {
    mKind = kind;
    mItemCount = 0;
    mpItems = nullptr;
    const size_t characterSize =
        kind == CHARACTERS && mContext.characterModels != nullptr ? mContext.characterModels->GetCharacterSize() : 0;
    // Setting count to 0 also keeps the shortage message below silent: 0 items of 0 is no
    // shortage.
    if (count < 1 || (kind == CHARACTERS && characterSize == 0)) {
        count = 0;                              // no characters without the player subsystem's
    }
    if (count > 0 && mContext.heaps != nullptr) {
        // The array is taken before the items and sized for the full count, even if fewer items
        // then fit. Without it the loop below makes nothing.
        mpItems = (cModelItem**)mContext.heaps->Alloc((size_t)count * sizeof(cModelItem*), HEAP_CHARACTERS,
                                                      ITEM_ALIGNMENT);
    }
    for (int32_t i = 0; mpItems != nullptr && i < count; ++i) {
        cModelItem* item = kind == POOLED     ? MakeItem<cPooledModel>(mContext.heaps)
                           : kind == STREAMED ? MakeItem<cStreamedModel>(mContext.heaps)
                                              : MakeCharacter(mContext.heaps, mContext.characterModels, characterSize);
        if (item == nullptr) {
            break;                              // a smaller pool, never a null item
        }
        mpItems[mItemCount++] = item;
    }
    if (mItemCount < count) {
        VRDX::printf("Model pool of asset %d: room for %d of %d items in the Characters heap\n", (int)mAssetId,
                     (int)mItemCount, (int)count);
    }
    // The ring receives the number made, not the number asked for: 12 wanted with room for 9 gives
    // a ring of 9.
    mFree.Init(mpItems, mItemCount);
    return mItemCount > 0;
}

// Runs on the polling thread once the items are finished. An empty pool, or a first item without a
// node, leaves the template as it was, which is the identity after Reset.
void cModelPool::Complete() {
    if (mItemCount > 0 && mpItems[0]->GetNode() != nullptr) {
        mTemplate = mpItems[0]->GetNode()->getLocalMatrix();
    }
    mLoading = false;
    mCreated = true;
}

// Answers true even when no item could be allocated: an empty pool counts as created and is not
// tried again before Reset.
bool cModelPool::Create(int32_t count, int32_t assetId) {
    if (mCreated) {
        return true;
    }
    mAssetId = assetId;
    mCreated = true;
    (void)AllocateItems(count, POOLED);
    const cAssetEntry* row = mContext.assets != nullptr ? mContext.assets->GetRow(assetId) : nullptr;
    for (int32_t i = 0; i < mItemCount; ++i) {
        if (mContext.renderList != nullptr) {
            (void)cModelItem::CloneFromEntry(*mContext.renderList, row, mpItems[i], nullptr);
        }
        mpItems[i]->Detach();
    }
    Complete();
    return true;
}

// The asynchronous creations: queue the job once, then wait for its done flag.
bool cModelPool::Poll(eKind kind, int32_t count, int32_t assetId) {
    if (mCreated) {
        return true;
    }
    // The states follow one another: idle, loading (job queued), done (job finished), created.
    // Only the idle state allocates and queues.
    if (!mLoading && !IsDone()) {
        mAssetId = assetId;
        (void)AllocateItems(count, kind);
        uintptr_t draws = 0;
        if (kind == CHARACTERS) {
            // Cleared before the job is queued, so that a shorter list is not followed by the rest
            // of a longer one read for another pool.
            std::memset(sVariantList, 0, sizeof(sVariantList));
            // Drawn here, in the order of the calling thread's draws; an earlier call that found the queue
            // full drew them already.
            const int32_t a = mVariantsA > 0 ? mVariantsA : 1;
            const int32_t b = mVariantsB > 0 ? mVariantsB : 1;
            while ((int32_t)mVariantDraws.size() < mItemCount) {
                // A count of 0 became 1 above, and random15() % 1 is 0, yet the number is still
                // drawn. Each item therefore uses up two draws whatever the counts are, and
                // swapping these two lines would change which variants come out.
                const int32_t variantB = random15() % b;
                const int32_t variantA = random15() % a;
                mVariantDraws.push_back(cVariantDraw{variantA, variantB});
            }
            // Taken after the last push_back, since growth can move the vector's storage. The
            // vector must then stay unchanged until the job has finished with it.
            draws = (uintptr_t)mVariantDraws.data();
        }
        const cTkIOJob job = kind == CHARACTERS ? CharactersJob : StreamedJob;
        if (mContext.ioThread == nullptr || mContext.ioThread->AddJob(job, (uintptr_t)this, draws) < 0) {
            return false;                       // a full queue is asked again on the next call
        }
        // Set only once the queue has accepted the job; until then the next call comes back
        // through this branch.
        mLoading = true;
        return false;
    }
    if (!IsDone()) {
        return false;
    }
    Complete();
    return true;
}

bool cModelPool::CreateAsync(int32_t count, int32_t assetId) {
    return Poll(STREAMED, count, assetId);
}

bool cModelPool::CreateCharactersAsync(int32_t count, int32_t assetId, int32_t variantsA, int32_t variantsB) {
    // The path and the counts change only while no job is pending, because CharactersJob reads the
    // path from the input/output thread.
    if (!mCreated && !mLoading && !IsDone()) {
        const cAssetEntry* row = mContext.assets != nullptr ? mContext.assets->GetRow(assetId) : nullptr;
        if (row == nullptr || !MakeVariantListPath(row->path, mVariantListPath)) {
            // An empty path tells CharactersJob to skip the read and assemble with a list size of
            // 0.
            mVariantListPath[0] = 0;
        }
        mVariantsA = variantsA;
        mVariantsB = variantsB;
    }
    return Poll(CHARACTERS, count, assetId);
}

// Runs on the input/output thread. The order within an item matters: InstantiateAssetEntry clears
// the item's animation, so the network has to be built after it, and Detach comes last because
// instantiating puts the clone under the scene root.
void cModelPool::StreamedJob(uintptr_t argument, uintptr_t) {
    cModelPool* pool = (cModelPool*)argument;
    const cAssetEntry* row =
        pool->mContext.assets != nullptr ? pool->mContext.assets->GetRow(pool->mAssetId) : nullptr;
    for (int32_t i = 0; i < pool->mItemCount; ++i) {
        cStreamedModel* item = static_cast<cStreamedModel*>(pool->mpItems[i]);
        if (pool->mContext.renderList != nullptr) {
            (void)pool->mContext.renderList->InstantiateAssetEntry(row, item);
        }
        if (pool->mContext.characterModels != nullptr) {
            pool->mContext.characterModels->BuildAnimationNetworkB(item);
        }
        item->Detach();
    }
    // Set last, after the final write to the items: from here on the polling thread may complete
    // the pool and hand them out.
    pool->SetDone(true);
}

void cModelPool::CharactersJob(uintptr_t argument, uintptr_t drawsArgument) {
    cModelPool* pool = (cModelPool*)argument;
    const cVariantDraw* draws = (const cVariantDraw*)drawsArgument;
    int32_t size = 0;
    if (pool->mVariantListPath[0] != 0 && pool->mContext.files != nullptr) {
        // One byte short of the buffer: a terminator always follows the list.
        size = pool->mContext.files->Read(pool->mVariantListPath, sVariantList, nullptr, VARIANT_LIST_SIZE - 1);
        if (size < 0) {
            VRDX::printf("Variant list \"%s\" not read (missing, or over %d bytes)\n", pool->mVariantListPath,
                         VARIANT_LIST_SIZE - 1);
            // A failed read does not stop the job; the characters are still assembled, with a list
            // size of 0.
            size = 0;
        }
    }
    pool->SetVariantListSize(size);
    const cAssetEntry* row =
        pool->mContext.assets != nullptr ? pool->mContext.assets->GetRow(pool->mAssetId) : nullptr;
    for (int32_t i = 0; i < pool->mItemCount; ++i) {
        cModelItem* item = pool->mpItems[i];
        item->SetAsset(row);
        // Poll drew one pair for each item, so the item's index is also in range for the draws.
        const cVariantDraw draw = draws != nullptr ? draws[i] : cVariantDraw{0, 0};
        if (pool->mContext.characterModels != nullptr) {
            pool->mContext.characterModels->Assemble(item, pool->mContext.renderList, sVariantList, (size_t)size,
                                                     draw.a, draw.b);
        }
        item->Detach();
    }
    pool->SetDone(true);
}

#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/platform/PSpinLock.h"
#include "engine/scene/math/PMatrix4.h"
#include "game/core/assets/cModelItem.h"
#include "heaps/cIndexRing.h"

class cAssetTable;
class cHeapManager;
class cCharacterModelsRole;
class cRenderList;
class cTkFileDevice;
class cTkIOThread;

/*
===============================================================================

    cModelPool

    A fixed number of ready-made copies of one asset, made when a level
    loads so that nothing is cloned during play: managers Pop a copy,
    attach it, and Push it back. The items are parked detached from the
    scene (not drawn) until used.

        Create (n, asset)           n plain clones (cPooledModel), made at
                                    once on the calling thread
        CreateAsync (n, asset)      n instances of the asset's scene with
                                    their animation network
                                    (cStreamedModel), made by a job
        CreateCharactersAsync (n, asset, a, b)
                                    n characters (cModelInstance) made by
                                    a job from the asset's variant list:
                                    the asset path without its last 8
                                    characters, followed by ".txt"

    The asynchronous ones are polled: false while the job runs, true
    once the pool is complete. A created pool answers true at once and
    changes nothing. Its template matrix is the first item's node local
    matrix. Items and the item array come from the Characters heap at
    alignment 128; a heap that runs out gives a smaller pool (an item is
    never null). Each character item knows its asset row before it is
    assembled. Its variants are drawn on the calling thread when the
    character job is queued, the body variant first, then the head
    variant (each random15 modulo its count, a count of 0 taken as 1),
    item after item, and go to the job with it: what a character wears
    follows the order of the calling thread's draws, never the timing of
    the input/output thread (a queue found full and asked again draws
    nothing more). The job reads the variant list into the one shared
    buffer of VARIANT_LIST_SIZE bytes: one character job runs at a time.

    Streamed items' animation networks, the character items themselves
    (of the size the player subsystem asks for, made in the heap's
    memory by its MakeCharacter) and their assembly belong to the player
    subsystem (cCharacterModelsRole); without it a streamed item keeps
    what the game core makes of it and a character pool stays empty.

        pool.Bind(context);
        pool.Reset();
        while (!pool.CreateCharactersAsync(12, 1, 3, 3)) { ...next frame... }
        cModelItem* zombie = pool.Pop();        // null when none is free

    The done flag is the one word the job shares with the main thread;
    it is read and written under the input/output thread's lock.

===============================================================================
*/
class cModelPool {
public:
    static constexpr int32_t VARIANT_LIST_SIZE = 6553;
    static constexpr uint32_t ITEM_ALIGNMENT = 128;

    // What the pools work with; the same for every pool of the game.
    struct cContext {
        cAssetTable* assets = nullptr;
        cRenderList* renderList = nullptr;
        cTkIOThread* ioThread = nullptr;
        cTkFileDevice* files = nullptr;
        cHeapManager* heaps = nullptr;
        cCharacterModelsRole* characterModels = nullptr;
    };

    void Bind(const cContext& context);
    // Not created, not loading, not done; the items go when the heaps are rewound.
    void Reset();
    // The animation instances a streamed pool's items made on use, deleted (they live in the scene database,
    // which outlives the items): before the heaps are rewound.
    void ReleaseAnimInstances();

    bool Create(int32_t count, int32_t assetId);
    bool CreateAsync(int32_t count, int32_t assetId);
    bool CreateCharactersAsync(int32_t count, int32_t assetId, int32_t variantsA, int32_t variantsB);

    cModelItem* Pop() { return mFree.Pop(); }
    bool Push(cModelItem* item) { return mFree.Push(item); }

    bool IsCreated() const { return mCreated; }
    bool IsLoading() const { return mLoading; }
    bool IsDone() const;
    int32_t GetCapacity() const { return mFree.Capacity(); }
    int32_t GetFreeCount() const { return mFree.Count(); }
    cModelItem* GetItem(int32_t i) const { return i >= 0 && i < mItemCount ? mpItems[i] : nullptr; }
    const VRDX::PMatrix4& GetTemplateMatrix() const { return mTemplate; }
    const char* GetVariantListPath() const { return mVariantListPath; }
    int32_t GetVariantListSize() const;
    int32_t GetAssetId() const { return mAssetId; }

    // The input/output jobs (argument: the pool; the characters' second: their variant draws, one an item).
    static void StreamedJob(uintptr_t pool, uintptr_t unused);
    static void CharactersJob(uintptr_t pool, uintptr_t draws);

    // The shared variant-list buffer (one for the program; a terminator always follows what was read).
    static const char* GetVariantList() { return sVariantList; }

private:
    enum eKind { POOLED, STREAMED, CHARACTERS };
    // A character item's variants, drawn before its job is queued.
    struct cVariantDraw {
        int32_t a;
        int32_t b;
    };

    bool AllocateItems(int32_t count, eKind kind);
    bool Poll(eKind kind, int32_t count, int32_t assetId);
    void Complete();
    void SetDone(bool done);
    void SetVariantListSize(int32_t size);

    cContext mContext;
    VRDX::PSpinLock mOwnLock;
    VRDX::PSpinLock* mpLock = &mOwnLock;
    cIndexRing<cModelItem> mFree;
    cModelItem** mpItems = nullptr;
    int32_t mItemCount = 0;
    eKind mKind = POOLED;
    bool mCreated = false;
    bool mLoading = false;
    bool mDone = false;                         // under the lock
    VRDX::PMatrix4 mTemplate = VRDX::PMatrix4::identity();
    char mVariantListPath[256] = {};
    int32_t mVariantListSize = 0;               // under the lock
    int32_t mAssetId = 0;
    int32_t mVariantsA = 0;
    int32_t mVariantsB = 0;
    std::vector<cVariantDraw> mVariantDraws;    // main thread; read by the job it went with

    static char sVariantList[VARIANT_LIST_SIZE];
};

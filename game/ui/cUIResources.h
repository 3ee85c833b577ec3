#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PSpinLock.h"
#include "game/ui/cUIImageLists.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

namespace VRDX {
class PTexture;
}

/*
===============================================================================

    cTextureRef

    One UI texture: the engine texture object or null. Textures loaded
    from the UI image sets are stored with Set; one made at run time (a
    page that fills its own texture) with SetWithoutMipmaps, which clears
    the texture's automatic mipmaps, recomputes its mip level count and
    marks every per-interface copy for upload again.

===============================================================================
*/
class cTextureRef {
public:
    VRDX::PTexture* Get() const { return mpTexture; }
    void Set(VRDX::PTexture* texture) { mpTexture = texture; }
    void SetWithoutMipmaps(VRDX::PTexture* texture);
    void Clear() { mpTexture = nullptr; }

private:
    VRDX::PTexture* mpTexture = nullptr;
};

/*
===============================================================================

    cUIResources

    The user interface's images: the table of the 8 UI database slots,
    each an engine database and a loaded byte,

        0   "ASSETS/GAMEDATA/UI/FONT/FONT.VRDX.GZ"        font pages
        1   "Assets/GameData/UI/Images/Images.vrdx.gz"
        2   "Assets/GameData/UI/Images/Images2.vrdx.gz"
        3   "Assets/GameData/UI/Images/Images3.vrdx.gz"
        6   "Assets/GameData/UI/Images/Images4.vrdx.gz"

    (4, 5 and 7 unused), one texture reference for every row of the image
    lists (cUIImageLists.h) with the medal icon table, and the jobs that
    fill them on the input/output thread with the two status words the
    main thread polls them by.

    LoadUIDatabase loads a slot's database file on the first request for
    it, synchronously and with its links resolved (later requests for a
    loaded slot ignore the file they name), then loads the named image
    file into that database through the engine's file parser (DDS, PNG or
    TGA) under the database's writer lock and stores the texture, or null,
    in the reference:

        resources.LoadUIDatabase(buttons, "pc_buttons_and_icons.dds", cUIResources::SLOT_FILES[1], 1);

    A database that fails to load leaves its slot unloaded (and is not
    kept), so the reference is null and the next request tries again; a
    missing file leaves its reference null alone; a slot outside 0..7
    loads nothing. UnloadImageSet unloads a loaded slot's database with
    its dependencies and nulls the references of the rows loaded into it
    (and the medal icons copied from them), which would point into freed
    objects; ClearImageSetHandles forgets every slot without unloading.

    The jobs (LoadMenuImagesJob, LoadFrontEndImagesJob, LoadHudImagesJob;
    the start-up lists ride on the font job, LoadStartupImages) set their
    status word to 2 under the input/output thread's lock when done.
    PollTask is one poll of a word's task, called once a frame until it
    answers STATUS_DONE; it answers the word as it found it, or
    STATUS_QUEUED when it queued the job:

        STATUS_IDLE     queues the job (status 1); a queue that refuses it
                        puts the word back to 0 (one diagnostic until a
                        job is taken) and the next poll asks again
        STATUS_QUEUED   the job has not finished
        STATUS_DONE     the references are complete; the caller does its
                        follow-up (and sets the word back to 0 when its
                        task is one that runs again)

    Without an input/output thread the job runs inside the poll. The
    references are written by a job and read by the main thread only
    after its word reads 2 (the lock orders both). The slot table belongs
    to whichever side runs a job; the main thread unloads only while no
    job runs.

===============================================================================
*/
class cUIResources {
public:
    static constexpr int32_t SLOT_COUNT = 8;
    static const char* const SLOT_FILES[SLOT_COUNT];    // null for the unused slots
    static constexpr int32_t MEDAL_COUNT = 4;

    enum eStatusWord : int32_t { WORD_MENU_IMAGES, WORD_IMAGE_SETS, WORD_COUNT };
    enum eStatus : int32_t { STATUS_IDLE = 0, STATUS_QUEUED = 1, STATUS_DONE = 2 };

    cUIResources() = default;
    cUIResources(const cUIResources&) = delete;
    cUIResources& operator=(const cUIResources&) = delete;

    bool LoadUIDatabase(cTextureRef& reference, const char* textureName, const char* databaseFile, int32_t slot);
    void UnloadImageSet(int32_t slot);
    void ClearImageSetHandles();

    bool IsLoaded(int32_t slot) const { return slot >= 0 && slot < SLOT_COUNT && mSlots[slot].loaded != 0; }
    VRDX::PDatabaseKey GetDatabase(int32_t slot) const {
        return slot >= 0 && slot < SLOT_COUNT ? mSlots[slot].database : 0;
    }

    // Start-up: every reference and the medal icons null, the slot table cleared.
    void InitTextureHolders();
    // Start-up: the thread the jobs run on (null: they run inside the poll) and the lock of its status words
    // (its own lock when null); both words 0.
    void InitStatusWords(cTkIOThread* ioThread, VRDX::PSpinLock* lock);

    // Every row of a list into its reference, from its slot's database (cUIImageLists.h).
    void LoadList(int32_t list);
    // The lists the font job loads after the fonts: atlases and logo, splash screens, busy frames.
    void LoadStartupImages() { LoadList(UI_LIST_STARTUP); }
    // The front-end images with the medal icon table copied between their two parts.
    void LoadFrontEndImages();
    void LoadCommonImages() { LoadList(UI_LIST_COMMON); }
    void LoadHudImages() { LoadList(UI_LIST_HUD); }

    // Jobs of the input/output thread; argument a is the resources.
    static void LoadMenuImagesJob(uintptr_t resources, uintptr_t);
    static void LoadFrontEndImagesJob(uintptr_t resources, uintptr_t);
    static void LoadHudImagesJob(uintptr_t resources, uintptr_t);

    int32_t GetStatus(int32_t word) const;
    void SetStatus(int32_t word, int32_t status);
    // One poll of a word's task (see above).
    int32_t PollTask(int32_t word, cTkIOJob job);

    // The reference of a row of UI_IMAGES (null outside them), its texture, and the texture a list loaded from
    // a file (the first row of that name in the list).
    const cTextureRef* GetReference(int32_t row) const;
    // Points a row's reference at a texture made at run time (the loading page's capture); nothing outside the
    // rows.
    void PointReference(int32_t row, VRDX::PTexture* texture);
    VRDX::PTexture* GetTexture(int32_t row) const;
    VRDX::PTexture* FindTexture(int32_t list, const char* file) const;
    const cTextureRef& GetMedalIcon(int32_t medal) const { return mMedalIcons[medal & 3]; }

private:
    struct cSlot {
        VRDX::PDatabaseKey database;
        uint8_t loaded;
        uint8_t reported;                       // its failure to load was said once
    };
    cSlot mSlots[SLOT_COUNT] = {};
    cTextureRef mTextures[UI_IMAGE_COUNT];
    cTextureRef mMedalIcons[MEDAL_COUNT];
    cTkIOThread* mpIOThread = nullptr;
    VRDX::PSpinLock mOwnLock;
    VRDX::PSpinLock* mpLock = &mOwnLock;
    int32_t mStatus[WORD_COUNT] = {};           // under *mpLock
    bool mRefusalReported[WORD_COUNT] = {};
};

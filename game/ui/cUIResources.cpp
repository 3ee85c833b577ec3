/*
 * Loads the user interface's images from engine databases into a table of texture references and
 * reports progress through status words. LoadList walks the rows of UI_IMAGES and hands each match
 * to LoadUIDatabase, which opens the row's database on first need and parses the image into it.
 * Each job runs one or more lists, then marks its word done; PollTask starts a job and answers
 * where it stands. The references are plain pointers into the databases, so unloading a slot has
 * to null them too.
 */
#include "game/ui/cUIResources.h"

#include <cstring>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/render/data/PTexture.h"

// The index is the slot number stored in UI_IMAGES, so entries cannot be reordered. A null entry
// makes LoadUIDatabase skip the database load and leave the reference null.
const char* const cUIResources::SLOT_FILES[SLOT_COUNT] = {
    "ASSETS/GAMEDATA/UI/FONT/FONT.VRDX.GZ",
    "Assets/GameData/UI/Images/Images.vrdx.gz",
    "Assets/GameData/UI/Images/Images2.vrdx.gz",
    "Assets/GameData/UI/Images/Images3.vrdx.gz",
    nullptr,
    nullptr,
    "Assets/GameData/UI/Images/Images4.vrdx.gz",
    nullptr,
};

void cTextureRef::SetWithoutMipmaps(VRDX::PTexture* texture) {
    mpTexture = texture;
    if (texture == nullptr) {
        return;
    }
    texture->setAutomipmap(false);
    texture->updateMipmapLevelCount();
    texture->markBoundDataDirty(true, true);
}

bool cUIResources::LoadUIDatabase(cTextureRef& reference, const char* textureName, const char* databaseFile,
                                  int32_t slot) {
    if (slot < 0 || slot >= SLOT_COUNT) {
        reference.Clear();
        return false;
    }
    cSlot& entry = mSlots[slot];
    // One attempt per request while the slot is unloaded; once it is loaded, databaseFile is not
    // looked at again.
    if (entry.loaded == 0 && databaseFile != nullptr) {
        // Starts at 0 so that the failure branch can tell whether the load left a database to
        // remove.
        VRDX::PDatabaseKey id = 0;
        const VRDX::PResult result = VRDX::loadDatabase(databaseFile, &id, false, true);
        if (result == VRDX::PE_NO_ERROR) {
            entry.database = id;
            entry.loaded = 1;
        } else {
            if (id != 0 && result != VRDX::PE_DUPLICATE_NAME) {
                // A database whose links failed stays behind under its name, and would refuse every retry.
                (void)VRDX::unloadDatabaseAndDependencies(id);
            }
            if (entry.reported == 0) {
                VRDX::printf("%s: %s; the images of this set are not drawn\n", databaseFile,
                             VRDX::PError::getErrorString(result));
                // Survives the retries: three images requested from a missing file make three load
                // attempts but print one line. Only resetting the slot lets it print again.
                entry.reported = 1;
            }
        }
    }
    VRDX::PDatabase* database =
        entry.loaded != 0 ? VRDX::PLinkResolver::lockDatabase(entry.database, false) : nullptr;
    if (database == nullptr) {
        reference.Clear();
        return false;
    }
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    VRDX::PObject* object = textureName != nullptr ? VRDX::PFileParser::loadFile(textureName, database, &result)
                                                   : nullptr;
    // Overwrites the reference even when parsing gave no object, so an earlier texture does not
    // linger. There is no early return here, because the lock must be released on failure as well.
    reference.Set(VRDX::castTo<VRDX::PTexture>(object));
    database->unlock();
    return reference.Get() != nullptr;
}

void cUIResources::UnloadImageSet(int32_t slot) {
    if (slot < 0 || slot >= SLOT_COUNT || mSlots[slot].loaded == 0) {
        return;
    }
    (void)VRDX::unloadDatabaseAndDependencies(mSlots[slot].database);
    // Also resets the loaded byte, so the next request for this slot opens its file again.
    mSlots[slot] = {};
    // The textures went with the database: no reference may keep pointing at them.
    for (int32_t row = 0; row < UI_IMAGE_COUNT; ++row) {
        if (UI_IMAGES[row].slot == slot) {
            // Read before the row is cleared below, since the medal icons are matched by pointer
            // value. The pointer is only compared, never followed: its object is already gone.
            const VRDX::PTexture* gone = mTextures[row].Get();
            for (cTextureRef& medal : mMedalIcons) {
                if (gone != nullptr && medal.Get() == gone) {
                    medal.Clear();
                }
            }
            mTextures[row].Clear();
        }
    }
}

void cUIResources::ClearImageSetHandles() {
    for (cSlot& entry : mSlots) {
        entry = {};
    }
}

void cUIResources::InitTextureHolders() {
    for (cTextureRef& reference : mTextures) {
        reference.Clear();
    }
    for (cTextureRef& medal : mMedalIcons) {
        medal.Clear();
    }
    ClearImageSetHandles();
}

void cUIResources::InitStatusWords(cTkIOThread* ioThread, VRDX::PSpinLock* lock) {
    mpIOThread = ioThread;
    // Chosen before the guard is taken, so the words are reset under the same lock that GetStatus
    // and SetStatus use. Changing it while a job runs would leave the two sides on different
    // locks.
    mpLock = lock != nullptr ? lock : &mOwnLock;
    VRDX::PSpinLockScope guard(*mpLock);
    for (int32_t& status : mStatus) {
        status = STATUS_IDLE;
    }
}

void cUIResources::LoadList(int32_t list) {
    for (int32_t row = 0; row < UI_IMAGE_COUNT; ++row) {
        const cUIImageRow& image = UI_IMAGES[row];
        if (image.list == list) {
            (void)LoadUIDatabase(mTextures[UIImageReference(row)], image.file, SLOT_FILES[image.slot], image.slot);
        }
    }
}

void cUIResources::LoadFrontEndImages() {
    LoadList(UI_LIST_FRONT_END);
    // The medals as they stand: null until the common images have loaded once.
    for (int32_t medal = 0; medal < MEDAL_COUNT; ++medal) {
        // Copies the pointer, not a link to the row: a medal texture loaded later shows up here
        // only after the next LoadFrontEndImages.
        mMedalIcons[medal] = mTextures[UIImage::MEDALS[medal]];
    }
    LoadList(UI_LIST_FRONT_END_REST);
}

void cUIResources::LoadMenuImagesJob(uintptr_t resources, uintptr_t) {
    cUIResources* self = (cUIResources*)resources;
    self->LoadFrontEndImages();
    self->LoadCommonImages();
    // Has to come last, because the main thread may read the references as soon as the word is
    // done.
    self->SetStatus(WORD_MENU_IMAGES, STATUS_DONE);
}

void cUIResources::LoadFrontEndImagesJob(uintptr_t resources, uintptr_t) {
    cUIResources* self = (cUIResources*)resources;
    self->LoadFrontEndImages();
    self->SetStatus(WORD_IMAGE_SETS, STATUS_DONE);
}

void cUIResources::LoadHudImagesJob(uintptr_t resources, uintptr_t) {
    cUIResources* self = (cUIResources*)resources;
    self->LoadHudImages();
    // Shares its word with LoadFrontEndImagesJob. While either is queued or done, polling with the
    // other starts nothing until the word is set back to idle.
    self->SetStatus(WORD_IMAGE_SETS, STATUS_DONE);
}

int32_t cUIResources::GetStatus(int32_t word) const {
    if (word < 0 || word >= WORD_COUNT) {
        return STATUS_IDLE;
    }
    VRDX::PSpinLockScope guard(*mpLock);
    return mStatus[word];
}

void cUIResources::SetStatus(int32_t word, int32_t status) {
    if (word < 0 || word >= WORD_COUNT) {
        return;
    }
    VRDX::PSpinLockScope guard(*mpLock);
    mStatus[word] = status;
}

int32_t cUIResources::PollTask(int32_t word, cTkIOJob job) {
    const int32_t status = GetStatus(word);
    // The range is tested again because GetStatus answers idle for a bad word: word 2 would
    // otherwise pass and index mRefusalReported beyond its end.
    if (status != STATUS_IDLE || word < 0 || word >= WORD_COUNT) {
        return status;
    }
    // Set before the job is handed over. A fast job could otherwise finish first and have its done
    // status overwritten with queued, and the task would never complete. The read above and this
    // write lock separately, so a word needs a single polling thread.
    SetStatus(word, STATUS_QUEUED);
    if (mpIOThread == nullptr) {
        job((uintptr_t)this, 0);
        return STATUS_QUEUED;                   // done, but the task answers at its next poll as with a thread
    }
    if (mpIOThread->AddJob(job, (uintptr_t)this, 0) < 0) {
        // A full queue: the word goes back to idle, so the next poll queues the job again.
        SetStatus(word, STATUS_IDLE);
        if (!mRefusalReported[word]) {
            VRDX::printf("cUIResources: the input/output queue is full; the image job of status word %d waits\n",
                         (int)word);
            mRefusalReported[word] = true;
        }
        return STATUS_IDLE;
    }
    // Rearms the message, so a later refusal is printed once more.
    mRefusalReported[word] = false;
    return STATUS_QUEUED;
}

const cTextureRef* cUIResources::GetReference(int32_t row) const {
    return row >= 0 && row < UI_IMAGE_COUNT ? &mTextures[UIImageReference(row)] : nullptr;
}

void cUIResources::PointReference(int32_t row, VRDX::PTexture* texture) {
    if (row >= 0 && row < UI_IMAGE_COUNT) {
        mTextures[UIImageReference(row)].Set(texture);
    }
}

// Null means either a row outside the table or a row with no texture at present.
VRDX::PTexture* cUIResources::GetTexture(int32_t row) const {
    const cTextureRef* reference = GetReference(row);
    return reference != nullptr ? reference->Get() : nullptr;
}

// The name must match exactly, including case. The first matching row decides the answer, even if
// its texture is null; a null file finds nothing.
VRDX::PTexture* cUIResources::FindTexture(int32_t list, const char* file) const {
    for (int32_t row = 0; file != nullptr && row < UI_IMAGE_COUNT; ++row) {
        if (UI_IMAGES[row].list == list && std::strcmp(UI_IMAGES[row].file, file) == 0) {
            return GetTexture(row);
        }
    }
    return nullptr;
}

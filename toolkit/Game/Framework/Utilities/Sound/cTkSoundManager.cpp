/*
 * Creates the sound system in one block of heap memory, loads the sound project, on the I/O thread
 * if there is one, and hands out pool records as handles to effects and music. Init has to be
 * called again until it returns true, because loading finishes in the background. The state is
 * shared with the loading job and guarded by a spin lock; the group pointers are handed out after
 * the loaded state has been seen. If sound cannot be started, the manager reports itself loaded
 * and plays nothing, so the game goes on.
 */
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "heaps/cHeap.h"
#include "platform/audio/PSoundSystem.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

static const float ORIGIN[3] = {0.0f, 0.0f, 0.0f};

// Reading the state takes this lock, so the pointer needs a target before Reset has picked one.
cTkSoundManager::cTkSoundManager() {
    mpStateLock = &mOwnLock;
}

void cTkSoundManager::Reset(cTkIOThread* ioThread) {
    // A system from an earlier run is released before its pointer is cleared below.
    if (mpEventSystem != nullptr) {
        Shutdown();
    }
    mpEventSystem = nullptr;
    mpMusicGroup = nullptr;
    mpSfxGroup = nullptr;
    mpIOThread = ioThread;
    // With an I/O thread its lock guards the state, otherwise the manager's own. This has to be
    // chosen before SetState, which locks through the pointer.
    mpStateLock = ioThread != nullptr ? ioThread->GetLock() : &mOwnLock;
    SetState(STATE_NOT_STARTED);
    mEnabled = false;
    mLoadedSeen = false;
    mCurrentMusic.Clear();
    mPool.ClearBits();
}

int32_t cTkSoundManager::GetState() {
    VRDX::PSpinLockScope scope(*mpStateLock);
    return mState;
}

void cTkSoundManager::SetState(int32_t state) {
    VRDX::PSpinLockScope scope(*mpStateLock);
    mState = state;
}

// Remembers the loaded state once it has been seen, so later calls skip the lock. Reset is what
// makes it look again.
bool cTkSoundManager::Loaded() {
    if (!mLoadedSeen && GetState() == STATE_LOADED) {
        mLoadedSeen = true;
    }
    return mLoadedSeen;
}

// Setting the loaded state makes later Init calls return true, while the null system makes PlaySfx
// and GetMusicEvent return empty handles.
void cTkSoundManager::GoSilent() {
    if (mpEventSystem != nullptr) {
        mpEventSystem->release();
        mpEventSystem = nullptr;
    }
    mEnabled = false;
    SetState(STATE_LOADED);
}

// True means there is nothing more to wait for, with or without sound; false means call again.
// Typically the first call queues the job and returns false, calls during loading return false,
// and the first one after it returns true.
bool cTkSoundManager::Init(const char* projectPath, cHeap* heap) {
    const int32_t state = GetState();
    if (state == STATE_LOADING) {
        return false;
    }
    if (state == STATE_LOADED) {
        mLoadedSeen = true;
        // Runs on each call made once loaded, so calling Init again later puts the volumes back to
        // full.
        mSfxVolume = mMusicVolume = mMusicScale = 1.0f;
        return true;
    }
    // A system made by an earlier call whose job found the queue full is kept; only the job is queued again.
    if (mpEventSystem == nullptr) {
        snprintf(mProjectPath, sizeof(mProjectPath), "%s", projectPath != nullptr ? projectPath : "");
        // The system gets all that is left of the heap: a size of 100 with 30 used gives 70. A
        // null or full heap gives 0 and ends in the silent branch.
        const size_t size = heap != nullptr ? heap->Size() - heap->Used() : 0;
        void* block = size > 0 ? heap->Alloc(size) : nullptr;
        if (block == nullptr) {
            VRDX::printf("cTkSoundManager::Init: no memory for the sound system; the game runs silent\n");
            GoSilent();
            return true;
        }
        VRDX::PResult result = VRDX::PE_NO_ERROR;
        mpEventSystem = VRDX::PSoundSystem::create(block, size, mpOutput, &result);
        if (mpEventSystem == nullptr) {
            VRDX::printf("cTkSoundManager::Init: the sound system cannot be made in %zu bytes; the game runs "
                         "silent\n",
                         size);
            GoSilent();
            return true;
        }
        // A machine without a sound device goes silent with no message.
        if (mpEventSystem->getNumDrivers() == 0) {
            GoSilent();
            return true;
        }
        // Set ahead of init; GoSilent takes it back if init fails.
        mEnabled = true;
        result = mpEventSystem->init(MAX_VOICES);
        if (result != VRDX::PE_NO_ERROR) {
            VRDX::printf(
                "cTkSoundManager::Init: the sound output does not start (%d); the game runs silent\n",
                (int)result);
            GoSilent();
            return true;
        }
    }
    // The state goes to 1 before the job is queued: the job sets 2, and nothing may overwrite that.
    SetState(STATE_LOADING);
    // Without a thread the project is loaded right here, yet this call still returns false and the
    // next one reports true.
    if (mpIOThread == nullptr) {
        LoadProject();
    } else if (mpIOThread->AddJob(LoadProjectJob, (uintptr_t)this, 0) < 0) {
        // The job was not accepted, so the state goes back and the next Init call queues it again.
        SetState(STATE_NOT_STARTED);
    }
    return false;
}

void cTkSoundManager::LoadProjectJob(uintptr_t manager, uintptr_t unused) {
    ((cTkSoundManager*)manager)->LoadProject();
}

// Takes the text after the last slash or backslash and cuts it at its last dot: "data/Main.v2.bin"
// gives "Main.v2". A name that starts with its only dot is kept whole. A null path gives an empty
// name.
void cTkSoundManager::ProjectNameOf(const char* path, char* name, int size) {
    if (size <= 0) {
        return;
    }
    const char* start = path != nullptr ? path : "";
    for (const char* at = start; *at != 0; at++) {
        if (*at == '/' || *at == '\\') {
            start = at + 1;
        }
    }
    int length = 0;
    // The copy is shortened before the dot is looked for, so with a size of 8 "LongProject.bin"
    // becomes "LongPro".
    while (length < size - 1 && start[length] != 0) {
        name[length] = start[length];
        length++;
    }
    name[length] = 0;
    char* dot = strrchr(name, '.');
    if (dot != nullptr && dot != name) {
        *dot = 0;
    }
}

void cTkSoundManager::LoadProject() {
    VRDX::PSoundGroup* music = nullptr;
    VRDX::PSoundGroup* sfx = nullptr;
    // A project that does not load prints its own error (file and line); its groups are then not found and
    // stay null, so every later call plays nothing.
    if (mpEventSystem != nullptr) {
        (void)mpEventSystem->load(mProjectPath);
    }
    ProjectNameOf(mProjectPath, mProjectName, sizeof(mProjectName));
    if (mpEventSystem != nullptr) {
        // The longer suffix, "/Music", takes 6 characters and the terminator one more, which fits
        // in the 8 extra bytes.
        char group[PROJECT_NAME_SIZE + 8];
        snprintf(group, sizeof(group), "%s/Music", mProjectName);
        (void)mpEventSystem->getGroup(group, &music);
        snprintf(group, sizeof(group), "%s/SFX", mProjectName);
        (void)mpEventSystem->getGroup(group, &sfx);
        if (sfx != nullptr) {
            (void)sfx->loadEventData();
        }
    }
    // Both groups are stored before the state changes, because the other thread reads them as soon
    // as it sees the loaded state.
    mpMusicGroup = music;
    mpSfxGroup = sfx;
    SetState(STATE_LOADED);
}

void cTkSoundManager::Update(float dt) {
    if (mpEventSystem != nullptr) {
        (void)mpEventSystem->update();
    }
}

VRDX::PSoundGroup* cTkSoundManager::GetMusicGroup() {
    return Loaded() ? mpMusicGroup : nullptr;
}

VRDX::PSoundGroup* cTkSoundManager::GetSfxGroup() {
    return Loaded() ? mpSfxGroup : nullptr;
}

// Returns a valid handle if the effect started and has a record. With the pool full, a one-shot
// effect still plays but the handle is empty, so an empty handle does not prove silence.
cTkSoundHandle cTkSoundManager::PlaySfx(const char* name) {
    VRDX::PSoundGroup* group = mpEventSystem != nullptr ? GetSfxGroup() : nullptr;
    // The description tells whether the event loops before an instance of it is requested.
    const VRDX::PSoundEventDescription* description = group != nullptr ? group->findEvent(name) : nullptr;
    if (description == nullptr) {
        return cTkSoundHandle();
    }
    // The record first: a loop that no handle could stop must not start.
    cTkSoundHandle handle = AllocHandle(ORIGIN);
    const bool owned = handle.IsValid();
    if (!owned && description->loop) {
        return cTkSoundHandle();
    }
    VRDX::PSoundEvent* event = nullptr;
    if (group->getEvent(name, &event) != VRDX::PE_NO_ERROR) {
        // A record taken for an event that cannot be had or started is given back at once, or its
        // slot would stay in use.
        if (owned) {
            FreeHandle(handle.index);
        }
        return cTkSoundHandle();
    }
    if (owned) {
        (void)event->setUserData(handle.Get());
        (void)event->setCallback(OnEventCallback, this);
    }
    (void)event->setVolume(mSfxVolume);
    if (event->start() != VRDX::PE_NO_ERROR) {
        if (owned) {
            FreeHandle(handle.index);
        }
        return cTkSoundHandle();
    }
    if (!owned) {
        return cTkSoundHandle();
    }
    cTkSoundEvent* record = handle.Get();
    record->mpEvent = event;
    // The pointer is kept, not the text, so the name must still exist for whoever asks the record
    // for it.
    record->mpName = name;
    record->mActive = 1;
    return handle;
}

// The event is bound but not started, and no callback is set, so the record is not freed when the
// music ends. With a full pool the handle is empty.
cTkSoundHandle cTkSoundManager::GetMusicEvent(const char* name) {
    VRDX::PSoundGroup* group = mpEventSystem != nullptr ? GetMusicGroup() : nullptr;
    VRDX::PSoundEvent* event = nullptr;
    if (group == nullptr || group->getEvent(name, &event) != VRDX::PE_NO_ERROR) {
        return cTkSoundHandle();
    }
    cTkSoundHandle handle = AllocHandle(ORIGIN);
    if (handle.IsValid()) {
        handle.Get()->mpEvent = event;
    }
    return handle;
}

cTkSoundHandle cTkSoundManager::PlayMusic(const char* name) {
    cTkSoundHandle handle = GetMusicEvent(name);
    if (handle.IsValid()) {
        // The volume is set before the start so that the music does not begin at another loudness.
        // The result of Start is not passed on, so a valid handle does not prove that it plays.
        handle.Get()->SetVolume(mMusicVolume);
        handle.Get()->Start();
    }
    return handle;
}

void cTkSoundManager::SetMusicVolume(float volume) {
    if (!mEnabled || !std::isfinite(volume)) {
        return;
    }
    mMusicVolume = volume;
    cTkSoundEvent::SetVolume(mCurrentMusic, mMusicVolume * mMusicScale);
}

void cTkSoundManager::SetMusicScale(float scale) {
    if (!mEnabled || !std::isfinite(scale)) {
        return;
    }
    mMusicScale = scale;
    cTkSoundEvent::SetVolume(mCurrentMusic, mMusicVolume * mMusicScale);
}

// Applies to effects started from now on; those already playing keep their volume.
void cTkSoundManager::SetSfxVolume(float volume) {
    if (std::isfinite(volume)) {
        mSfxVolume = volume;
    }
}

// Reaches sounds that hold a record, music included. They are stopped without the immediate flag,
// and their records are not freed here.
bool cTkSoundManager::StopAll() {
    if (mEnabled) {
        for (int slot = 0; slot < POOL_SIZE; slot++) {
            if (mPool.IsLive(slot)) {
                mPool.Record(slot).Stop(false);
            }
        }
    }
    return true;
}

void cTkSoundManager::PauseAll(bool paused) {
    if (!mEnabled || !Loaded()) {
        return;
    }
    for (int slot = 0; slot < POOL_SIZE; slot++) {
        if (mPool.IsLive(slot) && mPool.Record(slot).mpEvent != nullptr) {
            mPool.Record(slot).SetPaused(paused);
        }
    }
}

void cTkSoundManager::FreeSfxData() {
    VRDX::PSoundGroup* group = mEnabled ? GetSfxGroup() : nullptr;
    if (group != nullptr) {
        (void)group->freeEventData();
    }
}

// While the job runs it uses this object and the sound system, so Shutdown has to wait until this
// returns true.
bool cTkSoundManager::PrepareShutdown() {
    return GetState() != STATE_LOADING;
}

void cTkSoundManager::Shutdown() {
    if (mpEventSystem != nullptr) {
        mpEventSystem->release();
        mpEventSystem = nullptr;
    }
    mpMusicGroup = nullptr;
    mpSfxGroup = nullptr;
    mEnabled = false;
    mCurrentMusic.Clear();
    // The records stay taken, but their events went with the system.
    for (int slot = 0; slot < POOL_SIZE; slot++) {
        if (mPool.IsLive(slot)) {
            mPool.Record(slot).mpEvent = nullptr;
        }
    }
}

cTkSoundHandle cTkSoundManager::AllocHandle(const float* position) {
    return mPool.Alloc(position);
}

void cTkSoundManager::FreeHandle(uint16_t index) {
    mPool.Free(cTkSoundHandle::Pack(index, 0));
}

// Frees the record of an effect that has finished, which makes its handles stale. Other
// notifications are ignored.
VRDX::PResult cTkSoundManager::OnEventCallback(VRDX::PSoundEvent* event, int32_t type, void* parameter1,
                                               void* parameter2, void* manager) {
    cTkSoundManager* self = (cTkSoundManager*)manager;
    if (type != VRDX::PSoundEvent::CALLBACK_FINISHED || self == nullptr || parameter1 == nullptr) {
        return VRDX::PE_NO_ERROR;
    }
    // parameter1 is the record the playback was started for; it is freed only while it is still that
    // playback's record (live, and bound to this event).
    const uintptr_t first = (uintptr_t)&self->mPool.Record(0);
    const uintptr_t at = (uintptr_t)parameter1;
    // The pointer has to be the exact start of a record inside the pool: an offset of three record
    // sizes is slot 3. The lower bound is tested first because the unsigned subtraction would wrap
    // around.
    if (at < first || (at - first) % sizeof(cTkSoundEvent) != 0 ||
        (at - first) / sizeof(cTkSoundEvent) >= POOL_SIZE) {
        return VRDX::PE_NO_ERROR;
    }
    const int slot = (int)((at - first) / sizeof(cTkSoundEvent));
    const cTkSoundEvent& record = self->mPool.Record(slot);
    // The slot may have been given to a new sound since, and its event would then differ from this
    // one.
    if (self->mPool.IsLive(slot) && record.mSerial != 0 && record.mpEvent == event) {
        self->FreeHandle((uint16_t)slot);
    }
    return VRDX::PE_NO_ERROR;
}

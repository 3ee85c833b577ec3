#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/platform/PSpinLock.h"
#include "heaps/cObjectPool.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

class cHeap;
class cTkIOThread;

namespace VRDX {
class PAudioOutput;
class PSoundEvent;
class PSoundGroup;
class PSoundSystem;
} // namespace VRDX

// The pool's record hooks: Release is the record's Clear.
struct cTkSoundEventHooks : cPoolRecordHooks<cTkSoundEvent> {
    void Init(cTkSoundEvent& record, uint32_t packedId, const float* position) {
        record.Init(packedId, position);
    }
    void Release(cTkSoundEvent& record) { record.Clear(); }
};

/*
===============================================================================

    cTkSoundManager

    The game's sounds: every effect and music cue is an event of one sound
    project, in its groups "<project>/SFX" and "<project>/Music". Game code
    plays an effect by its event name and gets a handle (a record of the
    manager's pool of 512) through which it can stop it or change its
    volume, pitch and parameters; the record is freed when the effect
    finishes. Music events are bound to records once and started and
    stopped by the music player.

    Set-up is polled once a frame by the start-up sequence: Init creates
    the sound system over the whole "Audio" heap (its free size) and queues
    LoadProject on the input/output thread, answers false while the project
    loads and true once it has (all three volumes 1.0 then). Without an
    output driver, or without memory, the game runs silent: Init answers
    true and every other call does nothing (null handles). The loading
    thread publishes the groups and state 2 under the state lock (the
    input/output thread's), and the main thread takes the groups only
    after it has seen state 2.

        sound.Reset(&ioThread);
        while (!sound.Init("ASSETS/GAMEDATA/AUDIO/GRX.fev", audioHeap)) { ...next frame... }
        cTkSoundHandle bump = sound.PlaySfx("MenuMove");
        sound.Update(dt);                       // every frame: finished effects free their records

    PlaySfx takes its record first: when the pool is full a one-shot still
    plays, unowned, while a loop (which nobody could stop) does not start.
    Finished-callbacks come only from Update on the main thread.

    The music player names the cue that plays (SetCurrentMusic); SetMusicVolume
    and SetMusicScale apply volume x scale to that cue alone. StopAll fades
    out every live record's event (music records stay taken); PauseAll
    pauses or resumes them.

    SetOutput chooses the output before Init: none given means the sound
    card through SDL; tests give a null or capture output.

===============================================================================
*/
class cTkSoundManager {
public:
    static constexpr int POOL_SIZE = 512;
    static constexpr int MAX_VOICES = 128;
    static constexpr int PROJECT_NAME_SIZE = 64;
    static constexpr int PROJECT_PATH_SIZE = 128;
    enum { STATE_NOT_STARTED = 0, STATE_LOADING = 1, STATE_LOADED = 2 };

    cTkSoundManager();
    cTkSoundManager(const cTkSoundManager&) = delete;
    cTkSoundManager& operator=(const cTkSoundManager&) = delete;

    // Game init: no system, state 0, not enabled; binds the state lock (the thread's) and the loading thread.
    void Reset(cTkIOThread* ioThread);
    void SetOutput(VRDX::PAudioOutput* output) { mpOutput = output; }

    bool Init(const char* projectPath, cHeap* heap);
    static void LoadProjectJob(uintptr_t manager, uintptr_t unused);
    void LoadProject();
    void Update(float dt = 0.0f);

    cTkSoundHandle PlaySfx(const char* name);
    cTkSoundHandle GetMusicEvent(const char* name);
    cTkSoundHandle PlayMusic(const char* name);

    void SetMusicVolume(float volume);
    void SetMusicScale(float scale);
    void SetCurrentMusic(const cTkSoundHandle& cue) { mCurrentMusic = cue; }
    float GetMusicVolume() const { return mMusicVolume; }
    float GetMusicScale() const { return mMusicScale; }
    void SetSfxVolume(float volume);
    float GetSfxVolume() const { return mSfxVolume; }

    bool StopAll();
    void PauseAll(bool paused);
    void FreeSfxData();
    bool PrepareShutdown(); // false while the project loads on the other thread
    void Shutdown();

    int32_t GetState();
    void SetState(int32_t state);

    cTkSoundHandle AllocHandle(const float* position);
    void FreeHandle(uint16_t index);
    static VRDX::PResult OnEventCallback(VRDX::PSoundEvent* event, int32_t type, void* parameter1,
                                         void* parameter2, void* manager);

    bool IsEnabled() const { return mEnabled; }
    int32_t GetLiveCount() const { return mPool.Count(); }
    const char* GetProjectName() const { return mProjectName; }
    const char* GetProjectPath() const { return mProjectPath; }
    VRDX::PSoundSystem* GetEventSystem() const { return mpEventSystem; }
    VRDX::PSoundGroup* GetMusicGroup();
    VRDX::PSoundGroup* GetSfxGroup();
    cObjectPool<cTkSoundEvent, POOL_SIZE, cTkSoundEventHooks>& GetPool() { return mPool; }

    // The text after the last '/' or '\' of path, cut at its last '.' unless that is its first character.
    static void ProjectNameOf(const char* path, char* name, int size);

private:
    bool Loaded();
    void GoSilent();

    cObjectPool<cTkSoundEvent, POOL_SIZE, cTkSoundEventHooks> mPool;
    VRDX::PSoundSystem* mpEventSystem = nullptr;
    VRDX::PSoundGroup* mpMusicGroup = nullptr; // written by the loading thread before state 2
    VRDX::PSoundGroup* mpSfxGroup = nullptr;
    char mProjectName[PROJECT_NAME_SIZE] = {};
    float mSfxVolume = 1.0f;
    float mMusicVolume = 1.0f;
    float mMusicScale = 1.0f;
    bool mEnabled = false;
    VRDX::PSpinLock* mpStateLock = nullptr;
    int32_t mState = STATE_NOT_STARTED;
    char mProjectPath[PROJECT_PATH_SIZE] = {};

    cTkIOThread* mpIOThread = nullptr;
    VRDX::PAudioOutput* mpOutput = nullptr;
    cTkSoundHandle mCurrentMusic;
    bool mLoadedSeen = false; // main thread: state 2 was seen, the groups may be used
    VRDX::PSpinLock mOwnLock; // the state lock when no thread is bound
};

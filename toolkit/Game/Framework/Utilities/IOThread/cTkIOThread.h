#pragma once

#include <cstdint>

#include "engine/core/platform/PSpinLock.h"

namespace VRDX {
class PEvent;
class PThread;
} // namespace VRDX

// A job of the input/output thread: called on that thread as job(argumentA, argumentB).
typedef void (*cTkIOJob)(uintptr_t argumentA, uintptr_t argumentB);

/*
===============================================================================

    cTkIOThread

    The game's one background worker for slow work (file reads, scene and
    sound loads). Main-thread code queues a job with AddJob and later polls
    a flag of its own that the job sets under the thread's lock (GetLock);
    nothing on the main thread ever waits for a job, except at shut-down.

    The queue is a stack of 32 slots: the job queued last runs first. A
    full queue refuses the job (-1) and the caller asks again next frame.
    No lock is held while a job runs.

    Life: Init (no jobs, not running, loop finished, thread exited) ->
    Start -> jobs run -> Stop (the job in hand finishes, the rest of the
    queue is dropped when the loop ends) -> the game polls the loop-finished
    flag -> JoinIfFinished joins the thread once it has exited. Start after
    Stop revives a worker still in its loop, or joins one that has left and
    makes a new one, so there is never more than one.

    An idle worker spins briefly for a low start latency, then sleeps on an
    event that AddJob and Stop set.

        thread.Start();
        if (thread.AddJob(LoadLevelJob, (uintptr_t)&level, 0) < 0) { ...next frame... }
        ...
        thread.JoinIfFinished();        // every frame

===============================================================================
*/
class cTkIOThread {
public:
    static const int MAX_JOBS = 32;
    static const uint32_t STACK_SIZE = 0x28000;
    static const uint64_t IDLE_SPIN_NANOSECONDS = 50000;   // spun before the worker sleeps

    cTkIOThread();
    ~cTkIOThread();                             // stops and joins a worker that is left
    cTkIOThread(const cTkIOThread&) = delete;
    cTkIOThread& operator=(const cTkIOThread&) = delete;

    void Init();                                // the state at game init
    void Start();
    int AddJob(cTkIOJob job, uintptr_t argumentA, uintptr_t argumentB);   // the slot, or -1 when full
    bool RunNextJob();                          // false when the queue is empty
    void Run();                                 // the worker loop
    void Stop();
    void JoinIfFinished();

    bool IsRunning();
    void SetRunning(bool running);
    bool IsLoopFinished();
    void SetLoopFinished(bool finished);
    bool HasThreadExited();
    void SetThreadExited(bool exited);
    int GetJobCount();

    VRDX::PSpinLock* GetLock() { return &mLock; }

private:
    struct sJob {
        cTkIOJob function;
        uintptr_t argumentA;
        uintptr_t argumentB;
    };

    static uint32_t IOThreadMain(void* context);
    bool TakeNextJob(sJob* job);
    void WaitForWork();
    void JoinExitedThread();
    void Wake();

    sJob mJobs[MAX_JOBS];
    int mJobCount = 0;
    bool mRunning = false;
    VRDX::PThread* mpThread = nullptr;
    VRDX::PSpinLock mLock;
    bool mLoopFinished = false;
    bool mThreadExited = false;
    VRDX::PEvent* mpWake = nullptr;             // set by AddJob and Stop; the idle worker sleeps on it
};

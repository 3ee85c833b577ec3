#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PEvent.h"
#include "engine/core/platform/PThread.h"
#include "engine/core/platform/PTimer.h"

using namespace VRDX;

cTkIOThread::cTkIOThread() : mJobs{} {
}

cTkIOThread::~cTkIOThread() {
    Stop();
    JoinExitedThread();
    if (mpWake != nullptr) {
        (void)PEvent::destroy(mpWake); // ours and listed: nothing to report at shut-down
        mpWake = nullptr;
    }
}

void cTkIOThread::Init() {
    PSpinLockScope scope(mLock);
    mJobCount = 0;
    mRunning = false;
    mLoopFinished = true;
    mThreadExited = true;
}

void cTkIOThread::Start() {
    {
        PSpinLockScope scope(mLock);
        if (mRunning) {
            return;
        }
        // Stopped but still finishing its job: the same worker carries on.
        if (mpThread != nullptr && !mLoopFinished) {
            mRunning = true;
            return;
        }
    }
    JoinExitedThread();
    if (mpWake == nullptr && PEvent::create(&mpWake) != PE_NO_ERROR) {
        mpWake = nullptr;                       // the worker spins instead of sleeping
    }
    {
        PSpinLockScope scope(mLock);
        mRunning = true;
        mLoopFinished = false;
        mThreadExited = false;
    }
    const PResult result =
        PThread::create(&mpThread, STACK_SIZE, IOThreadMain, this, PThread::PRIORITY_NORMAL, "GRX IO Thread");
    if (result != PE_NO_ERROR) {
        VRDX::printf("cTkIOThread::Start: the input/output thread was not created: %s\n",
                     PError::getErrorString(result));
        mpThread = nullptr;
        PSpinLockScope scope(mLock);
        mRunning = false;
        mLoopFinished = true;
        mThreadExited = true;
    }
}

int cTkIOThread::AddJob(cTkIOJob job, uintptr_t argumentA, uintptr_t argumentB) {
    int slot;
    {
        PSpinLockScope scope(mLock);
        if (mJobCount == MAX_JOBS) {
            return -1;
        }
        slot = mJobCount++;
        mJobs[slot] = sJob{job, argumentA, argumentB};
    }
    Wake();
    return slot;
}

bool cTkIOThread::TakeNextJob(sJob* job) {
    PSpinLockScope scope(mLock);
    if (mJobCount == 0) {
        return false;
    }
    *job = mJobs[--mJobCount];
    return true;
}

bool cTkIOThread::RunNextJob() {
    sJob job;
    if (!TakeNextJob(&job)) {
        return false;
    }
    job.function(job.argumentA, job.argumentB);
    return true;
}

void cTkIOThread::Run() {
    bool idle = false;
    uint64_t idleSince = 0;
    for (;;) {
        {
            // Leaving and saying so is one step, so that a Start in between cannot find the worker
            // still in its loop and then lose it.
            PSpinLockScope scope(mLock);
            if (!mRunning) {
                mLoopFinished = true;
                mJobCount = 0;
                return;
            }
        }
        if (RunNextJob()) {
            idle = false;
            continue;
        }
        const uint64_t now = PTimer::getCounter();
        if (!idle) {
            idle = true;
            idleSince = now;
        } else if (now - idleSince >= IDLE_SPIN_NANOSECONDS) {
            WaitForWork();
            idle = false;
        } else {
            cpuRelax();
        }
    }
}

void cTkIOThread::WaitForWork() {
    // The generation is taken before the queue is looked at: an AddJob or Stop after the look counts.
    // Without an event (its creation failed) each call answers PE_NULL_POINTER at once and the worker spins.
    (void)PEvent::reset(mpWake);
    const uint64_t generation = PEvent::getGeneration(mpWake);
    bool busy;
    {
        PSpinLockScope scope(mLock);
        busy = mJobCount > 0 || !mRunning;
    }
    if (!busy) {
        (void)PEvent::waitSince(mpWake, generation);
    }
}

void cTkIOThread::Wake() {
    if (mpWake != nullptr) {
        (void)PEvent::set(mpWake); // a listed event: it cannot fail
    }
}

void cTkIOThread::Stop() {
    {
        PSpinLockScope scope(mLock);
        mRunning = false;
    }
    Wake();
}

void cTkIOThread::JoinExitedThread() {
    if (mpThread == nullptr) {
        return;
    }
    // The record is ours: a join that fails leaves the thread detached by destroy, which frees the record.
    (void)PThread::waitForExit(mpThread, nullptr);
    (void)PThread::destroy(mpThread);
    mpThread = nullptr;
    PSpinLockScope scope(mLock);
    mThreadExited = false;
}

void cTkIOThread::JoinIfFinished() {
    if (mpThread == nullptr) {
        return;
    }
    bool finished;
    {
        PSpinLockScope scope(mLock);
        finished = mLoopFinished && mThreadExited;
    }
    if (finished) {
        JoinExitedThread();
    }
}

uint32_t cTkIOThread::IOThreadMain(void* context) {
    if (context == nullptr) {
        return 0;
    }
    cTkIOThread* thread = (cTkIOThread*)context;
    thread->Run();
    PSpinLockScope scope(thread->mLock);
    thread->mThreadExited = true;
    return 0;
}

bool cTkIOThread::IsRunning() {
    PSpinLockScope scope(mLock);
    return mRunning;
}

void cTkIOThread::SetRunning(bool running) {
    {
        PSpinLockScope scope(mLock);
        mRunning = running;
    }
    if (!running) {
        Wake();                                 // a sleeping worker must see it to leave its loop
    }
}

bool cTkIOThread::IsLoopFinished() {
    PSpinLockScope scope(mLock);
    return mLoopFinished;
}

void cTkIOThread::SetLoopFinished(bool finished) {
    PSpinLockScope scope(mLock);
    mLoopFinished = finished;
}

bool cTkIOThread::HasThreadExited() {
    PSpinLockScope scope(mLock);
    return mThreadExited;
}

void cTkIOThread::SetThreadExited(bool exited) {
    PSpinLockScope scope(mLock);
    mThreadExited = exited;
}

int cTkIOThread::GetJobCount() {
    PSpinLockScope scope(mLock);
    return mJobCount;
}

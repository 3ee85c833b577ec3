/*
 * Starts POSIX threads and keeps a record for each in one process-wide list. create fills the
 * record before the thread exists, and threadMain reads it on the new thread, applies the priority
 * and runs the entry. The exit code travels back inside the pointer that pthread_join yields;
 * waitForExit stores it in the record, so later calls answer without joining again. destroy
 * detaches a thread that was not joined.
 */
#include "engine/core/platform/PThread.h"

#include <cerrno>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/platform/PRecordList.h"

namespace VRDX {

// Nice levels that one priority step stands for.
static const int PRIORITY_STEP = 5;

// Built on first use, so the list exists even for a thread created during another file's static
// initialisation.
static PRecordList<PThread>& threadList() {
    static PRecordList<PThread> list;
    return list;
}

static void* threadMain(void* argument) {
    PThread* record = (PThread*)argument;
    if (record->priority != PThread::PRIORITY_NORMAL) {
        pid_t tid = gettid();
        // getpriority can return -1 as a valid nice value, so only errno, cleared beforehand,
        // tells a failure.
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, tid);
        if (errno == 0) {
            // A lower nice value means more processor time: from 0, above normal gives -5 and
            // below normal gives 5.
            int step = record->priority == PThread::PRIORITY_ABOVE_NORMAL ? -PRIORITY_STEP : PRIORITY_STEP;
            setpriority(PRIO_PROCESS, tid, nice + step); // EPERM on a raise: stay at normal
        }
    }
    uint32_t code = record->entry(record->context);
    return (void*)(uintptr_t)code;
}

PResult PThread::create(PThread** record, uint32_t stackSize, PThreadEntry entry, void* context, int priority,
                        const char* name) {
    if (record == nullptr || entry == nullptr) {
        return PE_NULL_POINTER;
    }
    *record = nullptr;
    PThread* thread = PMemory::create<PThread>();
    if (thread == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    thread->entry = entry;
    thread->context = context;
    thread->priority = priority;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, umax<size_t>(stackSize, MIN_STACK_SIZE));
    // Listed before the start, so a failed start has to unlist the record before freeing it.
    threadList().append(thread);
    int failure = pthread_create(&thread->handle, &attributes, threadMain, thread);
    pthread_attr_destroy(&attributes);
    if (failure != 0) {
        threadList().remove(thread);
        PMemory::destroy(thread);
        return PPlatform::reportLastError();
    }
    *record = thread;
    return PE_NO_ERROR;
}

PResult PThread::waitForExit(PThread* record, uint32_t* exitCode) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    // A thread may be joined only once.
    if (!record->joined) {
        void* result = nullptr;
        if (pthread_join(record->handle, &result) != 0) {
            return PPlatform::reportLastError();
        }
        record->joined = true;
        record->exitCode = (uint32_t)(uintptr_t)result;
    }
    if (exitCode != nullptr) {
        *exitCode = record->exitCode;
    }
    return PE_NO_ERROR;
}

PResult PThread::destroy(PThread* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!threadList().remove(record)) {
        return PE_NOT_FOUND;
    }
    if (!record->joined) {
        pthread_detach(record->handle); // the thread runs on; its resources go when it ends
    }
    PMemory::destroy(record);
    return PE_NO_ERROR;
}

void PThread::sleep(uint32_t milliseconds) {
    timespec delay;
    delay.tv_sec = milliseconds / 1000;
    delay.tv_nsec = (long)(milliseconds % 1000) * 1000000L;
    // An interrupted nanosleep writes the time left into delay, so the loop sleeps only the
    // remainder.
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

} // namespace VRDX

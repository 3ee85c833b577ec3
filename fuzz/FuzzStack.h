#pragma once

// Runs a reader on a thread with the stack it has in the game, so that a target finds what would overflow
// that stack (the fuzzer's own main thread has megabytes to spare). The work runs to its end before
// onStack returns. One thread per stack size is made on first use and kept for the process: a thread made
// and joined per input cost most of a target's time under the sanitizers (their per-thread set-up and
// tear-down), where handing the work over costs two wake-ups.
//
//     Fuzz::onStack<cTkIOThread::STACK_SIZE>([&] { read = PSoundProjectReader::read(...); });

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

#include "fuzz/FuzzCheck.h"

namespace VRDX::Fuzz {

// The main thread's stack of the program when nothing lowers it (the system's default limit).
constexpr size_t MAIN_THREAD_STACK = 8u << 20;

// A thread with a stack of a given size that runs one piece of work at a time for its caller, who waits.
// The thread lives until the process ends (it is never joined: the fuzzer ends the process with exit).
class StackThread {
public:
    explicit StackThread(size_t stackBytes) {
        pthread_attr_t attributes;
        check(pthread_attr_init(&attributes) == 0);
        check(pthread_attr_setstacksize(&attributes, stackBytes) == 0);
        pthread_t thread;
        check(pthread_create(&thread, &attributes, &StackThread::main, this) == 0);
        check(pthread_detach(thread) == 0);
        pthread_attr_destroy(&attributes);
    }
    StackThread(const StackThread&) = delete;
    StackThread& operator=(const StackThread&) = delete;

    // Runs work on the thread and returns when it has ended.
    void run(const std::function<void()>& work) {
        std::unique_lock<std::mutex> lock(mMutex);
        mWork = &work;
        mWake.notify_one();
        mWake.wait(lock, [this] { return mWork == nullptr; });
    }

private:
    static void* main(void* argument) {
        StackThread* self = (StackThread*)argument;
        std::unique_lock<std::mutex> lock(self->mMutex);
        for (;;) {
            self->mWake.wait(lock, [self] { return self->mWork != nullptr; });
            (*self->mWork)();
            self->mWork = nullptr;
            self->mWake.notify_one();
        }
        return nullptr;
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    const std::function<void()>* mWork = nullptr;   // set by run, cleared by the thread when done
};

// Runs work on the process's thread of that stack size (made on the first call for the size).
template <size_t StackBytes, typename Work> void onStack(Work work) {
    static StackThread* thread = new StackThread(StackBytes);
    thread->run(std::function<void()>(work));
}

} // namespace VRDX::Fuzz

#include "framework/src/FWQuitSignals.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>

// Written by the handler, read by the idle pass; a signal handler reaches no object of its own. The time is the
// steady clock's (CLOCK_MONOTONIC), read in the handler (clock_gettime may be called there) and stored lock-free.
static volatile sig_atomic_t quitSignal = 0;
static std::atomic<int64_t> quitSignalNanoseconds{0};
static_assert(std::atomic<int64_t>::is_always_lock_free, "a signal handler may store it");

static void recordQuitSignal(int) {
    if (quitSignal == 0) {
        struct timespec now = {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        quitSignalNanoseconds.store((int64_t)now.tv_sec * 1000000000 + now.tv_nsec);
    }
    quitSignal = 1;
}

FWQuitSignals::FWQuitSignals() {
    quitSignal = 0;
    quitSignalNanoseconds.store(0);
    struct sigaction action = {};
    action.sa_handler = recordQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &both, &previousMask);
}

FWQuitSignals::~FWQuitSignals() {
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    quitSignal = 0;
    quitSignalNanoseconds.store(0);
}

bool FWQuitSignals::received() {
    return quitSignal != 0;
}

std::chrono::steady_clock::time_point FWQuitSignals::receivedAt() {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(quitSignalNanoseconds.load()));
}

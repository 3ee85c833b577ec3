#include "framework/src/FWQuitSignals.h"

#include <pthread.h>

// Written by the handler, read by the idle pass; a signal handler reaches no object of its own.
static volatile sig_atomic_t quitSignal = 0;

static void recordQuitSignal(int) {
    quitSignal = 1;
}

FWQuitSignals::FWQuitSignals() {
    quitSignal = 0;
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
}

bool FWQuitSignals::received() {
    return quitSignal != 0;
}

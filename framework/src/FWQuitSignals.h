#pragma once

#include <signal.h>

#include <chrono>

/*
===============================================================================

    FWQuitSignals

    SIGINT and SIGTERM ask a framework program to stop through its normal
    shut-down. While an FWQuitSignals object lives (FWMain holds one for its
    message loop), the two signals' handler only records that one came;
    the window's idle pass reads the record (received) and ends the run as
    a closed window does: onShutdown, the release steps, the quit message.
    The record keeps when the first signal came (receivedAt), so that a
    shut-down bounded in time counts from the signal, not from when a
    busy frame let the idle pass see it.
    The object also unblocks the two signals on the calling thread, so
    that one sent before the loop started (and held back by an inherited
    signal mask) is seen. Its destructor puts the previous handlers and
    mask back and forgets the record.

    The record is the one piece of process-wide state here: a signal
    handler can reach nothing else.

        FWQuitSignals signals;
        while (running) {
            ...
            running = !FWQuitSignals::received();
        }

===============================================================================
*/
class FWQuitSignals {
public:
    FWQuitSignals();
    ~FWQuitSignals();
    FWQuitSignals(const FWQuitSignals&) = delete;
    FWQuitSignals& operator=(const FWQuitSignals&) = delete;

    static bool received();                     // a SIGINT or SIGTERM came since the object was made
    // When the first of them came, on the steady clock (a bound on the shut-down counts from it); meaningful
    // once received() answers true.
    static std::chrono::steady_clock::time_point receivedAt();

private:
    struct sigaction previousInterrupt = {};
    struct sigaction previousTerminate = {};
    sigset_t previousMask = {};
};

#pragma once

#include <cstdint>
#include <pthread.h>

#include "engine/core/base/PResult.h"

namespace VRDX {

typedef uint32_t (*PThreadEntry)(void* context);

/*
===============================================================================

    PThread

    A started thread, kept in the global thread list until destroyed. The
    thread runs entry(context) at once; its result is the exit code that
    waitForExit gives. Priority: PRIORITY_ABOVE_NORMAL and
    PRIORITY_BELOW_NORMAL move one step from normal (a raise the system
    refuses is ignored). The stack is at least MIN_STACK_SIZE.

===============================================================================
*/
class PThread {
public:
    enum : int { PRIORITY_ABOVE_NORMAL = 0, PRIORITY_NORMAL = 1, PRIORITY_BELOW_NORMAL = 2 };
    static constexpr uint32_t MIN_STACK_SIZE = 256 * 1024;

    static PResult create(PThread** record, uint32_t stackSize, PThreadEntry entry, void* context, int priority,
                          const char* name);
    static PResult waitForExit(PThread* record, uint32_t* exitCode);   // no time-out
    static PResult destroy(PThread* record);    // unlists and frees the record; the thread runs on
    static void sleep(uint32_t milliseconds);

    PThread* next = nullptr;
    PThread* previous = nullptr;
    pthread_t handle{};
    PThreadEntry entry = nullptr;
    void* context = nullptr;
    int priority = PRIORITY_NORMAL;
    bool joined = false;
    uint32_t exitCode = 0;
};

} // namespace VRDX

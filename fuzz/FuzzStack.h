#pragma once

// Runs a reader on a thread with the stack it has in the game, so that a target finds what would overflow
// that stack (the fuzzer's own main thread has megabytes to spare). The work runs to its end before
// onStack returns; the thread is made and joined per input.
//
//     Fuzz::onStack(cTkIOThread::STACK_SIZE, [&] { read = PSoundProjectReader::read(...); });

#include <pthread.h>

#include <cstddef>

#include "fuzz/FuzzCheck.h"

namespace VRDX::Fuzz {

// The main thread's stack of the program when nothing lowers it (the system's default limit).
constexpr size_t MAIN_THREAD_STACK = 8u << 20;

template <typename Work> void onStack(size_t stackBytes, Work work) {
    pthread_attr_t attributes;
    Fuzz::check(pthread_attr_init(&attributes) == 0);
    Fuzz::check(pthread_attr_setstacksize(&attributes, stackBytes) == 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*(Work*)argument)();
        return nullptr;
    };
    Fuzz::check(pthread_create(&thread, &attributes, run, &work) == 0);
    Fuzz::check(pthread_join(thread, nullptr) == 0);
    pthread_attr_destroy(&attributes);
}

} // namespace VRDX::Fuzz

// The engine's spin lock against std::mutex around the same short critical section (a counter and a few words
// of a small shared record): one thread alone (the uncontended path, the thread's CPU time, in a process
// that has had a second thread as every program that locks has) and eight threads
// contending (wall clock, the threads started for each round: the cost of starting them is in both). Each pair
// runs in interleaved rounds; the last lines are the spin lock's time as a ratio of the mutex's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/core/platform/PSpinLock.h"

using namespace VRDX;

namespace {

struct Shared {
    uint64_t counter = 0;
    uint64_t words[4] = {};

    void update() {
        counter++;
        for (uint64_t& word : words) {
            word += counter;
        }
    }
};

const int UNCONTENDED_PASSES = 1000000;
const int THREADS = 8;
const int CONTENDED_PASSES = 50000;             // each thread's

template <typename Lock, typename Scope> void passes(Lock& lock, Shared& shared, int count) {
    for (int i = 0; i < count; i++) {
        Scope scope(lock);
        shared.update();
    }
    benchmark::ClobberMemory();
}

// THREADS threads, each running its passes; the shared counter checked afterwards.
template <typename Lock, typename Scope> void contended(Lock& lock, Shared& shared) {
    const uint64_t before = shared.counter;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&lock, &shared] { passes<Lock, Scope>(lock, shared, CONTENDED_PASSES); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    Bench::mustSucceed(shared.counter - before == (uint64_t)THREADS * CONTENDED_PASSES);
}

} // namespace

int main() {
    // The C library takes its locks without locked instructions while a process has never had a second
    // thread; a program that uses a lock has one, so one is started and joined before any round.
    std::thread([] {}).join();

    PSpinLock spinLock;
    std::mutex mutex;
    Shared spinShared;
    Shared mutexShared;
    using SpinScope = PSpinLockScope;
    using MutexScope = std::lock_guard<std::mutex>;

    Bench::Rounds alone;
    alone.add("spin lock", [&] { passes<PSpinLock, SpinScope>(spinLock, spinShared, UNCONTENDED_PASSES); });
    alone.add("std::mutex", [&] { passes<std::mutex, MutexScope>(mutex, mutexShared, UNCONTENDED_PASSES); });
    alone.run(21);

    Bench::Rounds crowd(Bench::Rounds::WALL);
    crowd.add("spin lock", [&] { contended<PSpinLock, SpinScope>(spinLock, spinShared); });
    crowd.add("std::mutex", [&] { contended<std::mutex, MutexScope>(mutex, mutexShared); });
    crowd.run(21);

    std::printf("one thread, %d passes (%.1f ns a pass):\n", UNCONTENDED_PASSES,
                alone.seconds("spin lock") / UNCONTENDED_PASSES * 1e9);
    alone.printRatio("spin lock", "std::mutex");
    std::printf("%d threads contending, %d passes each (%.1f ns a pass):\n", THREADS, CONTENDED_PASSES,
                crowd.seconds("spin lock") / ((double)THREADS * CONTENDED_PASSES) * 1e9);
    crowd.printRatio("spin lock", "std::mutex");
    return 0;
}

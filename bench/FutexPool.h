#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

/*
===============================================================================

    A futex worker pool, the peer of the engine's pools

    What a good engineer writes for "run this batch of jobs on the workers
    and wait": the caller publishes the batch and a claim word (the batch's
    generation in the high half, the next index in the low half), advances
    the generation word and wakes one sleeping worker, only when some
    sleep and jobs are left beyond its own first run; each woken worker
    that leaves jobs behind its first run wakes the next, so only as many
    wake as find work. Workers and the caller take runs of jobs (a quarter of
    an even share each) by compare-and-swap on the claim word, so a late
    worker of an earlier batch takes nothing from a later one. Idle workers
    spin about 20 us before they sleep on the generation word; the thread
    that finishes the batch's last run wakes the caller, and only when it
    sleeps. One batch at a time, from one thread.

        Bench::FutexPool pool(4);
        pool.run(jobs.size(), [](void* context, uint32_t i) { ... }, &jobs);

===============================================================================
*/
namespace VRDX::Bench {

class FutexPool {
public:
    using Job = void (*)(void* context, uint32_t index);

    explicit FutexPool(uint32_t workers) {
        for (uint32_t i = 0; i < workers; i++) {
            threads.emplace_back([this] { workerLoop(); });
        }
    }

    ~FutexPool() {
        quit.store(1);
        generation.fetch_add(1);
        futex(&generation, FUTEX_WAKE_PRIVATE, INT32_MAX);
        for (std::thread& thread : threads) {
            thread.join();
        }
    }

    FutexPool(const FutexPool&) = delete;
    FutexPool& operator=(const FutexPool&) = delete;

    // Runs job(context, i) for every i below count, on the workers and the calling thread, and returns
    // when all have run.
    void run(uint32_t count, Job job, void* context) {
        if (count == 0) {
            return;
        }
        const uint32_t threadCount = (uint32_t)threads.size() + 1;
        const uint32_t chunk = std::max(1u, count / (4 * threadCount));
        const uint32_t batch = generation.load(std::memory_order_relaxed) + 1;
        // The claim word is closed first, so that a late worker of the last batch that reads the new count
        // fails its compare-and-swap on the old word.
        claim.store(((uint64_t)batch << 32) | UINT32_MAX, std::memory_order_relaxed);
        jobFunction = job;
        jobContext = context;
        chunkSize.store(chunk, std::memory_order_relaxed);
        jobCount.store(count, std::memory_order_release);
        remaining.store(count, std::memory_order_relaxed);
        claim.store((uint64_t)batch << 32, std::memory_order_release);
        generation.store(batch);                // seq_cst: ordered before the sleepers' load
        if (count > chunk && sleepers.load() > 0) {
            futex(&generation, FUTEX_WAKE_PRIVATE, 1);
        }
        runJobs(batch, false);
        if (!spinUntil([&] { return finished.load(std::memory_order_acquire) == batch; })) {
            for (;;) {
                const uint32_t seen = finished.load(std::memory_order_acquire);
                if (seen == batch) {
                    break;
                }
                callerSleeps.store(1);
                if (finished.load() != batch) {
                    futex(&finished, FUTEX_WAIT_PRIVATE, (int)seen);
                }
                callerSleeps.store(0);
            }
        }
    }

private:
    static long futex(std::atomic<uint32_t>* word, int op, int value) {
        return syscall(SYS_futex, (uint32_t*)word, op, value, nullptr, nullptr, 0);
    }

    template <typename Done> static bool spinUntil(Done done) {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t i = 1;; i++) {
            if (done()) {
                return true;
            }
            __builtin_ia32_pause();
            if ((i & 63) == 0 && std::chrono::steady_clock::now() - start > std::chrono::microseconds(20)) {
                return false;
            }
        }
    }

    // Claims runs of the batch's jobs until none is left, then counts them off. A worker (wakeNext) that
    // leaves jobs behind its first run wakes one more sleeper, so that only as many wake as find work.
    void runJobs(uint32_t batch, bool wakeNext) {
        uint32_t ran = 0;
        uint64_t word = claim.load(std::memory_order_acquire);
        for (;;) {
            const uint32_t index = (uint32_t)word;
            const uint32_t count = jobCount.load(std::memory_order_acquire);
            if ((uint32_t)(word >> 32) != batch || index >= count) {
                break;
            }
            const uint32_t end = std::min(count, index + chunkSize.load(std::memory_order_relaxed));
            if (!claim.compare_exchange_weak(word, ((uint64_t)batch << 32) | end, std::memory_order_acq_rel)) {
                continue;
            }
            if (wakeNext) {
                wakeNext = false;
                if (end < count && sleepers.load() > 0) {
                    futex(&generation, FUTEX_WAKE_PRIVATE, 1);
                }
            }
            for (uint32_t i = index; i < end; i++) {
                jobFunction(jobContext, i);
            }
            ran += end - index;
            word = claim.load(std::memory_order_acquire);
        }
        if (ran != 0 && remaining.fetch_sub(ran, std::memory_order_acq_rel) == ran) {
            finished.store(batch);
            if (callerSleeps.load() != 0) {
                futex(&finished, FUTEX_WAKE_PRIVATE, 1);
            }
        }
    }

    void workerLoop() {
        uint32_t seen = generation.load();
        for (;;) {
            if (!spinUntil([&] { return generation.load(std::memory_order_acquire) != seen; })) {
                sleepers.fetch_add(1);
                while (generation.load() == seen) {
                    futex(&generation, FUTEX_WAIT_PRIVATE, (int)seen);
                }
                sleepers.fetch_sub(1);
            }
            if (quit.load() != 0) {
                return;
            }
            seen = generation.load(std::memory_order_acquire);
            runJobs(seen, true);
        }
    }

    std::vector<std::thread> threads;
    // Written by run before it advances the generation.
    Job jobFunction = nullptr;
    void* jobContext = nullptr;
    std::atomic<uint32_t> jobCount{0};
    std::atomic<uint32_t> chunkSize{1};
    std::atomic<uint32_t> quit{0};
    alignas(64) std::atomic<uint32_t> generation{0};
    std::atomic<uint32_t> sleepers{0};
    alignas(64) std::atomic<uint64_t> claim{0};
    alignas(64) std::atomic<uint32_t> remaining{0};
    alignas(64) std::atomic<uint32_t> finished{0};
    std::atomic<uint32_t> callerSleeps{0};
};

} // namespace VRDX::Bench

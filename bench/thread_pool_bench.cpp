#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolJob.h"
#include "engine/core/threads/PThreadPoolQueued.h"

using namespace VRDX;

namespace {

const uint32_t SCRATCH_BYTES = 0x40000;

// A few dozen arithmetic steps on the job's own cache line: the cost of the pool dominates.
class TinyJob : public PThreadPoolJob {
public:
    void execute(void*, uint32_t) override { run(); }
    void run() {
        uint64_t x = value;
        for (int i = 0; i < 32; i++) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
        }
        value = x;
    }

    alignas(64) uint64_t value = 1;
};

uint32_t workerCount() {
    return PPlatform::getProcessorCount();
}

void setCounters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["workers"] = workerCount();
}

void queuedPool(benchmark::State& state) {
    uint32_t count = (uint32_t)state.range(0);
    PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(workerCount(), 2048);
    pool->startThreads(SCRATCH_BYTES, 0);
    std::vector<TinyJob> jobs(count);
    for (auto _ : state) {
        for (TinyJob& job : jobs) {
            pool->submit(&job);
        }
        pool->kick();
        pool->waitAll(&jobs[0]);
    }
    PMemory::destroy(pool);
    setCounters(state);
}

void ringPool(benchmark::State& state) {
    uint32_t count = (uint32_t)state.range(0);
    PThreadPool* pool = PMemory::create<PThreadPool>(workerCount(), 4096);
    pool->startThreads(SCRATCH_BYTES, 0);
    std::vector<TinyJob> jobs(count);
    for (auto _ : state) {
        for (TinyJob& job : jobs) {
            pool->submit(&job);
        }
        for (TinyJob& job : jobs) {
            pool->wait(&job);
        }
    }
    PMemory::destroy(pool);
    setCounters(state);
}

// The plain alternative: workers take one job at a time from a shared list under a mutex.
class StdThreadPool {
public:
    explicit StdThreadPool(uint32_t workers) {
        for (uint32_t i = 0; i < workers; i++) {
            threads.emplace_back([this] { workerLoop(); });
        }
    }
    ~StdThreadPool() {
        {
            std::lock_guard<std::mutex> hold(mutex);
            quit = true;
        }
        available.notify_all();
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    void runAll(std::vector<TinyJob>& batch) {
        std::unique_lock<std::mutex> hold(mutex);
        jobs = &batch;
        next = 0;
        finished = 0;
        available.notify_all();
        done.wait(hold, [&] { return finished == batch.size(); });
        jobs = nullptr;
    }

private:
    void workerLoop() {
        std::unique_lock<std::mutex> hold(mutex);
        for (;;) {
            available.wait(hold, [this] { return quit || (jobs != nullptr && next < jobs->size()); });
            if (quit) {
                return;
            }
            TinyJob& job = (*jobs)[next++];
            hold.unlock();
            job.run();
            hold.lock();
            if (++finished == jobs->size()) {
                done.notify_one();
            }
        }
    }

    std::mutex mutex;
    std::condition_variable available;
    std::condition_variable done;
    std::vector<std::thread> threads;
    std::vector<TinyJob>* jobs = nullptr;
    size_t next = 0;
    size_t finished = 0;
    bool quit = false;
};

void stdThreadPool(benchmark::State& state) {
    StdThreadPool pool(workerCount());
    std::vector<TinyJob> jobs((size_t)state.range(0));
    for (auto _ : state) {
        pool.runAll(jobs);
    }
    setCounters(state);
}

void serialLoop(benchmark::State& state) {
    std::vector<TinyJob> jobs((size_t)state.range(0));
    for (auto _ : state) {
        for (TinyJob& job : jobs) {
            job.run();
        }
        benchmark::ClobberMemory();
    }
    setCounters(state);
}

} // namespace

// 32 jobs: the time from submit to the last job done; 2048 jobs: throughput of a full list.
BENCHMARK(queuedPool)->Arg(32)->Arg(2048)->UseRealTime();
BENCHMARK(ringPool)->Arg(32)->Arg(2048)->UseRealTime();
BENCHMARK(stdThreadPool)->Arg(32)->Arg(2048)->UseRealTime();
BENCHMARK(serialLoop)->Arg(32)->Arg(2048)->UseRealTime();

BENCHMARK_MAIN();

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "bench/FutexPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolJob.h"
#include "engine/core/threads/PThreadPoolQueued.h"

using namespace VRDX;

namespace {

/*
    Kick-to-done of a batch of tiny jobs: the time from the first submit until the caller knows every job
    has run, for the queued pool (submit all, kick, waitAll), the ring pool (submit all, wait for each) and
    a futex pool written as the peer (bench/FutexPool.h: publish the batch, wake only the workers it needs,
    workers and caller claim runs of jobs by compare-and-swap), all with the same number of workers. They
    run side by side in one process: each round times a stretch of batches of every contender in turn
    (the order rotating from round to round), and the figures are the medians over the rounds, given as
    ratios against the futex pool. Every contender's jobs must have run as often as each other at the end.
    The machine is shared, so only ratios of one run are worth comparing.
*/

const uint32_t SCRATCH_BYTES = 0x40000;
const int ROUNDS = 31;
const std::chrono::microseconds STRETCH(4000); // time of one contender's batches in one round

using Clock = std::chrono::steady_clock;

// A few dozen arithmetic steps on the job's own cache line: the cost of the pool dominates. When started is
// set, the first job of a batch to run stamps it (it is cleared before the batch).
class TinyJob : public PThreadPoolJob {
public:
    void execute(void*, uint32_t) override { run(); }
    void run() {
        if (started != nullptr && started->load(std::memory_order_relaxed) == 0) {
            started->store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        }
        uint64_t x = value;
        for (int i = 0; i < 32; i++) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
        }
        value = x;
    }

    alignas(64) uint64_t value = 1;
    std::atomic<int64_t>* started = nullptr;
};

// The peer's batch: every job of the vector run once.
void runTiny(void* context, uint32_t index) {
    (*(std::vector<TinyJob>*)context)[index].run();
}

// Whether every job of the batch ran as many times as the batches that were timed (each run advances its
// value by the same steps, so the values of one batch are equal after any number of whole batches).
bool ranEvenly(const std::vector<TinyJob>& jobs) {
    return std::all_of(jobs.begin(), jobs.end(), [&](const TinyJob& job) { return job.value == jobs[0].value; });
}

struct Contender {
    const char* name;
    std::function<void()> batch;      // one kick-to-done
    std::vector<double> microseconds; // per batch, one entry per round
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs batches of one contender for about one stretch (after one batch that brings its workers in) and
// gives the mean time of a batch in microseconds.
double timeStretch(const std::function<void()>& batch) {
    batch();
    Clock::time_point start = Clock::now();
    Clock::time_point now = start;
    uint64_t batches = 0;
    while (now - start < STRETCH) {
        batch();
        batches++;
        now = Clock::now();
    }
    return std::chrono::duration<double, std::micro>(now - start).count() / (double)batches;
}

// workersAsked: 0 for one per processor, as the engine starts them.
void kickToDone(uint32_t count, uint32_t workersAsked) {
    const uint32_t workers = workersAsked != 0 ? workersAsked : PPlatform::getProcessorCount();

    PThreadPoolQueued* queued = PMemory::create<PThreadPoolQueued>(workers, 2048);
    PThreadPool* ring = PMemory::create<PThreadPool>(workers, 4096);
    Bench::mustSucceed(queued->startThreads(SCRATCH_BYTES, 0) == PE_NO_ERROR &&
                       ring->startThreads(SCRATCH_BYTES, 0) == PE_NO_ERROR);
    Bench::FutexPool futex(workers);
    std::vector<TinyJob> queuedJobs(count);
    std::vector<TinyJob> ringJobs(count);
    std::vector<TinyJob> futexJobs(count);
    std::vector<TinyJob> serialJobs(count);

    Contender contenders[] = {
        {"queued",
         [&] {
             for (TinyJob& job : queuedJobs) {
                 Bench::mustSucceed(queued->submit(&job));
             }
             queued->kick();
             queued->waitAll(&queuedJobs[0]);
         },
         {}},
        {"ring",
         [&] {
             for (TinyJob& job : ringJobs) {
                 Bench::mustSucceed(ring->submit(&job));
             }
             for (TinyJob& job : ringJobs) {
                 ring->wait(&job);
             }
         },
         {}},
        {"futex", [&] { futex.run(count, runTiny, &futexJobs); }, {}},
        {"serial",
         [&] {
             for (TinyJob& job : serialJobs) {
                 job.run();
             }
             benchmark::ClobberMemory();
         },
         {}},
    };
    const int contenderCount = (int)(sizeof(contenders) / sizeof(contenders[0]));

    for (int round = 0; round < ROUNDS; round++) {
        for (int i = 0; i < contenderCount; i++) {
            Contender& contender = contenders[(round + i) % contenderCount];
            contender.microseconds.push_back(timeStretch(contender.batch));
        }
    }

    for (const std::vector<TinyJob>* jobs : {&queuedJobs, &ringJobs, &futexJobs, &serialJobs}) {
        Bench::mustSucceed(ranEvenly(*jobs));
    }
    const double futexMicroseconds = median(contenders[2].microseconds);
    std::printf("kick to done, %u jobs, %u workers:\n", count, workers);
    for (Contender& contender : contenders) {
        if (&contender != &contenders[2]) {
            const double microseconds = median(contender.microseconds);
            std::printf("  %-8s %10.2f us, %.3f x the futex pool (%.2f us) [load %.2f]\n", contender.name, microseconds,
                        microseconds / futexMicroseconds, futexMicroseconds, Bench::Rounds::loadAverage());
        }
    }
    PMemory::destroy(queued);
    PMemory::destroy(ring);
}

/*
    A burst after idle, as a game frame hands its first jobs to workers that slept since the last frame:
    each round the contenders (queued pool, futex pool) in turn wait 1 ms, long enough for
    their workers to sleep, then run one batch. The figures are medians over the rounds of the batch's
    kick-to-done time and of the time until its first job started.
*/
void burstAfterIdle(uint32_t count, uint32_t workersAsked) {
    const uint32_t workers = workersAsked != 0 ? workersAsked : PPlatform::getProcessorCount();
    PThreadPoolQueued* queued = PMemory::create<PThreadPoolQueued>(workers, 2048);
    Bench::mustSucceed(queued->startThreads(SCRATCH_BYTES, 0) == PE_NO_ERROR);
    Bench::FutexPool futex(workers);
    std::atomic<int64_t> started{0};
    std::vector<TinyJob> queuedJobs(count);
    std::vector<TinyJob> futexJobs(count);
    for (std::vector<TinyJob>* jobs : {&queuedJobs, &futexJobs}) {
        for (TinyJob& job : *jobs) {
            job.started = &started;
        }
    }
    struct Burst {
        const char* name;
        std::function<void()> batch;
        std::vector<double> total;
        std::vector<double> first;
    } bursts[] = {{"queued",
                   [&] {
                       for (TinyJob& job : queuedJobs) {
                           Bench::mustSucceed(queued->submit(&job));
                       }
                       queued->kick();
                       queued->waitAll(&queuedJobs[0]);
                   },
                   {},
                   {}},
                  {"futex", [&] { futex.run(count, runTiny, &futexJobs); }, {}, {}}};
    for (int round = 0; round < 8 * ROUNDS; round++) {
        for (int i = 0; i < 2; i++) {
            Burst& burst = bursts[(round + i) % 2];
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            started.store(0);
            const Clock::time_point start = Clock::now();
            burst.batch();
            const Clock::time_point end = Clock::now();
            burst.total.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            const Clock::time_point first{Clock::duration(started.load())};
            burst.first.push_back(std::chrono::duration<double, std::micro>(first - start).count());
        }
    }
    Bench::mustSucceed(ranEvenly(queuedJobs) && ranEvenly(futexJobs) && queuedJobs[0].value == futexJobs[0].value);
    const double futexMicroseconds = median(bursts[1].total);
    std::printf("a burst of %u jobs after 1 ms idle, %u workers:\n", count, workers);
    std::printf("  queued   %10.2f us (first job after %.2f us), %.3f x the futex pool (%.2f us, first after %.2f us) "
                "[load %.2f]\n",
                median(bursts[0].total), median(bursts[0].first), median(bursts[0].total) / futexMicroseconds,
                futexMicroseconds, median(bursts[1].first), Bench::Rounds::loadAverage());
    PMemory::destroy(queued);
}

} // namespace

// With arguments "<jobs> <workers>" only that kick-to-done case runs (for a profiler).
int main(int argc, char** argv) {
    if (argc == 3) {
        kickToDone((uint32_t)std::strtoul(argv[1], nullptr, 10), (uint32_t)std::strtoul(argv[2], nullptr, 10));
        return 0;
    }
    burstAfterIdle(32, 8);
    burstAfterIdle(32, 0);
    burstAfterIdle(2048, 8);
    // Jobs per batch, workers (0: one per processor, as the engine starts them).
    kickToDone(32, 0);
    kickToDone(2048, 0);
    kickToDone(32, 2);
    kickToDone(2048, 2);
    return 0;
}

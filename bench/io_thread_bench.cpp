// The input/output thread's start latency and idle cost against a worker that spins for ever (the plain
// form of a busy-waiting job stack): AddJob to the moment the job starts, p50 and p99, with the next job
// queued at once, 20 us later (within the worker's idle spin) or 2 ms later (the worker asleep); and the share of a core
// an idle worker uses. A worker that sleeps on a condition variable whenever its stack is empty shows what
// waking a sleeping thread costs on the machine. The three run in interleaved rounds (each round makes each
// worker afresh, takes its share of the samples and ends it); the last lines are the thread's figures as ratios
// of the spinning worker's and the sleeping worker's.

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/BenchRounds.h"
#include "engine/core/platform/PSpinLock.h"
#include "engine/core/platform/PTimer.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

const int SAMPLES = 2000;

// A job stack whose worker never sleeps: the yardstick.
class SpinningWorker {
public:
    SpinningWorker() : worker([this] { loop(); }) {}
    ~SpinningWorker() {
        quit.store(true);
        worker.join();
    }
    void add(cTkIOJob job, uintptr_t a, uintptr_t b) {
        PSpinLockScope scope(lock);
        jobs.push_back({job, a, b});
    }

private:
    struct Job {
        cTkIOJob function;
        uintptr_t a, b;
    };
    void loop() {
        while (!quit.load(std::memory_order_relaxed)) {
            Job job{};
            {
                PSpinLockScope scope(lock);
                if (!jobs.empty()) {
                    job = jobs.back();
                    jobs.pop_back();
                }
            }
            if (job.function != nullptr) {
                job.function(job.a, job.b);
            }
        }
    }

    PSpinLock lock;
    std::vector<Job> jobs;
    std::atomic<bool> quit{false};
    std::thread worker;
};

// A job stack whose worker sleeps on a condition variable as soon as the stack is empty: the yardstick of
// waking a sleeping thread on this machine.
class SleepingWorker {
public:
    SleepingWorker() : worker([this] { loop(); }) {}
    ~SleepingWorker() {
        {
            std::lock_guard<std::mutex> hold(mutex);
            quit = true;
        }
        changed.notify_one();
        worker.join();
    }
    void add(cTkIOJob job, uintptr_t a, uintptr_t b) {
        {
            std::lock_guard<std::mutex> hold(mutex);
            jobs.push_back({job, a, b});
        }
        changed.notify_one();
    }

private:
    struct Job {
        cTkIOJob function;
        uintptr_t a, b;
    };
    void loop() {
        std::unique_lock<std::mutex> hold(mutex);
        for (;;) {
            changed.wait(hold, [this] { return quit || !jobs.empty(); });
            if (quit) {
                return;
            }
            const Job job = jobs.back();
            jobs.pop_back();
            hold.unlock();
            job.function(job.a, job.b);
            hold.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Job> jobs;
    bool quit = false;
    std::thread worker;
};

struct Probe {
    std::atomic<uint64_t> started{0};
};

void markStart(uintptr_t probe, uintptr_t) {
    ((Probe*)probe)->started.store(PTimer::getCounter(), std::memory_order_release);
}

double processSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// Appends the latencies in microseconds of count jobs queued gap microseconds apart.
template <typename Add> void measure(Add add, int gapMicroseconds, int count, std::vector<double>& latencies) {
    Probe probe;
    for (int i = 0; i < count; i++) {
        probe.started.store(0);
        const uint64_t queued = PTimer::getCounter();
        add(markStart, (uintptr_t)&probe);
        uint64_t started;
        while ((started = probe.started.load(std::memory_order_acquire)) == 0) {
        }
        latencies.push_back((double)(started - queued) / 1000.0);
        if (gapMicroseconds >= 1000) {
            std::this_thread::sleep_for(std::chrono::microseconds(gapMicroseconds));
        } else {
            // A short gap is waited out busily: a sleep that short lasts far longer than asked.
            const uint64_t until = PTimer::getCounter() + (uint64_t)gapMicroseconds * 1000;
            while (PTimer::getCounter() < until) {
            }
        }
    }
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[(size_t)((double)(values.size() - 1) * q)];
}

const int GAPS[] = {0, 20, 2000};
const int ROUNDS = 10;

struct StartedIOThread {
    StartedIOThread() {
        thread.Init();
        thread.Start();
    }
    cTkIOThread thread;
};

// Each worker's latencies at one gap, in interleaved rounds.
void latencyRounds(int gap) {
    const char* const names[3] = {"spinning worker", "sleeping worker", "input/output thread"};
    const std::function<void(std::vector<double>&)> takers[3] = {
        [gap](std::vector<double>& out) {
            SpinningWorker worker;
            measure([&](cTkIOJob job, uintptr_t a) { worker.add(job, a, 0); }, gap, SAMPLES / ROUNDS, out);
        },
        [gap](std::vector<double>& out) {
            SleepingWorker worker;
            measure([&](cTkIOJob job, uintptr_t a) { worker.add(job, a, 0); }, gap, SAMPLES / ROUNDS, out);
        },
        [gap](std::vector<double>& out) {
            StartedIOThread io;
            measure([&](cTkIOJob job, uintptr_t a) { io.thread.AddJob(job, a, 0); }, gap, SAMPLES / ROUNDS, out);
        },
    };
    std::vector<double> latencies[3];
    for (int round = 0; round < ROUNDS; round++) {
        for (int i = 0; i < 3; i++) {
            const int which = (round + i) % 3;
            takers[which](latencies[which]);
        }
    }
    std::printf("AddJob to start, the next job %d us later (%d jobs each):\n", gap, SAMPLES);
    for (int peer = 0; peer < 2; peer++) {
        const double p50 = quantile(latencies[2], 0.5), p99 = quantile(latencies[2], 0.99);
        const double peer50 = quantile(latencies[peer], 0.5), peer99 = quantile(latencies[peer], 0.99);
        std::printf("  %s p50 %.2f us, p99 %.2f us: %.2f x and %.2f x the %s's (%.2f us, %.2f us) [load %.2f]\n",
                    names[2], p50, p99, peer50 > 0 ? p50 / peer50 : 0.0, peer99 > 0 ? p99 / peer99 : 0.0, names[peer],
                    peer50, peer99, Bench::Rounds::loadAverage());
    }
}

// The share of one core the process uses while its worker has nothing to do.
template <typename Worker> double idleShare() {
    Worker worker;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double start = processSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return (processSeconds() - start) / 0.3;
}

} // namespace

int main() {
    for (const int gap : GAPS) {
        latencyRounds(gap);
    }
    // The idle shares, interleaved.
    std::vector<double> spin, io;
    for (int round = 0; round < 3; round++) {
        spin.push_back(idleShare<SpinningWorker>());
        io.push_back(idleShare<StartedIOThread>());
    }
    const double spinShare = quantile(spin, 0.5), ioShare = quantile(io, 0.5);
    std::printf("an idle worker's share of a core:\n  input/output thread %.4f, %.4f x the spinning worker's (%.4f) "
                "[load %.2f]\n",
                ioShare, spinShare > 0 ? ioShare / spinShare : 0.0, spinShare, Bench::Rounds::loadAverage());
    return 0;
}

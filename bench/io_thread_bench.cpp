// The input/output thread's start latency and idle cost against a worker that spins for ever (the plain
// form of a busy-waiting job stack): AddJob to the moment the job starts, p50 and p99, with the next job
// queued at once, 20 us later (within the worker's idle spin) or 2 ms later (the worker asleep); and the share of a core
// an idle worker uses. A worker that sleeps on a condition variable whenever its stack is empty shows what
// waking a sleeping thread costs on the machine. The spinning worker runs first; the counters "p99_vs_spin" and "idle_vs_spin" give
// the thread's figures as ratios of its.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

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

struct Figures {
    double p50 = 0;
    double p99 = 0;
};
Figures spinFigures[3];
double spinIdle = 0;

// Latencies in microseconds of SAMPLES jobs queued gap microseconds apart.
template <typename Add> Figures measure(Add add, int gapMicroseconds) {
    std::vector<double> latencies;
    Probe probe;
    for (int i = 0; i < SAMPLES; i++) {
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
    std::sort(latencies.begin(), latencies.end());
    return {latencies[SAMPLES / 2], latencies[SAMPLES * 99 / 100]};
}

const int GAPS[] = {0, 20, 2000};

void report(benchmark::State& state, const Figures& figures) {
    state.counters["p50_us"] = figures.p50;
    state.counters["p99_us"] = figures.p99;
}

void BM_SpinningWorkerLatency(benchmark::State& state) {
    SpinningWorker worker;
    Figures figures;
    for (auto _ : state) {
        figures = measure([&](cTkIOJob job, uintptr_t a) { worker.add(job, a, 0); }, GAPS[state.range(0)]);
    }
    spinFigures[state.range(0)] = figures;
    report(state, figures);
}

void BM_SleepingWorkerLatency(benchmark::State& state) {
    SleepingWorker worker;
    Figures figures;
    for (auto _ : state) {
        figures = measure([&](cTkIOJob job, uintptr_t a) { worker.add(job, a, 0); }, GAPS[state.range(0)]);
    }
    report(state, figures);
}

void BM_IOThreadLatency(benchmark::State& state) {
    cTkIOThread thread;
    thread.Init();
    thread.Start();
    Figures figures;
    for (auto _ : state) {
        figures = measure([&](cTkIOJob job, uintptr_t a) { thread.AddJob(job, a, 0); }, GAPS[state.range(0)]);
    }
    report(state, figures);
    const Figures& spin = spinFigures[state.range(0)];
    state.counters["p99_vs_spin"] = spin.p99 > 0 ? figures.p99 / spin.p99 : 0;
}

// The share of one core the process uses while its worker has nothing to do.
template <typename Worker> double idleShare() {
    Worker worker;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double start = processSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return (processSeconds() - start) / 0.3;
}

struct StartedIOThread {
    StartedIOThread() {
        thread.Init();
        thread.Start();
    }
    cTkIOThread thread;
};

void BM_SpinningWorkerIdle(benchmark::State& state) {
    for (auto _ : state) {
        spinIdle = idleShare<SpinningWorker>();
    }
    state.counters["idle_core"] = spinIdle;
}

void BM_IOThreadIdle(benchmark::State& state) {
    double share = 0;
    for (auto _ : state) {
        share = idleShare<StartedIOThread>();
    }
    state.counters["idle_core"] = share;
    state.counters["idle_vs_spin"] = spinIdle > 0 ? share / spinIdle : 0;
}

} // namespace

BENCHMARK(BM_SpinningWorkerLatency)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SleepingWorkerLatency)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IOThreadLatency)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpinningWorkerIdle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IOThreadIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

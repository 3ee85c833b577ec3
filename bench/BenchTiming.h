#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

/*
===============================================================================

    Timing for the benchmarks that measure only part of each iteration

    timed runs the benchmark's loop and adds up the steady-clock time of
    body alone (set-up around it stays outside); timedPerIteration is that
    sum over the iteration count. setRatio keeps the time per iteration
    of a peer and gives the benchmark run right after it the counter
    "vs_peer", its own time as a ratio of the peer's.

        const double seconds = Bench::timed(state, [&] { device.ReadFile(...); });
        Bench::setRatio(state, seconds, false);

===============================================================================
*/
namespace VRDX::Bench {

template <typename Body> double timed(benchmark::State& state, Body body) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

template <typename Body> double timedPerIteration(benchmark::State& state, Body body) {
    return timed(state, body) / (double)state.iterations();
}

// seconds: the benchmark's whole timed sum; peer: it is the yardstick of the next one.
inline void setRatio(benchmark::State& state, double seconds, bool peer) {
    static double peerSeconds = 0;
    const double perIteration = seconds / (double)state.iterations();
    if (peer) {
        peerSeconds = perIteration;
    } else if (peerSeconds > 0) {
        state.counters["vs_peer"] = perIteration / peerSeconds;
    }
}

} // namespace VRDX::Bench

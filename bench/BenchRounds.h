#pragma once

#include <time.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

/*
===============================================================================

    Interleaved rounds of contenders, as ratios of medians

    The machine is shared and noisy: a contender measured in one stretch
    and its peer in another see different loads. Rounds runs each
    contender once per round, in a rotating order, for the given number
    of rounds, and keeps each one's times; printRatio prints a contender's
    median against its peer's. By default the times are the calling
    thread's CPU time, so that stretches in which other programs held the
    processor do not count: the contenders must then run on the calling
    thread alone. Contenders that hand work to other threads (worker
    pools, contending threads, the GL driver) are timed on the wall clock
    instead (Rounds::WALL), and the load of the machine goes with their
    figures. The ratio lines come last in a program's output.

        Bench::Rounds rounds;
        rounds.add("engine", [&] { decode(); });
        rounds.add("zlib", [&] { inflateWithZlib(); });
        rounds.run(11);
        rounds.printRatio("engine", "zlib");

        Bench::Rounds frames(Bench::Rounds::WALL);
        frames.add("engine frame", [&] { drawFrame(); glFinish(); });

===============================================================================
*/
namespace VRDX::Bench {

// Reads one byte of every cache line of the block, so that it is in the caches as far as they hold it.
inline void touch(const void* data, size_t size) {
    const volatile unsigned char* bytes = (const volatile unsigned char*)data;
    unsigned sum = 0;
    for (size_t i = 0; i < size; i += 64) {
        sum += bytes[i];
    }
    (void)sum;
}

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class Rounds {
public:
    // PROCESS_CPU: the CPU time of all the program's threads, what work handed to workers costs in all
    // (their spinning included, their sleep not), which the load of the machine stretches less than the
    // wall clock.
    enum Clock { THREAD_CPU, WALL, PROCESS_CPU };

    explicit Rounds(Clock clock = THREAD_CPU) : clock(clock) {}

    // prepare, when given, runs untimed before each call of body.
    void add(const std::string& name, std::function<void()> body, std::function<void()> prepare = {}) {
        contenders.push_back({name, std::move(body), std::move(prepare), {}});
    }

    // One untimed warm-up call of each, then the rounds.
    void run(int count) {
        warmUp();
        std::vector<Contender*> sequence;
        for (int round = 0; round < count; round++) {
            sequence.clear();
            for (size_t i = 0; i < contenders.size(); i++) {
                sequence.push_back(&contenders[(round + i) % contenders.size()]);
            }
            runOnce(sequence);
        }
    }

    // As run, but each round's order so chosen that every contender comes straight after every other one
    // equally often over each whole cycle of rounds (as many rounds as contenders, twice that for an odd
    // number): for contenders that leave the caches in states that help or hinder whoever comes next.
    void runBalanced(int count) {
        warmUp();
        const size_t n = contenders.size();
        std::vector<size_t> order;
        for (size_t step = 0; order.size() < n; step++) {
            order.push_back(step % 2 == 0 ? step / 2 : n - 1 - step / 2);
        }
        std::vector<Contender*> sequence;
        for (int round = 0; round < count; round++) {
            sequence.clear();
            for (size_t i = 0; i < n; i++) {
                sequence.push_back(&contenders[(order[i] + (size_t)round) % n]);
            }
            if (n % 2 == 1 && (size_t)round / n % 2 == 1) {
                std::reverse(sequence.begin(), sequence.end());
            }
            runOnce(sequence);
        }
    }

    double seconds(const std::string& name) const {
        for (const Contender& contender : contenders) {
            if (contender.name == name) {
                return median(contender.seconds);
            }
        }
        return 0;
    }

    // "name: 1.234 ms, 0.81 x peer (1.523 ms)"; a throughput ratio reads the other way round.
    void printRatio(const std::string& name, const std::string& peer) const {
        const double mine = seconds(name);
        const double theirs = seconds(peer);
        if (mine > 0 && theirs > 0) {
            std::printf("  %-28s %9.3f ms  time %.3f x %-24s (%.3f ms), throughput %.2f x", name.c_str(),
                        mine * 1e3, mine / theirs, peer.c_str(), theirs * 1e3, theirs / mine);
            if (clock == WALL) {
                std::printf(" [wall clock, load %.2f]", loadAverage());
            } else if (clock == PROCESS_CPU) {
                std::printf(" [CPU of all threads]");
            }
            std::printf("\n");
        }
    }

    // The load average over the last minute, printed beside wall-clock figures.
    static double loadAverage() {
        double load[1] = {0};
        return getloadavg(load, 1) == 1 ? load[0] : 0;
    }

private:
    double now() const {
        timespec time;
        clock_gettime(clock == WALL          ? CLOCK_MONOTONIC
                      : clock == PROCESS_CPU ? CLOCK_PROCESS_CPUTIME_ID
                                             : CLOCK_THREAD_CPUTIME_ID,
                      &time);
        return (double)time.tv_sec + (double)time.tv_nsec * 1e-9;
    }

    struct Contender {
        std::string name;
        std::function<void()> body;
        std::function<void()> prepare;
        std::vector<double> seconds;
    };

    void warmUp() {
        for (Contender& contender : contenders) {
            if (contender.prepare) {
                contender.prepare();
            }
            contender.body();
        }
    }

    void runOnce(const std::vector<Contender*>& sequence) {
        for (Contender* contender : sequence) {
            if (contender->prepare) {
                contender->prepare();
            }
            const double start = now();
            contender->body();
            contender->seconds.push_back(now() - start);
        }
    }

    Clock clock;
    std::vector<Contender> contenders;
};

} // namespace VRDX::Bench

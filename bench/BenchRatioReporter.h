#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

/*
===============================================================================

    RatioReporter

    The console reporter of the benchmarks that compare peers doing the
    same work: the usual table, then each run's time as a ratio of the
    fastest run, printed last.

        VRDX::Bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

===============================================================================
*/
namespace VRDX::Bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double best = 0;
        for (const auto& [name, time] : times) {
            best = best == 0 || time < best ? time : best;
        }
        for (const auto& [name, time] : times) {
            std::printf("%-40s %.2fx the best\n", name.c_str(), time / best);
        }
    }

private:
    std::map<std::string, double> times;
};

} // namespace VRDX::Bench

#include <gtest/gtest.h>

#include <cstdint>

#include "framework/src/FWTimer.h"

namespace {

constexpr uint64_t MS = 1000000;
constexpr uint64_t PERIOD = 16 * MS;
constexpr uint64_t T0 = 5000 * MS;

// Frames end at the clock times given; the pacer answers when the next may start.
TEST(FramePacer, FramesFollowOnePeriodApartAndALateLoopStartsAgain) {
    const struct {
        uint64_t now;
        uint64_t period;
        uint64_t wake;
    } steps[] = {
        {T0, PERIOD, T0},                                   // the first frame does not wait
        {T0 + 3 * MS, PERIOD, T0 + PERIOD},                 // a quick frame waits for the period
        {T0 + PERIOD + 1 * MS, PERIOD, T0 + 2 * PERIOD},
        {T0 + 2 * PERIOD + 4 * MS, PERIOD, T0 + 3 * PERIOD},
        {T0 + 4 * PERIOD + 4 * MS, PERIOD, T0 + 4 * PERIOD + 4 * MS},     // a little late: no wait
        {T0 + 4 * PERIOD + 5 * MS, PERIOD, T0 + 5 * PERIOD},              // ...and the schedule holds
        {T0 + 9 * PERIOD, PERIOD, T0 + 9 * PERIOD},         // more than a period behind: starts again from now
        {T0 + 9 * PERIOD + 1 * MS, PERIOD, T0 + 10 * PERIOD},
        {T0 + 10 * PERIOD + 1 * MS, 0, T0 + 10 * PERIOD + 1 * MS},        // no period: never waits
        {T0 + 10 * PERIOD + 2 * MS, PERIOD, T0 + 10 * PERIOD + 2 * MS},   // and a new period starts afresh
        {T0 + 10 * PERIOD + 3 * MS, PERIOD, T0 + 11 * PERIOD + 2 * MS},
    };
    FWFramePacer pacer;
    int step = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(pacer.schedule(s.now, s.period), s.wake) << "step " << step;
        step++;
    }
}

} // namespace

/*
 * Checks that getEngineTime passes on the installed function's value, and that null removes it,
 * giving zero again.
 */
#include <gtest/gtest.h>

#include "engine/core/startup/PEngineClock.h"

namespace {

float twelveSeconds() {
    return 12.5f;
}

TEST(PEngineClockTest, ReadsTheInstalledClockAndZeroWithoutOne) {
    EXPECT_EQ(VRDX::getEngineTime(), 0.0f);
    VRDX::setEngineClock(twelveSeconds);
    EXPECT_EQ(VRDX::getEngineTime(), 12.5f);
    VRDX::setEngineClock(nullptr);
    EXPECT_EQ(VRDX::getEngineTime(), 0.0f);
}

} // namespace

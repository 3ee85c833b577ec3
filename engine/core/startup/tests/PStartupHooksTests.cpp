/*
 * Checks that a startup hook slot succeeds while empty, and otherwise passes on its hook's result.
 */
#include <gtest/gtest.h>

#include "engine/core/startup/PStartupHooks.h"

using namespace VRDX;

namespace {
int calls = 0;
PResult failingHook() {
    calls++;
    return PE_OUT_OF_MEMORY;
}
} // namespace

TEST(PStartupHooks, EmptySlotsSucceedAndFilledSlotsRun) {
    for (int slot = 0; slot < HOOK_COUNT; slot++) {
        EXPECT_EQ(runStartupHook((PStartupHook)slot), PE_NO_ERROR);
    }
    setStartupHook(HOOK_REGISTER_MODIFIERS, failingHook);
    EXPECT_EQ(runStartupHook(HOOK_REGISTER_MODIFIERS), PE_OUT_OF_MEMORY);
    EXPECT_EQ(calls, 1);
    // The slots outlast the test, so the hook is taken out again.
    setStartupHook(HOOK_REGISTER_MODIFIERS, nullptr);
    EXPECT_EQ(runStartupHook(HOOK_REGISTER_MODIFIERS), PE_NO_ERROR);
    // HOOK_COUNT is one past the last slot.
    EXPECT_EQ(getStartupHook(HOOK_COUNT), nullptr);
}

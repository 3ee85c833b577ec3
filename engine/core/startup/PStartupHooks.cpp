/*
 * Stores one function per slot in a zero-initialised table, so each slot starts empty. Running a
 * slot goes through getStartupHook, whose range check also turns HOOK_COUNT into an empty slot.
 */
#include "engine/core/startup/PStartupHooks.h"

namespace VRDX {

static PStartupFunction hooks[HOOK_COUNT];

void setStartupHook(PStartupHook slot, PStartupFunction function) {
    if (slot >= 0 && slot < HOOK_COUNT) {
        hooks[slot] = function;
    }
}

PStartupFunction getStartupHook(PStartupHook slot) {
    return slot >= 0 && slot < HOOK_COUNT ? hooks[slot] : nullptr;
}

PResult runStartupHook(PStartupHook slot) {
    PStartupFunction function = getStartupHook(slot);
    return function != nullptr ? function() : PE_NO_ERROR;
}

} // namespace VRDX

/*
 * Links each plug-in into a priority-ordered list on construction and unlinks it on destruction;
 * the base initialise and terminate just succeed.
 */
#include "engine/core/startup/PUtility.h"

#include <cstdarg>

#include "engine/core/base/PPrint.h"

namespace VRDX {

constinit PRegistry<PUtility, &PUtility::next> PUtility::registry;

PUtility::PUtility(const char* name, uint32_t priority) : name(name), priority(priority) {
    // Stopping at an equal priority puts the newcomer first: a new 255 goes before the 255 in 64,
    // 128, 255.
    registry.insertBefore(this, [priority](const PUtility* listed) { return listed->priority >= priority; });
}

PUtility::~PUtility() {
    (void)registry.remove(this);
}

PResult PUtility::initialise() {
    return PE_NO_ERROR;
}

PResult PUtility::terminate() {
    return PE_NO_ERROR;
}

PUtility* PUtility::getFirst() {
    return registry.getFirst();
}

void PUtility::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ::VRDX::vprintf(format, args);
    va_end(args);
}

} // namespace VRDX

#include "engine/core/startup/PUtility.h"

#include <cstdarg>

#include "engine/core/base/PPrint.h"

namespace VRDX {

static PUtility* first = nullptr;

PUtility::PUtility(const char* name, uint32_t priority) : name(name), priority(priority) {
    PUtility** link = &first;
    while (*link != nullptr && (*link)->priority < priority) {
        link = &(*link)->next;
    }
    next = *link;
    *link = this;
}

PUtility::~PUtility() {
    for (PUtility** link = &first; *link != nullptr; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            return;
        }
    }
}

PResult PUtility::initialise() {
    return PE_NO_ERROR;
}

PResult PUtility::terminate() {
    return PE_NO_ERROR;
}

PUtility* PUtility::getFirst() {
    return first;
}

void PUtility::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ::VRDX::vprintf(format, args);
    va_end(args);
}

} // namespace VRDX

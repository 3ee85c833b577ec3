#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PDatabase;

/*
===============================================================================

    PUniqueName

    A name that no object of a database has yet. A clash gets a suffix
    from the engine-wide suffix counter: its hexadecimal digits, least
    significant first, each written as 'A' + digit (0 adds nothing, 1 "B",
    0x1F "PB"). The counter keeps the value that last gave a free name and
    only moves on a clash; any thread may make names.

    Usage: PUniqueName name(database, "%s_%d", base, n); name.getName() is
    null when it failed (getResult: PE_INSUFFICIENT_DATA too long,
    PE_RESOURCE_UNAVAILABLE no tries left).

===============================================================================
*/
class PUniqueName {
public:
    static constexpr uint32_t INLINE_SIZE = 128;
    static constexpr uint32_t FORMAT_SIZE = 1024;
    static constexpr uint32_t UNLIMITED_TRIES = 0xffffffffu;

    // The format is formatted when it holds a '%', else taken as it is.
    PUniqueName(PDatabase* database, const char* format, ...) __attribute__((format(printf, 3, 4)));
    ~PUniqueName();
    PUniqueName(const PUniqueName&) = delete;
    PUniqueName& operator=(const PUniqueName&) = delete;

    const char* getName() const { return buffer; }
    PResult getResult() const { return result; }

    // PE_NULL_POINTER null buffer or name; PE_INSUFFICIENT_DATA when the name and 8 suffix letters do not
    // fit; PE_RESOURCE_UNAVAILABLE tries used up.
    static PResult makeUnique(PDatabase* database, char* buffer, const char* name, uint32_t bufferSize,
                              uint32_t tries);
    static uint32_t getSuffixCounter();

private:
    char inlineBuffer[INLINE_SIZE];
    char* buffer = nullptr;
    PResult result = PE_NO_ERROR;
};

} // namespace VRDX

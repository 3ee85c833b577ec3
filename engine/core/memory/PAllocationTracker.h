#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/memory/PRawBuffer.h"

namespace VRDX {

/*
===============================================================================

    PAllocationTracker

    Reports over a list of live-block records {size, address, source file,
    source line, tag}. No engine allocation path adds records; a tool or
    test that tracks its own blocks adds and removes them. printReport
    groups the records by source location and tag (file and tag compared
    without regard to ASCII case) and prints one line per group and a total;
    reportLeaks prints every record with its first bytes. Every line goes
    through the engine's print channel. Not locked.

===============================================================================
*/
class PAllocationTracker {
public:
    // Row orders of printReport; any other value keeps the rows in the order they were built.
    enum : int {
        ORDER_BYTES_ASCENDING = 1,
        ORDER_BYTES_DESCENDING = 2,
        ORDER_COUNT_ASCENDING = 3,
        ORDER_COUNT_DESCENDING = 4
    };

    PAllocationTracker() = default;
    ~PAllocationTracker();
    PAllocationTracker(const PAllocationTracker&) = delete;
    PAllocationTracker& operator=(const PAllocationTracker&) = delete;

    // file and tag must outlive the record; tag may be null. PE_NULL_POINTER for a null file,
    // PE_OUT_OF_MEMORY without memory.
    PResult addRecord(const void* address, size_t size, const char* file, int line, const char* tag);
    bool removeRecord(const void* address);     // false when no record has the address

    PResult buildSummary(PRawBuffer& rows) const; // PE_OUT_OF_MEMORY when the rows cannot grow
    PResult printReport(int order) const;         // PE_OUT_OF_MEMORY when the summary cannot be built
    void reportLeaks() const;

private:
    struct Record {
        Record* next;
        size_t size;
        const void* address;
        const char* file;
        int line;
        const char* tag;
    };

    Record* first = nullptr;                    // in the order they were added
    Record* last = nullptr;
};

} // namespace VRDX

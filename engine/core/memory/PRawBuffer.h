#pragma once

#include <cstdint>

namespace VRDX {

// One line of an allocation summary: the live blocks taken at one source location with one tag.
struct PAllocationSummaryRow {
    const char* file;
    int line;
    const char* tag;                            // null when the blocks carry none
    uint32_t count;
    uint64_t bytes;
};

/*
===============================================================================

    PRawBuffer

    The rows of an allocation summary, on the runtime library's heap so that
    building a report does not disturb the engine heap it describes. Grows
    one row at a time; the destructor frees the rows.

===============================================================================
*/
class PRawBuffer {
public:
    PRawBuffer() = default;
    ~PRawBuffer();
    PRawBuffer(const PRawBuffer&) = delete;
    PRawBuffer& operator=(const PRawBuffer&) = delete;

    bool append(const PAllocationSummaryRow& row);  // false when the rows cannot grow
    void clear();                               // frees the rows

    PAllocationSummaryRow* rows = nullptr;
    uint32_t rowCount = 0;
};

} // namespace VRDX

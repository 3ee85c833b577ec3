/*
 * Keeps the rows in one block sized exactly to rowCount; append may move it, so pointers to rows
 * last only until the next append.
 */
#include "engine/core/memory/PRawBuffer.h"

#include <cstdlib>

namespace VRDX {

PRawBuffer::~PRawBuffer() {
    clear();
}

bool PRawBuffer::append(const PAllocationSummaryRow& row) {
    PAllocationSummaryRow* grown =
        (PAllocationSummaryRow*)std::realloc(rows, sizeof(PAllocationSummaryRow) * (rowCount + 1));
    // A failed realloc leaves the old block, so the rows so far stay valid.
    if (grown == nullptr) {
        return false;
    }
    rows = grown;
    rows[rowCount++] = row;
    return true;
}

void PRawBuffer::clear() {
    std::free(rows);
    rows = nullptr;
    rowCount = 0;
}

} // namespace VRDX

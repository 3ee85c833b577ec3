/*
 * Keeps a singly linked list of block records in the order they were added and prints two kinds of
 * report from it. addRecord appends at the tail and removeRecord unlinks by address. printReport
 * has buildSummary fold the records into rows, sorts those rows and prints them, leaving the list
 * untouched. reportLeaks walks the records directly and reads the start of each block, so a
 * recorded block must still be readable when it runs.
 */
#include "engine/core/memory/PAllocationTracker.h"

#include <algorithm>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

// Only A to Z are folded, so other bytes must match exactly. Both strings must be non-null:
// addRecord refuses a null file, and sameTag handles null tags first.
static bool equalsIgnoringCase(const char* a, const char* b) {
    for (;; a++, b++) {
        unsigned char ca = (unsigned char)*a;
        unsigned char cb = (unsigned char)*b;
        if (ca >= 'A' && ca <= 'Z') {
            ca += 'a' - 'A';
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb += 'a' - 'A';
        }
        if (ca != cb) {
            return false;
        }
        if (ca == 0) {
            return true;
        }
    }
}

// A null tag matches only another null tag; null and "" count as different tags.
static bool sameTag(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return equalsIgnoringCase(a, b);
}

static bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

PAllocationTracker::~PAllocationTracker() {
    // Only the records are destroyed, not the blocks they describe. The next pointer is read
    // before its record goes.
    while (first != nullptr) {
        Record* record = first;
        first = record->next;
        PMemory::destroy(record);
    }
}

PResult PAllocationTracker::addRecord(const void* address, size_t size, const char* file, int line,
                                      const char* tag) {
    if (file == nullptr) {
        return PE_NULL_POINTER;
    }
    // A failed allocation returns before the list is touched. An address already in the list is
    // not refused and gets a second record.
    Record* record = PMemory::create<Record>(Record{nullptr, size, address, file, line, tag});
    if (record == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    (last != nullptr ? last->next : first) = record;
    last = record;
    return PE_NO_ERROR;
}

// The search is linear from the oldest record and stops at the first match, so an address recorded
// twice needs two calls.
bool PAllocationTracker::removeRecord(const void* address) {
    Record* previous = nullptr;
    for (Record* record = first; record != nullptr; previous = record, record = record->next) {
        if (record->address == address) {
            (previous != nullptr ? previous->next : first) = record->next;
            // Removing the tail moves last back to its predecessor, or to null when the list
            // becomes empty, which makes the next addRecord set first again.
            if (last == record) {
                last = previous;
            }
            PMemory::destroy(record);
            return true;
        }
    }
    return false;
}

PResult PAllocationTracker::buildSummary(PRawBuffer& rows) const {
    rows.clear();
    for (const Record* record = first; record != nullptr; record = record->next) {
        PAllocationSummaryRow* row = nullptr;
        for (uint32_t i = 0; i < rows.rowCount && row == nullptr; i++) {
            PAllocationSummaryRow& candidate = rows.rows[i];
            if (candidate.line == record->line && equalsIgnoringCase(candidate.file, record->file) &&
                sameTag(candidate.tag, record->tag)) {
                row = &candidate;
            }
        }
        if (row == nullptr) {
            if (!rows.append({record->file, record->line, record->tag, 0, 0})) {
                return PE_OUT_OF_MEMORY;
            }
            row = &rows.rows[rows.rowCount - 1];
        }
        row->count++;
        row->bytes += record->size;
    }
    return PE_NO_ERROR;
}

PResult PAllocationTracker::printReport(int order) const {
    PRawBuffer summary;
    PResult result = buildSummary(summary);
    if (result != PE_NO_ERROR) {
        return result;
    }
    PAllocationSummaryRow* begin = summary.rows;
    PAllocationSummaryRow* end = summary.rows + summary.rowCount;
    typedef const PAllocationSummaryRow& Row;
    // The sorts are stable, so rows with equal bytes or counts stay in order of first appearance.
    switch (order) {
    case ORDER_BYTES_ASCENDING:
        std::stable_sort(begin, end, [](Row a, Row b) { return a.bytes < b.bytes; });
        break;
    case ORDER_BYTES_DESCENDING:
        std::stable_sort(begin, end, [](Row a, Row b) { return a.bytes > b.bytes; });
        break;
    case ORDER_COUNT_ASCENDING:
        std::stable_sort(begin, end, [](Row a, Row b) { return a.count < b.count; });
        break;
    case ORDER_COUNT_DESCENDING:
        std::stable_sort(begin, end, [](Row a, Row b) { return a.count > b.count; });
        break;
    default:
        break;
    }

    unsigned long long totalBytes = 0;
    unsigned totalCount = 0;
    for (const PAllocationSummaryRow* row = begin; row != end; row++) {
        if (row->tag != nullptr) {
            printf("%s (%d) - %llu bytes in %u allocations (%s)\n", row->file, row->line,
                   (unsigned long long)row->bytes, row->count, row->tag);
        } else {
            printf("%s (%d) - %llu bytes in %u allocations\n", row->file, row->line,
                   (unsigned long long)row->bytes, row->count);
        }
        totalBytes += row->bytes;
        totalCount += row->count;
    }
    printf("Total %llu bytes in %u allocations\n", totalBytes, totalCount);
    return PE_NO_ERROR;
}

void PAllocationTracker::reportLeaks() const {
    unsigned long long total = 0;
    for (const Record* record = first; record != nullptr; record = record->next) {
        printf("%s(%d) : %zu bytes unfreed at %p\n", record->file, record->line, record->size,
               record->address);
        // Only the block's own bytes are read: a block shorter than 8 bytes shows zeros after its end.
        unsigned char bytes[8] = {};
        if (record->address != nullptr) {
            // The copy is capped at 8 bytes; a 3-byte block fills bytes 0 to 2.
            std::memcpy(bytes, record->address, umin(record->size, sizeof(bytes)));
        }
        char letters[8];
        for (int i = 0; i < 8; i++) {
            // Anything but an ASCII letter prints as a space, which keeps control bytes out of the
            // output; the hex values beside it show them.
            letters[i] = isLetter(bytes[i]) ? (char)bytes[i] : ' ';
        }
        printf("<%c%c%c%c%c%c%c%c> <0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x>\n", letters[0], letters[1],
               letters[2], letters[3], letters[4], letters[5], letters[6], letters[7], bytes[0], bytes[1],
               bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
        total += record->size;
    }
    // The total counts bytes, not records, so a list holding only zero-size records prints its
    // lines without a total.
    if (total != 0) {
        printf("TOTAL UNFREED MEMORY: %llu bytes\n", total);
    }
}

} // namespace VRDX

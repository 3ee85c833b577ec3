/*
 * Turns the raw bytes of a grid data file into typed cell and point records without copying or
 * changing them. Check walks the header, cell table, cell names and both point tables, and stops
 * at the first problem with a text and a byte position. Read keeps pointers into the caller's
 * buffer only after Check finds no problem. The getters rely on that pass: they test indexes but
 * not offsets, so the buffer must stay alive and unchanged meanwhile.
 */
#include "game/core/level/cGridImage.h"

#include <cstring>

#include "engine/core/base/PPrint.h"

namespace {

// Checks that a table of count records of recordSize bytes at offset lies inside size bytes, 4-aligned.
const char* CheckTable(uint32_t offset, int64_t count, size_t recordSize, size_t size) {
    if ((offset & 3) != 0) {
        return "a misaligned table";
    }
    // The offset is compared first so that size - offset cannot wrap below zero, and the product
    // is taken in 64 bits. Six 24-byte cells at offset 44 need 144 bytes, so size must be at least
    // 188.
    if (offset > size || (uint64_t)count * recordSize > size - offset) {
        return "a table past the end";
    }
    return nullptr;
}

} // namespace

cGridImage::cProblem cGridImage::Check(const void* bytes, size_t size) {
    if (bytes == nullptr) {
        return {"no bytes", 0};
    }
    if (((uintptr_t)bytes & 3) != 0) {
        return {"bytes that are not 4-aligned in memory", 0};
    }
    if (size > MAX_SIZE) {
        return {"more bytes than grid data may have", MAX_SIZE};
    }
    if (size < sizeof(cGridHeader)) {
        return {"fewer bytes than the header", size};
    }
    const uint8_t* base = (const uint8_t*)bytes;
    cGridHeader header;
    std::memcpy(&header, base, sizeof(header));
    if (header.rows <= 0) {
        return {"rows of 0 or less", 4};
    }
    if (header.columns <= 0) {
        return {"columns of 0 or less", 8};
    }
    // Widened before multiplying, since two large 32-bit values would overflow. Once past this
    // limit, GetCellCount can multiply in 32 bits.
    const int64_t cells = (int64_t)header.rows * header.columns;
    if (cells > MAX_CELLS) {
        return {"more than 1,024 cells", 4};
    }
    if (header.cellOffset != 0) {
        if (const char* what = CheckTable(header.cellOffset, cells, sizeof(cGridCell), size)) {
            return {what, header.cellOffset};
        }
        for (int64_t i = 0; i < cells; ++i) {
            const uint64_t at = header.cellOffset + (uint64_t)i * sizeof(cGridCell);
            uint32_t nameOffset;
            std::memcpy(&nameOffset, base + at + offsetof(cGridCell, nameOffset), sizeof(nameOffset));
            if (nameOffset == 0) {
                continue;
            }
            // Offsets wrap round as 32-bit numbers, so a name may also lie before its cell.
            const uint32_t name = (uint32_t)(at + nameOffset);
            // With a cell at byte 240 and a name offset of 0xFFFFFF9C, the sum wraps to 140, a
            // name 100 bytes before the cell.
            if (name >= size) {
                return {"a cell name past the end", at};
            }
            if (std::memchr(base + name, 0, size - name) == nullptr) {
                return {"a cell name without its terminating zero", name};
            }
        }
    }
    const int32_t counts[2] = {header.pointCount1, header.pointCount2};
    const uint32_t offsets[2] = {header.pointOffset1, header.pointOffset2};
    for (int table = 0; table < 2; ++table) {
        // Header positions of the two counts; each table's offset field lies 4 bytes after its
        // count.
        const uint64_t countAt = table == 0 ? 28 : 36;
        if (counts[table] < 0 || counts[table] > MAX_POINTS) {
            return {"a point count outside 0 to 100", countAt};
        }
        if (counts[table] == 0) {
            continue;
        }
        if (offsets[table] == 0) {
            return {"a point table without an offset", countAt + 4};
        }
        if (const char* what = CheckTable(offsets[table], counts[table], sizeof(cGridPoint), size)) {
            return {what, offsets[table]};
        }
    }
    return {};
}

bool cGridImage::Read(const void* bytes, size_t size, const char* name) {
    const cProblem problem = Check(bytes, size);
    if (problem.what != nullptr) {
        // A refused file also drops the grid taken before it, so no getter still points into an
        // earlier buffer.
        Clear();
        VRDX::printf("Grid data %s%s%s(%zu bytes): %s at byte %llu; the level has no grid\n",
                     name != nullptr ? "\"" : "", name != nullptr ? name : "", name != nullptr ? "\" " : "",
                     size, problem.what, (unsigned long long)problem.at);
        return false;
    }
    const uint8_t* base = (const uint8_t*)bytes;
    cGridHeader header;
    std::memcpy(&header, base, sizeof(header));
    mpBytes = base;
    mSize = size;
    mRows = header.rows;
    mColumns = header.columns;
    mpCells = header.cellOffset != 0 ? reinterpret_cast<const cGridCell*>(base + header.cellOffset) : nullptr;
    mPointCounts[0] = header.pointCount1;
    mPointCounts[1] = header.pointCount2;
    mpPoints[0] =
        header.pointCount1 > 0 ? reinterpret_cast<const cGridPoint*>(base + header.pointOffset1) : nullptr;
    mpPoints[1] =
        header.pointCount2 > 0 ? reinterpret_cast<const cGridPoint*>(base + header.pointOffset2) : nullptr;
    return true;
}

void cGridImage::Clear() {
    *this = cGridImage();
}

const cGridCell* cGridImage::GetCell(int32_t i) const {
    if (mpCells == nullptr || i < 0 || i >= GetCellCount()) {
        return nullptr;
    }
    return &mpCells[i];
}

const cGridCell* cGridImage::GetCellAt(int32_t column, int32_t row) const {
    // Both coordinates are tested here because GetCell sees only the combined index: with 10
    // columns, column 10 of row 0 would give index 10, which is column 0 of row 1.
    if (column < 0 || column >= mColumns || row < 0 || row >= mRows) {
        return nullptr;
    }
    return GetCell(row * mColumns + column);
}

const char* cGridImage::GetCellName(int32_t i) const {
    const cGridCell* cell = GetCell(i);
    if (cell == nullptr || cell->nameOffset == 0) {
        return nullptr;
    }
    // Repeats the 32-bit sum made in Check, so the pointer lands on the same name whose terminator
    // was found there.
    const uint32_t at = (uint32_t)((const uint8_t*)cell - mpBytes);
    return (const char*)mpBytes + (uint32_t)(at + cell->nameOffset);
}

int32_t cGridImage::GetPointCount(int table) const {
    return table == 0 || table == 1 ? mPointCounts[table] : 0;
}

const cGridPoint* cGridImage::GetPoint(int table, int32_t i) const {
    // GetPointCount gives 0 for a table other than 0 or 1, so this test also keeps mpPoints from
    // being indexed with a bad table number.
    if (i < 0 || i >= GetPointCount(table)) {
        return nullptr;
    }
    return &mpPoints[table][i];
}

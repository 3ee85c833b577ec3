#include "platform/online/POnlineBoard.h"

#include <algorithm>
#include <charconv>

namespace VRDX {

bool POnlineBoard::precedes(const Row& a, const Row& b) {
    return a.score > b.score || (a.score == b.score && a.order < b.order);
}

static uint64_t hashName(const char* text, size_t length) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < length; i++) {
        hash = (hash ^ (uint8_t)text[i]) * 1099511628211ull;
    }
    return hash;
}

bool POnlineBoard::read(const char* text, size_t size, POnlineText::Fault* fault) {
    std::vector<Row> rows;
    std::string names;
    rows.reserve(size / 16);
    names.reserve(size / 2);
    // Open addressing over the rows read so far, to find a user named twice: slot = row index + 1.
    std::vector<uint32_t> slots(64);
    std::vector<uint64_t> hashes;
    uint64_t highestOrder = 0;
    POnlineLineReader lines(text, size);
    POnlineLineReader::Field fields[3];
    while (lines.next(fields, 3)) {
        Row row;
        if (!POnlineText::isUserName(fields[0].text, fields[0].length)) {
            lines.fail("not a user name");
            break;
        }
        if (!POnlineText::parseInt32(fields[1].text, fields[1].length, &row.score)) {
            lines.fail("the score is not a 32-bit number");
            break;
        }
        if (!POnlineText::parseUint64(fields[2].text, fields[2].length, &row.order)) {
            lines.fail("the upload order is not an unsigned 64-bit number");
            break;
        }
        if (rows.size() * 2 >= slots.size()) {
            slots.assign(slots.size() * 2, 0);
            for (size_t i = 0; i < rows.size(); i++) {
                size_t at = hashes[i] & (slots.size() - 1);
                while (slots[at] != 0) {
                    at = (at + 1) & (slots.size() - 1);
                }
                slots[at] = (uint32_t)(i + 1);
            }
        }
        const uint64_t hash = hashName(fields[0].text, fields[0].length);
        size_t at = hash & (slots.size() - 1);
        bool twice = false;
        while (slots[at] != 0) {
            const Row& other = rows[slots[at] - 1];
            if (hashes[slots[at] - 1] == hash && other.nameLength == fields[0].length &&
                names.compare(other.nameAt, other.nameLength, fields[0].text, fields[0].length) == 0) {
                twice = true;
                break;
            }
            at = (at + 1) & (slots.size() - 1);
        }
        if (twice) {
            lines.fail("a user named twice");
            break;
        }
        slots[at] = (uint32_t)(rows.size() + 1);
        hashes.push_back(hash);
        row.nameAt = (uint32_t)names.size();
        row.nameLength = (uint32_t)fields[0].length;
        names.append(fields[0].text, fields[0].length);
        highestOrder = std::max(highestOrder, row.order);
        rows.push_back(row);
    }
    if (lines.failed()) {
        *fault = lines.fault();
        return false;
    }
    // The store writes rows in rank order; a file from elsewhere may not be.
    if (!std::is_sorted(rows.begin(), rows.end(), precedes)) {
        std::stable_sort(rows.begin(), rows.end(), precedes);
    }
    mRows = std::move(rows);
    mNames = std::move(names);
    mNextOrder = highestOrder == UINT64_MAX ? UINT64_MAX : highestOrder + 1;
    return true;
}

std::string POnlineBoard::write() const {
    std::string text;
    text.reserve(mRows.size() * 32);
    char number[24];
    for (const Row& row : mRows) {
        text.append(mNames, row.nameAt, row.nameLength);
        text += '\t';
        text.append(number, std::to_chars(number, number + sizeof(number), row.score).ptr);
        text += '\t';
        text.append(number, std::to_chars(number, number + sizeof(number), row.order).ptr);
        text += '\n';
    }
    return text;
}

long POnlineBoard::findUser(std::string_view name) const {
    for (size_t i = 0; i < mRows.size(); i++) {
        if (getName(mRows[i]) == name) {
            return (long)i;
        }
    }
    return -1;
}

size_t POnlineBoard::insertionPoint(int32_t score) const {
    // Behind every row of the same or a higher score: the new row has the latest upload order.
    return (size_t)(std::partition_point(mRows.begin(), mRows.end(), [score](const Row& row) { return row.score >= score; }) -
                    mRows.begin());
}

POnlineBoard::Upload POnlineBoard::upload(std::string_view name, int32_t score, bool keepBest) {
    Upload result;
    result.namesSize = mNames.size();
    result.nextOrder = mNextOrder;
    const long existing = findUser(name);
    if (existing >= 0) {
        result.hadRow = true;
        result.oldRow = mRows[(size_t)existing];
        result.previousRank = (int32_t)(existing + 1);
        if (keepBest && score <= result.oldRow.score) {
            result.newRank = result.previousRank;
            return result;
        }
        mRows.erase(mRows.begin() + existing);
    }
    Row row;
    if (result.hadRow) {
        row.nameAt = result.oldRow.nameAt;
        row.nameLength = result.oldRow.nameLength;
    } else {
        row.nameAt = (uint32_t)mNames.size();
        row.nameLength = (uint32_t)name.size();
        mNames.append(name);
    }
    row.score = score;
    row.order = mNextOrder;
    if (mNextOrder != UINT64_MAX) {
        mNextOrder++;
    }
    result.newIndex = insertionPoint(score);
    mRows.insert(mRows.begin() + (long)result.newIndex, row);
    result.changed = true;
    result.newRank = (int32_t)(result.newIndex + 1);
    return result;
}

void POnlineBoard::undo(const Upload& upload) {
    if (!upload.changed) {
        return;
    }
    mRows.erase(mRows.begin() + (long)upload.newIndex);
    if (upload.hadRow) {
        const auto at = std::lower_bound(mRows.begin(), mRows.end(), upload.oldRow, precedes);
        mRows.insert(at, upload.oldRow);
    }
    mNames.resize(upload.namesSize);
    mNextOrder = upload.nextOrder;
}

void POnlineBoard::globalRange(int64_t first, int64_t last, size_t* begin, size_t* end) const {
    const int64_t count = (int64_t)mRows.size();
    first = std::max<int64_t>(first, 1);
    last = std::min<int64_t>(last, count);
    if (first > last) {
        *begin = *end = 0;
        return;
    }
    *begin = (size_t)(first - 1);
    *end = (size_t)last;
}

void POnlineBoard::aroundUser(std::string_view name, int64_t before, int64_t after, size_t* begin, size_t* end) const {
    const long row = findUser(name);
    if (row < 0) {
        *begin = *end = 0;
        return;
    }
    globalRange(row + 1 + before, row + 1 + after, begin, end);
}

} // namespace VRDX

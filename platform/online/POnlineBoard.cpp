#include "platform/online/POnlineBoard.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_set>

namespace VRDX {

bool POnlineBoard::precedes(const Row& a, const Row& b) {
    return a.score > b.score || (a.score == b.score && a.order < b.order);
}

// A hash of a name from its first and last eight bytes and its length: names that differ anywhere in their
// first or last eight bytes hash apart, at the same cost for every name (and every candidate is compared by
// name afterwards). Names are at most 64 bytes.
static uint64_t hashName(const char* text, size_t length) {
    uint64_t head = 0;
    uint64_t tail = 0;
    if (length >= 8) {
        memcpy(&head, text, 8);
        memcpy(&tail, text + length - 8, 8);
    } else {
        for (size_t i = 0; i < length; i++) {
            head |= (uint64_t)(uint8_t)text[i] << (8 * i);
        }
    }
    uint64_t hash = head * 0x9E3779B97F4A7C15ull ^ (tail + length) * 0xC2B2AE3D27D4EB4Full;
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 32);
}

namespace {

struct UserBytes {
    bool accepted[256] = {};
    UserBytes() {
        for (int c = 0; c < 256; c++) {
            const char text = (char)c;
            accepted[c] = POnlineText::isUserName(&text, 1);
        }
    }
};

const UserBytes USER_BYTES;

// Reads a row line in the store's own form, "name\tscore\torder\n" with plain numbers, and moves the
// cursor past it; false, with the cursor where it was, for a line of any other form (comments, blank lines,
// "\r\n", faults), which the line reader then judges. Boards are large; this keeps their reading to one
// pass over the bytes. The text must end with a zero byte (a std::string's does): no loop passes it, so
// none needs to look for the end.
bool readPlainRow(const char** cursor, POnlineLineReader::Field* name, uint64_t* hash, int32_t* score,
                  uint64_t* order) {
    const char* at = *cursor;
    const char* nameStart = at;
    while (USER_BYTES.accepted[(uint8_t)*at]) {
        at++;
    }
    const size_t nameLength = (size_t)(at - nameStart);
    if (nameLength == 0 || nameLength > POnlineText::MAX_USER_NAME || *at != '\t') {
        return false;
    }
    at++;
    const bool negative = *at == '-';
    at += negative ? 1 : 0;
    const char* digits = at;
    uint64_t magnitude = 0;
    while ((unsigned)(*at - '0') < 10u) {
        magnitude = magnitude * 10 + (uint64_t)(*at - '0');   // wraps only past 19 digits, refused below
        at++;
    }
    if (at == digits || at - digits > 10 || *at != '\t' ||
        magnitude > (uint64_t)INT32_MAX + (negative ? 1 : 0)) {
        return false;
    }
    at++;
    digits = at;
    uint64_t value = 0;
    while ((unsigned)(*at - '0') < 10u) {
        value = value * 10 + (uint64_t)(*at - '0');
        at++;
    }
    // Twenty digits may overflow: the line reader's exact parse judges those.
    if (at == digits || at - digits > 19 || *at != '\n') {
        return false;
    }
    *name = {nameStart, nameLength};
    *hash = hashName(nameStart, nameLength);
    *score = negative ? (int32_t)(0 - magnitude) : (int32_t)magnitude;
    *order = value;
    *cursor = at + 1;
    return true;
}

} // namespace

bool POnlineBoard::read(std::string file, POnlineText::Fault* fault) {
    // The file's text stays as the block of names: a row's name is where it stands in its line.
    const char* text = file.data();
    const size_t size = file.size();
    const char* at = text;
    const char* end = text + size;
    std::vector<Row> rows;
    rows.reserve(size / 16);
    // A user named twice, in two passes that stay within small memory: here each name's hash marks a bit of
    // a map of a bit for every two bytes of the file, and a bit found marked already marks the same bit of a
    // second map; afterwards only the rows on such bits are compared by name.
    size_t bitCount = 1024;
    while (bitCount < size / 2) {
        bitCount *= 2;
    }
    std::vector<uint64_t> seen(bitCount / 64, 0);
    std::vector<uint64_t> again(bitCount / 64, 0);
    bool collided = false;
    uint64_t highestOrder = 0;
    int line = 0;
    while (at < end) {
        POnlineLineReader::Field name;
        uint64_t hash;
        Row row;
        if (readPlainRow(&at, &name, &hash, &row.score, &row.order)) {
            line++;
        } else {
            POnlineLineReader lines(at, (size_t)(end - at), line);
            POnlineLineReader::Field fields[3];
            if (!lines.next(fields, 3)) {
                if (lines.failed()) {
                    *fault = lines.fault();
                    return false;
                }
                break;                          // only blank and comment lines were left
            }
            line = lines.line();
            at = lines.position();
            const char* reason = nullptr;
            if (!POnlineText::isUserName(fields[0].text, fields[0].length)) {
                reason = "not a user name";
            } else if (!POnlineText::parseInt32(fields[1].text, fields[1].length, &row.score)) {
                reason = "the score is not a 32-bit number";
            } else if (!POnlineText::parseUint64(fields[2].text, fields[2].length, &row.order)) {
                reason = "the upload order is not an unsigned 64-bit number";
            }
            if (reason != nullptr) {
                fault->line = line;
                fault->reason = reason;
                return false;
            }
            name = fields[0];
            hash = hashName(name.text, name.length);
        }
        const uint32_t bit = (uint32_t)(hash & (bitCount - 1));
        const uint64_t mask = 1ull << (bit & 63);
        if ((seen[bit >> 6] & mask) != 0) {
            again[bit >> 6] |= mask;
            collided = true;
        }
        seen[bit >> 6] |= mask;
        row.nameAt = (uint32_t)(name.text - text);
        row.nameLength = (uint32_t)name.length;
        highestOrder = std::max(highestOrder, row.order);
        rows.push_back(row);
    }
    if (collided) {
        std::unordered_set<std::string_view> named;
        named.reserve(rows.size() / 8);
        for (size_t i = 0; i < rows.size(); i++) {
            const char* rowName = text + rows[i].nameAt;
            const uint32_t bit = (uint32_t)(hashName(rowName, rows[i].nameLength) & (bitCount - 1));
            if ((again[bit >> 6] & (1ull << (bit & 63))) != 0 &&
                !named.insert(std::string_view(rowName, rows[i].nameLength)).second) {
                fault->line = 1 + (int)std::count(text, text + rows[i].nameAt, '\n');
                fault->reason = "a user named twice";
                return false;
            }
        }
    }
    // The store writes rows in rank order; a file from elsewhere may not be.
    if (!std::is_sorted(rows.begin(), rows.end(), precedes)) {
        std::stable_sort(rows.begin(), rows.end(), precedes);
    }
    mRows = std::move(rows);
    mNames = std::move(file);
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
    return (size_t)(std::partition_point(mRows.begin(), mRows.end(),
                                         [score](const Row& row) { return row.score >= score; }) -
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

void POnlineBoard::aroundUser(std::string_view name, int64_t before, int64_t after, size_t* begin,
                              size_t* end) const {
    const long row = findUser(name);
    if (row < 0) {
        *begin = *end = 0;
        return;
    }
    globalRange(row + 1 + before, row + 1 + after, begin, end);
}

} // namespace VRDX

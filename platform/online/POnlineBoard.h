#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/online/POnlineText.h"

namespace VRDX {

/*
===============================================================================

    POnlineBoard

    The rows of one leaderboard, higher scores first: row i holds rank
    i + 1. Scores that tie rank by their upload order, the earlier upload
    first. Every user has at most one row.

    The file (leaderboards/<board>.tsv) is one line per row: user, score
    (a 32-bit signed number) and upload order (an unsigned 64-bit number
    that grows with every upload). The store writes its files in rank
    order; a file in another order is sorted when read. A user named
    twice is a fault of the file.

    Uploads: a keep-best upload changes the row only when the new score
    is higher; a forced one always. A changed row takes the next upload
    order. undo takes back the last upload when its file could not be
    written.

        POnlineBoard board;
        if (!board.read(text, size, &fault)) { ... }
        POnlineBoard::Upload upload = board.upload("ana", 1200, true);
        size_t begin, end;
        board.globalRange(1, 10, &begin, &end);     // the rows of ranks 1..10

    The text read stays as the block of names (names of later uploads are
    added at its end), so a board of 100,000 rows reads in one pass and
    two allocations.

===============================================================================
*/
class POnlineBoard {
public:
    struct Row {
        uint32_t nameAt;
        uint32_t nameLength;
        int32_t score;
        uint64_t order;
    };

    struct Upload {
        bool changed = false;
        int32_t newRank = 0;                    // 1-based; 0 when the user has no row
        int32_t previousRank = 0;
        // What undo needs.
        bool hadRow = false;
        Row oldRow{};
        size_t newIndex = 0;
        size_t namesSize = 0;
        uint64_t nextOrder = 0;
    };

    // Replaces the rows with those of the file's text; on a fault the board keeps what it held.
    bool read(std::string file, POnlineText::Fault* fault);
    std::string write() const;

    size_t getCount() const { return mRows.size(); }
    const Row& getRow(size_t index) const { return mRows[index]; }
    std::string_view getName(const Row& row) const {
        return std::string_view(mNames.data() + row.nameAt, row.nameLength);
    }
    // The row index of the user, or -1.
    long findUser(std::string_view name) const;

    // name must be a user name (POnlineText::isUserName).
    Upload upload(std::string_view name, int32_t score, bool keepBest);
    void undo(const Upload& upload);

    // Row indexes [begin, end) of ranks first..last (1-based, inclusive), cut to the rows there are.
    void globalRange(int64_t first, int64_t last, size_t* begin, size_t* end) const;
    // Ranks from the user's rank + before to the user's rank + after, cut to the rows there are;
    // nothing when the user has no row.
    void aroundUser(std::string_view name, int64_t before, int64_t after, size_t* begin, size_t* end) const;

private:
    static bool precedes(const Row& a, const Row& b);
    size_t insertionPoint(int32_t score) const;

    std::vector<Row> mRows;
    std::string mNames;
    uint64_t mNextOrder = 1;
};

} // namespace VRDX

/*
 * Hand-made records with invented files, lines and sizes are put into a PAllocationTracker, and
 * its summary rows or printed text are compared with exact expected values. Two tests share a
 * fixture of ten records that fall into four groups; the others fill a tracker of their own.
 * Printed text is read through a PrintCapture, which has to exist before the report is called. The
 * expected strings therefore fix the output format down to spaces and newlines, and a change of
 * wording in the tracker has to be made here too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/memory/PAllocationTracker.h"
#include "testing/PrintCapture.h"

using namespace VRDX;
using VRDX::Testing::PrintCapture;

namespace {

// Four groups: file names and tags match without regard to case, a tag makes a group of its own.
class PAllocationTrackerReport : public ::testing::Test {
protected:
    void SetUp() override {
        // Supplies ten distinct addresses to record. The recorded sizes, up to 400, are
        // independent of the 8 real bytes, as the summaries only add them up.
        static char blocks[10][8];
        const struct {
            const char* file;
            int line;
            const char* tag;
            size_t size;
        } records[] = {
            {"engine/a.cpp", 10, nullptr, 100}, {"engine/b.cpp", 7, nullptr, 400},
            {"Engine/A.cpp", 10, nullptr, 50},  {"engine/a.cpp", 10, "Mesh", 30},
            {"engine/a.cpp", 11, nullptr, 8},   {"engine/a.CPP", 10, nullptr, 25},
            {"engine/a.cpp", 10, "MESH", 20},   {"engine/a.cpp", 11, nullptr, 8},
            {"engine/a.cpp", 11, nullptr, 8},   {"engine/a.cpp", 11, nullptr, 8},
        };
        int i = 0;
        for (const auto& r : records) {
            // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a partly
            // filled tracker.
            ASSERT_EQ(tracker.addRecord(blocks[i++], r.size, r.file, r.line, r.tag), PE_NO_ERROR);
        }
    }

    PAllocationTracker tracker;
};

// A row shows the spelling its group was first recorded with: "engine/a.cpp" although
// "Engine/A.cpp" joined later, and "Mesh" rather than "MESH".
const char* const ROW_A10 = "engine/a.cpp (10) - 175 bytes in 3 allocations\n";
const char* const ROW_B7 = "engine/b.cpp (7) - 400 bytes in 1 allocations\n";
const char* const ROW_MESH = "engine/a.cpp (10) - 50 bytes in 2 allocations (Mesh)\n";
const char* const ROW_A11 = "engine/a.cpp (11) - 32 bytes in 4 allocations\n";
const char* const TOTAL = "Total 657 bytes in 10 allocations\n";

std::string joinLines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
    }
    return text;
}

// The text of %p differs between C libraries, above all for null, so expected lines are built with
// the same conversion instead of a literal address.
std::string pointerText(const void* address) {
    char text[64];
    std::snprintf(text, sizeof(text), "%p", address);
    return text;
}

} // namespace

TEST_F(PAllocationTrackerReport, SummaryGroupsByLocationAndTag) {
    PRawBuffer rows;
    ASSERT_EQ(tracker.buildSummary(rows), PE_NO_ERROR);
    ASSERT_EQ(rows.rowCount, 4u);
    EXPECT_STREQ(rows.rows[0].file, "engine/a.cpp");
    EXPECT_EQ(rows.rows[0].count, 3u);
    EXPECT_EQ(rows.rows[0].bytes, 175u);
    EXPECT_STREQ(rows.rows[2].tag, "Mesh");
    EXPECT_EQ(rows.rows[2].count, 2u);
    // Building again starts from nothing.
    ASSERT_EQ(tracker.buildSummary(rows), PE_NO_ERROR);
    EXPECT_EQ(rows.rowCount, 4u);
}

// The groups differ in both bytes (32, 50, 175, 400) and count (4, 2, 3, 1), so no order depends
// on how ties are broken, and the four sorted results all differ. Order values that name no
// sorting, here 0 and 9, leave the rows in order of first appearance.
TEST_F(PAllocationTrackerReport, PrintReportInEachOrder) {
    const struct {
        int order;
        std::string text;
    } cases[] = {
        {PAllocationTracker::ORDER_BYTES_ASCENDING, joinLines({ROW_A11, ROW_MESH, ROW_A10, ROW_B7, TOTAL})},
        {PAllocationTracker::ORDER_BYTES_DESCENDING, joinLines({ROW_B7, ROW_A10, ROW_MESH, ROW_A11, TOTAL})},
        {PAllocationTracker::ORDER_COUNT_ASCENDING, joinLines({ROW_B7, ROW_MESH, ROW_A10, ROW_A11, TOTAL})},
        {PAllocationTracker::ORDER_COUNT_DESCENDING, joinLines({ROW_A11, ROW_A10, ROW_MESH, ROW_B7, TOTAL})},
        {0, joinLines({ROW_A10, ROW_B7, ROW_MESH, ROW_A11, TOTAL})},
        {9, joinLines({ROW_A10, ROW_B7, ROW_MESH, ROW_A11, TOTAL})},
    };
    for (const auto& c : cases) {
        PrintCapture capture;
        EXPECT_EQ(tracker.printReport(c.order), PE_NO_ERROR);
        EXPECT_EQ(capture.output, c.text) << "order " << c.order;
    }
}

// Takes the last and then the first of three records away, so that only b is left from the middle,
// and records c anew with another size and a tag. The total must be 4 + 8 = 12 bytes, with nothing
// remembered of the removed records.
TEST(PAllocationTracker, RemovedRecordsLeaveTheReports) {
    PAllocationTracker tracker;
    int a = 0, b = 0, c = 0;
    ASSERT_EQ(tracker.addRecord(&a, 4, "x.cpp", 1, nullptr), PE_NO_ERROR);
    ASSERT_EQ(tracker.addRecord(&b, 4, "x.cpp", 1, nullptr), PE_NO_ERROR);
    ASSERT_EQ(tracker.addRecord(&c, 4, "y.cpp", 2, nullptr), PE_NO_ERROR);
    EXPECT_TRUE(tracker.removeRecord(&c));      // the last one
    EXPECT_TRUE(tracker.removeRecord(&a));      // the first one
    // An address that is no longer recorded gives false and leaves the other records alone.
    EXPECT_FALSE(tracker.removeRecord(&a));
    ASSERT_EQ(tracker.addRecord(&c, 8, "y.cpp", 2, "tag"), PE_NO_ERROR);
    PrintCapture capture;
    (void)tracker.printReport(0);
    EXPECT_EQ(capture.output, "x.cpp (1) - 4 bytes in 1 allocations\n"
                              "y.cpp (2) - 8 bytes in 1 allocations (tag)\n"
                              "Total 12 bytes in 2 allocations\n");
    // A file name is required, whereas the tag may be null, as in the calls above.
    EXPECT_EQ(tracker.addRecord(&a, 4, nullptr, 1, nullptr), PE_NULL_POINTER);
}

// Without records the leak report prints nothing, while printReport still prints its total line.
// One capture collects both calls, so the first check has to come before the second call.
TEST(PAllocationTracker, EmptyReports) {
    PAllocationTracker tracker;
    PrintCapture capture;
    tracker.reportLeaks();
    EXPECT_EQ(capture.output, "");
    (void)tracker.printReport(PAllocationTracker::ORDER_BYTES_DESCENDING);
    EXPECT_EQ(capture.output, "Total 0 bytes in 0 allocations\n");
}

// A leak takes two lines: its location with size and address, then its first eight bytes as text
// and as hex. In the text part the digits of "Zombie42" appear as spaces, while the hex part still
// shows them as 0x34 and 0x32. The last line adds up 16 + 3 = 19 bytes.
TEST(PAllocationTracker, ReportLeaksShowsEachBlockAndItsFirstBytes) {
    static char zombie[16] = "Zombie42 rest";
    // A 3-byte block: only its own bytes are read, the rest show as zeros.
    unsigned char* shortBlock = (unsigned char*)std::malloc(3);
    // One letter, a zero and a byte outside ASCII: only the letter appears in the text part, and
    // the zero is printed as 0x0, without padding.
    shortBlock[0] = 'a';
    shortBlock[1] = 0;
    shortBlock[2] = 0xff;
    PAllocationTracker tracker;
    ASSERT_EQ(tracker.addRecord(zombie, 16, "leak.cpp", 12, nullptr), PE_NO_ERROR);
    ASSERT_EQ(tracker.addRecord(shortBlock, 3, "src/Other.cpp", 345, "tagged"), PE_NO_ERROR);
    PrintCapture capture;
    tracker.reportLeaks();
    std::string expected = "leak.cpp(12) : 16 bytes unfreed at " + pointerText(zombie) + "\n" +
                           "<Zombie  > <0x5a 0x6f 0x6d 0x62 0x69 0x65 0x34 0x32>\n" +
                           "src/Other.cpp(345) : 3 bytes unfreed at " + pointerText(shortBlock) + "\n" +
                           "<a       > <0x61 0x0 0xff 0x0 0x0 0x0 0x0 0x0>\n" +
                           "TOTAL UNFREED MEMORY: 19 bytes\n";
    EXPECT_EQ(capture.output, expected);
    // Freed only after the report, which reads the block's bytes through the recorded address.
    std::free(shortBlock);
}

// A null address with size 0 is accepted as a record. Its two lines are printed with zeros for the
// bytes, nothing being read from null, but the total line is left out because the sum is 0.
TEST(PAllocationTracker, NoTotalLineWhenNothingIsUnfreed) {
    PAllocationTracker tracker;
    ASSERT_EQ(tracker.addRecord(nullptr, 0, "empty.cpp", 3, nullptr), PE_NO_ERROR);
    PrintCapture capture;
    tracker.reportLeaks();
    EXPECT_EQ(capture.output, "empty.cpp(3) : 0 bytes unfreed at " + pointerText(nullptr) + "\n" +
                                  "<        > <0x0 0x0 0x0 0x0 0x0 0x0 0x0 0x0>\n");
}

// The 20000-character name alone exceeds the 16383 characters a line may have, so the numbers and
// the newline are cut off as well. The total, printed as a line of its own, therefore follows
// directly after the last 'f'.
TEST(PAllocationTracker, LongLinesAreCut) {
    std::string file(20000, 'f');
    PAllocationTracker tracker;
    int block = 0;
    ASSERT_EQ(tracker.addRecord(&block, 4, file.c_str(), 1, nullptr), PE_NO_ERROR);
    PrintCapture capture;
    (void)tracker.printReport(0);
    std::string line = (file + " (1) - 4 bytes in 1 allocations\n").substr(0, 16383);
    EXPECT_EQ(capture.output, line + "Total 4 bytes in 1 allocations\n");
}

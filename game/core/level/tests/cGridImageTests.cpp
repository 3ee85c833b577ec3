/*
 * Checks how a grid's bytes are validated and then read in place. SampleGrid builds one sound
 * file, and the tests either look things up in it through cGridImage or patch a copy first. Read
 * and the static Check have to agree on the reason for a refusal; a failed Read also prints one
 * line and leaves the empty grid, whatever the image held before. The patches use positions in the
 * header and in the cell records, so they change with the format.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/level/cGridImage.h"
#include "testing/PrintCapture.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::Tools::GridWriter;

namespace {

// A 6 x 4 grid with three named cells (two share a name) and a point in each table.
GridWriter SampleGrid() {
    GridWriter grid(6, 4);
    grid.cell(0, 0).walkable = false;
    grid.cell(1, 0).scene = "Levels/A/A_FLOOR.vrdx";
    grid.cell(2, 3).scene = "Levels/A/A_WALL.vrdx";
    // The same name as cell (1, 0): the writer stores it once and both cells point at it.
    grid.cell(5, 3).scene = "Levels/A/A_FLOOR.vrdx";
    grid.cell(4, 2).flammable = true;
    grid.cell(4, 2).burnTime = 6.0f;
    // The arguments are table, column and row, then a link for the last point. Table 2 gets no
    // point, to show a count of 0.
    grid.addPoint(0, 1, 1);
    grid.addPoint(0, 4, 1);
    grid.addPoint(1, 2, 2, 0);
    return grid;
}

// Bytes in a 16-aligned buffer, as the level's grid buffer holds them.
struct Aligned {
    // The vector is longer than the file and never empty, so even a file of no bytes has an
    // address; size keeps the true length that Read has to respect.
    explicit Aligned(const std::string& bytes) : words((bytes.size() + 15) / 4 + 4), size(bytes.size()) {
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    std::vector<uint32_t> words;
    size_t size;
};

// The type sets how many bytes are written, so the calls name it outright; at + sizeof(T) must
// stay inside the string.
template <typename T>
void Put(std::string& bytes, size_t at, T value) {
    std::memcpy(&bytes[at], &value, sizeof(value));
}

TEST(cGridImageTest, ReadsASoundGridAsItLies) {
    const GridWriter writer = SampleGrid();
    Aligned file(writer.bytes());
    cGridImage grid;
    VRDX::Testing::PrintCapture capture;
    ASSERT_TRUE(grid.Read(file.words.data(), file.size, "sample"));
    EXPECT_EQ(capture.output, "");
    EXPECT_FALSE(grid.IsEmpty());
    EXPECT_EQ(grid.GetColumns(), 6);
    EXPECT_EQ(grid.GetRows(), 4);
    EXPECT_EQ(grid.GetCellCount(), 24);
    ASSERT_NE(grid.GetCell(0), nullptr);
    EXPECT_EQ(grid.GetCell(0)->walkable, 0);
    EXPECT_EQ(grid.GetCellAt(4, 2)->flammable, 1);
    EXPECT_EQ(grid.GetCellAt(4, 2)->burnTime, 6.0f);
    EXPECT_EQ(grid.GetCell(-1), nullptr);
    EXPECT_EQ(grid.GetCell(24), nullptr);
    // Column 6 is refused though 0 * 6 + 6 is a valid cell index: without a check of the column
    // this would give the first cell of row 1.
    EXPECT_EQ(grid.GetCellAt(6, 0), nullptr);
    // Names count from their cell record, and one name serves both cells that share it.
    EXPECT_STREQ(grid.GetCellName(1), "Levels/A/A_FLOOR.vrdx");
    EXPECT_STREQ(grid.GetCellName(3 * 6 + 2), "Levels/A/A_WALL.vrdx");
    EXPECT_EQ(grid.GetCellName(3 * 6 + 5), grid.GetCellName(1));
    EXPECT_EQ(grid.GetCellName(2), nullptr);
    EXPECT_EQ(grid.GetPointCount(0), 2);
    EXPECT_EQ(grid.GetPointCount(1), 1);
    EXPECT_EQ(grid.GetPointCount(2), 0);
    ASSERT_NE(grid.GetPoint(0, 1), nullptr);
    EXPECT_EQ(grid.GetPoint(0, 1)->column, 4);
    EXPECT_EQ(grid.GetPoint(0, 2), nullptr);
    EXPECT_EQ(grid.GetPoint(1, 0)->linkId, 0);
    // The bytes are the caller's: nothing was copied.
    EXPECT_EQ(grid.GetBytes(), file.words.data());
}

TEST(cGridImageTest, ACellTableOffsetOfZeroKeepsTheCountsWithoutRecords) {
    std::string bytes = SampleGrid().bytes();
    // Bytes 12 to 15 hold the cell table's offset. Zero is accepted here as a grid without cell
    // records, unlike a zero offset for a point table that has points.
    Put<uint32_t>(bytes, 12, 0);
    Aligned file(bytes);
    cGridImage grid;
    VRDX::Testing::PrintCapture capture;
    ASSERT_TRUE(grid.Read(file.words.data(), file.size, "no cells"));
    EXPECT_EQ(capture.output, "");
    EXPECT_EQ(grid.GetCellCount(), 24);
    EXPECT_FALSE(grid.HasCellTable());
    EXPECT_EQ(grid.GetCell(0), nullptr);
    EXPECT_EQ(grid.GetCellName(1), nullptr);
}

TEST(cGridImageTest, ANameMayLieBeforeItsCell) {
    std::string bytes = SampleGrid().bytes();
    // Cell 23's name offset points back at the first name, below it: the offset wraps round.
    const uint32_t cell23 = GridWriter::HEADER_SIZE + 23 * GridWriter::CELL_SIZE;
    uint32_t cell1Name;
    std::memcpy(&cell1Name, &bytes[GridWriter::HEADER_SIZE + GridWriter::CELL_SIZE + 20], 4);
    // A name's offset counts from its own cell record, so cell 1's is first made a position in the
    // file and then counted anew from cell 23, which is column 5 of row 3. Unsigned arithmetic
    // lets such an offset step backwards.
    const uint32_t name = GridWriter::HEADER_SIZE + GridWriter::CELL_SIZE + cell1Name;
    Put<uint32_t>(bytes, cell23 + 20, name - cell23);
    Aligned file(bytes);
    cGridImage grid;
    ASSERT_TRUE(grid.Read(file.words.data(), file.size, nullptr));
    EXPECT_STREQ(grid.GetCellName(23), "Levels/A/A_FLOOR.vrdx");
}

// Every damaged shape gives the empty grid and one line that names the file and what was wrong.
TEST(cGridImageTest, DamagedGridsAreTheEmptyGridWithOneLine) {
    const GridWriter writer = SampleGrid();
    const std::string good = writer.bytes();
    const size_t lastName = good.rfind("A_WALL.vrdx");  // the only name after the table of the other
    struct Case {
        const char* name;
        std::string bytes;
        const char* what;
    };
    std::vector<Case> cases;
    // Each call patches a fresh copy of the sound file, so a case carries just its own damage.
    auto patched = [&](size_t at, int32_t value) {
        std::string bytes = good;
        Put<int32_t>(bytes, at, value);
        return bytes;
    };
    cases.push_back({"short", good.substr(0, 43), "fewer bytes than the header"});
    cases.push_back({"empty", "", "fewer bytes than the header"});
    cases.push_back({"no rows", patched(4, 0), "rows of 0 or less"});
    cases.push_back({"negative rows", patched(4, -4), "rows of 0 or less"});
    cases.push_back({"no columns", patched(8, 0), "columns of 0 or less"});
    std::string manyCells = patched(4, 33);
    Put<int32_t>(manyCells, 8, 32);
    cases.push_back({"1,056 cells", manyCells, "more than 1,024 cells"});
    // The square of 0x7fffffff leaves 1 in its low 32 bits, so a 32-bit product would pass for a
    // grid of a single cell.
    std::string hugeProduct = patched(4, 0x7fffffff);
    Put<int32_t>(hugeProduct, 8, 0x7fffffff);
    cases.push_back({"a product past 32 bits", hugeProduct, "more than 1,024 cells"});
    cases.push_back({"cells cut short", good.substr(0, GridWriter::HEADER_SIZE + 10 * GridWriter::CELL_SIZE),
                     "a table past the end"});
    cases.push_back({"cells misaligned", patched(12, 50), "a misaligned table"});
    // This offset is a multiple of 4, so the bounds are what refuses it, not the alignment.
    cases.push_back({"cells far away", patched(12, 0x7ffffff0), "a table past the end"});
    cases.push_back(
        {"a name past the end", patched(GridWriter::HEADER_SIZE + 20, 0x100000), "a cell name past the end"});
    std::string unterminated = good;
    // Overwrites the bytes from the last name to the end of the file, so the search for its zero
    // has to stop at the file's size.
    for (size_t at = lastName; at < unterminated.size(); ++at) {
        unterminated[at] = 'X';
    }
    cases.push_back({"a name without its zero", unterminated, "a cell name without its terminating zero"});
    cases.push_back({"101 points", patched(28, 101), "a point count outside 0 to 100"});
    cases.push_back({"a negative point count", patched(36, -1), "a point count outside 0 to 100"});
    cases.push_back({"points without an offset", patched(32, 0), "a point table without an offset"});
    // 100 is an allowed count, but the sample has just 2 points in this table, so the records
    // would run off the file.
    cases.push_back({"points past the end", patched(28, 100), "a table past the end"});
    cases.push_back(
        {"points misaligned", patched(40, (int32_t)writer.pointTableOffset(1) + 2), "a misaligned table"});
    cases.push_back(
        {"too large", good + std::string(cGridImage::MAX_SIZE, '\0'), "more bytes than grid data may have"});

    const Aligned goodFile(good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aligned file(c.bytes);
        cGridImage grid;
        ASSERT_TRUE(grid.Read(goodFile.words.data(), good.size(), nullptr));   // a damaged read replaces it
        VRDX::Testing::PrintCapture capture;
        EXPECT_FALSE(grid.Read(file.words.data(), file.size, "damaged.grd"));
        EXPECT_TRUE(grid.IsEmpty());
        EXPECT_EQ(grid.GetRows(), 0);
        EXPECT_EQ(grid.GetColumns(), 0);
        EXPECT_EQ(grid.GetCell(0), nullptr);
        EXPECT_EQ(grid.GetPointCount(0), 0);
        EXPECT_EQ(grid.GetPoint(1, 0), nullptr);
        EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
        EXPECT_NE(capture.output.find("\"damaged.grd\""), std::string::npos) << capture.output;
        EXPECT_NE(capture.output.find(c.what), std::string::npos) << capture.output;
        EXPECT_STREQ(cGridImage::Check(file.words.data(), file.size).what, c.what);
    }

    // Bytes that are not 4-aligned in memory, and no bytes.
    Aligned file(good);
    VRDX::Testing::PrintCapture capture;
    cGridImage grid;
    // Two bytes into the buffer the address is no multiple of 4; the size shrinks by 2 as well, so
    // that it ends with the file.
    EXPECT_FALSE(grid.Read((const uint8_t*)file.words.data() + 2, good.size() - 2, nullptr));
    EXPECT_FALSE(grid.Read(nullptr, 100, nullptr));
    // One line for each refusal, though neither read was given a name.
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 2);
}

} // namespace

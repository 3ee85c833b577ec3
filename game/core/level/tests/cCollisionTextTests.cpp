/*
 * Covers collision shapes read from text, then the limits on the scenes a level loads. The text
 * tests go from parsing a string, through the reports for lines that cannot be taken, to how the
 * text's name is derived from the scene's and how LoadText refuses a file that is empty, missing
 * or too long. The streaming tests feed a generated grid through a level load from files held in
 * memory and look at what was loaded and printed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/level/cCollisionShapeSet.h"
#include "game/core/level/cLevel.h"
#include "testing/PrintCapture.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using VRDX::Tools::GridWriter;

namespace {

TEST(cCollisionTextTest, EachKeywordLineAddsItsShape) {
    struct Shape {
        int32_t type;
        float values[5];
    };
    struct Case {
        const char* text;
        std::vector<Shape> shapes;
    };
    // The expected values are in stored order, not text order. AABB 1 3 2 4 swaps its middle
    // numbers to give 1, 2, 3, 4, and a fifth number, 0.5 if left out, goes last. CIRCLE puts its
    // fourth number in slot 4 and leaves slot 3 unused. DIAGONAL reads one number into slot 4,
    // ignores the rest and has 2, 2 as its first two values.
    const Case cases[] = {
        {"AABB 1 3 2 4\n", {{cCollisionShapeSet::AABB, {1, 2, 3, 4, 0.5f}}}},
        {"CIRCLE 1 2 0.75 1.5\n", {{cCollisionShapeSet::CIRCLE, {1, 2, 0.75f, 0, 1.5f}}}},
        {"DIAGONAL 0.3 9 9\n", {{cCollisionShapeSet::DIAGONAL, {2, 2, 0, 0, 0.3f}}}},
        {"AABB 0 2 0 0.5 1.5", {{cCollisionShapeSet::AABB, {0, 0, 2, 0.5f, 1.5f}}}},     // no last newline
        {"aabb 1 2 3 4\nAABBX 1 2 3 4\n\nfloor\n   \n", {}},                            // case and whole word
        {"\nCIRCLE 0 0 1 2\nDIAGONAL 1\n",
         {{cCollisionShapeSet::CIRCLE, {0, 0, 1, 0, 2}}, {cCollisionShapeSet::DIAGONAL, {2, 2, 0, 0, 1}}}},
        {"CIRCLE 1 1 1 1\nCIRCLE 2 2 1 1\nCIRCLE 3 3 1 1\nCIRCLE 4 4 1 1\nCIRCLE 5 5 1 1\nCIRCLE 6 6 1 1\n",
         {{0, {1, 1, 1, 0, 1}}, {0, {2, 2, 1, 0, 1}}, {0, {3, 3, 1, 0, 1}}, {0, {4, 4, 1, 0, 1}},
          {0, {5, 5, 1, 0, 1}}}},                                                          // the sixth is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cCollisionShapeSet set;
        set.AddShape(cCollisionShapeSet::CIRCLE, 9, 9, 9, 9, 9);      // reading starts from an empty set
        set.ParseText(c.text, std::string(c.text).size());
        ASSERT_EQ(set.count, (int32_t)c.shapes.size());
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            EXPECT_EQ(set.local[i].type, c.shapes[i].type);
            EXPECT_EQ(set.world[i].type, c.shapes[i].type);
            for (int v = 0; v < 5; ++v) {
                if (c.shapes[i].type == cCollisionShapeSet::CIRCLE && v == 3) {
                    continue;                   // not used
                }
                EXPECT_EQ(set.local[i].values[v], c.shapes[i].values[v]) << i << " " << v;
                // The set was not moved after parsing, so the world shapes still equal the local
                // ones.
                EXPECT_EQ(set.world[i].values[v], set.local[i].values[v]);
            }
        }
    }
}

// A damaged collision text is read as far as it goes, and each line it cannot take is named in one line of its
// own: the file, the line number and the text; blank lines and whole shapes say nothing.
TEST(cCollisionTextTest, EachLineThatAddsNoShapeOrLacksNumbersIsReported) {
    cMemoryFileDevice files;
    files.files["ASSETS/CELL_COLLISION.TXT"] =
        "AABB 0 1 0 1\n\nBOX 1 2 3 4\nCIRCLE 1 2\nDIAGONAL\nAABB 1 2 3 4 5\nCIRCLE 1 2 3\nAABB 9 9 9 9\n"
        "\x01\x02junk\n";
    VRDX::Testing::PrintCapture capture;
    cCollisionShapeSet set;
    EXPECT_TRUE(set.LoadText(files, "ASSETS/CELL.VRDX"));
    EXPECT_EQ(set.count, 5);
    EXPECT_EQ(capture.output,
              "ASSETS/CELL_COLLISION.TXT(3): \"BOX 1 2 3 4\" is no collision shape (CIRCLE, AABB or DIAGONAL); "
              "ignored\n"
              "ASSETS/CELL_COLLISION.TXT(4): \"CIRCLE 1 2\" has 2 of its 3 numbers; the others read as 0\n"
              "ASSETS/CELL_COLLISION.TXT(8): \"AABB 9 9 9 9\": a set holds 5 shapes; this line and the rest are "
              "ignored\n");

    capture.clear();
    // The length counts the newline: 2 + 4 + 1 = 7. Line numbers start again at 1, a text without
    // a file is called "collision text", and the two unprintable bytes come out as question marks.
    set.ParseText("\x01\x02junk\n", 7);
    EXPECT_EQ(capture.output,
              "collision text(1): \"??junk\" is no collision shape (CIRCLE, AABB or DIAGONAL); ignored\n");
}

TEST(cCollisionTextTest, TheTextIsNamedAfterTheScene) {
    struct Case {
        const char* scene;
        const char* text;
    };
    // Names are upper-cased, backslashes become slashes, a "file:" prefix goes, and the rest from
    // the first dot is dropped before the ending is added. A name that has _COLLISION already does
    // not get it twice.
    const Case cases[] = {
        {"Assets\\Levels\\A1\\A1_Floor_COLLISION.VRDX.GZ", "ASSETS/LEVELS/A1/A1_FLOOR_COLLISION.TXT"},
        {"ASSETS/LEVELS/A1/A1_FLOOR.vrdx", "ASSETS/LEVELS/A1/A1_FLOOR_COLLISION.TXT"},
        {"file:ASSETS/LEVELS/A1/A1", "ASSETS/LEVELS/A1/A1_COLLISION.TXT"},
        {"ASSETS/V1.2/CELL.VRDX", "ASSETS/V1_COLLISION.TXT"},           // cut at the first '.'
        {"ASSETS/X_COLLISION.VRDX_COLLISION.VRDX.GZ", "ASSETS/X_COLLISION.TXT"},
    };
    for (const Case& c : cases) {
        char name[256];
        EXPECT_TRUE(cCollisionShapeSet::MakeTextName(c.scene, name)) << c.scene;
        EXPECT_STREQ(name, c.text);
    }
    char name[256];
    // The ending is 14 characters: 245 + 14 = 259 do not fit in 256, while 241 + 14 = 255 leave
    // room for just the terminating zero. A refused name comes back as an empty string.
    EXPECT_FALSE(cCollisionShapeSet::MakeTextName(std::string(245, 'A').c_str(), name));  // + "_COLLISION.TXT"
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(cCollisionShapeSet::MakeTextName(std::string(241, 'A').c_str(), name));
}

TEST(cCollisionTextTest, AFileOver4095BytesGivesNoShapes) {
    cMemoryFileDevice files;
    const char* const scene = "ASSETS/CELL.VRDX";
    std::string text = "AABB 0 1 0 1\n";
    // The spaces bring the file to exactly the largest size allowed; as a blank last line they add
    // no shape.
    text.resize(cCollisionShapeSet::TEXT_CAPACITY, ' ');
    files.files["ASSETS/CELL_COLLISION.TXT"] = text;
    cCollisionShapeSet set;
    EXPECT_TRUE(set.LoadText(files, scene));
    EXPECT_EQ(set.count, 1);
    files.files["ASSETS/CELL_COLLISION.TXT"] = text + " ";
    EXPECT_FALSE(set.LoadText(files, scene));
    // The shape from the load before must not survive a refused file.
    EXPECT_EQ(set.count, 0);
    files.files["ASSETS/CELL_COLLISION.TXT"] = "";
    EXPECT_FALSE(set.LoadText(files, scene));
    files.files.clear();
    EXPECT_FALSE(set.LoadText(files, scene));
    EXPECT_EQ(set.count, 0);
}

// Cell scene names from a grid that leave the game's folder are never handed to the engine.
TEST(cLevelStreamingTest, CellNamesOutsideTheGameFolderLoadNothing) {
    GridWriter grid(3, 1);
    grid.cell(0, 0).scene = "../../etc/cell.vrdx";
    grid.cell(1, 0).scene = "/tmp/cell.vrdx";
    grid.cell(2, 0).scene = "C:\\cell.vrdx";
    cTestLevel test;
    test.files.files["G.grd"] = grid.bytes();
    VRDX::Testing::PrintCapture capture;
    ASSERT_TRUE(test.LoadAll("G.grd"));
    // The three names still take entries in the file table, but with no database behind them.
    EXPECT_EQ(test.level.GetLoadedFileCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(test.level.GetLoadedFile(i)->database, 0u);
        EXPECT_EQ(test.level.GetCellModel(i)->GetNode(), nullptr);
    }
    EXPECT_EQ(test.files.reads, 1);             // nor their collision texts read
    EXPECT_NE(capture.output.find("leaves the game's folder"), std::string::npos) << capture.output;
}

// A grid of 1,024 distinct scenes fills the loaded-file table; the asset step's scenes are refused.
TEST(cLevelStreamingTest, AFullLoadedFileTableRefusesMoreScenes) {
    GridWriter grid(32, 32);
    for (int32_t row = 0; row < 32; ++row) {
        for (int32_t column = 0; column < 32; ++column) {
            // The numbers run from 0 to 31 * 32 + 31 = 1023, so no two cells share an entry and
            // the asset scene would be the 1,025th.
            grid.cell(column, row).scene = join("ASSETS/C", row * 32 + column, ".VRDX");
        }
    }
    cTestLevel test;
    test.files.files["G.grd"] = grid.bytes();
    VRDX::Testing::PrintCapture capture;
    ASSERT_TRUE(test.LoadAll("G.grd", "ASSETS/LEVEL"));
    EXPECT_EQ(test.level.GetLoadedFileCount(), cLevel::MAX_LOADED_FILES);
    EXPECT_NE(capture.output.find("the level has 1024 scenes already"), std::string::npos);
    EXPECT_EQ(test.level.GetAssetsModel().GetNode(), nullptr);
}

} // namespace

/*
 * Reads the generated settings file and string tables with the toolkit's own classes and compares
 * them with the tables they were generated from. The settings are read straight from their path,
 * while the strings pass through a file device rooted at the content folder into a linear heap.
 * The last two tests need no files: they check the texts themselves and the size limit of the
 * encoder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "heaps/cLinearHeap.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/Settings/cTkSettings.h"
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"
#include "tools/content/SettingsFile.h"
#include "tools/content/StringTables.h"

using VRDX::Tools::SettingsFile;
using VRDX::Tools::StringTables;

namespace {

std::string contentFolder() {
    return VRDX_CONTENT_DIR;
}

// Changes only a to z and leaves other characters as they are, whatever the locale.
std::string upper(std::string text) {
    for (char& c : text) {
        c = c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
    }
    return text;
}

TEST(ToolkitContentTest, SettingsFileReadsAsWritten) {
    cTkSettings settings;
    cTkSettingsReader::ReadSettings((contentFolder() + "/settings.xml").c_str(), &settings);
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    EXPECT_TRUE(settings.windowed);
    EXPECT_EQ(settings.decals + settings.bloom + settings.dynamicLights + settings.giblets, 4);
    EXPECT_EQ(settings.language, 0);
    EXPECT_EQ(settings.padMode, (uint32_t)cTkSettings::PAD_XINPUT);
    EXPECT_EQ(settings.xinputId, 0u);
    EXPECT_STREQ(settings.dinputGuid, "");
    // The 25 bindings fill the table around the four stick codes, in its order.
    int named = 0;
    // named moves on only outside 13 to 16, so it falls four behind after the sticks: binding 12
    // is entry 12, binding 17 is entry 13 and binding 28 is entry 24.
    for (int i = 0; i < cTkSettings::BINDING_COUNT; i++) {
        if (i >= 13 && i <= 16) {
            // Bindings 13 to 16 must hold 0x8000 to 0x8003 in that order.
            EXPECT_EQ(settings.bindings[i], 0x8000u + (uint32_t)(i - 13));
        } else {
            EXPECT_EQ(settings.bindings[i], SettingsFile::BINDINGS[named++].code) << "binding " << i;
        }
    }
    EXPECT_EQ(settings.bindings[0], (uint32_t)'W');
    // 32772 and 32773 are 0x8004 and 0x8005, the codes that follow the four stick codes. They are
    // not in the order of their bindings.
    EXPECT_EQ(settings.bindings[28], 32772u);
    EXPECT_EQ(settings.bindings[21], 32773u);
}

// Every language loads through the file device into the "Strings" heap, by the path the game formats.
TEST(ToolkitContentTest, StringTablesLoadByNumberAndById) {
    cTkPCFileDevice device;
    ASSERT_TRUE(device.SetRootPath((contentFolder() + "/").c_str()));
    std::vector<uint8_t> memory(StringTables::HEAP_SIZE + 128);
    cLinearHeap heap;
    heap.Init(memory.data(), StringTables::HEAP_SIZE, 128);
    for (int language = 0; language < StringTables::LANGUAGE_COUNT; language++) {
        SCOPED_TRACE(StringTables::LANGUAGES[language]);
        // Each language starts with an empty heap, so the tables have to fit one at a time, not
        // all together. The previous table is out of scope by now.
        heap.Reset();
        cTkStringTable table;
        ASSERT_TRUE(table.Load(&device, &heap, StringTables::LANGUAGES[language]));
        ASSERT_EQ(table.GetCount(), StringTables::TEXT_COUNT);
        for (uint32_t i = 0; i < StringTables::TEXT_COUNT; i++) {
            const std::u16string expected = StringTables::text(language, i);
            ASSERT_EQ(std::u16string(table.GetStringByIndex(i)), expected) << i;
            // Finding a text by its identifier must give the same result as its number, in the
            // identifier's own case and in upper case.
            ASSERT_EQ(table.GetStringById(StringTables::identifier(i).c_str()), table.GetString(i)) << i;
            ASSERT_EQ(table.GetStringById(upper(StringTables::identifier(i)).c_str()), table.GetString(i)) << i;
        }
        // An unknown identifier falls back to text 0.
        EXPECT_EQ(table.GetStringById("no_such_text"), table.GetString(0));
    }
}

TEST(ToolkitContentTest, TextsCarryNonAsciiAndSurrogatePairs) {
    EXPECT_EQ(StringTables::text(0, 0), u"English");
    EXPECT_EQ(StringTables::text(1, 0), u"Fran\u00e7ais");
    EXPECT_EQ(StringTables::text(4, 42), u"Texto 42");
    for (int language = 0; language < StringTables::LANGUAGE_COUNT; language++) {
        const std::u16string text = StringTables::text(language, 1);
        EXPECT_NE(text.find(u'\u2620'), std::u16string::npos);
        // This character lies beyond U+FFFF and takes two UTF-16 units, so it is searched for as a
        // string, unlike the single unit above.
        EXPECT_NE(text.find(u"\xD83E\xDDDF"), std::u16string::npos);
    }
}

TEST(ToolkitContentTest, TableOverTheStringsHeapIsRefused) {
    std::string file;
    EXPECT_TRUE(StringTables::encode({u"a", u"b"}, &file));
    // 8 header bytes, 8 for each of the two texts, and two units of two bytes for each one-letter
    // text with its terminator: 32 in all.
    EXPECT_EQ(file.size(), 8u + 16u + 8u);
    // 8 header bytes, 8 per text and 513 units each: 103,408 bytes for 100 texts, 102,374 for 99.
    std::vector<std::u16string> texts(100, std::u16string(512, u'z'));
    EXPECT_FALSE(StringTables::encode(texts, &file));
    // Each text costs 8 + 513 x 2 = 1,034 bytes, and dropping one is enough to bring the table
    // under the limit.
    texts.resize(99);
    EXPECT_TRUE(StringTables::encode(texts, &file));
    EXPECT_LE(file.size(), StringTables::HEAP_SIZE);
}

} // namespace

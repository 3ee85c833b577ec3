/*
 * Builds string table files in memory and checks what cTkStringTable makes of them, whole, damaged
 * or read from disk. keyed hashes and sorts the entries, tableFile lays them out as bytes, and
 * Image holds those bytes at an address Parse accepts. Most damaged cases start from one good file
 * and change a word or the length. The last test writes files only when its environment variable
 * is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "heaps/cLinearHeap.h"
#include "testing/PrintCapture.h"
#include "testing/SeedCorpus.h"
#include "testing/streams/TempFolder.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"

using VRDX::Testing::PrintCapture;
using VRDX::Testing::TempFolder;

namespace {

struct Entry {
    uint32_t key;
    std::u16string text;
};

// Overwrites four bytes, lowest first: 0xABCD1234 becomes 34 12 CD AB. The string must already
// reach to at + 4.
void putWord(std::string* out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) {
        (*out)[at + i] = (char)(value >> (8 * i));
    }
}

// A table file of the entries in the order given, as the content tool writes one.
std::string tableFile(const std::vector<Entry>& entries, uint32_t secondWord = 0) {
    const size_t n = entries.size();
    std::string file(8 + 8 * n, '\0');
    putWord(&file, 0, (uint32_t)n);
    putWord(&file, 4, secondWord);
    for (size_t i = 0; i < n; i++) {
        putWord(&file, 8 + 4 * i, entries[i].key);
        // Offsets count from 4 * n: with two entries the first text begins at 24 and is stored as
        // 16.
        putWord(&file, 8 + 4 * n + 4 * i, (uint32_t)(file.size() - 4 * n));
        for (char16_t unit : entries[i].text) {
            file += (char)(unit & 0xFF);
            file += (char)(unit >> 8);
        }
        // Added for an empty text too; the last one is the 0 unit Parse requires at the end.
        file += std::string(2, '\0');
    }
    return file;
}

// Keyed by identifier and sorted by key, as a table must be.
std::vector<Entry> keyed(const std::vector<std::pair<const char*, std::u16string>>& texts) {
    std::vector<Entry> entries;
    for (const auto& [identifier, text] : texts) {
        entries.push_back({cTkStringTable::HashId(identifier), text});
    }
    // FindKey searches by halves, so it could miss keys that are out of order. The entries come
    // out in key order, not in the order listed, which is why tests go by entries[i].
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

// The image in memory of the parser's alignment, kept alive beside the table.
struct Image {
    // Whole 32-bit words give an even address, and the extra word means there is storage even for
    // an empty file: (0 + 3) / 4 + 1 = 1.
    explicit Image(const std::string& file) : words((file.size() + 3) / 4 + 1) {
        memcpy(words.data(), file.data(), file.size());
        size = file.size();
    }
    const void* data() const { return words.data(); }
    std::vector<uint32_t> words;
    size_t size;
};

TEST(cTkStringTableTest, HashIdAndHashBytes) {
    const struct {
        const char* identifier;
        uint32_t key;
    } cases[] = {
        {"", 0},
        {"a", 0x17B7BEBCu},
        {"A", 0x17B7BEBCu},
        {"abc", 0x01DB4402u},
        {"ABC", 0x01DB4402u},
        {"hello world", 0xCF1A51B8u},
        {"Hello World", 0xCF1A51B8u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cTkStringTable::HashId(c.identifier), c.key) << c.identifier;
    }
    EXPECT_EQ(cTkStringTable::HashBytes("A", 1), 0x2CD99E74u);
    EXPECT_EQ(cTkStringTable::HashBytes("a", 1), 0x17B7BEBCu);
    EXPECT_EQ(cTkStringTable::HashBytes("abc", 0), 0u);
    // Only ASCII letters fold: bytes above 127 hash as they are.
    EXPECT_EQ(cTkStringTable::HashId("\xC4"), cTkStringTable::HashBytes("\xC4", 1));
    EXPECT_NE(cTkStringTable::HashId("\xC4"), cTkStringTable::HashId("\xE4"));
    // '[' is 0x5B, right after 'Z', so it shows that folding stops at the end of the range.
    EXPECT_EQ(cTkStringTable::HashId("[]"), cTkStringTable::HashBytes("[]", 2));
}

TEST(cTkStringTableTest, StringsByNumberAndById) {
    const std::vector<Entry> entries = keyed({{"menu_start", u"Start"},
                                              {"menu_quit", u"Quit"},
                                              {"blank", u""},
                                              {"cafe", u"Caf\u00e9"},
                                              {"zombie", u"Zombie \U0001F9DF!"}});
    const Image image(tableFile(entries, 0xABCD1234u));
    cTkStringTable table;
    ASSERT_TRUE(table.Parse(image.data(), image.size));
    EXPECT_EQ(table.GetCount(), 5u);
    EXPECT_EQ(table.GetSecondWord(), 0xABCD1234u);
    for (uint32_t i = 0; i < entries.size(); i++) {
        EXPECT_EQ(std::u16string(table.GetString(i)), entries[i].text) << i;
        EXPECT_EQ(table.GetStringByIndex(i), table.GetString(i));
        EXPECT_EQ(table.FindKey(entries[i].key), i);
    }
    EXPECT_EQ(std::u16string(table.GetStringById("cafe")), u"Caf\u00e9");
    EXPECT_EQ(std::u16string(table.GetStringById("ZOMBIE")), u"Zombie \U0001F9DF!");
    EXPECT_EQ(std::u16string(table.GetStringById("Menu_Quit")), u"Quit");
    EXPECT_EQ(std::u16string(table.GetStringById("blank")), u"");
    // Unknown identifiers give string 0; numbers past the end the empty string.
    EXPECT_EQ(table.GetStringById("no_such_text"), table.GetString(0));
    EXPECT_EQ(table.GetStringById(""), table.GetString(0));
    // With five keys a search for 0 tries indexes 2 and 0 and leaves at middle 0; 0xFFFFFFFF tries
    // 2, 3 and 4 until low passes high.
    EXPECT_EQ(table.FindKey(0), 0u);
    EXPECT_EQ(table.FindKey(0xFFFFFFFFu), 0u);
    EXPECT_EQ(std::u16string(table.GetString(5)), u"");
    EXPECT_EQ(std::u16string(table.GetString(0xFFFFFFFFu)), u"");
}

TEST(cTkStringTableTest, DamagedTablesAreLeftEmpty) {
    // 40 bytes: an 8-byte header, two keys, two offsets, and from 24 on two texts of 8 bytes each
    // with their 0 unit. The offset words are at 16 and 20.
    const std::string good = tableFile(keyed({{"one", u"One"}, {"two", u"Two"}}));
    const size_t offsets = 8 + 4 * 2;
    auto withWord = [&](size_t at, uint32_t value) {
        std::string file = good;
        putWord(&file, at, value);
        return file;
    };
    // Counting from 4 * 2 = 8, the offset 40 starts a string at 48, 29 at the odd 37, and 4 at 12,
    // inside the keys. A count of 3 moves the string area to 32, which still fits, but the second
    // offset is then read from the text and points far outside. Eight zero bytes fail because no
    // room is left for a 0 unit.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"header cut", good.substr(0, 7)},
        {"header only", good.substr(0, 8)},
        {"count too large", withWord(0, 3)},
        {"count huge", withWord(0, 0xFFFFFFFFu)},
        {"offset past the end", withWord(offsets + 4, (uint32_t)good.size())},
        {"offset far past the end", withWord(offsets, 0xFFFFFFF0u)},
        {"odd offset", withWord(offsets + 4, (uint32_t)(good.size() - 8 - 3))},
        {"offset into the arrays", withWord(offsets, 4)},
        {"no final zero", good.substr(0, good.size() - 2) + "x"},
        {"odd size", good + std::string(1, '\0')},
        {"no strings at all", std::string(8, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintCapture capture;
        const Image image(c.file);
        cTkStringTable table;
        EXPECT_FALSE(table.Parse(c.file.empty() ? nullptr : image.data(), image.size));
        EXPECT_EQ(table.GetCount(), 0u);
        EXPECT_EQ(std::u16string(table.GetString(0)), u"");
        EXPECT_EQ(std::u16string(table.GetStringById("one")), u"");
        EXPECT_EQ(table.FindKey(cTkStringTable::HashId("one")), 0u);
        // One line of output means a refused table prints a single message, whichever check
        // failed.
        EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
    }
    // A table with no strings is well-formed when its string area holds a 0 unit; it answers empty.
    const Image emptyTable(std::string(10, '\0'));
    cTkStringTable table;
    // N is 0, the string area starts at 8 and the remaining two bytes are the final 0 unit.
    EXPECT_TRUE(table.Parse(emptyTable.data(), emptyTable.size));
    EXPECT_EQ(std::u16string(table.GetString(0)), u"");
    EXPECT_EQ(table.FindKey(123), 0u);
}

// Two languages in their files; the table is read into the 102,400-byte "Strings" heap.
TEST(cTkStringTableTest, LoadReadsTheLanguageIntoItsHeap) {
    TempFolder folder;
    folder.write("Assets/GameData/Strings/English.lng", tableFile(keyed({{"hello", u"Hello"}, {"bye", u"Bye"}})));
    folder.write("Assets/GameData/Strings/French.lng",
                 tableFile(keyed({{"hello", u"Bonjour"}, {"bye", u"Au revoir \u00e0 bient\u00f4t"}})));
    // 120018 bytes: 16 before the text, 60000 two-byte units and the 0 unit, more than the
    // 102400-byte heap can take.
    folder.write("Assets/GameData/Strings/Huge.lng",
                 tableFile({{1, std::u16string(60000, u'x')}}));
    cTkPCFileDevice device;
    device.SetRootPath((folder.path + "/").c_str());
    std::vector<uint8_t> memory(102400 + 128);
    cLinearHeap heap;
    heap.Init(memory.data(), 102400, 128);

    cTkStringTable table;
    table.ClearLoaded();
    ASSERT_TRUE(table.Load(&device, &heap, "English"));
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(std::u16string(table.GetStringById("HELLO")), u"Hello");
    // The text lies in the heap itself, so it lasts only until the heap is reset and reused.
    EXPECT_TRUE(heap.Owns(table.GetString(0)));

    // Without the reset the French image would land behind the English one, and LoadFromBuffer
    // below, which parses from the heap's base, would take both as one table.
    heap.Reset();
    ASSERT_TRUE(table.Load(&device, &heap, "French"));
    EXPECT_EQ(std::u16string(table.GetStringById("bye")), u"Au revoir \u00e0 bient\u00f4t");
    cTkStringTable again;
    ASSERT_TRUE(again.LoadFromBuffer(&heap));
    EXPECT_EQ(std::u16string(again.GetStringById("hello")), u"Bonjour");

    PrintCapture capture;
    for (const char* language : {"German", "Huge"}) {
        heap.Reset();
        table.ClearLoaded();
        EXPECT_FALSE(table.Load(&device, &heap, language)) << language;
        EXPECT_TRUE(table.IsLoaded());          // loaded, and empty
        EXPECT_EQ(table.GetCount(), 0u);
        EXPECT_EQ(std::u16string(table.GetString(0)), u"");
        EXPECT_EQ(heap.Used(), 0u);
    }
    // 28 + 300 characters do not fit the PATH_SIZE of 256, so the device is never asked.
    EXPECT_FALSE(table.Load(&device, &heap, std::string(300, 'L').c_str()));
}

// With VRDX_SEED_CORPUS set, writes the seeds of the string table fuzz target into that folder.
TEST(cTkStringTableTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    const std::string texts = tableFile(keyed({{"start", u"Start"}, {"quit", u"Quit"}, {"blank", u""},
                                               {"zombie", u"Zombie \U0001F9DF \u00e9"}}), 7);
    std::string odd = texts;
    // The first offset word is at 24; 17 makes the string start at 16 + 17 = 33, which is odd and
    // before the string area at 40.
    putWord(&odd, 8 + 4 * 4, 4 * 4 + 1);
    std::string large = texts;
    // The two arrays would need 8 * 0x10000000 bytes, 2 GB, against a file of 88 bytes.
    putWord(&large, 0, 0x10000000u);
    VRDX::Testing::writeSeeds(folder, {{"texts", texts},
                                       {"empty-table", std::string(10, '\0')},
                                       {"odd-offset", odd},
                                       {"count-too-large", large},
                                       {"cut", texts.substr(0, texts.size() - 5)}});
}

} // namespace

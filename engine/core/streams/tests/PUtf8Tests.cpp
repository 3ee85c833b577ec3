#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/streams/PUtf8.h"

using namespace VRDX;

namespace {

struct Case {
    const char* text;
    std::u16string units;                       // written before the terminator or the stop
    bool valid;
};

// Converts into a buffer of exactly room units and the text into a block of exactly its bytes, so an
// access past either shows up under the address sanitizer.
int32_t convert(const char* text, size_t room, std::u16string* units) {
    std::vector<char> input(text, text + strlen(text) + 1);
    std::vector<char16_t> buffer(room + 1, u'#');
    int32_t result = utf8ToUtf16(input.data(), buffer.data(), buffer.data() + room);
    size_t written = (size_t)(result < 0 ? -result : result);
    units->assign(buffer.data(), written);
    EXPECT_EQ(buffer[room], u'#') << "wrote past the buffer end";
    return result;
}

TEST(PUtf8Test, ConvertsValidAndStopsAtInvalidSequences) {
    const Case cases[] = {
        {"", u"", true},
        {"Assets\\a.bin", u"Assets\\a.bin", true},
        {"caf\xC3\xA9", u"caf\u00E9", true},
        {"\xE2\x82\xAC", u"\u20AC", true},
        {"\xEF\xBF\xBF", u"\uFFFF", true},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!", true},     // a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
        {"\x80\xBF", u"\u0080\u00BF", true},             // stray continuation bytes stand for themselves
        {"a\xED\xA0\x80", u"a", false},                  // a surrogate value
        {"a\xF4\x90\x80\x80", u"a", false},              // above 0x10FFFF
        {"a\xF8\x88\x80\x80\x80", u"a", false},          // five bytes never give a valid value
        {"a\xFC\x84\x80\x80\x80\x80", u"a", false},
        {"a\xC0\xAF", u"a", false},                      // overlong '/'
        {"a\xC1\xBF", u"a", false},
        {"a\xE0\x80\xAF", u"a", false},
        {"a\xF0\x80\x80\xAF", u"a", false},
        {"a\xC0\x80", u"a", false},                      // overlong zero
        {"ab\xE2\x82", u"ab", false},                    // cut by the terminator
        {"ab\xC3", u"ab", false},
        {"ab\xE2" "A\x82", u"ab", false},                // a continuation that is not one
    };
    for (const Case& c : cases) {
        std::u16string units;
        int32_t result = convert(c.text, 32, &units);
        EXPECT_EQ(units, c.valid ? c.units + u'\0' : c.units) << c.text;
        if (c.valid) {
            EXPECT_EQ(result, (int32_t)c.units.size() + 1) << c.text;
        } else {
            EXPECT_EQ(result, -(int32_t)c.units.size()) << c.text;
        }
    }
}

// Running out of room is a stop too: a cut path must not look converted.
TEST(PUtf8Test, ABufferTooSmallStopsTheConversion) {
    std::u16string units;
    EXPECT_EQ(convert("abc", 4, &units), 4);
    EXPECT_EQ(units, std::u16string(u"abc\0", 4));
    EXPECT_EQ(convert("abc", 3, &units), -3);    // no room for the terminator
    EXPECT_EQ(convert("abc", 2, &units), -2);
    EXPECT_EQ(convert("a\xF0\x9F\x98\x80", 2, &units), -1);   // the pair needs two units
    EXPECT_EQ(units, u"a");
    EXPECT_EQ(convert("a\xF0\x9F\x98\x80", 3, &units), -3);
    EXPECT_EQ(convert("a\xF0\x9F\x98\x80", 4, &units), 4);

    char16_t buffer[4];
    EXPECT_EQ(utf8ToUtf16(nullptr, buffer, buffer + 4), 0);
    EXPECT_EQ(utf8ToUtf16("a", nullptr, nullptr), 0);
    EXPECT_EQ(utf8ToUtf16("a", buffer, buffer), 0);
}

} // namespace

/*
 * Tests the XML reader from single tokens up to whole files. The low-level tests put text into a
 * MemoryStream, step a PXMLParser through it with nextElement, and read attributes or data values
 * from the element it stands on. The file-level tests load the same kind of text into a database
 * and check the result code. Tables of cases pair each spelling with its value or error, since the
 * reader must take more forms than the writer uses and still refuse damaged ones. Several tests
 * aim at shortcuts in the reader, which must give the same answers as the plain way.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/tests/XMLTest.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Adds two helpers to the XML fixture: one turns a walk over the elements into a single string,
// the other wraps a body into a complete file.
class XMLReaderTest : public XMLTest {
protected:
    // The elements nextElement reports over the text with stop-at-end as given: names, "/" for ends,
    // "text" where no element stands; then "false:" and the read result.
    static std::string walk(const std::string& text, bool stopAtEnd) {
        MemoryStream stream(text);
        PXMLParser reader(&stream, nullptr);
        std::string seen;
        // The loop ends both at the end of the text and on an error. The read result added after
        // it tells them apart: 0 stands for a clean end.
        while (reader.nextElement(stopAtEnd)) {
            const PElementType* type = reader.getCurrentElement();
            seen += (type == nullptr ? "text" : type->getName()) + std::string(" ");
        }
        return seen + "false:" + std::to_string(reader.getReadResult());
    }

    // A database element holding the body.
    static std::string databaseFile(const std::string& body) {
        return xmlFile("<VRDXDATABASE >\n" + body + "</VRDXDATABASE>\n");
    }
};

} // namespace

// With stop-at-end the walk shows where each element closes. USERDATA closes itself and has no end
// tag, yet gets its own "/" before that of TESTOBJECT; the declaration gets none.
TEST_F(XMLReaderTest, ElementsAndEnds) {
    const std::string text =
        "<?xml version=\"9\" junk=\"\" ?>\n<VRDXFILE >\n<TESTOBJECT id=\"a\" >\n"
        "<USERDATA object=\"#b\"  />\n</TESTOBJECT>\n<LIBRARY>\n</LIBRARY>\n</VRDXFILE>\n";
    EXPECT_EQ(walk(text, true), "?xml VRDXFILE TESTOBJECT USERDATA / / LIBRARY / / false:0")
        << "an empty element's end comes without reading; the declaration opens nothing";
    EXPECT_EQ(walk(text, false), "?xml VRDXFILE TESTOBJECT USERDATA LIBRARY false:0");
}

TEST_F(XMLReaderTest, UnknownElementsAreSkippedWhole) {
    // Known elements inside an unknown one must not be reported, nor may the tag inside the quoted
    // attribute be taken for an element. Of all this only VRDXFILE and the TESTOBJECT with the id
    // "after" remain, and then their two ends.
    const std::string text = "<VRDXFILE >\n"
                             "<UNKNOWN a=\"<TESTOBJECT>\" >\n"
                             "<TESTOBJECT id=\"inner\" >\n<UNKNOWN2  />\n<USERDATA object=\"\"  />\n"
                             "text inside\n</TESTOBJECT>\n<ALSOUNKNOWN>\n</ALSOUNKNOWN>\n"
                             "</UNKNOWN>\n"
                             "<STRAY/>\n</STRAY/>\n" // a name directly followed by "/>" is part of the name
                             "<TESTOBJECT= />\n"      // and so is an "=" right after it
                             "<TESTOBJECT id=\"after\"  />\n"
                             "</VRDXFILE>\n";
    EXPECT_EQ(walk(text, true), "VRDXFILE TESTOBJECT / / false:0");
}

// Reads each kind of attribute from three elements in a row, so values of one element that leak
// into the next would be noticed.
TEST_F(XMLReaderTest, AttributeValues) {
    // The id holds blanks, "=", ">" and line breaks. All of these mean something outside quotes
    // and nothing inside them.
    MemoryStream stream("<TESTOBJECT value=\"-7\" unknown=\"1\" id=\"a b = >\t\n  c\" weight=\"2.5\" >\n"
                        "<VRDXDATABASE scale=\"1 -2.5e-1\" creator=\"\" up=\" 4  5 6 \" >\n"
                        "<TESTOBJECT >\n");
    PXMLParser reader(&stream, nullptr);
    ASSERT_TRUE(reader.nextElement(false));
    EXPECT_EQ(reader.getCurrentElement(), &PTestObject::staticType);
    int32_t value = 0;
    ASSERT_TRUE(reader.getAttribute(PTestObject::attributeValue, &value));
    EXPECT_EQ(value, -7);
    const char* id = nullptr;
    ASSERT_TRUE(reader.readStringAttribute(PObject::attributeId, &id));
    EXPECT_STREQ(id, "a b = >\t\n  c") << "quoted text is taken as it is";
    float weight = 0;
    ASSERT_TRUE(reader.getAttribute(PTestObject::attributeWeight, &weight));
    EXPECT_EQ(weight, 2.5f);

    ASSERT_TRUE(reader.nextElement(false));
    // Starts at 9 so that the third value is seen to be written: the text gives only two numbers,
    // and the missing one must become 0 and not keep what was there.
    float scale[3] = {9, 9, 9};
    ASSERT_TRUE(reader.getAttribute(PDatabase::attributeScale, scale));
    EXPECT_EQ(scale[0], 1.0f);
    EXPECT_EQ(scale[1], -0.25f);
    EXPECT_EQ(scale[2], 0.0f) << "a value missing from the text";
    ASSERT_TRUE(reader.readStringAttribute(PDatabase::attributeCreator, &id));
    EXPECT_STREQ(id, "") << "an empty value is a value";
    float up[3] = {};
    ASSERT_TRUE(reader.getAttribute(PDatabase::attributeUp, up));
    EXPECT_EQ(up[2], 6.0f);
    // The first element had this attribute. Asking on the database element must fail instead of
    // giving the earlier -7.
    EXPECT_FALSE(reader.getAttribute(PTestObject::attributeValue, &value)) << "not on this element";

    // This element has no attributes, so the id read from the first one must no longer be found.
    ASSERT_TRUE(reader.nextElement(false));
    EXPECT_FALSE(reader.readStringAttribute(PObject::attributeId, &id)) << "presence is per element";

    MemoryStream longText("<TESTOBJECT id=\"" + std::string(5000, 'x') + "\" >\n");
    PXMLParser longReader(&longText, nullptr);
    ASSERT_TRUE(longReader.nextElement(false));
    ASSERT_TRUE(longReader.readStringAttribute(PObject::attributeId, &id));
    // A slot of 4096 bytes leaves room for 4095 characters and the closing zero. The longer id is
    // cut, and the element still reads.
    EXPECT_EQ(std::strlen(id), 4095u) << "cut to the slot";
}

// Numbers are read where they lie in the stream's buffer: each stops at the byte that ends its token, and
// a value with a reference is read from its decoded copy.
TEST_F(XMLReaderTest, AttributeSpellingsTheWriterDoesNotUse) {
    // Covers values without quotes, ended by a blank or by the tag's ">", a value directly
    // followed by the next name, and tabs or line breaks between attributes. In the fourth case
    // &#x35; is the character 5, so the text "4&#x35;" reads as 45, and &#x63; is the letter c.
    const struct {
        const char* text;
        int32_t value;
        const char* id;
    } cases[] = {
        {"<TESTOBJECT value=12 id=\"a\" >", 12, "a"},
        {"<TESTOBJECT id=\"a\" value=12>", 12, "a"},
        {"<TESTOBJECT value=\"13\"id=\"b\" >", 13, "b"},
        {"<TESTOBJECT value=\"4&#x35;\" id=\"&#x63;\" >", 45, "c"},
        {"<TESTOBJECT\tvalue=\"-6\"\n\n id=\"\" />", -6, ""},
        {"<TESTOBJECT value=\" 7\t\" id=\"d\"   >", 7, "d"},
    };
    for (const auto& c : cases) {
        // The end tag and the line break put more bytes behind the value, so a number that ran
        // past its token would meet them.
        MemoryStream stream(std::string(c.text) + "\n</TESTOBJECT>\n");
        PXMLParser reader(&stream, nullptr);
        ASSERT_TRUE(reader.nextElement(false)) << c.text;
        int32_t value = 0;
        const char* id = nullptr;
        EXPECT_TRUE(reader.getAttribute(PTestObject::attributeValue, &value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // The id is checked as well as the number: reading the number in place must not disturb
        // the attribute beside it.
        ASSERT_TRUE(reader.readStringAttribute(PObject::attributeId, &id)) << c.text;
        EXPECT_STREQ(id, c.id) << c.text;
    }
    // A float value ends its tag the same way.
    for (const char* text : {"<TESTOBJECT weight=2.5>", "<TESTOBJECT weight=\" +2.5\t\" >"}) {
        MemoryStream stream(std::string(text) + "\n</TESTOBJECT>\n");
        PXMLParser reader(&stream, nullptr);
        ASSERT_TRUE(reader.nextElement(false)) << text;
        float weight = 0;
        EXPECT_TRUE(reader.getAttribute(PTestObject::attributeWeight, &weight)) << text;
        EXPECT_EQ(weight, 2.5f) << text;
    }
}

// Each case reads one block of values of a single type and compares the bytes stored, or expects
// the error that fits the damage.
TEST_F(XMLReaderTest, DataValues) {
    // Expected bytes are in little-endian order: -1 as an unsigned integer is four times FF, and
    // the half 1.5 is 0x3E00, stored as 00 3E. The char text is built with its length of 8,
    // because a zero byte inside would otherwise end it. Its first quote opens the run, and the
    // next quote is data, since the count of 4 decides where the run ends. Text that simply stops
    // gives insufficient data for numbers, while a wrong byte gives corrupt data.
    const struct {
        const char* what;
        uint32_t type;
        uint32_t count;
        std::string text;
        std::vector<uint8_t> bytes;
        PResult expected;
    } cases[] = {
        {"uint from a negative",
         DATA_TYPE_UINT,
         2,
         "-1 7 ",
         {0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0},
         PE_NO_ERROR},
        {"short", DATA_TYPE_SHORT, 2, "-2\n65535 ", {0xFE, 0xFF, 0xFF, 0xFF}, PE_NO_ERROR},
        {"uchar in hexadecimal", DATA_TYPE_UCHAR2, 1, "ff a ", {0xFF, 0x0A}, PE_NO_ERROR},
        {"half", DATA_TYPE_HALF, 1, "1.5e+00 ", {0x00, 0x3E}, PE_NO_ERROR},
        {"float", DATA_TYPE_FLOAT, 1, "-2.000000000e+00 ", {0, 0, 0, 0xC0}, PE_NO_ERROR},
        {"char: exactly count bytes",
         DATA_TYPE_CHAR,
         4,
         std::string("\n\"a\"\0b\" ", 8),
         {'a', '"', 0, 'b'},
         PE_NO_ERROR},
        {"a tag where a value belongs", DATA_TYPE_UINT, 3, "1 2 </TESTDATAVALUES>", {}, PE_CORRUPT_DATA},
        {"an integer with bytes after its digits", DATA_TYPE_UINT, 3, "1 2~00 3 ", {}, PE_CORRUPT_DATA},
        {"a long one, read through the token buffer",
         DATA_TYPE_UINT,
         2,
         "1 2" + std::string(80, 'x') + " ",
         {},
         PE_CORRUPT_DATA},
        {"a sign alone", DATA_TYPE_UINT, 3, "1 - 3 ", {}, PE_CORRUPT_DATA},
        {"bytes after a sign", DATA_TYPE_SHORT, 2, "-x1 2 ", {}, PE_CORRUPT_DATA},
        {"bytes between values", DATA_TYPE_USHORT, 3, "1 2 x 3 ", {}, PE_CORRUPT_DATA},
        {"a value ending in a tag's end", DATA_TYPE_UINT, 2, "1 2>", {}, PE_CORRUPT_DATA},
        // Floats: integers, minus zero, a plus sign, short exponents and the writer's infinities read;
        // anything after the number's digits, or a number without digits, is damage.
        {"floats in forms the writer does not use",
         DATA_TYPE_FLOAT,
         5,
         "-0 7 +1e3 .5E-0 2.\n",
         {0, 0, 0, 0x80, 0, 0, 0xE0, 0x40, 0, 0, 0x7A, 0x44, 0, 0, 0, 0x3F, 0, 0, 0, 0x40},
         PE_NO_ERROR},
        {"the writer's infinities",
         DATA_TYPE_FLOAT,
         2,
         "inf -inf ",
         {0, 0, 0x80, 0x7F, 0, 0, 0x80, 0xFF},
         PE_NO_ERROR},
        {"a float with letters after its digits", DATA_TYPE_FLOAT, 3, "1 1.5x 3 ", {}, PE_CORRUPT_DATA},
        {"a float with a second point", DATA_TYPE_FLOAT, 3, "1 1.5.2 3 ", {}, PE_CORRUPT_DATA},
        {"a float with an exponent mark alone", DATA_TYPE_FLOAT, 3, "1 1e 3 ", {}, PE_CORRUPT_DATA},
        {"a float with a signed exponent mark alone", DATA_TYPE_FLOAT, 3, "1 2.5e- 3 ", {}, PE_CORRUPT_DATA},
        {"a float with bytes after its exponent", DATA_TYPE_FLOAT, 3, "1 2.5e+01~ 3 ", {}, PE_CORRUPT_DATA},
        {"the writer's form with bytes after it",
         DATA_TYPE_FLOAT,
         2,
         "-2.000000000e+00x 1 ",
         {},
         PE_CORRUPT_DATA},
        {"a float sign alone", DATA_TYPE_FLOAT, 3, "1 - 3 ", {}, PE_CORRUPT_DATA},
        {"a float point alone", DATA_TYPE_FLOAT, 3, "1 . 3 ", {}, PE_CORRUPT_DATA},
        {"a float with two signs", DATA_TYPE_FLOAT, 3, "1 +-1 3 ", {}, PE_CORRUPT_DATA},
        {"a float in hexadecimal", DATA_TYPE_FLOAT, 3, "1 0x1p3 3 ", {}, PE_CORRUPT_DATA},
        {"a float with a decimal comma", DATA_TYPE_FLOAT, 3, "1 1,5 3 ", {}, PE_CORRUPT_DATA},
        {"an infinity the writer does not spell", DATA_TYPE_FLOAT, 3, "1 infinity 3 ", {}, PE_CORRUPT_DATA},
        {"a not-a-number the writer does not spell", DATA_TYPE_FLOAT, 3, "1 NaN 3 ", {}, PE_CORRUPT_DATA},
        {"a word for a float", DATA_TYPE_FLOAT, 3, "1 x 3 ", {}, PE_CORRUPT_DATA},
        {"a float out of range with bytes after it", DATA_TYPE_FLOAT, 2, "1e999x 3 ", {}, PE_CORRUPT_DATA},
        {"a float ending in a tag's end", DATA_TYPE_FLOAT, 2, "1 2.5>", {}, PE_CORRUPT_DATA},
        {"a long float, read through the token buffer",
         DATA_TYPE_FLOAT,
         2,
         "1 2.5" + std::string(80, '0') + "x ",
         {},
         PE_CORRUPT_DATA},
        {"a half with letters after its digits", DATA_TYPE_HALF, 2, "1.5e+00 2q ", {}, PE_CORRUPT_DATA},
        // Bytes: hexadecimal digits after an optional "0x", in either case; nothing else.
        {"bytes in forms the writer does not use",
         DATA_TYPE_UCHAR,
         3,
         "0xFF A 0x7f ",
         {0xFF, 0x0A, 0x7F},
         PE_NO_ERROR},
        {"a byte with letters after its digits", DATA_TYPE_UCHAR, 3, "1 fg 3 ", {}, PE_CORRUPT_DATA},
        {"a byte of a prefix alone", DATA_TYPE_UCHAR, 3, "1 0x 3 ", {}, PE_CORRUPT_DATA},
        {"a byte with a sign", DATA_TYPE_UCHAR, 3, "1 -1 3 ", {}, PE_CORRUPT_DATA},
        {"a byte with a point", DATA_TYPE_UCHAR, 3, "1 2.0 3 ", {}, PE_CORRUPT_DATA},
        {"a byte ending in a tag's end", DATA_TYPE_UCHAR, 2, "1 2>", {}, PE_CORRUPT_DATA},
        {"the file ends", DATA_TYPE_UINT, 3, "1 2", {}, PE_INSUFFICIENT_DATA},
        {"short char data", DATA_TYPE_CHAR, 4, "\"ab", {}, PE_CORRUPT_DATA},
        {"no char data", DATA_TYPE_CHAR, 4, "   ", {}, PE_CORRUPT_DATA},
        {"a type without text form", DATA_TYPE_NULL, 1, "1 ", {}, PE_INVALID_VALUE},
    };
    for (const auto& c : cases) {
        MemoryStream stream("<TESTDATAVALUES >" + c.text);
        PXMLParser reader(&stream, nullptr);
        // Moves past the opening tag, so that readValues starts at the first byte of the case's
        // text.
        ASSERT_TRUE(reader.nextElement(true));
        // Eight spare bytes of 0xAA follow the expected ones. A failing case lists no bytes, so
        // those eight, two 32-bit values, are all its room: a new failing case has to stop before
        // it would store more.
        std::vector<uint8_t> out(c.bytes.size() + 8, 0xAA);
        EXPECT_EQ(reader.readValues(getDataTypeInfo(c.type), out.data(), c.count), c.expected) << c.what;
        if (c.expected == PE_NO_ERROR) {
            // The end is worked out from the expected bytes and not from the count, because one
            // counted item can be several values: DATA_TYPE_UCHAR2 with a count of 1 gives two
            // bytes.
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + (long)c.bytes.size()), c.bytes)
                << c.what;
            EXPECT_EQ(out[c.bytes.size()], 0xAA) << c.what << ": nothing written past the values";
        }
    }
    // Null arguments are refused before any text is needed: the stream holds nothing after the
    // tag.
    MemoryStream stream("<TESTDATAVALUES >");
    PXMLParser reader(&stream, nullptr);
    uint8_t byte = 0;
    EXPECT_EQ(reader.readValues(nullptr, &byte, 1), PE_NULL_POINTER);
    EXPECT_EQ(reader.readValues(getDataTypeInfo(DATA_TYPE_UCHAR), nullptr, 1), PE_NULL_POINTER);
}

// One value among long runs of the writer's values, read where many bytes follow it as where few do: the
// values in other forms or spacings read as alone, damage stays damage. The run reader takes the writer's
// forms several at a time; every value it passes over is left to the reading of single values.
TEST_F(XMLReaderTest, OddValuesInsideLongRuns) {
    // Texts begin with their own spacing, which is part of the case. The bits are compared and not
    // the numbers, so that minus zero, 0x80000000, differs from zero. 16777217 lies halfway
    // between two floats and goes to the even one, 16777216, which is 0x4B800000. The 1e-38 is
    // below the smallest normal float, so its exponent bits are zero. Negative integers are
    // written as 0u minus the value to get their two's complement bits.
    const struct {
        const char* what;
        uint32_t type;
        std::string text;
        uint32_t bits; // the value's bits when it reads
        PResult expected;
    } cases[] = {
        {"float after two blanks", DATA_TYPE_FLOAT, "  2.500000000e+00", 0x40200000, PE_NO_ERROR},
        {"float after a carriage return", DATA_TYPE_FLOAT, "\r\n-2.500000000e+00", 0xC0200000, PE_NO_ERROR},
        {"float with a plus sign", DATA_TYPE_FLOAT, " +2.500000000e+00", 0x40200000, PE_NO_ERROR},
        {"float zero", DATA_TYPE_FLOAT, " 0.000000000e+00", 0x00000000, PE_NO_ERROR},
        {"float minus zero", DATA_TYPE_FLOAT, " -0.000000000e+00", 0x80000000, PE_NO_ERROR},
        {"float far out of the powers", DATA_TYPE_FLOAT, " 1.000000000e-38", 0x006CE3EE, PE_NO_ERROR},
        {"float on a halfway point", DATA_TYPE_FLOAT, " 1.677721700e+07", 0x4B800000, PE_NO_ERROR},
        {"float in another form", DATA_TYPE_FLOAT, " 2.5", 0x40200000, PE_NO_ERROR},
        {"float with an upper-case mark", DATA_TYPE_FLOAT, " 2.500000000E+00", 0x40200000, PE_NO_ERROR},
        {"float with a byte after it", DATA_TYPE_FLOAT, " 2.500000000e+00x", 0, PE_CORRUPT_DATA},
        {"float with a third exponent digit", DATA_TYPE_FLOAT, " 2.500000000e+001x", 0, PE_CORRUPT_DATA},
        {"float with a letter among its digits", DATA_TYPE_FLOAT, " 2.50000a000e+00", 0, PE_CORRUPT_DATA},
        {"float with a comma", DATA_TYPE_FLOAT, " 2,500000000e+00", 0, PE_CORRUPT_DATA},
        {"float with a bad exponent sign", DATA_TYPE_FLOAT, " 2.500000000e*00", 0, PE_CORRUPT_DATA},
        {"float with another byte for its exponent mark", DATA_TYPE_FLOAT, " 2.500000000x+00", 0,
         PE_CORRUPT_DATA},
        {"float sign alone", DATA_TYPE_FLOAT, " -", 0, PE_CORRUPT_DATA},
        {"integer after two blanks", DATA_TYPE_UINT, "  7919", 7919, PE_NO_ERROR},
        {"integer after a carriage return", DATA_TYPE_UINT, "\r\n-7919", 0u - 7919u, PE_NO_ERROR},
        {"integer with a plus sign", DATA_TYPE_UINT, " +7919", 7919, PE_NO_ERROR},
        {"integer of eight digits", DATA_TYPE_UINT, " 12345678", 12345678, PE_NO_ERROR},
        {"integer of ten digits", DATA_TYPE_UINT, " -2147483648", 0x80000000u, PE_NO_ERROR},
        {"integer of seven digits", DATA_TYPE_UINT, " 1234567", 1234567, PE_NO_ERROR},
        {"integer with a byte after it", DATA_TYPE_UINT, " 7919x", 0, PE_CORRUPT_DATA},
        {"integer with a point", DATA_TYPE_UINT, " 79.19", 0, PE_CORRUPT_DATA},
        {"integer of eight digits and a byte", DATA_TYPE_UINT, " 12345678x", 0, PE_CORRUPT_DATA},
        {"integer sign alone", DATA_TYPE_UINT, " -", 0, PE_CORRUPT_DATA},
        {"integer with two signs", DATA_TYPE_UINT, " --1", 0, PE_CORRUPT_DATA},
        {"integer with a letter among its digits", DATA_TYPE_UINT, " 79x19", 0, PE_CORRUPT_DATA},
        {"integer with a sign among its digits", DATA_TYPE_UINT, " 79-19", 0, PE_CORRUPT_DATA},
        {"integer with a sign after it", DATA_TYPE_UINT, " 7919-", 0, PE_CORRUPT_DATA},
        {"integer after three blanks", DATA_TYPE_UINT, "   -7919", 0u - 7919u, PE_NO_ERROR},
        {"integer with leading zeros", DATA_TYPE_UINT, " -0000007", 0u - 7u, PE_NO_ERROR},
    };
    // The odd value at each of the four places of a group the run readers may take at once.
    for (const auto& c : cases) {
        // The values 20 to 23 leave the remainders 0 to 3 when divided by four, which puts the odd
        // value at each place of a group in turn.
        for (uint32_t before = 20; before < 24; before++) {
            const bool floats = c.type == DATA_TYPE_FLOAT;
            // The surrounding values are in the writer's own form, so the run reader takes them.
            // As bits, -12.5 is 0xC1480000.
            const std::string value = floats ? "-1.250000000e+01 " : "-65535 ";
            const uint32_t valueBits = floats ? 0xC1480000 : 0u - 65535u;
            std::string text = "<TESTDATAVALUES >\n";
            for (uint32_t i = 0; i < before; i++) {
                // A line break follows every eighth value, after its blank, so the runs also cross
                // line ends.
                text += value + (i % 8 == 7 ? "\n" : "");
            }
            std::string oddText = c.text;
            // Takes off one leading blank, which the value before already supplies. A text
            // starting with two blanks keeps its second, and one starting with a carriage return
            // is left whole.
            oddText.erase(0, oddText[0] == ' ' ? 1 : 0); // the values before it end in a blank
            text += oddText + " ";
            // Between 17 and 20 more values follow, filling the total up to 41, so the odd value
            // is read with plenty of bytes behind it.
            for (uint32_t i = before + 1; i < 41; i++) {
                text += value;
            }
            text += "\n</TESTDATAVALUES>\n";
            MemoryStream stream(text);
            PXMLParser reader(&stream, nullptr);
            ASSERT_TRUE(reader.nextElement(true)) << c.what;
            std::vector<uint32_t> out(41, 0xAAAAAAAA);
            ASSERT_EQ(reader.readValues(getDataTypeInfo(c.type), out.data(), 41), c.expected)
                << c.what << " after " << before;
            // After a failure the contents of the buffer are not looked at: the values before the
            // damage may have been stored.
            if (c.expected != PE_NO_ERROR) {
                continue;
            }
            // All 41 are compared and not just the odd one, since a run reader that lost its place
            // would spoil the neighbours.
            for (uint32_t i = 0; i < 41; i++) {
                EXPECT_EQ(out[i], i == before ? c.bits : valueBits) << c.what << ": value " << i;
            }
        }
    }
}

// Char data read in pieces continues the same quoted run; the closing quote is passed before the next tag.
TEST_F(XMLReaderTest, CharDataInPieces) {
    // Seven characters lie between the outer quotes: a, b, c, a quote, d, e and f. The inner quote
    // must be taken as data although it looks like the end.
    MemoryStream stream("<TESTDATAVALUES >\n\"abc\"def\"</TESTDATAVALUES>\n");
    PXMLParser reader(&stream, nullptr);
    ASSERT_TRUE(reader.nextElement(true));
    // Zero-filled, so the eighth byte ends the string once seven have been read.
    char out[8] = {};
    ASSERT_EQ(reader.readValues(getDataTypeInfo(DATA_TYPE_CHAR), out, 2), PE_NO_ERROR);
    // The first call stopped after "ab", inside the quotes. This one goes on with c and must not
    // look for another opening quote.
    ASSERT_EQ(reader.readValues(getDataTypeInfo(DATA_TYPE_CHAR), out + 2, 5), PE_NO_ERROR);
    EXPECT_STREQ(out, "abc\"def");
    // The closing quote is still unread here. It has to be passed silently, or it would count as
    // loose text before the end tag.
    ASSERT_TRUE(reader.nextElement(true));
    EXPECT_EQ(reader.getCurrentElement(), PElementType::getPseudoType());
    EXPECT_FALSE(reader.nextElement(true));
    EXPECT_EQ(reader.getReadResult(), PE_NO_ERROR);
}

// Loads complete files with one thing changed in each, to show that damage found deep in an
// attribute or data block comes out as the result of the whole load. Harmless variations stand
// among them to show that the checks don't refuse too much.
TEST_F(XMLReaderTest, BrokenFilesFailTheLoad) {
    // The id "a" matters: each case that loads is checked by finding an object of that name, so a
    // changed body has to keep one.
    const std::string object = "<LIBRARY >\n<TESTOBJECT value=\"1\" id=\"a\" >\n</TESTOBJECT>\n</LIBRARY>\n";
    const std::string whole = databaseFile(object);
    const std::string tail = "</VRDXDATABASE>\n</VRDXFILE>\n";
    // The whole file with another text for the integer attribute.
    const auto withValue = [&](const std::string& value) {
        std::string text = whole;
        // The 7 steps over value=" to reach the digit 1, which alone is replaced; the quotes stay.
        return text.replace(text.find("value=\"1\"") + 7, 1, value);
    };
    // The whole file with a float attribute of that text.
    const auto withWeight = [&](const std::string& weight) {
        std::string text = whole;
        // The new attribute goes in front of the id, so the tag goes on after it and the id must
        // still be read.
        return text.insert(text.find(" id=\"a\""), " weight=\"" + weight + "\"");
    };
    // The whole file with a data block of that type and count holding the text.
    const auto withData = [&](const char* type, int count, const std::string& values) {
        return databaseFile(join("<TESTDATA id=\"a\" dataType=\"", type, "\" elementCount=\"", count,
                                 "\" >\n<TESTDATAVALUES >\n", values, "\n</TESTDATAVALUES>\n</TESTDATA>\n"));
    };
    // The whole file with a float vector attribute of that text on the database element.
    const auto withUp = [&](const std::string& up) {
        std::string text = whole;
        // 15 is the length of the tag "<VRDXDATABASE >", which is replaced whole by one with the
        // attribute.
        return text.replace(text.find("<VRDXDATABASE >"), 15, "<VRDXDATABASE up=\"" + up + "\" >");
    };
    // The cut files take 12 bytes off, the length of "</VRDXFILE>" with its line break, or stop
    // after "val" or within the quoted id. Text that is missing gives insufficient data, while
    // text that is wrong gives corrupt data. Vectors are uneven on purpose: too few values load,
    // one too many is refused. An empty number is refused too, unlike an empty string.
    const struct {
        const char* what;
        std::string text;
        PResult expected;
    } cases[] = {
        {"the whole file", whole, PE_NO_ERROR},
        {"after a byte order mark", "\xEF\xBB\xBF" + whole, PE_NO_ERROR},
        {"cut before the last end tag", whole.substr(0, whole.size() - 12), PE_INSUFFICIENT_DATA},
        {"cut inside a tag", whole.substr(0, whole.find("value=") + 3), PE_INSUFFICIENT_DATA},
        {"cut inside a quoted value", whole.substr(0, whole.find("\"a\"") + 2), PE_INSUFFICIENT_DATA},
        {"cut inside an unknown element", databaseFile("<UNKNOWN >\n<TESTOBJECT  />\n").substr(0, 140),
         PE_INSUFFICIENT_DATA},
        {"text where an element belongs", databaseFile("loose text\n" + object), PE_CORRUPT_DATA},
        {"an end tag with nothing open", whole + "</VRDXFILE>\n", PE_CORRUPT_DATA},
        {"a token over the limit",
         databaseFile(join("<", std::string(PXMLParser::MAX_TOKEN_BYTES, 'N'), " />\n")), PE_CORRUPT_DATA},
        {"text after the declaration", "<?xml ?>\ntext VRDX\n", PE_CORRUPT_DATA},
        {"no VRDXFILE", "<?xml ?>\n<VRDXDATABASE >\n" + tail, PE_CORRUPT_DATA},
        {"an integer value with spaces around it", withValue("\t-1 "), PE_NO_ERROR},
        {"an integer value with bytes after its digits", withValue("2~00"), PE_CORRUPT_DATA},
        {"an integer value with letters after its digits", withValue("12abc"), PE_CORRUPT_DATA},
        {"an integer value of a sign alone", withValue("-"), PE_CORRUPT_DATA},
        {"an integer value with bytes after its sign", withValue("+x5"), PE_CORRUPT_DATA},
        {"two integers for one value", withValue("7 8"), PE_CORRUPT_DATA},
        {"an empty integer value", withValue(""), PE_CORRUPT_DATA},
        {"a float value with spaces around it", withWeight(" -2.5e-1\t"), PE_NO_ERROR},
        {"a float value written as an integer", withWeight("-0"), PE_NO_ERROR},
        {"a float value with letters after its digits", withWeight("1.5x"), PE_CORRUPT_DATA},
        {"a float value with a second point", withWeight("1.5.2"), PE_CORRUPT_DATA},
        {"a float value with an exponent mark alone", withWeight("1e"), PE_CORRUPT_DATA},
        {"a float value of a sign alone", withWeight("-"), PE_CORRUPT_DATA},
        {"a float value of a point alone", withWeight("."), PE_CORRUPT_DATA},
        {"a float value the writer does not spell", withWeight("nan(1)"), PE_CORRUPT_DATA},
        {"two floats for one value", withWeight("1 2"), PE_CORRUPT_DATA},
        {"an empty float value", withWeight(""), PE_CORRUPT_DATA},
        {"a float vector", withUp("0.000000000e+00 1.000000000e+00 -0"), PE_NO_ERROR},
        {"a float vector short of its last values", withUp(" 0 1\n"), PE_NO_ERROR},
        {"a float vector with letters after a value's digits", withUp("0 1x 0"), PE_CORRUPT_DATA},
        {"a float vector with a value too many", withUp("0 1 0 1"), PE_CORRUPT_DATA},
        {"a float vector with commas", withUp("0, 1, 0"), PE_CORRUPT_DATA},
        {"float data", withData("float", 2, "-2.500000000e-01 7 "), PE_NO_ERROR},
        {"float data with letters after a value's digits", withData("float", 2, "1.5 2x "), PE_CORRUPT_DATA},
        {"float data with bytes after an exponent", withData("float", 2, "1e5e 2 "), PE_CORRUPT_DATA},
        {"byte data", withData("uchar", 3, "ff 0 7 "), PE_NO_ERROR},
        {"byte data with letters after a value's digits", withData("uchar", 3, "ff 0z 7 "), PE_CORRUPT_DATA},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a database of its own, broken0, broken1 and so on, so nothing loaded by
        // one case can answer for another.
        PDatabase* database = createTestDatabase((join("broken", n++)).c_str());
        ASSERT_NE(database, nullptr);
        EXPECT_EQ(loadFromBytes(database, c.text), c.expected) << c.what;
        if (c.expected == PE_NO_ERROR) {
            // A result of no error isn't enough by itself: the object must really have arrived.
            EXPECT_NE(database->findObject("a"), nullptr) << c.what;
        }
    }
}

// Tokens are taken from the stream's buffer in whole runs: a buffer end at every place in an element, and
// a value far longer than the first token buffer, read as when the bytes come one at a time.
TEST_F(XMLReaderTest, TokensAcrossBufferEnds) {
    // The id includes a reference, &amp;, so one of the shifts ends the buffer in the middle of
    // it, and it must still decode to "&".
    const std::string first = "<TESTOBJECT value=\"-7\" id=\"a b = >\t\n  c&amp;d\" weight=\"2.5\" >\n";
    const std::string longId(3000, 'x');
    // Blanks put exactly shift bytes of the element before byte 2048 of the text. With a shift of
    // 1 the boundary comes right after "<"; with the largest it comes after the element's line
    // break.
    for (size_t shift = 1; shift <= first.size(); shift++) {
        // The second element's id of 3000 characters needs the token buffer to grow, but stays
        // under the 4095 at which ids are cut.
        MemoryStream stream(std::string(2048 - shift, ' ') + first + "<TESTOBJECT id=\"" + longId + "\">\n");
        PXMLParser reader(&stream, nullptr);
        ASSERT_TRUE(reader.nextElement(false)) << shift;
        int32_t value = 0;
        float weight = 0;
        const char* id = nullptr;
        ASSERT_TRUE(reader.getAttribute(PTestObject::attributeValue, &value)) << shift;
        ASSERT_TRUE(reader.readStringAttribute(PObject::attributeId, &id)) << shift;
        EXPECT_STREQ(id, "a b = >\t\n  c&d") << shift;
        ASSERT_TRUE(reader.getAttribute(PTestObject::attributeWeight, &weight)) << shift;
        EXPECT_EQ(value, -7) << shift;
        EXPECT_EQ(weight, 2.5f) << shift;
        ASSERT_TRUE(reader.nextElement(false)) << shift;
        ASSERT_TRUE(reader.readStringAttribute(PObject::attributeId, &id)) << shift;
        // Compared inside EXPECT_TRUE so that a failure prints only the length, and not two texts
        // of 3000 characters.
        EXPECT_TRUE(std::string(id) == longId) << shift << ": " << std::strlen(id) << " bytes";
    }
}

// Names are remembered once looked up: names alike in length and first and last bytes, known and unknown,
// one attribute name on element types with and without it, and a name at the place of another that
// starts it, each keep their own answer.
TEST_F(XMLReaderTest, NamesMetAgainKeepTheirOwnMeaning) {
    // The unknown name "vaxue" matches "value" in length, first byte and last byte, as TXXXXXXXXT
    // does TESTOBJECT, so a lookup remembered by those alone would mix them up. "valuex" begins
    // with the known name. The attribute is asked of TESTOBJECT and TESTDERIVED, which have it,
    // and of VRDXDATABASE, which doesn't.
    MemoryStream stream(
        "<TESTOBJECT value=\"1\" vaxue=\"2\" />\n<TXXXXXXXXT value=\"3\" />\n"
        "<TESTOBJECT vaxue=\"4\" value=\"5\" />\n<TESTDERIVED value=\"6\" />\n"
        "<VRDXDATABASE value=\"7\" />\n<TESTOBJECT value=\"8\" />\n<TESTDERIVED vaxue=\"9\" />\n"
        "<TESTOBJECT value=\"10\" />\n<TESTOBJECT valuex=\"11\" />\n<TESTOBJECT value=\"12\" />\n");
    PXMLParser reader(&stream, nullptr);
    // Nine rows for ten elements: TXXXXXXXXT is unknown and skipped, so its value of 3 appears
    // nowhere. The 12 at the end shows that the failed lookup of "valuex" did not spoil "value".
    const struct {
        const PElementType* type;
        int32_t value; // -1: none
    } expected[] = {
        {&PTestObject::staticType, 1},  {&PTestObject::staticType, 5},  {&PTestDerived::staticType, 6},
        {&PDatabase::staticType, -1},   {&PTestObject::staticType, 8},  {&PTestDerived::staticType, -1},
        {&PTestObject::staticType, 10}, {&PTestObject::staticType, -1}, {&PTestObject::staticType, 12},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(reader.nextElement(false)) << e.value;
        EXPECT_EQ(reader.getCurrentElement(), e.type) << e.value;
        // Set to -1 before each read, because an attribute that isn't there must leave the
        // variable alone; the result of the call is ignored for that reason.
        int32_t value = -1;
        (void)reader.getAttribute(PTestObject::attributeValue, &value);
        EXPECT_EQ(value, e.value) << e.type->getName();
    }
    // The end of the text is reached here without an error, so the skipped element left no tag
    // half read.
    EXPECT_FALSE(reader.nextElement(false));
    EXPECT_EQ(reader.getReadResult(), PE_NO_ERROR);
}

// A tag of the same bytes as the start or end tag read before is known without a search; tags that start
// alike but differ in their name, in the byte after it or in the blank, tags cut by the end of the text, and
// an end tag with nothing open still read as every other tag.
TEST_F(XMLReaderTest, TagsMetAgainReadAsTheFirst) {
    // walk writes the read result as a number, so the expected strings need the error codes in the
    // same form.
    const std::string corrupt = std::to_string(PE_CORRUPT_DATA);
    const std::string shortFile = std::to_string(PE_INSUFFICIENT_DATA);
    // Each text first shows the reader a normal TESTOBJECT, then a tag that differs slightly. In
    // the second case TESTOBJECTS is skipped with the object inside it, so only "a" and "d" are
    // seen. In the fourth, </TESTOBJECTX> still closes the open TESTOBJECT. In the sixth the cut
    // end tag is not reported as an end, and the walk stops with insufficient data.
    const struct {
        const char* name;
        std::string text;
        std::string stopping; // walked with stop-at-end
        std::string passing;  // without
    } cases[] = {
        {"the same tags again",
         "<VRDXFILE >\n<TESTOBJECT id=\"a\" >\n</TESTOBJECT>\n<TESTOBJECT id=\"b\" >\n</TESTOBJECT>\n"
         "<TESTOBJECT id=\"c\" >\n</TESTOBJECT>\n</VRDXFILE>\n",
         "VRDXFILE TESTOBJECT / TESTOBJECT / TESTOBJECT / / false:0", "VRDXFILE TESTOBJECT TESTOBJECT TESTOBJECT false:0"},
        {"a longer unknown name after a known one",
         "<VRDXFILE >\n<TESTOBJECT id=\"a\" >\n</TESTOBJECT>\n<TESTOBJECTS id=\"b\" >\n"
         "<TESTOBJECT id=\"c\" >\n</TESTOBJECT>\n</TESTOBJECTS>\n<TESTOBJECT id=\"d\" >\n</TESTOBJECT>\n</VRDXFILE>\n",
         "VRDXFILE TESTOBJECT / TESTOBJECT / / false:0", "VRDXFILE TESTOBJECT TESTOBJECT false:0"},
        {"another type of the same length, a tab, a closed tag",
         "<VRDXFILE >\n<TESTOBJECT id=\"a\" >\n</TESTOBJECT>\n<TESTDERIVED id=\"b\" >\n</TESTDERIVED>\n"
         "<TESTOBJECT\tid=\"c\" >\n</TESTOBJECT>\n<TESTOBJECT>\n</TESTOBJECT>\n<TESTOBJECT id=\"d\" />\n</VRDXFILE>\n",
         "VRDXFILE TESTOBJECT / TESTDERIVED / TESTOBJECT / TESTOBJECT / TESTOBJECT / / false:0",
         "VRDXFILE TESTOBJECT TESTDERIVED TESTOBJECT TESTOBJECT TESTOBJECT false:0"},
        {"end tags of other names and with a blank",
         "<VRDXFILE >\n<TESTOBJECT id=\"a\" >\n</TESTOBJECT>\n<TESTOBJECT id=\"b\" >\n</TESTOBJECTX>\n"
         "<TESTOBJECT id=\"c\" >\n</TESTOBJECT >\n<TESTOBJECT id=\"d\" >\n</TESTOBJECT>\n</VRDXFILE>\n",
         "VRDXFILE TESTOBJECT / TESTOBJECT / TESTOBJECT / TESTOBJECT / / false:0",
         "VRDXFILE TESTOBJECT TESTOBJECT TESTOBJECT TESTOBJECT false:0"},
        {"an end tag with nothing open",
         "<VRDXFILE >\n<TESTOBJECT id=\"a\" >\n</TESTOBJECT>\n</VRDXFILE>\n</TESTOBJECT>\n",
         "VRDXFILE TESTOBJECT / / false:" + corrupt, "VRDXFILE TESTOBJECT false:" + corrupt},
        {"tags cut by the end",
         "<VRDXFILE >\n<TESTOBJECT id=\"a\" >\n</TESTOBJECT>\n<TESTOBJECT id=\"b\" >\n</TESTOBJEC",
         "VRDXFILE TESTOBJECT / TESTOBJECT false:" + shortFile, "VRDXFILE TESTOBJECT TESTOBJECT false:" + shortFile},
        {"the last end tags without a line after them",
         "<VRDXFILE >\n<TESTOBJECT id=\"a\" >\n</TESTOBJECT>\n<TESTOBJECT id=\"b\" >\n</TESTOBJECT></VRDXFILE>",
         "VRDXFILE TESTOBJECT / TESTOBJECT / / false:0", "VRDXFILE TESTOBJECT TESTOBJECT false:0"},
    };
    for (const auto& c : cases) {
        // Both ways are walked, since passing over ends takes another path through the same tags
        // and must arrive at the same read result.
        EXPECT_EQ(walk(c.text, true), c.stopping) << c.name;
        EXPECT_EQ(walk(c.text, false), c.passing) << c.name;
    }
}

// A file that starts with the declaration goes to this reader when "VRDX" stands in the bytes the stream
// buffer holds, whatever the buffer's size.
TEST_F(XMLReaderTest, LoadDispatch) {
    const std::string file = databaseFile("<TESTOBJECT id=\"a\"  />\n");
    // The file is the same each time and only the buffer changes, so the choice of reader can't
    // depend on having the whole file in memory.
    for (uint32_t bufferSize : {2048u, 4096u, 65536u}) {
        PDatabase* database = createTestDatabase((join("dispatch", bufferSize)).c_str());
        EXPECT_EQ(loadFromBytes(database, file, bufferSize), PE_NO_ERROR) << bufferSize;
        EXPECT_NE(database->findObject("a"), nullptr) << bufferSize;
    }
    // With a byte order mark the text no longer begins with "<", yet it must still be sent to the
    // XML reader.
    PDatabase* marked = createTestDatabase("marked.vrdx");
    EXPECT_EQ(loadFromBytes(marked, "\xEF\xBB\xBF" + file), PE_NO_ERROR);
    EXPECT_NE(marked->findObject("a"), nullptr);

    // The magic only after the first buffer: the prefix searched is what the buffer holds.
    const std::string late = "<?xml" + std::string(3000, ' ') + "?>\n<VRDXFILE >\n</VRDXFILE>\n";
    // The 3000 blanks push "VRDX" out of the first buffer. The file is well formed, but it isn't
    // recognized, and the load reports corrupt data.
    PDatabase* unmarked = createTestDatabase("late.vrdx");
    EXPECT_EQ(loadFromBytes(unmarked, late), PE_CORRUPT_DATA);
}

} // namespace VRDX::Testing

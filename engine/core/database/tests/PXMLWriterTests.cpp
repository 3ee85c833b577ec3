#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PXMLParserNumbers.h"
#include "engine/core/database/tests/XMLTest.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PPackedFloat.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

class XMLWriterTest : public XMLTest {
protected:
    // What the writer makes of one data element holding the values.
    static std::string dataText(uint32_t typeId, const void* values, uint32_t count) {
        MemoryStream stream("");
        PXMLParser writer(&stream, nullptr);
        EXPECT_EQ(writer.beginElement(&PTestDataObject::valuesType), PE_NO_ERROR);
        EXPECT_EQ(writer.writeValues(getDataTypeInfo(typeId), values, count), PE_NO_ERROR);
        EXPECT_EQ(writer.endElement(&PTestDataObject::valuesType), PE_NO_ERROR);
        stream.close();
        return stream.written;
    }

    // A database whose creator, machine and date come from a file instead of this machine.
    PDatabase* makeNeutral(const char* name) {
        PDatabase* database = createTestDatabase(name);
        EXPECT_EQ(
            loadFromBytes(database, xmlFile("<VRDXDATABASE creator=\"seed\" creationMachine=\"machine\" "
                                            "creationDate=\"2000-01-01\" >\n</VRDXDATABASE>\n")),
            PE_NO_ERROR);
        return database;
    }
};

} // namespace

TEST_F(XMLWriterTest, ASmallDatabaseIsWrittenExactly) {
    PDatabase* database = makeNeutral("golden.vrdx");
    database->setScale(1.0f, 2.5f, -0.125f);
    database->setUp(0.0f, 0.0f, 1.0f);
    PTestObject* a = makeTestObject(database, "a", 7);
    PTestObject* b = makeTestObject(database, "b", -1);
    ASSERT_EQ(a->setLinkTo(b), PE_NO_ERROR);
    ASSERT_EQ(a->addUserData(b, PLinkHandler::getDefault()), PE_NO_ERROR);
    PTestDataObject* data = database->createObject<PTestDataObject>("d", nullptr);
    data->setBlock(DATA_TYPE_UINT, 2);
    const uint32_t values[2] = {4294967295u, 5};
    std::memcpy(&data->values[0], values, sizeof(values));

    // Objects are written newest first within their type.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
        "<VRDXFILE version=\"2.2.0.0\" >\n"
        "<VRDXDATABASE creator=\"seed\" creationMachine=\"machine\" creationDate=\"2000-01-01\" "
        "scale=\"1.000000000e+00 2.500000000e+00 -1.250000000e-01\" "
        "up=\"0.000000000e+00 0.000000000e+00 1.000000000e+00\" >\n"
        "<TYPEINFO typeName=\"TESTOBJECT\" typeCount=\"2\"  />\n"
        "<TYPEINFO typeName=\"TESTDATA\" typeCount=\"1\"  />\n"
        "<LIBRARY type=\"TESTOBJECT\" >\n"
        "<TESTOBJECT value=\"-1\" link=\"\" id=\"b\" >\n"
        "</TESTOBJECT>\n"
        "<TESTOBJECT value=\"7\" link=\"#b\" id=\"a\" >\n"
        "<USERDATA object=\"#b\"  />\n"
        "</TESTOBJECT>\n"
        "</LIBRARY>\n"
        "<LIBRARY type=\"TESTDATA\" >\n"
        "<TESTDATA dataType=\"uint\" elementCount=\"2\" id=\"d\" >\n"
        "<TESTDATAVALUES >\n"
        "-1 5 </TESTDATAVALUES>\n"
        "</TESTDATA>\n"
        "</LIBRARY>\n"
        "</VRDXDATABASE>\n"
        "</VRDXFILE>\n";
    EXPECT_EQ(save(database), expected);
    EXPECT_EQ(expected.find('\n'), 61u) << "the declaration line";
}

TEST_F(XMLWriterTest, DataValuesByBaseType) {
    std::vector<float> floats(17);
    for (size_t i = 0; i < floats.size(); i++) {
        floats[i] = (float)i * 0.5f;
    }
    std::string floatLines;
    for (size_t i = 0; i < floats.size(); i++) {
        char text[32];
        std::snprintf(text, sizeof(text), "%s%.9e ", i == 8 || i == 16 ? "\n" : "", (double)floats[i]);
        floatLines += text;
    }
    std::vector<int32_t> integers(17);
    std::string integerLines;
    for (size_t i = 0; i < integers.size(); i++) {
        integers[i] = (int32_t)i - 3;
        integerLines += join(i == 16 ? "\n" : "", integers[i], " ");
    }
    std::vector<uint8_t> bytes(33);
    std::string byteLines;
    for (size_t i = 0; i < bytes.size(); i++) {
        bytes[i] = (uint8_t)(i * 8);
        char text[8];
        std::snprintf(text, sizeof(text), "%s%x ", i == 32 ? "\n" : "", bytes[i]);
        byteLines += text;
    }
    const uint16_t shorts[3] = {0xFFFF, 0x8000, 0x7FFF};
    const uint16_t halves[2] = {floatToHalf(1.5f), floatToHalf(-0.0f)};
    const float matrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const uint32_t packed = 0xC0000001u;
    const char text[] = "a \"quoted\"\0 tail";

    const struct {
        const char* what;
        uint32_t type;
        const void* values;
        uint32_t count;
        std::string content;
    } cases[] = {
        {"17 floats, 8 to a line", DATA_TYPE_FLOAT, floats.data(), 17, floatLines},
        {"float2: the count is of elements", DATA_TYPE_FLOAT2, floats.data(), 1,
         "0.000000000e+00 5.000000000e-01 "},
        {"float3x4 values as floats", DATA_TYPE_FLOAT3X4, matrix, 1,
         "1.000000000e+00 0.000000000e+00 0.000000000e+00 0.000000000e+00 0.000000000e+00 1.000000000e+00 "
         "0.000000000e+00 0.000000000e+00 \n0.000000000e+00 0.000000000e+00 1.000000000e+00 "
         "0.000000000e+00 "},
        {"17 ints, 16 to a line", DATA_TYPE_INT, integers.data(), 17, integerLines},
        {"uint as %d", DATA_TYPE_UINT, &packed, 1, "-1073741823 "},
        {"11_11_10 as a uint", DATA_TYPE_11_11_10, &packed, 1, "-1073741823 "},
        {"short sign-extended", DATA_TYPE_SHORT, shorts, 3, "-1 -32768 32767 "},
        {"shortun sign-extended", DATA_TYPE_SHORTUN, shorts, 3, "-1 -32768 32767 "},
        {"ushort", DATA_TYPE_USHORT, shorts, 3, "65535 32768 32767 "},
        {"33 bytes in hexadecimal, 32 to a line", DATA_TYPE_UCHAR, bytes.data(), 33, byteLines},
        {"half as float", DATA_TYPE_HALF2, halves, 1, "1.500000000e+00 -0.000000000e+00 "},
        {"char: exactly the bytes asked for, quotes as references", DATA_TYPE_CHAR, text, sizeof(text),
         std::string("\"a &#34;quoted&#34;\0 tail\0\"", sizeof(text) + 10)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dataText(c.type, c.values, c.count),
                  "<TESTDATAVALUES >\n" + c.content + "</TESTDATAVALUES>\n")
            << c.what;
    }
}

// Every float comes back bit for bit from its text, and the text is printf's in the C locale. Run under
// a locale whose decimal point is a comma when one is installed.
TEST_F(XMLWriterTest, NumberTextIsTheCLocales) {
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char* chosen = nullptr;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    std::mt19937 random(7);
    std::vector<float> samples = {0.0f,     -0.0f,     1e-45f, -3.4028235e38f,
                                  INFINITY, -INFINITY, 0.1f,   16777217.0f};
    for (int i = 0; i < 20000; i++) {
        const uint32_t bits = (uint32_t)random();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        if (!std::isnan(value)) {
            samples.push_back(value);
        }
    }
    locale_t cLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    ASSERT_NE(cLocale, (locale_t)0);
    for (float value : samples) {
        char ours[NUMBER_TEXT_SIZE + 1];
        ours[formatFloat(ours, value)] = '\0';
        const locale_t previous = uselocale(cLocale);
        char reference[64];
        std::snprintf(reference, sizeof(reference), "%.9e", (double)value);
        uselocale(previous);
        ASSERT_STREQ(ours, reference);
        const char* end = nullptr;
        float back = 0.0f;
        ASSERT_TRUE(parseFloat(ours, ours + std::strlen(ours), &back, &end)) << ours;
        ASSERT_EQ(std::memcmp(&back, &value, sizeof(value)), 0) << ours;
        ASSERT_EQ(end, ours + std::strlen(ours));
    }
    freelocale(cLocale);

    // Floats and bytes: the whole text but for white space around them, or nothing; values out of the
    // float range as atof has them.
    const struct {
        const char* text;
        bool read;
        float value;
    } floats[] = {
        {" +2.5e1\t", true, 25.0f},
        {"1e400", true, INFINITY},
        {"-1e400\n", true, -INFINITY},
        {"1e-60", true, 0.0f},
        {"-3.4028236e38", true, -INFINITY},
        {"1e99999999999", true, INFINITY},
        {"-0.00001e-99999999999", true, -0.0f},
        {"-inf", true, -INFINITY},
        {"+2.5e1x", false, 0},
        {"1e400x", false, 0},
        {"2.5 1", false, 0},
        {"infx", false, 0},
        {"in", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {" ", false, 0},
    };
    for (const auto& c : floats) {
        float value = 0.0f;
        EXPECT_EQ(parseWholeFloat(c.text, c.text + std::strlen(c.text), &value), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(std::memcmp(&value, &c.value, sizeof(value)), 0) << c.text;
        }
    }
    // Past the double range by its digits rather than its exponent.
    for (const auto& [text, value] :
         {std::pair<std::string, float>{"1" + std::string(400, '0') + ".5", INFINITY},
          {"-0." + std::string(400, '0') + "1e+50", -0.0f}}) {
        float read = 1.0f;
        EXPECT_TRUE(parseWholeFloat(text.data(), text.data() + text.size(), &read)) << text;
        EXPECT_EQ(std::memcmp(&read, &value, sizeof(read)), 0) << text;
    }
    const struct {
        const char* text;
        bool read;
        uint32_t value;
    } hexes[] = {
        {"ff", true, 255u},  {" 0XaB\r", true, 0xABu}, {"123456789", true, 0x23456789u},
        {"ff ff", false, 0}, {"0x", false, 0},         {"x1", false, 0},
        {"+1", false, 0},    {"", false, 0},
    };
    for (const auto& c : hexes) {
        uint32_t value = 0;
        EXPECT_EQ(parseHex(c.text, c.text + std::strlen(c.text), &value), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // Integers: the whole text but for white space around them, or nothing.
    const struct {
        const char* text;
        bool read;
        uint32_t value;
    } integers[] = {
        {"4294967295", true, 4294967295u},
        {" -1\n", true, 4294967295u},
        {"+12\t", true, 12u},
        {"12abc", false, 0},
        {"2~00", false, 0},
        {"-", false, 0},
        {"- 1", false, 0},
        {"1 2", false, 0},
        {"", false, 0},
        {" ", false, 0},
        // Eight bytes or more after the sign: digits read eight bytes at once where fewer than eight are.
        {"1234567 ", true, 1234567u},
        {"-0000012\t\t", true, 0u - 12u},
        {"12345678", true, 12345678u},
        {"+123456789012", true, (uint32_t)(123456789012ull % (1ull << 32))},
        {"123456x ", false, 0},
        {"1234567\xB9 ", false, 0},
        {"\3772345678", false, 0},
        // Nine to sixteen digits up to the end: the first and last eight bytes read at once.
        {"-1762802773", true, 0u - 1762802773u},
        {"+265005679", true, 265005679u},
        {"1234567890123456", true, (uint32_t)(1234567890123456ull % (1ull << 32))},
        {"12345678901234567", true, (uint32_t)(12345678901234567ull % (1ull << 32))},
        {"000000001", true, 1u},
        {" 123456789 ", true, 123456789u},
        {"1234x6789", false, 0},
        {"12345678x", false, 0},
        {"x23456789", false, 0},
        {"-12345678-", false, 0},
        {"1234567 9", false, 0},
        {"12345678\xB9", false, 0},
        {"--12345678", false, 0},
    };
    for (const auto& c : integers) {
        uint32_t value = 0;
        EXPECT_EQ(parseInteger(c.text, c.text + std::strlen(c.text), &value), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    std::setlocale(LC_NUMERIC, "C");
    if (chosen == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed; checked in the C locale only";
    }
}

// Runs of integers read 64 bytes a step where the processor has the permutes for it, against the reading
// of one value at a time: the same count, end and values, and nothing written past them, over texts made
// of the writer's values and of every other form and spacing the run reader passes over or refuses (long
// values, plus signs, runs of white space, bytes inside or after a value, a sign alone, a tag), cut
// anywhere, so that each lands at every place of a step and at its edges.
TEST_F(XMLWriterTest, IntegerRunsReadWideAsOneAtATime) {
    uint64_t taken = 0;
    const char* end = nullptr;
    const char probe[] = "1 ";
    if (!parsePlainIntegersWith(KernelInstructions::AVX512, probe, probe + 2, nullptr, 0, &end, &taken)) {
        GTEST_SKIP() << "the processor has no AVX-512 byte permutes";
    }
    const char* const values[] = {"0",         "7",          "-1",          "65535", "-65535",
                                  "1234567",   "-9999999",   "0000001",     "-0",    "12345678",
                                  "-87654321", "4294967295", "-2147483648", "+5",    "+0012"};
    const char* const blanks[] = {" ", " ", " ", " ", "\n", " \n", "\t", "\r\n", "  ", "   ", "\n\n\n"};
    const char* const damage[] = {
        "12a4", "1-2", "--3", "-", "- 3", "1.5", "0x1F", "~", "</TESTDATAVALUES>", "7919\xB9", "-\t4", "3+"};
    std::mt19937 random(23);
    for (int i = 0; i < 20000; i++) {
        std::string text = random() % 4 == 0 ? " " : "";
        const uint32_t length = 40 + random() % 400;
        const uint32_t odd = random() % 3; // 0: the writer's values only; 1: other forms too; 2: damage too
        while (text.size() < length) {
            const uint32_t pick = random() % 16;
            if (odd == 2 && pick == 0) {
                text += damage[random() % std::size(damage)];
            } else {
                text += odd == 0 ? values[random() % 5] : values[random() % std::size(values)];
            }
            text += odd == 0 && random() % 16 != 0 ? " " : blanks[random() % std::size(blanks)];
        }
        const size_t cut = random() % 8 == 0 ? random() % text.size() : text.size();
        const uint64_t count = random() % 4 == 0 ? random() % 64 : 1000;
        std::vector<uint32_t> expected(count + 1, 0xAAAAAAAAu);
        std::vector<uint32_t> read(count + 1, 0xAAAAAAAAu);
        const char* expectedEnd = nullptr;
        uint64_t expectedTaken = 0;
        ASSERT_TRUE(parsePlainIntegersWith(KernelInstructions::SCALAR, text.data(), text.data() + cut,
                                           (uint8_t*)expected.data(), count, &expectedEnd, &expectedTaken));
        ASSERT_TRUE(parsePlainIntegersWith(KernelInstructions::AVX512, text.data(), text.data() + cut,
                                           (uint8_t*)read.data(), count, &end, &taken));
        ASSERT_EQ(taken, expectedTaken) << text.substr(0, cut);
        ASSERT_EQ(end - text.data(), expectedEnd - text.data()) << text.substr(0, cut);
        ASSERT_EQ(read, expected) << text.substr(0, cut);
    }
}

// Decimal texts of every shape read as the library's correctly rounded conversion has them, to the bit and
// to the byte where the number ends: many digits or few, points anywhere, exponents near and past the
// range, zeros, values that lie exactly halfway between two floats or nearly, and the writer's own form;
// refused where any byte but white space follows the number.
TEST_F(XMLWriterTest, DecimalTextsReadAsTheCorrectlyRoundedConversion) {
    std::vector<std::string> texts = {"16777217",   "16777219",     "-16777217", "33554434",  "33554438",
                                      "0",          "-0",           "0.0e5",     "1.",        ".5",
                                      "-.25e-3x",   "1e",           "1e+",       "7e-1=",     "3.4028235e38",
                                      "3.4028236e38", "1.17549435e-38", "1e-45",  "123456789012345678901",
                                      "0.000000000000000000000000000001", "1.5e22",   "1.5e23",   "9.999999999e-23"};
    std::mt19937 random(11);
    for (int i = 0; i < 60000; i++) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int digits = 1 + (int)(random() % 20);
        const int point = (int)(random() % (digits + 2)) - 1; // -1: no point
        for (int d = 0; d < digits; d++) {
            if (d == point) {
                text += '.';
            }
            text += (char)('0' + random() % 10);
        }
        if (random() % 3 != 0) {
            text += random() % 2 == 0 ? "e" : "E";
            text += random() % 2 == 0 ? "-" : (random() % 2 == 0 ? "+" : "");
            text += std::to_string(random() % 50);
        }
        texts.push_back(text + (random() % 2 == 0 ? " " : ">"));
    }
    // The writer's own form of any float bits (subnormals, the ends of the range and every exponent), and
    // of integers that lie exactly halfway between two floats or next to such a point; then in the writer's
    // form cut short, with a third exponent digit, and followed by a point or an exponent mark.
    char written[64];
    for (int i = 0; i < 20000; i++) {
        uint32_t bits = (uint32_t)random();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        if (std::isfinite(value)) {
            texts.push_back(std::string(written, formatFloat(written, value)) + " ");
        }
    }
    for (int power = 24; power <= 33; power++) {
        for (int64_t odd = 1; odd <= 9; odd += 2) {
            const int64_t halfway = ((int64_t)1 << power) + odd * ((int64_t)1 << (power - 24));
            for (int64_t near = halfway - 1; near <= halfway + 1; near++) {
                std::snprintf(written, sizeof(written), "%.9e", (double)near);
                texts.push_back(std::string(written) + (near % 2 == 0 ? "\n" : "\""));
            }
        }
    }
    for (const char* text : {"1.000000000e+0 ", "1.000000000e+012 ", "1.00000000e+01 ", "1.000000000e+01.",
                             "1.000000000e+01e", "-9.999999999e-01 ", "1.0000000000e+01 ", "4.2e+01 "}) {
        texts.push_back(text);
    }
    // Decimals of 16 digits at and around the halfway points of random floats: where one rounding more than
    // the exact conversion has would give the other float.
    for (int i = 0; i < 8000; i++) {
        const float below =
            std::ldexp(1.0f + (float)(random() % (1u << 23)) / (float)(1u << 23), (int)(random() % 120) - 60);
        const double halfway = ((double)below + (double)std::nextafter(below, INFINITY)) / 2;
        std::snprintf(written, sizeof(written), "%.15e", halfway);
        int64_t digits = 0;
        for (const char* at = written; *at != 'e'; at++) {
            digits = *at == '.' ? digits : digits * 10 + (*at - '0');
        }
        const int exponent = std::atoi(std::strchr(written, 'e') + 1) - 15;
        for (int64_t step = -2; step <= 2; step++) {
            texts.push_back(std::to_string(digits + step) + "e" + std::to_string(exponent) + " ");
        }
    }
    for (const std::string& text : texts) {
        const char* last = text.data() + text.size();
        float expected = 0.0f;
        const std::from_chars_result parsed = std::from_chars(text.data(), last, expected);
        if (parsed.ec != std::errc()) {
            continue;                           // out of range: the C library's road, checked above
        }
        // A number runs to white space or the text's end; anything else after it is damage.
        const bool separated = parsed.ptr == last || *parsed.ptr == ' ' || *parsed.ptr == '\n';
        const char* end = nullptr;
        float value = 0.0f;
        ASSERT_EQ(parseFloat(text.data(), last, &value, &end), separated) << text;
        if (separated) {
            ASSERT_EQ(std::memcmp(&value, &expected, sizeof(value)), 0) << text;
            ASSERT_EQ(end, parsed.ptr) << text;
        }
    }

    // The same numbers as a data block's run, each followed by a space: every value the run reader takes is
    // the conversion's; where it stops, the value is passed over and the run read on from the next.
    std::string run;
    std::vector<float> expected;
    for (const std::string& text : texts) {
        float value = 0.0f;
        const char* last = text.data() + text.size() - 1;
        const std::from_chars_result parsed = std::from_chars(text.data(), last, value);
        if (parsed.ec == std::errc() && parsed.ptr == last && text[0] != '-' && text[0] != '.') {
            run += (expected.size() % 2 == 0 ? "-" : "") + text.substr(0, text.size() - 1) + " ";
            expected.push_back(expected.size() % 2 == 0 ? -value : value);
        }
    }
    const char* at = run.data();
    const char* last = run.data() + run.size();
    std::vector<float> values(expected.size());
    size_t done = 0;
    size_t taken = 0;
    while (done < expected.size()) {
        const char* end = nullptr;
        const uint64_t count =
            parsePlainFloats(at, last, (uint8_t*)(values.data() + done), expected.size() - done, &end);
        for (uint64_t i = 0; i < count; i++) {
            ASSERT_EQ(std::memcmp(&values[done + i], &expected[done + i], sizeof(float)), 0)
                << "value " << done + i << " after " << std::string(at, 40);
        }
        taken += count;
        done += count;
        at = end;
        if (done < expected.size()) {
            const char* stop = nullptr;
            float value = 0.0f;
            ASSERT_TRUE(parseFloat(at, last, &value, &stop));
            ASSERT_EQ(std::memcmp(&value, &expected[done], sizeof(float)), 0) << std::string(at, 40);
            at = stop;
            done++;
        }
    }
    EXPECT_GT(taken, expected.size() / 3) << "the run reader takes the common forms itself";
}

TEST_F(XMLWriterTest, CallResults) {
    MemoryStream stream("");
    PXMLParser writer(&stream, nullptr);
    const int32_t number = 3;
    const float floats[4] = {1, 2, 3, 4};
    EXPECT_EQ(writer.writeAttribute(PTestObject::attributeValue, ATTRIBUTE_INT, &number), PE_CORRUPT_DATA)
        << "no start tag open";
    ASSERT_EQ(writer.beginElement(&PTestObject::staticType), PE_NO_ERROR);
    const struct {
        const char* what;
        int32_t index;
        int32_t code;
        const void* value;
        PResult expected;
    } cases[] = {
        {"null value", PTestObject::attributeValue, ATTRIBUTE_INT, nullptr, PE_NULL_POINTER},
        {"index 0", 0, ATTRIBUTE_INT, &number, PE_CORRUPT_DATA},
        {"index not registered", 1 << 20, ATTRIBUTE_INT, &number, PE_CORRUPT_DATA},
        {"code 7", PTestObject::attributeValue, ATTRIBUTE_LINK, &number, PE_INSUFFICIENT_INFORMATION},
        {"code 0", PTestObject::attributeValue, 0, &number, PE_INSUFFICIENT_INFORMATION},
        {"float4", PTestObject::attributeWeight, ATTRIBUTE_FLOAT4, floats, PE_NO_ERROR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writer.writeAttribute(c.index, c.code, c.value), c.expected) << c.what;
    }
    const PTestObject* none = nullptr;
    EXPECT_EQ(static_cast<PParser&>(writer).writeLink<PTestObject>(PTestObject::attributeLink, ATTRIBUTE_TEXT,
                                                                   &none),
              PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(writer.writeValues(nullptr, floats, 1), PE_NULL_POINTER);
    EXPECT_EQ(writer.writeValues(getDataTypeInfo(DATA_TYPE_FLOAT), nullptr, 1), PE_NULL_POINTER);
    EXPECT_EQ(writer.writeValues(getDataTypeInfo(DATA_TYPE_NULL), floats, 1), PE_INVALID_VALUE);
    EXPECT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
    EXPECT_EQ(writer.endEmptyElement(), PE_CORRUPT_DATA) << "no start tag open";
    stream.close();
    EXPECT_EQ(stream.written, "<TESTOBJECT weight=\"1.000000000e+00 2.000000000e+00 3.000000000e+00 "
                              "4.000000000e+00\"  />\n")
        << "refused calls write nothing";

    MemoryStream failing("");
    failing.failWrites = true;
    PXMLParser failingWriter(&failing, nullptr);
    const std::string many(5000, 'x');
    EXPECT_EQ(failingWriter.writeHeader(false), PE_NO_ERROR) << "still in the stream's buffer";
    EXPECT_EQ(failingWriter.writeAttribute(PObject::attributeId, ATTRIBUTE_TEXT, many.c_str()),
              PE_UNKNOWN_ERROR);
}

// Quotes, markup and white space inside texts and links are written as character references.
TEST_F(XMLWriterTest, TextsAndLinksAreEscaped) {
    PDatabase* database = createTestDatabase("quotes.vrdx");
    makeTestObject(database, "say \"hi\" & <bye>\t\n\r", 1);
    EXPECT_NE(save(database, false).find("id=\"say &#34;hi&#34; &#38; &#60;bye&#62;&#9;&#10;&#13;\" "),
              std::string::npos);

    PDatabase* linked = createTestDatabase("links.vrdx");
    PTestObject* object = makeTestObject(linked, "a", 1);
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(object, "other\".vrdx#x", &object->link), PE_NO_ERROR);
    EXPECT_NE(save(linked, false).find("link=\"other&#34;.vrdx#x\" "), std::string::npos);
}

TEST_F(XMLWriterTest, LinkTexts) {
    PDatabase* database = createTestDatabase("here.vrdx");
    PDatabase* other = createTestDatabase("there.vrdx");
    PTestObject* here = makeTestObject(database, "here", 0);
    PTestObject* there = makeTestObject(other, "there", 0);
    PTestObject* hidden = makeTestObject(database, "hidden", 0);
    hidden->setFlags(1);
    PTestObject* member = nullptr;
    const auto linkText = [&](PTestObject* target, PResult expected = PE_NO_ERROR) {
        MemoryStream stream("");
        PXMLParser writer(&stream, database);
        member = target;
        EXPECT_EQ(writer.beginElement(&PTestObject::staticType), PE_NO_ERROR);
        const PTestObject* const* link = &member;
        EXPECT_EQ(static_cast<PParser&>(writer).writeLink<PTestObject>(PTestObject::attributeLink,
                                                                       ATTRIBUTE_LINK, link),
                  expected);
        stream.close();
        return stream.written;
    };
    EXPECT_EQ(linkText(here), "<TESTOBJECT link=\"#here\" ");
    EXPECT_EQ(linkText(there), "<TESTOBJECT link=\"there.vrdx#there\" ");
    EXPECT_EQ(linkText(hidden), "<TESTOBJECT link=\"\" ");
    EXPECT_EQ(linkText(nullptr), "<TESTOBJECT link=\"\" ");
}

} // namespace VRDX::Testing

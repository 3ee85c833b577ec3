#include <expat.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/database/PXMLText.h"
#include "engine/core/database/tests/XMLTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// The file's ISO-8859-1 bytes as the UTF-8 that expat hands out.
std::string latin1ToUtf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += (char)c;
        } else {
            out += (char)(0xC0 | c >> 6);
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// What a strict XML parser makes of a file: whether it is well-formed, every attribute value by element
// name and attribute name (the last of each), and the character data of each element.
struct StrictReading {
    bool wellFormed = false;
    std::string error;
    std::map<std::string, std::vector<std::string>> attributes; // "ELEMENT attribute" -> values in order
    std::map<std::string, std::string> text;                    // element -> its character data
    std::vector<std::string> open;
};

StrictReading readStrictly(const std::string& file) {
    StrictReading reading;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &reading);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            StrictReading* into = (StrictReading*)data;
            into->open.push_back(name);
            for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
                into->attributes[std::string(name) + " " + a[0]].push_back(a[1]);
            }
        },
        [](void* data, const XML_Char*) { ((StrictReading*)data)->open.pop_back(); });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        StrictReading* into = (StrictReading*)data;
        into->text[into->open.back()].append(text, (size_t)length);
    });
    reading.wellFormed = XML_Parse(parser, file.data(), (int)file.size(), XML_TRUE) == XML_STATUS_OK;
    if (!reading.wellFormed) {
        reading.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                        std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    return reading;
}

// The bytes a text of XML 1.0 may hold in any form: tab, line feed, carriage return and 0x20 to 0xFF. The
// other control bytes (1 to 31) are no characters of XML 1.0, written as they are or as references.
bool isXMLCharacter(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || c >= 0x20;
}

// Texts that hold every byte but 0 between them, each byte in several neighbourhoods, with the markup
// bytes and the white space first.
std::vector<std::string> everyByteTexts(bool xmlCharactersOnly) {
    std::vector<std::string> texts = {"fish & chips <hot> \"to go\" 'please'", "tab\there\nline\rreturn",
                                      "&amp; &#38; &#x26; & &#", "  leading and trailing  "};
    std::string all;
    for (int c = 1; c < 256; c++) {
        if (!xmlCharactersOnly || isXMLCharacter((unsigned char)c)) {
            all += (char)c;
        }
    }
    texts.push_back(all);
    texts.push_back(std::string(all.rbegin(), all.rend()));
    for (size_t i = 0; i < all.size(); i += 17) {
        texts.push_back(join("x", all.substr(i, 17), all.substr(i, 1), "y"));
    }
    return texts;
}

class XMLTextTest : public XMLTest {
protected:
    // A database whose objects carry each text as their id, each linking to the next one's, and one char
    // data object per text.
    PDatabase* buildTexts(const char* name, const std::vector<std::string>& texts) {
        PDatabase* database = createTestDatabase(name);
        std::vector<PTestObject*> objects;
        for (size_t i = 0; i < texts.size(); i++) {
            PTestObject* object = makeTestObject(database, texts[i].c_str(), (int32_t)i);
            EXPECT_NE(object, nullptr) << i;
            objects.push_back(object);
        }
        for (size_t i = 0; i < objects.size(); i++) {
            EXPECT_EQ(objects[i]->setLinkTo(objects[(i + 1) % objects.size()]), PE_NO_ERROR);
            PTestDataObject* chars =
                database->createObject<PTestDataObject>((join("chars ", i)).c_str(), nullptr);
            EXPECT_TRUE(chars->setBlock(DATA_TYPE_CHAR, (uint32_t)texts[i].size()));
            std::memcpy(chars->values, texts[i].data(), texts[i].size());
        }
        return database;
    }
};

} // namespace

TEST_F(XMLTextTest, ReferencesTheReaderDecodes) {
    const struct {
        const char* text;
        size_t length;                          // 0: read as '&' itself
        char byte;
    } cases[] = {
        {"&#38;", 5, '&'},  {"&#x26;", 6, '&'},  {"&#X3c;", 6, '<'},  {"&#0038;", 7, '&'},
        {"&#9;", 4, '\t'},  {"&#255;", 6, '\xFF'}, {"&amp;", 5, '&'},  {"&lt;", 4, '<'},
        {"&gt;", 4, '>'},   {"&quot;", 6, '"'},  {"&apos;", 6, '\''}, {"&#x000000FF;", 12, '\xFF'},
        {"&", 0, 0},        {"&amp", 0, 0},      {"&#;", 0, 0},       {"&#x;", 0, 0},
        {"&#0;", 0, 0},     {"&#256;", 0, 0},    {"&#x100;", 0, 0},   {"&AMP;", 0, 0},
        {"&nbsp;", 0, 0},   {"&#12a;", 0, 0},    {"&# 38;", 0, 0},    {"&#00000000038;", 0, 0},
    };
    for (const auto& c : cases) {
        uint8_t byte = 0;
        const std::string text = c.text;
        EXPECT_EQ(decodeXMLReference(text.data(), text.data() + text.size(), &byte), c.length) << c.text;
        if (c.length != 0) {
            EXPECT_EQ(byte, (uint8_t)c.byte) << c.text;
        }
        std::string decoded = text;
        decoded.resize(decodeXMLText(decoded.data(), decoded.size()));
        EXPECT_EQ(decoded, c.length != 0 ? std::string(1, c.byte) : text) << c.text;
    }
    for (int c = 0; c < 256; c++) {
        char out[XML_ESCAPE_MAX];
        const size_t length = escapeXMLByte((uint8_t)c, out);
        uint8_t back = 0;
        if (isEscapedInXML((uint8_t)c)) {
            EXPECT_EQ(decodeXMLReference(out, out + length, &back), length) << c;
            EXPECT_EQ(back, c);
        } else {
            EXPECT_TRUE(length == 1 && out[0] == (char)c) << c;
        }
    }
}

// Every byte but 0 in attribute texts, links and char data comes back from the writer through the reader.
TEST_F(XMLTextTest, EveryTextRoundTrips) {
    const std::vector<std::string> texts = everyByteTexts(false);
    const std::string file = save(buildTexts("texts.vrdx", texts));
    PDatabase* copy = reloadBytes("copy.vrdx", file);
    ASSERT_NE(copy, nullptr);
    for (size_t i = 0; i < texts.size(); i++) {
        SCOPED_TRACE(i);
        PTestObject* object = castTo<PTestObject>(copy->findObject(texts[i].c_str()));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->value, (int32_t)i);
        ASSERT_NE(object->link, nullptr);
        EXPECT_EQ(object->link->getID(), texts[(i + 1) % texts.size()]);
        const std::string charsId = join("chars ", i);
        PTestDataObject* chars = castTo<PTestDataObject>(copy->findObject(charsId.c_str()));
        ASSERT_NE(chars, nullptr);
        EXPECT_EQ(chars->getBytes(), texts[i]);
    }
}

// The saved file is well-formed XML, and a strict parser reads the same texts from it (tab, line feed and
// carriage return included, which it would fold into blanks if they stood as they are).
TEST_F(XMLTextTest, AStrictParserReadsTheSameTexts) {
    const std::vector<std::string> texts = everyByteTexts(true);
    const std::string file = save(buildTexts("strict.vrdx", texts));
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n", 0), 0u);
    const StrictReading reading = readStrictly(file);
    ASSERT_TRUE(reading.wellFormed) << reading.error;
    const std::vector<std::string>& ids = reading.attributes.at("TESTOBJECT id");
    const std::vector<std::string>& links = reading.attributes.at("TESTOBJECT link");
    ASSERT_EQ(ids.size(), texts.size());
    std::map<std::string, std::string> linkOf;
    for (size_t i = 0; i < ids.size(); i++) {
        linkOf[ids[i]] = links[i];
    }
    for (size_t i = 0; i < texts.size(); i++) {
        SCOPED_TRACE(i);
        ASSERT_EQ(linkOf.count(latin1ToUtf8(texts[i])), 1u);
        EXPECT_EQ(linkOf[latin1ToUtf8(texts[i])], join("#", latin1ToUtf8(texts[(i + 1) % texts.size()])));
    }
    // Each char data block stands between quotes in its element's text.
    const std::string& data = reading.text.at("TESTDATAVALUES");
    for (const std::string& text : texts) {
        EXPECT_NE(data.find(join("\"", latin1ToUtf8(text), "\"")), std::string::npos);
    }
}

// Files written before texts were escaped read as they did: an '&' that starts no reference is itself, and
// raw quotes inside char data still count as bytes.
TEST_F(XMLTextTest, OlderFilesReadTheSame) {
    const std::string file =
        xmlFile("<VRDXDATABASE creator=\"fish & chips &co; &#\" >\n"
                "<TESTOBJECT id=\"a & b\" value=\"1\" />\n"
                "<TESTDATA dataType=\"char\" elementCount=\"8\" id=\"c\" >\n"
                "<TESTDATAVALUES >\n\"&x \"q\" &\"</TESTDATAVALUES>\n"
                "</TESTDATA>\n"
                "</VRDXDATABASE>\n");
    PDatabase* database = createTestDatabase("old.vrdx");
    ASSERT_EQ(loadFromBytes(database, file), PE_NO_ERROR);
    EXPECT_STREQ(database->getCreator(), "fish & chips &co; &#");
    EXPECT_NE(database->findObject("a & b"), nullptr);
    PTestDataObject* chars = castTo<PTestDataObject>(database->findObject("c"));
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(chars->getBytes(), "&x \"q\" &");
}

} // namespace VRDX::Testing

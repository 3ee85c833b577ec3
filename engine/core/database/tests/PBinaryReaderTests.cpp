/*
 * Tests PBinaryParser as a reader, both directly on a memory stream and through whole database
 * loads. Most files are put together by hand with SceneBytes, from a fixed schema and small
 * builders for nodes, so a single field can be made wrong while the rest stays valid. The tests
 * cover the walk over elements, skipping of unknown names, text lengths, header checks, refusal of
 * malformed files and the look ahead. Where many inputs share one check, they stand in a table
 * whose name column tells which case failed.
 */
#include <functional>
#include <set>

#include "engine/core/database/PBinaryParser.h"
#include "engine/core/database/tests/BinaryTest.h"

namespace VRDX::Testing {

using BinaryReaderTest = BinaryTest;

namespace {

// A schema as another writer might make it: ids 1 VRDXDATABASE, 2 TESTOBJECT (attributes 1 id, 2 value,
// 3 link), 3 BINARYOBJECT (4 binaryDataSize), 4 BINARYDATA, 5 TYPEINFO (5 typeName, 6 typeCount).
SceneBytes schema(uint32_t attributeCountField = 7, uint32_t elementCount = 5) {
    // The attribute count field is one more than the number of attributes, here 7 for ids 1 to 6,
    // while the element count is the plain number of entries. A test that appends schema entries
    // has to raise both.
    SceneBytes bytes;
    bytes.head(attributeCountField, elementCount)
        .element(1, "VRDXDATABASE", 0)
        .element(2, "TESTOBJECT", 3)
        .attribute(1, "id")
        .attribute(2, "value")
        .attribute(3, "link")
        .element(3, "BINARYOBJECT", 1)
        .attribute(4, "binaryDataSize")
        .element(4, "BINARYDATA", 0)
        .element(5, "TYPEINFO", 2)
        .attribute(5, "typeName")
        .attribute(6, "typeCount");
    return bytes;
}

std::string databaseNode(const std::string& content) {
    // Element 1 is the root, with an empty attribute block; the objects of the file are its
    // content.
    return SceneBytes().node(1, "", content).bytes;
}

std::string objectNode(const std::string& id, int32_t value) {
    // Carries only id and value, in that order. The look-ahead test patches single bytes of this
    // layout, so a change here moves its offsets.
    return SceneBytes().node(2, SceneBytes::textRecord(1, id) + SceneBytes::intRecord(2, value)).bytes;
}

std::string fileWith(const std::string& content) {
    // finish fills in the right rest length, so a file made here is wrong only in the content
    // handed in.
    return schema().raw(databaseNode(content)).finish();
}

std::string binaryObjectNode(int32_t declared, const std::string& data) {
    // The declared size and the real data are separate arguments so that they can disagree. Empty
    // data leaves out the BINARYDATA child altogether instead of writing an empty one.
    const std::string child = data.empty() ? "" : SceneBytes().node(4, "", data).bytes;
    return SceneBytes()
        .node(3, SceneBytes::textRecord(1, "blob") + SceneBytes::intRecord(4, declared), child)
        .bytes;
}

} // namespace

TEST_F(BinaryReaderTest, EndsOfChildListsAreReportedOncePerClosedLevel) {
    // TESTOBJECT { USERDATA { LIBRARY } } BINARYOBJECT, written by the writer.
    MemoryStream out("");
    PBinaryParser writer(&out, nullptr);
    // The writer goes through the same calls twice, first to work out the sizes and then to write,
    // because a node's size stands in front of its content. Both passes must make identical calls.
    for (bool sizePass : {true, false}) {
        (void)writer.writeHeader(sizePass);
        (void)writer.beginElement(&PTestObject::staticType);
        (void)writer.beginElement(&PObject::userDataType);
        (void)writer.beginElement(&PDatabase::libraryType);
        (void)writer.endEmptyElement();
        (void)writer.endElement(&PObject::userDataType);
        (void)writer.endElement(&PTestObject::staticType);
        (void)writer.beginElement(&PBinaryObject::staticType);
        (void)writer.endEmptyElement();
        (void)writer.writeFooter();
    }
    out.close();

    // With stopAtEnd each element reports the end of its child list as "/", even an empty one. The
    // three in a row close LIBRARY, USERDATA and TESTOBJECT. Without it only the elements
    // themselves are seen.
    const struct {
        bool stopAtEnd;
        std::vector<std::string> walk;
    } cases[] = {
        {true, {"TESTOBJECT", "USERDATA", "LIBRARY", "/", "/", "/", "BINARYOBJECT", "/"}},
        {false, {"TESTOBJECT", "USERDATA", "LIBRARY", "BINARYOBJECT"}},
    };
    for (const auto& c : cases) {
        // Each case reads the same written bytes through a new stream and parser, since a walk
        // uses them up.
        MemoryStream in(out.written);
        PBinaryParser reader(&in, nullptr);
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
        std::vector<std::string> walk;
        while (reader.nextElement(c.stopAtEnd)) {
            walk.push_back(reader.getCurrentElement()->getName());
        }
        EXPECT_EQ(walk, c.walk) << "stop at end " << c.stopAtEnd;
        // At the end of the file there is no current element, and the read result tells a normal
        // end from a failed read.
        EXPECT_EQ(reader.getCurrentElement(), nullptr);
        EXPECT_EQ(reader.getReadResult(), PE_NO_ERROR) << "the end of the file is no failure";
    }
}

TEST_F(BinaryReaderTest, UnknownElementsAndAttributesAreSkipped) {
    const std::string inner = SceneBytes().node(2, SceneBytes::textRecord(1, "inside")).bytes;
    // The inner node is a valid TESTOBJECT, so it would load if the reader stepped into the
    // unknown element instead of passing over its whole size.
    const std::string unknown = SceneBytes().node(6, SceneBytes::textRecord(7, "ignored"), inner).bytes;
    const std::string kept =
        SceneBytes()
            .node(2, SceneBytes::textRecord(1, "kept") + SceneBytes::textRecord(8, "skipped") +
                         SceneBytes::intRecord(2, 6))
            .bytes;
    // Announces 50 objects of a type that has no record; the load must still succeed.
    const std::string typeInfo =
        SceneBytes().node(5, SceneBytes::textRecord(5, "NOSUCHTYPE") + SceneBytes::intRecord(6, 50)).bytes;
    // Two more elements and two more attributes follow, ids 6 and 7 and ids 7 and 8, so the counts
    // rise to 7 and 9.
    SceneBytes bytes = schema(9, 7);
    bytes.element(6, "NOSUCHELEMENT", 1).attribute(7, "id").element(7, "ANOTHER", 1).attribute(8, "bogus");
    bytes.raw(databaseNode(typeInfo + unknown + kept));

    PDatabase* database = createTestDatabase("skip.vrdx");
    ASSERT_EQ(loadFromBytes(database, bytes.finish()), PE_NO_ERROR);
    EXPECT_EQ(database->findObject("inside"), nullptr) << "an unknown element goes with all its children";
    PTestObject* object = static_cast<PTestObject*>(database->findObject("kept"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, 6) << "the value after an unknown attribute is still read";
}

// Ids of every length from 1 to 24 bytes, each byte different, so that a text copied short, long or with
// bytes out of place names another object or none.
TEST_F(BinaryReaderTest, TextsOfEveryShortLengthArriveWhole) {
    const std::string letters = "abcdefghijklmnopqrstuvwx";
    std::string objects;
    for (size_t n = 1; n <= letters.size(); n++) {
        // The ids are prefixes of one another, "a", "ab", "abc" and so on, and each value equals
        // the id's length, so a wrongly cut id would find an object with another value.
        objects += objectNode(letters.substr(0, n), (int32_t)n);
    }
    PDatabase* database = createTestDatabase("lengths.vrdx");
    ASSERT_EQ(loadFromBytes(database, fileWith(objects)), PE_NO_ERROR);
    for (size_t n = 1; n <= letters.size(); n++) {
        const std::string id = letters.substr(0, n);
        const PTestObject* object = static_cast<const PTestObject*>(database->findObject(id.c_str()));
        ASSERT_NE(object, nullptr) << id;
        EXPECT_EQ(std::string(object->getID()), id);
        EXPECT_EQ(object->value, (int32_t)n) << id;
    }
}

TEST_F(BinaryReaderTest, HeaderChecks) {
    // The strings are given with explicit lengths because they contain zero bytes. Seven bytes end
    // inside the rest length. A rest length of 4 is refused because the two counts behind it alone
    // take 8. The empty schema has the attribute count 1, which means no attributes.
    const struct {
        const char* name;
        std::string bytes;
        PResult expected;
    } cases[] = {
        {"seven bytes", std::string("VRDX\0\0\0", 7), PE_INSUFFICIENT_DATA},
        {"wrong magic", std::string("VRDY\0\0\0\x08\0\0\0\x01\0\0\0\0", 16), PE_CORRUPT_DATA},
        {"no counts", std::string("VRDX\0\0\0\x08", 8), PE_INSUFFICIENT_DATA},
        {"rest length below the counts", std::string("VRDX\0\0\0\x04\0\0\0\x01\0\0\0\0", 16),
         PE_CORRUPT_DATA},
        {"empty schema", std::string("VRDX\0\0\0\x08\0\0\0\x01\0\0\0\0", 16), PE_NO_ERROR},
    };
    for (const auto& c : cases) {
        MemoryStream in(c.bytes);
        PBinaryParser reader(&in, nullptr);
        EXPECT_EQ(reader.readHeader(), c.expected) << c.name;
        // Holds for the good header too, as no node follows its empty schema.
        EXPECT_FALSE(reader.nextElement(false)) << c.name;
    }
}

// Files that break the format's limits end the load with 6 (corrupt) or 17 (short); the address sanitizer
// shows that no slot or table is written past.
TEST_F(BinaryReaderTest, HostileFilesAreRefused) {
    // One byte over the limit each, while longestText sits exactly on it and must load, which pins
    // the limits from both sides.
    const std::string longName(PBinaryParser::MAX_NAME_LENGTH + 1, 'N');
    const std::string longText(PBinaryParser::MAX_TEXT_LENGTH + 1, 't');
    const std::string longestText(PBinaryParser::MAX_TEXT_LENGTH, 't');
    const std::string valid = fileWith(objectNode("a", 1));
    const std::set<PResult> corrupt = {PE_CORRUPT_DATA};
    const std::set<PResult> shortRead = {PE_INSUFFICIENT_DATA};
    // Used where an inflated element count makes the reader take later bytes for schema entries;
    // whether it finds nonsense or runs out of bytes first is left open.
    const std::set<PResult> either = {PE_CORRUPT_DATA, PE_INSUFFICIENT_DATA};
    const struct {
        const char* name;
        // A function, so each file is built only when its case runs.
        std::function<std::string()> bytes;
        std::set<PResult> expected;
    } cases[] = {
        {"valid", [&] { return valid; }, {PE_NO_ERROR}},
        {"bytes after the rest length are not read", [&] { return valid + "trailing"; }, {PE_NO_ERROR}},
        {"longest text",
         [&] { return fileWith(SceneBytes().node(2, SceneBytes::textRecord(3, longestText)).bytes); },
         {PE_NO_ERROR}},
        {"element name over 1023 bytes",
         [&] { return SceneBytes().head(1, 1).element(1, longName, 0).finish(); }, corrupt},
        {"attribute name over 1023 bytes",
         [&] { return SceneBytes().head(2, 1).element(1, "TESTOBJECT", 1).attribute(1, longName).finish(); },
         corrupt},
        {"text over 4095 bytes",
         [&] { return fileWith(SceneBytes().node(2, SceneBytes::textRecord(3, longText)).bytes); }, corrupt},
        {"schema element id above the count",
         [&] { return SceneBytes().head(1, 1).element(2, "TESTOBJECT", 0).finish(); }, corrupt},
        {"schema element id 0", [&] { return SceneBytes().head(1, 1).element(0, "TESTOBJECT", 0).finish(); },
         corrupt},
        {"schema attribute id above the count",
         [&] { return SceneBytes().head(2, 1).element(1, "TESTOBJECT", 1).attribute(3, "value").finish(); },
         corrupt},
        {"attribute count field 0xFFFFFFFF",
         [&] {
             // The schema holds a single attribute, so the claimed count has nothing behind it and
             // must be refused.
             return SceneBytes()
                 .head(0xFFFFFFFF, 1)
                 .element(1, "TESTOBJECT", 1)
                 .attribute(1, "value")
                 .finish();
         },
         corrupt},
        {"element count far beyond the file", [&] { return schema(7, 0x7FFFFFFF).raw(valid).finish(); },
         either},
        {"node element id above the count", [&] { return fileWith(SceneBytes().node(9, "").bytes); },
         corrupt},
        {"node element id 0", [&] { return fileWith(SceneBytes().node(0, "").bytes); }, corrupt},
        {"record attribute id above the count",
         [&] { return fileWith(SceneBytes().node(2, SceneBytes::intRecord(8, 1)).bytes); }, corrupt},
        {"node size below its attribute block",
         [&] { return fileWith(SceneBytes().u32(2).u32(4).u32(12).raw(SceneBytes::intRecord(2, 1)).bytes); },
         corrupt},
        {"node size below 4", [&] { return fileWith(SceneBytes().u32(2).u32(3).u32(0).bytes); }, corrupt},
        {"node larger than its parent",
         [&] {
             // The parent's size leaves out the four bytes of its own block size field, so the
             // child ends four bytes past its parent.
             const std::string child = objectNode("a", 1);
             return schema().u32(1).u32((uint32_t)child.size()).u32(0).raw(child).finish();
         },
         corrupt},
        {"integer value of 8 bytes",
         [&] { return fileWith(SceneBytes().node(2, SceneBytes().u32(2).u32(8).u32(1).u32(2).bytes).bytes); },
         corrupt},
        {"text length disagreeing with the value size",
         [&] {
             // A value of 9 bytes has room for a length field and five characters, but the length
             // says 2.
             return fileWith(
                 SceneBytes().node(2, SceneBytes().u32(1).u32(9).u32(2).raw("abcde").bytes).bytes);
         },
         corrupt},
        {"value larger than the attribute block",
         [&] { return fileWith(SceneBytes().node(2, SceneBytes().u32(2).u32(40).u32(1).bytes).bytes); },
         corrupt},
        {"attribute block ending inside a record head",
         [&] { return fileWith(SceneBytes().node(2, SceneBytes::intRecord(2, 1) + "abc").bytes); }, corrupt},
        {"data larger than its node", [&] { return fileWith(binaryObjectNode(100, std::string(10, 'd'))); },
         corrupt},
        {"binaryDataSize beyond the file", [&] { return fileWith(binaryObjectNode(1000000, "data")); },
         corrupt},
        {"binaryDataSize beyond the load size limit, refused before it is read",
         [&] { return fileWith(binaryObjectNode(0x7FFFFFFF, "data")); }, {PE_OUT_OF_RANGE}},
        {"negative binaryDataSize", [&] { return fileWith(binaryObjectNode(-1, "")); }, corrupt},
        {"binary object without BINARYDATA", [&] { return fileWith(binaryObjectNode(4, "")); }, corrupt},
        {"negative typeCount",
         [&] {
             // The type is a known one, so that the count is what gets the file refused.
             return fileWith(
                 SceneBytes()
                     .node(5, SceneBytes::textRecord(5, "TESTOBJECT") + SceneBytes::intRecord(6, -5))
                     .bytes);
         },
         corrupt},
        {"rest length beyond the file", [&] { return valid.substr(0, valid.size() - 3); }, shortRead},
        {"file ending inside a node head",
         [&] {
             // A node head starts with two four-byte fields, and only six bytes of them are here.
             // The rest length of 1000 promises more, so the stream runs short; in the next case
             // the rest length is true and the same kind of leftover counts as corrupt.
             return schema()
                 .raw(databaseNode(""))
                 .raw(std::string("\0\0\0\x02\0\0", 6))
                 .restLength(1000)
                 .finish();
         },
         shortRead},
        {"garbage shorter than a node head at the end",
         [&] { return schema().raw(databaseNode("")).raw("xyz").finish(); }, corrupt},
    };
    for (const auto& c : cases) {
        // Each case loads into a database of its own, so what a refused file leaves behind cannot
        // affect the next.
        PDatabase* database = createTestDatabase(c.name);
        ASSERT_NE(database, nullptr) << c.name;
        const PResult result = loadFromBytes(database, c.bytes());
        EXPECT_EQ(c.expected.count(result), 1u) << c.name << ": " << result;
    }
}

// The look ahead names the id of the element a given number of elements on, passing over the content of
// those in between, from the bytes already buffered only, and leaves the reading where it was.
TEST_F(BinaryReaderTest, PeekingAheadFindsTheIdOfALaterElement) {
    // The 3000 data bytes do not fit the 2048-byte buffer of one case, so there the next object's
    // head is not at hand.
    const std::string child = binaryObjectNode(3000, std::string(3000, 'x')); // larger than a small buffer
    const std::string first =
        SceneBytes().node(2, SceneBytes::textRecord(1, "first") + SceneBytes::intRecord(2, 1), child).bytes;
    const std::string typeInfo =
        SceneBytes().node(5, SceneBytes::textRecord(5, "TESTOBJECT") + SceneBytes::intRecord(6, 3)).bytes;
    // From the first object, "bee" is one element ahead, TYPEINFO two and "dee" three. The child
    // inside the first object is part of its content and is not counted.
    const std::string sound = first + objectNode("bee", 2) + typeInfo + objectNode("dee", 4);
    // The second object claims more bytes than the file has; the one after it has a text record whose
    // length disagrees with its value size.
    std::string oversized = objectNode("bee", 2);
    // Bytes 0 to 3 are the element id and 4 to 7 the node size, so this sets the size's highest
    // byte and claims about two gigabytes.
    oversized[4] = '\x7F';
    std::string badText = objectNode("bee", 2);
    // Node id, node size, block size, attribute id and value size take bytes 0 to 19, and the text
    // length 20 to 23. Its low byte goes from 3 to 9 while the value size stays 7.
    badText[23] = 9;
    // An oversized element can still give its own id, which lies at its start, but it cannot be
    // passed over, because its claimed end is not in the buffer.
    const struct {
        const char* name;
        std::string content;
        uint32_t bufferSize;
        uint32_t ahead;
        const char* expected; // null: nothing at hand
    } cases[] = {
        {"next, past the content", sound, 65536, 1, "bee"},
        {"an element without id", sound, 65536, 2, nullptr},
        {"two elements on", sound, 65536, 3, "dee"},
        {"past the end", sound, 65536, 4, nullptr},
        {"none asked", sound, 65536, 0, nullptr},
        {"beyond the buffer", sound, 2048, 1, nullptr},
        {"an oversized element read itself", first + oversized + objectNode("dee", 4), 65536, 1, "bee"},
        {"an oversized element passed over", first + oversized + objectNode("dee", 4), 65536, 2, nullptr},
        {"a text of the wrong size", first + badText, 65536, 1, nullptr},
    };
    for (const auto& c : cases) {
        MemoryStream in(fileWith(c.content), c.bufferSize);
        PBinaryParser reader(&in, nullptr);
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR) << c.name;
        // The first step reaches VRDXDATABASE and the second the first TESTOBJECT, where the look
        // ahead starts.
        ASSERT_TRUE(reader.nextElement(false) && reader.nextElement(false)) << c.name;
        ASSERT_EQ(reader.getCurrentElement(), &PTestObject::staticType) << c.name;
        const char* text = nullptr;
        uint32_t length = 0;
        const bool found = reader.peekNextText(PObject::attributeId, c.ahead, &text, &length);
        EXPECT_EQ(found, c.expected != nullptr) << c.name;
        if (found && c.expected != nullptr) {
            // The text comes as pointer and length, so the string is built with the length rather
            // than up to a zero byte.
            EXPECT_EQ(std::string(text, length), c.expected) << c.name;
        }
        // The reading goes on from where it was: the first object's child comes next.
        ASSERT_TRUE(reader.nextElement(false)) << c.name;
        EXPECT_EQ(reader.getCurrentElement(), &PBinaryObject::staticType) << c.name;
    }
}

} // namespace VRDX::Testing

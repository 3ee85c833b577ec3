/*
 * Checks the bytes PBinaryParser writes and the result codes it returns. Tests either drive the
 * writer by hand or fill a database and save it, then pass the bytes to decodeScene and compare
 * the decoded header counts, element tables and nodes with expected values. By hand, a pass runs
 * header, elements, footer, and within an element the attributes come before its children or data.
 * A full write makes that pass twice with identical calls, first for sizes and then for the bytes.
 */
#include <cstring>

#include "engine/core/database/PBinaryParser.h"
#include "engine/core/database/tests/BinaryTest.h"
#include "engine/core/types/PDataTypeInfo.h"

namespace VRDX::Testing {

using BinaryWriterTest = BinaryTest;

// Takes ints so that values above 0x7F, such as 0xC0, can stand in a braced list without a
// narrowing error; the cast keeps the low eight bits. Bytes are appended one at a time, so zeros
// are kept as content and do not end the string.
static std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) {
        out += (char)value;
    }
    return out;
}

// Runs the same writer calls in the size pass and the write pass, as a database save does.
template <typename Calls> static std::string writeTwice(PDatabase* database, Calls calls) {
    MemoryStream stream("");
    PBinaryParser writer(&stream, database);
    // The order matters: the size pass has to come first, because the node sizes and the rest
    // length precede the bytes they count. Both passes go through the same writer, so what the
    // first one gathers is there for the second.
    for (bool sizePass : {true, false}) {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a string.
        EXPECT_EQ(writer.writeHeader(sizePass), PE_NO_ERROR);
        calls(writer);
        EXPECT_EQ(writer.writeFooter(), PE_NO_ERROR);
    }
    stream.close();
    return stream.written;
}

TEST_F(BinaryWriterTest, ReproducesTheNodeOfTheFormatExample) {
    // Used: id (of XXX), binaryDataSize and value, in this order of global index, so value gets file id 3;
    // the elements BINARYOBJECT, TESTOBJECT and XXX are numbered by name, so TESTOBJECT gets id 2.
    ASSERT_LT(PObject::attributeId, PBinaryObject::attributeBinaryDataSize);
    ASSERT_LT(PBinaryObject::attributeBinaryDataSize, PTestObject::attributeValue);
    const std::string bytes = writeTwice(nullptr, [](PBinaryParser& writer) {
        const int32_t zero = 0;
        const int32_t five = 5;
        EXPECT_EQ(writer.beginElement(&PBinaryObject::staticType), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(PObject::attributeId, ATTRIBUTE_TEXT, "b"), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(PBinaryObject::attributeBinaryDataSize, ATTRIBUTE_INT, &zero),
                  PE_NO_ERROR);
        EXPECT_EQ(writer.endElement(&PBinaryObject::staticType), PE_NO_ERROR);
        EXPECT_EQ(writer.beginElement(&PTestObject::staticType), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(PTestObject::attributeValue, ATTRIBUTE_INT, &five), PE_NO_ERROR);
        EXPECT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
    });
    // Six big-endian 32-bit numbers: element id 2, node size 16, attribute size 12, then attribute
    // id 3, value size 4 and the value 5. The 12 covers the last three numbers, and the 16 covers
    // those plus the attribute size field itself.
    const std::string example =
        bytesOf({0, 0, 0, 2, 0, 0, 0, 0x10, 0, 0, 0, 0x0C, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5});
    ASSERT_GE(bytes.size(), example.size());
    // Only the tail is compared: the node is the last thing written, after the header, the tables
    // and the BINARYOBJECT node, and the footer must add nothing behind it.
    EXPECT_EQ(bytes.substr(bytes.size() - example.size()), example);

    const DecodedFile file = decodeScene(bytes, {});
    ASSERT_TRUE(file.ok) << "the rest length covers exactly the bytes after it";
    EXPECT_EQ(file.attributeCountField, 4u) << "three attribute entries, plus one";
    EXPECT_EQ(file.elementNames, (std::vector<std::string>{"BINARYOBJECT", "TESTOBJECT", "XXX"}));
    EXPECT_EQ(file.attributeIds.at("value"), 3u);
}

TEST_F(BinaryWriterTest, NumbersAndFloatsAreBigEndian) {
    const std::string bytes = writeTwice(nullptr, [](PBinaryParser& writer) {
        const float one = 1.0f;
        const int32_t minusTwo = -2;
        const float up[3] = {0.0f, 1.0f, -2.0f};
        EXPECT_EQ(writer.beginElement(&PDatabase::staticType), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(PDatabase::attributeUp, ATTRIBUTE_FLOAT3, up), PE_NO_ERROR);
        EXPECT_EQ(writer.beginElement(&PTestObject::staticType), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(PTestObject::attributeWeight, ATTRIBUTE_FLOAT, &one), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(PTestObject::attributeValue, ATTRIBUTE_INT, &minusTwo), PE_NO_ERROR);
        EXPECT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
        EXPECT_EQ(writer.endElement(&PDatabase::staticType), PE_NO_ERROR);
    });
    const DecodedFile file = decodeScene(bytes, {});
    ASSERT_TRUE(file.ok);
    // Nodes are listed in file order with a parent before its child, so index 0 is the database
    // element and index 1 the test object.
    ASSERT_EQ(file.nodes.size(), 2u);
    EXPECT_EQ(file.nodes[1].depth, 1) << "the object is a child of the database element";
    // 1.0f is 0x3F800000 and -2 is 0xFFFFFFFE, stored with the highest byte first. Of the three
    // floats below, -2.0f is 0xC0000000; the swap works on single floats and keeps their order.
    EXPECT_EQ(file.nodes[1].attributes.at("weight"), bytesOf({0x3F, 0x80, 0, 0}));
    EXPECT_EQ(file.nodes[1].attributes.at("value"), bytesOf({0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(file.nodes[0].attributes.at("up"), bytesOf({0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0}));
}

TEST_F(BinaryWriterTest, AncestorOwningAnInheritedAttributeIsListed) {
    PDatabase* database = createTestDatabase("derived.vrdx");
    PTestDerived* derived = database->createObject<PTestDerived>("derived", nullptr);
    ASSERT_NE(derived, nullptr);
    derived->value = 9;
    const std::string bytes = save(database);

    const DecodedFile file = decodeScene(bytes, {});
    ASSERT_TRUE(file.ok) << "the rest length lost exactly the entries left out";
    EXPECT_EQ(file.attributeCountField, file.attributeIds.size() + 1);
    ASSERT_EQ(file.ownAttributes.count("TESTOBJECT"), 1u) << "value and link belong to TESTOBJECT";
    // No link was set, yet link counts as used because a save writes an unset link as an empty
    // text. PTestObject also declares weight, which is missing here because this save did not
    // write it.
    EXPECT_EQ(file.ownAttributes.at("TESTOBJECT"), (std::vector<std::string>{"value", "link"}))
        << "only the attributes used, in table order";
    EXPECT_EQ(file.ownAttributes.at("XXX"), std::vector<std::string>{"id"});
    EXPECT_TRUE(file.ownAttributes.at("TESTDERIVED").empty());
    EXPECT_EQ(file.ownAttributes.count("TESTHEAPOBJECT"), 0u) << "types never used are left out";
    // TESTOBJECT is in the element table only as the owner of value and link; the one object is
    // written under its own type, TESTDERIVED.
    for (const DecodedNode& node : file.nodes) {
        EXPECT_NE(node.element, "TESTOBJECT");
    }

    PDatabase* copy = createTestDatabase("copy.vrdx");
    ASSERT_EQ(loadFromBytes(copy, bytes), PE_NO_ERROR);
    PTestObject* loaded = castTo<PTestDerived>(copy->findObject("derived"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->value, 9) << "the inherited attribute maps through the ancestor's entry";
}

TEST_F(BinaryWriterTest, LinkTextsFollowTheTarget) {
    PDatabase* other = createTestDatabase("other.vrdx");
    PTestObject* outside = makeTestObject(other, "x", 0);
    PDatabase* database = createTestDatabase("links.vrdx");
    PTestObject* local = makeTestObject(database, "local", 0);
    PTestObject* hidden = makeTestObject(database, "hidden", 0);
    // Flag 1 keeps the object out of the save. A link to it then has no target in the file, which
    // the toHidden case covers.
    hidden->setFlags(1);
    PTestObject* toLocal = makeTestObject(database, "toLocal", 0);
    PTestObject* toOther = makeTestObject(database, "toOther", 0);
    PTestObject* toHidden = makeTestObject(database, "toHidden", 0);
    PTestObject* waiting = makeTestObject(database, "waiting", 0);
    PTestObject* empty = makeTestObject(database, "empty", 0);
    ASSERT_EQ(toLocal->setLinkTo(local), PE_NO_ERROR);
    ASSERT_EQ(toOther->setLinkTo(outside), PE_NO_ERROR);
    ASSERT_EQ(toHidden->setLinkTo(hidden), PE_NO_ERROR);
    // No loading step runs in this test, so the request stays pending and link stays unresolved.
    // The save has to write the requested text, or the reference would be lost.
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(waiting, "missing.vrdx#y", &waiting->link),
              PE_NO_ERROR);
    ASSERT_NE(empty, nullptr);

    const DecodedFile file = decodeScene(save(database), {});
    ASSERT_TRUE(file.ok);
    const struct {
        const char* id;
        std::string text;
    } cases[] = {
        {"toLocal", "#local"},
        {"toOther", "other.vrdx#x"},
        {"toHidden", std::string(1, '\0')},
        {"waiting", "missing.vrdx#y"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        const DecodedNode* node = file.find("TESTOBJECT", c.id);
        ASSERT_NE(node, nullptr) << c.id;
        EXPECT_EQ(node->attributes.at("link"), SceneBytes().name(c.text).bytes) << c.id;
    }
    EXPECT_EQ(file.find("TESTOBJECT", "hidden"), nullptr) << "a no-save object is not written";
}

TEST_F(BinaryWriterTest, DataBlocksAreSwappedByComponentSize) {
    PDatabase* database = createTestDatabase("data.vrdx");
    PTestDataObject* floats = database->createObject<PTestDataObject>("floats", nullptr);
    PTestDataObject* shorts = database->createObject<PTestDataObject>("shorts", nullptr);
    PTestDataObject* bytes = database->createObject<PTestDataObject>("bytes", nullptr);
    PBinaryObject* blob = database->createBinaryObject("blob", nullptr);
    PBinaryObject* none = database->createBinaryObject("none", nullptr);
    ASSERT_TRUE(floats && shorts && bytes && blob && none);
    // One FLOAT2 is two 4-byte components, so the block is 8 bytes and is swapped in fours. The
    // two USHORT values below are swapped in twos, so 0x1234 becomes 12 34, and UCHAR3 has
    // single-byte components and keeps its order.
    floats->setBlock(DATA_TYPE_FLOAT2, 1);
    const float pair[2] = {1.0f, -2.0f};
    std::memcpy(floats->values, pair, sizeof(pair));
    shorts->setBlock(DATA_TYPE_USHORT, 2);
    const uint16_t halves[2] = {0x1234, 0xABCD};
    std::memcpy(shorts->values, halves, sizeof(halves));
    bytes->setBlock(DATA_TYPE_UCHAR3, 1);
    std::memcpy(bytes->values, "\x01\x02\x03", 3);
    ASSERT_EQ(blob->setData(4, nullptr, true), PE_NO_ERROR);
    std::memcpy(blob->getData(), "\x01\x02\x03\x04", 4);
    ASSERT_EQ(none->setData(0, nullptr, true), PE_NO_ERROR);

    // The second argument names the elements whose content is a raw data block, so that the
    // decoder fills data for them.
    const DecodedFile file = decodeScene(save(database), {"TESTDATAVALUES", "BINARYDATA"});
    ASSERT_TRUE(file.ok);
    const struct {
        const char* element;
        const char* id;
        std::string data;
    } cases[] = {
        {"TESTDATA", "floats", bytesOf({0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0})},
        {"TESTDATA", "shorts", bytesOf({0x12, 0x34, 0xAB, 0xCD})},
        {"TESTDATA", "bytes", bytesOf({1, 2, 3})},
        {"BINARYOBJECT", "blob", bytesOf({1, 2, 3, 4})},
    };
    for (const auto& c : cases) {
        const DecodedNode* node = file.find(c.element, c.id);
        ASSERT_NE(node, nullptr) << c.id;
        // The data element is the first child, and file order puts it directly behind its owner.
        // The depth check confirms that it is a child and not the next sibling.
        const DecodedNode& child = *(node + 1);
        EXPECT_EQ(child.depth, node->depth + 1) << c.id;
        EXPECT_EQ(child.data, c.data) << c.id;
    }
    const DecodedNode* empty = file.find("BINARYOBJECT", "none");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->attributes.at("binaryDataSize"), SceneBytes::number(0));
    // Either the node is the last one or the node after it is not deeper. The test for the last
    // node comes first, so the pointer past the end is not read.
    EXPECT_TRUE(empty == &file.nodes.back() || (empty + 1)->depth <= empty->depth) << "no BINARYDATA child";
    // The swap for the file must not happen in place, or saving would change the values of the
    // live object.
    EXPECT_EQ(std::memcmp(floats->values, pair, sizeof(pair)), 0) << "the object's own block stays as it is";
}

TEST_F(BinaryWriterTest, WriterRefusesCallsOutOfOrder) {
    MemoryStream stream("");
    PBinaryParser writer(&stream, nullptr);
    const int32_t number = 1;
    const uint8_t block[4] = {};
    ASSERT_EQ(writer.writeHeader(true), PE_NO_ERROR);
    // No element is open yet, so there is nothing to attach an attribute to or to end.
    EXPECT_EQ(writer.writeAttribute(PTestObject::attributeValue, ATTRIBUTE_INT, &number), PE_CORRUPT_DATA);
    EXPECT_EQ(writer.endEmptyElement(), PE_CORRUPT_DATA);
    ASSERT_EQ(writer.beginElement(&PBinaryObject::staticType), PE_NO_ERROR);
    EXPECT_EQ(writer.writeAttribute(PTestObject::attributeValue, ATTRIBUTE_INT, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(writer.writeAttribute(PTestObject::attributeValue, 0, &number), PE_INSUFFICIENT_INFORMATION);
    // The pointer is valid here, so the refusal comes from the type alone: links go through
    // writeLink, which in turn refuses a plain text type below.
    EXPECT_EQ(writer.writeAttribute(PTestObject::attributeValue, ATTRIBUTE_LINK, &number),
              PE_INSUFFICIENT_INFORMATION);
    PTestObject* target = nullptr;
    EXPECT_EQ(
        writer.writeLink(PTestObject::attributeLink, ATTRIBUTE_TEXT, PConstLinkProxy<PTestObject>(&target)),
        PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(writer.writeValues(getDataTypeInfo(DATA_TYPE_UCHAR), block, 4), PE_NO_ERROR);
    EXPECT_EQ(writer.writeAttribute(PTestObject::attributeValue, ATTRIBUTE_INT, &number), PE_CORRUPT_DATA)
        << "after its data the element takes no attributes";
    // The refused calls leave the element open and the writer usable, so the element and the
    // footer still end normally.
    EXPECT_EQ(writer.endElement(&PBinaryObject::staticType), PE_NO_ERROR);
    EXPECT_EQ(writer.writeFooter(), PE_NO_ERROR);
}

TEST_F(BinaryWriterTest, SaveResults) {
    PDatabase* database = createTestDatabase("save.vrdx");
    makeTestObject(database, "a", 1);
    MemoryStream failing("");
    failing.failWrites = true;
    std::string many(5000, 'x');
    makeTestObject(database, many.c_str(), 2); // enough bytes that the stream must write while saving
    EXPECT_EQ(database->saveToStream(&failing, true), PE_UNKNOWN_ERROR);
    // The same database is saved again after the failed save, so a stream error must not leave it
    // in a state that blocks the next one.
    MemoryStream text("");
    EXPECT_EQ(database->saveToStream(&text, false), PE_NO_ERROR) << "the XML codec";
}

} // namespace VRDX::Testing

/*
 * Saves a sample scene as text, loads that text into a database with another name and compares the
 * two, object by object. The fixture keeps a second database that the scene links into, so both
 * internal and external links are tested. A further test repeats the save and load to see how the
 * text settles over several cycles. The last one reuses the same writer to produce fuzzer seeds,
 * and runs only when an environment variable names a folder.
 */
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/tests/XMLTest.h"
#include "testing/SeedCorpus.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Copies the whole value block into a string so that blocks of any element type compare bit for
// bit. The count is widened to size_t before the multiplication, so the byte size is not computed
// in 32 bits.
std::string bytesOf(const PTestDataObject* object) {
    return std::string((const char*)&object->values[0],
                       (size_t)object->elementCount * object->dataType->totalBytes);
}

class XMLRoundTripTest : public XMLTest {
protected:
    // Call this before reloadScene: it passes the address of other, which stays null until then.
    PDatabase* buildScene(const char* name) { return buildSampleScene(name, &other); }

    // A loaded database with its links into itself and into "other.vrdx" resolved, as the loader does.
    PDatabase* reloadScene(const std::string& name, const std::string& file) {
        // May be null for a failed load, so callers assert on the result before using it.
        PDatabase* database = reloadBytes(name, file);
        (void)PLinkResolver::resolveRequestsForDatabase(other);
        return database;
    }

    PDatabase* other = nullptr;
};

// Bitwise, so a NaN matches itself while 0.0 and -0.0 differ. The size is in bytes, not elements.
bool sameBits(const void* a, const void* b, size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
}

} // namespace

TEST_F(XMLRoundTripTest, SaveThenLoadKeepsEveryValue) {
    PDatabase* source = buildScene("scene.vrdx");
    const std::string file = save(source);
    PDatabase* copy = reloadScene("copy.vrdx", file);
    ASSERT_NE(copy, nullptr);

    EXPECT_STREQ(copy->getCreator(), source->getCreator());
    EXPECT_STREQ(copy->getCreationMachine(), source->getCreationMachine());
    EXPECT_STREQ(copy->getCreationDate(), source->getCreationDate());
    EXPECT_TRUE(sameBits(copy->getScale(), source->getScale(), 12));
    EXPECT_TRUE(sameBits(copy->getUp(), source->getUp(), 12));

    // A link inside the scene must follow the new database name, hence "copy.vrdx#b", while the
    // external one keeps "other.vrdx#x". INT32_MIN is the edge case for number parsing, since its
    // magnitude does not fit in an int32_t. The third id puts blanks, "=" and ">" inside a quoted
    // attribute.
    const struct {
        const char* id;
        const PElementType* type;
        int32_t value;
        std::string link;
    } objects[] = {
        {"a", &PTestObject::staticType, 7, "copy.vrdx#b"},
        {"b", &PTestDerived::staticType, -3, "other.vrdx#x"},
        {"c with blanks = >", &PTestObject::staticType, INT32_MIN, ""},
    };
    for (const auto& expected : objects) {
        PTestObject* object = castTo<PTestObject>(copy->findObject(expected.id));
        ASSERT_NE(object, nullptr) << expected.id;
        EXPECT_EQ(object->getType(), expected.type) << expected.id;
        EXPECT_EQ(object->value, expected.value) << expected.id;
        const std::string link =
            object->link == nullptr
                ? ""
                : std::string(object->link->getDatabase()->getName()) + "#" + object->link->getID();
        EXPECT_EQ(link, expected.link) << expected.id;
    }
    // This id must not turn up in the loaded copy.
    EXPECT_EQ(copy->findObject("hidden"), nullptr);
    PObject* a = copy->findObject("a");
    ASSERT_NE(a->getFirstUserData(), nullptr);
    EXPECT_STREQ(a->getFirstUserData()->getID(), "list");

    for (const char* id : {"blob", "empty"}) {
        PBinaryObject* original = castTo<PBinaryObject>(source->findObject(id));
        PBinaryObject* loaded = castTo<PBinaryObject>(copy->findObject(id));
        ASSERT_NE(loaded, nullptr) << id;
        ASSERT_EQ(loaded->getSize(), original->getSize()) << id;
        // The size test comes first so that memcmp is not reached for an empty object, whose data
        // pointer may be null.
        EXPECT_TRUE(original->getSize() == 0 ||
                    sameBits(loaded->getData(), original->getData(), original->getSize()))
            << id;
    }
    // Walks the source and looks up each partner by id, because loading changes the order of
    // objects within a type.
    for (PDatabase::TypeIterator it(source, &PTestDataObject::staticType); it.get() != nullptr; it.next()) {
        const PTestDataObject* original = static_cast<const PTestDataObject*>(it.get());
        const PTestDataObject* loaded = castTo<PTestDataObject>(copy->findObject(original->getID()));
        ASSERT_NE(loaded, nullptr) << original->getID();
        EXPECT_EQ(loaded->dataType, original->dataType) << original->getID();
        EXPECT_EQ(bytesOf(loaded), bytesOf(original)) << original->getID();
    }

    const PUserAttributeList* list = castTo<PUserAttributeList>(copy->findObject("list"));
    const PUserAttributeList* originalList = castTo<PUserAttributeList>(source->findObject("list"));
    ASSERT_NE(list, nullptr);
    // Asserted, not expected, because the code below indexes attributes 0 to 7.
    ASSERT_EQ(list->getAttributeCount(), 8u);
    for (uint32_t i = 0; i < 8; i++) {
        // Each attribute sits at the index equal to its type number, so the list covers types 0 to
        // 7.
        EXPECT_EQ(list->getAttribute(i)->getType(), i);
        EXPECT_EQ(list->getAttribute(i)->getSemantic(), originalList->getAttribute(i)->getSemantic()) << i;
    }
    EXPECT_TRUE(list->getAttribute(1)->getBool());
    EXPECT_EQ(list->getAttribute(2)->getInt(), -123456);
    // Exact equality is intended: 0.1f has no finite short binary form, so the text must carry
    // enough digits to give back the same float.
    EXPECT_EQ(list->getAttribute(3)->getFloat(), 0.1f);
    for (uint32_t i : {4u, 5u}) {
        const char* text = nullptr;
        const char* originalText = nullptr;
        ASSERT_EQ(list->getAttribute(i)->getString(&text), PE_NO_ERROR);
        ASSERT_EQ(originalList->getAttribute(i)->getString(&originalText), PE_NO_ERROR);
        EXPECT_STREQ(text, originalText);
    }
    EXPECT_TRUE(sameBits(list->getAttribute(6)->getVector(), originalList->getAttribute(6)->getVector(), 16));
    EXPECT_TRUE(sameBits(list->getAttribute(7)->getMatrix(), originalList->getAttribute(7)->getMatrix(), 64));
}

// Objects come back newest first, so each load reverses the order within a type: the texts of alternate
// cycles are the same.
TEST_F(XMLRoundTripTest, AlternateCyclesWriteTheSameText) {
    std::string file = save(buildScene("scene.vrdx"));
    std::vector<std::string> files;
    for (int cycle = 1; cycle <= 4; cycle++) {
        // Each cycle loads under a new name, so equal texts below also show that the database's
        // own name does not affect the output.
        PDatabase* database = reloadScene(join("cycle", cycle, ".vrdx"), file);
        ASSERT_NE(database, nullptr);
        file = save(database);
        files.push_back(file);
    }
    // Guards the premise: without a reversal between neighbouring cycles, the two comparisons
    // below would prove less.
    EXPECT_NE(files[0], files[1]);
    EXPECT_EQ(files[0], files[2]);
    EXPECT_EQ(files[1], files[3]);
}

// With VRDX_SEED_CORPUS set, writes the seeds of the XML scene fuzzer into that folder: files of this
// writer for the test classes, and broken variants of them (the render data tests add a mesh).
TEST_F(XMLRoundTripTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    const std::string scene = save(buildScene("scene.vrdx"));
    seeds["scene"] = scene;
    PDatabase* small = createTestDatabase("small.vrdx");
    PTestObject* object = makeTestObject(small, "object", 3);
    (void)object->setLinkTo(object);
    PTestDataObject* text = small->createObject<PTestDataObject>("text", nullptr);
    // Sizes the block before the copy fills it. The five characters take up all of it with no
    // terminator, and include a quote and angle brackets, which are markup characters in XML.
    text->setBlock(DATA_TYPE_CHAR, 5);
    std::memcpy(&text->values[0], "a\"b<>", 5);
    seeds["small"] = save(small);

    seeds["truncated"] = scene.substr(0, scene.size() / 2);
    std::string flipped = scene;
    // Flips one bit in every 89th byte, the same ones on each run for the same text: bit 0 at 70,
    // bit 5 at 159, bit 3 at 248. As at % 7 is at most 6, the top bit is left alone and ASCII
    // bytes stay ASCII.
    for (size_t at = 70; at < flipped.size(); at += 89) {
        flipped[at] = (char)(flipped[at] ^ (1 << (at % 7)));
    }
    seeds["bit-flipped"] = flipped;
    std::string unknown = seeds["small"];
    // If the writer stops emitting this tag, find returns npos and insert throws, so the seed
    // cannot silently lose its unknown element.
    unknown.insert(unknown.find("<LIBRARY"),
                   "<UNKNOWN a=\"1\" >\n<TESTOBJECT id=\"inside\"  />\n</UNKNOWN>\n");
    seeds["unknown-element"] = unknown;
    std::string stray = seeds["small"];
    stray.insert(stray.find("</VRDXFILE>"), "</LIBRARY>\n");
    seeds["stray-end-tag"] = stray;
    // Edits a copy, leaving the "small" seed intact. The count becomes the largest int32_t while
    // the data still holds five elements.
    seeds["huge-count"] = [&] {
        std::string bytes = seeds["small"];
        // The 5 comes from the setBlock call above and 16 is the length of the searched text, so
        // change them together. A failed search makes replace throw.
        const size_t at = bytes.find("elementCount=\"5\"");
        bytes.replace(at, 16, "elementCount=\"2147483647\"");
        return bytes;
    }();

    writeSeeds(folder, seeds);
}

} // namespace VRDX::Testing

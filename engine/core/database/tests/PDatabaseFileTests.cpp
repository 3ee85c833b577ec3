/*
 * Sends databases through the binary and XML file forms and checks what a load makes of good, odd
 * and damaged content. Many tests build a database, save it to a string and load that into a fresh
 * database; others put the bytes together with SceneBytes to get a layout of their own. Loading
 * and resolving are separate steps: a load may leave links pending, and resolveRequestsForDatabase
 * completes them. Database names must be unique, hence the new name for each load. The last test
 * writes seed files for a fuzzer, and only on request.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/tests/BinaryTest.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/streams/PStream.h"
#include "testing/SeedCorpus.h"
#include "testing/streams/TempFolder.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Fixture that builds a reference scene and turns links and user data into comparable text.
// otherKey ties its methods together: buildScene stores it, and loadResolved uses it to reach
// "other.vrdx" again.
class DatabaseFileTest : public BinaryTest {
protected:
    // A loaded database with its links into itself and into "other.vrdx" resolved, as the loader does.
    PDatabase* loadResolved(const char* name, const std::string& bytes) {
        // The result is null only if the database could not be created. A failed load is reported
        // as a test failure but still yields the database, so a non-null result does not mean that
        // the load succeeded.
        PDatabase* database = createTestDatabase(name);
        EXPECT_NE(database, nullptr) << name;
        if (database == nullptr) {
            return nullptr;
        }
        EXPECT_EQ(loadFromBytes(database, bytes), PE_NO_ERROR) << name;
        (void)PLinkResolver::resolveRequestsForDatabase(database);
        // Requests are resolved per target database. The pass above serves links into the loaded
        // file itself, this one links into "other.vrdx", such as the one from b to x.
        if (PDatabase* other = PLinkResolver::findDatabase(otherKey)) {
            (void)PLinkResolver::resolveRequestsForDatabase(other);
        }
        return database;
    }

    // Objects of every kind the engine's files carry, with links inside the file, into another database,
    // to an object that is not saved and to a file not loaded, user data and data blocks.
    PDatabase* buildScene() {
        PDatabase* other = createTestDatabase("other.vrdx");
        otherKey = other->getId();
        PTestObject* outside = makeTestObject(other, "x", 0);
        // Starting from fixed creator, machine and date texts keeps the saved bytes the same from
        // one machine to the next.
        PDatabase* database = makeNeutral("scene.vrdx");
        database->setScale(2.0f, 3.0f, 4.0f);
        database->setUp(0.0f, 0.0f, 1.0f);

        PTestObject* a = makeTestObject(database, "a", 7);
        PTestDerived* b = database->createObject<PTestDerived>("b", nullptr);
        PTestHeapObject* h = database->createObject<PTestHeapObject>("h", nullptr);
        PTestObject* hidden = makeTestObject(database, "hidden", 1);
        PTestObject* c = makeTestObject(database, "c", -1);
        b->value = -3;
        h->value = 11;
        // Flag 1 keeps an object out of the saved file. c links to it below, so that link loses
        // its target and must come back empty.
        hidden->setFlags(1);
        EXPECT_EQ(a->setLinkTo(b), PE_NO_ERROR);
        EXPECT_EQ(b->setLinkTo(outside), PE_NO_ERROR);
        EXPECT_EQ(c->setLinkTo(hidden), PE_NO_ERROR);
        // No database of this name exists, so the request stays pending. It is the one link still
        // waiting after a reload.
        EXPECT_EQ(PLinkResolver::requestLink<PTestObject>(h, "missing.vrdx#y", &h->link), PE_NO_ERROR);

        PBinaryObject* blob = database->createBinaryObject("blob", nullptr);
        // A size with a null source makes room for 3000 bytes, which the loop fills. The pattern
        // 0, 7, 14 and so on, taken modulo 256, repeats only after 256 bytes, so shifted bytes
        // show.
        EXPECT_EQ(blob->setData(3000, nullptr, true), PE_NO_ERROR);
        for (uint32_t i = 0; i < blob->getSize(); i++) {
            blob->getData()[i] = (uint8_t)(i * 7);
        }
        // The zero-size case: the object is saved without data ever having been set.
        EXPECT_NE(database->createBinaryObject("empty", nullptr), nullptr);

        PTestDataObject* floats = database->createObject<PTestDataObject>("floats", nullptr);
        floats->setBlock(DATA_TYPE_FLOAT3, 100);
        for (size_t i = 0; i < floats->getByteSize(); i += 4) {
            // i is a byte offset, so the component at offset 4k gets the value k - 3: offset 0
            // gives -3, offset 4 gives -2 and offset 12 gives 0. memcpy is used because values is
            // indexed by bytes.
            const float value = (float)i * 0.25f - 3.0f;
            std::memcpy(&floats->values[i], &value, 4);
        }
        PTestDataObject* shorts = database->createObject<PTestDataObject>("shorts", nullptr);
        shorts->setBlock(DATA_TYPE_SHORT2, 50);
        for (size_t i = 0; i < shorts->getByteSize(); i++) {
            // Starts with 1, 14, 27. Neighbouring bytes differ, so a swap of the two bytes of a
            // short would be seen.
            shorts->values[i] = (uint8_t)(i * 13 + 1);
        }

        PUserAttributeList* list = database->createObject<PUserAttributeList>("list", nullptr);
        // One attribute for each case: an int with a semantic, a short string, one of 100
        // characters, a matrix and a float. The matrix counts from 1 to 16, so a transposed one
        // would compare unequal.
        EXPECT_EQ(list->setAttributeCount(5), PE_NO_ERROR);
        const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        (void)list->getAttribute(0)->setInt(5);
        list->getAttribute(0)->setSemantic(PUserAttributeSemantic::findOrCreate("Weight"));
        (void)list->getAttribute(1)->setString("left hand");
        (void)list->getAttribute(2)->setString(std::string(100, 'L').c_str());
        (void)list->getAttribute(3)->setMatrix(matrix);
        (void)list->getAttribute(4)->setFloat(0.5f);

        // The order counts: the round trip expects a's user data back as "list;blob;".
        EXPECT_EQ(a->addUserData(list, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(a->addUserData(blob, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(b->addUserData(outside, PLinkHandler::getDefault()), PE_NO_ERROR);
        return database;
    }

    // The link as database name, "#" and id, or empty for none. It is text because a copy's link
    // leads to another object than the original's: a's link to b reads "copy.vrdx#b" in the copy.
    static std::string linkOf(const PTestObject* object) {
        if (object->link == nullptr) {
            return "";
        }
        return std::string(object->link->getDatabase()->getName()) + "#" + object->link->getID();
    }

    // The ids in list order, each followed by a semicolon, so that a comparison covers the order
    // as well as the content.
    static std::string userDataOf(const PObject* object) {
        std::string ids;
        for (PObject* data = object->getFirstUserData(); data != nullptr;
             data = object->getNextUserData(data)) {
            ids += std::string(data->getID()) + ";";
        }
        return ids;
    }

    // A database whose creator, machine and date fields are fixed texts instead of this machine's.
    PDatabase* makeNeutral(const char* name) {
        // A file with nothing but the database element, loaded because the load is what fills
        // these fields. In the files built here, head takes one more than the highest attribute id
        // and then the number of element types: three attributes and one element give head(4, 1).
        const std::string element =
            SceneBytes()
                .head(4, 1)
                .element(1, "VRDXDATABASE", 3)
                .attribute(1, "creator")
                .attribute(2, "creationMachine")
                .attribute(3, "creationDate")
                .node(1, SceneBytes::textRecord(1, "seed") + SceneBytes::textRecord(2, "machine") +
                             SceneBytes::textRecord(3, "2000-01-01"))
                .finish();
        PDatabase* database = createTestDatabase(name);
        EXPECT_EQ(loadFromBytes(database, element), PE_NO_ERROR);
        return database;
    }

    // Key of "other.vrdx", 0 until buildScene has run. A key can be looked up again at any time,
    // even after the database is gone.
    PDatabaseKey otherKey = 0;
};

// An object whose load loads the objects of its child elements through the database, as a group loads its
// members: their loads run inside its own.
class PNestingObject : public PObject {
public:
    PNestingObject(PDatabase* database, const char* id) : PObject(database, id) {}

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override {
        // PObject::load leaves the reader on the first child element past the user data.
        PResult result = PObject::load(parser);
        // Each pass loads one child through the database. The first failure ends the loop and
        // becomes this object's own result, so a broken member fails the whole group.
        while (result == PE_NO_ERROR) {
            // No current element, or the pseudo type, is taken as the end of the child list.
            const PElementType* type = parser->getCurrentElement();
            if (type == nullptr || type == PElementType::getPseudoType()) {
                break;
            }
            PObject* object = nullptr;
            result = getDatabase()->loadObject(parser, &object);
            // Members beyond the fourth still load but are not recorded, so nestedCount cannot
            // pass the end of the array.
            if (object != nullptr && nestedCount < MOST_NESTED) {
                nested[nestedCount++] = object;
            }
            parser->nextElement(true); // from the end of the member's child list onto the next member
        }
        return result;
    }

    static constexpr uint32_t MOST_NESTED = 4;
    // The members in the order they were loaded, for the tests to look at. This class does not
    // delete them.
    PObject* nested[MOST_NESTED] = {};
    uint32_t nestedCount = 0;

    static PElementType staticType;
};

// Binds the element name to the function that creates this class. A test has to call registerType
// and buildAllTables before it loads a file with this element.
PElementType PNestingObject::staticType("TESTNESTING", &PObject::createFunction<PNestingObject>,
                                        &PObject::staticType, nullptr, 0);

} // namespace

// Compares the copy with its source value by value, and with written-out values where the two must
// differ: links inside the file now name the copy's database, and the object that is not saved is
// gone.
TEST_F(DatabaseFileTest, RoundTripKeepsEveryValue) {
    PDatabase* source = buildScene();
    PDatabase* copy = loadResolved("copy.vrdx", save(source));
    ASSERT_NE(copy, nullptr);

    EXPECT_STREQ(copy->getCreator(), source->getCreator());
    EXPECT_STREQ(copy->getCreationMachine(), source->getCreationMachine());
    EXPECT_STREQ(copy->getCreationDate(), source->getCreationDate());
    // 12 bytes are the three floats of the vector.
    EXPECT_EQ(std::memcmp(copy->getScale(), source->getScale(), 12), 0);
    EXPECT_EQ(std::memcmp(copy->getUp(), source->getUp(), 12), 0);

    // h and c both expect an empty link, for different reasons: h's target file is not loaded and
    // its request still waits, while c's target was not saved. The pending count below tells the
    // two apart.
    const struct {
        const char* id;
        const PElementType* type;
        int32_t value;
        std::string link;
        std::string userData;
    } objects[] = {
        {"a", &PTestObject::staticType, 7, "copy.vrdx#b", "list;blob;"},
        {"b", &PTestDerived::staticType, -3, "other.vrdx#x", "x;"},
        {"h", &PTestHeapObject::staticType, 11, "", ""},
        {"c", &PTestObject::staticType, -1, "", ""},
    };
    for (const auto& expected : objects) {
        PObject* object = copy->findObject(expected.id);
        ASSERT_NE(object, nullptr) << expected.id;
        EXPECT_EQ(object->getType(), expected.type) << expected.id;
        PTestObject* test = static_cast<PTestObject*>(object);
        EXPECT_EQ(test->value, expected.value) << expected.id;
        EXPECT_EQ(linkOf(test), expected.link) << expected.id;
        EXPECT_EQ(userDataOf(object), expected.userData) << expected.id;
    }
    EXPECT_EQ(copy->findObject("hidden"), nullptr) << "not saved, and the link to it is empty";
    uint32_t pending = 0;
    (void)copy->getPendingLinkCount(&pending);
    EXPECT_EQ(pending, 1u) << "only the link into the file that is not loaded waits";

    for (const char* id : {"blob", "empty"}) {
        PBinaryObject* original = castTo<PBinaryObject>(source->findObject(id));
        PBinaryObject* loaded = castTo<PBinaryObject>(copy->findObject(id));
        ASSERT_NE(loaded, nullptr) << id;
        ASSERT_EQ(loaded->getSize(), original->getSize()) << id;
        // The size is tested first so that memcmp is not called for "empty", whose data pointer
        // may be null.
        EXPECT_TRUE(original->getSize() == 0 ||
                    std::memcmp(loaded->getData(), original->getData(), original->getSize()) == 0)
            << id;
        EXPECT_TRUE(loaded->isOwned());
    }
    for (const char* id : {"floats", "shorts"}) {
        PTestDataObject* original = static_cast<PTestDataObject*>(source->findObject(id));
        PTestDataObject* loaded = castTo<PTestDataObject>(copy->findObject(id));
        ASSERT_NE(loaded, nullptr) << id;
        EXPECT_EQ(loaded->dataType, original->dataType) << id;
        EXPECT_EQ(loaded->elementCount, original->elementCount) << id;
        EXPECT_EQ(loaded->getBytes(), original->getBytes()) << id;
    }

    PUserAttributeList* list = castTo<PUserAttributeList>(copy->findObject("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getAttributeCount(), 5u);
    EXPECT_EQ(list->getAttribute(0)->getInt(), 5);
    EXPECT_EQ(list->getAttribute(0)->getSemantic(), PUserAttributeSemantic::find("Weight"));
    const char* text = nullptr;
    ASSERT_EQ(list->getAttribute(1)->getString(&text), PE_NO_ERROR);
    EXPECT_STREQ(text, "left hand");
    ASSERT_EQ(list->getAttribute(2)->getString(&text), PE_NO_ERROR);
    EXPECT_EQ(std::string(text), std::string(100, 'L'));
    PUserAttributeList* originalList = static_cast<PUserAttributeList*>(source->findObject("list"));
    // 64 bytes are the matrix's 16 floats, compared bit by bit.
    EXPECT_EQ(std::memcmp(list->getAttribute(3)->getMatrix(), originalList->getAttribute(3)->getMatrix(), 64),
              0);
    EXPECT_EQ(list->getAttribute(4)->getFloat(), 0.5f);
}

// Objects come back newest first, so each load reverses the order within a type: files of alternate
// cycles are the same.
TEST_F(DatabaseFileTest, AlternateCyclesWriteTheSameBytes) {
    std::string file = save(buildScene());
    std::vector<std::string> files;
    // Each cycle loads the file of the one before and saves it again. files[0] and files[2] come
    // after an odd number of loads, files[1] and files[3] after an even one. The scene's first
    // file only starts the chain and is compared with nothing.
    for (int cycle = 1; cycle <= 4; cycle++) {
        PDatabase* database = loadResolved((join("cycle", cycle, ".vrdx")).c_str(), file);
        ASSERT_NE(database, nullptr);
        file = save(database);
        files.push_back(file);
    }
    // The databases are named cycle2 and cycle4 here, so equal bytes also mean that the file does
    // not carry its database's name.
    EXPECT_EQ(files[1], files[3]);
    EXPECT_EQ(files[0], files[2]);
    // Equal files could be equally broken, so the last one is decoded as well.
    const DecodedFile decoded = decodeScene(files[3], {"TESTDATAVALUES", "BINARYDATA"});
    EXPECT_TRUE(decoded.ok);
}

// Fixes the layout of a saved file as one line per node: its depth, its element, and the type,
// count or id that tells it apart. The type infos come first, then the libraries. A derived object
// lies in its base type's library, as d1 does in that of TESTOBJECT.
TEST_F(DatabaseFileTest, SavedShape) {
    PDatabase* database = createTestDatabase("shape.vrdx");
    makeTestObject(database, "t1", 0);
    database->createObject<PTestDerived>("d1", nullptr);
    database->createBinaryObject("bin", nullptr);
    PTestObject* hidden = makeTestObject(database, "hidden", 0);
    hidden->setFlags(1);
    PDatabase* onlyHidden = createTestDatabase("hidden.vrdx");
    makeTestObject(onlyHidden, "gone", 0)->setFlags(1);

    const DecodedFile file = decodeScene(save(database), {});
    ASSERT_TRUE(file.ok);
    std::vector<std::string> walk;
    for (const DecodedNode& node : file.nodes) {
        std::string line = std::to_string(node.depth) + " " + node.element;
        for (const char* name : {"typeName", "type"}) {
            if (node.attributes.count(name) != 0) {
                // The text of an attribute starts after four bytes, which substr(4) drops.
                line += " " + node.attributes.at(name).substr(4);
            }
        }
        if (node.attributes.count("typeCount") != 0) {
            // The count takes four bytes, highest first. Its last byte is enough up to 255, and
            // the largest count here is 2.
            line += " " + std::to_string((uint8_t)node.attributes.at("typeCount")[3]);
        }
        // Only the objects at depth 2 are asked for their id, since at() throws when the attribute
        // is missing.
        if (node.element != "TYPEINFO" && node.element != "LIBRARY" && node.depth == 2) {
            line += " " + node.attributes.at("id").substr(4);
        }
        walk.push_back(line);
    }
    // TESTOBJECT has the count 2 for t1 and hidden, though only t1 is written. A reader may size
    // by the count but must not expect that many nodes.
    EXPECT_EQ(walk, (std::vector<std::string>{
                        "0 VRDXDATABASE",
                        "1 TYPEINFO TESTOBJECT 2", // the no-save object counts
                        "1 TYPEINFO TESTDERIVED 1",
                        "1 TYPEINFO BINARYOBJECT 1",
                        "1 LIBRARY TESTOBJECT",
                        "2 TESTOBJECT t1",
                        "2 TESTDERIVED d1",
                        "1 LIBRARY BINARYOBJECT",
                        "2 BINARYOBJECT bin",
                    }));

    const DecodedFile hiddenFile = decodeScene(save(onlyHidden), {});
    ASSERT_TRUE(hiddenFile.ok);
    // The database, its TYPEINFO and its LIBRARY; no node is written for the hidden object itself.
    ASSERT_EQ(hiddenFile.nodes.size(), 3u);
    EXPECT_EQ(hiddenFile.nodes[1].element, "TYPEINFO");
    EXPECT_EQ(hiddenFile.nodes[2].element, "LIBRARY") << "an empty LIBRARY for the objects not saved";
}

// The start of the data picks the route. After an XML declaration at the first byte, the marker
// found first decides between COLLADA and the engine's own XML. Content that begins otherwise
// loads as a plain object, so the last case succeeds, while the five bytes are refused for their
// length.
TEST_F(DatabaseFileTest, LoadDispatchesOnTheFirstBytes) {
    // Longer than the 2048 bytes that are searched. With the 8 bytes of "<?xml ve" before it, the
    // text with the markers starts at offset 2108.
    const std::string padding(2100, ' ');
    const struct {
        const char* name;
        std::string bytes;
        PResult expected;
    } cases[] = {
        {"five bytes: too short to be any scene file", "VRDX\n", PE_CORRUPT_DATA},
        {"declaration without markers", "<?xml ve" + padding, PE_CORRUPT_DATA},
        {"COLLADA before the magic", "<?xml version=\"1.0\"?><COLLADA/><VRDXFILE>",
         PE_INSUFFICIENT_INFORMATION},
        {"COLLADA after a byte order mark", "\xEF\xBB\xBF<?xml <COLLADA>", PE_INSUFFICIENT_INFORMATION},
        {"the magic first: the XML reader, which finds the file short", "<?xml ?><VRDXFILE><COLLADA/>",
         PE_INSUFFICIENT_DATA},
        {"a short file with the magic: no VRDXFILE start", "<?xml ?><VRDXFILE/>", PE_CORRUPT_DATA},
        {"markers beyond the first 2048 bytes", "<?xml ve" + padding + "COLLADA VRDX", PE_CORRUPT_DATA},
        {"declaration not at the start", " <?xml VRDX", PE_NO_ERROR},
    };
    for (const auto& c : cases) {
        PDatabase* database = createTestDatabase(c.name);
        EXPECT_EQ(loadFromBytes(database, c.bytes), c.expected) << c.name;
    }
    // The COLLADA cases expect their error with this list empty; a registered importer could
    // change what they return.
    EXPECT_EQ(PDatabase::getImporterList(), nullptr);
}

// Content that is no scene file is not refused. All of it becomes the data of a single
// PBinaryObject with the id "object".
TEST_F(DatabaseFileTest, OtherContentBecomesOneBinaryObject) {
    std::string text(10000, '\0');
    // The letters repeat every 26 bytes, so a piece lost or read twice shifts the rest and is
    // seen, unless its length is a multiple of 26.
    for (size_t i = 0; i < text.size(); i++) {
        text[i] = (char)('a' + i % 26);
    }
    PDatabase* database = createTestDatabase("notes.txt");
    ASSERT_EQ(loadFromBytes(database, text), PE_NO_ERROR);
    PBinaryObject* object = castTo<PBinaryObject>(database->findObject("object"));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->getSize(), text.size());
    EXPECT_EQ(std::string((const char*)object->getData(), object->getSize()), text);
    EXPECT_TRUE(object->isOwned());
    EXPECT_FALSE(database->isLoaded()) << "the caller marks the database loaded";
}

// The first node is taken as the database's own, whatever its element. The same bytes are loaded
// with two element names in that place: VRDXDATABASE fills the database's fields, TESTOBJECT is
// passed over, and the node after it loads either way.
TEST_F(DatabaseFileTest, FirstElementIsTheDatabaseElement) {
    const auto file = [](const std::string& firstElement) {
        const std::string creator(300, 'c');
        // An attribute record put together by hand: attribute id 3, 12 bytes of data, then the
        // floats 0, 0 and 1, as 0x3F800000 is 1.0 in IEEE 754.
        const std::string up = SceneBytes().u32(3).u32(12).u32(0).u32(0).u32(0x3F800000).bytes;
        // The first node has an id too, so an object "first" would turn up if that node were
        // loaded as one.
        return SceneBytes()
            .head(5, 2)
            .element(1, firstElement, 2)
            .attribute(2, "creator")
            .attribute(3, "up")
            .element(2, "TESTOBJECT", 2)
            .attribute(1, "id")
            .attribute(4, "value")
            .node(1, SceneBytes::textRecord(2, creator) + up + SceneBytes::textRecord(1, "first"))
            .node(2, SceneBytes::textRecord(1, "second"))
            .finish();
    };
    PDatabase* database = createTestDatabase("first.vrdx");
    ASSERT_EQ(loadFromBytes(database, file("VRDXDATABASE")), PE_NO_ERROR);
    EXPECT_EQ(std::string(database->getCreator()), std::string(255, 'c')) << "cut to the field";
    EXPECT_EQ(database->getUp()[2], 1.0f);
    EXPECT_NE(database->findObject("second"), nullptr);

    PDatabase* other = createTestDatabase("other-first.vrdx");
    // Copied before the load. A pointer into the database could not show a change, since it would
    // read the new value on both sides.
    const std::string creator = other->getCreator();
    ASSERT_EQ(loadFromBytes(other, file("TESTOBJECT")), PE_NO_ERROR);
    EXPECT_EQ(other->findObject("first"), nullptr) << "consumed, not loaded as an object";
    EXPECT_NE(other->findObject("second"), nullptr);
    EXPECT_EQ(other->getCreator(), creator) << "only the database element fills the database's fields";
}

// A TYPEINFO count lets the pool grow once to its full size, but it is only a claim made by the
// file. After a modest 500 comes the largest positive int with a single object behind it: the pool
// must then keep within a byte budget, and within the file's length where that is known.
TEST_F(DatabaseFileTest, TypeInfoPresizesThePool) {
    const auto fileWithCount = [](int32_t count) {
        const std::string typeInfo =
            SceneBytes()
                .node(2, SceneBytes::textRecord(1, "TESTOBJECT") + SceneBytes::intRecord(2, count))
                .bytes;
        return SceneBytes()
            .head(4, 3)
            .element(1, "VRDXDATABASE", 0)
            .element(2, "TYPEINFO", 2)
            .attribute(1, "typeName")
            .attribute(2, "typeCount")
            .element(3, "TESTOBJECT", 1)
            .attribute(3, "id")
            .node(1, "", typeInfo + SceneBytes().node(3, SceneBytes::textRecord(3, "one")).bytes)
            .finish();
    };
    const PTypeListEntry* entry = nullptr;
    PDatabase* database = createTestDatabase("presized.vrdx");
    ASSERT_EQ(loadFromBytes(database, fileWithCount(500)), PE_NO_ERROR);
    entry = database->getTypeEntry(PTestObject::staticType.getPoolIndex());
    ASSERT_NE(entry->pool, nullptr);
    EXPECT_EQ(entry->pool->getCapacity(), 500u) << "grown once by the count, and the object came from it";
    EXPECT_NE(database->findObject("one"), nullptr);

    PDatabase* huge = createTestDatabase("huge.vrdx");
    ASSERT_EQ(loadFromBytes(huge, fileWithCount(0x7FFFFFFF)), PE_NO_ERROR);
    entry = huge->getTypeEntry(PTestObject::staticType.getPoolIndex());
    ASSERT_NE(entry->pool, nullptr);
    // The limit is 16 MiB. The product is formed in 64 bits because a large capacity times the
    // element size could overflow 32 bits and slip under it.
    EXPECT_LE((uint64_t)entry->pool->getCapacity() * entry->pool->getElementSize(), (uint64_t)16 << 20)
        << "a count alone cannot make the load allocate without bound";

    // A stream that knows its size, as a file's does, bounds the counts by its bytes: no file holds more objects
    // than it has bytes, so a few bytes cannot have the load allocate and link the whole budget.
    const std::string small = fileWithCount(0x7FFFFFFF);
    PDatabase* known = createTestDatabase("known.vrdx");
    // 2048 is the size of the stream's buffer, and true makes the stream one that knows its
    // length.
    ASSERT_EQ(loadFromBytes(known, small, 2048, true), PE_NO_ERROR);
    entry = known->getTypeEntry(PTestObject::staticType.getPoolIndex());
    ASSERT_NE(entry->pool, nullptr);
    // At least 1, since the object "one" has to live in this pool.
    EXPECT_GE(entry->pool->getCapacity(), 1u);
    EXPECT_LE(entry->pool->getCapacity(), small.size());
    EXPECT_NE(known->findObject("one"), nullptr);
}

// Objects being read start under a shared placeholder id, which is no id of the database's: an object the
// file calls "objectBeingLoaded" must not keep the objects after it from loading.
TEST_F(DatabaseFileTest, AnObjectNamedLikeThePlaceholderLetsTheRestLoad) {
    PDatabase* source = createTestDatabase("placeholder.vrdx");
    makeTestObject(source, "first", 1);
    makeTestObject(source, "objectBeingLoaded", 2);
    makeTestObject(source, "last", 3); // saved newest first: "first" is read last
    // Each form has its own reader, so both are tried. The names differ because the two copies
    // exist side by side.
    for (const bool binary : {true, false}) {
        std::string bytes;
        ASSERT_EQ(saveToBytes(source, binary, &bytes), PE_NO_ERROR);
        PDatabase* copy = createTestDatabase(binary ? "copy.vrdx" : "copy-xml.vrdx");
        ASSERT_EQ(loadFromBytes(copy, bytes), PE_NO_ERROR) << binary;
        // "first" is the telling one: it is read after the object that bears the placeholder's id.
        const std::pair<const char*, int32_t> expected[] = {{"first", 1}, {"objectBeingLoaded", 2}, {"last", 3}};
        for (const auto& [id, value] : expected) {
            PTestObject* object = castTo<PTestObject>(copy->findObject(id));
            ASSERT_NE(object, nullptr) << id << (binary ? " binary" : " XML");
            EXPECT_EQ(object->value, value) << id;
        }
    }
}

// The same two objects are saved twice with the link turned round. In one file it leads back to an
// object already read, in the other ahead to one still to come. Only the first can be completed
// within the load.
TEST_F(DatabaseFileTest, CompletionAtTheEndOfTheLoad) {
    PDatabase* source = createTestDatabase("links.vrdx");
    PTestObject* first = makeTestObject(source, "first", 0);
    PTestObject* second = makeTestObject(source, "second", 0);
    // Saved newest first: "second" comes first in the file, so its link to "first" is a forward link.
    ASSERT_EQ(first->setLinkTo(second), PE_NO_ERROR);
    const std::string backward = save(source);
    // The old link is cleared so that the second file holds just the one from second to first.
    ASSERT_EQ(first->setLinkTo(nullptr), PE_NO_ERROR);
    ASSERT_EQ(second->setLinkTo(first), PE_NO_ERROR);
    const std::string forward = save(source);

    PDatabase* complete = createTestDatabase("complete.vrdx");
    ASSERT_EQ(loadFromBytes(complete, backward), PE_NO_ERROR);
    EXPECT_EQ(static_cast<PTestObject*>(complete->findObject("first"))->fixupCount.load(), 1u)
        << "nothing pending: the fix-ups ran inside the load";
    EXPECT_FALSE(complete->isLoaded());

    PDatabase* waiting = createTestDatabase("waiting.vrdx");
    ASSERT_EQ(loadFromBytes(waiting, forward), PE_NO_ERROR);
    // "first" has no link of its own in this file, yet its fix-up is held back: fix-ups wait until
    // the whole database has no link pending, not just the object itself.
    PTestObject* loaded = static_cast<PTestObject*>(waiting->findObject("first"));
    EXPECT_EQ(loaded->fixupCount.load(), 0u) << "a forward link is still pending";
    EXPECT_EQ(PLinkResolver::resolveRequestsForDatabase(waiting), PE_NO_ERROR);
    EXPECT_EQ(loaded->fixupCount.load(), 1u);
}

TEST_F(DatabaseFileTest, LoadFromFile) {
    // The paths below start with "file:", so the handler for files has to be registered with
    // PStream first.
    PStream::registerHandler(PStream::getFileHandler());
    TempFolder folder;
    PDatabase* source = createTestDatabase("source.vrdx");
    makeTestObject(source, "kept", 4);
    const std::string file = save(source);
    folder.write("scene.vrdx", file);
    // Five bytes short: the file begins well and must fail only at its end.
    folder.write("broken.vrdx", file.substr(0, file.size() - 5));
    const std::string base = "file:" + folder.path;

    const PDatabaseKey key = PDatabase::loadFromFile("scene.vrdx", base.c_str(), nullptr);
    ASSERT_NE(key, 0u);
    PDatabase* loaded = PLinkResolver::findDatabase(key);
    ASSERT_NE(loaded, nullptr);
    // loadFromFile marks the database loaded itself, whereas after loadFromBytes that is left to
    // the caller.
    EXPECT_TRUE(loaded->isLoaded());
    EXPECT_NE(loaded->findObject("kept"), nullptr);
    EXPECT_EQ(PDatabase::loadFromFile("scene.vrdx", base.c_str(), nullptr), 0u) << "the name is taken";

    PDatabase* loose = createTestDatabase("loose.vrdx");
    // Without its pin, and with nothing referring to it, this database may be thrown away by the
    // calls below. source stays pinned for comparison.
    loose->setPinned(0);
    // The checks after the failed load use keys only, because loose is deleted on the way and its
    // pointer would dangle.
    const PDatabaseKey looseKey = loose->getId();
    const PDatabaseKey sourceKey = source->getId();
    EXPECT_EQ(PDatabase::loadFromFile("broken.vrdx", base.c_str(), nullptr), 0u);
    PDatabaseKey found = 0;
    // The failed load must not have left a usable database behind under this name.
    EXPECT_NE(PLinkResolver::findOrLoadDatabase(&found, "broken.vrdx", nullptr, false), PE_NO_ERROR);
    EXPECT_EQ(PLinkResolver::findDatabase(looseKey), nullptr) << "every unpinned, unreferenced database goes";
    EXPECT_NE(PLinkResolver::findDatabase(sourceKey), nullptr) << "pinned databases stay";

    EXPECT_EQ(PDatabase::loadFromFile("missing.vrdx", base.c_str(), nullptr), 0u);
    EXPECT_EQ(PDatabase::loadFromFile(nullptr, base.c_str(), nullptr), 0u);
    // With a stream given, the data comes from it: no file of this name was written, and the base
    // path leads nowhere.
    MemoryStream given(file);
    const PDatabaseKey fromStream = PDatabase::loadFromFile("given.vrdx", "file:unused", &given);
    EXPECT_NE(fromStream, 0u);
    EXPECT_TRUE(given.isOpen()) << "a stream the caller gave is left to the caller";
}

// Blocks larger than the stream's buffer come through the codec's transfer buffer: whatever the stream's
// buffer size, components that straddle two pieces come back whole.
TEST_F(DatabaseFileTest, LargeBlocksRoundTrip) {
    PDatabase* source = createTestDatabase("large.vrdx");
    PBinaryObject* blob = source->createBinaryObject("blob", nullptr);
    // (5 << 19) + 1 is 2,621,441 bytes: two whole pieces of 1 MiB, half a MiB and one odd byte.
    ASSERT_EQ(blob->setData((5u << 19) + 1, nullptr, true), PE_NO_ERROR); // over two pieces of 1 MiB
    for (uint32_t i = 0; i < blob->getSize(); i++) {
        // i * 31 alone repeats every 256 bytes. i >> 12 adds 1 for each 4096, so a piece that
        // lands in the wrong place is noticed: byte 0 is 0 and byte 4096 is 1.
        blob->getData()[i] = (uint8_t)(i * 31 + (i >> 12));
    }
    const struct {
        const char* id;
        uint32_t type;
        uint32_t count;
    } blocks[] = {{"floats", DATA_TYPE_FLOAT3, 30001}, {"shorts", DATA_TYPE_SHORT3, 50001}};
    for (const auto& b : blocks) {
        PTestDataObject* block = source->createObject<PTestDataObject>(b.id, nullptr);
        ASSERT_TRUE(block->setBlock(b.type, b.count));
        for (size_t i = 0; i < block->getByteSize(); i++) {
            // The pattern ignores what the components mean. The blocks are compared as bytes and
            // not as numbers, so a NaN among the floats does no harm.
            block->values[i] = (uint8_t)(i * 7 + (i >> 9));
        }
    }
    const std::string file = save(source);
    // 3001 is odd, so the ends of the stream's buffer fall inside two-byte and four-byte
    // components; the other two sizes are powers of two.
    for (uint32_t bufferSize : {2048u, 3001u, 65536u}) {
        const std::string name = join("large-", bufferSize, ".vrdx");
        PDatabase* copy = createTestDatabase(name.c_str());
        ASSERT_EQ(loadFromBytes(copy, file, bufferSize), PE_NO_ERROR) << bufferSize;
        PBinaryObject* loaded = castTo<PBinaryObject>(copy->findObject("blob"));
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->getSize(), blob->getSize());
        EXPECT_EQ(std::memcmp(loaded->getData(), blob->getData(), blob->getSize()), 0) << bufferSize;
        for (const auto& b : blocks) {
            PTestDataObject* loadedBlock = castTo<PTestDataObject>(copy->findObject(b.id));
            ASSERT_NE(loadedBlock, nullptr);
            EXPECT_EQ(loadedBlock->getBytes(),
                      static_cast<PTestDataObject*>(source->findObject(b.id))->getBytes())
                << b.id << " " << bufferSize;
        }
        // Cut anywhere inside the blocks (in what the stream had buffered, in the bytes read straight into a
        // block or in its tail), the file is short and never loads.
        for (uint32_t part = 1; part < 8; part++) {
            const std::string cut = join("large-cut-", bufferSize, "-", part, ".vrdx");
            PDatabase* shortCopy = createTestDatabase(cut.c_str());
            // The cut is at part eighths of the file plus part bytes, so its place within a
            // component varies as well. With 3,000,000 bytes and part 3 it is 375,000 * 3 + 3 =
            // 1,125,003.
            EXPECT_EQ(loadFromBytes(shortCopy, file.substr(0, file.size() / 8 * part + part), bufferSize),
                      PE_INSUFFICIENT_DATA)
                << cut;
        }
    }
}

// An id is required and must be unused in the database. A null id and a second "blob" both return
// no object and say why in result.
TEST_F(DatabaseFileTest, CreateBinaryObject) {
    PDatabase* database = createTestDatabase("binary.vrdx");
    // Starts as success, so the check below proves that the failing call wrote it.
    PResult result = PE_NO_ERROR;
    EXPECT_EQ(database->createBinaryObject(nullptr, &result), nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
    ASSERT_NE(database->createBinaryObject("blob", &result), nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_EQ(database->createBinaryObject("blob", &result), nullptr);
    EXPECT_NE(result, PE_NO_ERROR);
}

// Objects loaded inside another object's load take their own ids, found by text and by text and hash. The
// group is the file's last object, so the binary reader has nothing to look ahead at for it and the database
// hashes the id it read itself, while it can look ahead from its first member; both ids come out of the
// reader's one text slot for the attribute.
TEST_F(DatabaseFileTest, ObjectsLoadedInsideAnotherObjectsLoadKeepTheirOwnIds) {
    // A load finds the class through the type tables, so the type must be registered and the
    // tables rebuilt before bytes with TESTNESTING are read.
    PNestingObject::staticType.registerType();
    ASSERT_EQ(PElementType::buildAllTables(), PE_NO_ERROR);
    // One TESTOBJECT node as bytes. Its element id 2 and attribute ids 1 and 2 have to match the
    // schema declared below.
    const auto member = [](const std::string& id, int32_t value) {
        return SceneBytes().node(2, SceneBytes::textRecord(1, id) + SceneBytes::intRecord(2, value)).bytes;
    };
    // The members are child nodes of the group's node, and nothing follows the group. Both element
    // types declare "id" as attribute 1, so the group's id and those of its members pass through
    // the same attribute.
    const std::string binary =
        SceneBytes()
            .head(3, 3)
            .element(1, "VRDXDATABASE", 0)
            .element(2, "TESTOBJECT", 2)
            .attribute(1, "id")
            .attribute(2, "value")
            .element(3, "TESTNESTING", 1)
            .attribute(1, "id")
            .raw(SceneBytes()
                     .node(1, "",
                           member("before", 0) +
                               SceneBytes()
                                   .node(3, SceneBytes::textRecord(1, "group"),
                                         member("first", 1) + member("second", 2) + member("third", 3))
                                   .bytes)
                     .bytes)
            .finish();
    // The same five objects as XML, to hold the other reader to the same outcome.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
                            "<VRDXFILE version=\"2.2.0.0\" >\n<VRDXDATABASE >\n"
                            "<TESTOBJECT id=\"before\" value=\"0\" >\n</TESTOBJECT>\n"
                            "<TESTNESTING id=\"group\" >\n"
                            "<TESTOBJECT id=\"first\" value=\"1\" >\n</TESTOBJECT>\n"
                            "<TESTOBJECT id=\"second\" value=\"2\" >\n</TESTOBJECT>\n"
                            "<TESTOBJECT id=\"third\" value=\"3\" >\n</TESTOBJECT>\n"
                            "</TESTNESTING>\n</VRDXDATABASE>\n</VRDXFILE>\n";
    const struct {
        const char* name;
        const std::string& bytes;
    } files[] = {{"binary", binary}, {"xml", xml}};
    for (const auto& file : files) {
        PDatabase* database = createTestDatabase((std::string("nested-") + file.name + ".vrdx").c_str());
        ASSERT_NE(database, nullptr) << file.name;
        ASSERT_EQ(loadFromBytes(database, file.bytes), PE_NO_ERROR) << file.name;
        const auto* group = castTo<PNestingObject>(database->findObject("group"));
        ASSERT_NE(group, nullptr) << file.name;
        ASSERT_EQ(group->nestedCount, 3u) << file.name;
        const char* const ids[] = {"first", "second", "third"};
        // The members are recorded in file order, so the one at index i has the value i + 1:
        // "second", at index 1, has 2.
        for (uint32_t i = 0; i < 3; i++) {
            const auto* object = castTo<PTestObject>(group->nested[i]);
            ASSERT_NE(object, nullptr) << file.name << " " << ids[i];
            EXPECT_STREQ(object->getID(), ids[i]) << file.name;
            EXPECT_EQ(object->value, (int32_t)i + 1) << file.name << " " << ids[i];
        }
        // "before" lies outside the group, so no pointer to it was recorded. Null means that it is
        // only looked up and not compared with a known object.
        const struct {
            const char* id;
            const PObject* object;
        } expected[] = {{"before", nullptr},
                        {"group", group},
                        {"first", group->nested[0]},
                        {"second", group->nested[1]},
                        {"third", group->nested[2]}};
        for (const auto& c : expected) {
            const PObject* byText = database->findObject(c.id);
            EXPECT_NE(byText, nullptr) << file.name << " " << c.id;
            // EXPECT_NE lets the test go on, so a missing object must be skipped before getID is
            // called on it.
            if (byText == nullptr) {
                continue;
            }
            EXPECT_STREQ(byText->getID(), c.id) << file.name;
            if (c.object != nullptr) {
                EXPECT_EQ(byText, c.object) << file.name << " " << c.id;
            }
            // The hash must be formed with the seed the database uses. If an object had been
            // entered under the hash of another id, this lookup could miss it.
            EXPECT_EQ(database->findObject(c.id, hashName(c.id, NAME_HASH_SEED, 0)), byText)
                << file.name << " " << c.id;
        }
        // "before", the group and its three members.
        EXPECT_EQ(countObjects(database), 5u) << file.name;
    }
}

// A link read with the file resolves to the object of its id whether that object comes earlier, just before the
// link's owner, later or is the owner itself (the last two once the pending requests are resolved); an id that
// the object just before begins with is not it.
TEST_F(DatabaseFileTest, LoadedLinksFindTheirTargetsWhereverTheyLie) {
    // Each row is an object, its link as text and the id the link must lead to. For "b" the object
    // just before is "ab": comparing only as many characters as "#a" names would accept it,
    // although the target is "a".
    const struct {
        const char* id;
        const char* link;
        const char* target;
    } objects[] = {
        {"a", "#ab", "ab"}, // later in the file
        {"ab", "#a", "a"},  // just before
        {"b", "#a", "a"},   // earlier, and the object just before's id begins with it
        {"c", "#b", "b"},   // just before
        {"d", "#d", "d"},   // itself
        {"e", "#ab", "ab"}, // earlier
    };
    // One loop makes both forms from the table, so they hold the same objects in the same order,
    // on which the cases depend.
    std::string nodes;
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
                      "<VRDXFILE version=\"2.2.0.0\" >\n<VRDXDATABASE >\n";
    for (const auto& o : objects) {
        nodes += SceneBytes()
                     .node(2, SceneBytes::textRecord(1, o.id) + SceneBytes::intRecord(2, 0) +
                                  SceneBytes::textRecord(3, o.link))
                     .bytes;
        xml += std::string("<TESTOBJECT id=\"") + o.id + "\" value=\"0\" link=\"" + o.link + "\" >\n</TESTOBJECT>\n";
    }
    xml += "</VRDXDATABASE>\n</VRDXFILE>\n";
    const std::string binary = SceneBytes()
                                   .head(4, 2)
                                   .element(1, "VRDXDATABASE", 0)
                                   .element(2, "TESTOBJECT", 3)
                                   .attribute(1, "id")
                                   .attribute(2, "value")
                                   .attribute(3, "link")
                                   .raw(SceneBytes().node(1, "", nodes).bytes)
                                   .finish();
    const struct {
        const char* name;
        const std::string& bytes;
    } files[] = {{"binary", binary}, {"xml", xml}};
    for (const auto& file : files) {
        PDatabase* database = createTestDatabase((std::string("links-") + file.name + ".vrdx").c_str());
        ASSERT_NE(database, nullptr) << file.name;
        ASSERT_EQ(loadFromBytes(database, file.bytes), PE_NO_ERROR) << file.name;
        // Each target lies in the file itself, so the resolver has no reason to report an error.
        ASSERT_EQ(PLinkResolver::resolveRequestsForDatabase(database), PE_NO_ERROR) << file.name;
        for (const auto& o : objects) {
            const auto* object = castTo<PTestObject>(database->findObject(o.id));
            ASSERT_NE(object, nullptr) << file.name << " " << o.id;
            EXPECT_EQ(object->link, database->findObject(o.target)) << file.name << " " << o.id;
        }
    }
}

// After a load the live count holds every object the database kept, those loaded inside another object's load
// too; a load that fails on an object, inside a group, drops that object and the group without taking more than
// they added out of the count; deleting the databases takes the rest out.
TEST_F(DatabaseFileTest, TheLiveCountHoldsWhatALoadKept) {
    PNestingObject::staticType.registerType();
    ASSERT_EQ(PElementType::buildAllTables(), PE_NO_ERROR);
    // content takes child nodes, here the user data element that breaks an object. By default
    // there are none.
    const auto member = [](const std::string& id, const std::string& content = "") {
        return SceneBytes().node(2, SceneBytes::textRecord(1, id), content).bytes;
    };
    // A user data element without its object attribute fails the load of the object that carries it.
    const std::string broken = member("broken", SceneBytes().node(4, "").bytes);
    // Puts "before" ahead of the members given, so that each binary file begins with an object
    // that loads.
    const auto binary = [&](const std::string& members) {
        return SceneBytes()
            .head(3, 4)
            .element(1, "VRDXDATABASE", 0)
            .element(2, "TESTOBJECT", 1)
            .attribute(1, "id")
            .element(3, "TESTNESTING", 1)
            .attribute(1, "id")
            .element(4, "USERDATA", 1)
            .attribute(2, "object")
            .raw(SceneBytes().node(1, "", member("before") + members).bytes)
            .finish();
    };
    const std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
                            "<VRDXFILE version=\"2.2.0.0\" >\n<VRDXDATABASE >\n"
                            "<TESTOBJECT id=\"before\" >\n</TESTOBJECT>\n"
                            "<TESTNESTING id=\"group\" >\n"
                            "<TESTOBJECT id=\"first\" >\n</TESTOBJECT>\n"
                            "</TESTNESTING>\n</VRDXDATABASE>\n</VRDXFILE>\n";
    // kept lists the ids that must be found after the load. In "broken" the load stops before it
    // reaches "after". In "broken-in-group" the group is dropped but "first" stays, since it was
    // loaded through the database and complete before the failure.
    const struct {
        const char* name;
        std::string bytes;
        PResult result;
        std::vector<const char*> kept;
    } files[] = {
        {"whole", binary(SceneBytes().node(3, SceneBytes::textRecord(1, "group"), member("first")).bytes),
         PE_NO_ERROR, {"before", "group", "first"}},
        {"xml", xml, PE_NO_ERROR, {"before", "group", "first"}},
        {"broken", binary(broken + member("after")), PE_CORRUPT_DATA, {"before"}},
        {"broken-in-group",
         binary(SceneBytes().node(3, SceneBytes::textRecord(1, "group"), member("first") + broken).bytes),
         PE_CORRUPT_DATA, {"before", "first"}},
    };
    // The count is shared by objects of all databases, so the test measures from its value at this
    // point.
    const uint32_t start = PObject::getLiveCount();
    std::vector<PDatabaseKey> keys;
    uint32_t kept = 0;
    for (const auto& file : files) {
        PDatabase* database = createTestDatabase((std::string("count-") + file.name + ".vrdx").c_str());
        ASSERT_NE(database, nullptr) << file.name;
        keys.push_back(database->getId());
        EXPECT_EQ(loadFromBytes(database, file.bytes), file.result) << file.name;
        for (const char* id : file.kept) {
            EXPECT_NE(database->findObject(id), nullptr) << file.name << " " << id;
        }
        EXPECT_EQ(countObjects(database), (uint32_t)file.kept.size()) << file.name;
        // Adds up over the files because their databases stay alive: 3 after "whole", 6 after
        // "xml", 7 after "broken" and 9 at the end.
        kept += countObjects(database);
        EXPECT_EQ(PObject::getLiveCount(), start + kept) << file.name;
    }
    // Takes out what the failed loads had kept as well, so the count must be back at its start.
    for (const PDatabaseKey key : keys) {
        EXPECT_EQ(PLinkResolver::deleteDatabase(key), PE_NO_ERROR);
    }
    EXPECT_EQ(PObject::getLiveCount(), start);
}

// Writes the seeds of the binary scene fuzzer into the folder named by VRDX_SEED_CORPUS: files of this
// saver, and broken and oversized variants of them. Skipped otherwise.
TEST_F(DatabaseFileTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    const std::string scene = save(buildScene());
    seeds["scene"] = scene;

    // A small file to patch single numbers in. It still has a link to itself, user data, a binary
    // block and a data block.
    PDatabase* small = makeNeutral("small.vrdx");
    PBinaryObject* blob = small->createBinaryObject("blob", nullptr);
    (void)blob->setData(16, nullptr, true);
    // setData was given no source, so the bytes get a known value here.
    std::memset(blob->getData(), 0x5A, 16);
    PTestObject* object = makeTestObject(small, "object", 3);
    (void)object->setLinkTo(object);
    (void)object->addUserData(blob, PLinkHandler::getDefault());
    PTestDataObject* halves = small->createObject<PTestDataObject>("halves", nullptr);
    halves->setBlock(DATA_TYPE_USHORT2, 2);
    const std::string smallFile = save(small);
    seeds["small"] = smallFile;
    seeds["plain-text"] = "plain text that is no scene file\n";
    seeds["xml-foreign"] = "<?xml version=\"1.0\"?><COLLADA><VRDX/></COLLADA>";

    seeds["truncated"] = scene.substr(0, scene.size() / 2);
    std::string flipped = scene;
    // Flips one bit in each 97th byte from offset 16 on, which leaves the 16 bytes before the
    // schema whole. As 97 is 1 modulo 8, the bit moves on by one each time: byte 16 loses or gains
    // bit 0, byte 113 bit 1 and byte 210 bit 2.
    for (size_t at = 16; at < flipped.size(); at += 97) {
        flipped[at] = (char)(flipped[at] ^ (1 << (at % 8)));
    }
    seeds["bit-flipped"] = flipped;
    const DecodedFile decoded = decodeScene(smallFile, {"TESTDATAVALUES", "BINARYDATA"});
    ASSERT_TRUE(decoded.ok);
    // Overwrites four bytes in a fresh copy, so each of these seeds keeps the small file's length
    // and differs from it in one number.
    const auto patched = [&](size_t offset, uint32_t value) {
        std::string bytes = smallFile;
        bytes.replace(offset, 4, SceneBytes::number(value));
        return bytes;
    };
    // Offset 8 holds the attribute count and offset 12 the element count. The first element starts
    // at 16, with the length of its name at 20.
    seeds["oversized-attribute-count"] = patched(8, 0xFFFFFFFF);
    seeds["oversized-element-count"] = patched(12, 0xFFFFFFFF);
    seeds["oversized-name"] = patched(20, 0xFFFFFFF0);
    // Walks over the schema: 12 bytes and the name for each element, 8 bytes and the name for each
    // of its own attributes. VRDXDATABASE with just "creator" would take 12 + 12 + 8 + 7 = 39
    // bytes and move the end from 16 to 55.
    size_t schemaEnd = 16;
    for (const std::string& name : decoded.elementNames) {
        schemaEnd += 12 + name.size();
        for (const std::string& attribute : decoded.ownAttributes.at(name)) {
            schemaEnd += 8 + attribute.size();
        }
    }
    // The next two patches reach up to schemaEnd + 12, so these bytes must lie inside the file.
    ASSERT_LT(schemaEnd + 12, smallFile.size());
    // The first node begins at schemaEnd. Its size is 4 bytes in, and the size of its attribute
    // block 8 bytes in.
    seeds["oversized-node"] = patched(schemaEnd + 4, 0xFFFFFFF0);
    seeds["oversized-attribute-block"] = patched(schemaEnd + 8, 0xFFFFFFF0);
    // Looks for the whole record of the blob's size: the attribute id, the length 4 and the value
    // 16 given to setData above. The three numbers together make a chance match unlikely. The
    // value itself is 8 bytes in, after the id and the length.
    const size_t sizeAt = smallFile.find(SceneBytes::number(decoded.attributeIds.at("binaryDataSize")) +
                                         SceneBytes::number(4) + SceneBytes::number(16));
    // Without this check a failed search would go unnoticed: npos + 8 wraps round to 7, and the
    // patch would land in the header.
    ASSERT_NE(sizeAt, std::string::npos);
    seeds["oversized-binary-size"] = patched(sizeAt + 8, 0x7FFFFFFF);

    writeSeeds(folder, seeds);
}

} // namespace VRDX::Testing

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/tests/XMLTest.h"
#include "engine/core/platform/PThread.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/scene/math/PPackedFloat.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PNode.h"
#include "testing/SeedCorpus.h"

namespace VRDX::Testing {

namespace {

std::string childIds(const PNode* node) {
    std::string ids;
    for (const PNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        ids += (ids.empty() ? "" : ",") + std::string(child->getID());
    }
    return ids;
}

std::string bytesOf(const PTestDataObject* object) {
    return std::string((const char*)&object->values[0],
                       (size_t)object->elementCount * object->dataType->totalBytes);
}

class XMLRoundTripTest : public XMLTest {
protected:
    // Objects of every kind the test classes carry: links inside the file and into another database, to
    // an object that is not saved and to a file not loaded, user data, binary objects, data blocks of
    // each text form and a user attribute list of all eight types.
    PDatabase* buildScene(const char* name) {
        other = createTestDatabase("other.vrdx");
        PTestObject* outside = makeObject(other, "x", 0);
        PDatabase* database = createTestDatabase(name);
        database->setScale(2.0f, 3.0f, 4.0f);
        database->setUp(0.0f, 0.0f, 1.0f);

        PTestObject* a = makeObject(database, "a", 7);
        PTestDerived* b = database->createObject<PTestDerived>("b", nullptr);
        PTestObject* hidden = makeObject(database, "hidden", 1);
        PTestObject* c = makeObject(database, "c with blanks = >", INT32_MIN);
        b->value = -3;
        hidden->setFlags(1);
        EXPECT_EQ(a->setLinkTo(b), PE_NO_ERROR);
        EXPECT_EQ(b->setLinkTo(outside), PE_NO_ERROR);
        EXPECT_EQ(c->setLinkTo(hidden), PE_NO_ERROR);

        PBinaryObject* blob = database->createBinaryObject("blob", nullptr);
        EXPECT_EQ(blob->setData(3000, nullptr, true), PE_NO_ERROR);
        for (uint32_t i = 0; i < blob->getSize(); i++) {
            blob->getData()[i] = (uint8_t)(i * 7);
        }
        EXPECT_NE(database->createBinaryObject("empty", nullptr), nullptr);

        const uint32_t types[] = {DATA_TYPE_FLOAT3, DATA_TYPE_FLOAT4X4, DATA_TYPE_HALF4,   DATA_TYPE_UINT,
                                  DATA_TYPE_INT2,   DATA_TYPE_SHORT2,   DATA_TYPE_SHORTUN, DATA_TYPE_USHORT3,
                                  DATA_TYPE_UCHAR4, DATA_TYPE_CHAR,     DATA_TYPE_11_11_10};
        for (uint32_t type : types) {
            const PDataTypeInfo* info = getDataTypeInfo(type);
            PTestDataObject* data = database->createObject<PTestDataObject>(info->name, nullptr);
            data->setBlock(type, 37);
            const size_t bytes = (size_t)data->elementCount * info->totalBytes;
            for (size_t i = 0; i < bytes; i++) {
                data->values[i] = (uint8_t)(i * 13 + type);
            }
            // Floats and halves as numbers, so that no NaN (whose payload the text drops) is among them.
            for (size_t i = 0; info->baseTypeId == DATA_TYPE_FLOAT && i < bytes; i += 4) {
                const float value = (float)i * -0.37f + 1e-3f;
                std::memcpy(&data->values[i], &value, 4);
            }
            for (size_t i = 0; info->baseTypeId == DATA_TYPE_HALF && i < bytes; i += 2) {
                const uint16_t value = floatToHalf((float)i * 0.75f - 20.0f);
                std::memcpy(&data->values[i], &value, 2);
            }
        }

        PUserAttributeList* list = database->createObject<PUserAttributeList>("list", nullptr);
        EXPECT_EQ(list->setAttributeCount(8), PE_NO_ERROR);
        const float matrix[16] = {1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 13, -14, 15, -16.5f};
        list->getAttribute(1)->setBool(true);
        list->getAttribute(1)->setSemantic(PUserAttributeSemantic::findOrCreate("Visible"));
        list->getAttribute(2)->setInt(-123456);
        list->getAttribute(3)->setFloat(0.1f);
        list->getAttribute(4)->setString(std::string(63, 's').c_str());
        list->getAttribute(5)->setString(("left hand = right > \t tab " + std::string(64, 'd')).c_str());
        list->getAttribute(5)->setSemantic(PUserAttributeSemantic::findOrCreate("Label"));
        list->getAttribute(6)->setVector(1.5f, -2.5f, 3.5f, -4.5f);
        list->getAttribute(7)->setMatrix(matrix);

        EXPECT_EQ(a->addUserData(list, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(a->addUserData(blob, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(b->addUserData(outside, PLinkHandler::getDefault()), PE_NO_ERROR);
        return database;
    }

    // A loaded database with its links into itself and into "other.vrdx" resolved, as the loader does.
    PDatabase* reloadScene(const std::string& name, const std::string& file) {
        PDatabase* database = reload(name, file);
        PLinkResolver::resolveRequestsForDatabase(other);
        return database;
    }

    // P (every field set) with children A (with A1), B, C linked so that the list reads C, B, A.
    static void buildTree(PDatabase* into) {
        PNode* parent = into->createObject<PNode>("P", nullptr);
        ASSERT_NE(parent, nullptr);
        parent->setNodeMask(0xDEADBEEFu);
        parent->setStopTraversal(1);
        parent->setEnabled(false);
        ASSERT_EQ(parent->setNickname("the parent"), PE_NO_ERROR);
        PTransform3 local =
            PTransform3::multiply(PTransform3::rotationY(0.3f), PTransform3::uniformScale(1.5f));
        local.setTranslation(1.25f, -2.0f, 1e-7f);
        parent->setLocalMatrix(PMatrix4::fromTransform3(local));
        parent->setBounds(PVector3(-1.5f, -0.0f, 3.0f), PVector3(2.0f, 1e30f, 4.0f));
        for (const char* id : {"A", "B", "C"}) {
            PNode* child = into->createObject<PNode>(id, nullptr);
            ASSERT_NE(child, nullptr);
            ASSERT_EQ(parent->addChild(child), PE_NO_ERROR);
        }
        ASSERT_EQ(castTo<PNode>(into->findObject("A"))->addChild(into->createObject<PNode>("A1", nullptr)),
                  PE_NO_ERROR);
        ASSERT_EQ(castTo<PNode>(into->findObject("B"))->setNickname("bee"), PE_NO_ERROR);
    }

    // A data block of swapped component sizes, a segment set of two sources with streams into it, an index
    // source and packet lists.
    static void buildMesh(PDatabase* into) {
        const auto make = [into]<typename T>(T*, const char* id) {
            T* object = into->createObject<T>(id, nullptr);
            EXPECT_NE(object, nullptr) << id;
            return object;
        };
        PDataBlock* block = make((PDataBlock*)nullptr, "block");
        const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                         {DATA_TYPE_SHORT2, &PRenderDataType::st},
                                         {DATA_TYPE_11_11_10, &PRenderDataType::normal},
                                         {DATA_TYPE_UCHAR4, &PRenderDataType::color}};
        ASSERT_EQ(block->initialiseFromTypeIds(5, 4, streams), PE_NO_ERROR);
        for (uint32_t i = 0; i < block->getSize(); i++) {
            block->getData()[i] = (uint8_t)(i * 37 + 1);
        }
        for (uint32_t i = 0; i < block->getElementCount(); i++) {
            const float position[3] = {(float)i, -0.5f * (float)i, 1e-3f};
            std::memcpy(block->getData() + i * block->getStream(0)->stride, position, sizeof(position));
        }
        PSegmentSet* set = make((PSegmentSet*)nullptr, "mesh");
        ASSERT_EQ(set->setSegmentCount(2), PE_NO_ERROR);
        const char* ids[] = {"partA", "partB"};
        for (uint32_t part = 0; part < 2; part++) {
            PRenderDataSource* source = make((PRenderDataSource*)nullptr, ids[part]);
            ASSERT_EQ(source->setStreamCount(2, false), PE_NO_ERROR);
            for (uint32_t i = 0; i < 2; i++) {
                const std::string id = std::string(ids[part]) + "_s" + std::to_string(i);
                PRenderStream* stream = make((PRenderStream*)nullptr, id.c_str());
                ASSERT_EQ(stream->setDataBlock(block, (int32_t)(i + part), PLinkHandler::getDefault()),
                          PE_NO_ERROR);
                ASSERT_EQ(source->setStream(i, stream), PE_NO_ERROR);
            }
            ASSERT_EQ(set->setSegment(part, source), PE_NO_ERROR);
        }
        PRenderDataSource* partA = set->getSegment(0);
        PRenderIndexSource* indices = make((PRenderIndexSource*)nullptr, "partA_indices");
        ASSERT_EQ(indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 5, PRIMITIVE_TRIANGLE_STRIP),
                  PE_NO_ERROR);
        const uint16_t values[5] = {0, 1, 0xFFFF, 2, 3};
        std::memcpy(indices->getIndices(), values, sizeof values);
        indices->setPrimitiveRestart(true, 0xFFFF);
        ASSERT_EQ(indices->updateIndexRange(), PE_NO_ERROR);
        partA->setIndexSource(indices);
        ASSERT_EQ(partA->initialisePackets(3, 2), PE_NO_ERROR);
        const uint32_t packets[3] = {4, 0x92345678, 9};
        ASSERT_EQ(partA->setPacket(1, packets), PE_NO_ERROR);
        ASSERT_EQ(partA->setStreamPacketList(1, 1), PE_NO_ERROR);
        set->getSegment(1)->setPrimitive(PRIMITIVE_POINTS);
    }

    PDatabase* other = nullptr;
};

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
    EXPECT_EQ(copy->findObject("hidden"), nullptr);
    PObject* a = copy->findObject("a");
    ASSERT_NE(a->getFirstUserData(), nullptr);
    EXPECT_STREQ(a->getFirstUserData()->getID(), "list");

    for (const char* id : {"blob", "empty"}) {
        PBinaryObject* original = castTo<PBinaryObject>(source->findObject(id));
        PBinaryObject* loaded = castTo<PBinaryObject>(copy->findObject(id));
        ASSERT_NE(loaded, nullptr) << id;
        ASSERT_EQ(loaded->getSize(), original->getSize()) << id;
        EXPECT_TRUE(original->getSize() == 0 ||
                    sameBits(loaded->getData(), original->getData(), original->getSize()))
            << id;
    }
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
    ASSERT_EQ(list->getAttributeCount(), 8u);
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(list->getAttribute(i)->getType(), i);
        EXPECT_EQ(list->getAttribute(i)->getSemantic(), originalList->getAttribute(i)->getSemantic()) << i;
    }
    EXPECT_TRUE(list->getAttribute(1)->getBool());
    EXPECT_EQ(list->getAttribute(2)->getInt(), -123456);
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
        PDatabase* database = reloadScene("cycle" + std::to_string(cycle) + ".vrdx", file);
        ASSERT_NE(database, nullptr);
        file = save(database);
        files.push_back(file);
    }
    EXPECT_NE(files[0], files[1]);
    EXPECT_EQ(files[0], files[2]);
    EXPECT_EQ(files[1], files[3]);
}

// The same database through the binary and the XML file gives the same database: each saves again to the
// same binary bytes and the same text.
TEST_F(XMLRoundTripTest, BinaryAndXMLFilesGiveTheSameDatabase) {
    PDatabase* source = buildScene("scene.vrdx");
    buildTree(source);
    buildMesh(source);
    PDatabase* fromBinary = reloadScene("a.vrdx", save(source, true));
    PDatabase* fromXML = reloadScene("b.vrdx", save(source, false));
    ASSERT_NE(fromBinary, nullptr);
    ASSERT_NE(fromXML, nullptr);
    EXPECT_EQ(save(fromBinary, false), save(fromXML, false));
    EXPECT_EQ(save(fromBinary, true), save(fromXML, true));
}

// Every round trip flips each child list: the file holds list order, the load pushes at the head. Two
// round trips give the first text back.
TEST_F(XMLRoundTripTest, EachRoundTripFlipsTheChildOrder) {
    PDatabase* database = createTestDatabase("nodes.vrdx");
    buildTree(database);
    const std::string first = save(database);

    PDatabase* second = reload("second.vrdx", first);
    PNode* parent = castTo<PNode>(second->findObject("P"));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(childIds(parent), "A,B,C");
    EXPECT_EQ(childIds(castTo<PNode>(second->findObject("A"))), "A1");
    const PNode* original = castTo<PNode>(database->findObject("P"));
    EXPECT_EQ(parent->getNodeMask(), 0xDEADBEEFu);
    EXPECT_EQ(parent->getStopTraversal(), 1);
    EXPECT_FALSE(parent->isEnabled());
    EXPECT_STREQ(parent->getNickname(), "the parent");
    EXPECT_TRUE(sameBits(parent->getLocalMatrix().getData(), original->getLocalMatrix().getData(), 64));
    const float expectedBox[6] = {-1.5f, -0.0f, 3.0f, 2.0f, 1e30f, 4.0f};
    const float box[6] = {parent->getBoundsMin().x, parent->getBoundsMin().y, parent->getBoundsMin().z,
                          parent->getBoundsMax().x, parent->getBoundsMax().y, parent->getBoundsMax().z};
    EXPECT_TRUE(sameBits(box, expectedBox, sizeof box)) << "-0.0 keeps its sign";
    EXPECT_STREQ(castTo<PNode>(second->findObject("B"))->getNickname(), "bee");
    EXPECT_TRUE(castTo<PNode>(second->findObject("B"))->isEnabled());

    const std::string middle = save(second);
    EXPECT_NE(middle, first);
    PDatabase* third = reload("third.vrdx", middle);
    EXPECT_EQ(childIds(castTo<PNode>(third->findObject("P"))), "C,B,A");
    EXPECT_EQ(save(third), first);
}

TEST_F(XMLRoundTripTest, RenderDataComesBackWhole) {
    PDatabase* source = createTestDatabase("mesh.vrdx");
    buildMesh(source);
    PDatabase* loaded = reload("loaded.vrdx", save(source));
    PDataBlock* block = castTo<PDataBlock>(source->findObject("block"));
    PDataBlock* again = castTo<PDataBlock>(loaded->findObject("block"));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->getStreamCount(), 4u);
    EXPECT_EQ(again->getStream(2)->dataType, getDataTypeInfo(DATA_TYPE_11_11_10));
    EXPECT_EQ(again->getStream(1)->renderType, &PRenderDataType::st);
    ASSERT_EQ(again->getSize(), block->getSize());
    EXPECT_TRUE(sameBits(again->getData(), block->getData(), block->getSize()));

    PSegmentSet* mesh = castTo<PSegmentSet>(loaded->findObject("mesh"));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getSegmentCount(), 2u);
    PRenderDataSource* partA = mesh->getSegment(0);
    ASSERT_NE(partA, nullptr);
    EXPECT_STREQ(partA->getID(), "partA");
    ASSERT_EQ(partA->getStreamCount(), 2u);
    EXPECT_EQ(partA->getStream(1)->getDataBlock(), again);
    PRenderIndexSource* indices = partA->getIndexSource();
    ASSERT_NE(indices, nullptr);
    const uint16_t values[5] = {0, 1, 0xFFFF, 2, 3};
    ASSERT_EQ(indices->getCount(), 5u);
    EXPECT_TRUE(sameBits(indices->getIndices(), values, sizeof values));
    EXPECT_TRUE(indices->isPrimitiveRestart());
    const uint32_t packets[3] = {4, 0x92345678, 9};
    EXPECT_TRUE(sameBits(partA->getPacketList(1), packets, sizeof packets)) << "uint written as %d";
    EXPECT_EQ(mesh->getSegment(1)->getPrimitive(), (uint32_t)PRIMITIVE_POINTS);
}

// A file nesting nodes 20,000 deep is written and read on a worker's stack: neither side recurses.
TEST_F(XMLRoundTripTest, ADeepChainRoundTripsOnASmallStack) {
    constexpr uint32_t COUNT = 20000;
    PDatabase* database = createTestDatabase("deep.vrdx");
    ASSERT_EQ(presize(&PNode::staticType, database, COUNT), PE_NO_ERROR);
    PNode* parent = database->createObject<PNode>("n0", nullptr);
    for (uint32_t i = 1; i < COUNT; i++) {
        PNode* child = database->createObject<PNode>(("n" + std::to_string(i)).c_str(), nullptr);
        ASSERT_EQ(parent->addLoadedChild(child), PE_NO_ERROR);
        parent = child;
    }
    PDatabase* copy = createTestDatabase("copy.vrdx");
    PResult loaded = PE_UNKNOWN_ERROR;
    std::function<void()> work = [&] { loaded = loadFromBytes(copy, save(database)); };
    PThread* thread = nullptr;
    ASSERT_EQ(PThread::create(
                  &thread, PThread::MIN_STACK_SIZE,
                  [](void* context) -> uint32_t {
                      (*(std::function<void()>*)context)();
                      return 0;
                  },
                  &work, PThread::PRIORITY_NORMAL, "deep"),
              PE_NO_ERROR);
    PThread::waitForExit(thread, nullptr);
    PThread::destroy(thread);
    ASSERT_EQ(loaded, PE_NO_ERROR);
    uint32_t depth = 0;
    for (PNode* node = castTo<PNode>(copy->findObject("n0")); node != nullptr; node = node->getFirstChild()) {
        depth++;
    }
    EXPECT_EQ(depth, COUNT);
}

// With VRDX_SEED_CORPUS set, writes the seeds of the XML scene fuzzer into that folder: files of this
// writer for each kind of fixture, and broken variants of them.
TEST_F(XMLRoundTripTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    const std::string scene = save(buildScene("scene.vrdx"));
    seeds["scene"] = scene;
    PDatabase* mesh = createTestDatabase("mesh.vrdx");
    buildMesh(mesh);
    seeds["render-mesh"] = save(mesh);
    PDatabase* small = createTestDatabase("small.vrdx");
    PTestObject* object = makeObject(small, "object", 3);
    object->setLinkTo(object);
    PTestDataObject* text = small->createObject<PTestDataObject>("text", nullptr);
    text->setBlock(DATA_TYPE_CHAR, 5);
    std::memcpy(&text->values[0], "a\"b<>", 5);
    seeds["small"] = save(small);

    seeds["truncated"] = scene.substr(0, scene.size() / 2);
    std::string flipped = scene;
    for (size_t at = 70; at < flipped.size(); at += 89) {
        flipped[at] = (char)(flipped[at] ^ (1 << (at % 7)));
    }
    seeds["bit-flipped"] = flipped;
    std::string unknown = seeds["small"];
    unknown.insert(unknown.find("<LIBRARY"),
                   "<UNKNOWN a=\"1\" >\n<TESTOBJECT id=\"inside\"  />\n</UNKNOWN>\n");
    seeds["unknown-element"] = unknown;
    std::string stray = seeds["small"];
    stray.insert(stray.find("</VRDXFILE>"), "</LIBRARY>\n");
    seeds["stray-end-tag"] = stray;
    seeds["huge-count"] = [&] {
        std::string bytes = seeds["small"];
        const size_t at = bytes.find("elementCount=\"5\"");
        bytes.replace(at, 16, "elementCount=\"2147483647\"");
        return bytes;
    }();

    writeSeeds(folder, seeds);
}

} // namespace VRDX::Testing

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "engine/core/types/PElementType.h"
#include "engine/core/types/PHashName.h"
#include "engine/core/types/tests/TypeRegistryFixture.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;
using VRDX::Testing::TypeRegistryTest;

namespace {

// A small engine-like tree: a plain root, the database object root "XXX" with two branches, and two
// types outside "XXX". Registered in this order; the type list holds it newest first.
class SampleTree : public TypeRegistryTest {
protected:
    void SetUp() override {
        TypeRegistryTest::SetUp();
        base = &add(nullptr, nullptr);
        object = &add("XXX", base);
        database = &add("VRDXDATABASE", base);
        library = &add("LIBRARY", nullptr);
        texture = &add("TEXTURE", object);
        node = &add("NODE", object);
        cubeMap = &add("CUBEMAPTEXTURE", texture);
        rootNode = &add("ROOTNODE", node);
        renderNode = &add("RENDERNODE", node);
    }

    PElementType* base;
    PElementType* object;
    PElementType* database;
    PElementType* library;
    PElementType* texture;
    PElementType* node;
    PElementType* cubeMap;
    PElementType* rootNode;
    PElementType* renderNode;
};

TEST_F(SampleTree, TypeListIsNewestFirst) {
    EXPECT_EQ(9u, PElementType::getTypeCount());
    const PElementType* expected[] = {renderNode, rootNode, cubeMap, node, texture,
                                      library,    database, object,  base};
    const PElementType* type = PElementType::getFirst();
    for (const PElementType* record : expected) {
        ASSERT_EQ(record, type);
        type = type->getNext();
    }
    EXPECT_EQ(nullptr, type);
    EXPECT_EQ(8u, PElementType::countNamedTypes());
}

TEST_F(SampleTree, RepeatedRegistrationAndUnregister) {
    texture->registerType();
    texture->setInstanceSize(64);
    EXPECT_EQ(9u, PElementType::getTypeCount());
    EXPECT_EQ(64u, texture->getInstanceSize());
    EXPECT_EQ(texture, PElementType::findByName("TEXTURE"));

    texture->unregister();
    EXPECT_EQ(8u, PElementType::getTypeCount());
    EXPECT_EQ(nullptr, PElementType::findByName("TEXTURE"));
    for (const PElementType* type = PElementType::getFirst(); type != nullptr; type = type->getNext()) {
        EXPECT_NE(texture, type);
    }
    texture->unregister();                      // not registered: nothing changes
    EXPECT_EQ(8u, PElementType::getTypeCount());
    texture->setInstanceSize(64);               // registers again
    EXPECT_EQ(9u, PElementType::getTypeCount());
    EXPECT_EQ(texture, PElementType::getFirst());
    EXPECT_EQ(texture, PElementType::findByName("TEXTURE"));
}

TEST_F(SampleTree, FindByName) {
    EXPECT_EQ(node, PElementType::findByName("NODE"));
    EXPECT_EQ(rootNode, PElementType::findByName("ROOTNODE"));
    EXPECT_EQ(hashName("ROOTNODE", NAME_HASH_SEED, 0), rootNode->getNameHash());
    EXPECT_EQ(nullptr, PElementType::findByName("node"));     // same hash, different bytes
    EXPECT_EQ(nullptr, PElementType::findByName("NODES"));
    EXPECT_EQ(nullptr, PElementType::findByName(""));
    EXPECT_EQ(nullptr, PElementType::findByName(nullptr));
    EXPECT_EQ(PElementType::getPseudoType(), PElementType::findByName("/TEXTURE"));
    EXPECT_EQ(PElementType::getPseudoType(), PElementType::findByName("/"));
    EXPECT_STREQ("/", PElementType::getPseudoType()->getName());
}

TEST_F(SampleTree, DuplicateNameKeepsTheFirstRecord) {
    PElementType& second = add("TEXTURE", object);
    EXPECT_EQ(10u, PElementType::getTypeCount());           // listed, and so given a prime
    EXPECT_EQ(texture, PElementType::findByName("TEXTURE"));
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    EXPECT_NE(0u, second.getPrime());
    EXPECT_NE(texture->getPrime(), second.getPrime());
}

// Primes go to the tallest heights first and, within a height, in type-list order.
TEST_F(SampleTree, PrimesFollowHeightThenTypeListOrder) {
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildTypeTables());
    EXPECT_EQ(2u, base->getPrime());            // height 3
    EXPECT_EQ(3u, object->getPrime());          // height 2
    EXPECT_EQ(5u, node->getPrime());            // height 1, newer than TEXTURE
    EXPECT_EQ(7u, texture->getPrime());
    EXPECT_EQ(11u, renderNode->getPrime());     // height 0, newest first
    EXPECT_EQ(13u, rootNode->getPrime());
    EXPECT_EQ(17u, cubeMap->getPrime());
    EXPECT_EQ(19u, library->getPrime());
    EXPECT_EQ(23u, database->getPrime());
    EXPECT_EQ(2u * 3 * 5 * 13, rootNode->getPrimeProduct());
    EXPECT_EQ(19u, library->getPrimeProduct());
}

TEST_F(SampleTree, IsAFollowsAncestry) {
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildTypeTables());
    EXPECT_TRUE(object->isA(object));
    EXPECT_TRUE(node->isA(object));
    EXPECT_FALSE(object->isA(node));
    EXPECT_TRUE(renderNode->isA(base));
    EXPECT_FALSE(renderNode->isA(rootNode));
    EXPECT_FALSE(database->isA(object));
    EXPECT_FALSE(library->isA(base));
}

// The height of a record comes from its descendants, whichever order they were registered in.
TEST_F(TypeRegistryTest, ClassRegisteredBeforeItsParent) {
    records.push_back(std::make_unique<PElementType>("PARENT", nullptr, nullptr, nullptr, 0));
    PElementType& parent = *records.back();
    PElementType& child = add("CHILD", &parent);
    parent.registerType();
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildTypeTables());
    EXPECT_EQ(2u, parent.getPrime());
    EXPECT_EQ(3u, child.getPrime());
    EXPECT_TRUE(child.isA(&parent));
    EXPECT_FALSE(parent.isA(&child));
}

TEST_F(SampleTree, AncestorDistance) {
    EXPECT_EQ(0, node->getAncestorDistance(node));
    EXPECT_EQ(1, node->getAncestorDistance(object));
    EXPECT_EQ(3, rootNode->getAncestorDistance(base));
    EXPECT_EQ(PElementType::NOT_AN_ANCESTOR, object->getAncestorDistance(node));
    EXPECT_EQ(PElementType::NOT_AN_ANCESTOR, library->getAncestorDistance(base));
}

// A record added after the tables were built has no prime until they are built again; it is nothing
// (and nothing is it) in between, and the second build gives every record a unique prime.
TEST_F(SampleTree, TypesRegisteredLaterNeedTheSecondBuild) {
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    PElementType& plugin = add("PLUGINNODE", node);
    EXPECT_FALSE(plugin.isA(object));
    EXPECT_FALSE(object->isA(&plugin));
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    EXPECT_TRUE(plugin.isA(node));
    EXPECT_FALSE(node->isA(&plugin));
    std::set<uint32_t> primes;
    for (const PElementType* type = PElementType::getFirst(); type != nullptr; type = type->getNext()) {
        primes.insert(type->getPrime());
    }
    EXPECT_EQ(PElementType::getTypeCount(), primes.size());
    EXPECT_EQ(7u, PElementType::getSortedTypeCount());
    EXPECT_EQ(4, plugin.getTypeIndex());       // after ROOTNODE and RENDERNODE under NODE
}

// The literal walk of the sorted-table build on this tree, with its tie-breaks.
TEST_F(SampleTree, SortedTableIsPreOrderOfTheObjectTypes) {
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    const PSortedType expected[] = {{object, 0},     {node, 1},    {rootNode, 2},
                                    {renderNode, 2}, {texture, 1}, {cubeMap, 2}};
    ASSERT_EQ(6u, PElementType::getSortedTypeCount());
    const PSortedType* sorted = PElementType::getSortedTypes();
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(expected[i].type, sorted[i].type) << i;
        EXPECT_EQ(expected[i].depth, sorted[i].depth) << i;
        EXPECT_EQ((int32_t)i, sorted[i].type->getTypeIndex());
    }
    EXPECT_EQ(-1, base->getTypeIndex());
    EXPECT_EQ(-1, database->getTypeIndex());
    EXPECT_EQ(-1, library->getTypeIndex());

    PElementType::freeSortedTypeTable();
    EXPECT_EQ(0u, PElementType::getSortedTypeCount());
    EXPECT_EQ(nullptr, PElementType::getSortedTypes());
}

TEST_F(SampleTree, EqualInstanceSizesShareTheEarlierPool) {
    node->setInstanceSize(100);
    renderNode->setInstanceSize(100);
    texture->setInstanceSize(64);
    cubeMap->setInstanceSize(64);
    database->setInstanceSize(64);              // outside "XXX": no pool of the table
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    struct Expected {
        PElementType* type;
        uint32_t poolIndex;
        const char* poolName;
    } expected[] = {{object, 0, "XXX"},      {node, 1, "NODE"},       {rootNode, 2, "ROOTNODE"},
                    {renderNode, 1, "NODE"}, {texture, 4, "TEXTURE"}, {cubeMap, 4, "TEXTURE"}};
    for (const Expected& e : expected) {
        EXPECT_EQ(e.poolIndex, e.type->getPoolIndex()) << e.type->getName();
        EXPECT_STREQ(e.poolName, e.type->getPoolName()) << e.type->getName();
    }
    EXPECT_EQ(100u, renderNode->getInstanceSize());
    EXPECT_EQ(64u, database->getInstanceSize());
}

TEST_F(SampleTree, ZeroSizedTypesKeepTheirOwnPool) {
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    const PSortedType* sorted = PElementType::getSortedTypes();
    for (uint32_t i = 0; i < PElementType::getSortedTypeCount(); i++) {
        EXPECT_EQ(i, sorted[i].type->getPoolIndex());
        EXPECT_STREQ(sorted[i].type->getName(), sorted[i].type->getPoolName());
    }
}

TEST_F(TypeRegistryTest, NoObjectRootGivesAnEmptySortedTable) {
    PElementType& root = add("ROOT", nullptr);
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    EXPECT_EQ(0u, PElementType::getSortedTypeCount());
    EXPECT_EQ(-1, root.getTypeIndex());
}

// A generated class tree: every pair answers isA exactly as the parent links say, and the sorted table
// is a depth-first pre-order of the "XXX" subtree with each entry's depth below "XXX".
TEST_F(TypeRegistryTest, GeneratedTreeIsAAndSortedTableMatchAncestry) {
    std::mt19937 generator(12345);
    std::vector<PElementType*> types;
    std::vector<int> depth;
    std::vector<std::string> names;
    names.reserve(60);
    types.push_back(&add(nullptr, nullptr));    // plain root
    depth.push_back(0);
    names.push_back("XXX");
    types.push_back(&add(names.back().c_str(), types[0]));
    depth.push_back(1);
    for (int i = 2; i < 60; i++) {
        int parent;
        do {
            parent = (int)(generator() % (uint32_t)i);
        } while (depth[parent] >= 6);
        names.push_back(i % 7 == 0 ? std::string() : join("TYPE", i));
        types.push_back(&add(names.back().empty() ? nullptr : names.back().c_str(), types[parent]));
        depth.push_back(depth[parent] + 1);
    }
    types.push_back(&add("LONER", nullptr));
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());

    const PElementType* object = types[1];
    uint32_t objectTypes = 0;
    for (PElementType* a : types) {
        for (PElementType* b : types) {
            const bool ancestor = a->getAncestorDistance(b) != PElementType::NOT_AN_ANCESTOR;
            ASSERT_EQ(ancestor, a->isA(b)) << a->getPrime() << " isA " << b->getPrime();
        }
        objectTypes += a->isA(object) ? 1 : 0;
    }

    ASSERT_EQ(objectTypes, PElementType::getSortedTypeCount());
    const PSortedType* sorted = PElementType::getSortedTypes();
    ASSERT_EQ(object, sorted[0].type);
    std::set<const PElementType*> seen;
    for (uint32_t i = 0; i < objectTypes; i++) {
        const PSortedType& entry = sorted[i];
        EXPECT_TRUE(seen.insert(entry.type).second);
        EXPECT_EQ(entry.type->getAncestorDistance(object), entry.depth);
        EXPECT_EQ((int32_t)i, entry.type->getTypeIndex());
        if (i == 0) {
            continue;
        }
        // One level deeper at most, and the parent is the nearest earlier entry one level up.
        EXPECT_LE(entry.depth, sorted[i - 1].depth + 1);
        ASSERT_GT(entry.depth, 0);
        uint32_t j = i;
        while (sorted[--j].depth != entry.depth - 1) {
        }
        EXPECT_EQ(entry.type->getParent(), sorted[j].type) << i;
    }
    EXPECT_EQ(-1, types[0]->getTypeIndex());
    EXPECT_EQ(-1, types.back()->getTypeIndex());
}

// Fifteen nested classes multiply the first fifteen primes (below 2^60); a sixteenth would need the
// product of sixteen, which does not fit in 64 bits, and the build refuses instead of wrapping.
TEST_F(TypeRegistryTest, ProductsThatWouldOverflowFailTheBuild) {
    PElementType* parent = nullptr;
    for (int i = 0; i < 15; i++) {
        parent = &add(nullptr, parent);
    }
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildTypeTables());
    EXPECT_EQ(614889782588491410ull, parent->getPrimeProduct());
    EXPECT_EQ(47u, parent->getPrime());

    add(nullptr, parent);
    EXPECT_EQ(PE_OUT_OF_RANGE, PElementType::buildTypeTables());
}

TEST_F(TypeRegistryTest, BaseTypesRegisterOnce) {
    PElementType::registerBaseTypes();
    PElementType::registerBaseTypes();
    EXPECT_EQ(2u, PElementType::getTypeCount());
    EXPECT_EQ(PElementType::getPseudoType(), PElementType::getFirst());
    EXPECT_EQ(1u, PElementType::countNamedTypes());
    EXPECT_EQ(PElementType::getPseudoType(), PElementType::findByName("/"));
    PElementType::getPseudoType()->unregister();
    EXPECT_EQ(1u, PElementType::getTypeCount());
}

// Attributes get consecutive global indices in registration and table order; the attribute table maps
// them back; lookups search the type, then its ancestors.
class Attributes : public TypeRegistryTest {
protected:
    static int32_t objectId, textureFile, textureWidth, childFile, childId;
    static const PAttributeDescriptor objectAttributes[1];
    static const PAttributeDescriptor textureAttributes[2];
    static const PAttributeDescriptor childAttributes[2];
};

int32_t Attributes::objectId, Attributes::textureFile, Attributes::textureWidth, Attributes::childFile,
    Attributes::childId;
const PAttributeDescriptor Attributes::objectAttributes[1] = {{"id", &objectId, ATTRIBUTE_TEXT}};
const PAttributeDescriptor Attributes::textureAttributes[2] = {{"fileName", &textureFile, ATTRIBUTE_TEXT},
                                                               {"width", &textureWidth, ATTRIBUTE_INT}};
const PAttributeDescriptor Attributes::childAttributes[2] = {{"fileName", &childFile, ATTRIBUTE_TEXT},
                                                             {"id", &childId, ATTRIBUTE_TEXT}};

TEST_F(Attributes, IndicesTableAndLookup) {
    const int32_t start = PAttributeDescriptor::getCounter();
    EXPECT_GE(start, 1);
    PElementType& object = add("XXX", nullptr, objectAttributes, 1);
    PElementType& texture = add("TEXTURE", &object, textureAttributes, 2);
    EXPECT_EQ(start, objectId);
    EXPECT_EQ(start + 1, textureFile);
    EXPECT_EQ(start + 2, textureWidth);
    EXPECT_EQ(start + 3, PAttributeDescriptor::getCounter());
    texture.registerType();                     // registered already: no new indices
    EXPECT_EQ(start + 3, PAttributeDescriptor::getCounter());

    EXPECT_EQ(nullptr, PAttributeDescriptor::get(start));    // table not built yet
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    EXPECT_EQ(&objectAttributes[0], PAttributeDescriptor::get(objectId));
    EXPECT_EQ(&textureAttributes[1], PAttributeDescriptor::get(textureWidth));
    EXPECT_EQ(nullptr, PAttributeDescriptor::get(0));
    EXPECT_EQ(nullptr, PAttributeDescriptor::get(-1));
    EXPECT_EQ(nullptr, PAttributeDescriptor::get(start + 3));

    EXPECT_EQ(&textureAttributes[1], texture.findAttribute("width"));
    EXPECT_EQ(&objectAttributes[0], texture.findAttribute("id"));
    EXPECT_EQ(nullptr, object.findAttribute("width"));
    EXPECT_EQ(nullptr, texture.findAttribute("Width"));
    EXPECT_EQ(nullptr, texture.findAttribute(nullptr));

    // A type registered later joins the table when it is built again.
    PElementType& child = add("CHILD", &texture, childAttributes, 2);
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    EXPECT_EQ(&childAttributes[0], PAttributeDescriptor::get(childFile));
    EXPECT_EQ(&objectAttributes[0], PAttributeDescriptor::get(objectId));
    EXPECT_EQ(&childAttributes[0], child.findAttribute("fileName"));      // its own comes first

    PElementType::freeAttributeTable();
    EXPECT_EQ(nullptr, PAttributeDescriptor::get(objectId));
}

TEST_F(Attributes, CheckAttributeNamesReportsClashesWithBaseClasses) {
    PElementType& object = add("XXX", nullptr, objectAttributes, 1);
    PElementType& texture = add("TEXTURE", &object, textureAttributes, 2);
    PElementType& child = add("CHILD", &texture, childAttributes, 2);
    VRDX::Testing::PrintCapture capture;

    EXPECT_TRUE(texture.checkAttributeNames(&textureAttributes[0]));
    EXPECT_TRUE(object.checkAttributeNames(&objectAttributes[0]));
    EXPECT_EQ("", capture.output);

    EXPECT_FALSE(child.checkAttributeNames(&childAttributes[1]));
    EXPECT_EQ("Attribute CHILD:id matches base class XXX:id\n", capture.output);
    capture.clear();
    EXPECT_FALSE(child.checkAttributeNames(&childAttributes[0]));
    EXPECT_EQ("Attribute CHILD:fileName matches base class TEXTURE:fileName\n", capture.output);

    const PAttributeDescriptor unnamed = {nullptr, nullptr, ATTRIBUTE_INT};
    EXPECT_FALSE(child.checkAttributeNames(&unnamed));
}

} // namespace

// isA answers from the primes without a division; it must agree with the parent chain for every pair of a
// tree whose products reach far up the 64 bits (a chain thirteen deep, three leaves below each member, the
// even prime at its root) and of a second tree beside it (odd products only), and a build that would
// overflow must still be refused.
TEST_F(TypeRegistryTest, IsAAgreesWithTheParentChainForEveryPair) {
    std::vector<PElementType*> all;
    PElementType* parent = nullptr;
    for (int depth = 0; depth < 13; depth++) {
        PElementType& member = add(nullptr, parent);
        all.push_back(&member);
        for (int leaf = 0; leaf < 3; leaf++) {
            all.push_back(&add(nullptr, &member));
        }
        parent = &member;
    }
    PElementType& beside = add(nullptr, nullptr);
    all.push_back(&beside);
    all.push_back(&add(nullptr, &beside));
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildTypeTables());
    EXPECT_EQ(2u, all[0]->getPrime());
    uint64_t largest = 0;
    for (const PElementType* type : all) {
        largest = std::max(largest, type->getPrimeProduct());
    }
    EXPECT_GT(largest, uint64_t(1) << 50);
    for (const PElementType* type : all) {
        for (const PElementType* other : all) {
            EXPECT_EQ(type->getAncestorDistance(other) != PElementType::NOT_AN_ANCESTOR, type->isA(other))
                << type->getPrime() << " isA " << other->getPrime();
        }
    }
    // Three more levels take the deepest products past 64 bits.
    for (int depth = 0; depth < 3; depth++) {
        parent = &add(nullptr, parent);
    }
    EXPECT_EQ(PE_OUT_OF_RANGE, PElementType::buildTypeTables());
}

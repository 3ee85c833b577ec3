/*
 * Checks how objects live in a database: how they are made and added, found by id, walked in
 * order, renamed, loaded, saved, cloned, linked and destroyed. Each test opens its own databases
 * through the fixture, puts objects in, changes them, and then compares lookups, type iteration or
 * traversal with what should be there. The randomised and bulk tests keep a std::map beside the
 * database as the reference answer. Two values belong to classes rather than to a database: the
 * suffix counter of PUniqueName and the live count of PObject. Errors are part of the contract
 * here, so result codes are compared exactly and refused calls must leave the earlier state as it
 * was.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/database/PDatabaseListener.h"
#include "engine/core/database/PDatabaseTraversal.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/database/tests/DatabaseTest.h"
#include "engine/core/memory/PFreelist.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

using ObjectTest = DatabaseTest;

// Copies the ids in iteration order, so comparing the result checks both membership and order. The
// strings are copies and stay valid if the objects are renamed or deleted later; a type without
// objects gives an empty vector.
static std::vector<std::string> idsOf(const PDatabase* database, const PElementType* type) {
    std::vector<std::string> ids;
    for (PDatabase::TypeIterator it(database, type); it.get() != nullptr; it.next()) {
        ids.push_back(it.get()->getID());
    }
    return ids;
}

TEST_F(ObjectTest, ObjectsAreFoundByIdAndComeFromTheirTypePool) {
    PDatabase* database = createTestDatabase("a.vrdx");
    PTestObject* a = make(database, "a");
    // The templated createObject makes the object and adds it in one call, so the lookups below
    // need no addObject. The result pointer may be null when the caller does not want the code.
    PTestDerived* b = database->createObject<PTestDerived>("b", nullptr);
    PTestHeapObject* c = database->createObject<PTestHeapObject>("c", nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(database->findObject("a"), a);
    EXPECT_EQ(database->findObject("b"), b);
    EXPECT_EQ(database->findObject("c"), c);
    EXPECT_EQ(database->findObject("d"), nullptr);
    EXPECT_FALSE(database->isNameInUse(nullptr));
    EXPECT_EQ(a->getDatabase(), database);

    // The instance header lies directly in front of the object, so stepping back one header from
    // the object's address reaches it. Changing the header's size or placement in the allocator
    // affects this arithmetic.
    const PInstanceHeader* header = reinterpret_cast<const PInstanceHeader*>(a) - 1;
    ASSERT_NE(header->pool, nullptr);
    EXPECT_STREQ(header->pool->getName(), "TESTOBJECT");
    // The header in front must not disturb the alignment: the object itself, not its header,
    // starts on a 16-byte boundary.
    EXPECT_EQ((uintptr_t)a % 16, 0u);
    EXPECT_EQ((reinterpret_cast<const PInstanceHeader*>(c) - 1)->pool, nullptr) << "no instance size: heap";
}

TEST_F(ObjectTest, TypeIteratorCoversATypeAndItsSubtypesNewestFirst) {
    PDatabase* database = createTestDatabase("a.vrdx");
    make(database, "o1");
    database->createObject<PTestDerived>("d1", nullptr);
    make(database, "o2");
    database->createObject<PTestHeapObject>("h1", nullptr);
    database->createObject<PTestDerived>("d2", nullptr);

    // The derived objects were made as d1, then d2, with others in between; the iterator skips
    // those and gives the newest first.
    EXPECT_EQ(idsOf(database, &PTestDerived::staticType), (std::vector<std::string>{"d2", "d1"}));
    EXPECT_EQ(idsOf(database, &PTestHeapObject::staticType), (std::vector<std::string>{"h1"}));
    std::vector<std::string> all = idsOf(database, &PTestObject::staticType);
    ASSERT_EQ(all.size(), 5u);
    // Only the two objects of the exact type are compared by position: they come first, o2 before
    // o1. The order in which the subtypes follow is left open, so just the total of five is
    // checked for them.
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 2), (std::vector<std::string>{"o2", "o1"}));
    // Every object here is a PTestObject or a subtype of it, so starting at the root type must
    // give the same sequence.
    EXPECT_EQ(idsOf(database, &PObject::staticType), all);
}

TEST_F(ObjectTest, DuplicateIdsFailWithThirteenOnCreateAndEighteenOnAdd) {
    PDatabase* database = createTestDatabase("a.vrdx");
    make(database, "a");
    PResult result = PE_NO_ERROR;
    // A taken id makes the creating call return null with PE_OUT_OF_MEMORY, while addObject and
    // setID report PE_DUPLICATE_NAME. Callers that tell these cases apart depend on the
    // difference.
    EXPECT_EQ(database->createObject<PTestObject>("a", &result), nullptr);
    EXPECT_EQ(result, PE_OUT_OF_MEMORY);
    EXPECT_EQ(database->createObject(&PTestObject::staticType, nullptr, &result), nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
    EXPECT_EQ(database->createObject(&PObject::staticType, "x", &result), nullptr);
    EXPECT_EQ(result, PE_INSUFFICIENT_INFORMATION) << "no create function";

    PObject* loading =
        database->createObject(&PTestObject::staticType, PObject::getObjectBeingLoadedName(), &result);
    ASSERT_NE(loading, nullptr);
    // Both sides are char pointers, so EXPECT_EQ compares addresses, not text. An equal string at
    // another address would fail.
    EXPECT_EQ(loading->getID(), PObject::getObjectBeingLoadedName()) << "the placeholder is kept, not copied";

    // Two objects made under one id before either is added: the second add fails.
    PObject* first = database->createObject(&PTestObject::staticType, "twin", &result);
    // The overload taking a type makes the object without adding it, which is why a second object
    // with the same id can exist at all.
    PObject* second = database->createObject(&PTestObject::staticType, "twin", &result);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(database->addObject(first), PE_NO_ERROR);
    EXPECT_EQ(database->addObject(second), PE_DUPLICATE_NAME);
    // The database refused this object, so the test still owns it. Its destructor must not take
    // the entry of the other object with the same id away, which the lookup below confirms.
    delete second;
    EXPECT_EQ(database->findObject("twin"), first);
    // An object in no list yet (one being loaded): a taken id leaves it with its own and in no list, the
    // holder of the id untouched; a free one lists it.
    PObject* a = database->findObject("a");
    EXPECT_EQ(loading->setID("a"), PE_DUPLICATE_NAME);
    EXPECT_EQ(loading->getID(), PObject::getObjectBeingLoadedName());
    EXPECT_EQ(database->findObject("a"), a);
    // The failed rename must not have listed the object: the list holds just the two added ones,
    // newest first.
    EXPECT_EQ(idsOf(database, &PTestObject::staticType), (std::vector<std::string>{"twin", "a"}));
    EXPECT_EQ(loading->setID("renamed"), PE_NO_ERROR);
    EXPECT_EQ(database->findObject("renamed"), loading);
    // A successful setID on an unlisted object adds it, and it enters at the front like a newly
    // made one.
    EXPECT_EQ(idsOf(database, &PTestObject::staticType), (std::vector<std::string>{"renamed", "twin", "a"}));
    // Renamed again, listed by now: the old id goes, the new one finds it.
    EXPECT_EQ(loading->setID("twin"), PE_DUPLICATE_NAME);
    EXPECT_EQ(loading->setID("again"), PE_NO_ERROR);
    EXPECT_EQ(database->findObject("renamed"), nullptr);
    EXPECT_EQ(database->findObject("again"), loading);
}

// The name tree orders by the hash as an unsigned number, then by the ids' bytes as unsigned characters:
// enough ids put hashes on both sides of 0x80000000, and "I", "i" and "\xE9" share a hash (only the low five
// bits of each byte count), as do "NODE" and "node".
TEST_F(ObjectTest, TheNameTreeOrdersByUnsignedHashThenUnsignedBytes) {
    PDatabase* database = createTestDatabase("a.vrdx");
    // The low five bits of 'I' (0x49), 'i' (0x69) and 0xE9 are all 9, hence the shared hash.
    // Compared as unsigned bytes they sort in that order; compared as signed characters, 0xE9
    // would be negative and come first.
    std::vector<std::string> ids = {"I", "i", "\xE9", "NODE", "node"};
    for (int i = 0; i < 40; i++) {
        ids.push_back(join("object", i * 7919));
    }
    for (const std::string& id : ids) {
        make(database, id.c_str());
    }
    struct Walk : PDatabaseTraversal {
        // The comma expression stores the object and then returns true, which lets the traversal
        // go on to the next one.
        bool visit(PObject* object) override { return objects.push_back(object), true; }
        std::vector<PObject*> objects;
    } walk;
    database->traverse(walk);
    ASSERT_EQ(walk.objects.size(), ids.size());

    bool highHash = false;
    bool lowHash = false;
    for (size_t i = 0; i < walk.objects.size(); i++) {
        const PObject* object = walk.objects[i];
        // Records whether hashes fall in both halves of the unsigned range. If all of them lay in
        // one half, a signed comparison would give the same order and the test could not tell the
        // two apart.
        highHash |= object->getNameHash() >= 0x80000000u;
        lowHash |= object->getNameHash() < 0x80000000u;
        if (i == 0) {
            continue;
        }
        const PObject* previous = walk.objects[i - 1];
        // Equal hashes are allowed between neighbours; the ids then decide, which the next step
        // checks.
        ASSERT_LE(previous->getNameHash(), object->getNameHash()) << previous->getID() << " " << object->getID();
        if (previous->getNameHash() == object->getNameHash()) {
            const std::string a = previous->getID();
            const std::string b = object->getID();
            // The comparison is strict, so the same id appearing twice in a row fails too. The
            // casts are needed because plain char is signed on some platforms.
            EXPECT_TRUE(std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                     [](char x, char y) { return (uint8_t)x < (uint8_t)y; }))
                << a << " before " << b;
        }
    }
    EXPECT_TRUE(highHash && lowHash) << "the ids should give hashes on both sides of the sign bit";
    for (const std::string& id : ids) {
        ASSERT_NE(database->findObject(id.c_str()), nullptr) << id;
        EXPECT_EQ(database->findObject(id.c_str())->getID(), id);
    }
}

// Lookups by id see every add, rename and removal, also among ids of one hash: 'A', 'a' and '!' hash alike
// (only the low five bits of a byte count), so the 729 ids of six such letters share one hash, and those
// mixed with a distinct prefix share a few more. An oracle map keeps what must be found.
TEST_F(ObjectTest, LookupsFollowAddsRenamesAndRemovalsAmongSharedHashes) {
    PDatabase* database = createTestDatabase("a.vrdx");
    std::vector<std::string> ids;
    const char letters[] = {'A', 'a', '!'};
    // Treats n as a six-digit number in base 3, lowest digit first, and so spells each of the 3^6
    // = 729 combinations once. For n = 5 the digits are 2, 1, 0, 0, 0, 0, which gives "!aAAAA".
    for (int n = 0; n < 729; n++) {
        std::string id;
        for (int i = 0, rest = n; i < 6; i++, rest /= 3) {
            id += letters[rest % 3];
        }
        ids.push_back(id);
        // Depends only on n modulo 27 (the three letters) and n modulo 7, so it repeats after 189
        // steps: n = 5 and n = 194 both give "x!aA5".
        ids.push_back(join("x", id.substr(0, 3), n % 7));
    }
    // std::unique only drops equal neighbours, so the sort has to come first. This leaves 729 +
    // 189 = 918 different ids, each equally likely to be picked.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::map<std::string, PObject*> oracle;
    // The fixed seed makes the same sequence of steps on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int step = 0; step < 6000; step++) {
        const std::string& id = ids[random() % ids.size()];
        const auto found = oracle.find(id);
        switch (random() % 3) {
        case 0: {
            // Creation is tried whether or not the id is taken: it must fail exactly when the
            // oracle already holds the id.
            PTestObject* object = database->createObject<PTestObject>(id.c_str(), nullptr);
            if (found != oracle.end()) {
                ASSERT_EQ(object, nullptr) << id;
            } else {
                ASSERT_NE(object, nullptr) << id;
                oracle[id] = object;
            }
            break;
        }
        case 1:
            if (found != oracle.end()) {
                // Deleting the object is what removes it from the database. The oracle entry goes
                // second because the pointer is read from it.
                delete found->second;
                oracle.erase(found);
            }
            break;
        default:
            if (found != oracle.end()) {
                // The target may be the very id the object has. The oracle then counts it as
                // taken, so renaming an object to its own id is expected to fail with
                // PE_DUPLICATE_NAME.
                const std::string& to = ids[random() % ids.size()];
                const PResult result = found->second->setID(to.c_str());
                if (oracle.count(to) != 0) {
                    ASSERT_EQ(result, PE_DUPLICATE_NAME) << id << " to " << to;
                } else {
                    ASSERT_EQ(result, PE_NO_ERROR) << id << " to " << to;
                    // The pointer is taken out first because erasing the entry invalidates the
                    // iterator.
                    PObject* object = found->second;
                    oracle.erase(found);
                    oracle[to] = object;
                }
            }
            break;
        }
        // Looks up every id, present or not, so that stale entries left by a delete or rename show
        // up as well as lost ones. The first sweep runs right after step 0.
        if (step % 500 == 0) {
            for (const std::string& each : ids) {
                const auto expected = oracle.find(each);
                ASSERT_EQ(database->findObject(each.c_str()), expected != oracle.end() ? expected->second : nullptr)
                    << each << " at step " << step;
            }
        }
    }
    // The steps after the last sweep, at 5500, are checked here for the objects that should still
    // exist.
    for (const auto& [id, object] : oracle) {
        ASSERT_EQ(database->findObject(id.c_str()), object) << id;
    }
}

// Walks between adds, renames and removals see exactly the objects there are, in (hash, id) order: a few
// added since the last walk join one by one, many at once join through a merge with what the tree holds.
TEST_F(ObjectTest, EachWalkSeesEveryObjectInOrderWhateverChangedSinceTheLast) {
    PDatabase* database = createTestDatabase("a.vrdx");
    std::map<std::string, PObject*> live;
    struct Walk : PDatabaseTraversal {
        bool visit(PObject* object) override { return objects.push_back(object), true; }
        std::vector<PObject*> objects;
    };
    // An ASSERT inside the lambda leaves only the lambda, so the test goes on after a failed
    // check; the text passed in tells which walk it was.
    const auto check = [&](const char* when) {
        Walk walk;
        database->traverse(walk);
        std::vector<std::pair<uint32_t, std::string>> expected;
        for (const auto& [id, object] : live) {
            // Pairs compare by hash first and by id second, the same order the tree keeps. The
            // hash must stay unsigned here for the two to agree.
            expected.push_back({object->getNameHash(), id});
        }
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(walk.objects.size(), expected.size()) << when;
        for (size_t i = 0; i < expected.size(); i++) {
            ASSERT_EQ(walk.objects[i]->getID(), expected[i].second) << when << " at " << i;
        }
    };
    int made = 0;
    const auto add = [&](int count) {
        for (int i = 0; i < count; i++, made++) {
            // 100003 is prime and does not divide 7919, so different values of made below 100003
            // give different ids, in scattered order. For made = 13 the product is 102947 and the
            // id "n2944". The counter runs on across calls, so later batches do not repeat earlier
            // ids.
            const std::string id = join("n", made * 7919 % 100003);
            live[id] = make(database, id.c_str());
        }
    };
    add(300);                                   // an empty tree takes many
    check("first walk");
    add(5);                                     // a few join one by one; one of them goes before it does
    // Object 304 is the last of the five just added, with the id "n7304". It is deleted before
    // another walk has run, so it must not appear in the next one.
    delete database->findObject((join("n", 304 * 7919 % 100003)).c_str());
    live.erase(join("n", 304 * 7919 % 100003));
    check("after a few adds");
    add(400);                                   // many merge with the tree
    // The first entry is "n0", made in the first batch and therefore seen by both earlier walks.
    // Renaming it now moves an object the tree already holds while 400 new ones are waiting.
    PObject* renamed = live.begin()->second;
    live.erase(live.begin());
    ASSERT_EQ(renamed->setID("renamed"), PE_NO_ERROR);
    live["renamed"] = renamed;
    // "renamed" sorts after every id starting with "n", so the last entry is the object just
    // renamed. The next walk must find it under neither id, which leaves 300 + 4 + 400 - 1 = 703
    // objects.
    delete live.rbegin()->second;
    live.erase(std::prev(live.end()));
    check("after many adds");
}

TEST_F(ObjectTest, UniqueNamesTakeLetterSuffixesFromOneCounter) {
    PDatabase* database = createTestDatabase("a.vrdx");
    {
        // A free name is returned unchanged, without a suffix. The object is made while the
        // PUniqueName is still in scope, since getName points into it.
        PUniqueName first(database, "node");
        ASSERT_STREQ(first.getName(), "node");
        make(database, first.getName());
    }
    {
        PUniqueName second(database, "node");
        ASSERT_STREQ(second.getName(), "nodeB");
        make(database, second.getName());
    }
    // One suffix has been handed out, and the digit 1 is written as B, counting from A for 0.
    EXPECT_EQ(PUniqueName::getSuffixCounter(), 1u);
    EXPECT_NE(database->findObject("nodeB"), nullptr) << "the hash continued over the letters";

    // 32 objects named "n": the counter walks 1..0x1F, and 0x1F is written least significant digit first.
    std::string last;
    // The first name is free and needs no suffix, so 31 suffixes follow. The counter already
    // stands at 1 from "nodeB", and "nB" is still free, so that value is used again before it
    // moves on.
    for (int i = 0; i < 32; i++) {
        PUniqueName name(database, "n");
        ASSERT_NE(name.getName(), nullptr);
        last = name.getName();
        make(database, name.getName());
    }
    // The digits are hexadecimal: 0x1F has the low digit 15, written P, then 1, written B.
    EXPECT_EQ(last, "nPB");
    EXPECT_EQ(PUniqueName::getSuffixCounter(), 0x1Fu);

    PUniqueName formatted(database, "%s_%d", "node", 3);
    EXPECT_STREQ(formatted.getName(), "node_3");
    char small[10];
    // With its terminator "toolong" would take 8 of the 10 bytes and is not taken, yet the call
    // refuses it: with 1 as the last argument more room is required than the bare name needs.
    EXPECT_EQ(PUniqueName::makeUnique(database, small, "toolong", sizeof(small), 1), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PUniqueName::makeUnique(database, small, "a", sizeof(small), 0), PE_NO_ERROR);
    EXPECT_EQ(PUniqueName::makeUnique(database, small, "a", 0, 1), PE_INSUFFICIENT_DATA) << "nothing fits";
    char large[32];
    // "nodeB" was created above. With 0 as the last argument a taken name is an error instead of
    // getting a suffix.
    EXPECT_EQ(PUniqueName::makeUnique(database, large, "nodeB", sizeof(large), 0), PE_RESOURCE_UNAVAILABLE);
    std::string longName(200, 'x');
    PUniqueName heapName(database, "%s", longName.c_str());
    EXPECT_EQ(std::string(heapName.getName()), longName);
}

// A name made from one string with text around it is joined directly; it must hold the bytes the formatter
// gives, the cut at the format buffer's size included, and other formats still go through the formatter.
TEST_F(ObjectTest, UniqueNamesHoldTheFormattedBytes) {
    PDatabase* database = createTestDatabase("a.vrdx");
    const std::string longText(PUniqueName::FORMAT_SIZE + 40, 'y');
    // With "_Network" after it the text is FORMAT_SIZE + 4 characters long, but only FORMAT_SIZE -
    // 1 fit before the terminator, so the result ends in "_Ne".
    const std::string nearlyFull(PUniqueName::FORMAT_SIZE - 4, 'z');
    struct Case {
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {"%s", "plain"},
        {"%sInstance", "group"},
        {"%s_Network", "modifier"},
        {"pre_%s", "after"},
        {"a%sb", ""},
        {"%s", ""},
        {"%s_RIS", longText.c_str()},      // the string alone is past the buffer
        {"%s_Network", nearlyFull.c_str()}, // the text after the string is cut
        {"x%%%s", "percent"},              // not the one-string form: the formatter
        {"%5s", "ab"},
        {"%.2s", "abcdef"},
        {"%s%s", "twice"},
    };
    for (const Case& c : cases) {
        char expected[PUniqueName::FORMAT_SIZE];
        // The text is passed twice for the sake of "%s%s"; formats with one specifier ignore the
        // surplus argument. The buffer has the same size as the one under test, so both cut at the
        // same byte.
        std::snprintf(expected, sizeof(expected), c.format, c.text, c.text);
        // No object is made from these names, so none of them becomes taken and no suffix can
        // disturb the comparison.
        PUniqueName name(database, c.format, c.text, c.text);
        ASSERT_NE(name.getName(), nullptr) << c.format;
        EXPECT_EQ(std::string(name.getName()), std::string(expected)) << c.format;
    }

    // A taken name still gets its suffix when it was joined, and the suffixed name is found by its hash.
    make(database, "boxInstance");
    PUniqueName clash(database, "%sInstance", "box");
    ASSERT_NE(clash.getName(), nullptr);
    EXPECT_STRNE(clash.getName(), "boxInstance");
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix. The suffix letters are not fixed, as they come from the shared counter.
    EXPECT_EQ(std::string(clash.getName()).rfind("boxInstance", 0), 0u);
    make(database, clash.getName());
    EXPECT_NE(database->findObject(clash.getName()), nullptr);
}

TEST_F(ObjectTest, LoadReadsOwnAttributesThenIdThenUserData) {
    PDatabase* database = createTestDatabase("a.vrdx");
    PTestObject* shared = make(database, "shared");
    PTestCodec codec(database);
    codec.element("TESTOBJECT").text(PObject::attributeId, "a").number(PTestObject::attributeValue, 4);
    // "#shared" is already in the database and can be linked during the load, while "#b" names an
    // object that comes later in the same input.
    codec.element("USERDATA").text(PObject::attributeObject, "#shared").end();
    codec.element("USERDATA").text(PObject::attributeObject, "#b").end();
    codec.end();
    codec.element("TESTOBJECT").text(PTestObject::attributeLink, "#a").end(); // no id
    codec.element("TESTOBJECT").end();
    codec.element("TESTOBJECT").text(PObject::attributeId, "b").end();
    ASSERT_EQ(loadFromCodec(database, codec), PE_NO_ERROR);

    PTestObject* a = static_cast<PTestObject*>(database->findObject("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 4);
    EXPECT_EQ(a->getFirstUserData(), shared);
    // Objects without an id get a generated one, made unique in the usual way, so the second such
    // object becomes "unnamedObjectB".
    PTestObject* unnamed = static_cast<PTestObject*>(database->findObject("unnamedObject"));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->link, a);
    EXPECT_NE(database->findObject("unnamedObjectB"), nullptr);
    PObject* b = database->findObject("b");
    // The second entry is not visible yet, even though b has been loaded by now: the link is only
    // made when the waiting requests are resolved.
    EXPECT_EQ(a->getNextUserData(shared), nullptr);
    EXPECT_EQ(pendingOf(database), 1u) << "a forward link waits for a loading step";
    EXPECT_EQ(PLinkResolver::resolveRequestsForDatabase(database), PE_NO_ERROR);
    EXPECT_EQ(a->getNextUserData(shared), b);
    EXPECT_EQ(pendingOf(database), 0u);
}

TEST_F(ObjectTest, MalformedUserDataAndDuplicateIdsFailTheLoad) {
    PDatabase* database = createTestDatabase("a.vrdx");
    make(database, "taken");
    struct Case {
        bool userDataWithoutObject;
        const char* id;
        PResult expected;
    } cases[] = {{true, "x", PE_CORRUPT_DATA}, {false, "taken", PE_DUPLICATE_NAME}};
    for (const Case& c : cases) {
        PTestCodec codec(database);
        // The element is left open here so that USERDATA can be nested in it; the end call after
        // the condition closes it.
        codec.element("TESTOBJECT").text(PObject::attributeId, c.id);
        if (c.userDataWithoutObject) {
            codec.element("USERDATA").end();
        }
        codec.end();
        // Made under the placeholder name and outside the database, as an object being loaded is,
        // so load itself has to set the final id.
        PObject* object =
            createInstance(&PTestObject::staticType, database, PObject::getObjectBeingLoadedName(), nullptr);
        // Moves the codec onto the element, which load expects to be the current one.
        ASSERT_TRUE(codec.nextElement(false));
        EXPECT_EQ(object->load(&codec), c.expected) << c.id;
        (void)database->addObject(object);
        // The test owns the object whether or not the add succeeded. Deleting it also leaves the
        // database without "x" for the check at the end.
        delete object;
    }
    EXPECT_EQ(database->findObject("x"), nullptr);
}

TEST_F(ObjectTest, SaveWritesAttributesThenUserDataAndSkipsNoSaveObjects) {
    PDatabase* database = createTestDatabase("a.vrdx");
    PDatabase* other = createTestDatabase("b.vrdx");
    PTestObject* a = make(database, "a");
    PTestObject* target = make(other, "t");
    a->value = 9;
    ASSERT_EQ(a->setLinkTo(target), PE_NO_ERROR);
    ASSERT_EQ(a->addUserData(a, PLinkHandler::getDefault()), PE_NO_ERROR);

    PTestCodec codec(database);
    ASSERT_EQ(a->saveElement(&codec), PE_NO_ERROR);
    // A link into another database is written with that database's name, "b.vrdx#t", and one
    // inside the same database as "#a" alone. The order is fixed: the type's own attributes, the
    // id, then user data.
    EXPECT_EQ(codec.log, "begin TESTOBJECT\n"
                         "attr 1 value=9\n"
                         "link link=b.vrdx#t\n"
                         "attr 2 id=a\n"
                         "begin USERDATA\n"
                         "link object=#a\n"
                         "endEmpty\n"
                         "end TESTOBJECT\n");
    // With this flag set, saving succeeds but writes nothing at all, not even an empty element.
    a->setFlags(1);
    codec.log.clear();
    EXPECT_EQ(a->saveElement(&codec), PE_NO_ERROR);
    EXPECT_EQ(codec.log, "");
}

TEST_F(ObjectTest, UserDataKeepsOrderAndIsReleased) {
    PDatabase* database = createTestDatabase("a.vrdx");
    PDatabase* other = createTestDatabase("b.vrdx");
    PTestObject* owner = make(database, "owner");
    PTestObject* x = make(database, "x");
    PTestDerived* y = database->createObject<PTestDerived>("y", nullptr);
    PTestObject* z = make(other, "z");
    PLinkHandler* handler = PLinkHandler::getDefault();
    // The casts give the list one element type, without which the loop could not deduce it. x is
    // added twice on purpose, since duplicates are allowed.
    for (PObject* object : {(PObject*)x, (PObject*)y, (PObject*)x, (PObject*)z}) {
        ASSERT_EQ(owner->addUserData(object, handler), PE_NO_ERROR);
    }
    EXPECT_EQ(owner->getFirstUserData(), x);
    EXPECT_EQ(owner->getNextUserData(x), y) << "after the first occurrence";
    // The search finds an object by its first occurrence, so stepping on from the second x leads
    // back to y. A loop built on getNextUserData does not get past a repeated object.
    EXPECT_EQ(owner->getNextUserData(y), x);
    EXPECT_EQ(owner->getNextUserData(z), nullptr);
    EXPECT_EQ(owner->findUserData(&PTestDerived::staticType), y);
    // z is the only link into the other database and holds one reference on it; removing the entry
    // must give that reference back.
    EXPECT_EQ(other->getReferenceCount(), 1u);

    EXPECT_EQ(owner->removeUserData(z), PE_NO_ERROR);
    EXPECT_EQ(other->getReferenceCount(), 0u);
    EXPECT_EQ(owner->removeUserData(z), PE_NOT_FOUND);
    EXPECT_EQ(owner->removeUserData(x), PE_NO_ERROR);
    EXPECT_EQ(owner->getFirstUserData(), y);
    owner->removeAllUserData();
    EXPECT_EQ(owner->getFirstUserData(), nullptr);
}

TEST_F(ObjectTest, CloneWithTheDefaultHandlerSharesTargetsAndRunsTheFixup) {
    PDatabase* database = createTestDatabase("a.vrdx");
    PDatabase* other = createTestDatabase("b.vrdx");
    PTestObject* source = make(database, "node");
    PTestObject* shared = make(database, "shared");
    ASSERT_EQ(source->addUserData(shared, PLinkHandler::getDefault()), PE_NO_ERROR);
    source->setFlags(0x100);

    // Starts as an error so that a clone that never wrote its result could not pass.
    PResult result = PE_UNKNOWN_ERROR;
    // A null target means the source's own database, where "node" is taken, so the clone gets a
    // suffix.
    PObject* same = source->clone(nullptr, &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    EXPECT_STREQ(same->getID(), "nodeB");
    EXPECT_EQ(same->getFirstUserData(), shared);
    EXPECT_EQ(same->getFlags(), 0x100u);
    EXPECT_EQ(static_cast<PTestObject*>(same)->fixupCount, 1u);

    PObject* across = source->clone(other, &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    EXPECT_STREQ(across->getID(), "node") << "the id is free in the other database";
    EXPECT_EQ(across->getFirstUserData(), shared);
    // Only the clone in the other database counts: the first clone links to "shared" from within
    // the same database.
    EXPECT_EQ(database->getReferenceCount(), 1u) << "the clone's database now links into the source's";

    PObject* plain = createInstance(&PTestObject::staticType, database, "%d", nullptr);
    ASSERT_EQ(database->addObject(plain), PE_NO_ERROR);
    PObject* literal = plain->clone(nullptr, &result);
    ASSERT_NE(literal, nullptr);
    EXPECT_STREQ(literal->getID(), "%dB") << "the id is taken as text, not as a format";
}

TEST_F(ObjectTest, ListenersHearAddsAndRemovesAndLoseTheirDatabase) {
    struct Listener : PDatabaseListener {
        void objectAdded(PObject* object) override { log += std::string("+") + object->getID(); }
        // Reads the id during the callback, so the object must still have it when removal is
        // announced.
        void objectRemoved(PObject* object) override { log += std::string("-") + object->getID(); }
        std::string log;
    } listener;
    PDatabase* database = createTestDatabase("a.vrdx");
    database->addListener(&listener);
    PTestObject* a = make(database, "a");
    delete a;
    EXPECT_EQ(listener.log, "+a-a");
    EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    // Deleting the database clears the listener's pointer to it, so a listener may outlive the
    // database it was added to.
    EXPECT_EQ(listener.database, nullptr);
}

// The live count follows every object made and destroyed, pooled or from the heap, one deleted alone or with
// its database.
TEST_F(ObjectTest, TheLiveCountFollowsObjectsMadeAndDestroyed) {
    const uint32_t before = PObject::getLiveCount();
    PDatabase* database = createTestDatabase("a.vrdx");
    // Taken again after the database exists, so objects the database might create for itself do
    // not upset the differences checked below.
    const uint32_t empty = PObject::getLiveCount();
    PTestObject* a = make(database, "a");
    ASSERT_NE(database->createObject<PTestDerived>("b", nullptr), nullptr);
    ASSERT_NE(database->createObject<PTestHeapObject>("c", nullptr), nullptr);
    EXPECT_EQ(PObject::getLiveCount(), empty + 3);
    delete a;
    EXPECT_EQ(PObject::getLiveCount(), empty + 2);
    // b and c are never deleted by hand: they must go with the database, bringing the count back
    // to where it stood before.
    EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    EXPECT_EQ(PObject::getLiveCount(), before);
}

TEST_F(ObjectTest, ScenesTakeRootNodesOnly) {
    PDatabase* database = createTestDatabase("a.vrdx");
    PTestObject* a = make(database, "a");
    // A plain PTestObject is not a root node. The refusal must also leave the list of scenes
    // empty.
    EXPECT_EQ(database->addScene(a), PE_INVALID_VALUE);
    EXPECT_EQ(database->getFirstScene(), nullptr);
}

TEST_F(ObjectTest, ParentObjectsRefuseCycles) {
    PDatabase* database = createTestDatabase("a.vrdx");
    PTestObject* a = database->createObject<PTestObject>("a", nullptr);
    PTestObject* b = database->createObject<PTestObject>("b", nullptr);
    PTestObject* c = database->createObject<PTestObject>("c", nullptr);
    EXPECT_EQ(setParentObject(b, a), PE_NO_ERROR);
    EXPECT_EQ(setParentObject(c, b), PE_NO_ERROR);
    // The first argument is the child and the second its new parent. c already descends from a
    // through b, so the check has to follow the whole chain of parents, not just the direct one.
    EXPECT_EQ(setParentObject(a, c), PE_INVALID_VALUE) << "a > b > c > a";
    EXPECT_EQ(setParentObject(a, a), PE_INVALID_VALUE);
    // Both refused calls must leave a without a parent.
    EXPECT_EQ(a->getParentObject(), nullptr);
    EXPECT_EQ(c->getParentObject(), b);
    // A null parent detaches the object and is not an error.
    EXPECT_EQ(setParentObject(c, nullptr), PE_NO_ERROR);
    EXPECT_EQ(c->getParentObject(), nullptr);
    EXPECT_EQ(setParentObject(b, nullptr), PE_NO_ERROR);
}

} // namespace VRDX::Testing

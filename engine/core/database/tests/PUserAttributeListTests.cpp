/*
 * Tests user attribute lists in memory and through a scripted codec, without a real file. A test
 * writes elements and attributes into a PTestCodec, loads a list from it, then checks the typed
 * getters and, in one case, the text log of saving it again. Other tests drive single records and
 * lists directly to check who owns long texts, what resizing keeps and how semantics are shared by
 * name. Semantics live in a registry outside the fixture, so it is emptied of its owned entries
 * after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/database/PUserAttributeList.h"
#include "engine/core/database/PUserAttributeSemantic.h"
#include "engine/core/database/tests/DatabaseTest.h"

namespace VRDX::Testing {

namespace {

// The list's records join the registry before the runtime builds the type tables.
struct UserAttributeTypes {
    // Both steps sit in a constructor so that a plain member, declared ahead of the runtime, is
    // enough to have them done in time.
    UserAttributeTypes() {
        PUserAttributeList::registerTypes();
        PUserAttributeList::staticType.setInstanceSize(sizeof(PUserAttributeList));
    }
};

// Gives each test a fresh runtime with one empty database, and helpers that go from a script to a
// loaded list and from a list to its saved log.
class UserAttributeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime starts in its constructor, which can't fail a test by itself; its stored
        // result is checked here before anything uses it.
        ASSERT_EQ(runtime.result, PE_NO_ERROR);
        database = createTestDatabase("a.vrdx");
        ASSERT_NE(database, nullptr);
    }
    // Drops the owned semantics, which are global, so a name such as "Weight" made in one test
    // isn't found in the next.
    void TearDown() override { PUserAttributeSemantic::terminate(); }

    PUserAttributeList* makeList(const char* id) {
        PResult result = PE_UNKNOWN_ERROR;
        PUserAttributeList* list = database->createObject<PUserAttributeList>(id, &result);
        EXPECT_EQ(result, PE_NO_ERROR);
        return list;
    }

    // Loads the scripted list element into a new list, leaving the list for a look at partial loads.
    PResult loadScript(PTestCodec& codec, PUserAttributeList** out) {
        *out = makeList("loaded");
        // The codec starts before the first scripted element. This step moves it onto the list
        // element, where load expects to be called.
        if (*out == nullptr || !codec.nextElement(false)) {
            return PE_UNKNOWN_ERROR;
        }
        return (*out)->load(&codec);
    }

    // The codec writes each begin, attribute and end as a line of its log, so the saved form can
    // be compared as one string.
    static std::string saved(const PUserAttributeList* list) {
        PTestCodec writer(list->getDatabase());
        EXPECT_EQ(list->saveElement(&writer), PE_NO_ERROR);
        return writer.log;
    }

    // Opens a record and writes its type, but leaves the element open: the caller adds the value
    // attributes and must call end() itself.
    static PTestCodec& record(PTestCodec& codec, const char* type) {
        return codec.element("USERATTRIBUTE").text(PUserAttributeList::attributeType, type);
    }

    // Order matters: members are constructed from top to bottom, so the list's types are
    // registered before the runtime starts. Swapping these two lines would register them too late.
    UserAttributeTypes types;
    DatabaseRuntime runtime;
    PDatabase* database = nullptr;
};

// The two lengths on either side of the limit: 63 characters stay inside the record, 64 go to the
// heap. The different letters show at once if one text is mistaken for the other.
const std::string text63(63, 'a');
const std::string text64(64, 'b');
const float vector4[4] = {1.0f, -2.0f, 0.5f, 4.0f};
const float matrix16[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

} // namespace

// Goes the whole way round: script, list, typed getters, saved log. The script holds one record of
// each type, and some in forms the list doesn't write itself, so the log differs from the script
// in those places.
TEST_F(UserAttributeTest, EveryTypeLoadsAndSavesWithItsValueAndSemantic) {
    PTestCodec codec(database);
    codec.element("USERATTRIBUTELIST")
        .number(PUserAttributeList::attributeCount, 8)
        .text(PObject::attributeId, "x");
    record(codec, "unknown").end();
    record(codec, "bool").text(PUserAttributeList::attributeSemantic, "Weight");
    // A bool is read as zero or non-zero: the 7 given here loads as true and is saved as ivalue=1
    // in the log below.
    codec.number(PUserAttributeList::attributeIValue, 7).end();
    record(codec, "int").number(PUserAttributeList::attributeIValue, -5).end();
    record(codec, "float").real(PUserAttributeList::attributeFValue, 2.5f).end();
    // The names say the opposite of the lengths: the length decides.
    record(codec, "dynamic").text(PUserAttributeList::attributeSValue, text63.c_str()).end();
    record(codec, "static").text(PUserAttributeList::attributeSValue, text64.c_str()).end();
    record(codec, "vector").floats(PUserAttributeList::attributeRow0, vector4, 4).end();
    // An empty semantic is written on purpose: it must load as a null semantic, and the saved
    // matrix record below has no semantic line.
    record(codec, "matrix").text(PUserAttributeList::attributeSemantic, "");
    for (int row = 0; row < 4; row++) {
        const int32_t index = row == 0   ? PUserAttributeList::attributeRow0
                              : row == 1 ? PUserAttributeList::attributeRow1
                              : row == 2 ? PUserAttributeList::attributeRow2
                                         : PUserAttributeList::attributeRow3;
        // Each row is a slice of four floats: row 2 starts at matrix16 + 8 and holds 9 to 12.
        codec.floats(index, matrix16 + row * 4, 4);
    }
    codec.end();
    // The end above closes the matrix record; this one closes the list.
    codec.end();

    PUserAttributeList* list = nullptr;
    ASSERT_EQ(loadScript(codec, &list), PE_NO_ERROR);
    ASSERT_EQ(list->getAttributeCount(), 8u);
    EXPECT_STREQ(list->getID(), "x");
    // The expected types in record order. Places 4 and 5 are static and then dynamic, although the
    // script names them the other way round, since 63 characters fit the record and 64 don't.
    const uint32_t types[8] = {USER_ATTRIBUTE_UNKNOWN, USER_ATTRIBUTE_BOOL,   USER_ATTRIBUTE_INT,
                               USER_ATTRIBUTE_FLOAT,   USER_ATTRIBUTE_STATIC, USER_ATTRIBUTE_DYNAMIC,
                               USER_ATTRIBUTE_VECTOR,  USER_ATTRIBUTE_MATRIX};
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(list->getAttribute(i)->getType(), types[i]) << i;
    }
    EXPECT_TRUE(list->getAttribute(1)->getBool());
    ASSERT_NE(list->getAttribute(1)->getSemantic(), nullptr);
    EXPECT_STREQ(list->getAttribute(1)->getSemantic()->getName(), "Weight");
    EXPECT_EQ(list->getAttribute(7)->getSemantic(), nullptr) << "an empty semantic is no semantic";
    EXPECT_EQ(list->getAttribute(2)->getInt(), -5);
    EXPECT_EQ(list->getAttribute(3)->getFloat(), 2.5f);
    const char* text = nullptr;
    ASSERT_EQ(list->getAttribute(4)->getString(&text), PE_NO_ERROR);
    // One side is a std::string, so this compares the characters and not the addresses.
    EXPECT_EQ(text, text63);
    ASSERT_EQ(list->getAttribute(5)->getString(&text), PE_NO_ERROR);
    EXPECT_EQ(text, text64);
    EXPECT_EQ(std::memcmp(list->getAttribute(6)->getVector(), vector4, sizeof(vector4)), 0);
    EXPECT_EQ(std::memcmp(list->getAttribute(7)->getMatrix(), matrix16, sizeof(matrix16)), 0);
    EXPECT_EQ(codec.getCurrentElement(), PElementType::getPseudoType()) << "left on the list's end";

    // The log pins both the order of the attributes and their form: the count comes before the id,
    // type before semantic, semantic before value. The texts are saved under the type their length
    // gave them, not under the name they were loaded with.
    EXPECT_EQ(saved(list), "begin USERATTRIBUTELIST\n"
                           "attr 1 count=8\n"
                           "attr 2 id=x\n"
                           "begin USERATTRIBUTE\nattr 2 type=unknown\nendEmpty\n"
                           "begin USERATTRIBUTE\nattr 2 type=bool\nattr 2 semantic=Weight\nattr 1 ivalue=1\n"
                           "endEmpty\n"
                           "begin USERATTRIBUTE\nattr 2 type=int\nattr 1 ivalue=-5\nendEmpty\n"
                           "begin USERATTRIBUTE\nattr 2 type=float\nattr 3 fvalue=2.500000\nendEmpty\n"
                           "begin USERATTRIBUTE\nattr 2 type=static\nattr 2 svalue=" +
                               text63 +
                               "\nendEmpty\n"
                               "begin USERATTRIBUTE\nattr 2 type=dynamic\nattr 2 svalue=" +
                               text64 +
                               "\nendEmpty\n"
                               "begin USERATTRIBUTE\nattr 2 type=vector\n"
                               "attr 6 row0=1.000000,-2.000000,0.500000,4.000000\nendEmpty\n"
                               "begin USERATTRIBUTE\nattr 2 type=matrix\n"
                               "attr 6 row0=1.000000,2.000000,3.000000,4.000000\n"
                               "attr 6 row1=5.000000,6.000000,7.000000,8.000000\n"
                               "attr 6 row2=9.000000,10.000000,11.000000,12.000000\n"
                               "attr 6 row3=13.000000,14.000000,15.000000,16.000000\nendEmpty\n"
                               "end USERATTRIBUTELIST\n");
}

// Each script is a list of two records whose second one is malformed; the first stays loaded and the
// second and third stay "unknown".
TEST_F(UserAttributeTest, MalformedRecordsStopTheLoadWithCorruptData) {
    // The second record is a function, so each case can leave out, swap or replace whatever it
    // likes. A plain function pointer will do because the lambdas capture nothing.
    struct Case {
        const char* name;
        void (*second)(PTestCodec& codec);
    };
    const Case cases[] = {
        {"no type",
         [](PTestCodec& c) { c.element("USERATTRIBUTE").number(PUserAttributeList::attributeIValue, 1); }},
        {"unknown type name",
         [](PTestCodec& c) { record(c, "text").text(PUserAttributeList::attributeSValue, "t"); }},
        {"bool without ivalue",
         [](PTestCodec& c) { record(c, "bool").real(PUserAttributeList::attributeFValue, 1); }},
        {"int without ivalue", [](PTestCodec& c) { record(c, "int"); }},
        {"float without fvalue",
         [](PTestCodec& c) { record(c, "float").number(PUserAttributeList::attributeIValue, 1); }},
        {"text without svalue", [](PTestCodec& c) { record(c, "static"); }},
        {"vector without row0",
         [](PTestCodec& c) { record(c, "vector").floats(PUserAttributeList::attributeRow1, vector4, 4); }},
        {"matrix without row2",
         [](PTestCodec& c) {
             // Row 2 is left out from the middle while row 3 is present, so checking the first or
             // last row alone would not notice the gap.
             record(c, "matrix").floats(PUserAttributeList::attributeRow0, vector4, 4);
             c.floats(PUserAttributeList::attributeRow1, vector4, 4)
                 .floats(PUserAttributeList::attributeRow3, vector4, 4);
         }},
        {"another element",
         [](PTestCodec& c) { c.element("TESTOBJECT").text(PUserAttributeList::attributeType, "int"); }},
        {"end of the list", [](PTestCodec&) {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PTestCodec codec(database);
        // The list claims three records but the script holds at most two, and the load must stop
        // at the second.
        codec.element("USERATTRIBUTELIST").number(PUserAttributeList::attributeCount, 3);
        record(codec, "int").number(PUserAttributeList::attributeIValue, 9).end();
        test.second(codec);
        // Closes the second record, and the next line the list. In the "end of the list" case
        // there is no second record, so this end already closes the list at the place where a
        // record is due.
        codec.end();
        codec.end();

        PUserAttributeList* list = nullptr;
        EXPECT_EQ(loadScript(codec, &list), PE_CORRUPT_DATA);
        ASSERT_EQ(list->getAttributeCount(), 3u) << "the list keeps its full count";
        EXPECT_EQ(list->getAttribute(0)->getInt(), 9);
        EXPECT_EQ(list->getAttribute(1)->getType(), (uint32_t)USER_ATTRIBUTE_UNKNOWN);
        EXPECT_EQ(list->getAttribute(2)->getType(), (uint32_t)USER_ATTRIBUTE_UNKNOWN);
        // loadScript makes each list under the id "loaded" in the same database, so this one is
        // removed before the next round makes another.
        delete list;
    }

    // A list without its count attribute is corrupt as well, not an empty list, even though it is
    // left with no records.
    PTestCodec noCount(database);
    noCount.element("USERATTRIBUTELIST").text(PObject::attributeId, "n").end();
    PUserAttributeList* list = nullptr;
    EXPECT_EQ(loadScript(noCount, &list), PE_CORRUPT_DATA);
    EXPECT_EQ(list->getAttributeCount(), 0u);
}

// Records are made as they arrive; those read before the array grows keep their values, heap texts included.
TEST_F(UserAttributeTest, LongListsKeepEveryRecordAcrossGrowth) {
    // Large enough that the record array has to grow while the load is under way, with values
    // already stored in it.
    const uint32_t total = 1000;
    PTestCodec codec(database);
    codec.element("USERATTRIBUTELIST").number(PUserAttributeList::attributeCount, (int32_t)total);
    for (uint32_t i = 0; i < total; i++) {
        // Ten of the thousand records, 0, 100 and so on up to 900, carry heap texts. Each ends in
        // its own index, so a text that landed in the wrong record would be seen.
        if (i % 100 == 0) {
            record(codec, "dynamic")
                .text(PUserAttributeList::attributeSValue, (text64 + std::to_string(i)).c_str());
        } else {
            record(codec, "int").number(PUserAttributeList::attributeIValue, (int32_t)i);
        }
        codec.end();
    }
    codec.end();

    PUserAttributeList* list = nullptr;
    ASSERT_EQ(loadScript(codec, &list), PE_NO_ERROR);
    ASSERT_EQ(list->getAttributeCount(), total);
    for (uint32_t i = 0; i < total; i++) {
        const PUserAttribute* attribute = list->getAttribute(i);
        const char* text = nullptr;
        if (i % 100 == 0) {
            ASSERT_EQ(attribute->getString(&text), PE_NO_ERROR) << i;
            EXPECT_EQ(text, text64 + std::to_string(i));
        } else {
            EXPECT_EQ(attribute->getInt(), (int32_t)i);
        }
    }
}

TEST_F(UserAttributeTest, TextsOfSixtyFourCharactersOrMoreGoToTheHeap) {
    // A record can stand alone outside a list, which lets the setters be tested without a database
    // object.
    PUserAttribute record;
    const char* text = nullptr;
    EXPECT_EQ(record.getString(&text), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(record.setString(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(record.setMatrix(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(record.getType(), (uint32_t)USER_ATTRIBUTE_UNKNOWN) << "failed setters change nothing";

    ASSERT_EQ(record.setString(text63.c_str()), PE_NO_ERROR);
    EXPECT_EQ(record.getType(), (uint32_t)USER_ATTRIBUTE_STATIC);
    ASSERT_EQ(record.setString(text64.c_str()), PE_NO_ERROR);
    EXPECT_EQ(record.getType(), (uint32_t)USER_ATTRIBUTE_DYNAMIC);

    // A record's own text given back to it: the heap text must not be freed before it is copied.
    ASSERT_EQ(record.getString(&text), PE_NO_ERROR);
    // text points into the block this call replaces. The setter has to copy the characters before
    // it releases the old block, or it would read freed memory.
    ASSERT_EQ(record.setString(text), PE_NO_ERROR);
    ASSERT_EQ(record.getString(&text), PE_NO_ERROR);
    EXPECT_EQ(text, text64);
    // Skipping one character of 64 leaves 63, so the text moves from the heap into the record
    // while its source is still the heap block about to go.
    ASSERT_EQ(record.setString(text + 1), PE_NO_ERROR) << "63 characters of its own heap text";
    EXPECT_EQ(record.getType(), (uint32_t)USER_ATTRIBUTE_STATIC);
    ASSERT_EQ(record.getString(&text), PE_NO_ERROR);
    EXPECT_EQ(text, std::string(63, 'b'));

    ASSERT_EQ(record.setString(text64.c_str()), PE_NO_ERROR);
    EXPECT_EQ(record.setInt(3), PE_NO_ERROR) << "frees the heap text";
    EXPECT_EQ(record.getString(&text), PE_INSUFFICIENT_INFORMATION);
}

// Takes the count from 3 to 1, to 4 and to 0, so that both the dropping of records and the making
// of new ones are seen on the same list.
TEST_F(UserAttributeTest, ResizingKeepsLeadingRecordsAndFreesDroppedHeapTexts) {
    PUserAttributeList* list = makeList("l");
    ASSERT_EQ(list->setAttributeCount(3), PE_NO_ERROR);
    for (uint32_t i = 0; i < 3; i++) {
        ASSERT_EQ(list->getAttribute(i)->setString((text64 + std::to_string(i)).c_str()), PE_NO_ERROR);
    }
    // The address is kept, not the characters, to tell a moved text from a copied one later.
    const char* kept = nullptr;
    (void)list->getAttribute(0)->getString(&kept);

    ASSERT_EQ(list->setAttributeCount(1), PE_NO_ERROR); // the leak checker sees the two dropped texts
    EXPECT_EQ(list->getAttribute(1), nullptr);
    const char* text = nullptr;
    ASSERT_EQ(list->getAttribute(0)->getString(&text), PE_NO_ERROR);
    // Both sides are plain pointers, so this compares addresses: the block itself must have been
    // handed over.
    EXPECT_EQ(text, kept) << "the heap text moved with its record";

    ASSERT_EQ(list->setAttributeCount(4), PE_NO_ERROR);
    ASSERT_EQ(list->getAttribute(0)->getString(&text), PE_NO_ERROR);
    EXPECT_EQ(text, text64 + "0");
    // Records 1 and 2 held texts before the shrink. After growing again they must be as empty as
    // record 3, with nothing of the old contents showing.
    for (uint32_t i = 1; i < 4; i++) {
        EXPECT_EQ(list->getAttribute(i)->getType(), (uint32_t)USER_ATTRIBUTE_UNKNOWN);
    }
    ASSERT_EQ(list->setAttributeCount(0), PE_NO_ERROR);
    EXPECT_EQ(list->getAttribute(0), nullptr);
}

// A clone must own its texts but share its semantics, because a semantic belongs to the registry
// and not to a record.
TEST_F(UserAttributeTest, CloneDuplicatesHeapTextsAndSharesSemantics) {
    PUserAttributeList* list = makeList("source");
    ASSERT_EQ(list->setAttributeCount(2), PE_NO_ERROR);
    (void)list->getAttribute(0)->setString(text64.c_str());
    list->getAttribute(0)->setSemantic(PUserAttributeSemantic::findOrCreate("Label"));
    (void)list->getAttribute(1)->setVector(1, 2, 3, 4);

    PResult result = PE_UNKNOWN_ERROR;
    PUserAttributeList* copy = castTo<PUserAttributeList>(list->clone(nullptr, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getAttributeCount(), 2u);
    const char* original = nullptr;
    const char* duplicate = nullptr;
    (void)list->getAttribute(0)->getString(&original);
    ASSERT_EQ(copy->getAttribute(0)->getString(&duplicate), PE_NO_ERROR);
    // Different addresses with equal characters, checked in the next line, prove a real copy. A
    // shared block would be freed twice once both lists are gone.
    EXPECT_NE(original, duplicate);
    EXPECT_STREQ(original, duplicate);
    EXPECT_EQ(copy->getAttribute(0)->getSemantic(), list->getAttribute(0)->getSemantic());
    EXPECT_EQ(copy->getAttribute(1)->getVector()[2], 3.0f);

    // Each list frees its own text: deleting the source leaves the copy readable.
    delete list;
    // The pointer is fetched again after the source is deleted. Had the copy borrowed the source's
    // text, this would read freed memory.
    ASSERT_EQ(copy->getAttribute(0)->getString(&duplicate), PE_NO_ERROR);
    EXPECT_EQ(duplicate, text64);
}

TEST_F(UserAttributeTest, SemanticsAreSharedByNameAndOwnedOnesGoAtShutDown) {
    PTestCodec codec(database);
    // Two lists name the same semantic in separate elements, so the second load has to find the
    // entry the first one made.
    for (const char* id : {"first", "second"}) {
        codec.element("USERATTRIBUTELIST")
            .number(PUserAttributeList::attributeCount, 1)
            .text(PObject::attributeId, id);
        record(codec, "int").text(PUserAttributeList::attributeSemantic, "Weight");
        codec.number(PUserAttributeList::attributeIValue, 1).end();
        codec.end();
    }
    ASSERT_EQ(loadFromCodec(database, codec), PE_NO_ERROR);
    auto* first = castTo<PUserAttributeList>(database->findObject("first"));
    auto* second = castTo<PUserAttributeList>(database->findObject("second"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    PUserAttributeSemantic* weight = first->getAttribute(0)->getSemantic();
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(second->getAttribute(0)->getSemantic(), weight);
    // Loading made this semantic through the registry, which therefore owns it and frees it in
    // terminate.
    EXPECT_TRUE(weight->isOwned());
    EXPECT_EQ(PUserAttributeSemantic::find("Weight"), weight);

    // The constructor alone puts the record in the registry: no register call stands between this
    // line and the successful find. It lives on the stack, so the registry must not own it.
    PUserAttributeSemantic fixed("Fixed");
    EXPECT_EQ(PUserAttributeSemantic::find("Fixed"), &fixed);
    EXPECT_FALSE(fixed.isOwned());
    EXPECT_EQ(PUserAttributeSemantic::findOrCreate("Fixed"), &fixed);
    PUserAttributeSemantic twin("Fixed");
    EXPECT_EQ(PUserAttributeSemantic::find("Fixed"), &fixed) << "a second record of a listed name stays out";
    // The constructor has no result to give, so the refusal of the duplicate name shows only when
    // registering is asked for directly.
    EXPECT_EQ(PUserAttributeSemantic::registerSemantic(&twin), PE_DUPLICATE_NAME);
    // A record without a name can't be looked up, so registering it is refused just like
    // registering a null pointer, and looking up a null name gives null without making an entry.
    PUserAttributeSemantic unnamed(nullptr);
    EXPECT_EQ(PUserAttributeSemantic::registerSemantic(&unnamed), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PUserAttributeSemantic::registerSemantic(nullptr), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PUserAttributeSemantic::find(nullptr), nullptr);
    EXPECT_EQ(PUserAttributeSemantic::findOrCreate(nullptr), nullptr);

    PUserAttributeSemantic::terminate();
    // Walks what is left in the registry. The stack record "Fixed" has to remain while each owned
    // entry must be gone.
    for (PUserAttributeSemantic* s = PUserAttributeSemantic::getFirst(); s != nullptr; s = s->getNext()) {
        EXPECT_FALSE(s->isOwned()) << s->getName();
    }
    EXPECT_EQ(PUserAttributeSemantic::find("Weight"), nullptr);
    EXPECT_EQ(PUserAttributeSemantic::find("Fixed"), &fixed) << "records of code stay";

    // The earlier weight pointer is dangling after terminate, so the semantic is made afresh here
    // and not compared with the old address.
    PUserAttributeSemantic* again = PUserAttributeSemantic::findOrCreate("Weight");
    ASSERT_NE(again, nullptr) << "the pool comes back on the next use";
    EXPECT_TRUE(again->isOwned());
}

} // namespace VRDX::Testing

/*
 * Checks that a user attribute list written to the binary file format comes back unchanged, and
 * that a false record count is refused. The builder fills a list with all eight record types, the
 * save helper turns its database into bytes, and those bytes are loaded into a second database for
 * comparison. The corruption test overwrites the stored count in such a file before loading it.
 * Both tests depend on the count of 8 and on the type order the builder sets up.
 */
#include <cstring>
#include <string>

#include "engine/core/database/tests/BinaryTest.h"

namespace VRDX::Testing {

namespace {

const std::string inlineText(63, 's'); // the longest text kept inside its record
const std::string heapText(64, 'd');   // the shortest text on the heap

class UserAttributeFileTest : public BinaryTest {
protected:
    // A list holding one record of each of the eight types, two of them with semantics.
    static PDatabase* buildList(const char* name) {
        PDatabase* database = createTestDatabase(name);
        PUserAttributeList* list = database->createObject<PUserAttributeList>("list", nullptr);
        // The count comes first because getAttribute hands out records that already exist. Record
        // 0 is left untouched and so stands for the unknown type; records 1 to 7 each take the
        // type whose number is their index.
        EXPECT_EQ(list->setAttributeCount(8), PE_NO_ERROR);
        // No two elements are equal and the signs alternate, so a swapped, shifted or
        // sign-stripped element shows in the comparison of bytes.
        const float matrix[16] = {1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 13, -14, 15, -16};
        (void)list->getAttribute(1)->setBool(true);
        list->getAttribute(1)->setSemantic(PUserAttributeSemantic::findOrCreate("Visible"));
        (void)list->getAttribute(2)->setInt(-123456);
        (void)list->getAttribute(3)->setFloat(0.375f);
        (void)list->getAttribute(4)->setString(inlineText.c_str());
        (void)list->getAttribute(5)->setString(heapText.c_str());
        list->getAttribute(5)->setSemantic(PUserAttributeSemantic::findOrCreate("Label"));
        (void)list->getAttribute(6)->setVector(1.5f, -2.5f, 3.5f, -4.5f);
        (void)list->getAttribute(7)->setMatrix(matrix);
        return database;
    }
};

} // namespace

TEST_F(UserAttributeFileTest, EveryTypeSurvivesTheBinaryFile) {
    PDatabase* source = buildList("source.vrdx");
    const std::string file = save(source);
    PDatabase* copy = createTestDatabase("copy.vrdx");
    ASSERT_EQ(loadFromBytes(copy, file), PE_NO_ERROR);

    const PUserAttributeList* original = castTo<PUserAttributeList>(source->findObject("list"));
    const PUserAttributeList* loaded = castTo<PUserAttributeList>(copy->findObject("list"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getAttributeCount(), 8u);
    for (uint32_t i = 0; i < 8; i++) {
        const PUserAttribute* a = original->getAttribute(i);
        const PUserAttribute* b = loaded->getAttribute(i);
        EXPECT_EQ(b->getType(), i) << "the records were made in type order";
        EXPECT_EQ(b->getSemantic(), a->getSemantic()) << "loads share the interned semantic, " << i;
    }
    EXPECT_TRUE(loaded->getAttribute(1)->getBool());
    EXPECT_EQ(loaded->getAttribute(2)->getInt(), -123456);
    EXPECT_EQ(loaded->getAttribute(3)->getFloat(), 0.375f);
    const char* text = nullptr;
    ASSERT_EQ(loaded->getAttribute(4)->getString(&text), PE_NO_ERROR);
    EXPECT_EQ(text, inlineText);
    ASSERT_EQ(loaded->getAttribute(5)->getString(&text), PE_NO_ERROR);
    EXPECT_EQ(text, heapText);
    // Four floats make the 16 bytes compared here, and the matrix has sixteen floats, 64 bytes.
    // Comparing bytes demands the same bits, not just near values.
    EXPECT_EQ(std::memcmp(loaded->getAttribute(6)->getVector(), original->getAttribute(6)->getVector(), 16),
              0);
    EXPECT_EQ(std::memcmp(loaded->getAttribute(7)->getMatrix(), original->getAttribute(7)->getMatrix(), 64),
              0);

    EXPECT_EQ(save(copy), file) << "saved again, the same bytes";
}

// A count far beyond the records the file holds must fail as corrupt data, without asking for the memory
// of all the records it claims.
TEST_F(UserAttributeFileTest, ACountTheFileDoesNotHoldFailsWithoutItsMemory) {
    const std::string file = save(buildList("source.vrdx"));
    const DecodedFile decoded = decodeScene(file, {});
    ASSERT_TRUE(decoded.ok);
    // The count is located by its encoded form: the id this file gives the "count" attribute,
    // taken from the decoded file, together with the value 8. The first match is the one patched,
    // so buildList must keep to 8 records.
    const std::string count = SceneBytes::intRecord(decoded.attributeIds.at("count"), 8);
    // 9 is one more than the file holds, 0x7fffffff is the largest int32_t, and -1 becomes
    // 4294967295 when taken as unsigned.
    for (int32_t claimed : {9, 0x7fffffff, -1}) {
        SCOPED_TRACE(claimed);
        std::string patched = file;
        const size_t at = patched.find(count);
        ASSERT_NE(at, std::string::npos);
        patched.replace(at, count.size(), SceneBytes::intRecord(decoded.attributeIds.at("count"), claimed));
        // Each round uses the same name, so the database is deleted again at the end of the round.
        PDatabase* copy = createTestDatabase("copy.vrdx");
        EXPECT_EQ(loadFromBytes(copy, patched), PE_CORRUPT_DATA);
        EXPECT_EQ(copy->findObject("list"), nullptr) << "a list that fails to load is not kept";
        (void)PLinkResolver::deleteDatabase(copy->getId());
    }
}

} // namespace VRDX::Testing

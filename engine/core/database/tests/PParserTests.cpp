/*
 * Feeds hand-built elements to the codec and reads them back through nextElement and the attribute
 * getters. The codec is a cursor: attributes are read only after nextElement has moved onto an
 * element, and they answer for that element alone. The tests pin down how many bytes a read
 * copies, when a read is refused, and how the end of a child list shows up.
 */
#include <cstring>

#include "engine/core/database/tests/DatabaseTest.h"

namespace VRDX::Testing {

using ParserTest = DatabaseTest;

TEST_F(ParserTest, ThreeFloatAttributeCopiesTwelveBytes) {
    PTestCodec codec(nullptr);
    const float up[3] = {1.0f, 2.0f, 3.0f};
    codec.element("VRDXDATABASE").floats(PDatabase::attributeUp, up, 3);
    ASSERT_TRUE(codec.nextElement(false));

    uint8_t out[16];
    // The pattern makes an overlong copy visible: three floats take 3 * 4 = 12 bytes, so bytes 12
    // to 15 must still read 0xAB afterwards.
    std::memset(out, 0xAB, sizeof(out));
    ASSERT_TRUE(codec.getAttribute(PDatabase::attributeUp, out));
    EXPECT_EQ(std::memcmp(out, up, 12), 0);
    for (int i = 12; i < 16; i++) {
        EXPECT_EQ(out[i], 0xAB) << "byte " << i << " lies beyond the value";
    }
}

TEST_F(ParserTest, PresenceBelongsToTheCurrentElementOnly) {
    PTestCodec codec(nullptr);
    codec.element("TESTOBJECT").number(PTestObject::attributeValue, 7).text(PObject::attributeId, "first");
    codec.end();
    codec.element("TESTOBJECT").text(PObject::attributeId, "second");
    codec.end();

    int32_t value = 0;
    ASSERT_TRUE(codec.nextElement(false));
    EXPECT_TRUE(codec.getAttribute(PTestObject::attributeValue, &value));
    EXPECT_EQ(value, 7);

    ASSERT_TRUE(codec.nextElement(false));
    // The second element carries an id but no value, so the read has to fail even though the first
    // element's 7 was parsed into the same place.
    EXPECT_FALSE(codec.getAttribute(PTestObject::attributeValue, &value)) << "the slot still holds 7";
    const char* id = nullptr;
    ASSERT_TRUE(codec.readStringAttribute(PObject::attributeId, &id));
    EXPECT_STREQ(id, "second");
}

TEST_F(ParserTest, TextIsHandedOutFromTheSlotAndOnlyForTextCodes) {
    PTestCodec codec(nullptr);
    codec.element("TESTOBJECT").text(PObject::attributeId, "a").real(PTestObject::attributeWeight, 2.5f);
    ASSERT_TRUE(codec.nextElement(false));

    const char* first = nullptr;
    const char* second = nullptr;
    ASSERT_TRUE(codec.readStringAttribute(PObject::attributeId, &first));
    ASSERT_TRUE(codec.getAttribute(PObject::attributeId, &second));
    // The pointers are compared, not the characters: both getters must give the same address
    // rather than copies of the text.
    EXPECT_EQ(first, second) << "both point at the codec's slot";

    const char* untouched = "untouched";
    const char* text = untouched;
    // The weight is a real, so the string getter refuses it and must leave the caller's pointer as
    // it was; the typed read below still succeeds.
    EXPECT_FALSE(codec.readStringAttribute(PTestObject::attributeWeight, &text));
    EXPECT_EQ(text, untouched);
    float weight = 0.0f;
    EXPECT_TRUE(codec.getAttribute(PTestObject::attributeWeight, &weight));
    EXPECT_EQ(weight, 2.5f);

    EXPECT_FALSE(codec.getAttribute(0, &weight)) << "index 0 is never an attribute";
    // An index past the number of registered attributes must be refused, not used to look up a
    // slot.
    EXPECT_FALSE(codec.readStringAttribute(PAttributeDescriptor::getCounter() + 5, &text));
}

TEST_F(ParserTest, EndsOfChildListsAreReportedOnlyWhenAsked) {
    PTestCodec codec(nullptr);
    // The input is start, end, start, end. Asked with true, nextElement stops at the first end and
    // shows the pseudo type; asked with false, it passes over the last end, runs out of input and
    // leaves no current element.
    codec.element("TESTOBJECT").end().element("TESTDERIVED").end();
    ASSERT_TRUE(codec.nextElement(true));
    EXPECT_EQ(codec.getCurrentElement(), &PTestObject::staticType);
    ASSERT_TRUE(codec.nextElement(true));
    EXPECT_EQ(codec.getCurrentElement(), PElementType::getPseudoType());
    ASSERT_TRUE(codec.nextElement(false));
    EXPECT_EQ(codec.getCurrentElement(), &PTestDerived::staticType);
    EXPECT_FALSE(codec.nextElement(false));
    EXPECT_EQ(codec.getCurrentElement(), nullptr);
}

} // namespace VRDX::Testing

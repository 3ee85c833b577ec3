/*
 * Checks class queries, checked casts and construction on a small hierarchy in which Circle and
 * Square both derive from Shape. A class has a static type record linked to its parent's, and
 * getType returns the record of the object's own class. The fixture registers these records and
 * builds the tables before each test body runs.
 */
#include <gtest/gtest.h>

#include "engine/core/types/PBase.h"
#include "engine/core/types/tests/TypeRegistryFixture.h"

using namespace VRDX;
using VRDX::Testing::TypeRegistryTest;

namespace {

class Shape : public PBase {
public:
    static PElementType staticType;
    PElementType* getType() const override { return &staticType; }
};

class Circle : public Shape {
public:
    static PElementType staticType;
    PElementType* getType() const override { return &staticType; }
};

class Square : public Shape {
public:
    static PElementType staticType;
    PElementType* getType() const override { return &staticType; }
};

PElementType Shape::staticType(&PBase::staticType);
PElementType Circle::staticType(&Shape::staticType);
PElementType Square::staticType(&Shape::staticType);

class PBaseTest : public TypeRegistryTest {
protected:
    void SetUp() override {
        TypeRegistryTest::SetUp();
        PElementType::registerBaseTypes();
        Shape::staticType.registerType();
        Circle::staticType.registerType();
        Square::staticType.registerClass(&Shape::staticType);
        // The build comes after the registrations because a record added later has no prime, and
        // its isA answers false until the next build.
        ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    }
};

TEST_F(PBaseTest, IsAAndCastToFollowTheObjectsClass) {
    Circle* circle = new Circle;
    ASSERT_NE(nullptr, circle);
    PBase* object = circle;
    EXPECT_EQ(&Circle::staticType, object->getType());
    EXPECT_TRUE(object->isA(&PBase::staticType));
    EXPECT_TRUE(object->isA(&Shape::staticType));
    EXPECT_FALSE(object->isA(&Square::staticType));

    EXPECT_EQ(circle, castTo<Circle>(object));
    EXPECT_EQ(circle, castTo<Shape>(object));
    // Circle and Square share only ancestors, so a cast between these siblings gives null.
    EXPECT_EQ(nullptr, castTo<Square>(object));
    const PBase* constant = object;
    EXPECT_EQ(circle, castTo<Circle>(constant));
    EXPECT_EQ(nullptr, castTo<Circle>(static_cast<PBase*>(nullptr)));
    delete object;                              // through the virtual destructor, back to the engine heap
}

TEST_F(PBaseTest, PlacementConstructionInForeignMemory) {
    alignas(16) unsigned char block[sizeof(Square)];
    Square* square = new (block) Square;
    EXPECT_EQ((void*)block, (void*)square);
    EXPECT_TRUE(castTo<Shape>(square) != nullptr);
    // The block is a local array, so the destructor is called directly; delete would return memory
    // that no heap handed out.
    square->~Square();
}

} // namespace

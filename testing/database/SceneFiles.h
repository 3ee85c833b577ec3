#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/core/database/PUserAttributeSemantic.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/scene/math/PPackedFloat.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestDataObject.h"
#include "testing/database/PTestObject.h"

// What the scene-file tests of every layer share: saves and reloads that check their answers, and a sample
// database of the test classes. The test data types and user attribute lists must be registered.
namespace VRDX::Testing {

// The bytes of the database saved as a binary or XML scene file; the save must answer expected.
inline std::string savedBytes(PDatabase* database, bool binary, PResult expected = PE_NO_ERROR) {
    std::string bytes;
    EXPECT_EQ(saveToBytes(database, binary, &bytes), expected);
    return bytes;
}

// A new database loaded from the bytes, with the links into itself resolved as the loader does.
inline PDatabase* reloadBytes(const std::string& name, const std::string& bytes) {
    PDatabase* database = createTestDatabase(name.c_str());
    EXPECT_NE(database, nullptr) << name;
    if (database == nullptr) {
        return nullptr;
    }
    EXPECT_EQ(loadFromBytes(database, bytes), PE_NO_ERROR) << name;
    (void)PLinkResolver::resolveRequestsForDatabase(database);
    return database;
}

inline PTestObject* makeTestObject(PDatabase* database, const char* id, int32_t value) {
    PTestObject* object = database->createObject<PTestObject>(id, nullptr);
    EXPECT_NE(object, nullptr) << id;
    if (object != nullptr) {
        object->value = value;
    }
    return object;
}

// Objects of every kind the test classes carry, in a new database of the name: links inside the file and
// into "other.vrdx" (made here and handed back in other), to an object that is not saved and to a file not
// loaded, user data, binary objects, data blocks of each text form and a user attribute list of all eight
// types.
inline PDatabase* buildSampleScene(const char* name, PDatabase** other) {
    *other = createTestDatabase("other.vrdx");
    PTestObject* outside = makeTestObject(*other, "x", 0);
    PDatabase* database = createTestDatabase(name);
    database->setScale(2.0f, 3.0f, 4.0f);
    database->setUp(0.0f, 0.0f, 1.0f);

    PTestObject* a = makeTestObject(database, "a", 7);
    PTestDerived* b = database->createObject<PTestDerived>("b", nullptr);
    PTestObject* hidden = makeTestObject(database, "hidden", 1);
    PTestObject* c = makeTestObject(database, "c with blanks = >", INT32_MIN);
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
    (void)list->getAttribute(1)->setBool(true);
    list->getAttribute(1)->setSemantic(PUserAttributeSemantic::findOrCreate("Visible"));
    (void)list->getAttribute(2)->setInt(-123456);
    (void)list->getAttribute(3)->setFloat(0.1f);
    (void)list->getAttribute(4)->setString(std::string(63, 's').c_str());
    (void)list->getAttribute(5)->setString(("left hand = right > \t tab " + std::string(64, 'd')).c_str());
    list->getAttribute(5)->setSemantic(PUserAttributeSemantic::findOrCreate("Label"));
    (void)list->getAttribute(6)->setVector(1.5f, -2.5f, 3.5f, -4.5f);
    (void)list->getAttribute(7)->setMatrix(matrix);

    EXPECT_EQ(a->addUserData(list, PLinkHandler::getDefault()), PE_NO_ERROR);
    EXPECT_EQ(a->addUserData(blob, PLinkHandler::getDefault()), PE_NO_ERROR);
    EXPECT_EQ(b->addUserData(outside, PLinkHandler::getDefault()), PE_NO_ERROR);
    return database;
}

} // namespace VRDX::Testing

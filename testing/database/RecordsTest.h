#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/database/PDatabase.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestCodec.h"

namespace VRDX::Testing {

/*
===============================================================================

    RecordsTest

    The fixture of tests over a family of records: the object-model runtime
    started with the records a test needs (Records, made first, registers
    them before the runtime builds the type tables), a database of the name
    the fixture gives to work in, a maker of objects in it or in another
    database, and the text of what an object saves.

        struct MeshRecords { MeshRecords() { registerRenderRecords(); } };
        class MeshTest : public RecordsTest<MeshRecords> {
        protected:
            MeshTest() : RecordsTest("mesh.vrdx") {}
        };

===============================================================================
*/
template <typename Records> class RecordsTest : public ::testing::Test {
protected:
    explicit RecordsTest(const char* databaseName) : databaseName(databaseName) {}

    void SetUp() override {
        ASSERT_EQ(runtime.result, PE_NO_ERROR);
        database = createTestDatabase(databaseName);
        ASSERT_NE(database, nullptr);
    }

    // A new object of the id in the fixture's database or in another one; null (and a failure) when it
    // cannot be made.
    template <typename T> T* make(const char* id, PDatabase* in = nullptr) {
        PResult result = PE_NO_ERROR;
        T* object = (in != nullptr ? in : database)->createObject<T>(id, &result);
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        return object;
    }

    // Everything the object writes as one element, links as their texts.
    static std::string saved(const PObject* object) {
        PTestCodec writer(object->getDatabase());
        EXPECT_EQ(object->saveElement(&writer), PE_NO_ERROR);
        return writer.log;
    }

    Records records;
    DatabaseRuntime runtime;
    PDatabase* database = nullptr;

private:
    const char* databaseName;
};

} // namespace VRDX::Testing

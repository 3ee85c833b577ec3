#pragma once

#include <gtest/gtest.h>

#include "engine/core/database/PDatabase.h"
#include "engine/render/interface/PRenderFlag.h"
#include "testing/database/DatabaseRuntime.h"

namespace VRDX::Testing {

/*
===============================================================================

    RenderRecordsTest

    The fixture of the render records' tests: the object-model runtime
    started with the records a test needs (Records, made first, registers
    them before the runtime builds the type tables), a database of the
    name the fixture gives to work in, and a maker of objects in it or in
    another database. The named render flags a test made are released
    after it.

        struct MeshRecords { MeshRecords() { registerRenderRecords(); } };
        class MeshTest : public RenderRecordsTest<MeshRecords> {
        protected:
            MeshTest() : RenderRecordsTest("mesh.vrdx") {}
        };

===============================================================================
*/
template <typename Records> class RenderRecordsTest : public ::testing::Test {
protected:
    explicit RenderRecordsTest(const char* databaseName) : databaseName(databaseName) {}

    void SetUp() override {
        ASSERT_EQ(runtime.result, PE_NO_ERROR);
        database = createTestDatabase(databaseName);
        ASSERT_NE(database, nullptr);
    }
    void TearDown() override { (void)PRenderFlag::releaseNamedFlags(); }

    // A new object of the id in the fixture's database or in another one; null (and a failure) when it
    // cannot be made.
    template <typename T> T* make(const char* id, PDatabase* in = nullptr) {
        PResult result = PE_NO_ERROR;
        T* object = (in != nullptr ? in : database)->createObject<T>(id, &result);
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        return object;
    }

    Records records;
    DatabaseRuntime runtime;
    PDatabase* database = nullptr;

private:
    const char* databaseName;
};

} // namespace VRDX::Testing

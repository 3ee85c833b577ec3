/*
 * Gives object model tests a running engine and short helpers that make objects and count pending
 * links.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/database/PLinkResolver.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestCodec.h"
#include "testing/database/PTestObject.h"

namespace VRDX::Testing {

// The engine runtime of the object model around each test, and helpers to make objects.
class DatabaseTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without an engine.
    void SetUp() override { ASSERT_EQ(runtime.result, PE_NO_ERROR); }

    static PTestObject* make(PDatabase* database, const char* id) {
        // Starts as an error, so a createObject that never writes its result is noticed.
        PResult result = PE_UNKNOWN_ERROR;
        PTestObject* object = database->createObject<PTestObject>(id, &result);
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        return object;
    }

    static uint32_t pendingOf(const PDatabase* database) {
        uint32_t count = 0;
        (void)database->getPendingLinkCount(&count);
        return count;
    }

    // Lives from before SetUp until after TearDown.
    DatabaseRuntime runtime;
};

} // namespace VRDX::Testing

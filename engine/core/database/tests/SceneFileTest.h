#pragma once

#include <gtest/gtest.h>

#include "engine/core/database/PUserAttributeSemantic.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/SceneFiles.h"

namespace VRDX::Testing {

// The records the scene-file tests use beyond the object-model fixtures join the registry before the
// runtime builds the type tables.
struct SceneFileTestTypes {
    SceneFileTestTypes() { registerSceneFileTypes(); }
};

// The engine runtime with the test records around each binary or XML scene-file test.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(runtime.result, PE_NO_ERROR); }
    void TearDown() override { PUserAttributeSemantic::terminate(); }

    SceneFileTestTypes types;
    DatabaseRuntime runtime;
};

} // namespace VRDX::Testing

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/registration/PEngineRuntime.h"
#include "testing/database/PTestObject.h"
#include "testing/streams/TempFolder.h"

namespace VRDX::Testing {

// One test object of a scene file made by a test; link: "" none, else its link text.
struct ObjectSpec {
    std::string id;
    int32_t value;
    std::string link;
};

/*
===============================================================================

    SceneLoadTest

    The whole engine with the test scene classes, started around each test
    as the program starts it, and helpers for scene files on disk: files
    written from object lists with the engine's binary writer, gzip
    compression with zlib, and look-ups of loaded databases and objects.
    testScenesFolder is where the build put the test scenes
    (testing/scenefiles).

===============================================================================
*/
class SceneLoadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string testScenesFolder();

    // Writes the objects as a binary (or XML) scene to the folder's relative path, gzip-compressed with
    // zlib at level 9 when asked; the database that writes it is made and deleted here.
    static void writeScene(const TempFolder& folder, const std::string& relative,
                           const std::vector<ObjectSpec>& objects, bool gzip = false, bool xml = false);
    // One gzip member with zlib at the level; a zlib stream (78 9C) when zlibOnly.
    static std::string compress(const std::string& bytes, int level, bool zlibOnly = false);

    // The registered databases but the engine's internal one, which start-up makes (it holds the default
    // shader groups).
    static uint32_t countSceneDatabases();
    static PDatabase* findByName(const char* name); // null when no database has the name
    static PTestObject* findObject(const char* database, const char* id);
    // Every test object of the database has had its fix-up run (false when it has none).
    static bool fixupsRan(const char* database);
    static uint32_t fixupRuns(const char* database, const char* id);

    PEngineRuntime engine;
};

} // namespace VRDX::Testing

/*
 * Starts the engine around each test, makes scene files on disk and inspects what the engine holds
 * after a load. writeScene builds a short-lived database from the object list, saves it, deletes
 * it, and can then pass the file through compress. The look-ups by name go through findByName; its
 * null becomes null in findObject, false in fixupsRan and 0 in fixupRuns.
 */
#include "engine/core/database/tests/SceneLoadTest.h"

#include <zlib.h>

#include <filesystem>

#include "engine/registration/PEngineModules.h"

namespace VRDX::Testing {

void SceneLoadTest::SetUp() {
    ASSERT_EQ(registerEngineModules(), PE_NO_ERROR);
    registerTestTypes();
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
}

void SceneLoadTest::TearDown() {
    engine.stop();
}

// With three databases registered, one of them the internal one, this gives 2; without an internal
// one nothing is subtracted.
uint32_t SceneLoadTest::countSceneDatabases() {
    const uint32_t count = PLinkResolver::getRegisteredCount();
    return PDatabase::getInternalDatabasePointer() != nullptr ? count - 1 : count;
}

std::string SceneLoadTest::testScenesFolder() {
    return VRDX_TEST_SCENES_DIR;
}

std::string SceneLoadTest::compress(const std::string& bytes, int level, bool zlibOnly) {
    z_stream stream = {};
    // Window bits of 15 select a zlib header and trailer; adding 16 makes zlib write a gzip header
    // and trailer instead.
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, zlibOnly ? 15 : 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound covers the worst case, so the single Z_FINISH call below can reach
    // Z_STREAM_END; total_out then cuts off the unused tail.
    std::string out(deflateBound(&stream, (uLong)bytes.size()) + 64, '\0');
    stream.next_in = (Bytef*)bytes.data();
    stream.avail_in = (uInt)bytes.size();
    stream.next_out = (Bytef*)out.data();
    stream.avail_out = (uInt)out.size();
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void SceneLoadTest::writeScene(const TempFolder& folder, const std::string& relative,
                               const std::vector<ObjectSpec>& objects, bool gzip, bool xml) {
    const std::filesystem::path file = std::filesystem::path(folder.path) / relative;
    std::filesystem::create_directories(file.parent_path());
    PResult result = PE_NO_ERROR;
    const std::string name = file.filename().string();
    const PDatabaseKey id =
        PDatabase::createDatabase(name.c_str(), ("file:" + file.parent_path().string()).c_str(), &result);
    ASSERT_EQ(result, PE_NO_ERROR) << relative;
    PDatabase* database = PLinkResolver::findDatabase(id);
    for (const ObjectSpec& spec : objects) {
        PTestObject* object = database->createObject<PTestObject>(spec.id.c_str(), nullptr);
        ASSERT_NE(object, nullptr) << spec.id;
        object->value = spec.value;
    }
    // Links are requested in a second pass, once every object exists, so a spec may link to one
    // that comes later in the list.
    for (const ObjectSpec& spec : objects) {
        if (!spec.link.empty()) {
            PTestObject* object = static_cast<PTestObject*>(database->findObject(spec.id.c_str()));
            EXPECT_EQ(PLinkResolver::requestLink<PTestObject>(object, spec.link.c_str(), &object->link),
                      PE_NO_ERROR);
        }
    }
    EXPECT_EQ(saveDatabase(id, !xml), PE_NO_ERROR) << relative;
    EXPECT_EQ(PLinkResolver::deleteDatabase(id), PE_NO_ERROR);
    if (gzip) {
        // The compressed bytes replace the plain file under the same name.
        folder.write(relative, compress(folder.read(relative), 9));
    }
}

PDatabase* SceneLoadTest::findByName(const char* name) {
    PDatabaseKey id = 0;
    if (PLinkResolver::findOrLoadDatabase(&id, name, nullptr, false) != PE_NO_ERROR) {
        return nullptr;
    }
    return PLinkResolver::findDatabase(id);
}

PTestObject* SceneLoadTest::findObject(const char* database, const char* id) {
    PDatabase* found = findByName(database);
    return found != nullptr ? castTo<PTestObject>(found->findObject(id)) : nullptr;
}

bool SceneLoadTest::fixupsRan(const char* database) {
    PDatabase* found = findByName(database);
    if (found == nullptr) {
        return false;
    }
    // The count makes a database without test objects return false instead of passing because the
    // loop found nothing wrong.
    uint32_t objects = 0;
    for (PDatabase::TypeIterator it(found, &PTestObject::staticType); it.get() != nullptr; it.next()) {
        if (static_cast<PTestObject*>(it.get())->fixupCount.load() == 0) {
            return false;
        }
        objects++;
    }
    return objects != 0;
}

// A result of 0 means either that the object was not found or that its fix-up has not run.
uint32_t SceneLoadTest::fixupRuns(const char* database, const char* id) {
    PTestObject* object = findObject(database, id);
    return object != nullptr ? object->fixupCount.load() : 0;
}

} // namespace VRDX::Testing

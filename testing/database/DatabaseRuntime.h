#pragma once

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"

namespace VRDX::Testing {

class PTestCodec;

/*
===============================================================================

    DatabaseRuntime

    Brings up what the object model needs for one test, through the
    engine's own start of its foundation (startFoundation, PEngine.h)
    after the type records of the engine's base and database layers and
    of the test classes. The destructor runs the engine's stop of it
    (stopFoundation): the resolver reports and deletes the databases
    still registered, and everything goes down to the string pool.

===============================================================================
*/
class DatabaseRuntime {
public:
    DatabaseRuntime();
    ~DatabaseRuntime();
    DatabaseRuntime(const DatabaseRuntime&) = delete;
    DatabaseRuntime& operator=(const DatabaseRuntime&) = delete;

    PResult result = PE_NO_ERROR; // of the start-up; 0 when everything came up
};

// Registers what the tests' scene files carry beyond the object-model classes: the test data types and user
// attribute lists with their instance size. Before the runtime comes up.
void registerSceneFileTypes();

// A new database under name, made as a loader makes one; null when it fails.
PDatabase* createTestDatabase(const char* name);

// Reads the codec's script into the database as a loader does: under the writer lock, each element through
// the database's own loadObject. The load holds one pending count of its own, so a resolution on another
// thread cannot complete the database before the whole file is in; releasing it completes the database when
// nothing else is pending. Marks it loaded.
PResult loadFromCodec(PDatabase* database, PTestCodec& codec);

// Reads a scene file's bytes into the database as a loader does, under its writer lock; the first bytes
// choose the reader. With sizeKnown the stream tells its size, as a file stream does.
PResult loadFromBytes(PDatabase* database, const std::string& bytes, uint32_t bufferSize = 2048,
                      bool sizeKnown = false);

// Saves the database as a binary or XML scene file into bytes; what the save answers.
PResult saveToBytes(PDatabase* database, bool binary, std::string* bytes);

// The number of objects of the type (and of the types derived from it) in the database.
uint32_t countObjects(const PDatabase* database, const PElementType* type = &PObject::staticType);

} // namespace VRDX::Testing

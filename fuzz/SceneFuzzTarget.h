#pragma once

// Shared by the scene-file fuzz targets: every input, and every file a target saves from it, is loaded into
// a fresh database as a loader does (the first bytes choose the reader).
//
//     PDatabase* database = Fuzz::loadScene("fuzz.vrdx", input);  // null when the load fails
//     PDatabase* again = Fuzz::reloadScene("again.vrdx", saved);   // must load
//     Fuzz::deleteScene(again);

#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "fuzz/FuzzCheck.h"
#include "testing/database/DatabaseRuntime.h"

namespace VRDX::Fuzz {

inline void deleteScene(PDatabase* database) {
    check(PLinkResolver::deleteDatabase(database->getId()) == PE_NO_ERROR);
}

// A new database holding what bytes hold, read as from a file (whose stream knows its size); null when the
// load fails (the database is deleted then).
inline PDatabase* loadScene(const char* name, const std::string& bytes) {
    PDatabase* database = Testing::createTestDatabase(name);
    check(database != nullptr);
    if (Testing::loadFromBytes(database, bytes, 2048, true) != PE_NO_ERROR) {
        deleteScene(database);
        return nullptr;
    }
    return database;
}

// A file the engine saved itself: it must load.
inline PDatabase* reloadScene(const char* name, const std::string& bytes) {
    PDatabase* database = loadScene(name, bytes);
    check(database != nullptr);
    return database;
}

} // namespace VRDX::Fuzz

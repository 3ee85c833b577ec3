#pragma once

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PUniqueName.h"

namespace VRDX::Extra {

// A new object of T in the database under a name made from base that no object there has yet (the engine-
// wide suffix counter decides the suffix); null with the failure in result. The base is taken as it stands,
// never as a format.
template <typename T> T* createUniqueObject(PDatabase* database, const char* base, PResult* result) {
    if (database == nullptr || base == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    PUniqueName name(database, "%s", base);
    if (name.getName() == nullptr) {
        setResult(result, name.getResult());
        return nullptr;
    }
    return database->createObject<T>(name.getName(), result);
}

} // namespace VRDX::Extra

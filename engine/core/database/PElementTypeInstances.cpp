#include "engine/core/database/PElementTypeInstances.h"

#include "engine/core/database/PDatabase.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

// The pool of the type's entry in the database, made on first use; null for heap types or without memory.
static PFreelist* poolOf(PElementType* type, PDatabase* database) {
    PTypeListEntry* entry = database->getTypeEntry(type->getPoolIndex());
    if (entry == nullptr || type->getInstanceSize() == 0 || type->getTypeIndex() < 0) {
        return nullptr;
    }
    if (entry->pool == nullptr) {
        // Rounded so that every object behind its 16-byte header stays 16-byte aligned.
        const uint32_t elementSize =
            (type->getInstanceSize() + 15) / 16 * 16 + (uint32_t)sizeof(PInstanceHeader);
        entry->pool =
            PMemory::create<PFreelist>(elementSize, entry->type->getGrowCount(), type->getPoolName());
    }
    return entry->pool;
}

PObject* createInstance(PElementType* type, PDatabase* database, const char* id, PResult* result) {
    if (type->getCreateFunction() == nullptr) {
        setResult(result, PE_INSUFFICIENT_INFORMATION);
        return nullptr;
    }
    PObject* object = type->getCreateFunction()(poolOf(type, database), database, id);
    setResult(result, object != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY);
    return object;
}

PResult presize(PElementType* type, PDatabase* database, uint32_t count) {
    if (type->getInstanceSize() == 0) {
        return PE_NO_ERROR;
    }
    PFreelist* pool = poolOf(type, database);
    return pool != nullptr && pool->grow(count) ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

} // namespace VRDX

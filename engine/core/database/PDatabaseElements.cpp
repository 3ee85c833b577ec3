/*
 * Defines the LIBRARY and TYPEINFO element types with their attribute tables, and gives access to
 * the engine state's importer list. The loader reads TYPEINFO's two attributes to presize instance
 * pools.
 */
#include "engine/core/database/PDatabase.h"

#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/types/PAttributeDescriptor.h"

namespace VRDX {

int32_t PDatabase::attributeType = 0;
int32_t PDatabase::attributeTypeName = 0;
int32_t PDatabase::attributeTypeCount = 0;

// The tables hold the addresses of the attribute variables, not their values, which are still 0
// here.
static const PAttributeDescriptor libraryAttributes[] = {{"type", &PDatabase::attributeType, ATTRIBUTE_TEXT}};
static const PAttributeDescriptor typeInfoAttributes[] = {
    {"typeName", &PDatabase::attributeTypeName, ATTRIBUTE_TEXT},
    {"typeCount", &PDatabase::attributeTypeCount, ATTRIBUTE_INT},
};

PElementType PDatabase::libraryType("LIBRARY", nullptr, nullptr, libraryAttributes);
PElementType PDatabase::typeInfoType("TYPEINFO", nullptr, nullptr, typeInfoAttributes);

// Nothing adds importers: foreign content that only an importer could read is refused.
PImporter* PDatabase::getImporterList() {
    // Without engine state the list is null, which a load treats like an empty one.
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->importers : nullptr;
}

} // namespace VRDX

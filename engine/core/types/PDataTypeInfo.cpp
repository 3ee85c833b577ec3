/*
 * Translates data type names to ids, and ids to layout entries. Both lookups try the constant
 * built-in table first and turn to the types registered at run time only when that fails, so a
 * registered type that reuses a built-in name cannot be reached by that name.
 */
#include "engine/core/types/PDataTypeInfo.h"

#include <cstring>

#include "engine/core/types/PDataTypeRegistration.h"

namespace VRDX {

namespace {

// Each row sits at the position of its own id, because getDataTypeInfo indexes the table directly;
// a row out of order would answer for the wrong type. A row too few would leave a null name at the
// end for strcmp to read.
const PDataTypeInfo builtInTypes[DATA_TYPE_BUILT_IN_COUNT] = {
    {"float", 4, 1, 4, DATA_TYPE_FLOAT, DATA_TYPE_FLOAT},
    {"float2", 4, 2, 8, DATA_TYPE_FLOAT, DATA_TYPE_FLOAT2},
    {"float3", 4, 3, 12, DATA_TYPE_FLOAT, DATA_TYPE_FLOAT3},
    {"float4", 4, 4, 16, DATA_TYPE_FLOAT, DATA_TYPE_FLOAT4},
    {"uint", 4, 1, 4, DATA_TYPE_UINT, DATA_TYPE_UINT},
    {"uint2", 4, 2, 8, DATA_TYPE_UINT, DATA_TYPE_UINT2},
    {"uint3", 4, 3, 12, DATA_TYPE_UINT, DATA_TYPE_UINT3},
    {"uint4", 4, 4, 16, DATA_TYPE_UINT, DATA_TYPE_UINT4},
    {"short", 2, 1, 2, DATA_TYPE_SHORT, DATA_TYPE_SHORT},
    {"short2", 2, 2, 4, DATA_TYPE_SHORT, DATA_TYPE_SHORT2},
    {"short3", 2, 3, 6, DATA_TYPE_SHORT, DATA_TYPE_SHORT3},
    {"short4", 2, 4, 8, DATA_TYPE_SHORT, DATA_TYPE_SHORT4},
    {"ushort", 2, 1, 2, DATA_TYPE_USHORT, DATA_TYPE_USHORT},
    {"ushort2", 2, 2, 4, DATA_TYPE_USHORT, DATA_TYPE_USHORT2},
    {"ushort3", 2, 3, 6, DATA_TYPE_USHORT, DATA_TYPE_USHORT3},
    {"ushort4", 2, 4, 8, DATA_TYPE_USHORT, DATA_TYPE_USHORT4},
    {"uchar", 1, 1, 1, DATA_TYPE_UCHAR, DATA_TYPE_UCHAR},
    {"uchar2", 1, 2, 2, DATA_TYPE_UCHAR, DATA_TYPE_UCHAR2},
    {"uchar3", 1, 3, 3, DATA_TYPE_UCHAR, DATA_TYPE_UCHAR3},
    {"uchar4", 1, 4, 4, DATA_TYPE_UCHAR, DATA_TYPE_UCHAR4},
    {"int", 4, 1, 4, DATA_TYPE_INT, DATA_TYPE_INT},
    {"int2", 4, 2, 8, DATA_TYPE_INT, DATA_TYPE_INT2},
    {"int3", 4, 3, 12, DATA_TYPE_INT, DATA_TYPE_INT3},
    {"int4", 4, 4, 16, DATA_TYPE_INT, DATA_TYPE_INT4},
    {"half", 2, 1, 2, DATA_TYPE_HALF, DATA_TYPE_HALF},
    {"half2", 2, 2, 4, DATA_TYPE_HALF, DATA_TYPE_HALF2},
    {"half3", 2, 3, 6, DATA_TYPE_HALF, DATA_TYPE_HALF3},
    {"half4", 2, 4, 8, DATA_TYPE_HALF, DATA_TYPE_HALF4},
    {"char", 1, 1, 1, DATA_TYPE_CHAR, DATA_TYPE_CHAR},
    {"float3x4", 4, 12, 48, DATA_TYPE_FLOAT, DATA_TYPE_FLOAT3X4},
    {"float4x4", 4, 16, 64, DATA_TYPE_FLOAT, DATA_TYPE_FLOAT4X4},
    {"11_11_10", 4, 1, 4, DATA_TYPE_UINT, DATA_TYPE_11_11_10},
    {"shortun", 2, 1, 2, DATA_TYPE_SHORTUN, DATA_TYPE_SHORTUN},
    {"shortun2", 2, 2, 4, DATA_TYPE_SHORTUN, DATA_TYPE_SHORTUN2},
    {"shortun3", 2, 3, 6, DATA_TYPE_SHORTUN, DATA_TYPE_SHORTUN3},
    {"shortun4", 2, 4, 8, DATA_TYPE_SHORTUN, DATA_TYPE_SHORTUN4},
    {"NULL", 0, 1, 0, DATA_TYPE_NULL, DATA_TYPE_NULL},
};

} // namespace

uint32_t getDataTypeId(const char* name) {
    // A null pointer gives DATA_TYPE_NONE (37), unlike the string "NULL", which names a real entry
    // with id 36.
    if (name == nullptr) {
        return DATA_TYPE_NONE;
    }
    for (const PDataTypeInfo& info : builtInTypes) {
        if (std::strcmp(info.name, name) == 0) {
            return info.id;
        }
    }
    const PDataTypeRegistration* registration = PDataTypeRegistration::findByName(name);
    return registration != nullptr ? registration->getId() : DATA_TYPE_NONE;
}

const PDataTypeInfo* getDataTypeInfo(uint32_t id) {
    // The id is unsigned, so this one test bounds the index: 2 gives float3, while 37 goes on to
    // the registrations, whose ids start at 38, and comes back null.
    if (id < DATA_TYPE_BUILT_IN_COUNT) {
        return &builtInTypes[id];
    }
    const PDataTypeRegistration* registration = PDataTypeRegistration::findById(id);
    return registration != nullptr ? registration->getEntry() : nullptr;
}

} // namespace VRDX

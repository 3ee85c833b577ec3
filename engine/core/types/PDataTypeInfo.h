#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PDataTypeInfo

    How one element of a vertex or index stream is laid out in memory: the
    component kind, the number of components and their bytes. The engine
    has 37 built-in entries with fixed ids (DATA_TYPE_FLOAT .. DATA_TYPE_NULL);
    DATA_TYPE_NONE means that there is no such type, and ids from
    DATA_TYPE_FIRST_REGISTERED upward belong to types registered at run time
    through PDataTypeRegistration.

    The base type is the one-component type of the same component kind:
    code that only cares about the kind (index width, byte order of file
    data) tests baseTypeId, and the scene-file readers pick how to read and
    byte-swap a value by componentSize. "11_11_10" packed normals travel as
    one 32-bit unsigned word, so their base type is "uint".

    Usage: const PDataTypeInfo* info = getDataTypeInfo(getDataTypeId("float3"));

===============================================================================
*/
struct PDataTypeInfo {
    const char* name;
    uint16_t componentSize;                     // bytes of one component
    uint16_t componentCount;
    uint32_t totalBytes;                        // componentSize * componentCount
    uint32_t baseTypeId;
    uint32_t id;
};

enum : uint32_t {
    DATA_TYPE_FLOAT = 0,
    DATA_TYPE_FLOAT2 = 1,
    DATA_TYPE_FLOAT3 = 2,
    DATA_TYPE_FLOAT4 = 3,
    DATA_TYPE_UINT = 4,
    DATA_TYPE_UINT2 = 5,
    DATA_TYPE_UINT3 = 6,
    DATA_TYPE_UINT4 = 7,
    DATA_TYPE_SHORT = 8,
    DATA_TYPE_SHORT2 = 9,
    DATA_TYPE_SHORT3 = 10,
    DATA_TYPE_SHORT4 = 11,
    DATA_TYPE_USHORT = 12,
    DATA_TYPE_USHORT2 = 13,
    DATA_TYPE_USHORT3 = 14,
    DATA_TYPE_USHORT4 = 15,
    DATA_TYPE_UCHAR = 16,
    DATA_TYPE_UCHAR2 = 17,
    DATA_TYPE_UCHAR3 = 18,
    DATA_TYPE_UCHAR4 = 19,
    DATA_TYPE_INT = 20,
    DATA_TYPE_INT2 = 21,
    DATA_TYPE_INT3 = 22,
    DATA_TYPE_INT4 = 23,
    DATA_TYPE_HALF = 24,
    DATA_TYPE_HALF2 = 25,
    DATA_TYPE_HALF3 = 26,
    DATA_TYPE_HALF4 = 27,
    DATA_TYPE_CHAR = 28,
    DATA_TYPE_FLOAT3X4 = 29,
    DATA_TYPE_FLOAT4X4 = 30,
    DATA_TYPE_11_11_10 = 31,
    DATA_TYPE_SHORTUN = 32,
    DATA_TYPE_SHORTUN2 = 33,
    DATA_TYPE_SHORTUN3 = 34,
    DATA_TYPE_SHORTUN4 = 35,
    DATA_TYPE_NULL = 36,

    DATA_TYPE_BUILT_IN_COUNT = 37,
    DATA_TYPE_NONE = 37,
    DATA_TYPE_FIRST_REGISTERED = 38
};

// The built-in id whose name matches exactly (byte for byte), else the id of the registered type of that
// name, else DATA_TYPE_NONE (also for a null name).
uint32_t getDataTypeId(const char* name);

// The built-in entry below DATA_TYPE_BUILT_IN_COUNT, else the entry of the registered type with that id,
// else null (DATA_TYPE_NONE included).
const PDataTypeInfo* getDataTypeInfo(uint32_t id);

} // namespace VRDX

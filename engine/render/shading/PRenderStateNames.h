#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    Render-state codes and their names

    The fixed-function states a shader group pass can override, as codes
    shared by the passes, their scene files and every render interface.
    Scene files spell each state by its name; each table below lists the
    names of one kind and ends with a row {nullptr, default}: a name the
    table does not hold reads as that default, and a code no row holds is
    written as "UNKNOWN".

        uint32_t factor = findEnumValueByName(blendFactorNames, "ONE_MINUS_SRC_ALPHA"); // 7
        const char* name = findEnumNameByValue(compareFunctionNames, 9);               // "UNKNOWN"

===============================================================================
*/
enum PBlendFactor : uint32_t {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRC_COLOR = 2,
    BLEND_ONE_MINUS_SRC_COLOR = 3,
    BLEND_DST_COLOR = 4,
    BLEND_ONE_MINUS_DST_COLOR = 5,
    BLEND_SRC_ALPHA = 6,
    BLEND_ONE_MINUS_SRC_ALPHA = 7,
    BLEND_DST_ALPHA = 8,
    BLEND_ONE_MINUS_DST_ALPHA = 9,
    BLEND_CONSTANT_COLOR = 10,
    BLEND_ONE_MINUS_CONSTANT_COLOR = 11,
    BLEND_CONSTANT_ALPHA = 12,
    BLEND_ONE_MINUS_CONSTANT_ALPHA = 13,
    BLEND_SRC_ALPHA_SATURATE = 14,
};

enum PBlendEquation : uint32_t {
    BLEND_EQUATION_ADD = 0,
    BLEND_EQUATION_SUBTRACT = 1,
    BLEND_EQUATION_REVERSE_SUBTRACT = 2,
    BLEND_EQUATION_MIN = 3,
    BLEND_EQUATION_MAX = 4,
};

enum PCompareFunction : uint32_t {
    COMPARE_NEVER = 0,
    COMPARE_LESS = 1,
    COMPARE_LEQUAL = 2,
    COMPARE_EQUAL = 3,
    COMPARE_GREATER = 4,
    COMPARE_NOTEQUAL = 5,
    COMPARE_GEQUAL = 6,
    COMPARE_ALWAYS = 7,
};

enum PCullType : uint32_t {
    CULL_NONE = 0,
    CULL_CCW = 1,
    CULL_CW = 2,
};

enum PPolygonFill : uint32_t {
    POLYGON_FILL_POINT = 0,
    POLYGON_FILL_LINE = 1,
    POLYGON_FILL_SOLID = 2,
};

enum PStencilMode : uint32_t {
    STENCIL_MODE_NONE = 0,
    STENCIL_MODE_ONE_SIDED = 1,
    STENCIL_MODE_TWO_SIDED = 2,
};

enum PStencilOperation : uint32_t {
    STENCIL_OP_KEEP = 0,
    STENCIL_OP_ZERO = 1,
    STENCIL_OP_REPLACE = 2,
    STENCIL_OP_INCR_NO_WRAP = 3,
    STENCIL_OP_DECR_NO_WRAP = 4,
    STENCIL_OP_INCR_WRAP = 5,
    STENCIL_OP_DECR_WRAP = 6,
    STENCIL_OP_INVERT = 7,
};

// One row of a name table; the last row has a null name and the table's default value.
struct PEnumName {
    const char* name;
    uint32_t value;
};

extern const PEnumName blendFactorNames[];
extern const PEnumName blendEquationNames[];
extern const PEnumName compareFunctionNames[];
extern const PEnumName cullTypeNames[];
extern const PEnumName polygonFillNames[];
extern const PEnumName stencilModeNames[];
extern const PEnumName stencilOperationNames[];

// The value of the row whose name equals name exactly; the table's default for null or no such row.
uint32_t findEnumValueByName(const PEnumName* table, const char* name);
// The name of the first row holding the value; "UNKNOWN" when none does.
const char* findEnumNameByValue(const PEnumName* table, uint32_t value);

} // namespace VRDX

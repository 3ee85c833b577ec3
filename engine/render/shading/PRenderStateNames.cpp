/*
 * Ties the render-state codes to the text spellings used for them, with one constant table per
 * kind of state and two linear searches that work on whichever table they are given.
 * findEnumValueByName goes from text to code, findEnumNameByValue from code to text. Both stop at
 * the row whose name is null, so a table without that row would be read past its end.
 */
#include "engine/render/shading/PRenderStateNames.h"

#include <cstring>

namespace VRDX {

const PEnumName blendFactorNames[] = {
    {"ZERO", BLEND_ZERO},
    {"ONE", BLEND_ONE},
    {"SRC_COLOR", BLEND_SRC_COLOR},
    {"ONE_MINUS_SRC_COLOR", BLEND_ONE_MINUS_SRC_COLOR},
    {"DST_COLOR", BLEND_DST_COLOR},
    {"ONE_MINUS_DST_COLOR", BLEND_ONE_MINUS_DST_COLOR},
    {"SRC_ALPHA", BLEND_SRC_ALPHA},
    {"ONE_MINUS_SRC_ALPHA", BLEND_ONE_MINUS_SRC_ALPHA},
    {"DST_ALPHA", BLEND_DST_ALPHA},
    {"ONE_MINUS_DST_ALPHA", BLEND_ONE_MINUS_DST_ALPHA},
    {"CONSTANT_COLOR", BLEND_CONSTANT_COLOR},
    {"ONE_MINUS_CONSTANT_COLOR", BLEND_ONE_MINUS_CONSTANT_COLOR},
    {"CONSTANT_ALPHA", BLEND_CONSTANT_ALPHA},
    {"ONE_MINUS_CONSTANT_ALPHA", BLEND_ONE_MINUS_CONSTANT_ALPHA},
    {"SRC_ALPHA_SATURATE", BLEND_SRC_ALPHA_SATURATE},
    {nullptr, BLEND_ONE},
};

const PEnumName blendEquationNames[] = {
    {"ADD", BLEND_EQUATION_ADD},
    {"SUBTRACT", BLEND_EQUATION_SUBTRACT},
    {"REVERSE_SUBTRACT", BLEND_EQUATION_REVERSE_SUBTRACT},
    {"MIN", BLEND_EQUATION_MIN},
    {"MAX", BLEND_EQUATION_MAX},
    {nullptr, BLEND_EQUATION_ADD},
};

const PEnumName compareFunctionNames[] = {
    {"NEVER", COMPARE_NEVER},   {"LESS", COMPARE_LESS},       {"LEQUAL", COMPARE_LEQUAL},
    {"EQUAL", COMPARE_EQUAL},   {"GREATER", COMPARE_GREATER}, {"NOTEQUAL", COMPARE_NOTEQUAL},
    {"GEQUAL", COMPARE_GEQUAL}, {"ALWAYS", COMPARE_ALWAYS},   {nullptr, COMPARE_ALWAYS},
};

const PEnumName cullTypeNames[] = {
    {"NONE", CULL_NONE},
    {"CCW", CULL_CCW},
    {"CW", CULL_CW},
    {nullptr, CULL_NONE},
};

const PEnumName polygonFillNames[] = {
    {"POINT", POLYGON_FILL_POINT},
    {"LINE", POLYGON_FILL_LINE},
    {"SOLID", POLYGON_FILL_SOLID},
    {nullptr, POLYGON_FILL_SOLID},
};

// The spellings differ from the code names here: "STENCILTEST" reads as STENCIL_MODE_ONE_SIDED and
// "TWOSIDEDSTENCILTEST" as STENCIL_MODE_TWO_SIDED.
const PEnumName stencilModeNames[] = {
    {"NONE", STENCIL_MODE_NONE},
    {"STENCILTEST", STENCIL_MODE_ONE_SIDED},
    {"TWOSIDEDSTENCILTEST", STENCIL_MODE_TWO_SIDED},
    {nullptr, STENCIL_MODE_NONE},
};

const PEnumName stencilOperationNames[] = {
    {"KEEP", STENCIL_OP_KEEP},
    {"ZERO", STENCIL_OP_ZERO},
    {"REPLACE", STENCIL_OP_REPLACE},
    {"INCR_NO_WRAP", STENCIL_OP_INCR_NO_WRAP},
    {"DECR_NO_WRAP", STENCIL_OP_DECR_NO_WRAP},
    {"INCR_WRAP", STENCIL_OP_INCR_WRAP},
    {"DECR_WRAP", STENCIL_OP_DECR_WRAP},
    {"INVERT", STENCIL_OP_INVERT},
    {nullptr, STENCIL_OP_KEEP},
};

uint32_t findEnumValueByName(const PEnumName* table, const char* name) {
    // Declared outside the loop because a failed search ends on the closing row, whose value is
    // then the answer: "less" in compareFunctionNames fails on case and gives COMPARE_ALWAYS, 7.
    const PEnumName* row = table;
    for (; row->name != nullptr; row++) {
        // strcmp must not be given a null pointer, so a null name matches no row and runs on to
        // the default.
        if (name != nullptr && std::strcmp(row->name, name) == 0) {
            return row->value;
        }
    }
    return row->value;
}

const char* findEnumNameByValue(const PEnumName* table, uint32_t value) {
    for (const PEnumName* row = table; row->name != nullptr; row++) {
        if (row->value == value) {
            return row->name;
        }
    }
    return "UNKNOWN";
}

} // namespace VRDX

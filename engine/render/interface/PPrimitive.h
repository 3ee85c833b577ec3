#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    Primitive codes

    What a draw call assembles from its vertices or indices. The same codes
    name an index source's or data source's primitive in scene files, by
    the names of getPrimitiveName; PRIMITIVE_NONE ("unknown") is the
    default of a source that names none. PRIMITIVE_POINT_SPRITE draws
    points with point sprites switched on for that draw only.

===============================================================================
*/
enum PPrimitive : uint32_t {
    PRIMITIVE_POINTS = 0,
    PRIMITIVE_LINES = 1,
    PRIMITIVE_LINE_LOOP = 2,
    PRIMITIVE_LINE_STRIP = 3,
    PRIMITIVE_TRIANGLES = 4,
    PRIMITIVE_TRIANGLE_STRIP = 5,
    PRIMITIVE_TRIANGLE_FAN = 6,
    PRIMITIVE_QUADS = 7,
    PRIMITIVE_QUAD_STRIP = 8,
    PRIMITIVE_POINT_SPRITE = 9,
    PRIMITIVE_NONE = 10
};

const char* getPrimitiveName(uint32_t primitive); // "unknown" for PRIMITIVE_NONE and above
uint32_t findPrimitive(const char* name);         // exact match; PRIMITIVE_NONE for any other name or null

} // namespace VRDX

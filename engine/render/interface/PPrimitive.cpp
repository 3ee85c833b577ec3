/*
 * Maps primitive codes to their scene-file names and back through one table indexed by code.
 */
#include "engine/render/interface/PPrimitive.h"

#include <cstring>

namespace VRDX {

// Entries must stay in enum order: code 4 reads the fifth entry, "triangles". PRIMITIVE_NONE sizes
// the table and so has no entry itself.
static const char* const primitiveNames[PRIMITIVE_NONE] = {
    "points",        "lines",       "lineloop", "linestrip", "triangles",
    "trianglestrip", "trianglefan", "quads",    "quadstrip", "pointsprite",
};

const char* getPrimitiveName(uint32_t primitive) {
    return primitive < PRIMITIVE_NONE ? primitiveNames[primitive] : "unknown";
}

uint32_t findPrimitive(const char* name) {
    if (name == nullptr) {
        return PRIMITIVE_NONE;
    }
    for (uint32_t primitive = 0; primitive < PRIMITIVE_NONE; primitive++) {
        if (std::strcmp(primitiveNames[primitive], name) == 0) {
            return primitive;
        }
    }
    return PRIMITIVE_NONE;
}

} // namespace VRDX

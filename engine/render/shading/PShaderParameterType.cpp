/*
 * Translates between type codes and the names used in scene files through one table indexed by
 * code. Code to name is a bounded lookup; name to code is a linear search that ignores ASCII case.
 */
#include "engine/render/shading/PShaderParameterType.h"

namespace VRDX {

// Indexed by type code, up to SHADER_PARAMETER_UNKNOWN.
static const char* const typeNames[] = {
    "constant",
    "color",
    "textureMatrix",
    "texture",
    "lightColor",
    "lightAttenuation",
    "lightInnerConeAngle",
    "lightOuterConeAngle",
    "lightDirectionOS",
    "lightPositionOS",
    "lightDirectionWS",
    "lightPositionWS",
    "lightDirectionCS",
    "lightPositionCS",
    "eyeDirectionOS",
    "eyePositionOS",
    "eyeDirectionWS",
    "eyePositionWS",
    "model",
    "modelview",
    "modelviewproj",
    "modeli",
    "modelviewi",
    "modelviewproji",
    "modelit",
    "modelviewit",
    "modelviewprojit",
    "modelt",
    "modelviewt",
    "modelviewprojt",
    "projection",
    "view",
    "viewi",
    "viewit",
    "viewprojection",
    "cameraNear",
    "cameraFar",
    "cameraNearFar",
    "cameraFarMinusNear",
    "cameraFarMinusNearI",
    "viewportWidth",
    "viewportHeight",
    "viewportWidthInv",
    "viewportHeightInv",
    "boneCount",
    "custom",
    "unknown",
};
// A type added to the enum without its name here, or the reverse, stops the build; a wrong order
// is not caught.
static_assert(sizeof(typeNames) / sizeof(typeNames[0]) == SHADER_PARAMETER_UNKNOWN + 1);

static char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

static bool equalsFolded(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (foldCase(*a) != foldCase(*b)) {
            return false;
        }
    }
    // True only if both texts ended together: "model" against "modelview" stops at the terminator
    // and 'v', so they differ.
    return *a == *b;
}

const char* getShaderParameterTypeName(uint32_t type) {
    // Codes past the table, such as SHADER_PARAMETER_NONE (47), also get the last entry, so the
    // index stays in range.
    return type < SHADER_PARAMETER_UNKNOWN ? typeNames[type] : typeNames[SHADER_PARAMETER_UNKNOWN];
}

uint32_t findShaderParameterType(const char* name) {
    if (name == nullptr) {
        return SHADER_PARAMETER_UNKNOWN;
    }
    for (uint32_t type = 0; type < SHADER_PARAMETER_UNKNOWN; type++) {
        if (equalsFolded(typeNames[type], name)) {
            return type;
        }
    }
    return SHADER_PARAMETER_UNKNOWN;
}

} // namespace VRDX

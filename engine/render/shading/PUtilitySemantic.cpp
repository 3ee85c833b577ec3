/*
 * Maps Cg semantics and varying names to render types, and uniform names to parameter types.
 * Lookups by semantic or by render type ask the application's bindings first and then scan the
 * constant table from the top, so a user binding overrides a built-in row.
 * findRenderTypeForVarying puts a search of the registered render types in front of that path.
 * parseSemantic stands apart and uses no table, only word fragments tested in a fixed order. The
 * list of user bindings is the only state that changes, and it links objects the callers own.
 */
#include "engine/render/shading/PUtilitySemantic.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/shading/PShaderParameterType.h"

namespace VRDX {

// constinit has the list head set up at compile time, so it is ready before any static constructor
// that might add a binding runs.
constinit PRegistry<PSemanticBinding, &PSemanticBinding::next, &PSemanticBinding::name>
    PUtilitySemantic::userBindings;

namespace {

struct PBuiltInBinding {
    const char* semantic;
    const PRenderDataType* renderType;
};

// Order decides the reverse lookup, which returns the first row of a type: "POSITION" for vertex,
// "TEXCOORD" for st, "WEIGHT" for skinWeights. Put a new alias below the name that should be
// answered. Keep BINDING_COUNT equal to the rows, since a spare row would hand a null semantic to
// strcasecmp.
const PBuiltInBinding BINDINGS[PUtilitySemantic::BINDING_COUNT] = {
    {"POSITION", &PRenderDataType::vertex},
    {"VERTEX", &PRenderDataType::vertex},
    {"NORMAL", &PRenderDataType::normal},
    {"TEXCOORD", &PRenderDataType::st},
    {"TEXCOORD0", &PRenderDataType::st},
    {"TEXCOORD1", &PRenderDataType::st},
    {"TEXCOORD2", &PRenderDataType::st},
    {"TEXCOORD3", &PRenderDataType::st},
    {"TEXCOORD4", &PRenderDataType::st},
    {"TEXCOORD5", &PRenderDataType::st},
    {"TEXCOORD6", &PRenderDataType::st},
    {"TEXCOORD7", &PRenderDataType::st},
    {"TEXCOORD8", &PRenderDataType::st},
    {"TEXCOORD9", &PRenderDataType::st},
    {"TEX0", &PRenderDataType::st},
    {"TEX1", &PRenderDataType::st},
    {"TEX2", &PRenderDataType::st},
    {"TEX3", &PRenderDataType::st},
    {"TEX4", &PRenderDataType::st},
    {"TEX5", &PRenderDataType::st},
    {"TEX6", &PRenderDataType::st},
    {"TEX7", &PRenderDataType::st},
    {"TEX8", &PRenderDataType::st},
    {"TEX9", &PRenderDataType::st},
    {"UV", &PRenderDataType::st},
    {"FACE", &PRenderDataType::st},
    {"SPECULAR", &PRenderDataType::color},
    {"COLOR", &PRenderDataType::color},
    {"COLOR0", &PRenderDataType::color},
    {"COLOR1", &PRenderDataType::color},
    {"COLORRGB", &PRenderDataType::color},
    {"TANGENT", &PRenderDataType::tangent},
    {"BINORMAL", &PRenderDataType::binormal},
    {"BITANGENT", &PRenderDataType::binormal},
    {"WEIGHT", &PRenderDataType::skinWeights},
    {"JOINT", &PRenderDataType::skinIndices},
    {"BIND_SHAPE_POSITION", &PRenderDataType::skinnableVertex},
    {"BIND_SHAPE_NORMAL", &PRenderDataType::skinnableNormal},
    {"JOINTS_AND_WEIGHTS", &PRenderDataType::skinWeights},
    {"ATTR0", &PRenderDataType::vertex},
    {"ATTR1", &PRenderDataType::skinWeights},
    {"ATTR2", &PRenderDataType::normal},
    {"ATTR3", &PRenderDataType::color},
    {"ATTR4", &PRenderDataType::color},
    {"ATTR7", &PRenderDataType::skinIndices},
    {"ATTR14", &PRenderDataType::tangent},
    {"ATTR15", &PRenderDataType::binormal},
    {"TEXTANGENT", &PRenderDataType::tangent},
    {"TEXBINORMAL", &PRenderDataType::binormal},
    {"TEXBITANGENT", &PRenderDataType::binormal},
    {"WPOS", &PRenderDataType::screenVertex},
    {"HPOS", &PRenderDataType::screenVertex},
};

// Whether text contains either word.
bool containsEither(const char* text, const char* a, const char* b) {
    return std::strstr(text, a) != nullptr || std::strstr(text, b) != nullptr;
}

// A position or direction in world space, camera space or the third space the caller gives.
uint32_t spaceOf(const char* from, uint32_t world, uint32_t camera, uint32_t other) {
    // World is tested first and wins if both spaces are named. Passing SHADER_PARAMETER_UNKNOWN as
    // camera means the caller has no camera-space variant, and such names then get the third
    // space.
    if (containsEither(from, "ws", "world")) {
        return world;
    }
    return camera != SHADER_PARAMETER_UNKNOWN && containsEither(from, "cs", "cam") ? camera : other;
}

// The line is formatted into a fixed buffer, so a long name is cut rather than overrunning it. It
// is then printed through "%s" so that a percent sign in a name is not read as a format.
void printBinding(uint32_t row, const char* semantic, const PRenderDataType* renderType) {
    char line[PRINT_BUFFER_SIZE];
    std::snprintf(line, sizeof(line), "%03u: %s binds to type %s\n", row, semantic,
                  renderType != nullptr ? renderType->getName() : "(none)");
    printf("%s", line);
}

} // namespace

const PRenderDataType* PUtilitySemantic::findRenderType(const char* semantic) {
    if (semantic == nullptr) {
        return nullptr;
    }
    // A user binding whose render type is null counts as no binding here, and the built-in table
    // answers instead.
    const PRenderDataType* user = findUserBinding(semantic);
    if (user != nullptr) {
        return user;
    }
    for (const PBuiltInBinding& binding : BINDINGS) {
        if (strcasecmp(binding.semantic, semantic) == 0) {
            return binding.renderType;
        }
    }
    return nullptr;
}

// Render types are matched by address, not by name. A user binding without a name does not count,
// and the search goes on in the table.
const char* PUtilitySemantic::findSemanticName(const PRenderDataType* renderType) {
    const char* user = findUserBindingName(renderType);
    if (user != nullptr) {
        return user;
    }
    for (const PBuiltInBinding& binding : BINDINGS) {
        if (binding.renderType == renderType) {
            return binding.semantic;
        }
    }
    return nullptr;
}

const PRenderDataType* PUtilitySemantic::findUserBinding(const char* name) {
    const PSemanticBinding* binding = userBindings.find(name);
    return binding != nullptr ? binding->renderType : nullptr;
}

const char* PUtilitySemantic::findUserBindingName(const PRenderDataType* renderType) {
    const PSemanticBinding* binding = userBindings.findIf(
        [renderType](const PSemanticBinding* listed) { return listed->renderType == renderType; });
    return binding != nullptr ? binding->name : nullptr;
}

const PRenderDataType* PUtilitySemantic::findRenderTypeForVarying(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // Only the part after the last dot counts: "IN.texcoord3" is looked up as "texcoord3", and if
    // no registered type bears that name, the table row "TEXCOORD3" gives st. A name without a dot
    // is used whole.
    const char* dot = std::strrchr(name, '.');
    const char* shortName = dot != nullptr ? dot + 1 : name;
    for (const PRenderDataType* type = PRenderDataType::getFirst(); type != nullptr; type = type->getNext()) {
        if (type->getName() != nullptr && strcasecmp(type->getName(), shortName) == 0) {
            return type;
        }
    }
    return findRenderType(shortName);
}

// Lowers the name, then looks for "light" and, failing that, for "eye" or "cam". Most later
// fragments are searched from that word onward, so the text in front cannot mislead: in
// "spotLightDir" the "po" of "spot" is passed over and the result is a light direction.
uint32_t PUtilitySemantic::parseSemantic(const char* name) {
    if (name == nullptr) {
        return SHADER_PARAMETER_UNKNOWN;
    }
    char lower[256];
    size_t length = 0;
    // Keeps at most 255 characters and the terminating zero, so fragments beyond that are not
    // seen. Only A to Z are lowered, whatever the locale.
    for (; name[length] != 0 && length + 1 < sizeof(lower); length++) {
        const char c = name[length];
        lower[length] = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    }
    lower[length] = 0;
    const char* light = std::strstr(lower, "light");
    if (light != nullptr) {
        const char* found = nullptr;
        // Colour is tested before position and direction, so a name with "col" after "light" is a
        // colour whatever else it holds.
        if (std::strstr(light, "col") != nullptr) {
            return SHADER_PARAMETER_LIGHT_COLOR;
        }
        if ((found = std::strstr(light, "po")) != nullptr) {
            return spaceOf(found, SHADER_PARAMETER_LIGHT_POSITION_WS, SHADER_PARAMETER_LIGHT_POSITION_CS,
                           SHADER_PARAMETER_LIGHT_POSITION_OS);
        }
        if ((found = std::strstr(light, "dir")) != nullptr) {
            return spaceOf(found, SHADER_PARAMETER_LIGHT_DIRECTION_WS, SHADER_PARAMETER_LIGHT_DIRECTION_CS,
                           SHADER_PARAMETER_LIGHT_DIRECTION_OS);
        }
        // Attenuation and cone words are searched in the whole name, since they may stand before
        // "light": "attenLight" and "innerConeLight" both match. A cone without "inner" is taken
        // as the outer one.
        if (std::strstr(lower, "att") != nullptr) {
            return SHADER_PARAMETER_LIGHT_ATTENUATION;
        }
        if (std::strstr(lower, "cone") != nullptr) {
            return std::strstr(lower, "inner") != nullptr ? SHADER_PARAMETER_LIGHT_INNER_CONE_ANGLE
                                                          : SHADER_PARAMETER_LIGHT_OUTER_CONE_ANGLE;
        }
        // A name with "light" never reaches the eye tests: "lightEyeVec" ends here as unknown.
        return SHADER_PARAMETER_UNKNOWN;
    }
    const char* eye = std::strstr(lower, "eye");
    if (eye == nullptr) {
        eye = std::strstr(lower, "cam");
    }
    if (eye != nullptr) {
        const char* found = nullptr;
        // The space is read from "po" onward, so the "cam" of "cameraPos" is not taken for a space
        // and the result is the object-space position; "cameraPosWS" gives the world-space one.
        // "posEye" matches nothing, as "po" comes before "eye".
        if ((found = std::strstr(eye, "po")) != nullptr) {
            return spaceOf(found, SHADER_PARAMETER_EYE_POSITION_WS, SHADER_PARAMETER_UNKNOWN,
                           SHADER_PARAMETER_EYE_POSITION_OS);
        }
        if ((found = std::strstr(eye, "dir")) != nullptr) {
            return spaceOf(found, SHADER_PARAMETER_EYE_DIRECTION_WS, SHADER_PARAMETER_UNKNOWN,
                           SHADER_PARAMETER_EYE_DIRECTION_OS);
        }
    }
    return SHADER_PARAMETER_UNKNOWN;
}

void PUtilitySemantic::dumpBindings(bool withUserBindings) {
    printf("Internal Bindings:\n");
    for (uint32_t row = 0; row < BINDING_COUNT; row++) {
        printBinding(row, BINDINGS[row].semantic, BINDINGS[row].renderType);
    }
    if (withUserBindings) {
        printf("User Bindings:\n");
        dumpUserBindings();
    }
}

// Rows are numbered from 0 again, in list order, and a missing name is printed as empty text
// because "%s" must not be given a null pointer.
void PUtilitySemantic::dumpUserBindings() {
    uint32_t row = 0;
    for (const PSemanticBinding* binding = userBindings.getFirst(); binding != nullptr;
         binding = binding->next) {
        printBinding(row++, binding->name != nullptr ? binding->name : "", binding->renderType);
    }
}

const char* PUtilitySemantic::getBindingName(uint32_t row) {
    return row < BINDING_COUNT ? BINDINGS[row].semantic : nullptr;
}

const PRenderDataType* PUtilitySemantic::getBindingRenderType(uint32_t row) {
    return row < BINDING_COUNT ? BINDINGS[row].renderType : nullptr;
}

// Removing first means a binding that is already listed moves to the head instead of being linked
// twice. The list holds the object itself, so it must stay alive until removeUserBinding.
void PUtilitySemantic::addUserBinding(PSemanticBinding* binding) {
    removeUserBinding(binding);
    userBindings.pushFront(binding);
}

void PUtilitySemantic::removeUserBinding(PSemanticBinding* binding) {
    (void)userBindings.remove(binding);
}

// The masks keep a value above 255 from spilling into its neighbours. packBytes(1, 2, 3, 4) gives
// 0x03040102.
uint32_t packBytes(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return ((c & 0xFF) << 24) | ((d & 0xFF) << 16) | ((a & 0xFF) << 8) | (b & 0xFF);
}

} // namespace VRDX

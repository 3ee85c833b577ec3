#pragma once

#include <cstdint>

#include "engine/core/containers/PRegistry.h"
#include "engine/core/startup/PUtility.h"

namespace VRDX {

class PRenderDataType;

// A semantic bound to a render type by the application, consulted before the built-in table. Nothing in
// this system adds one.
struct PSemanticBinding {
    PSemanticBinding* next = nullptr;
    const char* name = nullptr;
    const PRenderDataType* renderType = nullptr;
};

/*
===============================================================================

    PUtilitySemantic

    The plug-in "Semantic" (priority 255): maps the varying semantics and
    parameter names of Cg programs to engine render types and parameter
    types. The built-in table has 52 rows {semantic, render type}
    ("POSITION" Vertex, "TEXCOORD3" ST, "COLOR" Color, "TANGENT" Tangent,
    "BIND_SHAPE_POSITION" SkinnableVertex, "WPOS" ScreenVertex ...); the
    reverse lookup answers a render type's first row ("SPECULAR" for
    Color). Semantics compare without regard to ASCII case, user bindings
    byte for byte.

        const PRenderDataType* type = PUtilitySemantic::findRenderTypeForVarying("IN.normal"); // Normal
        uint32_t parameterType = PUtilitySemantic::parseSemantic("lightPosWorld");     // lightPositionWS

===============================================================================
*/
class PUtilitySemantic : public PUtility {
public:
    static constexpr uint32_t PRIORITY = 255;
    static constexpr uint32_t BINDING_COUNT = 52;

    PUtilitySemantic() : PUtility("Semantic", PRIORITY) {}

    static const PRenderDataType* findRenderType(const char* semantic);      // null for null or none
    static const char* findSemanticName(const PRenderDataType* renderType);  // null for none
    static const PRenderDataType* findUserBinding(const char* name);
    static const char* findUserBindingName(const PRenderDataType* renderType);
    // The text after the last '.' against the registered render types' names (without regard to ASCII
    // case), else against the semantics; null for null or none.
    static const PRenderDataType* findRenderTypeForVarying(const char* name);
    // The parameter type a uniform's name implies: light colour, attenuation, cone angles, light and eye
    // positions and directions in world, camera or object space; SHADER_PARAMETER_UNKNOWN for the others.
    static uint32_t parseSemantic(const char* name);
    static void dumpBindings(bool withUserBindings);
    static void dumpUserBindings();

    static const char* getBindingName(uint32_t row);                       // null from BINDING_COUNT on
    static const PRenderDataType* getBindingRenderType(uint32_t row);
    static void addUserBinding(PSemanticBinding* binding);                 // at the head; owned by the caller
    static void removeUserBinding(PSemanticBinding* binding);

private:
    static PRegistry<PSemanticBinding, &PSemanticBinding::next, &PSemanticBinding::name> userBindings;
};

// c in bits 24 to 31, d in 16 to 23, a in 8 to 15, b in 0 to 7 (the low byte of each).
uint32_t packBytes(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

} // namespace VRDX

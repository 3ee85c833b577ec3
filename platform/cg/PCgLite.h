#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cg/PCg.h"

namespace VRDX::CgLite {

/*
===============================================================================

    The Cg-lite compiler

    What cgCreateProgram runs: the text is cut into tokens (tokenize),
    the top-level declarations are parsed into a PSource (parse), the
    parameters are laid out for reflection (reflect) and the GLSL is
    written (writeGLSL). Every step answers false with one listing line
    "(line) : error: message" on the first fault; compile runs them all.

    Nothing here recurses over the input and every size is bounded
    (MAX_SOURCE_BYTES, MAX_PARAMETERS, MAX_ARRAY_SIZE), so any text can be
    handed in. The steps keep no state outside their arguments.

        PCompiled compiled;
        std::string listing;
        if (!compile(text, "main", STAGE_VERTEX, args, &compiled, &listing)) { ... listing ... }

===============================================================================
*/

constexpr size_t MAX_SOURCE_BYTES = 1 << 20;
constexpr uint32_t MAX_PARAMETERS = 4096; // parameters of one program, leaves and their parents
constexpr uint32_t MAX_ARRAY_SIZE = 1024;
constexpr uint32_t MAX_TEXTURE_UNITS = 16;
constexpr uint32_t MAX_TEXCOORDS = 8;
constexpr uint32_t MAX_ATTRIBUTES = 16;

enum PStage : uint32_t { STAGE_VERTEX = 0, STAGE_FRAGMENT = 1 };

enum PTokenKind : uint32_t {
    TOKEN_IDENTIFIER,
    TOKEN_NUMBER,
    TOKEN_PUNCTUATION, // one or two characters
    TOKEN_DIRECTIVE,   // a whole preprocessor line, continuations included
    TOKEN_END,
};

struct PToken {
    PTokenKind kind = TOKEN_END;
    std::string_view text;
    uint32_t line = 0;
    uint32_t newlinesBefore = 0; // in the white space and comments before the token
    uint32_t column = 0;         // characters before the token on its line
    bool spaceBefore = false;
};

// A basic type of the dialect; null from findBasicType for any other name.
struct PBasicType {
    const char* name;  // Cg spelling
    const char* glsl;  // GLSL spelling
    CGtype type;
    uint32_t width;    // components; 16 for float4x4, 0 for samplers
};
const PBasicType* findBasicType(std::string_view name); // exact spelling
const PBasicType* findBasicTypeByCode(CGtype type);

// One declared variable: a struct member, a global uniform or an entry parameter.
struct PDeclaration {
    enum Qualifier : uint32_t { QUALIFIER_IN, QUALIFIER_OUT, QUALIFIER_INOUT, QUALIFIER_UNIFORM };
    Qualifier qualifier = QUALIFIER_IN;
    std::string_view type;   // a basic type or a struct name
    std::string_view name;
    uint32_t arraySize = 0;  // 0: no array
    std::string semantic;    // upper case; empty without one
    std::string_view semanticText; // as written
    uint32_t line = 0;
};

struct PStruct {
    std::string_view name;
    std::vector<PDeclaration> members;
};

// One top-level item, in source order.
struct PItem {
    enum Kind : uint32_t {
        ITEM_DIRECTIVE,    // token first
        ITEM_STRUCT,       // structs[index]
        ITEM_UNIFORM,      // uniforms[index]: a global uniform
        ITEM_TOKENS,       // tokens first .. last - 1 as they are (a global constant, a helper function)
        ITEM_ENTRY,        // the entry function
    };
    Kind kind;
    uint32_t index = 0;
    uint32_t first = 0;
    uint32_t last = 0;
};

// The parsed text.
struct PSource {
    std::vector<PToken> tokens;  // TOKEN_END last
    std::vector<PItem> items;
    std::vector<PStruct> structs;
    std::vector<PDeclaration> uniforms;
    std::vector<uint32_t> skipped;      // tokens left out of ITEM_TOKENS ranges (semantics of helpers)
    std::vector<uint32_t> bodies;       // pairs {first, last} of every function body, the entry's too
    // The entry.
    std::string_view entryName;
    std::string_view returnType;        // "void", a basic type or a struct name
    std::string returnSemantic;         // upper case
    std::vector<PDeclaration> parameters;
    uint32_t bodyFirst = 0;             // the '{' of the entry's body
    uint32_t bodyLast = 0;              // one past its '}'
    bool found = false;

    const PStruct* findStruct(std::string_view name) const;
};

// One parameter as reflection shows it. Parameters are kept depth first (a parent before its members),
// the entry's before the globals.
struct PParameter {
    std::string name;         // "IN.uv", "lights[2]"
    std::string semantic;     // as written
    std::string symbol;       // GLSL name: "vrdx_u_lights[2]", "vrdx_attr14"; empty for built-ins
    CGtype type = CG_UNKNOWN_TYPE;
    CGenum direction = CG_IN;
    CGenum variability = CG_UNIFORM;
    CGenum nameSpace = CG_PROGRAM;
    CGresource resource = CG_UNDEFINED;
    uint32_t resourceIndex = 0;
    uint32_t arraySize = 0;
    int32_t parent = -1;
    int32_t firstChild = -1;
    int32_t next = -1;        // the next sibling
    bool referenced = false;
};

struct PCompiled {
    std::string glsl;
    std::vector<PParameter> parameters;
};

bool tokenize(std::string_view text, std::vector<PToken>* tokens, std::string* listing);
bool parse(std::string_view text, std::string_view entry, PSource* source, std::string* listing);
// The parameters; the resources of varyings come from the stage's bindings (see writeGLSL).
bool reflect(const PSource& source, PStage stage, std::vector<PParameter>* parameters, std::string* listing);
bool writeGLSL(const PSource& source, PStage stage, const char* const* args, std::string* glsl,
               std::string* listing);
bool compile(std::string_view text, std::string_view entry, PStage stage, const char* const* args,
             PCompiled* compiled, std::string* listing);

// The built-in variable (or generic attribute) a semantic reads or writes in a stage.
struct PVaryingBinding {
    std::string expression;   // "gl_TexCoord[2]", "vrdx_attr14"
    uint32_t width = 4;       // components of the expression
    CGresource resource = CG_UNDEFINED;
    uint32_t index = 0;
    int32_t attribute = -1;   // the generic attribute index, -1 for a built-in
};
// False for a semantic the stage cannot read (write).
bool bindInput(PStage stage, const std::string& semantic, PVaryingBinding* binding);
bool bindOutput(PStage stage, const std::string& semantic, bool fragData, PVaryingBinding* binding);

// The GLSL spelling of a name of the source that is no type: a GLSL reserved word gets RESERVED_PREFIX.
std::string mapIdentifier(std::string_view name);
// The GLSL spelling of a type name: GLSL's for the basic types, mapIdentifier for the others.
std::string mapTypeName(std::string_view name);
// Whether a fragment program writes a colour above COLOR0 (then every colour goes to gl_FragData).
bool writesFragData(const PSource& source);

std::string formatError(uint32_t line, const std::string& message);
std::string toUpper(std::string_view text);
// Splits a trailing number off a semantic: "TEXCOORD3" -> "TEXCOORD", 3; "COLOR" -> "COLOR", 0 (and
// *numbered false).
std::string_view splitSemantic(std::string_view semantic, uint32_t* index, bool* numbered);

constexpr const char* UNIFORM_PREFIX = "vrdx_u_";
constexpr const char* RESERVED_PREFIX = "vrdx_r_";
constexpr const char* ENTRY_NAME = "vrdx_entry";

} // namespace VRDX::CgLite

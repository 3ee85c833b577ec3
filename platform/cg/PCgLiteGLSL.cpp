/*
 * Turns a parsed Cg program into one GLSL 1.20 text for a vertex or fragment stage. compile runs
 * parse, reflect and writeGLSL; the last gives the PSource to a Writer, which builds the text in
 * order: version and extension lines, defines, a prelude that spells Cg functions in GLSL, the
 * source's items, and a main. The entry stays an ordinary function: main copies built-ins and
 * generic attributes into locals, calls it and copies the results out, with bindInput and
 * bindOutput choosing the GLSL variable for a semantic. Names are respelled by mapIdentifier,
 * mapTypeName or UNIFORM_PREFIX, and a declaration must get the same spelling as its uses.
 */
#include <algorithm>
#include <set>

#include "platform/cg/PCgLite.h"

namespace VRDX::CgLite {

namespace {

// GLSL 1.20's keywords and reserved words that are no keywords of the dialect: a name of the source
// spelled like one is renamed.
const char* const GLSL_RESERVED[] = {
    "attribute", "varying", "centroid", "invariant", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4",
    "bvec2", "bvec3", "bvec4", "mat2", "mat3", "mat4", "mat2x2", "mat2x3", "mat2x4", "mat3x2", "mat3x3",
    "mat3x4", "mat4x2", "mat4x3", "mat4x4", "sampler1DShadow", "sampler2DShadow", "samplerCube", "asm",
    "class", "union", "enum", "typedef", "template", "this", "packed", "goto", "switch", "default",
    "noinline", "volatile", "public", "external", "interface", "long", "short", "double", "fixed",
    "unsigned", "lowp", "mediump", "highp", "precision", "input", "output", "hvec2", "hvec3", "hvec4",
    "dvec2", "dvec3", "dvec4", "fvec2", "fvec3", "fvec4", "sampler2DRect", "sampler3DRect",
    "sampler2DRectShadow", "sizeof", "cast", "namespace", "using", "flat", "smooth", "superp",
};

// Cg type names of bodies that are no declaration types of the dialect.
struct PTypeSpelling {
    const char* cg;
    const char* glsl;
};
// mapTypeName looks here after findBasicType, so these spellings work inside copied function
// bodies and directives: float3x3 becomes mat3.
const PTypeSpelling BODY_TYPES[] = {
    {"float2x2", "mat2"}, {"float3x3", "mat3"}, {"half2x2", "mat2"}, {"half3x3", "mat3"}, {"half4x4", "mat4"},
    {"int2", "ivec2"},    {"int3", "ivec3"},    {"int4", "ivec4"},   {"bool2", "bvec2"},  {"bool3", "bvec3"},
    {"bool4", "bvec4"},
};

// Qualifiers of Cg that GLSL does not have: left out.
bool isDroppedQualifier(std::string_view name) {
    return name == "static" || name == "inline" || name == "extern";
}

// The types prelude writes its component-wise functions for; GLSL 1.20 has no generic functions,
// so each type needs an overload of its own.
const char* const GEN_TYPES[] = {"float", "vec2", "vec3", "vec4"};

// Defines the Cg functions that GLSL lacks or names differently, so that calls in the source can
// be copied unchanged. The flags add overloads whose types or functions need an extension; run
// must have enabled it in the same text.
std::string prelude(PStage stage, bool rectangles, bool levels) {
    std::string text =
        "vec4 mul(mat4 m, vec4 v) { return m * v; }\n"
        "vec4 mul(vec4 v, mat4 m) { return v * m; }\n"
        "mat4 mul(mat4 a, mat4 b) { return a * b; }\n"
        "vec3 mul(mat3 m, vec3 v) { return m * v; }\n"
        "vec3 mul(vec3 v, mat3 m) { return v * m; }\n"
        "mat3 mul(mat3 a, mat3 b) { return a * b; }\n";
    for (const char* type : GEN_TYPES) {
        const std::string t = type;
        text += t + " saturate(" + t + " x) { return clamp(x, 0.0, 1.0); }\n";
        text += t + " lerp(" + t + " a, " + t + " b, " + t + " s) { return mix(a, b, s); }\n";
        // For float the scalar-weight overload would have the same signature as the one just
        // written, which GLSL rejects as a second definition.
        if (t != "float") {
            text += t + " lerp(" + t + " a, " + t + " b, float s) { return mix(a, b, s); }\n";
        }
        text += t + " frac(" + t + " x) { return fract(x); }\n";
        text += t + " rsqrt(" + t + " x) { return inversesqrt(x); }\n";
        text += t + " atan2(" + t + " y, " + t + " x) { return atan(y, x); }\n";
        // Cg's fmod keeps the sign of x, whereas GLSL's mod follows y, so the quotient is cut
        // towards zero by hand. With x = -5 and y = 3, q is about -1.67, sign times floor(abs)
        // gives -1, and the result is -5 + 3 = -2; mod would give 1.
        text += t + " fmod(" + t + " x, " + t + " y) { " + t + " q = x / y; return x - y * (sign(q) * floor(abs(q))); }\n";
        // dFdx and dFdy exist in fragment shaders only, so a vertex program with these two in its
        // prelude would not compile.
        if (stage == STAGE_FRAGMENT) {
            text += t + " ddx(" + t + " x) { return dFdx(x); }\n";
            text += t + " ddy(" + t + " x) { return dFdy(x); }\n";
        }
    }
    text += "vec4 tex1D(sampler1D s, float t) { return texture1D(s, t); }\n"
            "vec4 tex2D(sampler2D s, vec2 t) { return texture2D(s, t); }\n"
            "vec4 tex2Dproj(sampler2D s, vec3 t) { return texture2DProj(s, t); }\n"
            "vec4 tex2Dproj(sampler2D s, vec4 t) { return texture2DProj(s, t); }\n"
            "vec4 tex3D(sampler3D s, vec3 t) { return texture3D(s, t); }\n"
            "vec4 texCUBE(samplerCube s, vec3 t) { return textureCube(s, t); }\n";
    if (rectangles) {
        text += "vec4 texRECT(sampler2DRect s, vec2 t) { return texture2DRect(s, t); }\n";
    }
    // The level of detail travels in the fourth component of the coordinate, as Cg passes it. In a
    // fragment shader texture2DLod needs the extension that run enables under the same flag.
    if (levels) {
        text += "vec4 tex2Dlod(sampler2D s, vec4 t) { return texture2DLod(s, t.xy, t.w); }\n";
    }
    return text;
}

// expression of `from` components as a value of `to` components: narrowed by a swizzle, widened with
// zeros and a last 1.
std::string convert(const std::string& expression, uint32_t from, uint32_t to) {
    if (from == to) {
        return expression;
    }
    if (to < from) {
        // From 4 to 3 components, gl_Vertex becomes (gl_Vertex).xyz. The parentheses let the
        // swizzle apply to the whole expression, not just to its last operand.
        return "(" + expression + ")." + std::string("xyzw").substr(0, to);
    }
    std::string widened = to == 1 ? std::string("float") : std::string("vec").append(std::to_string(to));
    widened += '(';
    widened += expression;
    // Only the fourth component is filled with 1, as for a point or an opaque colour. From 3 to 4,
    // gl_Normal becomes vec4(gl_Normal, 1.0); from 1 to 3, x becomes vec3(x, 0.0, 0.0).
    for (uint32_t k = from; k < to; k++) {
        widened += k == 3 ? ", 1.0" : ", 0.0";
    }
    return widened + ")";
}

// Holds the state of one translation. Its methods append to out in the order they are called, so
// the order of calls is the order of the GLSL text.
class Writer {
public:
    // Keeps references to the source, the GLSL string and the listing, so all three must outlive
    // the writer. run replaces whatever text the GLSL string held.
    Writer(const PSource& source, PStage stage, std::string* glsl, std::string* listing)
        : source(source), stage(stage), out(*glsl), listing(*listing) {}

    bool run(const char* const* args);

private:
    // Replaces the listing with one error line and returns false, so that a caller can stop with
    // "return fail(...)".
    bool fail(uint32_t line, const std::string& message) {
        listing = formatError(line, message);
        return false;
    }
    // Tells whether the source mentions a name anywhere, so that run asks for an extension only
    // when it is wanted.
    bool uses(const char* name) const;
    void writeDefines(const char* const* args);
    void writeToken(uint32_t index, const std::set<std::string_view>& renamed, bool first);
    void writeTokens(uint32_t first, uint32_t last, const std::set<std::string_view>& renamed);
    void writeDirective(std::string_view text);
    std::string declarationType(const PDeclaration& declaration) const;
    void writeStruct(const PStruct& record);
    void writeUniform(const PDeclaration& declaration);
    bool writeEntry(uint32_t first);
    bool writeMain();
    bool readInto(const std::string& target, uint32_t width, const std::string& semantic, uint32_t line);
    bool writeFrom(const std::string& value, uint32_t width, const std::string& semantic, uint32_t line);

    const PSource& source;
    PStage stage;
    // writeMain swaps this string's contents for a while, so the helpers add to whichever part is
    // being built at the moment.
    std::string& out;
    std::string& listing;
    // Views of the global uniforms' names. Uses of them in copied tokens get UNIFORM_PREFIX, the
    // same spelling writeUniform declares.
    std::set<std::string_view> globalUniforms;
    // Generic attributes that readInto has met. Being a set, it gives writeMain one declaration
    // per attribute even when two inputs share one, such as TANGENT and ATTR14.
    std::set<int32_t> attributes;
    // True when colour outputs go to gl_FragData. run sets it before writeMain, because bindOutput
    // needs it for each colour.
    bool fragData = false;
};

bool Writer::uses(const char* name) const {
    for (const PToken& token : source.tokens) {
        // A directive is a single token for its whole line, so a name inside a macro's body is
        // found only by searching the text. A longer word that contains the name counts too, which
        // at worst enables an extension nobody uses.
        if ((token.kind == TOKEN_IDENTIFIER && token.text == name) ||
            (token.kind == TOKEN_DIRECTIVE && token.text.find(name) != std::string_view::npos)) {
            return true;
        }
    }
    return false;
}

// "-DNAME" and "-DNAME=VALUE" as #define lines; "-profileopts" takes the word after it along. A name that
// is no identifier, or text that would end the line, is left out.
void Writer::writeDefines(const char* const* args) {
    for (uint32_t i = 0; args != nullptr && args[i] != nullptr; i++) {
        const std::string_view arg = args[i];
        if (arg == "-profileopts") {
            // The option's value is skipped here so that it is not read as an argument itself. The
            // test keeps the index from stepping past the null that ends the list.
            if (args[i + 1] != nullptr) {
                i++;
            }
            continue;
        }
        // A line break would end the #define early and a backslash could join it to the next line,
        // so either one drops the argument.
        if (arg.substr(0, 2) != "-D" || arg.find_first_of("\r\n\\") != std::string_view::npos) {
            continue;
        }
        const std::string_view definition = arg.substr(2);
        const size_t equals = definition.find('=');
        // Without '=' equals is npos, and substr then takes the whole definition as the name.
        const std::string_view name = definition.substr(0, equals);
        bool identifier = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
        for (char c : name) {
            identifier = identifier && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                        c == '_');
        }
        if (!identifier) {
            continue;
        }
        // "-DFOO" gives "#define FOO 1", "-DFOO=2" gives "#define FOO 2", and "-DFOO=" defines FOO
        // as empty.
        out += "#define " + std::string(name) + " " +
               (equals == std::string_view::npos ? std::string("1") : std::string(definition.substr(equals + 1))) +
               "\n";
    }
}

void Writer::writeDirective(std::string_view text) {
    // The words of the line as the source's other tokens: types and reserved words respelled.
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
            size_t end = i;
            while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') ||
                                         (text[end] >= 'A' && text[end] <= 'Z') ||
                                         (text[end] >= '0' && text[end] <= '9') || text[end] == '_')) {
                end++;
            }
            const std::string_view word = text.substr(i, end - i);
            // The word directly after '#' is the directive's own name and is kept as written.
            // Other words are respelled like tokens of a body, so that a macro expands to names
            // that fit the code around it.
            line += i > 0 && text[i - 1] == '#' ? std::string(word) : mapTypeName(word);
            i = end;
        } else if (c >= '0' && c <= '9') {
            // Letters that follow a digit belong to the number. Taking them along here keeps the
            // x1F of 0x1F from being looked up as a word.
            while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.' ||
                                       (text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))) {
                line += text[i++];
            }
        } else {
            line += c;
            i++;
        }
    }
    // GLSL wants a directive on a line of its own, and the text before it may not have ended with
    // a line break.
    out += "\n" + line + "\n";
}

// Writes one token with the white space that stood before it. renamed holds the uniform names to
// be prefixed; first drops the white space at the start of a range.
void Writer::writeToken(uint32_t index, const std::set<std::string_view>& renamed, bool first) {
    const PToken& token = source.tokens[index];
    if (!first) {
        if (token.newlinesBefore > 0) {
            // The source's indentation, in spaces (tabs count one each).
            out.append(std::min<uint32_t>(token.newlinesBefore, 2), '\n');
            out.append(std::min<uint32_t>(token.column, 80), ' ');
        } else if (token.spaceBefore) {
            out += ' ';
        }
    }
    // A name after '.' is a struct member or a swizzle. It must not be taken for a uniform or a
    // type: with a global uniform named color, IN.color has to stay IN.color, while a plain color
    // becomes vrdx_u_color.
    const bool member = index > 0 && source.tokens[index - 1].text == "." &&
                        source.tokens[index - 1].kind == TOKEN_PUNCTUATION;
    switch (token.kind) {
    case TOKEN_IDENTIFIER:
        if (member) {
            // writeStruct declares members through the same mapping, so a member named like a GLSL
            // reserved word is still found under its new name.
            out += mapIdentifier(token.text);
        } else if (isDroppedQualifier(token.text)) {
            // The space keeps the words on both sides apart.
            out += ' ';
        } else if (renamed.count(token.text) != 0) {
            // The match is by spelling, not by scope: a local of a copied function that has a
            // uniform's name is prefixed at its declaration and at its uses alike.
            out += UNIFORM_PREFIX + std::string(token.text);
        } else {
            out += mapTypeName(token.text);
        }
        break;
    case TOKEN_NUMBER: {
        // GLSL 1.20 has no suffixes: 1.0f and 0.5h lose theirs.
        std::string_view number = token.text;
        // In a hexadecimal number a final F is a digit, so 0x1F must keep it.
        const bool hex = number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
        if (!hex && !number.empty() &&
            (number.back() == 'f' || number.back() == 'F' || number.back() == 'h' || number.back() == 'H')) {
            number.remove_suffix(1);
        }
        out += number;
        break;
    }
    case TOKEN_DIRECTIVE:
        writeDirective(token.text);
        break;
    default:
        out += token.text;
        break;
    }
}

void Writer::writeTokens(uint32_t first, uint32_t last, const std::set<std::string_view>& renamed) {
    out += '\n';
    bool start = true;
    for (uint32_t i = first; i < last; i++) {
        // Semantics of helper functions are in this list; GLSL has no such syntax. Their white
        // space goes with them, and indices refer to source.tokens.
        if (std::find(source.skipped.begin(), source.skipped.end(), i) != source.skipped.end()) {
            continue;
        }
        writeToken(i, renamed, start);
        start = false;
    }
    out += '\n';
}

std::string Writer::declarationType(const PDeclaration& declaration) const {
    return mapTypeName(declaration.type);
}

// Writes the members without their semantics, which GLSL structs cannot carry. main reads the
// semantics from the PStruct when it fills or empties a struct.
void Writer::writeStruct(const PStruct& record) {
    out += "\nstruct " + mapIdentifier(record.name) + " {\n";
    for (const PDeclaration& member : record.members) {
        out += "    " + declarationType(member) + " " + mapIdentifier(member.name);
        if (member.arraySize != 0) {
            out += '[';
            out += std::to_string(member.arraySize);
            out += ']';
        }
        out += ";\n";
    }
    out += "};\n";
}

void Writer::writeUniform(const PDeclaration& declaration) {
    // The prefixed name is also the symbol that reflection gives the parameter, for example
    // vrdx_u_lights. The prefix keeps it apart from GLSL's reserved words, so mapIdentifier is not
    // needed.
    out += "uniform " + declarationType(declaration) + " " + UNIFORM_PREFIX + std::string(declaration.name);
    if (declaration.arraySize != 0) {
        out += std::string("[").append(std::to_string(declaration.arraySize)) + "]";
    }
    out += ";\n";
}

// Writes the entry as the function ENTRY_NAME. Its own name is not used, because an entry called
// main would collide with the main that writeMain adds.
bool Writer::writeEntry(uint32_t first) {
    // A copy, because the entry's uniform parameters are to be prefixed in its body only, not in
    // other functions that may use the same names for something else.
    std::set<std::string_view> renamed = globalUniforms;
    out += '\n';
    for (const PDeclaration& parameter : source.parameters) {
        // GLSL allows uniforms at global scope only, so these parameters leave the signature and
        // are declared just before the function.
        if (parameter.qualifier == PDeclaration::QUALIFIER_UNIFORM) {
            writeUniform(parameter);
            renamed.insert(parameter.name);
        }
    }
    out += (source.returnType == "void" ? std::string("void") : mapTypeName(source.returnType)) + " " +
           ENTRY_NAME + "(";
    bool separator = false;
    for (const PDeclaration& parameter : source.parameters) {
        if (parameter.qualifier == PDeclaration::QUALIFIER_UNIFORM) {
            // writeMain leaves out the same parameters when it builds the call; both loops must
            // keep the same order and the same test, or the arguments no longer fit.
            continue;
        }
        out += separator ? ", " : "";
        out += parameter.qualifier == PDeclaration::QUALIFIER_OUT     ? "out "
               : parameter.qualifier == PDeclaration::QUALIFIER_INOUT ? "inout "
                                                                      : "";
        out += declarationType(parameter) + " " + mapIdentifier(parameter.name);
        separator = true;
    }
    out += ")";
    (void)first;
    writeTokens(source.bodyFirst, source.bodyLast, renamed);
    return true;
}

// Appends the statement that loads one input. For a vertex program, a three-component target
// vrdx_p_IN.pos with POSITION gives "vrdx_p_IN.pos = (gl_Vertex).xyz;". Fails when the stage
// cannot read the semantic.
bool Writer::readInto(const std::string& target, uint32_t width, const std::string& semantic, uint32_t line) {
    PVaryingBinding binding;
    if (!bindInput(stage, semantic, &binding)) {
        return fail(line, "semantic " + semantic + " cannot be read by a " +
                              (stage == STAGE_VERTEX ? "vertex" : "fragment") + " program");
    }
    if (binding.attribute >= 0) {
        // Built-ins need no declaration, but a generic attribute does. writeMain adds it once the
        // whole body is known.
        attributes.insert(binding.attribute);
    }
    out += "    " + target + " = " + convert(binding.expression, binding.width, width) + ";\n";
    return true;
}

// The reverse of readInto: the value is fitted to the width of the output variable. Three
// components written to COLOR in a vertex program give gl_FrontColor = vec4(value, 1.0), and the
// built-in gets a value for each component.
bool Writer::writeFrom(const std::string& value, uint32_t width, const std::string& semantic, uint32_t line) {
    PVaryingBinding binding;
    if (!bindOutput(stage, semantic, fragData, &binding)) {
        return fail(line, "semantic " + semantic + " cannot be written by a " +
                              (stage == STAGE_VERTEX ? "vertex" : "fragment") + " program");
    }
    out += "    " + binding.expression + " = " + convert(value, width, binding.width) + ";\n";
    return true;
}

// Builds the body first and puts it after the attribute declarations, since these are known only
// when the inputs have been bound. On failure out is left with just part of the body, so the GLSL
// must not be used after false.
bool Writer::writeMain() {
    std::string body;
    std::string call;
    std::string saved;
    // readInto and writeFrom append to out. Emptying it here makes them collect the body, while
    // the text written so far waits in saved.
    out.swap(saved);
    // Inputs into locals, then the call, then the outputs.
    for (const PDeclaration& parameter : source.parameters) {
        if (parameter.qualifier == PDeclaration::QUALIFIER_UNIFORM) {
            continue;
        }
        const std::string local = "vrdx_p_" + std::string(parameter.name);
        call += (call.empty() ? "" : ", ") + local;
        // Every parameter that is not a uniform gets a local, outputs too, because GLSL needs a
        // variable to pass for an out or inout parameter.
        out += "    " + declarationType(parameter) + " " + local + ";\n";
        // An out parameter has no value before the call, so nothing is loaded; an inout one is
        // loaded here and written back after the call.
        if (parameter.qualifier == PDeclaration::QUALIFIER_OUT) {
            continue;
        }
        // A null record means the parameter is not a struct and takes its semantic from its own
        // declaration; a struct takes one from each member.
        const PStruct* record = source.findStruct(parameter.type);
        if (record == nullptr) {
            if (parameter.semantic.empty()) {
                return fail(parameter.line, "varying '" + std::string(parameter.name) + "' has no semantic");
            }
            if (!readInto(local, findBasicType(parameter.type)->width, parameter.semantic, parameter.line)) {
                return false;
            }
            continue;
        }
        for (const PDeclaration& member : record->members) {
            const PBasicType* basic = findBasicType(member.type);
            // The width test turns away samplers (0) and float4x4 (16), since one varying holds at
            // most four components. A nested struct is no basic type and fails the null test.
            if (basic == nullptr || basic->width < 1 || basic->width > 4 || member.semantic.empty()) {
                return fail(member.line, "member '" + std::string(member.name) + "' of a varying struct needs a "
                                         "float or half type and a semantic");
            }
            if (!readInto(local + "." + mapIdentifier(member.name), basic->width, member.semantic, member.line)) {
                return false;
            }
        }
    }
    const bool returns = source.returnType != "void";
    // A result is kept in vrdx_result, so that its members can be copied out one at a time without
    // calling the entry again.
    out += "    " + (returns ? mapTypeName(source.returnType) + " vrdx_result = " : std::string()) + ENTRY_NAME +
           "(" + call + ");\n";
    for (const PDeclaration& parameter : source.parameters) {
        if (parameter.qualifier != PDeclaration::QUALIFIER_OUT && parameter.qualifier != PDeclaration::QUALIFIER_INOUT) {
            continue;
        }
        const std::string local = "vrdx_p_" + std::string(parameter.name);
        const PStruct* record = source.findStruct(parameter.type);
        if (record == nullptr) {
            if (!writeFrom(local, findBasicType(parameter.type)->width, parameter.semantic, parameter.line)) {
                return false;
            }
            continue;
        }
        for (const PDeclaration& member : record->members) {
            const PBasicType* basic = findBasicType(member.type);
            if (basic == nullptr || basic->width < 1 || basic->width > 4 || member.semantic.empty()) {
                return fail(member.line, "member '" + std::string(member.name) + "' of a varying struct needs a "
                                         "float or half type and a semantic");
            }
            if (!writeFrom(local + "." + mapIdentifier(member.name), basic->width, member.semantic, member.line)) {
                return false;
            }
        }
    }
    if (returns) {
        const PStruct* record = source.findStruct(source.returnType);
        // The result has no declaration with a line of its own, so errors about its type or
        // semantic point at the brace that opens the body.
        const uint32_t line = source.tokens[source.bodyFirst].line;
        if (record == nullptr) {
            const PBasicType* basic = findBasicType(source.returnType);
            if (source.returnSemantic.empty() || basic->width < 1 || basic->width > 4) {
                return fail(line, "the entry's result needs a float or half type and a semantic");
            }
            if (!writeFrom("vrdx_result", basic->width, source.returnSemantic, line)) {
                return false;
            }
        } else {
            for (const PDeclaration& member : record->members) {
                const PBasicType* basic = findBasicType(member.type);
                if (basic == nullptr || basic->width < 1 || basic->width > 4 || member.semantic.empty()) {
                    return fail(member.line, "member '" + std::string(member.name) +
                                                 "' of the result needs a float or half type and a semantic");
                }
                if (!writeFrom("vrdx_result." + mapIdentifier(member.name), basic->width, member.semantic,
                               member.line)) {
                    return false;
                }
            }
        }
    }
    // Brings the earlier text back into out and leaves the finished body in saved.
    out.swap(saved);
    body = saved;
    // The number in the name is the attribute's index; cgGLLoadProgram gives "vrdx_attrN" location
    // N. They are declared vec4 whatever the source's type, and convert narrows them in the body.
    for (int32_t attribute : attributes) {
        out += std::string("attribute vec4 vrdx_attr").append(std::to_string(attribute)) + ";\n";
    }
    out += "\nvoid main()\n{\n" + body + "}\n";
    return true;
}

// Writes the whole text. The order is bound by GLSL: #version comes first, #extension lines
// precede any code, and functions are defined before they are called.
bool Writer::run(const char* const* args) {
    fragData = stage == STAGE_FRAGMENT && writesFragData(source);
    // Collected before any item is written, so that copied tokens are prefixed the same way
    // wherever the uniform's declaration stands.
    for (const PDeclaration& uniform : source.uniforms) {
        globalUniforms.insert(uniform.name);
    }
    // The sampler type needs the extension even when no texRECT call is made, as the type itself
    // comes with it.
    const bool rectangles = uses("samplerRECT") || uses("texRECT");
    const bool levels = uses("tex2Dlod");
    out = "#version 120\n";
    if (rectangles) {
        out += "#extension GL_ARB_texture_rectangle : enable\n";
    }
    if (levels) {
        out += "#extension GL_ARB_shader_texture_lod : enable\n";
    }
    writeDefines(args);
    out += prelude(stage, rectangles, levels);
    for (const PItem& item : source.items) {
        switch (item.kind) {
        case PItem::ITEM_DIRECTIVE:
            writeDirective(source.tokens[item.first].text);
            break;
        case PItem::ITEM_STRUCT:
            writeStruct(source.structs[item.index]);
            break;
        case PItem::ITEM_UNIFORM:
            writeUniform(source.uniforms[item.index]);
            break;
        case PItem::ITEM_TOKENS:
            writeTokens(item.first, item.last, globalUniforms);
            break;
        case PItem::ITEM_ENTRY:
            if (!writeEntry(item.first)) {
                return false;
            }
            break;
        }
    }
    // Last, because main calls the entry and uses the structs, which the items have declared by
    // now.
    return writeMain();
}

} // namespace

// The comparison is exact and case-sensitive: a variable named input becomes vrdx_r_input, while
// Input stays as it is.
std::string mapIdentifier(std::string_view name) {
    for (const char* reserved : GLSL_RESERVED) {
        if (name == reserved) {
            return RESERVED_PREFIX + std::string(name);
        }
    }
    return std::string(name);
}

// Tries the basic types, then BODY_TYPES, then mapIdentifier. writeToken sends ordinary names
// through here as well, so a name that is no type must come out just as mapIdentifier spells it.
std::string mapTypeName(std::string_view name) {
    const PBasicType* basic = findBasicType(name);
    if (basic != nullptr) {
        return basic->glsl;
    }
    for (const PTypeSpelling& spelling : BODY_TYPES) {
        if (name == spelling.cg) {
            return spelling.glsl;
        }
    }
    return mapIdentifier(name);
}

bool writesFragData(const PSource& source) {
    // COLOR and COLOR0 both split to index 0 and do not count; COLOR1 does.
    auto above = [](const std::string& semantic) {
        uint32_t index = 0;
        bool numbered = false;
        return splitSemantic(semantic, &index, &numbered) == "COLOR" && index > 0;
    };
    // Looks at every place an output can be declared: the result's semantic, the members of a
    // result struct, and out and inout parameters with their members. A GLSL fragment shader may
    // not write both gl_FragColor and gl_FragData, so a single higher colour moves COLOR0 to
    // gl_FragData[0] as well.
    bool found = above(source.returnSemantic);
    const PStruct* result = source.findStruct(source.returnType);
    for (size_t i = 0; result != nullptr && i < result->members.size(); i++) {
        found = found || above(result->members[i].semantic);
    }
    for (const PDeclaration& parameter : source.parameters) {
        if (parameter.qualifier != PDeclaration::QUALIFIER_OUT && parameter.qualifier != PDeclaration::QUALIFIER_INOUT) {
            continue;
        }
        found = found || above(parameter.semantic);
        const PStruct* record = source.findStruct(parameter.type);
        for (size_t i = 0; record != nullptr && i < record->members.size(); i++) {
            found = found || above(record->members[i].semantic);
        }
    }
    return found;
}

// Fills a local binding and copies it out only on success, so *binding keeps its old value when
// the semantic is refused. binding may be null when just the answer is wanted.
bool bindInput(PStage stage, const std::string& semantic, PVaryingBinding* binding) {
    uint32_t index = 0;
    bool numbered = false;
    const std::string_view base = splitSemantic(semantic, &index, &numbered);
    PVaryingBinding found;
    auto builtIn = [&](const std::string& expression, uint32_t width, CGresource resource, uint32_t at) {
        found.expression = expression;
        found.width = width;
        found.resource = resource;
        found.index = at;
        return true;
    };
    // The numbers given to this are the locations cgGLLoadProgram assigns, so the two must change
    // together. A semantic and its ATTRn form name the same input: TANGENT and ATTR14 both give
    // vrdx_attr14.
    auto generic = [&](uint32_t attribute) {
        found.expression = std::string("vrdx_attr").append(std::to_string(attribute));
        found.width = 4;
        found.resource = CG_ATTR0 + (CGresource)attribute;
        found.index = attribute;
        found.attribute = (int32_t)attribute;
        return true;
    };
    bool ok = false;
    if (stage == STAGE_VERTEX) {
        if (base == "POSITION" && index == 0) {
            ok = builtIn("gl_Vertex", 4, CG_POSITION0, 0);
        } else if (base == "NORMAL" && index == 0) {
            ok = builtIn("gl_Normal", 3, CG_NORMAL0, 0);
        } else if ((base == "COLOR" && index == 0) || (base == "DIFFUSE" && !numbered)) {
            ok = builtIn("gl_Color", 4, CG_COLOR0, 0);
        } else if ((base == "COLOR" && index == 1) || (base == "SPECULAR" && !numbered)) {
            ok = builtIn("gl_SecondaryColor", 4, CG_COLOR0 + 1, 1);
        } else if (base == "TEXCOORD" && index < MAX_TEXCOORDS) {
            ok = builtIn(std::string("gl_MultiTexCoord").append(std::to_string(index)), 4,
                         CG_TEXCOORD0 + (CGresource)index, index);
        } else if (base == "FOGCOORD" && !numbered) {
            ok = builtIn("gl_FogCoord", 1, CG_FOGCOORD, 0);
        } else if (base == "BLENDWEIGHT" && index == 0) {
            ok = generic(1);
        } else if (base == "PSIZE" && index == 0) {
            ok = generic(6);
        } else if (base == "BLENDINDICES" && index == 0) {
            ok = generic(7);
        } else if (base == "TANGENT" && index == 0) {
            ok = generic(14);
        } else if (base == "BINORMAL" && index == 0) {
            ok = generic(15);
        } else if (base == "ATTR" && numbered && index < MAX_ATTRIBUTES) {
            ok = generic(index);
        }
    } else {
        // Fragment inputs read what bindOutput writes in the vertex stage: GLSL passes
        // gl_FrontColor on as gl_Color for front faces, and gl_TexCoord[n] has the same name on
        // both sides.
        if ((base == "COLOR" && index == 0) || (base == "DIFFUSE" && !numbered)) {
            ok = builtIn("gl_Color", 4, CG_COLOR0, 0);
        } else if ((base == "COLOR" && index == 1) || (base == "SPECULAR" && !numbered)) {
            ok = builtIn("gl_SecondaryColor", 4, CG_COLOR0 + 1, 1);
        } else if (base == "TEXCOORD" && index < MAX_TEXCOORDS) {
            ok = builtIn(std::string("gl_TexCoord[").append(std::to_string(index)) + "]", 4,
                         CG_TEXCOORD0 + (CGresource)index, index);
        } else if ((base == "WPOS" || base == "POSITION") && index == 0) {
            ok = builtIn("gl_FragCoord", 4, CG_WPOS, 0);
        } else if ((base == "FOG" || base == "FOGCOORD") && index == 0) {
            ok = builtIn("gl_FogFragCoord", 1, CG_FOG0, 0);
        } else if (base == "FACE" && !numbered) {
            // GLSL offers a bool here, while a Cg program expects a number whose sign tells the
            // side: 1 for front, -1 for back.
            ok = builtIn("(gl_FrontFacing ? 1.0 : -1.0)", 1, CG_FACE, 0);
        }
    }
    if (ok && binding != nullptr) {
        *binding = found;
    }
    return ok;
}

// fragData must come from writesFragData for the whole program, as one colour alone cannot tell
// which variable the others use. As in bindInput, *binding is set on success only and may be null.
bool bindOutput(PStage stage, const std::string& semantic, bool fragData, PVaryingBinding* binding) {
    uint32_t index = 0;
    bool numbered = false;
    const std::string_view base = splitSemantic(semantic, &index, &numbered);
    PVaryingBinding found;
    bool ok = true;
    if (stage == STAGE_VERTEX) {
        if ((base == "POSITION" || base == "HPOS") && index == 0) {
            found = {"gl_Position", 4, CG_POSITION0, 0, -1};
        } else if ((base == "COLOR" && index == 0) || (base == "DIFFUSE" && !numbered)) {
            found = {"gl_FrontColor", 4, CG_COLOR0, 0, -1};
        } else if ((base == "COLOR" && index == 1) || (base == "SPECULAR" && !numbered)) {
            found = {"gl_FrontSecondaryColor", 4, CG_COLOR0 + 1, 1, -1};
        } else if (base == "TEXCOORD" && index < MAX_TEXCOORDS) {
            found = {std::string("gl_TexCoord[").append(std::to_string(index)) + "]", 4,
                     CG_TEXCOORD0 + (CGresource)index, index, -1};
        } else if (base == "PSIZE" && index == 0) {
            found = {"gl_PointSize", 1, CG_PSIZE, 0, -1};
        } else if ((base == "FOG" || base == "FOGC" || base == "FOGCOORD") && index == 0) {
            found = {"gl_FogFragCoord", 1, CG_FOG0, 0, -1};
        } else {
            ok = false;
        }
    } else {
        if (base == "COLOR" && index < 4) {
            found = {fragData ? std::string("gl_FragData[").append(std::to_string(index)) + "]"
                              : std::string("gl_FragColor"),
                     4,
                     CG_COLOR0 + (CGresource)index, index, -1};
            // With gl_FragColor there is one colour target, so without fragData COLOR1 to COLOR3
            // are refused and do not overwrite COLOR0.
            ok = fragData || index == 0;
        } else if (base == "DEPTH" && index == 0) {
            found = {"gl_FragDepth", 1, CG_DEPTH, 0, -1};
        } else {
            ok = false;
        }
    }
    if (ok && binding != nullptr) {
        *binding = found;
    }
    return ok;
}

bool writeGLSL(const PSource& source, PStage stage, const char* const* args, std::string* glsl,
               std::string* listing) {
    Writer writer(source, stage, glsl, listing);
    return writer.run(args);
}

// The && chain stops at the first step that fails and leaves its message in the listing; compiled
// may then be partly filled. PSource keeps views of the source text, so text must stay alive
// during the call, but PCompiled owns its strings and can outlive it.
bool compile(std::string_view text, std::string_view entry, PStage stage, const char* const* args,
             PCompiled* compiled, std::string* listing) {
    PSource source;
    return parse(text, entry, &source, listing) && reflect(source, stage, &compiled->parameters, listing) &&
           writeGLSL(source, stage, args, &compiled->glsl, listing);
}

} // namespace VRDX::CgLite

/*
 * Turns Cg shader text into a PSource: the token list, records of structs, uniforms and entry
 * parameters, and a list of items that name half-open token ranges. parse() resets the source,
 * tokenizes the text and starts a Parser, whose run() picks a method by the first token of each
 * top-level declaration. The parse methods share one cursor, position, and on success leave it
 * where the next step has to read. Function bodies are not parsed: their brackets are matched and
 * their token ranges kept. A failure writes the listing and travels up through the callers as
 * false.
 */
#include "platform/cg/PCgLite.h"

namespace VRDX::CgLite {

namespace {

// The last column, the width, also sorts the types for the reflector: 0 marks a sampler, 1 to 4
// may be a varying, and 16, the matrix, may not. Structs and arrays have no row, so looking up
// CG_STRUCT or CG_ARRAY gives null.
const PBasicType BASIC_TYPES[] = {
    {"float", "float", CG_FLOAT, 1},         {"float2", "vec2", CG_FLOAT2, 2},
    {"float3", "vec3", CG_FLOAT3, 3},        {"float4", "vec4", CG_FLOAT4, 4},
    {"half", "float", CG_HALF, 1},           {"half2", "vec2", CG_HALF2, 2},
    {"half3", "vec3", CG_HALF3, 3},          {"half4", "vec4", CG_HALF4, 4},
    {"float4x4", "mat4", CG_FLOAT4x4, 16},   {"sampler1D", "sampler1D", CG_SAMPLER1D, 0},
    {"sampler2D", "sampler2D", CG_SAMPLER2D, 0}, {"sampler3D", "sampler3D", CG_SAMPLER3D, 0},
    {"samplerRECT", "sampler2DRect", CG_SAMPLERRECT, 0}, {"samplerCUBE", "samplerCube", CG_SAMPLERCUBE, 0},
};

// Walks the tokens of one parse; every failure records the first listing line.
class Parser {
public:
    // Both source and tokens are references into the caller's PSource, so that object must outlive
    // the parser and its token list must not be replaced during the run.
    Parser(PSource* source, std::string_view entry, std::string* listing)
        : source(*source), tokens(source->tokens), entry(entry), listing(*listing) {}

    bool run();

private:
    // An index past the end gives the last token, which lets callers look at position + 1 without
    // a check. The list must hold at least one token.
    const PToken& at(uint32_t i) const { return tokens[i < tokens.size() ? i : tokens.size() - 1]; }
    const PToken& current() const { return at(position); }
    // Compares the text and not the kind, except that TOKEN_END never matches. A loop waiting for
    // a bracket thus reaches its error branch at the end of the input.
    bool is(const char* text) const { return current().kind != TOKEN_END && current().text == text; }
    bool isIdentifier() const { return current().kind == TOKEN_IDENTIFIER; }
    // The result is false so that callers can report and leave in one statement; as they stop at
    // once, no later message replaces this one.
    bool fail(uint32_t line, const std::string& message) {
        listing = formatError(line, message);
        return false;
    }
    bool fail(const std::string& message) { return fail(current().line, message); }
    // The cursor moves only on a match, so the error carries the line of the token found instead.
    bool expect(const char* text) {
        if (!is(text)) {
            return fail(std::string("'") + text + "' expected");
        }
        position++;
        return true;
    }
    // A struct counts only once parseStruct has stored it. A type must therefore be declared
    // before it is used, and a struct cannot contain itself, which keeps the reflector's expansion
    // of nested structs finite.
    bool isKnownType(std::string_view name) const {
        return findBasicType(name) != nullptr || source.findStruct(name) != nullptr;
    }

    bool parseStruct();
    bool parseUniforms(uint32_t itemFirst, bool qualified);
    bool parseDeclarator(PDeclaration* declaration, bool allowArray);
    bool parseSemantic(PDeclaration* declaration);
    bool parseOther();
    bool parseFunction(uint32_t first, std::string_view name);
    bool parseEntryParameters(uint32_t open, uint32_t close);
    bool findClose(uint32_t open, uint32_t* close); // the bracket matching tokens[open]

    PSource& source;
    const std::vector<PToken>& tokens;
    std::string_view entry;
    std::string& listing;
    uint32_t position = 0;
};

// substr shortens its count to the length of the name, so a name such as "gl" is compared whole
// and does not match.
bool isReservedIdentifier(std::string_view name) {
    return name.substr(0, 5) == "vrdx_" || name.substr(0, 3) == "gl_";
}

} // namespace

const PBasicType* findBasicType(std::string_view name) {
    for (const PBasicType& type : BASIC_TYPES) {
        if (name == type.name) {
            return &type;
        }
    }
    return nullptr;
}

// Gives null for the codes of arrays and structs, which the texture unit assignment uses to pass
// over them.
const PBasicType* findBasicTypeByCode(CGtype code) {
    for (const PBasicType& type : BASIC_TYPES) {
        if (type.type == code) {
            return &type;
        }
    }
    return nullptr;
}

// The pointer refers into structs, so do not keep it while parsing can still add records.
const PStruct* PSource::findStruct(std::string_view name) const {
    for (const PStruct& record : structs) {
        if (record.name == name) {
            return &record;
        }
    }
    return nullptr;
}

// Expects tokens[open] to be an opening bracket and leaves position alone. The stack holds the
// closer each open bracket waits for: in "( [ )" it holds ')' and ']', so the ')' differs from the
// top and fails.
bool Parser::findClose(uint32_t open, uint32_t* close) {
    // One counter per bracket kind is not enough to reject "( ]": a small stack of the open kinds.
    std::vector<char> open_kinds;
    for (uint32_t i = open; i < tokens.size(); i++) {
        const PToken& token = tokens[i];
        if (token.kind != TOKEN_PUNCTUATION || token.text.size() != 1) {
            continue;
        }
        const char c = token.text[0];
        if (c == '(' || c == '[' || c == '{') {
            open_kinds.push_back(c == '(' ? ')' : c == '[' ? ']' : '}');
        } else if (c == ')' || c == ']' || c == '}') {
            if (open_kinds.empty() || open_kinds.back() != c) {
                return fail(token.line, std::string("unbalanced '") + c + "'");
            }
            open_kinds.pop_back();
            // An empty stack means the bracket at open itself has just been closed, not one nested
            // in it.
            if (open_kinds.empty()) {
                *close = i;
                return true;
            }
        }
    }
    // The line reported is that of the opening bracket, since the end of the input would say
    // little about which one was left open.
    std::string message = "'";
    message += at(open).text;
    message += "' not closed";
    return fail(at(open).line, message);
}

bool Parser::parseSemantic(PDeclaration* declaration) {
    // A semantic is optional here; where one is required, the reflector checks for it later.
    if (!is(":")) {
        return true;
    }
    position++;
    if (!isIdentifier()) {
        return fail("semantic expected after ':'");
    }
    // An identifier followed by '(' after the colon, as in ": register(c0)", is a binding and not
    // a semantic.
    if (at(position + 1).text == "(") {
        return fail("register bindings are not supported");
    }
    // Both spellings are kept: the text as written is reported with the parameter, the upper-case
    // form is used to match the semantic.
    declaration->semanticText = current().text;
    declaration->semantic = toUpper(current().text);
    position++;
    return true;
}

// name [ "[" size "]" ] [ ":" SEMANTIC ]
bool Parser::parseDeclarator(PDeclaration* declaration, bool allowArray) {
    if (!isIdentifier()) {
        return fail("name expected");
    }
    if (isReservedIdentifier(current().text)) {
        return fail("the names starting with vrdx_ or gl_ are reserved");
    }
    declaration->name = current().text;
    // The line is stored because the reflector reports errors long after the cursor has moved on.
    declaration->line = current().line;
    position++;
    if (is("[")) {
        if (!allowArray) {
            return fail("arrays are not supported here");
        }
        position++;
        uint32_t size = 0;
        const std::string_view digits = current().text;
        bool valid = current().kind == TOKEN_NUMBER && !digits.empty();
        for (char c : digits) {
            // The size is tested before each further digit, and valid never turns true again, so a
            // long number that wraps around in size is still refused. "12" gives 1, then 12;
            // "0x10" and "4.0" fail on the character that is not a digit.
            valid = valid && c >= '0' && c <= '9' && size <= MAX_ARRAY_SIZE;
            size = size * 10 + (uint32_t)(c - '0');
        }
        if (!valid || size == 0 || size > MAX_ARRAY_SIZE) {
            return fail(std::string("array size from 1 to ").append(std::to_string(MAX_ARRAY_SIZE)) + " expected");
        }
        declaration->arraySize = size;
        position++;
        if (!expect("]")) {
            return false;
        }
    }
    return parseSemantic(declaration);
}

// struct Name { type name [: SEMANTIC], ... ; ... } ;
bool Parser::parseStruct() {
    // The item's range starts at the struct keyword and ends after the closing ';'.
    const uint32_t first = position;
    position++;
    if (!isIdentifier() || isKnownType(current().text) || isReservedIdentifier(current().text)) {
        return fail("new struct name expected");
    }
    PStruct record;
    record.name = current().text;
    position++;
    if (!expect("{")) {
        return false;
    }
    // The end of the input also leaves this loop, because TOKEN_END is not an identifier and so
    // fails as a missing member type.
    while (!is("}")) {
        PDeclaration member;
        if (!isIdentifier() || !isKnownType(current().text)) {
            return fail("member type expected");
        }
        member.type = current().text;
        position++;
        for (;;) {
            if (!parseDeclarator(&member, true)) {
                return false;
            }
            for (const PDeclaration& other : record.members) {
                if (other.name == member.name) {
                    return fail("member '" + std::string(member.name) + "' declared twice");
                }
            }
            record.members.push_back(member);
            if (!is(",")) {
                break;
            }
            position++;
            // The type is shared by the whole comma list, but the semantic and the array size
            // belong to one name. Without the reset, b in "float2 a : TEXCOORD0, b;" would inherit
            // TEXCOORD0.
            member.semantic.clear();
            member.semanticText = {};
            member.arraySize = 0;
        }
        if (!expect(";")) {
            return false;
        }
    }
    position++;
    if (record.members.empty()) {
        return fail("struct without members");
    }
    if (!expect(";")) {
        return false;
    }
    // Stored only when complete, so the item can refer to it by its index and the members could
    // not name it as a type.
    source.structs.push_back(record);
    source.items.push_back({PItem::ITEM_STRUCT, (uint32_t)source.structs.size() - 1, first, position});
    return true;
}

// [uniform] type name [size] [: SEMANTIC], ... ;   (the type is the current token)
bool Parser::parseUniforms(uint32_t itemFirst, bool qualified) {
    // One declaration object serves the whole comma list, keeping its type and qualifier from name
    // to name.
    PDeclaration declaration;
    declaration.qualifier = PDeclaration::QUALIFIER_UNIFORM;
    if (!isIdentifier() || !isKnownType(current().text)) {
        return fail("uniform type expected");
    }
    declaration.type = current().text;
    position++;
    for (;;) {
        if (!parseDeclarator(&declaration, true)) {
            return false;
        }
        if (is("=")) {
            return fail("uniform initialisers are not supported");
        }
        source.uniforms.push_back(declaration);
        // Each name gets its own item, and all of them start at itemFirst, so the ranges overlap.
        // With "uniform float a, b;" at token 0, a has the range 0 to 3 and b the range 0 to 5,
        // ends excluded; the ';' is in neither.
        source.items.push_back({PItem::ITEM_UNIFORM, (uint32_t)source.uniforms.size() - 1, itemFirst, position});
        if (!is(",")) {
            break;
        }
        position++;
        declaration.semantic.clear();
        declaration.semanticText = {};
        declaration.arraySize = 0;
    }
    (void)qualified;
    return expect(";");
}

bool Parser::parseEntryParameters(uint32_t open, uint32_t close) {
    position = open + 1;
    // "(void)" is an empty list, but only when void is the sole token between the parentheses.
    if (position + 1 == close && is("void")) {
        position = close;
        return true;
    }
    while (position < close) {
        PDeclaration parameter;
        bool qualified = false;
        // Qualifiers may come in a row; of out, inout and uniform the last one wins, while in and
        // const leave the qualifier unchanged.
        while (isIdentifier() && (is("in") || is("out") || is("inout") || is("uniform") || is("const"))) {
            if (is("out")) {
                parameter.qualifier = PDeclaration::QUALIFIER_OUT;
                qualified = true;
            } else if (is("inout")) {
                parameter.qualifier = PDeclaration::QUALIFIER_INOUT;
                qualified = true;
            } else if (is("uniform")) {
                parameter.qualifier = PDeclaration::QUALIFIER_UNIFORM;
                qualified = true;
            } else if (is("in")) {
                qualified = true;
            }
            position++;
        }
        (void)qualified;
        if (!isIdentifier() || !isKnownType(current().text)) {
            return fail("parameter type expected");
        }
        parameter.type = current().text;
        position++;
        // Only a uniform parameter may be an array; a varying one stops here, so the reflector
        // need not test the array size of a varying parameter itself.
        if (!parseDeclarator(&parameter, parameter.qualifier == PDeclaration::QUALIFIER_UNIFORM)) {
            return false;
        }
        for (const PDeclaration& other : source.parameters) {
            if (other.name == parameter.name) {
                return fail("parameter '" + std::string(parameter.name) + "' declared twice");
            }
        }
        source.parameters.push_back(parameter);
        if (position < close && !expect(",")) {
            return false;
        }
        // The loop would end quietly after "float2 a," because the comma has brought the cursor to
        // the closing parenthesis, so the trailing comma is caught here.
        if (position == close && at(position - 1).text == ",") {
            return fail("parameter expected after ','");
        }
    }
    if (position != close) {
        return fail("')' expected");
    }
    return true;
}

// type name ( parameters ) [: SEMANTIC] { body }   or the same ending in ';' (a prototype).
bool Parser::parseFunction(uint32_t first, std::string_view name) {
    // The cursor stands on the '(' of the parameter list. The closing bracket is found first,
    // because a helper's list is only scanned while the entry's list is parsed in full later.
    const uint32_t open = position;
    uint32_t close = 0;
    if (!findClose(open, &close)) {
        return false;
    }
    const bool isEntry = name == entry;
    // Semantics inside a helper's parameter list are dropped: a ':' with its identifier at depth 1.
    std::vector<uint32_t> skipped;
    int32_t depth = 0;
    for (uint32_t i = open; i < close; i++) {
        const std::string_view text = tokens[i].text;
        if (tokens[i].kind == TOKEN_PUNCTUATION) {
            depth += text == "(" || text == "[" ? 1 : text == ")" || text == "]" ? -1 : 0;
        }
        // For "float f(float2 uv : TEXCOORD0) : COLOR" starting at token 0, this records tokens 5
        // and 6, and the return semantic below adds 8 and 9. Reading i + 1 stays in range because
        // i is below close.
        if (depth == 1 && text == ":" && tokens[i].kind == TOKEN_PUNCTUATION &&
            tokens[i + 1].kind == TOKEN_IDENTIFIER) {
            skipped.push_back(i);
            skipped.push_back(i + 1);
        }
    }
    position = close + 1;
    std::string returnSemantic;
    if (is(":")) {
        position++;
        if (!isIdentifier()) {
            return fail("semantic expected after ':'");
        }
        returnSemantic = toUpper(current().text);
        skipped.push_back(position - 1);
        skipped.push_back(position);
        position++;
    }
    // A prototype of the entry leaves no item; one of a helper is kept as plain tokens.
    if (is(";")) {
        position++;
        if (!isEntry) {
            source.skipped.insert(source.skipped.end(), skipped.begin(), skipped.end());
            source.items.push_back({PItem::ITEM_TOKENS, 0, first, position});
        }
        return true;
    }
    if (!is("{")) {
        return fail("function body expected");
    }
    uint32_t bodyClose = 0;
    if (!findClose(position, &bodyClose)) {
        return false;
    }
    // Bodies are stored as pairs of first token and end, for helpers and the entry alike; the
    // reflector walks them two by two to see which global uniforms are used.
    source.bodies.push_back(position);
    source.bodies.push_back(bodyClose + 1);
    if (!isEntry) {
        source.skipped.insert(source.skipped.end(), skipped.begin(), skipped.end());
        position = bodyClose + 1;
        source.items.push_back({PItem::ITEM_TOKENS, 0, first, position});
        return true;
    }
    if (source.found) {
        return fail("entry '" + std::string(entry) + "' defined twice");
    }
    source.found = true;
    source.entryName = name;
    source.returnSemantic = returnSemantic;
    // The body range must be taken before parseEntryParameters, which moves the cursor back into
    // the parameter list; afterwards the cursor is set past the body again.
    source.bodyFirst = position;
    source.bodyLast = bodyClose + 1;
    if (!parseEntryParameters(open, close)) {
        return false;
    }
    position = bodyClose + 1;
    source.items.push_back({PItem::ITEM_ENTRY, 0, first, position});
    return true;
}

// A function, or a global variable: with static or const a constant of the program, without them a
// uniform.
bool Parser::parseOther() {
    const uint32_t first = position;
    bool constant = false;
    while (is("static") || is("const") || is("inline") || is("extern")) {
        // Only static and const make a constant; a variable with just extern or inline still
        // becomes a uniform.
        constant = constant || is("static") || is("const");
        position++;
    }
    if (!isIdentifier()) {
        return fail("declaration expected");
    }
    const uint32_t typeToken = position;
    position++;
    if (!isIdentifier()) {
        return fail("name expected");
    }
    const std::string_view name = current().text;
    // A '(' right after the name tells a function from a variable.
    if (at(position + 1).text == "(" && at(position + 1).kind == TOKEN_PUNCTUATION) {
        if (name == entry) {
            if (tokens[typeToken].text != "void" && !isKnownType(tokens[typeToken].text)) {
                return fail("return type of the entry expected");
            }
            source.returnType = tokens[typeToken].text;
        }
        position++;
        return parseFunction(first, name);
    }
    if (!constant) {
        // parseUniforms expects the cursor on the type, so it steps back from the name; first
        // still covers the leading qualifiers.
        position = typeToken;
        return parseUniforms(first, false);
    }
    // A constant: to the ';' at depth 0.
    int32_t depth = 0;
    for (uint32_t i = position; i < tokens.size(); i++) {
        const PToken& token = tokens[i];
        if (token.kind == TOKEN_END) {
            break;
        }
        if (token.kind == TOKEN_PUNCTUATION) {
            const std::string_view text = token.text;
            depth += text == "(" || text == "[" || text == "{" ? 1 : text == ")" || text == "]" || text == "}" ? -1 : 0;
            if (depth < 0) {
                return fail(token.line, "unbalanced '" + std::string(text) + "'");
            }
            // Brackets hold the depth above 0, so only a ';' outside them ends the declaration: in
            // "static const float k[2] = {1, 2};" the depth returns to 0 after ']' and again after
            // '}'.
            if (depth == 0 && text == ";") {
                position = i + 1;
                source.items.push_back({PItem::ITEM_TOKENS, 0, first, position});
                return true;
            }
        }
    }
    return fail("';' expected");
}

bool Parser::run() {
    // The loop ends only at TOKEN_END, so the token list has to finish with one. Every branch
    // either moves the cursor forward or fails.
    while (current().kind != TOKEN_END) {
        bool parsed = true;
        if (current().kind == TOKEN_DIRECTIVE) {
            // A directive is a single token, hence a range of length one.
            source.items.push_back({PItem::ITEM_DIRECTIVE, 0, position, position + 1});
            position++;
        } else if (is(";")) {
            position++;
        } else if (is("struct")) {
            parsed = parseStruct();
        } else if (is("uniform")) {
            const uint32_t first = position;
            position++;
            parsed = parseUniforms(first, true);
        } else {
            parsed = parseOther();
        }
        if (!parsed) {
            return false;
        }
    }
    // Checked last, as the entry may stand anywhere in the text; a prototype alone does not set
    // found.
    if (!source.found) {
        return fail("entry '" + std::string(entry) + "' not found");
    }
    return true;
}

// On failure the source may be partly filled, so use it only when the result is true.
bool parse(std::string_view text, std::string_view entry, PSource* source, std::string* listing) {
    *source = PSource();
    if (!tokenize(text, &source->tokens, listing)) {
        return false;
    }
    Parser parser(source, entry, listing);
    return parser.run();
}

} // namespace VRDX::CgLite

/*
 * Turns a parsed PSource into the flat list of parameters a program exposes, with structs and
 * arrays expanded into trees linked by index. Reflector::run() first refuses duplicate names, then
 * adds the entry's parameters, then the global uniforms, and assigns texture units once all of
 * them are laid out. Uniforms go through addUniform, while varyings go through addVarying, which
 * binds each leaf to a resource by its semantic. Whether a parameter is referenced is judged from
 * the identifiers in the function bodies. A failure writes the listing and may leave the list
 * partly filled.
 */
#include <set>

#include "platform/cg/PCgLite.h"

namespace VRDX::CgLite {

namespace {

// The text in what brings its own leading space: 8 and " samplers" give "more than 8 samplers".
std::string tooMany(uint32_t most, const char* what) {
    std::string message = "more than ";
    message += std::to_string(most);
    message += what;
    return message;
}

std::string declaredTwice(std::string_view name) {
    std::string message = "'";
    message += name;
    message += "' declared twice";
    return message;
}

// Which names the function bodies use: a name alone ("uv", "uv.x"), a name followed by '.' and a member
// ("IN.uv"), and a name used whole (not followed by '.').
struct PUses {
    // The views point at the token text, so these sets must not outlive the source.
    std::set<std::string_view> names;
    std::set<std::string_view> wholeNames;
    std::set<std::string> members;

    // Adds to what is already there, so several bodies can be gathered in one object. There is no
    // notion of scope: a local variable with the same name counts as a use, so the result can
    // claim too much.
    void collect(const std::vector<PToken>& tokens, uint32_t first, uint32_t last) {
        for (uint32_t i = first; i < last && i < tokens.size(); i++) {
            const PToken& token = tokens[i];
            // An identifier after '.' is a member or a swizzle, not a name of its own. In
            // "IN.uv.x" only IN is recorded, with the member "IN.uv".
            if (token.kind != TOKEN_IDENTIFIER || (i > 0 && tokens[i - 1].text == ".")) {
                continue;
            }
            names.insert(token.text);
            const bool dotted = i + 2 < tokens.size() && tokens[i + 1].text == "." &&
                                tokens[i + 2].kind == TOKEN_IDENTIFIER;
            if (dotted) {
                members.insert(std::string(token.text) + "." + std::string(tokens[i + 2].text));
            } else {
                // Anything but a '.' and an identifier after the name counts as whole use, such as
                // passing IN to a function or indexing it as in "a[0].b".
                wholeNames.insert(token.text);
            }
        }
    }
};

// One parameter still to be laid out.
struct PPending {
    std::string_view type;
    uint32_t arraySize;
    std::string name;
    std::string symbol;
    std::string semantic;
    // Index of the parent in the parameter list, or -1 at the top level.
    int32_t parent;
    bool referenced;
};

class Reflector {
public:
    Reflector(const PSource& source, PStage stage, std::vector<PParameter>* parameters, std::string* listing)
        : source(source), stage(stage), parameters(*parameters), listing(*listing) {}

    bool run();

private:
    bool fail(uint32_t line, const std::string& message) {
        listing = formatError(line, message);
        return false;
    }
    int32_t append(const PParameter& parameter, int32_t parent);
    bool addUniform(const PDeclaration& declaration, CGenum nameSpace, bool referenced);
    bool addVarying(const PDeclaration& declaration);
    bool bindLeaf(PParameter* leaf, const std::string& semantic, PDeclaration::Qualifier qualifier,
                  uint32_t width, uint32_t line);
    bool assignTextureUnits();

    const PSource& source;
    PStage stage;
    std::vector<PParameter>& parameters;
    std::string& listing;
    // Kept in step with parameters by append, the only place that adds to either. It lets a new
    // child be linked without walking its siblings.
    std::vector<int32_t> lastChild; // per parameter
    // Set at the start of run(), before any output is bound, because bindOutput takes it into
    // account.
    bool fragData = false;
};

// Children form a chain: the parent's firstChild leads to the first and next leads on from there.
// Top-level parameters have parent -1 and are not chained here.
int32_t Reflector::append(const PParameter& parameter, int32_t parent) {
    const int32_t index = (int32_t)parameters.size();
    parameters.push_back(parameter);
    parameters.back().parent = parent;
    lastChild.push_back(-1);
    if (parent >= 0) {
        if (lastChild[parent] < 0) {
            parameters[parent].firstChild = index;
        } else {
            parameters[lastChild[parent]].next = index;
        }
        lastChild[parent] = index;
    }
    return index;
}

// Lays a uniform out depth first, arrays element by element, without recursion.
bool Reflector::addUniform(const PDeclaration& declaration, CGenum nameSpace, bool referenced) {
    std::vector<PPending> pending;
    pending.push_back({declaration.type, declaration.arraySize, std::string(declaration.name),
                       UNIFORM_PREFIX + std::string(declaration.name), std::string(declaration.semanticText),
                       -1, referenced});
    int32_t topLevel = -1;
    while (!pending.empty()) {
        const PPending item = pending.back();
        pending.pop_back();
        // The check further down keeps placed and waiting parameters within the limit together, so
        // this one catches a declaration that arrives when the list is already full.
        if (parameters.size() >= MAX_PARAMETERS) {
            return fail(declaration.line, tooMany(MAX_PARAMETERS, " parameters"));
        }
        PParameter parameter;
        parameter.name = item.name;
        parameter.symbol = item.symbol;
        parameter.semantic = item.semantic;
        parameter.direction = CG_IN;
        parameter.variability = CG_UNIFORM;
        parameter.nameSpace = nameSpace;
        parameter.referenced = item.referenced;
        parameter.arraySize = item.arraySize;
        const PStruct* record = source.findStruct(item.type);
        const PBasicType* basic = findBasicType(item.type);
        // The array comes first, as its elements are pushed again with size 0 and then show their
        // own type. The basic type is not null when no struct matches, because the parser accepts
        // only known types.
        parameter.type = item.arraySize != 0 ? CG_ARRAY : record != nullptr ? CG_STRUCT : basic->type;
        const int32_t index = append(parameter, item.parent);
        if (item.parent < 0) {
            topLevel = index;
        }
        const size_t children = item.arraySize != 0 ? item.arraySize : record != nullptr ? record->members.size() : 0;
        // Tested before the children are pushed, so that large arrays nested in structs cannot
        // make the stack grow past the limit.
        if (parameters.size() + pending.size() + children > MAX_PARAMETERS) {
            return fail(declaration.line, tooMany(MAX_PARAMETERS, " parameters"));
        }
        if (item.arraySize != 0) {
            // Pushed from last to first, because the stack hands them back in reverse. For l[2] of
            // a struct with members a and b the order becomes l, l[0], l[0].a, l[0].b, l[1],
            // l[1].a, l[1].b.
            for (uint32_t i = item.arraySize; i-- > 0;) {
                std::string element = "[";
                element += std::to_string(i);
                element += ']';
                pending.push_back({item.type, 0, item.name + element, item.symbol + element, std::string(),
                                   index, item.referenced});
            }
        } else if (record != nullptr) {
            for (size_t m = record->members.size(); m-- > 0;) {
                const PDeclaration& member = record->members[m];
                // The name keeps the spelling of the source, while the symbol uses the mapped
                // identifier. Use is inherited from the top: if the uniform is named anywhere, all
                // its parts count as referenced.
                pending.push_back({member.type, member.arraySize, item.name + "." + std::string(member.name),
                                   item.symbol + "." + mapIdentifier(member.name),
                                   std::string(member.semanticText), index, item.referenced});
            }
        }
    }
    (void)topLevel;
    return true;
}

bool Reflector::bindLeaf(PParameter* leaf, const std::string& semantic, PDeclaration::Qualifier qualifier,
                         uint32_t width, uint32_t line) {
    // Shuts out samplers with width 0 and the matrix with width 16.
    if (width < 1 || width > 4) {
        return fail(line, "varying '" + leaf->name + "' must be a float or half of 1 to 4 values");
    }
    if (semantic.empty()) {
        return fail(line, "varying '" + leaf->name + "' has no semantic");
    }
    PVaryingBinding binding;
    // An inout parameter takes its binding from the input side; the output side is only asked
    // whether it accepts the semantic, hence the null binding below.
    const bool bound = qualifier == PDeclaration::QUALIFIER_OUT ? bindOutput(stage, semantic, fragData, &binding)
                                                                : bindInput(stage, semantic, &binding);
    if (!bound || (qualifier == PDeclaration::QUALIFIER_INOUT && !bindOutput(stage, semantic, fragData, nullptr))) {
        return fail(line, "semantic " + semantic + " cannot be " +
                              (qualifier == PDeclaration::QUALIFIER_OUT ? "written" : "read") + " by a " +
                              (stage == STAGE_VERTEX ? "vertex" : "fragment") + " program");
    }
    leaf->resource = binding.resource;
    leaf->resourceIndex = binding.index;
    // Only a binding with an attribute replaces the symbol; otherwise it stays as the caller left
    // it.
    if (binding.attribute >= 0) {
        leaf->symbol = binding.expression;
    }
    return true;
}

bool Reflector::addVarying(const PDeclaration& declaration) {
    if (parameters.size() + 1 >= MAX_PARAMETERS) {
        return fail(declaration.line, tooMany(MAX_PARAMETERS, " parameters"));
    }
    // Only the entry's body is searched, since its parameters are not visible in helpers.
    PUses uses;
    uses.collect(source.tokens, source.bodyFirst, source.bodyLast);
    PParameter parameter;
    parameter.name = std::string(declaration.name);
    parameter.semantic = std::string(declaration.semanticText);
    parameter.direction = declaration.qualifier == PDeclaration::QUALIFIER_OUT     ? CG_OUT
                          : declaration.qualifier == PDeclaration::QUALIFIER_INOUT ? CG_INOUT
                                                                                  : CG_IN;
    parameter.variability = CG_VARYING;
    parameter.nameSpace = CG_PROGRAM;
    parameter.referenced = uses.names.count(declaration.name) != 0;
    const PStruct* record = source.findStruct(declaration.type);
    if (record == nullptr) {
        const PBasicType* basic = findBasicType(declaration.type);
        parameter.type = basic->type;
        if (!bindLeaf(&parameter, declaration.semantic, declaration.qualifier, basic->width, declaration.line)) {
            return false;
        }
        append(parameter, -1);
        return true;
    }
    // A semantic on the struct as a whole would have no single leaf to go to.
    if (!declaration.semantic.empty()) {
        return fail(declaration.line, "the members of '" + parameter.name + "' carry its semantics");
    }
    // Equality fails too, because the struct itself takes one place besides its members.
    if (parameters.size() + record->members.size() >= MAX_PARAMETERS) {
        return fail(declaration.line, tooMany(MAX_PARAMETERS, " parameters"));
    }
    parameter.type = CG_STRUCT;
    // When the struct is used whole, for example returned or passed on, any member may be read or
    // written, so all of them count as referenced.
    const bool whole = uses.wholeNames.count(declaration.name) != 0;
    // The index is kept rather than a reference, since appending members can move the vector's
    // storage.
    const int32_t index = append(parameter, -1);
    for (const PDeclaration& member : record->members) {
        const PBasicType* basic = findBasicType(member.type);
        PParameter leaf;
        leaf.name = parameter.name + "." + std::string(member.name);
        leaf.semantic = std::string(member.semanticText);
        leaf.direction = parameter.direction;
        leaf.variability = CG_VARYING;
        leaf.nameSpace = CG_PROGRAM;
        leaf.referenced = whole || uses.members.count(leaf.name) != 0;
        // Nested structs and arrays are refused in a varying struct, so its members are all
        // leaves.
        if (basic == nullptr || member.arraySize != 0) {
            return fail(member.line, "varying '" + leaf.name + "' must be a float or half of 1 to 4 values");
        }
        leaf.type = basic->type;
        if (!bindLeaf(&leaf, member.semantic, declaration.qualifier, basic->width, member.line)) {
            return false;
        }
        parameters[index].referenced = parameters[index].referenced || leaf.referenced;
        append(leaf, index);
    }
    return true;
}

// Samplers take the unit their TEXUNITn semantic names, the others the lowest free units in leaf order.
bool Reflector::assignTextureUnits() {
    // Two passes are needed: numbered samplers claim their units first, so that an earlier sampler
    // without a number cannot take one of them. With a unnumbered and b : TEXUNIT0 after it, b
    // gets 0 and a gets 1.
    bool taken[MAX_TEXTURE_UNITS] = {};
    for (PParameter& parameter : parameters) {
        const PBasicType* basic = findBasicTypeByCode(parameter.type);
        // Width 0 selects the samplers. Arrays and structs have no basic type and are skipped, so
        // the elements get units and not the array. Samplers that are never referenced take a unit
        // as well.
        if (basic == nullptr || basic->width != 0 || parameter.firstChild >= 0) {
            continue;
        }
        uint32_t unit = 0;
        bool numbered = false;
        const std::string semantic = toUpper(parameter.semantic);
        if (splitSemantic(semantic, &unit, &numbered) == "TEXUNIT" && numbered) {
            // The range is tested first so that taken is not read out of bounds.
            if (unit >= MAX_TEXTURE_UNITS || taken[unit]) {
                return fail(0, "texture unit of '" + parameter.name + "' out of range or taken");
            }
            taken[unit] = true;
            parameter.resource = CG_TEXUNIT0 + (CGresource)unit;
            parameter.resourceIndex = unit;
        }
    }
    for (PParameter& parameter : parameters) {
        const PBasicType* basic = findBasicTypeByCode(parameter.type);
        // Samplers placed by the first pass already have a resource and are passed over.
        if (basic == nullptr || basic->width != 0 || parameter.resource != CG_UNDEFINED) {
            continue;
        }
        uint32_t unit = 0;
        while (unit < MAX_TEXTURE_UNITS && taken[unit]) {
            unit++;
        }
        if (unit == MAX_TEXTURE_UNITS) {
            return fail(0, tooMany(MAX_TEXTURE_UNITS, " samplers"));
        }
        taken[unit] = true;
        parameter.resource = CG_TEXUNIT0 + (CGresource)unit;
        parameter.resourceIndex = unit;
    }
    return true;
}

bool Reflector::run() {
    fragData = stage == STAGE_FRAGMENT && writesFragData(source);
    // One set for uniforms and entry parameters, so a parameter may not share its name with a
    // global uniform either.
    std::set<std::string_view> names;
    for (const PDeclaration& declaration : source.uniforms) {
        if (!names.insert(declaration.name).second) {
            return fail(declaration.line, declaredTwice(declaration.name));
        }
    }
    for (const PDeclaration& declaration : source.parameters) {
        if (!names.insert(declaration.name).second) {
            return fail(declaration.line, declaredTwice(declaration.name));
        }
    }
    PUses entryUses;
    entryUses.collect(source.tokens, source.bodyFirst, source.bodyLast);
    // Entry parameters come before the globals, which fixes their indices and also the order in
    // which free texture units are handed out.
    for (const PDeclaration& declaration : source.parameters) {
        const bool ok = declaration.qualifier == PDeclaration::QUALIFIER_UNIFORM
                            ? addUniform(declaration, CG_PROGRAM, entryUses.names.count(declaration.name) != 0)
                            : addVarying(declaration);
        if (!ok) {
            return false;
        }
    }
    // Global uniforms are visible in helpers too, so all bodies are searched, whether or not the
    // helper is ever called.
    PUses allUses;
    for (size_t i = 0; i + 1 < source.bodies.size(); i += 2) {
        allUses.collect(source.tokens, source.bodies[i], source.bodies[i + 1]);
    }
    for (const PDeclaration& declaration : source.uniforms) {
        if (!addUniform(declaration, CG_GLOBAL, allUses.names.count(declaration.name) != 0)) {
            return false;
        }
    }
    // Has to come last: free units can be given out only when the whole list of samplers is known.
    return assignTextureUnits();
}

} // namespace

// Expects a source that parse() accepted, since types are looked up without a further check. The
// list is cleared first because the reflector's lastChild starts empty and shares its indices.
bool reflect(const PSource& source, PStage stage, std::vector<PParameter>* parameters, std::string* listing) {
    parameters->clear();
    Reflector reflector(source, stage, parameters, listing);
    return reflector.run();
}

} // namespace VRDX::CgLite

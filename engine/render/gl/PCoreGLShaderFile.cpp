/*
 * Reads and writes the file form of a GL shader and translates fixed-function mapping values to
 * and from their names. load and save mirror one another: the pass count, the base class's part,
 * then one GLPASS per pass, holding a GLSTATE and, when the pass has a fixed-function record, a
 * GLFIXEDSTATE handled by loadFixed or saveFixed. Texture units, streams and parameters carry no
 * index in the file, so their order alone says which is which. While loading, the parser acts as a
 * shared cursor: each step must leave it on the element that the next step tests.
 */
#include <cstdio>
#include <cstring>

#include "engine/core/database/PObject.h"
#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/gl/PCoreGLShader.h"

namespace VRDX {

// Attribute ids, used as keys when load and save talk to the parser. The descriptor tables below
// pair each id with its name in the file and its value type.
int32_t PCoreGLShader::attributePassCount = 0;
int32_t PCoreGLShader::attributeRenderTargetMask = 0;
int32_t PCoreGLShader::attributeClear = 0;
int32_t PCoreGLShader::attributeLightCount = 0;
int32_t PCoreGLShader::attributeTextureUnitEnableMask = 0;
int32_t PCoreGLShader::attributeMode = 0;
int32_t PCoreGLShader::attributeColor = 0;
int32_t PCoreGLShader::attributeTexGenEnabled = 0;
int32_t PCoreGLShader::attributeTexGenMode[4] = {};
int32_t PCoreGLShader::attributeMapping = 0;

static const PAttributeDescriptor shaderAttributes[] = {
    {"passCount", &PCoreGLShader::attributePassCount, ATTRIBUTE_INT},
};
static const PAttributeDescriptor passAttributes[] = {
    {"rtmask", &PCoreGLShader::attributeRenderTargetMask, ATTRIBUTE_INT},
    {"clear", &PCoreGLShader::attributeClear, ATTRIBUTE_INT},
};
static const PAttributeDescriptor fixedStateAttributes[] = {
    {"lightCount", &PCoreGLShader::attributeLightCount, ATTRIBUTE_INT},
    {"textureUnitEnableMask", &PCoreGLShader::attributeTextureUnitEnableMask, ATTRIBUTE_INT},
};
static const PAttributeDescriptor fixedTextureAttributes[] = {
    {"mode", &PCoreGLShader::attributeMode, ATTRIBUTE_INT},
    {"color", &PCoreGLShader::attributeColor, ATTRIBUTE_FLOAT4},
    {"texGenEnabled", &PCoreGLShader::attributeTexGenEnabled, ATTRIBUTE_INT},
    {"texGenModeS", &PCoreGLShader::attributeTexGenMode[0], ATTRIBUTE_INT},
    {"texGenModeT", &PCoreGLShader::attributeTexGenMode[1], ATTRIBUTE_INT},
    {"texGenModeR", &PCoreGLShader::attributeTexGenMode[2], ATTRIBUTE_INT},
    {"texGenModeQ", &PCoreGLShader::attributeTexGenMode[3], ATTRIBUTE_INT},
};
// Shared by GLSTREAM and GLPARAMETER, so a single id reads and writes the mapping name of both.
static const PAttributeDescriptor mappingAttributes[] = {
    {"mapping", &PCoreGLShader::attributeMapping, ATTRIBUTE_TEXT},
};

PElementType PCoreGLShader::staticType("GLSHADER", &PObject::createFunction<PCoreGLShader>,
                                       &PShader::staticType, shaderAttributes);
PElementType PCoreGLShader::passType("GLPASS", nullptr, nullptr, passAttributes);
// GLSTATE has no attributes, hence the null table with an explicit count of 0.
PElementType PCoreGLShader::stateType("GLSTATE", nullptr, nullptr, nullptr, 0);
PElementType PCoreGLShader::fixedStateType("GLFIXEDSTATE", nullptr, nullptr, fixedStateAttributes);
PElementType PCoreGLShader::fixedTextureType("GLFIXEDTEXTURE", nullptr, nullptr, fixedTextureAttributes);
PElementType PCoreGLShader::streamMappingType("GLSTREAM", nullptr, nullptr, mappingAttributes);
PElementType PCoreGLShader::parameterMappingType("GLPARAMETER", nullptr, nullptr, mappingAttributes);

void PCoreGLShader::registerTypes() {
    passType.registerType();
    stateType.registerType();
    fixedStateType.registerType();
    fixedTextureType.registerType();
    streamMappingType.registerType();
    parameterMappingType.registerType();
    // The shader's own type is only given its instance size here; the registerType calls above
    // cover just the child elements.
    staticType.setInstanceSize(sizeof(PCoreGLShader));
}

// Mapping names.

namespace {

// Indexed by mapping value minus PARAMETER_COLOR, so the order must follow the enum from 17 to 23:
// "ambientDiffuse" is entry 6, value 23. Both the name lookup and the search rely on it.
const char* const FIXED_PARAMETER_NAMES[] = {"color",    "ambient",   "diffuse",       "specular",
                                             "emission", "shininess", "ambientDiffuse"};

// "st3" -> 3, "tex15" -> 15; -1 unless the text is the prefix and a number 0..15 without leading zeros.
int32_t numbered(const char* name, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) {
        return -1;
    }
    const char* digits = name + length;
    // A lone "0" passes, because the character after it is the terminator; "05" is refused. Each
    // number thus has a single spelling, the one the name tables produce.
    if (digits[0] < '0' || digits[0] > '9' || (digits[0] == '0' && digits[1] != 0)) {
        return -1;
    }
    int32_t value = digits[0] - '0';
    if (digits[1] != 0) {
        // At most two digits: for "tex150" the third character is not the terminator, so the name
        // is refused before a larger number can form.
        if (digits[1] < '0' || digits[1] > '9' || digits[2] != 0) {
            return -1;
        }
        value = value * 10 + digits[1] - '0';
    }
    // Two digits can still reach 99, so "tex15" gives 1 * 10 + 5 = 15 while "tex16" gives -1.
    return value < 16 ? value : -1;
}

} // namespace

const char* PCoreGLFixedFunction::getStreamMappingName(uint32_t value) {
    // Position is the mapping value, so the order must match the StreamMapping enum: "st0" sits at
    // 3 and "unused" at 19.
    static const char* const names[STREAM_MAPPING_COUNT] = {
        "vertex", "normal", "color", "st0",  "st1",  "st2",  "st3",  "st4",  "st5",   "st6",
        "st7",    "st8",    "st9",   "st10", "st11", "st12", "st13", "st14", "st15", "unused"};
    return value < STREAM_MAPPING_COUNT ? names[value] : nullptr;
}

const char* PCoreGLFixedFunction::getParameterMappingName(uint32_t value) {
    static const char* const textures[16] = {"tex0", "tex1", "tex2",  "tex3",  "tex4",  "tex5",  "tex6",  "tex7",
                                             "tex8", "tex9", "tex10", "tex11", "tex12", "tex13", "tex14", "tex15"};
    static const char* const matrices[16] = {
        "texMatrix0", "texMatrix1", "texMatrix2",  "texMatrix3",  "texMatrix4",  "texMatrix5",
        "texMatrix6", "texMatrix7", "texMatrix8",  "texMatrix9",  "texMatrix10", "texMatrix11",
        "texMatrix12", "texMatrix13", "texMatrix14", "texMatrix15"};
    if (value == PARAMETER_UNUSED) {
        return "unused";
    }
    // The ranges are tested in ascending order, each relying on the one before: 9 gives
    // textures[8], "tex8"; 18 gives entry 1, "ambient"; 39 gives matrices[15], "texMatrix15"; 40
    // gives null.
    if (value < PARAMETER_COLOR) {
        return textures[value - PARAMETER_TEX0];
    }
    if (value < PARAMETER_TEX_MATRIX0) {
        return FIXED_PARAMETER_NAMES[value - PARAMETER_COLOR];
    }
    return value < PARAMETER_MAPPING_COUNT ? matrices[value - PARAMETER_TEX_MATRIX0] : nullptr;
}

uint32_t PCoreGLFixedFunction::findStreamMapping(const char* name) {
    if (name == nullptr) {
        return STREAM_MAPPING_COUNT;
    }
    for (uint32_t value = 0; value < STREAM_MAPPING_COUNT; value++) {
        if (std::strcmp(getStreamMappingName(value), name) == 0) {
            return value;
        }
    }
    return STREAM_MAPPING_COUNT;
}

uint32_t PCoreGLFixedFunction::findParameterMapping(const char* name) {
    if (name == nullptr) {
        return PARAMETER_MAPPING_COUNT;
    }
    if (std::strcmp(name, "unused") == 0) {
        return PARAMETER_UNUSED;
    }
    // A name such as "texMatrix3" also starts with "tex", but the character after the prefix is
    // 'M', not a digit, so this attempt fails and the matrix attempt below gets it, yielding 24 +
    // 3 = 27.
    const int32_t texture = numbered(name, "tex");
    if (texture >= 0) {
        return PARAMETER_TEX0 + (uint32_t)texture;
    }
    const int32_t matrix = numbered(name, "texMatrix");
    if (matrix >= 0) {
        return PARAMETER_TEX_MATRIX0 + (uint32_t)matrix;
    }
    for (uint32_t i = 0; i < sizeof(FIXED_PARAMETER_NAMES) / sizeof(FIXED_PARAMETER_NAMES[0]); i++) {
        if (std::strcmp(FIXED_PARAMETER_NAMES[i], name) == 0) {
            return PARAMETER_COLOR + i;
        }
    }
    return PARAMETER_MAPPING_COUNT;
}

// Loading.

// From GLFIXEDSTATE: its attributes, then its children, past its end.
PResult PCoreGLShader::loadFixed(PParser* parser, PCoreGLShaderPass* pass) {
    // A record already present is reused, so texture attributes missing from the file leave its
    // unit values as they were; light count, unit mask and both mapping tables are replaced.
    if (pass->fixed == nullptr) {
        const PResult made = makeFixed(pass);
        if (made != PE_NO_ERROR) {
            return made;
        }
    }
    PCoreGLFixedFunction& fixed = *pass->fixed;
    int32_t number = 0;
    fixed.lightCount = 0;
    if (parser->getAttribute(attributeLightCount, &number)) {
        // Negative counts become 0 before the conversion to unsigned; otherwise -3 would turn into
        // a huge number and be clamped to 8 lights. A count of 12 becomes 8.
        fixed.lightCount = number < 0 ? 0 : (uint32_t)number;
        if (fixed.lightCount > PCoreGLFixedFunction::MAX_LIGHTS) {
            fixed.lightCount = PCoreGLFixedFunction::MAX_LIGHTS;
        }
    }
    uint32_t mask = 0;
    if (parser->getAttribute(attributeTextureUnitEnableMask, &number)) {
        mask = (uint32_t)number;
    }
    // Only the units that exist: higher bits of the mask are ignored.
    fixed.textureUnitEnableMask = mask & ((1u << PCoreGLFixedFunction::UNIT_COUNT) - 1);
    // Steps from GLFIXEDSTATE to its first child. Its own attributes must have been read by now,
    // since getAttribute works on the current element.
    parser->nextElement(true);
    for (uint32_t unit = 0; unit < PCoreGLFixedFunction::UNIT_COUNT; unit++) {
        if ((fixed.textureUnitEnableMask & (1u << unit)) == 0) {
            continue;
        }
        // The mask decides how many GLFIXEDTEXTURE elements must follow and which unit each
        // belongs to. With mask 5 the first element fills unit 0 and the second unit 2; fewer than
        // two is corrupt data.
        if (parser->getCurrentElement() != &fixedTextureType) {
            return PE_CORRUPT_DATA;
        }
        PCoreGLTextureUnit& record = fixed.units[unit];
        float colour[4];
        if (parser->getAttribute(attributeColor, colour)) {
            std::memcpy(record.colour, colour, sizeof(colour));
        }
        if (parser->getAttribute(attributeMode, &number)) {
            record.mode = (GLenum)number;
        }
        if (parser->getAttribute(attributeTexGenEnabled, &number)) {
            // The attribute's presence switches generation on, whatever its value; saveFixed
            // writes it only for units that have generation enabled. Modes absent from the file
            // keep the record's current ones.
            record.generationEnabled = 1;
            for (int c = 0; c < 4; c++) {
                if (parser->getAttribute(attributeTexGenMode[c], &number)) {
                    record.generation[c] = (GLenum)number;
                }
            }
        }
        parser->skipChildElement();
    }
    // One mapping element per claimed stream and parameter; the tables grow as they arrive.
    struct {
        PElementType* type;
        PArray<uint32_t>* values;
        // How many elements of this type the file must supply, taken from the shader's stream and
        // parameter counts as they stand once PShader::load has run.
        uint32_t claimed;
        uint32_t (*find)(const char*);
        // Doubles as the answer of find for an unknown or null name, so one comparison rejects
        // both.
        uint32_t limit;
    } tables[2] = {
        {&streamMappingType, &fixed.streams, streamCount, PCoreGLFixedFunction::findStreamMapping,
         PCoreGLFixedFunction::STREAM_MAPPING_COUNT},
        {&parameterMappingType, &fixed.parameters, parameterCount, PCoreGLFixedFunction::findParameterMapping,
         PCoreGLFixedFunction::PARAMETER_MAPPING_COUNT},
    };
    for (const auto& table : tables) {
        // Entries are pushed, so leftovers from the record would shift the new ones away from
        // their stream or parameter index.
        table.values->clear();
        for (uint32_t i = 0; i < table.claimed; i++) {
            const char* text = nullptr;
            if (parser->getCurrentElement() != table.type || !parser->readStringAttribute(attributeMapping, &text)) {
                return PE_CORRUPT_DATA;
            }
            const uint32_t value = table.find(text);
            if (value >= table.limit) {
                return PE_CORRUPT_DATA;
            }
            if (!table.values->push(value)) {
                return PE_OUT_OF_MEMORY;
            }
            parser->skipChildElement();
        }
    }
    // The pseudo type marks the end of the children. Surplus elements, such as a texture for a
    // unit outside the mask or one mapping too many, end up here or at an earlier type test and
    // are refused.
    if (parser->getCurrentElement() != PElementType::getPseudoType()) {
        return PE_CORRUPT_DATA;
    }
    // Moves past the end of GLFIXEDSTATE, so that load can test for the end of GLPASS next.
    parser->nextElement(true);
    return PE_NO_ERROR;
}

PResult PCoreGLShader::load(PParser* parser) {
    int32_t count = 0;
    if (!parser->getAttribute(attributePassCount, &count) || count < 0) {
        return PE_CORRUPT_DATA;
    }
    // Holds the loading flag up for the rest of the function. The destructor lowers it on each
    // return path below, so a failed load does not leave it set.
    struct Loading {
        bool& flag;
        explicit Loading(bool& flag) : flag(flag) { flag = true; }
        ~Loading() { flag = false; }
    } loadingNow(loading);
    // A file's pass count only claims: passes are made as their elements arrive.
    PResult result = setPassCount(0);
    if (result == PE_NO_ERROR) {
        result = PShader::load(parser);
    }
    for (uint32_t p = 0; p < (uint32_t)count && result == PE_NO_ERROR; p++) {
        if (parser->getCurrentElement() != &passType) {
            return PE_CORRUPT_DATA;
        }
        // Grows by one only after a GLPASS has been seen. A file claiming 1000 passes but holding
        // two makes two, then fails with PE_CORRUPT_DATA; the passes made so far stay in the
        // shader.
        result = setPassCount(p + 1);
        if (result != PE_NO_ERROR) {
            return result;
        }
        PCoreGLShaderPass* pass = passes[p];
        parser->nextElement(true);
        if (parser->getCurrentElement() != &stateType) {
            return PE_CORRUPT_DATA;
        }
        // GLSTATE must be present, but its content is passed over; no render state is taken from
        // it.
        parser->skipChildElement();
        if (parser->getCurrentElement() == &fixedStateType) {
            result = loadFixed(parser, pass);
        } else {
            // setPassCount gives a new pass a fixed-function record. A file without GLFIXEDSTATE
            // describes a pass without one, so it is dropped here.
            pass->fixed.reset();
        }
        if (result == PE_NO_ERROR) {
            if (parser->getCurrentElement() != PElementType::getPseudoType()) {
                return PE_CORRUPT_DATA;
            }
            parser->nextElement(true);
        }
    }
    return result;
}

// Saving.

PResult PCoreGLShader::saveFixed(PParser* writer, const PCoreGLFixedFunction& fixed) const {
    PResult result = writer->beginElement(&fixedStateType);
    const int32_t lights = (int32_t)fixed.lightCount;
    const int32_t mask = (int32_t)fixed.textureUnitEnableMask;
    // Zero is left out for both attributes, since loadFixed takes a missing light count or mask as
    // 0.
    if (result == PE_NO_ERROR && lights != 0) {
        result = writer->writeAttribute(attributeLightCount, ATTRIBUTE_INT, &lights);
    }
    if (result == PE_NO_ERROR && mask != 0) {
        result = writer->writeAttribute(attributeTextureUnitEnableMask, ATTRIBUTE_INT, &mask);
    }
    for (uint32_t unit = 0; unit < PCoreGLFixedFunction::UNIT_COUNT && result == PE_NO_ERROR; unit++) {
        // Only units in the mask are written, in ascending order, which is what lets loadFixed
        // match elements to units without an index.
        if ((fixed.textureUnitEnableMask & (1u << unit)) == 0) {
            continue;
        }
        const PCoreGLTextureUnit& record = fixed.units[unit];
        const int32_t mode = (int32_t)record.mode;
        result = writer->beginElement(&fixedTextureType);
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributeMode, ATTRIBUTE_INT, &mode);
        }
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributeColor, ATTRIBUTE_FLOAT4, record.colour);
        }
        if (result == PE_NO_ERROR && record.generationEnabled) {
            const int32_t on = 1;
            result = writer->writeAttribute(attributeTexGenEnabled, ATTRIBUTE_INT, &on);
            for (int c = 0; c < 4 && result == PE_NO_ERROR; c++) {
                const int32_t generation = (int32_t)record.generation[c];
                result = writer->writeAttribute(attributeTexGenMode[c], ATTRIBUTE_INT, &generation);
            }
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    // Streams first, then parameters, the order in which loadFixed expects them. An entry's place
    // in the file is its index in the table.
    for (int table = 0; table < 2; table++) {
        const PArray<uint32_t>& values = table == 0 ? fixed.streams : fixed.parameters;
        for (size_t i = 0; i < values.size() && result == PE_NO_ERROR; i++) {
            const char* name = table == 0 ? PCoreGLFixedFunction::getStreamMappingName(values[i])
                                          : PCoreGLFixedFunction::getParameterMappingName(values[i]);
            result = writer->beginElement(table == 0 ? &streamMappingType : &parameterMappingType);
            if (result == PE_NO_ERROR && name != nullptr) {
                result = writer->writeAttribute(attributeMapping, ATTRIBUTE_TEXT, name);
            }
            if (result == PE_NO_ERROR) {
                result = writer->endEmptyElement();
            }
        }
    }
    // The end element is written only if all went well; otherwise the first error is passed on, as
    // each step above is skipped once result holds one.
    return result == PE_NO_ERROR ? writer->endElement(&fixedStateType) : result;
}

PResult PCoreGLShader::save(PParser* writer) const {
    const int32_t count = (int32_t)getPassCount();
    PResult result = writer->writeAttribute(attributePassCount, ATTRIBUTE_INT, &count);
    if (result == PE_NO_ERROR) {
        result = PShader::save(writer);
    }
    for (const PCoreGLShaderPass* pass : passes) {
        if (result == PE_NO_ERROR) {
            result = writer->beginElement(&passType);
        }
        if (result == PE_NO_ERROR) {
            // Written without content, yet needed: load refuses a GLPASS whose first child is not
            // a GLSTATE.
            result = writer->beginElement(&stateType);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
        // Leaving the element out is how a pass without a fixed-function record is stored; load
        // then resets the record.
        if (result == PE_NO_ERROR && pass->fixed != nullptr) {
            result = saveFixed(writer, *pass->fixed);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endElement(&passType);
        }
    }
    return result;
}

} // namespace VRDX

/*
 * Reads a shader group from a scene file, writes it back and copies it into another group. Loading
 * takes the attributes first, then passes the parser through one section after another; saving
 * writes the same sections in the same order, so a change to one side needs its match on the
 * other. The parser's position is shared state: a section that stops on the wrong element upsets
 * the next. Copying sizes each list on the target before filling it and gives the link handler to
 * the steps that carry links. Sections run only while the result is PE_NO_ERROR, and what was
 * filled before a failure stays.
 */
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/render/shading/PShader.h"
#include "engine/render/shading/PShaderGroup.h"

namespace VRDX {

// The tables below hold the addresses of these ids, and load and save pass the ids to the parser.
// Their zero is a constant initialiser, in place before any constructor runs, so it cannot
// overwrite an id stored during start-up.
int32_t PShaderGroup::attributeParameterCount = 0;
int32_t PShaderGroup::attributeParameterSavedCount = 0;
int32_t PShaderGroup::attributeParameterStreamCount = 0;
int32_t PShaderGroup::attributeInstancesRequireSorting = 0;
int32_t PShaderGroup::attributeDefaultRenderSortPriority = 0;
int32_t PShaderGroup::attributePassCount = 0;
int32_t PShaderGroup::attributeStreamRenderType = 0;
int32_t PShaderGroup::attributeStreamName = 0;

// The strings are the attribute names in scene files, so renaming one stops existing files from
// loading their value. The sort priority is unsigned in memory but travels as ATTRIBUTE_INT, hence
// the casts in load and save.
static const PAttributeDescriptor groupAttributes[] = {
    {"parameterCount", &PShaderGroup::attributeParameterCount, ATTRIBUTE_INT},
    {"parameterSavedCount", &PShaderGroup::attributeParameterSavedCount, ATTRIBUTE_INT},
    {"parameterStreamCount", &PShaderGroup::attributeParameterStreamCount, ATTRIBUTE_INT},
    {"instancesRequireSorting", &PShaderGroup::attributeInstancesRequireSorting, ATTRIBUTE_INT},
    {"defaultRenderSortPriority", &PShaderGroup::attributeDefaultRenderSortPriority, ATTRIBUTE_INT},
    {"passCount", &PShaderGroup::attributePassCount, ATTRIBUTE_INT},
};
static const PAttributeDescriptor streamDefinitionAttributes[] = {
    {"renderTypeName", &PShaderGroup::attributeStreamRenderType, ATTRIBUTE_TEXT},
    {"name", &PShaderGroup::attributeStreamName, ATTRIBUTE_TEXT},
};

PElementType PShaderGroup::staticType("SHADERGROUP", &PObject::createFunction<PShaderGroup>,
                                      &PObject::staticType, groupAttributes);
// No create function and no parent type: a stream definition is a plain record that
// loadStreamDefinitions reads itself, not a database object.
PElementType PShaderGroup::streamDefinitionType("SHADERSTREAMDEFINITION", nullptr, nullptr,
                                                streamDefinitionAttributes);

// The lists below grow as their children arrive, never from the counts the file claims.

PResult PShaderGroup::loadDefinitions(PParser* parser, uint32_t claimed) {
    // A claim up to FILE_LIST_START sizes the list in one go and the growth branch never runs; a
    // larger claim gets more room only once the earlier children have loaded. A claim of 0 leaves
    // an empty list.
    PResult result = setParameterCount(umin(claimed, FILE_LIST_START));
    for (uint32_t i = 0; i < claimed && result == PE_NO_ERROR; i++) {
        if (i == definitionCount) {
            result = setParameterCount(nextListCapacity(definitionCount, claimed));
        }
        if (result == PE_NO_ERROR) {
            result = definitions[i].load(parser);
        }
    }
    return result;
}

PResult PShaderGroup::loadStreamDefinitions(PParser* parser, uint32_t claimed) {
    PResult result = setStreamCount(umin(claimed, FILE_LIST_START));
    for (uint32_t i = 0; i < claimed && result == PE_NO_ERROR; i++) {
        const char* typeName = nullptr;
        const char* name = nullptr;
        // The type is tested first, so attributes are read only from a stream element. This also
        // catches a claim that is too high: with 3 claimed and 2 present, the pass for i = 2 meets
        // another element and returns PE_CORRUPT_DATA.
        if (parser->getCurrentElement() != &streamDefinitionType ||
            !parser->readStringAttribute(attributeStreamRenderType, &typeName) ||
            !parser->readStringAttribute(attributeStreamName, &name)) {
            return PE_CORRUPT_DATA;
        }
        // Looked up before the list grows, so an unknown render type ends the load without another
        // allocation.
        const PRenderDataType* renderType = PRenderDataType::find(typeName);
        if (renderType == nullptr) {
            return PE_CORRUPT_DATA;
        }
        if (i == streamCount) {
            result = setStreamCount(nextListCapacity(streamCount, claimed));
        }
        if (result == PE_NO_ERROR) {
            result = setStreamDefinition(i, name, renderType);
        }
        // Steps past this element; otherwise the next pass would read the same stream again.
        parser->skipChildElement();
    }
    return result;
}

PResult PShaderGroup::loadPasses(PParser* parser, uint32_t claimed) {
    PResult result = setPassCount(umin(claimed, FILE_LIST_START));
    for (uint32_t i = 0; i < claimed && result == PE_NO_ERROR; i++) {
        if (i == passCount) {
            result = setPassCount(nextListCapacity(passCount, claimed));
        }
        if (result == PE_NO_ERROR) {
            // Indexed afresh after the growth above, since setPassCount may have moved the array;
            // do not keep a pass pointer across it.
            result = passes[i].load(parser, this);
        }
    }
    return result;
}

// Shaders have no count attribute. The loop takes elements for as long as their type derives from
// PShader, and the first other element ends it without an error, left unread.
PResult PShaderGroup::loadShaders(PParser* parser) {
    for (;;) {
        const PElementType* type = parser->getCurrentElement();
        if (type == nullptr || type == PElementType::getPseudoType() || !type->isA(&PShader::staticType)) {
            return PE_NO_ERROR;
        }
        PObject* object = nullptr;
        const PResult result = getDatabase()->loadObject(parser, &object);
        // No object and no error also ends the list: PE_NO_ERROR is returned and the shaders
        // attached so far stay.
        if (result != PE_NO_ERROR || object == nullptr) {
            return result;
        }
        PShader* shader = castTo<PShader>(object);
        if (shader != nullptr) {
            // A shader of the group's own file: only its stream and parameter tables can fail (memory).
            const PResult attached = attachShader(shader);
            if (attached != PE_NO_ERROR) {
                return attached;
            }
        } else {
            printf("PShaderGroup::load : Expected PShader object, found %s whilst loading shaders\n",
                   object->getType()->getName());
        }
        parser->nextElement(true);
    }
}

PResult PShaderGroup::load(PParser* parser) {
    // A missing sorting attribute simply means 0, whereas the attributes tested below are all
    // required.
    int32_t sorting = 0;
    instancesRequireSorting =
        parser->getAttribute(attributeInstancesRequireSorting, &sorting) && sorting != 0 ? 1 : 0;
    uint32_t parametersInFile = 0;
    uint32_t savedInFile = 0;
    uint32_t streamsInFile = 0;
    uint32_t passesInFile = 0;
    int32_t priority = 0;
    if (!readFileCount(parser, attributeParameterCount, &parametersInFile) ||
        !readFileCount(parser, attributeParameterSavedCount, &savedInFile) ||
        !readFileCount(parser, attributeParameterStreamCount, &streamsInFile) ||
        !parser->getAttribute(attributeDefaultRenderSortPriority, &priority) ||
        !readFileCount(parser, attributePassCount, &passesInFile)) {
        return PE_CORRUPT_DATA;
    }
    // Restores the unsigned value bit for bit: 0x80000000 is saved as -2147483648 and becomes
    // 0x80000000 again here.
    defaultRenderSortPriority = (uint32_t)priority;

    PResult result = PObject::load(parser);
    if (result == PE_NO_ERROR) {
        result = loadDefinitions(parser, parametersInFile);
    }
    if (result == PE_NO_ERROR) {
        // Comes after the definitions, which describe the parameters these values belong to. The
        // group passes itself as owner, and savedInFile may be lower than the parameter count
        // because only present values are saved.
        result = loadParameters(parser, this, savedInFile);
    }
    if (result == PE_NO_ERROR) {
        result = loadStreamDefinitions(parser, streamsInFile);
    }
    if (result == PE_NO_ERROR) {
        result = PLayerUser::load(parser);
    }
    if (result == PE_NO_ERROR) {
        result = loadPasses(parser, passesInFile);
    }
    if (result == PE_NO_ERROR) {
        result = loadShaders(parser);
    }
    // Runs after a failure too, so the union is worked out from the passes the group actually
    // holds.
    updatePassConfigMask();
    return result;
}

PResult PShaderGroup::save(PParser* writer) const {
    // Paired by position with indices below: numbers[3], the sorting flag, is written under
    // indices[3]. Reorder or extend both together, along with the loop limit of 6.
    const int32_t numbers[6] = {
        (int32_t)getParameterCount(),     (int32_t)countPresentValues(),      (int32_t)streamCount,
        (int32_t)instancesRequireSorting, (int32_t)defaultRenderSortPriority, (int32_t)passCount};
    const int32_t indices[6] = {
        attributeParameterCount,          attributeParameterSavedCount,       attributeParameterStreamCount,
        attributeInstancesRequireSorting, attributeDefaultRenderSortPriority, attributePassCount};
    PResult result = PE_NO_ERROR;
    for (int i = 0; i < 6 && result == PE_NO_ERROR; i++) {
        result = writer->writeAttribute(indices[i], ATTRIBUTE_INT, &numbers[i]);
    }
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    for (uint32_t i = 0; i < getParameterCount() && result == PE_NO_ERROR; i++) {
        const PShaderParameterDefinition* definition = getParameterDefinition(i);
        // A blank definition stands in for a null one, so the number of elements still equals the
        // parameterCount already written.
        result = definition != nullptr ? definition->save(writer) : PShaderParameterDefinition().save(writer);
    }
    if (result == PE_NO_ERROR) {
        result = saveParameters(writer);
    }
    // The format is not written; loading passes only the name and render type to
    // setStreamDefinition.
    for (uint32_t i = 0; i < streamCount && result == PE_NO_ERROR; i++) {
        result = writer->beginElement(&streamDefinitionType);
        if (result == PE_NO_ERROR && streams[i].renderType != nullptr) {
            result = writer->writeAttribute(attributeStreamRenderType, ATTRIBUTE_TEXT,
                                            streams[i].renderType->getName());
        }
        if (result == PE_NO_ERROR && streams[i].name != nullptr) {
            result = writer->writeAttribute(attributeStreamName, ATTRIBUTE_TEXT, streams[i].name);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    if (result == PE_NO_ERROR) {
        result = PLayerUser::save(writer);
    }
    for (uint32_t i = 0; i < passCount && result == PE_NO_ERROR; i++) {
        result = passes[i].save(writer);
    }
    // Written last and without a count, because loadShaders recognises these elements by type
    // alone.
    for (const PShader* shader = shaders; shader != nullptr && result == PE_NO_ERROR;
         shader = shader->nextShader) {
        result = shader->saveElement(writer);
    }
    return result;
}

PResult PShaderGroup::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PShaderGroup* copy = castTo<PShaderGroup>(target);
    // A target that is not a shader group receives the object part only, and that step's
    // PE_NO_ERROR is returned.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    copy->instancesRequireSorting = instancesRequireSorting;
    copy->defaultRenderSortPriority = defaultRenderSortPriority;
    // Count, then definitions, then values: copyFrom needs the target's parameters to be sized and
    // described first.
    result = copy->setParameterCount(getParameterCount());
    for (uint32_t i = 0; i < copy->definitionCount && result == PE_NO_ERROR; i++) {
        const PShaderParameterDefinition* definition = getParameterDefinition(i);
        result = copy->definitions[i].setName(definition->name);
        copy->definitions[i].type = definition->type;
        copy->definitions[i].format = definition->format;
    }
    if (result == PE_NO_ERROR) {
        result = copy->copyFrom(*this, copy, handler);
    }
    if (result == PE_NO_ERROR) {
        result = copy->setStreamCount(streamCount);
    }
    for (uint32_t i = 0; i < streamCount && result == PE_NO_ERROR; i++) {
        if (streams[i].name != nullptr) {
            result = copy->setStreamDefinition(i, streams[i].name, streams[i].renderType);
        }
        // Set directly so that an unnamed stream, which skips setStreamDefinition, keeps its
        // render type and format, and a named one gets exactly the source's format.
        copy->streams[i].renderType = streams[i].renderType;
        copy->streams[i].format = streams[i].format;
    }
    if (result == PE_NO_ERROR) {
        result = copy->setPassCount(passCount);
    }
    for (uint32_t i = 0; i < passCount && result == PE_NO_ERROR; i++) {
        result = passes[i].copyInto(&copy->passes[i], copy, handler);
    }
    for (PShader* shader = shaders; shader != nullptr && result == PE_NO_ERROR; shader = shader->nextShader) {
        PResult cloned = PE_NO_ERROR;
        // Cloned into the copy's own database, as attachShader refuses a shader from another one.
        // A null clone without an error code is reported as PE_OUT_OF_MEMORY, so the caller never
        // takes a partial copy for success.
        PShader* clone = castTo<PShader>(handler->cloneObject(shader, copy->getDatabase(), &cloned));
        if (clone == nullptr) {
            return cloned != PE_NO_ERROR ? cloned : PE_OUT_OF_MEMORY;
        }
        result = copy->attachShader(clone);
    }
    if (result == PE_NO_ERROR) {
        (void)copy->addMask(getMask()); // PE_INVALID_VALUE only when the copy has every bit already
        // Taken over instead of recomputed, as the passes were copied one for one.
        copy->passConfigUnion = passConfigUnion;
    }
    return result;
}

} // namespace VRDX

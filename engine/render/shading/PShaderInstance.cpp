/*
 * Runs the life of a material: linking it to a shader group, sizing and filling its parameter
 * slots, and keeping the sort key in step with its textures. Slots are matched to the group by
 * index, so the instance's parameter count has to equal the group's. A load takes that count from
 * the file before the group need be resolved, and fixup compares the two afterwards. Most
 * parameter setters only pass the instance to the PShaderParameterGroup part as owner.
 */
#include "engine/render/shading/PShaderInstance.h"

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PHashName.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderParameterObject.h"

namespace VRDX {

// The attribute table below holds the addresses of these ids, and load and save use them to name
// the attributes they read and write.
int32_t PShaderInstance::attributeShaderGroup = 0;
int32_t PShaderInstance::attributeParameterCount = 0;
int32_t PShaderInstance::attributeParameterSavedCount = 0;
int32_t PShaderInstance::attributeRenderSortPriority = 0;

static const PAttributeDescriptor instanceAttributes[] = {
    {"shaderGroup", &PShaderInstance::attributeShaderGroup, ATTRIBUTE_TEXT},
    {"parameterCount", &PShaderInstance::attributeParameterCount, ATTRIBUTE_INT},
    {"parameterSavedCount", &PShaderInstance::attributeParameterSavedCount, ATTRIBUTE_INT},
    {"renderSortPriority", &PShaderInstance::attributeRenderSortPriority, ATTRIBUTE_INT},
};

PElementType PShaderInstance::staticType("SHADERINSTANCE", &PObject::createFunction<PShaderInstance>,
                                         &PObject::staticType, instanceAttributes);

// The share of the group's priority that survives in the key: 0x50000123 keeps 0x50000000.
static constexpr uint32_t PRIORITY_BITS = 0xF0000000u;

PShaderInstance::~PShaderInstance() {
    // Inside a destructor the call binds to this class's version, so the links are released while
    // shaderGroup and the base parts still exist.
    removeAllUserData();
}

void PShaderInstance::removeAllUserData() {
    PObject::removeAllUserData();
    releaseLinks(this);
    (void)PLinkResolver::releaseLink<PShaderGroup>(this, &shaderGroup);
}

const PShaderParameterDefinition* PShaderInstance::getParameterDefinition(uint32_t index) const {
    return shaderGroup != nullptr ? shaderGroup->getParameterDefinition(index) : nullptr;
}

PResult PShaderInstance::setShaderGroup(PShaderGroup* group, PLinkHandler* handler) {
    // A second group is refused because the slots are already sized and indexed for the first one.
    if (shaderGroup != nullptr) {
        return PE_ALREADY_SET;
    }
    const PResult linked = PLinkHandler::setLink(handler, this, group, &shaderGroup);
    if (linked != PE_NO_ERROR) {
        return linked;
    }
    // Linking can succeed and still leave the pointer null; the key and the count then stay as
    // they were.
    if (shaderGroup == nullptr) {
        return PE_NO_ERROR;
    }
    sortKey = shaderGroup->getDefaultRenderSortPriority();
    return setParameterCount(shaderGroup->getParameterCount());
}

// Only the instance's own slots are hashed; a texture that comes from the group's defaults leaves
// the key unchanged. Xor makes the result independent of slot order, and two equal name hashes
// cancel out. Different texture sets can share a key, since just 16 bits of the hash are kept.
uint32_t PShaderInstance::updateSortKey() {
    const uint32_t priority = shaderGroup != nullptr ? shaderGroup->getDefaultRenderSortPriority() & PRIORITY_BITS : 0;
    uint32_t hash = 0;
    for (uint32_t i = 0; i < getParameterCount(); i++) {
        const PShaderParameterValue* value = findParameterValue(i);
        const PTexture* texture = value != nullptr ? value->getTexture() : nullptr;
        if (texture == nullptr) {
            continue;
        }
        // A null text adds nothing; an empty one hashes to the seed.
        if (texture->getID() != nullptr) {
            hash ^= hashName(texture->getID(), NAME_HASH_SEED, 0);
        }
        if (texture->getDatabase() != nullptr && texture->getDatabase()->getName() != nullptr) {
            hash ^= hashName(texture->getDatabase()->getName(), NAME_HASH_SEED, 0);
        }
    }
    // With hash 0x12345678 the shift and mask leave 0x4567, which moves up to 0x04567000; priority
    // 0x50000000 then gives the key 0x54567000.
    sortKey = priority | (((hash >> 4) & 0xFFFFu) << 12);
    return priority;
}

PResult PShaderInstance::setParameterTexture(const char* name, PTexture* texture, uint32_t start,
                                             PLinkHandler* handler) {
    // The key is recomputed whether or not the set succeeded, as it is derived from whatever the
    // slots hold now.
    const PResult result = PShaderParameterGroup::setParameterTexture(name, this, texture, start, handler);
    (void)updateSortKey();
    return result;
}

PResult PShaderInstance::setParameterLight(const char* name, PLightNode* light, uint32_t start, PLinkHandler* handler) {
    return PShaderParameterGroup::setParameterLight(name, this, light, start, handler);
}

PResult PShaderInstance::setParameterObject(const char* name, PShaderParameterObject* object, uint32_t start,
                                            PLinkHandler* handler) {
    return PShaderParameterGroup::setParameterObject(name, this, object, start, handler);
}

PResult PShaderInstance::clearParameter(const char* name, uint32_t start) {
    // The sort key is not recomputed here, so after clearing a texture it stays as it was until
    // updateSortKey runs.
    return PShaderParameterGroup::clearParameter(name, this, start);
}

PResult PShaderInstance::setParameterCount(uint32_t count) {
    return PShaderParameterGroup::setParameterCount(count, this);
}

const PShaderParameterValue* PShaderInstance::getParameterValueByName(const char* name, uint32_t start) const {
    const int32_t index = getParameterIndex(name, start);
    // The sign is tested before the cast, because -1 would turn into index 4294967295.
    return index >= 0 ? findParameterValue((uint32_t)index) : nullptr;
}

const PShaderParameterValue* PShaderInstance::getEffectiveParameterValue(uint32_t index) const {
    const PShaderParameterValue* value = findParameterValue(index);
    // The fallback reads the same index in the group, which relies on both sides numbering their
    // parameters alike.
    if (value == nullptr && shaderGroup != nullptr) {
        value = shaderGroup->findParameterValue(index);
    }
    return value != nullptr ? value->getEffective() : nullptr;
}

// Matching goes by name because two groups may place a parameter at different indices, say
// "diffuse" at 2 here and at 5 in the target. The target must not be null, but it may lack a
// group.
PResult PShaderInstance::copyParametersByName(PShaderInstance* target, PLinkHandler* handler) {
    if (shaderGroup == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    const PShaderGroup* targetGroup = target->getShaderGroup();
    for (uint32_t i = 0; i < getParameterCount(); i++) {
        const PShaderParameterDefinition* definition = shaderGroup->getParameterDefinition(i);
        if (definition == nullptr || definition->name == nullptr) {
            continue;
        }
        const PShaderParameterValue* value = findParameterValue(i);
        if (value == nullptr) {
            // The fallback is this group's default, unless the target's group has a default of its own.
            const int32_t theirs = targetGroup != nullptr ? targetGroup->getParameterIndex(definition->name) : -1;
            const bool targetDefault = theirs >= 0 && targetGroup->findParameterValue((uint32_t)theirs) != nullptr;
            value = targetDefault ? nullptr : shaderGroup->findParameterValue(i);
        }
        // Nothing is written when neither side of the fallback applies, so the target goes on
        // using its own group's default.
        if (value == nullptr) {
            continue;
        }
        PResult result = PE_NO_ERROR;
        // A texture or light value whose pointer is null drops to the last branch and is copied as
        // plain data.
        if (value->type == SHADER_PARAMETER_TEXTURE && value->texture != nullptr) {
            result = target->setParameterTexture(definition->name, value->texture, 0, handler);
        } else if (isLightParameterType(definition->type) && value->light != nullptr) {
            result = target->setParameterLight(definition->name, value->light, 0, handler);
        } else {
            result = target->setParameterValue(definition->name, value->data);
        }
        // Running out of memory ends the copy at once; parameters copied before that stay in the
        // target.
        if (result == PE_OUT_OF_MEMORY) {
            return result;
        }
        // A linked parameter object is set in addition to the plain value, after it.
        if (value->object != nullptr &&
            target->setParameterObject(definition->name, value->object, 0, handler) == PE_OUT_OF_MEMORY) {
            return PE_OUT_OF_MEMORY;
        }
    }
    return PE_NO_ERROR;
}

PResult PShaderInstance::postLoadCheck() {
    // An instance without a group passes the check and still gets its key. A failed check returns
    // early and leaves the key untouched.
    if (shaderGroup != nullptr) {
        if (getParameterCount() != shaderGroup->getParameterCount()) {
            return PE_LINK_INVALIDATED;
        }
        for (uint32_t i = 0; i < getParameterCount(); i++) {
            const PShaderParameterValue* value = findParameterValue(i);
            const PShaderParameterDefinition* definition = shaderGroup->getParameterDefinition(i);
            if (value == nullptr || definition == nullptr) {
                continue;
            }
            const PDataTypeInfo* wanted = getDataTypeInfo(definition->format);
            const PDataTypeInfo* held = getDataTypeInfo(value->format);
            // An unknown format counts as 0 components. A definition wanting 4 rejects a value
            // holding 3, while one wanting 3 accepts a value holding 4.
            const uint32_t wantedComponents = wanted != nullptr ? wanted->componentCount : 0;
            const uint32_t heldComponents = held != nullptr ? held->componentCount : 0;
            if (value->type != definition->type || wantedComponents > heldComponents) {
                return PE_LINK_INVALIDATED;
            }
        }
    }
    (void)updateSortKey();
    return PE_NO_ERROR;
}

PResult PShaderInstance::fixup() {
    return postLoadCheck();
}

PResult PShaderInstance::load(PParser* parser) {
    const char* groupText = nullptr;
    uint32_t count = 0;
    uint32_t savedCount = 0;
    int32_t priority = 0;
    if (!parser->readStringAttribute(attributeShaderGroup, &groupText) ||
        !readFileCount(parser, attributeParameterCount, &count) ||
        !readFileCount(parser, attributeParameterSavedCount, &savedCount) ||
        !parser->getAttribute(attributeRenderSortPriority, &priority)) {
        return PE_CORRUPT_DATA;
    }
    // The count sizes the value slots before the group that backs it is known: a bound keeps a damaged
    // count from asking for gigabytes.
    if (count > MAX_FILE_PARAMETERS || savedCount > count) {
        return PE_CORRUPT_DATA;
    }
    PResult result = PLinkResolver::requestLink<PShaderGroup>(this, groupText, &shaderGroup);
    if (result == PE_NO_ERROR) {
        // The slots must exist before loadParameters fills them, and the size comes from the file
        // since the group may not be linked yet.
        result = setParameterCount(count);
    }
    // This holds only until the recomputation at the end. If the group is still unresolved there,
    // the priority bits come out as 0 until fixup computes the key again.
    sortKey = (uint32_t)priority;
    if (result == PE_NO_ERROR) {
        result = PObject::load(parser);
    }
    if (result == PE_NO_ERROR) {
        result = loadParameters(parser, this, savedCount);
    }
    (void)updateSortKey();
    return result;
}

PResult PShaderInstance::save(PParser* writer) const {
    // The saved count tells a later load how many value children to read, so it must agree with
    // what saveParameters writes. A key with the top bit set is stored as a negative number,
    // 0x90000000 as -1879048192, and the cast in load restores it.
    const int32_t numbers[3] = {(int32_t)getParameterCount(), (int32_t)countPresentValues(), (int32_t)sortKey};
    PResult result = writer->writeLink<PShaderGroup>(attributeShaderGroup, ATTRIBUTE_LINK, &shaderGroup);
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeParameterCount, ATTRIBUTE_INT, &numbers[0]);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeParameterSavedCount, ATTRIBUTE_INT, &numbers[1]);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeRenderSortPriority, ATTRIBUTE_INT, &numbers[2]);
    }
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    if (result == PE_NO_ERROR) {
        result = saveParameters(writer);
    }
    return result;
}

PResult PShaderInstance::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PShaderInstance* copy = castTo<PShaderInstance>(target);
    // A target of another type ends here with the result of the PObject copy alone.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // The target must not have a group yet, or this fails with PE_ALREADY_SET. It also sizes the
    // target's slots before copyFrom fills them.
    result = copy->setShaderGroup(shaderGroup, handler);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Set after the group, because setShaderGroup overwrites the key with the group's priority.
    copy->sortKey = sortKey;
    return copy->copyFrom(*this, copy, handler);
}

} // namespace VRDX

/*
 * Holds parameter definitions and values, and moves them between memory and scene files. A value
 * keeps its numbers, texture, light and custom source in separate members, and its type decides
 * which of them is read, written or copied. Links go through the link handler or resolver with an
 * owner, so whoever holds a value must release them with that same owner. Loading may leave a link
 * as a pending request, which saving and moving both preserve. Each change takes a stamp from one
 * shared atomic counter, by which consumers notice new values.
 */
#include "engine/render/shading/PShaderParameterValue.h"

#include <cstring>

#include "engine/core/containers/PString.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShaderParameterCustomSource.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/scene/nodes/PLightNode.h"

namespace VRDX {

int32_t PShaderParameterDefinition::attributeName = 0;
int32_t PShaderParameterDefinition::attributeType = 0;
int32_t PShaderParameterDefinition::attributeFormat = 0;

// Each entry ties an attribute's file name to the static member that load and save pass to the
// parser for it.
static const PAttributeDescriptor definitionAttributes[] = {
    {"name", &PShaderParameterDefinition::attributeName, ATTRIBUTE_TEXT},
    {"type", &PShaderParameterDefinition::attributeType, ATTRIBUTE_TEXT},
    {"format", &PShaderParameterDefinition::attributeFormat, ATTRIBUTE_TEXT},
};

PElementType PShaderParameterDefinition::elementType("SHADERINPUTDEFINITION", nullptr, nullptr,
                                                     definitionAttributes);

int32_t PShaderParameterValue::attributeParameterID = 0;
int32_t PShaderParameterValue::attributeType = 0;
int32_t PShaderParameterValue::attributeFormat = 0;
int32_t PShaderParameterValue::attributeCustom = 0;
int32_t PShaderParameterValue::attributeTexture = 0;
int32_t PShaderParameterValue::attributeLight = 0;
int32_t PShaderParameterValue::attributeObject = 0;

static const PAttributeDescriptor valueAttributes[] = {
    {"parameterID", &PShaderParameterValue::attributeParameterID, ATTRIBUTE_INT},
    {"type", &PShaderParameterValue::attributeType, ATTRIBUTE_TEXT},
    {"format", &PShaderParameterValue::attributeFormat, ATTRIBUTE_TEXT},
    {"custom", &PShaderParameterValue::attributeCustom, ATTRIBUTE_TEXT},
    {"texture", &PShaderParameterValue::attributeTexture, ATTRIBUTE_TEXT},
    {"light", &PShaderParameterValue::attributeLight, ATTRIBUTE_TEXT},
    {"object", &PShaderParameterValue::attributeObject, ATTRIBUTE_TEXT},
};

PElementType PShaderParameterValue::elementType("SHADERINPUT", nullptr, nullptr, valueAttributes);

// Written and read by every thread that loads or draws: the increments must not be lost.
static volatile uint32_t changeCounter = 0;

// The data type the numbers of a format travel as in scene files: a half type as the float type with the
// same component count. Null for a format without data type.
static const PDataTypeInfo* fileNumberType(uint32_t format) {
    // The mapping needs the half and float ids to run in the same order: DATA_TYPE_HALF + 2
    // becomes DATA_TYPE_FLOAT + 2. Values are held as floats in memory, so half formats need no
    // conversion when read or written.
    if (format >= DATA_TYPE_HALF && format <= DATA_TYPE_HALF4) {
        format = DATA_TYPE_FLOAT + (format - DATA_TYPE_HALF);
    }
    return getDataTypeInfo(format);
}

bool isLinkSetOrPending(const PLinkProxyBase& proxy) {
    if (proxy.get() != nullptr) {
        return true;
    }
    PString text;
    // With no target yet, a link string is found only while a request is waiting. The text itself
    // is not used, only the result code.
    return PLinkResolver::getLinkString(&text, proxy) == PE_NO_ERROR;
}

PResult PShaderParameterDefinition::setName(const char* text) {
    char* copy = nullptr;
    if (text != nullptr) {
        // The copy is made before the old name is freed, so a failure leaves the old name in place
        // and the text may even be the current name itself.
        copy = PStringPool::get().copyText(text);
        if (copy == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    PStringPool::get().free((void*)name);
    name = copy;
    return PE_NO_ERROR;
}

void PShaderParameterDefinition::clear() {
    PStringPool::get().free((void*)name);
    // Nulled so that a later clear or setName does not free the same text twice.
    name = nullptr;
}

PResult PShaderParameterDefinition::load(PParser* parser) {
    if (parser->getCurrentElement() != &elementType) {
        return PE_CORRUPT_DATA;
    }
    const char* typeName = nullptr;
    if (!parser->readStringAttribute(attributeType, &typeName)) {
        return PE_CORRUPT_DATA;
    }
    // An unrecognized type name is not an error here: it loads as SHADER_PARAMETER_UNKNOWN and
    // would be saved as "unknown". Only a missing type attribute fails.
    type = findShaderParameterType(typeName);
    const char* text = nullptr;
    format = parser->readStringAttribute(attributeFormat, &text) ? getDataTypeId(text) : DATA_TYPE_NONE;
    // Reset so that a missing name attribute cannot leave the format's text here to be taken as
    // the name; null makes setName clear the old one.
    text = nullptr;
    parser->readStringAttribute(attributeName, &text);
    const PResult result = setName(text);
    if (result != PE_NO_ERROR) {
        return result;
    }
    parser->skipChildElement();
    return PE_NO_ERROR;
}

PResult PShaderParameterDefinition::save(PParser* writer) const {
    PResult result = writer->beginElement(&elementType);
    if (result == PE_NO_ERROR && name != nullptr) {
        result = writer->writeAttribute(attributeName, ATTRIBUTE_TEXT, name);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeType, ATTRIBUTE_TEXT, getShaderParameterTypeName(type));
    }
    // A format id without type info is left out of the file, and load then reads the missing
    // attribute as DATA_TYPE_NONE.
    const PDataTypeInfo* info = getDataTypeInfo(format);
    if (result == PE_NO_ERROR && format != DATA_TYPE_NONE && info != nullptr) {
        result = writer->writeAttribute(attributeFormat, ATTRIBUTE_TEXT, info->name);
    }
    return result == PE_NO_ERROR ? writer->endEmptyElement() : result;
}

PShaderParameterValue::PShaderParameterValue() : data{}, changeStamp(takeChangeStamp()) {
}

uint32_t PShaderParameterValue::takeChangeStamp() {
    // atomicAdd gives the counter after the addition, so one is taken off: the first call returns
    // 0 and leaves the counter at 1. Threads that call at the same moment still get different
    // stamps.
    return atomicAdd(&changeCounter, 1) - 1;
}

uint32_t PShaderParameterValue::getChangeCounter() {
    // This is the stamp the next change will get, not the last one given out.
    return atomicLoad(&changeCounter);
}

const PShaderParameterValue* PShaderParameterValue::getEffective() const {
    // Follows one link only: if the shared object has an object link of its own, that one is not
    // followed. The cast matters because the value is the second base of PShaderParameterObject,
    // so its address differs from the object's.
    return object != nullptr ? static_cast<const PShaderParameterValue*>(object) : this;
}

PTexture* PShaderParameterValue::getTexture() const {
    // The type is tested first because a texture link can outlast a change of type, and must not
    // be used once the value means something else.
    return type == SHADER_PARAMETER_TEXTURE ? castTo<PTexture>(texture) : nullptr;
}

PLightNode* PShaderParameterValue::getLight() const {
    return isLightParameterType(type) ? castTo<PLightNode>(light) : nullptr;
}

PResult PShaderParameterValue::linkTexture(PObject* owner, PTexture* target, PLinkHandler* handler) {
    return PLinkHandler::setLink<PTexture>(handler, owner, target, &texture);
}

PResult PShaderParameterValue::linkLight(PObject* owner, PLightNode* target, PLinkHandler* handler) {
    return PLinkHandler::setLink<PLightNode>(handler, owner, target, &light);
}

PResult PShaderParameterValue::linkObject(PObject* owner, PShaderParameterObject* target,
                                          PLinkHandler* handler) {
    return PLinkHandler::setLink<PShaderParameterObject>(handler, owner, target, &object);
}

// Each member is cleared whatever the release answers.
void PShaderParameterValue::releaseLinks(PObject* owner) {
    (void)PLinkResolver::releaseLink<PTexture>(owner, &texture);
    (void)PLinkResolver::releaseLink<PLightNode>(owner, &light);
    (void)PLinkResolver::releaseLink<PShaderParameterObject>(owner, &object);
}

// The links, and any request still pending for them, follow whatever copyLink answers: PE_NOT_FOUND only says
// that link tracking kept no record of one (an empty member).
void PShaderParameterValue::moveFrom(PShaderParameterValue& source) {
    // The stamp is carried over rather than renewed: moving a value in memory does not change it,
    // so a consumer that already sent it need not send it again.
    std::memcpy(data, source.data, sizeof(data));
    type = source.type;
    format = source.format;
    changeStamp = source.changeStamp;
    custom = source.custom;
    (void)PLinkResolver::copyLink<PTexture>(&source.texture, &texture);
    (void)PLinkResolver::copyLink<PLightNode>(&source.light, &light);
    (void)PLinkResolver::copyLink<PShaderParameterObject>(&source.object, &object);
    // The members are emptied so that releasing the source later cannot drop links that now belong
    // here. The custom pointer has no link registration and may stay.
    source.texture = nullptr;
    source.light = nullptr;
    source.object = nullptr;
}

PResult PShaderParameterValue::copyFrom(const PShaderParameterValue& source, PObject* owner,
                                        PLinkHandler* handler) {
    // Copying onto itself would relink the value's own targets and take a new stamp for nothing.
    if (&source == this) {
        return PE_NO_ERROR;
    }
    PResult result = PE_NO_ERROR;
    // The source's type picks the one thing copied. A texture, light or custom value whose
    // reference is null falls through to the last branch and copies its numbers instead.
    if (source.type == SHADER_PARAMETER_CUSTOM && source.custom != nullptr) {
        custom = source.custom;
    } else if (source.type == SHADER_PARAMETER_TEXTURE && source.texture != nullptr) {
        result = linkTexture(owner, source.texture, handler);
    } else if (isLightParameterType(source.type) && source.light != nullptr) {
        result = linkLight(owner, source.light, handler);
    } else {
        std::memcpy(data, source.data, sizeof(data));
    }
    // Type, format and stamp are set even when linking failed, so after an error the value already
    // has the source's type but may lack its reference.
    type = source.type;
    format = source.format;
    stamp();
    // The object link comes on top of the value's own content, so the copy still has its own
    // numbers or reference to fall back on when it is unlinked.
    if (result == PE_NO_ERROR && source.object != nullptr) {
        result = linkObject(owner, source.object, handler);
    }
    return result;
}

PResult PShaderParameterValue::load(PParser* parser, PObject* owner) {
    if (parser->getCurrentElement() != &elementType) {
        return PE_CORRUPT_DATA;
    }
    const char* text = nullptr;
    if (!parser->readStringAttribute(attributeType, &text)) {
        return PE_CORRUPT_DATA;
    }
    type = findShaderParameterType(text);
    // Without a format attribute the member keeps what it had, which is DATA_TYPE_NONE in a newly
    // constructed value.
    if (parser->readStringAttribute(attributeFormat, &text)) {
        format = getDataTypeId(text);
    }
    PResult result = PE_NO_ERROR;
    // Requested for every type, since any value can be replaced by a shared one. The target may
    // arrive later, so object can still be null after a successful load.
    if (parser->readStringAttribute(attributeObject, &text)) {
        result = PLinkResolver::requestLink<PShaderParameterObject>(owner, text, &object);
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    if (isNumberParameterType(type) && format != DATA_TYPE_NONE) {
        // One element of the format fills the numbers; a format larger than the 16 floats is no value, one
        // without bytes ("NULL") has no numbers to read.
        const PDataTypeInfo* numbers = fileNumberType(format);
        // The array holds 16 floats, 64 bytes, and readValues fills it directly, so this test must
        // come before the read. A four by four float matrix just fits; a half4 is measured as a
        // float4, 16 bytes.
        if (numbers == nullptr || numbers->totalBytes > sizeof(data)) {
            return PE_CORRUPT_DATA;
        }
        if (numbers->totalBytes != 0) {
            result = parser->readValues(numbers, data, 1);
        }
    } else if (type == SHADER_PARAMETER_TEXTURE) {
        // A texture value without the attribute is valid and simply has no link; the light branch
        // below works the same way.
        if (parser->readStringAttribute(attributeTexture, &text)) {
            result = PLinkResolver::requestLink<PTexture>(owner, text, &texture);
        }
    } else if (isLightParameterType(type)) {
        if (parser->readStringAttribute(attributeLight, &text)) {
            result = PLinkResolver::requestLink<PLightNode>(owner, text, &light);
        }
    } else if (type == SHADER_PARAMETER_CUSTOM && parser->readStringAttribute(attributeCustom, &text)) {
        // Custom sources are looked up at once, unlike links, so the source must be registered
        // before the file is loaded.
        custom = PShaderParameterCustomSource::find(text);
        if (custom == nullptr) {
            return PE_CORRUPT_DATA;
        }
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Reached only on success: the new stamp makes consumers send the value again, and the parser
    // moves on past the element.
    stamp();
    parser->skipChildElement();
    return PE_NO_ERROR;
}

PResult PShaderParameterValue::save(PParser* writer, int32_t parameterID) const {
    PResult result = writer->beginElement(&elementType);
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeParameterID, ATTRIBUTE_INT, &parameterID);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeType, ATTRIBUTE_TEXT, getShaderParameterTypeName(type));
    }
    // The format is written under its own name, even a half type whose numbers follow as floats.
    // Load applies the same mapping, so both sides agree on the layout.
    const PDataTypeInfo* formatInfo = getDataTypeInfo(format);
    if (result == PE_NO_ERROR && format != DATA_TYPE_NONE && formatInfo != nullptr) {
        result = writer->writeAttribute(attributeFormat, ATTRIBUTE_TEXT, formatInfo->name);
    }
    // Written before the numbers because it is an attribute, while the numbers are the element's
    // data.
    if (result == PE_NO_ERROR && isLinkSetOrPending(PConstLinkProxy<PShaderParameterObject>(&object))) {
        result = writer->writeLink<PShaderParameterObject>(attributeObject, ATTRIBUTE_LINK, &object);
    }
    if (result == PE_NO_ERROR && isNumberParameterType(type) && format != DATA_TYPE_NONE) {
        const PDataTypeInfo* numbers = fileNumberType(format);
        // These limits match those in load, so numbers are never written that load would refuse or
        // that would read past the array.
        if (numbers != nullptr && numbers->totalBytes != 0 && numbers->totalBytes <= sizeof(data)) {
            result = writer->writeValues(numbers, data, 1);
        }
    } else if (result == PE_NO_ERROR && type == SHADER_PARAMETER_TEXTURE &&
               isLinkSetOrPending(PConstLinkProxy<PTexture>(&texture))) {
        result = writer->writeLink<PTexture>(attributeTexture, ATTRIBUTE_LINK, &texture);
    } else if (result == PE_NO_ERROR && isLightParameterType(type) &&
               isLinkSetOrPending(PConstLinkProxy<PLightNode>(&light))) {
        result = writer->writeLink<PLightNode>(attributeLight, ATTRIBUTE_LINK, &light);
    } else if (result == PE_NO_ERROR && type == SHADER_PARAMETER_CUSTOM && custom != nullptr) {
        result = writer->writeAttribute(attributeCustom, ATTRIBUTE_TEXT, custom->name);
    }
    // After a failed write the element is left open and the first error is returned, so the caller
    // should give up on the file.
    return result == PE_NO_ERROR ? writer->endElement(&elementType) : result;
}

} // namespace VRDX

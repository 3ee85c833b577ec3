/*
 * Loads, saves and copies the two stream instance classes and defines their element types and
 * attribute tables. The format is positional: the element's own attributes come first, then the
 * base class part, then one child per source and one per stream slot. load and save must therefore
 * keep the same order. Loading stores links and binding pairs, and rebuild later turns the pairs
 * into streams. The multi-instance wraps the same steps around its single extra value.
 */
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/shading/PShaderParameterValue.h"

namespace VRDX {

// The tables below hold the addresses of these ids, and load and save pass the ids to the parser
// to name an attribute.
int32_t PRenderStreamInstance::attributeSourceCount = 0;
int32_t PRenderStreamInstance::attributeIndices = 0;
int32_t PRenderStreamInstance::attributeSource = 0;
int32_t PRenderStreamInstance::attributeSourceId = 0;
int32_t PRenderStreamInstance::attributeStreamIndex = 0;
int32_t PRenderStreamMultiInstance::attributeInstanceCount = 0;

// The link is declared as text because load reads it as a string and passes it to the link
// resolver, while save writes it with writeLink.
static const PAttributeDescriptor streamInstanceAttributes[] = {
    {"sourceCount", &PRenderStreamInstance::attributeSourceCount, ATTRIBUTE_INT},
    {"indices", &PRenderStreamInstance::attributeIndices, ATTRIBUTE_TEXT},
};
static const PAttributeDescriptor sourceAttributes[] = {
    {"source", &PRenderStreamInstance::attributeSource, ATTRIBUTE_TEXT},
};
static const PAttributeDescriptor bindingAttributes[] = {
    {"sourceID", &PRenderStreamInstance::attributeSourceId, ATTRIBUTE_INT},
    {"streamID", &PRenderStreamInstance::attributeStreamIndex, ATTRIBUTE_INT},
};
static const PAttributeDescriptor multiAttributes[] = {
    {"instanceCount", &PRenderStreamMultiInstance::attributeInstanceCount, ATTRIBUTE_INT},
};

PElementType PRenderStreamInstance::staticType("RENDERSTREAMINSTANCE",
                                               &PObject::createFunction<PRenderStreamInstance>,
                                               &PRenderInstance::staticType, streamInstanceAttributes);
// The source and binding types have neither a create function nor a parent type: they are child
// records read in place by loadSources and loadBindings, not objects of their own.
PElementType PRenderStreamInstance::sourceType("RENDERINSTANCESOURCE", nullptr, nullptr, sourceAttributes);
PElementType PRenderStreamInstance::bindingType("RENDERINSTANCESTREAM", nullptr, nullptr, bindingAttributes);
PElementType PRenderStreamMultiInstance::staticType("RENDERSTREAMMULTIINSTANCE",
                                                    &PObject::createFunction<PRenderStreamMultiInstance>,
                                                    &PRenderStreamInstance::staticType, multiAttributes);

// The count only claims: the list grows as the children arrive.
PResult PRenderStreamInstance::loadSources(PParser* parser, uint32_t claimed) {
    for (uint32_t i = 0; i < claimed; i++) {
        const char* text = nullptr;
        // A child of another type, or one without its source text, means the file holds fewer
        // sources than it claims, and loading stops.
        if (parser->getCurrentElement() != &sourceType || !parser->readStringAttribute(attributeSource, &text)) {
            return PE_CORRUPT_DATA;
        }
        // Slot i must exist before a link is requested into it, so the list grows just when i
        // reaches its end.
        if (i == getSourceCount() && setSourceCount(nextListCapacity(i, claimed), true) != PE_NO_ERROR) {
            return PE_OUT_OF_MEMORY;
        }
        // The link may still be pending after this, so the sources are not compared here as
        // setSource would do.
        const PResult result = PLinkResolver::requestLink<PRenderDataSource>(this, text, sources.slot(i));
        if (result != PE_NO_ERROR) {
            return result;
        }
        parser->skipChildElement();
    }
    return PE_NO_ERROR;
}

// The loop runs over the stream count, so the base part must be loaded before this is called.
PResult PRenderStreamInstance::loadBindings(PParser* parser) {
    for (uint32_t slot = 0; slot < getStreamCount(); slot++) {
        int32_t source = -1;
        int32_t stream = -1;
        if (parser->getCurrentElement() != &bindingType || !parser->getAttribute(attributeSourceId, &source) ||
            !parser->getAttribute(attributeStreamIndex, &stream)) {
            return PE_CORRUPT_DATA;
        }
        // The pair is stored as read. rebuild later treats a source index outside the list as
        // unbound and reports a missing stream of a valid source.
        bindings[slot] = {source, stream};
        parser->skipChildElement();
    }
    return PE_NO_ERROR;
}

PResult PRenderStreamInstance::load(PParser* parser) {
    uint32_t claimed = 0;
    if (!readFileCount(parser, attributeSourceCount, &claimed)) {
        return PE_CORRUPT_DATA;
    }
    const char* indicesText = nullptr;
    PResult result = PE_NO_ERROR;
    // An empty text counts as no index source, the same as a missing attribute.
    if (parser->readStringAttribute(attributeIndices, &indicesText) && indicesText[0] != 0) {
        result = PLinkResolver::requestLink<PRenderDataSource>(this, indicesText, &indices);
    }
    if (result == PE_NO_ERROR) {
        // The first allocation is capped at FILE_LIST_START whatever the file claims; loadSources
        // grows the list from there.
        result = setSourceCount(umin(claimed, FILE_LIST_START), true);
    }
    if (result == PE_NO_ERROR) {
        result = PRenderInstance::load(parser);
    }
    if (result == PE_NO_ERROR) {
        result = loadSources(parser, claimed);
    }
    if (result == PE_NO_ERROR) {
        // Growing in steps need not end on the claimed number, so the count is set to it exactly
        // before the bindings are read.
        result = setSourceCount(claimed, true);
    }
    if (result == PE_NO_ERROR) {
        result = loadBindings(parser);
    }
    return result;
}

PResult PRenderStreamInstance::save(PParser* writer) const {
    const int32_t count = (int32_t)getSourceCount();
    PResult result = writer->writeAttribute(attributeSourceCount, ATTRIBUTE_INT, &count);
    // A pending link is written too, so saving before it is resolved does not lose it.
    if (result == PE_NO_ERROR && isLinkSetOrPending(PConstLinkProxy<PRenderDataSource>(&indices))) {
        result = writer->writeLink<PRenderDataSource>(attributeIndices, ATTRIBUTE_LINK, &indices);
    }
    if (result == PE_NO_ERROR) {
        result = PRenderInstance::save(writer);
    }
    // Empty entries are written as well, because load expects exactly sourceCount children.
    for (uint32_t i = 0; i < getSourceCount() && result == PE_NO_ERROR; i++) {
        result = writer->beginElement(&sourceType);
        if (result == PE_NO_ERROR) {
            result = writer->writeLink<PRenderDataSource>(attributeSource, ATTRIBUTE_LINK, sources.slot(i));
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    // Unbound slots are written as {-1, -1}, since load reads one child for every stream slot.
    for (uint32_t slot = 0; slot < getStreamCount() && result == PE_NO_ERROR; slot++) {
        result = writer->beginElement(&bindingType);
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributeSourceId, ATTRIBUTE_INT, &bindings[slot].source);
        }
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributeStreamIndex, ATTRIBUTE_INT, &bindings[slot].stream);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    return result;
}

PResult PRenderStreamInstance::copyInto(PObject* target, PLinkHandler* handler) const {
    // The base copy comes first because copySourcesTo fills pairs only up to the target's stream
    // count. A target of another class ends with the base copy's result.
    const PResult result = PRenderInstance::copyInto(target, handler);
    PRenderStreamInstance* copy = castTo<PRenderStreamInstance>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    return copySourcesTo(copy, handler);
}

PResult PRenderStreamMultiInstance::load(PParser* parser) {
    // The count is read before the base load, which moves the parser on to the child elements.
    if (!readFileCount(parser, attributeInstanceCount, &instanceCount)) {
        return PE_CORRUPT_DATA;
    }
    return PRenderStreamInstance::load(parser);
}

PResult PRenderStreamMultiInstance::save(PParser* writer) const {
    // ATTRIBUTE_INT is written from a signed integer, so the unsigned member goes through a local
    // copy.
    const int32_t count = (int32_t)instanceCount;
    const PResult result = writer->writeAttribute(attributeInstanceCount, ATTRIBUTE_INT, &count);
    return result == PE_NO_ERROR ? PRenderStreamInstance::save(writer) : result;
}

PResult PRenderStreamMultiInstance::copyInto(PObject* target, PLinkHandler* handler) const {
    const PResult result = PRenderStreamInstance::copyInto(target, handler);
    PRenderStreamMultiInstance* copy = castTo<PRenderStreamMultiInstance>(target);
    // A target that is a plain stream instance still receives the shared part and reports success;
    // only the instance count is left out.
    if (result == PE_NO_ERROR && copy != nullptr) {
        copy->instanceCount = instanceCount;
    }
    return result;
}

} // namespace VRDX

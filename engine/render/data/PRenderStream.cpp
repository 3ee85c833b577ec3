/*
 * Presents one stream of a data block through a link to the block and an index into its stream
 * descriptors. The descriptor is looked up again for each question about type or data, so nothing
 * cached here can go stale when the link or index changes. Loading, saving and copying carry these
 * two values beside the object part. Queries allow for a missing block, and binding is passed on
 * to the block.
 */
#include "engine/render/data/PRenderStream.h"

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"

namespace VRDX {

int32_t PRenderStream::attributeDataBlock = 0;
int32_t PRenderStream::attributeSubStream = 0;

static const PAttributeDescriptor streamAttributes[] = {
    {"dataBlock", &PRenderStream::attributeDataBlock, ATTRIBUTE_TEXT},
    {"subStream", &PRenderStream::attributeSubStream, ATTRIBUTE_INT},
};

PElementType PRenderStream::staticType("RENDERSTREAM", &PObject::createFunction<PRenderStream>,
                                       &PObject::staticType, streamAttributes);

// Leaves the parent's stream list first, so that the data source keeps no pointer to a stream
// being destroyed. The cast gives null for a parent that is no data source, and then there is no
// list to leave.
PRenderStream::~PRenderStream() {
    PRenderDataSource* source = castTo<PRenderDataSource>(getParentObject());
    if (source != nullptr) {
        source->removeStreamEntries(this);
    }
    (void)PLinkResolver::releaseLink<PDataBlock>(this, &dataBlock);
}

PResult PRenderStream::load(PParser* parser) {
    const char* text = nullptr;
    if (!parser->readStringAttribute(attributeDataBlock, &text) || text[0] == '\0') {
        return PE_CORRUPT_DATA;
    }
    PResult result = PLinkResolver::requestLink<PDataBlock>(this, text, &dataBlock);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Any integer is accepted here; getDescriptor deals with a negative index when the stream is
    // used.
    if (!parser->getAttribute(attributeSubStream, &subStream)) {
        return PE_CORRUPT_DATA;
    }
    return PObject::load(parser);
}

PResult PRenderStream::save(PParser* writer) const {
    PResult result = writer->writeLink<PDataBlock>(attributeDataBlock, ATTRIBUTE_LINK, &dataBlock);
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeSubStream, ATTRIBUTE_INT, &subStream);
    }
    return result == PE_NO_ERROR ? PObject::save(writer) : result;
}

PResult PRenderStream::copyInto(PObject* target, PLinkHandler* handler) const {
    const PResult result = PObject::copyInto(target, handler);
    PRenderStream* copy = castTo<PRenderStream>(target);
    // A target that is no PRenderStream gets the object part alone, and that counts as success.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    return copyDataBlockLink(copy, handler);
}

PResult PRenderStream::setDataBlock(PDataBlock* block, int32_t index, PLinkHandler* handler) {
    // Stored before the link is made, so the new index stays even when the handler reports a
    // failure.
    subStream = index;
    return PLinkHandler::setLink<PDataBlock>(handler, this, block, &dataBlock);
}

PResult PRenderStream::copyDataBlockLink(PRenderStream* target, PLinkHandler* handler) const {
    return target->setDataBlock(dataBlock, subStream, handler);
}

const PStreamDescriptor* PRenderStream::getDescriptor() const {
    // Negative values are ruled out before the cast, which would turn the initial -1 into
    // 4294967295.
    if (dataBlock == nullptr || subStream < 0) {
        return nullptr;
    }
    return dataBlock->getStream((uint32_t)subStream);
}

const PRenderDataType* PRenderStream::getRenderType() const {
    const PStreamDescriptor* descriptor = getDescriptor();
    return descriptor != nullptr ? descriptor->renderType : &PRenderDataType::none;
}

const PDataTypeInfo* PRenderStream::getDataTypeName() const {
    const PStreamDescriptor* descriptor = getDescriptor();
    return descriptor != nullptr ? descriptor->dataType : getDataTypeInfo(DATA_TYPE_NULL);
}

uint8_t* PRenderStream::getElementData() const {
    const PStreamDescriptor* descriptor = getDescriptor();
    // A descriptor exists only with a block, so dataBlock needs no null test of its own here.
    if (descriptor == nullptr || dataBlock->getData() == nullptr) {
        return nullptr;
    }
    return dataBlock->getData() + descriptor->offset;
}

// Depends on the block alone: a stream whose index is out of range still reports the block's
// count.
uint32_t PRenderStream::getElementCount() const {
    return dataBlock != nullptr ? dataBlock->getElementCount() : 0;
}

PRenderBinding* PRenderStream::bind(PRenderInterface* renderInterface) {
    return dataBlock != nullptr ? dataBlock->getBoundData(renderInterface) : nullptr;
}

// The binding is the block's, not the stream's, so other streams that view the same block share
// the effect.
void PRenderStream::unbind(PRenderInterface* renderInterface) {
    if (dataBlock != nullptr) {
        dataBlock->releaseBoundDataFor(renderInterface);
    }
}

} // namespace VRDX

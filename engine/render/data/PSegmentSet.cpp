/*
 * Keeps an owned list of data sources and carries it through loading, saving, cloning and
 * destruction. Ownership is the parent link: a segment is deleted or released by the set only
 * while its parent is this set. The list lives in inlineSegment while the count is below 2 and in
 * a heap array otherwise, and setSegmentCount keeps that rule for the other methods. The count
 * must therefore be set before entries are stored.
 */
#include "engine/render/data/PSegmentSet.h"

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PSceneFileValues.h"

namespace VRDX {

int32_t PSegmentSet::attributeSegmentCount = 0;

static const PAttributeDescriptor segmentSetAttributes[] = {
    {"segmentCount", &PSegmentSet::attributeSegmentCount, ATTRIBUTE_INT},
};

PElementType PSegmentSet::staticType("SEGMENTSET", &PObject::createFunction<PSegmentSet>,
                                     &PObject::staticType, segmentSetAttributes);

PSegmentSet::~PSegmentSet() {
    for (uint32_t i = 0; i < segmentCount; i++) {
        PRenderDataSource* segment = segments[i];
        if (segment == nullptr || segment->getParentObject() != this) {
            continue;
        }
        // Clears each entry that names this segment before it is deleted: in the list A, B, A the
        // third entry would otherwise be read and deleted a second time.
        for (uint32_t j = i; j < segmentCount; j++) {
            if (segments[j] == segment) {
                segments[j] = nullptr;
            }
        }
        delete segment;
    }
    if (segments != &inlineSegment) {
        PMemory::free(segments);
    }
}

PResult PSegmentSet::setSegmentCount(uint32_t count) {
    if (count <= segmentCount) {
        // Below 2 entries the list moves back in place, and the first entry is saved before the
        // array goes. Shrinking from 5 to 3 keeps the array; growing later copies just the 3
        // counted entries, so the dropped ones come back as null.
        if (count < 2 && segments != &inlineSegment) {
            inlineSegment = count == 1 ? segments[0] : nullptr;
            PMemory::free(segments);
            segments = &inlineSegment;
        }
        segmentCount = count;
        return PE_NO_ERROR;
    }
    PRenderDataSource** fresh = &inlineSegment;
    if (count > 1) {
        fresh = (PRenderDataSource**)PMemory::allocate((size_t)count * sizeof(PRenderDataSource*));
        if (fresh == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    // The old entries are copied before their array is freed. Growing from 0 to 1 writes null over
    // whatever an earlier shrink left in inlineSegment.
    for (uint32_t i = 0; i < count; i++) {
        fresh[i] = i < segmentCount ? segments[i] : nullptr;
    }
    if (segments != &inlineSegment) {
        PMemory::free(segments);
    }
    if (fresh != &inlineSegment) {
        inlineSegment = nullptr;
    }
    segments = fresh;
    segmentCount = count;
    return PE_NO_ERROR;
}

PResult PSegmentSet::setSegment(uint32_t index, PRenderDataSource* source) {
    if (index >= segmentCount) {
        return PE_OUT_OF_RANGE;
    }
    if (source != nullptr) {
        // A source that has a parent is refused even when that parent is this set, so storing a
        // segment again over its own entry fails too.
        if (source->getParentObject() != nullptr) {
            return PE_INVALID_VALUE;
        }
        // The link is made before the list is touched, so a refusal leaves the old entry in place.
        const PResult result = setParentObject(source, this);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    PRenderDataSource* replaced = segments[index];
    segments[index] = source;
    if (replaced != nullptr && replaced->getParentObject() == this) {
        // The replaced segment stays owned while another entry still names it.
        for (uint32_t i = 0; i < segmentCount; i++) {
            if (segments[i] == replaced) {
                return PE_NO_ERROR;
            }
        }
        // Out of the list, its database owns it again (and deletes it, unless its caller does first).
        replaced->setParentLink(nullptr);
    }
    return PE_NO_ERROR;
}

PResult PSegmentSet::load(PParser* parser) {
    uint32_t countInFile = 0;
    if (!readFileCount(parser, attributeSegmentCount, &countInFile)) {
        return PE_CORRUPT_DATA;
    }
    // The list grows as the segments arrive, not from the count.
    PResult result = setSegmentCount(umin(countInFile, FILE_LIST_START));
    if (result == PE_NO_ERROR) {
        result = PObject::load(parser);
    }
    for (uint32_t i = 0; i < countInFile && result == PE_NO_ERROR; i++) {
        // The element's type is checked before anything is loaded, which is what the static_cast
        // further down relies on.
        const PElementType* type = parser->getCurrentElement();
        if (type == nullptr || !type->isA(&PRenderDataSource::staticType)) {
            return PE_CORRUPT_DATA;
        }
        if (i == segmentCount) {
            // For a count of 200 the list has 64 entries at first, then 128, then 200. Entries not
            // reached yet are null, so a load that stops halfway leaves a list the destructor can
            // walk.
            result = setSegmentCount(nextListCapacity(segmentCount, countInFile));
        }
        PObject* object = nullptr;
        if (result == PE_NO_ERROR) {
            result = loadChildObject(parser, getDatabase(), &object);
        }
        if (result == PE_NO_ERROR) {
            result = setParentObject(object, this);
        }
        if (result == PE_NO_ERROR) {
            segments[i] = static_cast<PRenderDataSource*>(object);
        }
        parser->nextElement(true);
    }
    return result;
}

// Writes the parts in the order load reads them: the count, the object part, then the segments as
// child elements.
PResult PSegmentSet::save(PParser* writer) const {
    const int32_t countOut = (int32_t)segmentCount;
    PResult result = writer->writeAttribute(attributeSegmentCount, ATTRIBUTE_INT, &countOut);
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    for (uint32_t i = 0; i < segmentCount && result == PE_NO_ERROR; i++) {
        if (segments[i] != nullptr) {
            result = segments[i]->saveElement(writer);
        }
    }
    return result;
}

PResult PSegmentSet::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PSegmentSet* copy = castTo<PSegmentSet>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // The count comes first because setSegment accepts only indices below it. The segments
    // themselves are cloned rather than shared, since a data source has one parent.
    result = copy->setSegmentCount(segmentCount);
    for (uint32_t i = 0; i < segmentCount && result == PE_NO_ERROR; i++) {
        PRenderDataSource* clone = nullptr;
        if (segments[i] != nullptr) {
            PResult cloned = PE_NO_ERROR;
            clone =
                castTo<PRenderDataSource>(handler->cloneObject(segments[i], copy->getDatabase(), &cloned));
        }
        // A clone that belongs elsewhere already stays out of the copy.
        if (clone == nullptr || copy->setSegment(i, clone) != PE_NO_ERROR) {
            copy->segments[i] = nullptr;
        }
    }
    return result;
}

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"

namespace VRDX {

class PRenderDataSource;

/*
===============================================================================

    PSegmentSet

    The data sources that make up one piece of geometry (a mesh split into
    parts by material, for example), as one object for render instances
    and the geometry tools. The set owns its segments (it is their parent
    object) and deletes them when it goes; entries may be null, and a list
    of at most one segment is kept in place. Deleting a data source does
    not take it out of its set: whoever deletes a segment alone clears its
    entry first (setSegment (index, null)). Shrinking the list neither
    deletes nor releases the segments beyond the new count: their caller
    deals with them.

    Scene files ("SEGMENTSET"): segmentCount, the object part, then each
    segment as a child element.

===============================================================================
*/
class PSegmentSet : public PObject {
public:
    PSegmentSet(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PSegmentSet() override; // deletes every segment it owns up to the count

    PElementType* getType() const override { return &staticType; }
    // PE_CORRUPT_DATA without a count or for a child that is no data source
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    // Growing: a new list with the old entries and null after them (PE_OUT_OF_MEMORY, nothing changed);
    // shrinking only lowers the count.
    PResult setSegmentCount(uint32_t count);
    // PE_OUT_OF_RANGE index out of range; with a source, PE_INVALID_VALUE when it has an owner already, lives
    // in another database or the link would make a cycle. Null clears the entry.
    PResult setSegment(uint32_t index, PRenderDataSource* source);

    uint32_t getSegmentCount() const { return segmentCount; }
    PRenderDataSource* getSegment(uint32_t index) const {
        return index < segmentCount ? segments[index] : nullptr;
    }

    static PElementType staticType; // "SEGMENTSET"
    static int32_t attributeSegmentCount;

private:
    uint32_t segmentCount = 0;
    PRenderDataSource* inlineSegment = nullptr; // the list while the count is below 2
    PRenderDataSource** segments = &inlineSegment;
};

} // namespace VRDX

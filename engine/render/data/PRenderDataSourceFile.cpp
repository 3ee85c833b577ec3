/*
 * Turns a render data source into scene-file elements and back. The element's attributes give the
 * counts and the primitive; its children follow in a fixed order: an optional index source, the
 * streams, the packet lists, then one packet-source element per stream. The parser is walked
 * forward through these children, so load and save, with their helpers loadPackets and
 * savePackets, have to keep the same order. Counts from the file are claims to be checked against
 * the elements that really arrive, and the first error ends either direction.
 */
#include <cstring>

#include "engine/core/platform/PArray.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSceneFileValues.h"

namespace VRDX {

// Also true for an element whose type derives from the given one, and false when the parser has no
// current element. load relies on this test before it casts a loaded object.
static bool isElementOf(const PParser* parser, const PElementType* type) {
    const PElementType* current = parser->getCurrentElement();
    return current != nullptr && current->isA(type);
}

PResult PRenderDataSource::load(PParser* parser) {
    uint32_t streamsInFile = 0;
    if (!readFileCount(parser, attributeStreamCount, &streamsInFile)) {
        return PE_CORRUPT_DATA;
    }
    const char* text = nullptr;
    // The primitive is optional: without the attribute the member keeps the value it had.
    if (parser->readStringAttribute(attributePrimitive, &text)) {
        primitive = findPrimitive(text);
    }
    uint32_t packetsInFile = 0;
    uint32_t listsInFile = 0;
    int32_t value = 0;
    // Tests for presence alone; value is scratch, and readFileCount reads the counts again below.
    // Packets need both attributes, so a file with just one of them loads as a source without
    // packets.
    const bool withPackets = parser->getAttribute(attributePacketCount, &value) &&
                             parser->getAttribute(attributePacketListCount, &value);
    if (withPackets && (!readFileCount(parser, attributePacketCount, &packetsInFile) ||
                        !readFileCount(parser, attributePacketListCount, &listsInFile))) {
        return PE_CORRUPT_DATA;
    }
    // The attributes above are read first because from here on the parser's current element is
    // taken to be the first child.
    PResult result = PObject::load(parser);
    if (result != PE_NO_ERROR) {
        return result;
    }

    // A source without indices has its first stream here instead, so another element type is no
    // error and is left for the stream loop.
    if (isElementOf(parser, &PRenderIndexSource::staticType)) {
        PObject* object = nullptr;
        result = loadChildObject(parser, getDatabase(), &object);
        if (result != PE_NO_ERROR) {
            return result;
        }
        // The cast rests on the element type tested above, before the object was loaded.
        setIndexSource(static_cast<PRenderIndexSource*>(object));
        parser->nextElement(true);
    }

    // The list grows as the streams arrive, not from the count.
    result = setStreamCount(umin(streamsInFile, FILE_LIST_START), false);
    for (uint32_t i = 0; i < streamsInFile && result == PE_NO_ERROR; i++) {
        // Only render streams may sit in the list: everything that draws the source reads them as such.
        if (!isElementOf(parser, &PRenderStream::staticType)) {
            return PE_CORRUPT_DATA;
        }
        // Streams are stored in file order, so i reaches streamCount just when the table is full.
        // Growing here, after the element was seen to be a stream, means that a large count with
        // few elements behind it ends in PE_CORRUPT_DATA before a large table is made.
        if (i == streamCount) {
            result = setStreamCount(nextListCapacity(streamCount, streamsInFile), true);
        }
        PObject* object = nullptr;
        if (result == PE_NO_ERROR) {
            result = loadChildObject(parser, getDatabase(), &object);
        }
        if (result == PE_NO_ERROR) {
            result = setStream(i, static_cast<PRenderStream*>(object));
        }
        parser->nextElement(true);
    }
    // Without both packet attributes the streams are the last children, and looking for packet
    // elements would reject the file.
    if (result != PE_NO_ERROR || !withPackets) {
        return result;
    }
    return loadPackets(parser, packetsInFile, listsInFile);
}

// The lists are read before the tables are made, so that the tables never grow larger than what the file
// holds; then the packet list of each stream.
PResult PRenderDataSource::loadPackets(PParser* parser, uint32_t packetsInFile, uint32_t listsInFile) {
    const PDataTypeInfo* uintType = getDataTypeInfo(DATA_TYPE_UINT);
    PArray<uint32_t*> lists; // engine-heap blocks, freed below
    PArray<uint32_t> maxima;
    PResult result = PE_NO_ERROR;
    while (lists.size() < listsInFile && result == PE_NO_ERROR) {
        int32_t maximum = 0;
        // Compared by address, so the element must be exactly the packets type, unlike the isA
        // test used for streams.
        if (parser->getCurrentElement() != &packetsType ||
            !parser->getAttribute(attributeMaxElementCount, &maximum)) {
            result = PE_CORRUPT_DATA;
            break;
        }
        const uint32_t read = (uint32_t)lists.size();
        // Both arrays are reserved together because lists and maxima are parallel: entry n of each
        // belongs to list n. The pushes below ignore their results and depend on this room. If one
        // push failed, the values block would be lost or the two would fall out of step.
        if (read == lists.getCapacity()) {
            const uint32_t grownCapacity = nextListCapacity(read, listsInFile);
            if (!lists.reserve(grownCapacity) || !maxima.reserve(grownCapacity)) {
                result = PE_OUT_OF_MEMORY;
                break;
            }
        }
        void* values = nullptr;
        // A failed read is reported as PE_CORRUPT_DATA, whatever code readFileValues gave.
        if (readFileValues(parser, uintType, packetsInFile, sizeof(uint32_t), 0, &values) != PE_NO_ERROR) {
            result = PE_CORRUPT_DATA;
            break;
        }
        (void)lists.push((uint32_t*)values); // room was made above
        (void)maxima.push((uint32_t)maximum);
        parser->skipChildElement();
    }
    if (result == PE_NO_ERROR) {
        // Must come before the copying, which uses the tables, the stride and packetCount. It
        // waits until the file has delivered as many lists as it announced.
        result = initialisePackets(packetsInFile, listsInFile);
    }
    // Runs after an error too, since the blocks read so far are released here; just the copying
    // depends on success.
    for (size_t list = 0; list < lists.size(); list++) {
        if (result == PE_NO_ERROR) {
            // Lists start packetStride entries apart but hold packetCount values. With a stride of
            // 8 and 5 packets, list 2 fills entries 16 to 20 and leaves 21 to 23 alone.
            std::memcpy(packetLists + list * packetStride, lists[list],
                        (size_t)packetCount * sizeof(uint32_t));
            packetMaxima[list] = maxima[list];
        }
        PMemory::free(lists[list]);
    }

    // One element per stream, in stream order. The early returns in this loop leak nothing, as the
    // temporary lists are already freed.
    for (uint32_t stream = 0; stream < streamCount && result == PE_NO_ERROR; stream++) {
        int32_t list = 0;
        if (parser->getCurrentElement() != &packetSourceType ||
            !parser->getAttribute(attributePacketSource, &list)) {
            return PE_CORRUPT_DATA;
        }
        // The index picks one of the lists wherever the stream is drawn.
        if (list != NO_PACKET_LIST && (list < 0 || (uint32_t)list >= packetListCount)) {
            return PE_CORRUPT_DATA;
        }
        // Holds either NO_PACKET_LIST or a valid list number: with 3 lists, 0 to 2 pass and 3 is
        // rejected above.
        streamPacketLists[stream] = list;
        parser->skipChildElement();
    }
    return result;
}

PResult PRenderDataSource::save(PParser* writer) const {
    const int32_t streamsOut = (int32_t)streamCount;
    const int32_t packetsOut = (int32_t)packetCount;
    const int32_t listsOut = (int32_t)packetListCount;
    PResult result = writer->writeAttribute(attributeStreamCount, ATTRIBUTE_INT, &streamsOut);
    // The same condition as the early return in savePackets. The two must agree, because load
    // expects packet elements whenever both counts are present.
    if (result == PE_NO_ERROR && packetCount != 0 && packetListCount != 0) {
        result = writer->writeAttribute(attributePacketCount, ATTRIBUTE_INT, &packetsOut);
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributePacketListCount, ATTRIBUTE_INT, &listsOut);
        }
    }
    // Left out when there is none, which load accepts.
    if (result == PE_NO_ERROR && primitive != PRIMITIVE_NONE) {
        result = writer->writeAttribute(attributePrimitive, ATTRIBUTE_TEXT, getPrimitiveName(primitive));
    }
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    // Goes before the streams because load looks for it just once, ahead of them.
    if (result == PE_NO_ERROR && indexSource != nullptr) {
        result = indexSource->saveElement(writer);
    }
    for (uint32_t i = 0; i < streamCount && result == PE_NO_ERROR; i++) {
        if (streams[i] != nullptr) {
            result = streams[i]->saveElement(writer);
        }
    }
    return result == PE_NO_ERROR ? savePackets(writer) : result;
}

PResult PRenderDataSource::savePackets(PParser* writer) const {
    if (packetCount == 0 || packetListCount == 0) {
        return PE_NO_ERROR;
    }
    const PDataTypeInfo* uintType = getDataTypeInfo(DATA_TYPE_UINT);
    for (uint32_t list = 0; list < packetListCount; list++) {
        const int32_t maximum = (int32_t)packetMaxima[list];
        PResult result = writer->beginElement(&packetsType);
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributeMaxElementCount, ATTRIBUTE_INT, &maximum);
        }
        if (result == PE_NO_ERROR) {
            // Writes packetCount values from the start of the list, so the padding up to
            // packetStride stays out of the file and the stride may differ after loading.
            result = writer->writeValues(uintType, packetLists + list * packetStride, packetCount);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endElement(&packetsType);
        }
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    // A second pass, after the last list: load checks these numbers against packetListCount, which
    // it knows once the lists are in.
    for (uint32_t stream = 0; stream < streamCount; stream++) {
        const int32_t list = getStreamPacketList(stream);
        PResult result = writer->beginElement(&packetSourceType);
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributePacketSource, ATTRIBUTE_INT, &list);
        }
        if (result == PE_NO_ERROR) {
            // The element carries its attribute and no content; load skips past it after reading
            // that attribute.
            result = writer->endEmptyElement();
        }
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

} // namespace VRDX

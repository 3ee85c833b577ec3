#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/database/PObject.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/interface/PPrimitive.h"

namespace VRDX {

class PRenderDataType;
class PRenderIndexSource;
class PRenderInterface;
class PRenderStream;

/*
===============================================================================

    PRenderDataSource

    The geometry a render interface draws: a list of render streams (each
    a view of one stream of a data block), an optional index source with
    the primitive and the indices, and the source's own primitive for
    drawing without indices. The source owns its streams and its index
    source (it is their parent object) and deletes them when it goes; a
    list of at most one stream is kept in place.

    Packet tables, made by initialisePackets, tell how the elements are
    split into packets: packetListCount lists of packetCount values with
    each list's largest value, and for each stream the list it uses (-1
    for none). The lists live in one zeroed block aligned to 128, each
    padded to a multiple of 4 values.

    Scene files ("RENDERDATASOURCE"): streamCount, the packet counts and
    the primitive; the object part; the index source and the streams as
    child elements; then with packets one "RENDERDATASOURCEPACKETS" per
    list and one "RENDERDATAPACKETSOURCE" per stream.

===============================================================================
*/
class PRenderDataSource : public PObject {
public:
    static constexpr int32_t NO_PACKET_LIST = -1;

    PRenderDataSource(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PRenderDataSource() override; // deletes the streams and the index source it owns

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    virtual PRenderIndexSource* getIndexSource() const { return indexSource; }

    // Streams.
    uint32_t getStreamCount() const { return streamCount; }
    PRenderStream* getStream(uint32_t index) const { return index < streamCount ? streams[index] : nullptr; }
    // A new list of count entries (PE_OUT_OF_MEMORY, nothing changed, when it cannot be had); keep carries
    // the first entries over, the rest are null. Every stream not carried over is deleted.
    PResult setStreamCount(uint32_t count, bool keep);
    // PE_OUT_OF_RANGE index out of range; PE_INVALID_VALUE the stream belongs to another owner or database,
    // or the link would make a cycle. A stream this source replaces returns to its database.
    PResult setStream(uint32_t index, PRenderStream* stream);
    // The old index source returns to its database; the new one is owned when it lives in this database
    // and is not this source or one of its owners.
    void setIndexSource(PRenderIndexSource* source);
    // The first stream at or after start with the render type; the stream count when there is none.
    uint32_t findStreamByRenderType(const PRenderDataType* renderType, uint32_t start) const;
    // A data block and a stream on its sub-stream 0 for every new entry, named from "block" and
    // "stream"; the first failure.
    PResult createStreams(uint32_t count, bool keep);
    // One interleaved block laid out from the pairs (its code), streams for the new entries, and stream i
    // linked to the block's sub-stream i for every i. PE_NULL_POINTER null pairs.
    PResult createInterleavedStreams(uint32_t count, const PStreamTypeId* pairs, uint32_t elementCount);
    void removeStreamEntries(const PRenderStream* stream); // entries holding the stream become null

    // Packets.
    // PE_EMPTY_STRING a zero count, PE_OUT_OF_MEMORY
    PResult initialisePackets(uint32_t packetCount, uint32_t packetListCount);
    // PE_NULL_POINTER null values, PE_OUT_OF_RANGE no such list
    PResult setPacket(uint32_t list, const uint32_t* values);
    PResult fillPacketList(uint32_t list, uint32_t value);       // PE_OUT_OF_RANGE no such list
    PResult setStreamPacketList(uint32_t stream, uint32_t list); // PE_OUT_OF_RANGE either index out of range
    uint32_t getPacketCount() const { return packetCount; }
    uint32_t getPacketListCount() const { return packetListCount; }
    const uint32_t* getPacketList(uint32_t list) const; // null for no such list
    uint32_t getPacketListMaximum(uint32_t list) const; // 0 for no such list
    int32_t getStreamPacketList(uint32_t stream) const; // NO_PACKET_LIST for none

    // Per-interface data of the index source and of every stream's data block: got (made and brought up
    // to date as needed), or released. bind refuses (false, nothing bound) indices that reach past the
    // elements of the shortest stream, which drawing would read beyond its buffers; the first refusal of
    // a source is printed.
    bool bind(PRenderInterface* renderInterface);
    void unbind(PRenderInterface* renderInterface);

    uint32_t getPrimitive() const { return primitive; }
    void setPrimitive(uint32_t value) { primitive = value; }

    static PElementType staticType;       // "RENDERDATASOURCE"
    static PElementType packetsType;      // "RENDERDATASOURCEPACKETS"
    static PElementType packetSourceType; // "RENDERDATAPACKETSOURCE"
    static int32_t attributeStreamCount;
    static int32_t attributePacketCount;
    static int32_t attributePacketListCount;
    static int32_t attributePrimitive;
    static int32_t attributeMaxElementCount;
    static int32_t attributePacketSource;

private:
    PResult createStreamObjects(uint32_t from);
    PResult loadPackets(PParser* parser, uint32_t packetsInFile, uint32_t listsInFile);
    PResult savePackets(PParser* writer) const;
    void freePackets();
    bool indicesFitStreams() const;

    uint32_t streamCount = 0;
    PRenderStream* inlineStream = nullptr; // the list while it holds at most one stream
    PRenderStream** streams = &inlineStream;
    uint32_t primitive = PRIMITIVE_NONE;
    PRenderIndexSource* indexSource = nullptr;
    uint32_t* packetLists = nullptr; // packetListCount lists of packetStride values
    size_t packetStride = 0;         // packetCount rounded up to a multiple of 4
    uint32_t* packetMaxima = nullptr;
    int32_t* streamPacketLists = nullptr; // packetStreamCount entries
    uint32_t packetStreamCount = 0;
    uint32_t packetCount = 0;
    uint32_t packetListCount = 0;
    bool refusalPrinted = false;
};

} // namespace VRDX

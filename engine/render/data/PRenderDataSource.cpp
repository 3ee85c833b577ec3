/*
 * Keeps the streams, index source and packet tables of one drawable geometry. Ownership follows
 * the parent links: the source deletes only objects whose parent it is. setStreamCount sizes the
 * list and setStream fills it, and the create methods and copyInto build on these.
 * initialisePackets sizes its per-stream table from the stream count of that moment, so the
 * streams are set up before the packets. bind checks the indices against the streams before it
 * asks for any bound data.
 */
#include "engine/render/data/PRenderDataSource.h"

#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"

namespace VRDX {

int32_t PRenderDataSource::attributeStreamCount = 0;
int32_t PRenderDataSource::attributePacketCount = 0;
int32_t PRenderDataSource::attributePacketListCount = 0;
int32_t PRenderDataSource::attributePrimitive = 0;
int32_t PRenderDataSource::attributeMaxElementCount = 0;
int32_t PRenderDataSource::attributePacketSource = 0;

static const PAttributeDescriptor sourceAttributes[] = {
    {"streamCount", &PRenderDataSource::attributeStreamCount, ATTRIBUTE_INT},
    {"packetCount", &PRenderDataSource::attributePacketCount, ATTRIBUTE_INT},
    {"packetListCount", &PRenderDataSource::attributePacketListCount, ATTRIBUTE_INT},
    {"primitive", &PRenderDataSource::attributePrimitive, ATTRIBUTE_TEXT},
};
static const PAttributeDescriptor packetsAttributes[] = {
    {"maxElementCount", &PRenderDataSource::attributeMaxElementCount, ATTRIBUTE_INT},
};
static const PAttributeDescriptor packetSourceAttributes[] = {
    {"packetSource", &PRenderDataSource::attributePacketSource, ATTRIBUTE_INT},
};

PElementType PRenderDataSource::staticType("RENDERDATASOURCE", &PObject::createFunction<PRenderDataSource>,
                                           &PObject::staticType, sourceAttributes);
// The null arguments stand where staticType has its create function and its base type: these two
// records describe elements inside a data source, not objects of their own.
PElementType PRenderDataSource::packetsType("RENDERDATASOURCEPACKETS", nullptr, nullptr, packetsAttributes);
PElementType PRenderDataSource::packetSourceType("RENDERDATAPACKETSOURCE", nullptr, nullptr,
                                                 packetSourceAttributes);

static const size_t PACKET_ALIGNMENT = 128;

PRenderDataSource::~PRenderDataSource() {
    // Only what this source owns goes with it; a stream's destructor clears every entry that holds it.
    for (uint32_t i = 0; i < streamCount; i++) {
        PRenderStream* stream = streams[i];
        // A stream held by two entries is deleted at the first; the later entry is null by the
        // time the loop reaches it.
        if (stream != nullptr && stream->getParentObject() == this) {
            streams[i] = nullptr;
            delete stream;
        }
    }
    if (indexSource != nullptr && indexSource->getParentObject() == this) {
        delete indexSource;
    }
    freePackets();
    // A list of two or more entries is on the heap, while inlineStream is a member and must not be
    // freed.
    if (streams != &inlineStream) {
        PMemory::free(streams);
    }
}

void PRenderDataSource::removeStreamEntries(const PRenderStream* stream) {
    for (uint32_t i = 0; i < streamCount; i++) {
        if (streams[i] == stream) {
            streams[i] = nullptr;
        }
    }
}

// Builds the new list, switches the members over to it, and only then deletes the owned streams
// that dropped out. The one allocation comes first, so a failure leaves the old list in place.
// Going from A, B, A, C to a count of 2 with keep carries A and B over; entry 2 is A again and
// stays alive, and C is deleted.
PResult PRenderDataSource::setStreamCount(uint32_t count, bool keep) {
    PRenderStream** fresh = &inlineStream;
    if (count > 1) {
        fresh = (PRenderStream**)PMemory::allocate((size_t)count * sizeof(PRenderStream*));
        if (fresh == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    // The old and the new list may both be inlineStream, so the old entry is saved before the loop
    // below overwrites it.
    PRenderStream* oldInline = inlineStream;
    PRenderStream** old = streams == &inlineStream ? &oldInline : streams;
    const uint32_t oldCount = streamCount;
    const uint32_t carried = keep ? umin(oldCount, count) : 0;
    for (uint32_t i = 0; i < count; i++) {
        fresh[i] = i < carried ? old[i] : nullptr;
    }
    // In these two cases the loop above has not written the inline slot, which could still hold a
    // stream about to be deleted.
    if (fresh != &inlineStream || count == 0) {
        inlineStream = nullptr;
    }
    streams = fresh;
    streamCount = count;
    for (uint32_t i = carried; i < oldCount; i++) {
        PRenderStream* stream = old[i];
        // A stream beyond the carried part may also stand inside it, and must then survive.
        bool stays = false;
        for (uint32_t j = 0; j < carried && !stays; j++) {
            stays = fresh[j] == stream;
        }
        if (stream != nullptr && !stays && stream->getParentObject() == this) {
            // The members already point at the new list, so a stream's destructor cannot clear the
            // old one. Later copies of the pointer are nulled here, or the stream would be deleted
            // twice.
            for (uint32_t j = i + 1; j < oldCount; j++) {
                if (old[j] == stream) {
                    old[j] = nullptr;
                }
            }
            // The holder goes out of scope at once and deletes the stream with it.
            POwner<PRenderStream> dropped(stream);
        }
    }
    // A list that was in place is represented by the local oldInline, which is not heap memory.
    if (old != &oldInline) {
        PMemory::free(old);
    }
    return PE_NO_ERROR;
}

PResult PRenderDataSource::setStream(uint32_t index, PRenderStream* stream) {
    if (index >= streamCount) {
        return PE_OUT_OF_RANGE;
    }
    if (stream != nullptr) {
        // A stream without a parent, or already under this source, passes. The checks and the
        // linking come before the entry is written, so a refusal leaves the list as it was.
        if (stream->getParentObject() != nullptr && stream->getParentObject() != this) {
            return PE_INVALID_VALUE;
        }
        const PResult result = setParentObject(stream, this);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    PRenderStream* replaced = streams[index];
    streams[index] = stream;
    if (replaced != nullptr && replaced != stream && replaced->getParentObject() == this) {
        // The entry at index is already overwritten, so this finds only other entries that still
        // hold the replaced stream. While there is one, the source stays its owner.
        for (uint32_t i = 0; i < streamCount; i++) {
            if (streams[i] == replaced) {
                return PE_NO_ERROR;
            }
        }
        // Left in no list, it would be deleted by nobody: its database takes it back.
        replaced->setParentLink(nullptr);
    }
    return PE_NO_ERROR;
}

// The pointer is stored even when the parent link is refused. The parent tests here and in the
// destructor then keep this source from unlinking or deleting an object it does not own.
void PRenderDataSource::setIndexSource(PRenderIndexSource* source) {
    if (indexSource != nullptr && indexSource->getParentObject() == this) {
        indexSource->setParentLink(nullptr);
    }
    if (source != nullptr) {
        (void)setParentObject(source, this); // refused for another database or a cycle: then not owned
    }
    indexSource = source;
}

// To visit each match, call again with the last result plus 1. A start past the end comes back
// unchanged: with 3 streams, start 5 returns 5, while a search without a match returns 3. Callers
// therefore test for a result at or above the stream count, not only equal to it.
uint32_t PRenderDataSource::findStreamByRenderType(const PRenderDataType* renderType, uint32_t start) const {
    if (start >= streamCount) {
        return start;
    }
    for (uint32_t i = start; i < streamCount; i++) {
        if (streams[i] != nullptr && streams[i]->getRenderType() == renderType) {
            return i;
        }
    }
    return streamCount;
}

// A new object of the class under a name made from base that no object of the database has yet; null with
// the failure in result.
template <typename T> static T* createUniquelyNamed(PDatabase* database, const char* base, PResult* result) {
    PUniqueName name(database, "%s", base);
    if (name.getName() == nullptr) {
        *result = name.getResult();
        return nullptr;
    }
    return database->createObject<T>(name.getName(), result);
}

// A new stream, owned by this source, in every entry from the index on.
PResult PRenderDataSource::createStreamObjects(uint32_t from) {
    for (uint32_t i = from; i < streamCount; i++) {
        PResult result = PE_NO_ERROR;
        // Until setStream has linked the stream to this source, the holder is what deletes it on
        // an early return.
        POwner<PRenderStream> stream(createUniquelyNamed<PRenderStream>(getDatabase(), "stream", &result));
        if (stream == nullptr) {
            return result;
        }
        result = setStream(i, stream.get());
        if (result != PE_NO_ERROR) {
            return result;
        }
        (void)stream.release(); // owned by this source now
    }
    return PE_NO_ERROR;
}

PResult PRenderDataSource::createStreams(uint32_t count, bool keep) {
    // Must be read before setStreamCount changes streamCount. Growing from 2 to 5 with keep gives
    // 2, so entries 2 to 4 get a new stream and block; without keep it is 0 and each entry is made
    // anew.
    const uint32_t first = keep ? umin(streamCount, count) : 0;
    PResult result = setStreamCount(count, keep);
    if (result == PE_NO_ERROR) {
        result = createStreamObjects(first);
    }
    // Each new stream gets a block of its own. A failure part way leaves the entries finished so
    // far in the list.
    for (uint32_t i = first; i < count && result == PE_NO_ERROR; i++) {
        PDataBlock* block = createUniquelyNamed<PDataBlock>(getDatabase(), "block", &result);
        if (block == nullptr) {
            return result;
        }
        result = streams[i]->setDataBlock(block, 0, PLinkHandler::getDefault());
        if (result == PE_NO_ERROR) {
            result = block->setStreamCount(1);
        }
    }
    return result;
}

PResult PRenderDataSource::createInterleavedStreams(uint32_t count, const PStreamTypeId* pairs,
                                                    uint32_t elementCount) {
    if (pairs == nullptr) {
        return PE_NULL_POINTER;
    }
    // Entries below this keep their stream object and are only pointed at the new block. With 1
    // stream and a count of 3, stream 0 is linked again and streams 1 and 2 are created.
    const uint32_t first = umin(streamCount, count);
    PResult result = setStreamCount(count, true);
    if (result != PE_NO_ERROR) {
        return result;
    }
    PDataBlock* block = createUniquelyNamed<PDataBlock>(getDatabase(), "block", &result);
    if (block == nullptr) {
        return result;
    }
    result = block->initialiseFromTypeIds(elementCount, count, pairs);
    if (result == PE_NO_ERROR) {
        result = createStreamObjects(first);
    }
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        // A carried-over entry can be null, since createStreamObjects fills the list only from
        // first on.
        if (streams[i] != nullptr) {
            result = streams[i]->setDataBlock(block, (int32_t)i, PLinkHandler::getDefault());
        }
    }
    return result;
}

// Indices must stay below the element count of every stream they index; a source without streams reads
// no vertex data.
bool PRenderDataSource::indicesFitStreams() const {
    bool anyStream = false;
    uint32_t vertexCount = 0;
    for (uint32_t i = 0; i < streamCount; i++) {
        if (streams[i] != nullptr) {
            const uint32_t elements = streams[i]->getElementCount();
            // The first stream sets the count and later ones can only lower it: 100, 80 and 120
            // elements give 80. Without anyStream, the initial 0 would win each time.
            vertexCount = anyStream ? umin(vertexCount, elements) : elements;
            anyStream = true;
        }
    }
    // With at least one stream this dereferences indexSource, so the caller must have tested it
    // for null, as bind does.
    return !anyStream || indexSource->fitsVertexCount(vertexCount);
}

bool PRenderDataSource::bind(PRenderInterface* renderInterface) {
    if (indexSource != nullptr) {
        // Tested on each call, since the check uses the current element counts; only the message
        // is limited to the first refusal.
        if (!indicesFitStreams()) {
            if (!refusalPrinted) {
                printf("PRenderDataSource::bind : Indices of %s reach past its vertices, not drawn\n",
                       getID());
                refusalPrinted = true;
            }
            return false;
        }
        indexSource->getBoundData(renderInterface);
    }
    for (uint32_t i = 0; i < streamCount; i++) {
        if (streams[i] != nullptr) {
            streams[i]->bind(renderInterface);
        }
    }
    return true;
}

void PRenderDataSource::unbind(PRenderInterface* renderInterface) {
    if (indexSource != nullptr) {
        indexSource->releaseBoundDataFor(renderInterface);
    }
    for (uint32_t i = 0; i < streamCount; i++) {
        if (streams[i] != nullptr) {
            streams[i]->unbind(renderInterface);
        }
    }
}

// Resetting the counts matters as much as the pointers: the packet accessors test their arguments
// against them, so with zero counts they report no list instead of reading freed memory.
void PRenderDataSource::freePackets() {
    PMemory::free(packetLists);
    PMemory::free(packetMaxima);
    PMemory::free(streamPacketLists);
    packetLists = nullptr;
    packetMaxima = nullptr;
    streamPacketLists = nullptr;
    packetStride = 0;
    packetStreamCount = 0;
    packetCount = 0;
    packetListCount = 0;
}

// The three blocks are allocated into holders first, and the old tables are freed only when all of
// them exist. A failure therefore leaves the previous packets usable.
PResult PRenderDataSource::initialisePackets(uint32_t newPacketCount, uint32_t newListCount) {
    if (newPacketCount == 0 || newListCount == 0) {
        return PE_EMPTY_STRING;
    }
    // Rounds up to a multiple of 4: 5 becomes 8 and 8 stays 8. As the block is aligned, each list
    // then starts on a 16-byte boundary.
    const size_t stride = ((size_t)newPacketCount + 3) & ~(size_t)3;
    // Dividing keeps the test itself from overflowing, and guards the product in listBytes. The
    // zero check above makes the division by newListCount valid.
    if (stride > SIZE_MAX / sizeof(uint32_t) / newListCount) {
        return PE_OUT_OF_MEMORY;
    }
    const size_t listBytes = stride * newListCount * sizeof(uint32_t);
    PMemoryHolder lists(PMemory::allocateAligned(listBytes, PACKET_ALIGNMENT));
    PMemoryHolder maxima(PMemory::allocate((size_t)newListCount * sizeof(uint32_t)));
    PMemoryHolder perStream(PMemory::allocate((size_t)streamCount * sizeof(int32_t)));
    if (lists.get() == nullptr || maxima.get() == nullptr || perStream.get() == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    std::memset(lists.get(), 0, listBytes);
    std::memset(maxima.get(), 0, (size_t)newListCount * sizeof(uint32_t));
    int32_t* table = (int32_t*)perStream.get();
    for (uint32_t i = 0; i < streamCount; i++) {
        table[i] = NO_PACKET_LIST;
    }
    freePackets();
    packetLists = (uint32_t*)lists.release();
    packetMaxima = (uint32_t*)maxima.release();
    streamPacketLists = (int32_t*)perStream.release();
    packetStride = stride;
    // Recorded separately because setStreamCount does not resize this table when the list changes
    // later.
    packetStreamCount = streamCount;
    packetCount = newPacketCount;
    packetListCount = newListCount;
    return PE_NO_ERROR;
}

// values must hold packetCount entries. With a packet count of 3 the stride is 4, so list 1 starts
// at offset 4; the values 7, 2, 5 give a maximum of 7, and the padding entry stays 0.
PResult PRenderDataSource::setPacket(uint32_t list, const uint32_t* values) {
    if (values == nullptr) {
        return PE_NULL_POINTER;
    }
    if (list >= packetListCount) {
        return PE_OUT_OF_RANGE;
    }
    uint32_t* target = packetLists + list * packetStride;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < packetCount; i++) {
        target[i] = values[i];
        largest = umax(largest, values[i]);
    }
    packetMaxima[list] = largest;
    return PE_NO_ERROR;
}

PResult PRenderDataSource::fillPacketList(uint32_t list, uint32_t value) {
    if (list >= packetListCount) {
        return PE_OUT_OF_RANGE;
    }
    uint32_t* target = packetLists + list * packetStride;
    for (uint32_t i = 0; i < packetCount; i++) {
        target[i] = value;
    }
    // Correct without a scan because a list exists only when packetCount is at least 1.
    packetMaxima[list] = value;
    return PE_NO_ERROR;
}

PResult PRenderDataSource::setStreamPacketList(uint32_t stream, uint32_t list) {
    // The table keeps the size it had at initialisePackets. If the streams grow from 2 to 4
    // afterwards, stream 3 exists but has no entry in it, so both counts are tested.
    if (stream >= streamCount || stream >= packetStreamCount || list >= packetListCount) {
        return PE_OUT_OF_RANGE;
    }
    streamPacketLists[stream] = (int32_t)list;
    return PE_NO_ERROR;
}

// The pointer leads into the source's own table and becomes invalid when initialisePackets
// replaces the tables or the source is deleted.
const uint32_t* PRenderDataSource::getPacketList(uint32_t list) const {
    return list < packetListCount ? packetLists + list * packetStride : nullptr;
}

// A list not yet filled also has the maximum 0, so 0 does not prove that the list is missing.
uint32_t PRenderDataSource::getPacketListMaximum(uint32_t list) const {
    return list < packetListCount ? packetMaxima[list] : 0;
}

int32_t PRenderDataSource::getStreamPacketList(uint32_t stream) const {
    return stream < packetStreamCount && stream < streamCount ? streamPacketLists[stream] : NO_PACKET_LIST;
}

// Clones the index source and the streams through the handler, then copies the packet tables. The
// stream list comes before the packets because initialisePackets sizes its table from it. An error
// returns at once and leaves the target partly filled.
PResult PRenderDataSource::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PRenderDataSource* copy = castTo<PRenderDataSource>(target);
    // A target of another class gets the base part only, with the result of that step.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    PDatabase* database = copy->getDatabase();
    if (indexSource != nullptr) {
        PObject* clone = handler->cloneObject(indexSource, database, &result);
        if (clone == nullptr) {
            return result;
        }
        copy->setIndexSource(castTo<PRenderIndexSource>(clone));
    }
    result = copy->setStreamCount(streamCount, false);
    for (uint32_t i = 0; i < streamCount && result == PE_NO_ERROR; i++) {
        // setStreamCount has already made the matching entry of the copy null.
        if (streams[i] == nullptr) {
            continue;
        }
        PObject* clone = handler->cloneObject(streams[i], database, &result);
        if (clone == nullptr) {
            return result;
        }
        result = copy->setStream(i, castTo<PRenderStream>(clone));
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    copy->primitive = primitive;
    if (packetListCount == 0) {
        return PE_NO_ERROR;
    }
    result = copy->initialisePackets(packetCount, packetListCount);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Equal packet counts give equal strides, so the lists can be copied as one block, padding
    // included.
    std::memcpy(copy->packetLists, packetLists, packetStride * packetListCount * sizeof(uint32_t));
    std::memcpy(copy->packetMaxima, packetMaxima, (size_t)packetListCount * sizeof(uint32_t));
    for (uint32_t i = 0; i < packetStreamCount && result == PE_NO_ERROR; i++) {
        // A stream without a list keeps none in the copy as well.
        if (streamPacketLists[i] != NO_PACKET_LIST) {
            result = copy->setStreamPacketList(i, (uint32_t)streamPacketLists[i]);
        }
    }
    return result;
}

} // namespace VRDX

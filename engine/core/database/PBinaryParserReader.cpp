#include <cstring>

#include "engine/core/database/PBinaryParser.h"
#include "engine/core/database/PByteOrder.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#endif

namespace VRDX {

// A data block's components reversed sixteen bytes a step with the byte shuffle of SSSE3 where the
// processor has it (every x86-64 one made since 2006, but not the baseline the build targets); the bytes
// as swapComponents leaves them.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("ssse3"))) static void swapShuffled(uint8_t* out, const uint8_t* in, size_t bytes,
                                                          uint32_t componentSize) {
    const __m128i order = componentSize == 4
                              ? _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                              : _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    size_t done = 0;
    for (; bytes - done >= 64; done += 64) {
        const __m128i a = _mm_loadu_si128((const __m128i*)(in + done));
        const __m128i b = _mm_loadu_si128((const __m128i*)(in + done + 16));
        const __m128i c = _mm_loadu_si128((const __m128i*)(in + done + 32));
        const __m128i d = _mm_loadu_si128((const __m128i*)(in + done + 48));
        _mm_storeu_si128((__m128i*)(out + done), _mm_shuffle_epi8(a, order));
        _mm_storeu_si128((__m128i*)(out + done + 16), _mm_shuffle_epi8(b, order));
        _mm_storeu_si128((__m128i*)(out + done + 32), _mm_shuffle_epi8(c, order));
        _mm_storeu_si128((__m128i*)(out + done + 48), _mm_shuffle_epi8(d, order));
    }
    for (; bytes - done >= 16; done += 16) {
        _mm_storeu_si128((__m128i*)(out + done),
                         _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(in + done)), order));
    }
    swapComponents(out + done, in + done, bytes - done, componentSize);
}
#endif

static void swapBlock(uint8_t* out, const uint8_t* in, size_t bytes, uint32_t componentSize) {
#if defined(__x86_64__) && defined(__GNUC__)
    if ((componentSize == 4 || componentSize == 2) && bytes >= 64 && PPlatform::hasByteShuffles()) {
        swapShuffled(out, in, bytes, componentSize);
        return;
    }
#endif
    swapComponents(out, in, bytes, componentSize);
}

// A text of n bytes and its terminator: one of 8 to 16 bytes (most ids) as two 8-byte words that overlap
// in the middle, within the n bytes; others through memmove (a memcpy of this bounded length becomes a
// string move, slow to start for short ids).
static void copyAttributeText(uint8_t* out, const uint8_t* in, uint32_t n) {
    if (n >= 8 && n <= 16) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + n - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &tail, 8);
    } else {
        std::memmove(out, in, n);
    }
    out[n] = '\0';
}

static const char MAGIC[4] = {'V', 'R', 'D', 'X'};
static const uint32_t ELEMENT_ENTRY_HEAD = 12;  // id, name length, attribute entry count
static const uint32_t ATTRIBUTE_ENTRY_HEAD = 8; // id, name length
static const uint32_t NODE_HEAD = 12;           // element id, node size, attribute block size
static const uint32_t RECORD_HEAD = 8;          // attribute id, value size
static const uint32_t NODE_SIZE_FIELD_END = 8;  // bytes of a node up to the end of its node size field
// A block's bytes read straight into it at a time, to be swapped while they are still in the second-level
// cache: each read call costs its own entry and exit, so smaller pieces measured slower (64 KiB 4%, 128 KiB 2%).
static const uint64_t DIRECT_PIECE = 524288;

bool PBinaryParser::fail(PResult code) {
    if (readResult == PE_NO_ERROR) {
        readResult = code;
    }
    setCurrentElement(nullptr);
    return false;
}

bool PBinaryParser::readFully(void* destination, uint64_t n) {
    return stream->read(destination, n) == n || fail(PE_INSUFFICIENT_DATA);
}

PResult PBinaryParser::readHeader() {
    uint8_t head[16];
    if (stream->read(head, 8) != 8) {
        fail(PE_INSUFFICIENT_DATA);
    } else if (std::memcmp(head, MAGIC, sizeof(MAGIC)) != 0) {
        fail(PE_CORRUPT_DATA);
    } else if (readFully(head + 8, 8)) {
        remaining = loadBigEndian(head + 4);
        scopes.clear();
        if (remaining < 8) {
            fail(PE_CORRUPT_DATA);
        } else {
            remaining -= 8;
            readSchema(loadBigEndian(head + 12), loadBigEndian(head + 8));
        }
    }
    return readResult;
}

// The entries are collected first and the id tables made afterwards, so that the tables never grow
// larger than what the file really holds, whatever its counts claim.
bool PBinaryParser::readSchema(uint32_t elementCount, uint32_t attributeCount) {
    PBlockList elements;   // file id, then the record's address (0 for an unknown name)
    PBlockList attributes; // file id << 32 | global index, for the names found on a known type
    uint64_t attributeEntries = 0;
    char name[MAX_NAME_LENGTH + 1];
    uint8_t head[ELEMENT_ENTRY_HEAD];
    for (uint32_t i = 0; i < elementCount; i++) {
        if (remaining < ELEMENT_ENTRY_HEAD) {
            return fail(PE_CORRUPT_DATA);
        }
        if (!readFully(head, 8)) {
            return false;
        }
        const uint32_t id = loadBigEndian(head);
        const uint32_t length = loadBigEndian(head + 4);
        if (id == 0 || id > elementCount || length > MAX_NAME_LENGTH ||
            length > remaining - ELEMENT_ENTRY_HEAD) {
            return fail(PE_CORRUPT_DATA);
        }
        if (!readFully(name, length) || !readFully(head + 8, 4)) {
            return false;
        }
        name[length] = '\0';
        remaining -= ELEMENT_ENTRY_HEAD + length;
        PElementType* type = PElementType::findByName(name);
        if (!elements.push(id) || !elements.push((uintptr_t)type)) {
            return fail(PE_OUT_OF_MEMORY);
        }
        const uint32_t entryCount = loadBigEndian(head + 8);
        for (uint32_t j = 0; j < entryCount; j++) {
            if (remaining < ATTRIBUTE_ENTRY_HEAD) {
                return fail(PE_CORRUPT_DATA);
            }
            if (!readFully(head, ATTRIBUTE_ENTRY_HEAD)) {
                return false;
            }
            const uint32_t attributeId = loadBigEndian(head);
            const uint32_t nameLength = loadBigEndian(head + 4);
            if (attributeId == 0 || attributeId > attributeCount || nameLength > MAX_NAME_LENGTH ||
                nameLength > remaining - ATTRIBUTE_ENTRY_HEAD) {
                return fail(PE_CORRUPT_DATA);
            }
            if (!readFully(name, nameLength)) {
                return false;
            }
            name[nameLength] = '\0';
            remaining -= ATTRIBUTE_ENTRY_HEAD + nameLength;
            attributeEntries++;
            const PAttributeDescriptor* descriptor = type != nullptr ? type->findAttribute(name) : nullptr;
            if (descriptor != nullptr && *descriptor->index > 0 &&
                !attributes.push((uint64_t)attributeId << 32 | (uint32_t)*descriptor->index)) {
                return fail(PE_OUT_OF_MEMORY);
            }
        }
    }
    // The count holds the entries + 1; one larger than that cannot be this file's.
    if (attributeCount > attributeEntries + 1) {
        return fail(PE_CORRUPT_DATA);
    }

    PMemory::free(elementTable);
    PMemory::free(attributeTable);
    elementTableSize = elementCount + 1;
    attributeTableSize = attributeCount + 1;
    elementTable = (PElementType**)PMemory::allocate((size_t)elementTableSize * sizeof(PElementType*));
    attributeTable = (FileAttribute*)PMemory::allocate((size_t)attributeTableSize * sizeof(FileAttribute));
    if (elementTable == nullptr || attributeTable == nullptr) {
        elementTableSize = 0;
        attributeTableSize = 0;
        return fail(PE_OUT_OF_MEMORY);
    }
    std::memset(elementTable, 0, (size_t)elementTableSize * sizeof(PElementType*));
    std::memset(attributeTable, 0, (size_t)attributeTableSize * sizeof(FileAttribute));
    for (uint64_t i = 0; i < elements.getCount(); i += 2) {
        elementTable[elements.at(i)] = (PElementType*)(uintptr_t)elements.at(i + 1);
    }
    for (uint64_t i = 0; i < attributes.getCount(); i++) {
        const uint64_t entry = attributes.at(i);
        attributeTable[entry >> 32].index = (int32_t)(uint32_t)entry;
    }
    return true;
}

bool PBinaryParser::nextElement(bool stopAtEnd) {
    if (readResult != PE_NO_ERROR) {
        return fail(readResult);
    }
    for (;;) {
        while (remaining == 0) {
            if (scopes.getCount() == 0) {
                setCurrentElement(nullptr);
                return false;
            }
            remaining = scopes.pop();
            if (stopAtEnd) {
                setCurrentElement(PElementType::getPseudoType());
                return true;
            }
        }
        if (remaining < NODE_HEAD) {
            return fail(PE_CORRUPT_DATA);
        }
        uint8_t copy[NODE_HEAD];
        size_t available = 0;
        const uint8_t* head = stream->getBuffered(&available);
        if (available >= NODE_HEAD) {
            stream->skipBuffered(NODE_HEAD);
        } else if (readFully(copy, NODE_HEAD)) {
            head = copy;
        } else {
            return false;
        }
        const uint32_t id = loadBigEndian(head);
        const uint32_t nodeSize = loadBigEndian(head + 4);
        const uint32_t blockSize = loadBigEndian(head + 8);
        if (nodeSize < 4 || blockSize > nodeSize - 4 || nodeSize > remaining - NODE_SIZE_FIELD_END ||
            id == 0 || id >= elementTableSize) {
            return fail(PE_CORRUPT_DATA);
        }
        remaining -= NODE_SIZE_FIELD_END + (uint64_t)nodeSize;
        PElementType* type = elementTable[id];
        if (type == nullptr) {
            // The whole node with its children; its head is read already.
            if (!stream->skip(nodeSize - 4)) {
                return fail(PE_INSUFFICIENT_DATA);
            }
            continue;
        }
        if (!scopes.push(remaining)) {
            return fail(PE_OUT_OF_MEMORY);
        }
        remaining = nodeSize - 4 - blockSize;
        clearPresence();
        if (!readAttributes(blockSize)) {
            return false;
        }
        setCurrentElement(type);
        return true;
    }
}

// The nodes after the current one's content, each passed over whole up to the one asked for: its head and
// attribute block, where the buffer holds them, and the text record of the attribute among them. The sizes
// are checked against the buffer only; the reading checks them in full when it gets there.
bool PBinaryParser::peekNextText(int32_t index, uint32_t ahead, const char** text, uint32_t* length) const {
    if (readResult != PE_NO_ERROR || index <= 0 || ahead == 0) {
        return false;
    }
    size_t available = 0;
    const uint8_t* bytes = stream->getBuffered(&available);
    if (remaining > available) {
        return false;
    }
    const uint8_t* head = bytes + remaining;
    size_t left = available - remaining;
    for (;;) {
        if (left < NODE_HEAD) {
            return false;
        }
        if (--ahead == 0) {
            break;
        }
        const uint32_t nodeSize = loadBigEndian(head + 4);
        if (nodeSize > left - NODE_SIZE_FIELD_END) {
            return false;
        }
        head += NODE_SIZE_FIELD_END + nodeSize;
        left -= NODE_SIZE_FIELD_END + nodeSize;
    }
    const uint32_t blockSize = loadBigEndian(head + 8);
    if (blockSize > left - NODE_HEAD) {
        return false;
    }
    const uint8_t* record = head + NODE_HEAD;
    const uint8_t* end = record + blockSize;
    while (end - record >= RECORD_HEAD) {
        const uint32_t id = loadBigEndian(record);
        const uint32_t valueSize = loadBigEndian(record + 4);
        record += RECORD_HEAD;
        if (valueSize > (size_t)(end - record)) {
            return false;
        }
        if (id < attributeTableSize && attributeTable[id].index == index) {
            const uint32_t n = valueSize >= 4 ? loadBigEndian(record) : 0;
            if (n == 0 || n != valueSize - 4 || n > MAX_TEXT_LENGTH) {
                return false;
            }
            *text = (const char*)record + 4;
            *length = n;
            return true;
        }
        record += valueSize;
    }
    return false;
}

// A block the stream holds whole is decoded in place; otherwise record by record through reads, which meet
// the end of a short stream where it is.
bool PBinaryParser::readAttributes(uint32_t blockSize) {
    size_t available = 0;
    const uint8_t* bytes = stream->getBuffered(&available);
    if (available >= blockSize) {
        const bool decoded = decodeAttributes(bytes, blockSize);
        stream->skipBuffered(blockSize);
        return decoded;
    }
    uint32_t left = blockSize;
    while (left > 0) {
        uint8_t head[RECORD_HEAD];
        if (left < RECORD_HEAD) {
            return fail(PE_CORRUPT_DATA);
        }
        if (!readFully(head, RECORD_HEAD)) {
            return false;
        }
        left -= RECORD_HEAD;
        const uint32_t id = loadBigEndian(head);
        const uint32_t valueSize = loadBigEndian(head + 4);
        if (valueSize > left || id == 0 || id >= attributeTableSize) {
            return fail(PE_CORRUPT_DATA);
        }
        left -= valueSize;
        const int32_t index = attributeTable[id].index;
        if (index == 0) {
            if (!stream->skip(valueSize)) {
                return fail(PE_INSUFFICIENT_DATA);
            }
        } else if (!readAttributeValue(index, valueSize)) {
            return false;
        }
    }
    return true;
}

// The same checks in the same order as the record-by-record road, over bytes in memory.
bool PBinaryParser::decodeAttributes(const uint8_t* bytes, uint32_t blockSize) {
    uint32_t left = blockSize;
    while (left > 0) {
        if (left < RECORD_HEAD) {
            return fail(PE_CORRUPT_DATA);
        }
        const uint32_t id = loadBigEndian(bytes);
        const uint32_t valueSize = loadBigEndian(bytes + 4);
        bytes += RECORD_HEAD;
        left -= RECORD_HEAD;
        if (valueSize > left || id == 0 || id >= attributeTableSize) {
            return fail(PE_CORRUPT_DATA);
        }
        FileAttribute& attribute = attributeTable[id];
        if (attribute.slot != nullptr) {
            if (!storeValue(attribute, valueSize, bytes)) {
                return false;
            }
        } else if (attribute.index != 0 && !decodeAttributeValue(attribute, valueSize, bytes)) {
            return false;
        }
        bytes += valueSize;
        left -= valueSize;
    }
    return true;
}

// A value of an id whose slot is known: the checks of decodeAttributeValue that depend on the value.
[[gnu::always_inline]] inline bool PBinaryParser::storeValue(const FileAttribute& attribute, uint32_t valueSize,
                                                             const uint8_t* value) {
    if (attribute.words == 0) {
        if (valueSize < 4) {
            return fail(PE_CORRUPT_DATA);
        }
        const uint32_t n = loadBigEndian(value);
        if (n != valueSize - 4 || n > MAX_TEXT_LENGTH) {
            return fail(PE_CORRUPT_DATA);
        }
        copyAttributeText(attribute.slot, value + 4, n);
    } else {
        if (valueSize != attribute.words * 4) {
            return fail(PE_CORRUPT_DATA);
        }
        if (attribute.words == 1) {
            const uint32_t word = loadBigEndian(value); // an integer or a float: most values
            std::memcpy(attribute.slot, &word, 4);
        } else {
            swapComponents(attribute.slot, value, valueSize, 4);
        }
    }
    markPresent(attribute.index);
    return true;
}

// The first value of an id: its slot and code from the value table (a text's slot is made here), kept in the
// id's entry for the records after it.
bool PBinaryParser::decodeAttributeValue(FileAttribute& attribute, uint32_t valueSize, const uint8_t* value) {
    int32_t code = 0;
    uint8_t* slot = nullptr;
    if (const PResult found = valueSlot(attribute.index, &slot, &code); found != PE_NO_ERROR) {
        return fail(found);
    }
    if (slot == nullptr) {
        return true; // registered after this codec was made: it has no slot here
    }
    attribute.slot = slot;
    attribute.words = code == ATTRIBUTE_TEXT                               ? 0
                      : code == ATTRIBUTE_INT || code == ATTRIBUTE_FLOAT ? 1
                                                                          : code - ATTRIBUTE_FLOAT2 + 2;
    return storeValue(attribute, valueSize, value);
}

// The value by its attribute's registered code; its size must be the one that code has.
bool PBinaryParser::readAttributeValue(int32_t index, uint32_t valueSize) {
    const int32_t code = codeOf(index);
    if (code < ATTRIBUTE_INT || code > ATTRIBUTE_FLOAT4) {
        return fail(PE_CORRUPT_DATA);
    }
    uint8_t* slot = nullptr;
    if (const PResult made = takeSlot(index, &slot); made != PE_NO_ERROR) {
        return fail(made);
    }
    if (slot == nullptr) {
        // Registered after this codec was made: it has no slot here.
        return stream->skip(valueSize) || fail(PE_INSUFFICIENT_DATA);
    }
    if (code == ATTRIBUTE_TEXT) {
        uint8_t length[4];
        if (valueSize < 4) {
            return fail(PE_CORRUPT_DATA);
        }
        if (!readFully(length, 4)) {
            return false;
        }
        const uint32_t n = loadBigEndian(length);
        if (n != valueSize - 4 || n > MAX_TEXT_LENGTH) {
            return fail(PE_CORRUPT_DATA);
        }
        if (!readFully(slot, n)) {
            return false;
        }
        slot[n] = '\0';
    } else {
        const uint32_t words =
            code == ATTRIBUTE_INT || code == ATTRIBUTE_FLOAT ? 1 : code - ATTRIBUTE_FLOAT2 + 2;
        uint8_t bytes[16];
        if (valueSize != words * 4) {
            return fail(PE_CORRUPT_DATA);
        }
        if (!readFully(bytes, valueSize)) {
            return false;
        }
        swapComponents(slot, bytes, valueSize, 4);
    }
    setPresent(index);
    return true;
}

PResult PBinaryParser::readValues(const PDataTypeInfo* dataType, void* destination, uint32_t count) {
    if (dataType == nullptr || destination == nullptr) {
        return PE_NULL_POINTER;
    }
    if (readResult != PE_NO_ERROR) {
        return readResult;
    }
    const uint64_t bytes = (uint64_t)count * dataType->totalBytes;
    if (bytes > remaining) {
        return PE_CORRUPT_DATA;
    }
    remaining -= bytes;
    return readBlock((uint8_t*)destination, bytes, dataType->componentSize) ? PE_NO_ERROR : readResult;
}

// A large block first takes what the stream has buffered, which leaves the stream at the end of its
// buffer; the rest comes straight from the stream's source into the destination, in pieces of whole stream
// buffers, and each piece's whole components are swapped in place while the piece is still in the cache, so
// the bytes land once, in the block's own memory. A component that a piece cuts is swapped with the next one.
// Less than a stream buffer at the end comes through the stream's buffer.
bool PBinaryParser::readBlock(uint8_t* destination, uint64_t bytes, uint32_t componentSize) {
    const uint32_t unit = componentSize == 2 || componentSize == 4 ? componentSize : 1;
    uint64_t done = 0;
    uint64_t swapped = 0; // the destination is in host order up to here
    const auto swapDone = [&] {
        const uint64_t end = done - done % unit;
        swapBlock(destination + swapped, destination + swapped, end - swapped, unit);
        swapped = end;
    };
    const uint64_t bufferSize = stream->getBufferSize();
    if (bytes >= 2 * bufferSize) {
        size_t buffered = 0;
        (void)stream->readBuffered(destination, bufferSize, &buffered);
        if (!stream->skip(buffered)) {
            return fail(PE_INSUFFICIENT_DATA);
        }
        done = buffered;
        swapDone();
        // Bytes that need no swap come in one read.
        const uint64_t pieceSize = unit == 1 ? bytes : (DIRECT_PIECE + bufferSize - 1) / bufferSize * bufferSize;
        while (bytes - done >= bufferSize) {
            const size_t piece = (size_t)umin(pieceSize, (bytes - done) / bufferSize * bufferSize);
            const size_t got = stream->readDirect(destination + done, piece);
            done += got;
            swapDone();
            if (got < piece) {
                return fail(PE_INSUFFICIENT_DATA);
            }
        }
    }
    if (!readFully(destination + done, bytes - done)) {
        return false;
    }
    done = bytes;
    swapDone();
    return true;
}

} // namespace VRDX

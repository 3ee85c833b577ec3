/*
 * Turns a series of element, attribute and value calls into the binary file, with the same calls
 * made twice. In the size pass nothing reaches the stream: put only counts, openSize and closeSize
 * record the length of every nested region by sequence number, and the types and attributes met
 * are flagged. In the write pass writeHeader first emits a schema built from those flags, and each
 * openSize then emits the recorded length in the same order. A pass runs from writeHeader through
 * balanced beginElement and endElement calls to writeFooter.
 */
#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/core/containers/PString.h"
#include "engine/core/database/PBinaryParser.h"
#include "engine/core/database/PByteOrder.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"

namespace VRDX {

static const char MAGIC[4] = {'V', 'R', 'D', 'X'};
static const uint32_t ELEMENT_ENTRY_HEAD = 12;  // id, name length, attribute entry count
static const uint32_t ATTRIBUTE_ENTRY_HEAD = 8; // id, name length

// Every byte of both passes goes through here, which keeps the counted sizes equal to what is
// written later.
PResult PBinaryParser::put(const void* data, size_t n) {
    if (sizePass) {
        counted += n;
        return PE_NO_ERROR;
    }
    return stream->write(data, n) ? PE_NO_ERROR : PE_UNKNOWN_ERROR;
}

PResult PBinaryParser::putNumber(uint32_t value) {
    const uint32_t bytes = swapBigEndian(value);
    return put(&bytes, sizeof(bytes));
}

// Size pass: the field is counted in the enclosing count, and the bytes after it are counted afresh under
// the next sequence number. Write pass: the size recorded under the next sequence number.
PResult PBinaryParser::openSize() {
    if (!sizePass) {
        if (sequence >= recordedSizes.getCount()) {
            return PE_OUT_OF_RANGE; // the calls differ from the size pass
        }
        return putNumber((uint32_t)recordedSizes.at(sequence++));
    }
    // Saves the outer count, with the 4 bytes of the size field already added, and then the
    // sequence number. With 20 bytes counted so far, 24 is pushed; if the region then holds 10
    // bytes, closeSize records 10 and counting goes on at 34.
    if (!openSizes.push(counted + 4) || !openSizes.push(sequence) || !recordedSizes.push(0)) {
        return PE_OUT_OF_MEMORY;
    }
    sequence++;
    counted = 0;
    return PE_NO_ERROR;
}

PResult PBinaryParser::closeSize() {
    // The write pass has nothing to close, because openSize has already written the length in
    // front of the region.
    if (!sizePass) {
        return PE_NO_ERROR;
    }
    if (openSizes.getCount() == 0) {
        return PE_CORRUPT_DATA;
    }
    // Popped in the reverse of the order in which openSize pushes them.
    const uint64_t number = openSizes.pop();
    const uint64_t outer = openSizes.pop();
    // A size field has 32 bits, so a longer region is refused instead of being cut short.
    if (counted > UINT32_MAX) {
        return PE_OUT_OF_RANGE;
    }
    recordedSizes.at(number) = counted;
    counted += outer;
    return PE_NO_ERROR;
}

// Ends the current element's attribute block at its first child, first values or end, whichever
// comes first. Later calls for the same element do nothing.
PResult PBinaryParser::closeAttributes() {
    if (!attributesOpen) {
        return PE_NO_ERROR;
    }
    attributesOpen = false;
    return closeSize();
}

// The writer's tables in one block: every named type in the order of their names (the file's numbering),
// their positions by record address for beginElement, and the flags and ids by position and by global
// attribute index.
PResult PBinaryParser::prepareTypes() {
    const uint32_t indices = getIndexCount();
    uint32_t named = 0;
    for (PElementType* type = PElementType::getFirst(); type != nullptr; type = type->getNext()) {
        named += type->getName() != nullptr ? 1 : 0;
    }
    const size_t bytes =
        named * (sizeof(PElementType*) + 2 * sizeof(uint32_t) + 1) + indices * (2 * sizeof(uint32_t) + 1);
    uint8_t* block = (uint8_t*)PMemory::allocate(bytes);
    if (block == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // The arrays go from the strictest alignment to the loosest (pointers, 32-bit numbers, single
    // bytes), so no padding is needed between them, and an added array has to keep that order.
    // With 8-byte pointers, 3 named types and 5 indices take 3 * 17 + 5 * 9 = 96 bytes.
    types = (PElementType**)block;
    typesByAddress = (uint32_t*)(types + named);
    typeIds = typesByAddress + named;
    attributeIds = typeIds + named;
    attributeOwners = (int32_t*)(attributeIds + indices);
    usedTypes = (uint8_t*)(attributeOwners + indices);
    usedAttributes = usedTypes + named;
    typeCount = named;

    uint32_t position = 0;
    for (PElementType* type = PElementType::getFirst(); type != nullptr; type = type->getNext()) {
        if (type->getName() != nullptr) {
            types[position++] = type;
        }
    }
    // Types with equal names keep their order in the type list.
    std::stable_sort(types, types + named, [](const PElementType* a, const PElementType* b) {
        return std::strcmp(a->getName(), b->getName()) < 0;
    });
    for (uint32_t i = 0; i < named; i++) {
        typesByAddress[i] = i;
    }
    // The types lie in unrelated memory, where only std::less promises a consistent order of
    // pointers. findPosition has to search with the same comparison.
    std::sort(typesByAddress, typesByAddress + named, [this](uint32_t a, uint32_t b) {
        return std::less<const PElementType*>()(types[a], types[b]);
    });
    // -1 marks an index that no named type declares; writeSchema gives such an index no id.
    for (uint32_t i = 0; i < indices; i++) {
        attributeOwners[i] = -1;
    }
    for (uint32_t p = 0; p < named; p++) {
        const PAttributeDescriptor* attributes = types[p]->getAttributes();
        for (int32_t a = 0; attributes != nullptr && a < types[p]->getAttributeCount(); a++) {
            const int32_t index = *attributes[a].index;
            // Index 0 is not accepted as an attribute, here or in canTakeAttribute. If several
            // types list the same index, the last one in name order becomes its owner.
            if (index > 0 && (uint32_t)index < indices) {
                attributeOwners[index] = (int32_t)p;
            }
        }
    }
    return PE_NO_ERROR;
}

// Binary search for the first address not below the given one, followed by a check that it is the
// type itself. The result is the position in the name order, or -1 for a type that is not in the
// table.
int32_t PBinaryParser::findPosition(const PElementType* type) const {
    const std::less<const PElementType*> before;
    uint32_t low = 0;
    uint32_t high = typeCount;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (before(types[typesByAddress[middle]], type)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < typeCount && types[typesByAddress[low]] == type ? (int32_t)typesByAddress[low] : -1;
}

// The bytes of the type's element entry: with all its own attributes, or with those used only.
uint64_t PBinaryParser::schemaBytes(uint32_t position, bool usedOnly) const {
    const PElementType* type = types[position];
    // A type named "Node" with attributes "id" and "size" takes 12 + 4 for itself, 8 + 2 and 8 + 4
    // for the attributes, 38 bytes in all. If only "id" is in use, 26 remain. The reduced count is
    // valid only once writeSchema has given out the attribute ids.
    uint64_t bytes = ELEMENT_ENTRY_HEAD + std::strlen(type->getName());
    const PAttributeDescriptor* attributes = type->getAttributes();
    for (int32_t a = 0; attributes != nullptr && a < type->getAttributeCount(); a++) {
        const int32_t index = *attributes[a].index;
        if (!usedOnly || (index > 0 && (uint32_t)index < getIndexCount() && attributeIds[index] != 0)) {
            bytes += ATTRIBUTE_ENTRY_HEAD + std::strlen(attributes[a].name);
        }
    }
    return bytes;
}

PResult PBinaryParser::writeHeader(bool pass) {
    // The tables are built on the first call and kept for later passes, so the type list and the
    // index count must stay the same from then on.
    if (types == nullptr) {
        const PResult result = prepareTypes();
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    sizePass = pass;
    sequence = 0;
    openElements = 0;
    attributesOpen = false;
    if (!pass) {
        return writeSchema();
    }
    counted = 0;
    recordedSizes.clear();
    openSizes.clear();
    // Only the size pass clears the flags and ids. The write pass has to find the flags as the
    // size pass left them.
    std::memset(usedTypes, 0, typeCount);
    std::memset(usedAttributes, 0, getIndexCount());
    std::memset(attributeIds, 0, getIndexCount() * sizeof(uint32_t));
    (void)put(MAGIC, sizeof(MAGIC));
    const PResult result = openSize();
    // Counted after openSize, so these bytes and all that follow up to writeFooter belong to the
    // region with sequence number 0.
    counted += 8; // the two counts
    for (uint32_t p = 0; p < typeCount; p++) {
        counted += schemaBytes(p, false);
    }
    return result;
}

// The schema of the write pass: the element types met and the owners of the attributes used, numbered
// 1..E in the table's order, the attributes used numbered 1..A by global index. The rest length recorded
// in the size pass counted every entry whole, so it loses the bytes of what is left out.
PResult PBinaryParser::writeSchema() {
    const uint32_t indices = getIndexCount();
    uint32_t attributeCount = 0;
    for (uint32_t i = 1; i < indices; i++) {
        // An attribute in use can belong to a type that never appears as an element itself, so
        // owners are flagged before the types are numbered below. If only indices 3 and 7 are in
        // use, they get the ids 1 and 2.
        if (usedAttributes[i] != 0 && attributeOwners[i] >= 0) {
            usedTypes[attributeOwners[i]] = 1;
            attributeIds[i] = ++attributeCount;
        }
    }
    uint32_t elementCount = 0;
    uint64_t omitted = 0;
    for (uint32_t p = 0; p < typeCount; p++) {
        typeIds[p] = usedTypes[p] != 0 ? ++elementCount : 0;
        omitted += schemaBytes(p, false) - (usedTypes[p] != 0 ? schemaBytes(p, true) : 0);
    }
    if (recordedSizes.getCount() == 0) {
        return PE_OUT_OF_RANGE; // no size pass
    }
    // Has to happen before openSize below, which writes this entry as the length of the rest of
    // the file.
    recordedSizes.at(0) -= omitted;

    PResult result = put(MAGIC, sizeof(MAGIC));
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = openSize();
    if (result != PE_NO_ERROR) {
        return result;
    }
    // One more than the highest attribute id, since ids start at 1. The element count below is
    // written without such an addition.
    result = putNumber(attributeCount + 1);
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = putNumber(elementCount);
    for (uint32_t p = 0; p < typeCount && result == PE_NO_ERROR; p++) {
        if (usedTypes[p] != 0) {
            result = writeTypeSchema(p);
        }
    }
    return result;
}

// One used type of the schema: its id and name, then the id and name of each of its own attributes in use.
PResult PBinaryParser::writeTypeSchema(uint32_t position) {
    const uint32_t indices = getIndexCount();
    const PElementType* type = types[position];
    const PAttributeDescriptor* attributes = type->getAttributes();
    const int32_t declared = attributes != nullptr ? type->getAttributeCount() : 0;
    uint32_t own = 0;
    for (int32_t a = 0; a < declared; a++) {
        const int32_t index = *attributes[a].index;
        // The count is written ahead of the entries, so this test must accept exactly the
        // attributes that the loop below writes.
        own += index > 0 && (uint32_t)index < indices && attributeIds[index] != 0 ? 1 : 0;
    }
    PResult result = putNumber(typeIds[position]);
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = putName(type->getName());
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = putNumber(own);
    for (int32_t a = 0; a < declared && result == PE_NO_ERROR; a++) {
        const int32_t index = *attributes[a].index;
        if (index <= 0 || (uint32_t)index >= indices || attributeIds[index] == 0) {
            continue;
        }
        result = putNumber(attributeIds[index]);
        if (result == PE_NO_ERROR) {
            result = putName(attributes[a].name);
        }
    }
    return result;
}

// A name as the schema stores it: its length, then its bytes.
PResult PBinaryParser::putName(const char* name) {
    const uint32_t length = (uint32_t)std::strlen(name);
    const PResult result = putNumber(length);
    return result != PE_NO_ERROR ? result : put(name, length);
}

PResult PBinaryParser::writeFooter() {
    // With all elements ended, the region opened by writeHeader is the only one left to close.
    if (openElements != 0) {
        return PE_CORRUPT_DATA;
    }
    return closeSize();
}

PResult PBinaryParser::beginElement(PElementType* type) {
    if (type == nullptr) {
        return PE_NULL_POINTER;
    }
    if (types == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // A child lies inside its parent's node but outside the parent's attribute block, so that
    // block is closed before the child's first byte is counted.
    PResult result = closeAttributes();
    if (result != PE_NO_ERROR) {
        return result;
    }
    const int32_t position = findPosition(type);
    if (position < 0) {
        return PE_NOT_FOUND;
    }
    usedTypes[position] = 1;
    // Ids exist only after the size pass, and a zero takes the same 4 bytes in the count.
    result = putNumber(sizePass ? 0 : typeIds[position]);
    if (result == PE_NO_ERROR) {
        result = openSize(); // node size
    }
    // The block nests inside the node, so its own size field counts towards the node size. An
    // element with no attributes and no content records 0 for the block and 4 for the node, and
    // takes 12 bytes with its id.
    if (result == PE_NO_ERROR) {
        result = openSize(); // attribute block size
    }
    if (result == PE_NO_ERROR) {
        attributesOpen = true;
        openElements++;
    }
    return result;
}

bool PBinaryParser::canTakeAttribute(int32_t index) const {
    // Attributes are accepted only between beginElement and the first child, values or end of that
    // element.
    return attributesOpen && index > 0 && (uint32_t)index < getIndexCount();
}

PResult PBinaryParser::writeAttribute(int32_t index, int32_t typeCode, const void* value) {
    if (!canTakeAttribute(index)) {
        return PE_CORRUPT_DATA;
    }
    if (value == nullptr) {
        return PE_NULL_POINTER;
    }
    if (typeCode < ATTRIBUTE_INT || typeCode > ATTRIBUTE_FLOAT4) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    // The flag set in the size pass is what puts the attribute into the schema and gives it an id
    // for the write pass.
    usedAttributes[index] = 1;
    const uint32_t id = sizePass ? 0 : attributeIds[index];
    // Room for the id, the value size and at most four 4-byte components.
    uint8_t record[8 + 16];
    storeBigEndian(record, id);
    if (typeCode == ATTRIBUTE_TEXT) {
        const size_t length = std::strlen((const char*)value);
        // Keeps the sum with the 4-byte length field below within 32 bits.
        if (length > UINT32_MAX - 4) {
            return PE_OUT_OF_RANGE;
        }
        // The value size covers the length field and the text without its terminator: "abc" gives
        // size 7 and length 3.
        storeBigEndian(record + 4, (uint32_t)length + 4);
        storeBigEndian(record + 8, (uint32_t)length);
        const PResult result = put(record, 12);
        return result == PE_NO_ERROR ? put(value, length) : result;
    }
    // One component for an int or a float, otherwise the number in the vector type's name. This
    // relies on the codes from ATTRIBUTE_FLOAT2 to ATTRIBUTE_FLOAT4 being consecutive: the last
    // gives 4 * (2 + 2) = 16 bytes, which just fills the record.
    const uint32_t bytes =
        4 * (typeCode == ATTRIBUTE_INT || typeCode == ATTRIBUTE_FLOAT ? 1 : typeCode - ATTRIBUTE_FLOAT2 + 2);
    storeBigEndian(record + 4, bytes);
    swapComponents(record + 8, value, bytes, 4);
    return put(record, 8 + bytes);
}

// The link text by the member's current target: the requested text while it has none; one zero byte for a
// target that is not saved; "#id" in this database; "file#id" in another.
PResult PBinaryParser::writeLink(int32_t index, int32_t typeCode, const PLinkProxyBase& proxy) {
    if (!canTakeAttribute(index)) {
        return PE_CORRUPT_DATA;
    }
    if (typeCode != ATTRIBUTE_LINK) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    static const char zero = '\0';
    const char* parts[3] = {"", "", ""};
    // Declared out here because parts[0] may point into its text until the last put.
    PString requested;
    PObject* target = proxy.get();
    if (target == nullptr) {
        // If no requested text can be had, the link is still written, with length 0. That differs
        // from the single zero byte of an unsaved target.
        if (PLinkResolver::getLinkString(&requested, proxy) == PE_NO_ERROR &&
            requested.getData() != nullptr) {
            parts[0] = requested.getData();
        }
    } else if (target->isNoSave()) {
        parts[0] = &zero;
    } else {
        if (target->getID() == nullptr) {
            return PE_NOT_FOUND;
        }
        if (target->getDatabase() != database) {
            parts[0] = target->getDatabase()->getName();
            if (parts[0] == nullptr) {
                return PE_NOT_FOUND;
            }
        }
        parts[1] = "#";
        parts[2] = target->getID();
    }
    size_t lengths[3];
    size_t total = 0;
    for (int i = 0; i < 3; i++) {
        // The zero byte is recognised by its address, since strlen would give it length 0. For
        // "lib#n1" the lengths are 3, 1 and 2, so the total is 6 and the value size 10.
        lengths[i] = parts[i] == &zero ? 1 : std::strlen(parts[i]);
        total += lengths[i];
    }
    if (total > UINT32_MAX - 4) {
        return PE_OUT_OF_RANGE;
    }
    usedAttributes[index] = 1;
    uint8_t record[12];
    storeBigEndian(record, sizePass ? 0 : attributeIds[index]);
    storeBigEndian(record + 4, (uint32_t)total + 4);
    storeBigEndian(record + 8, (uint32_t)total);
    PResult result = put(record, sizeof(record));
    for (int i = 0; i < 3 && result == PE_NO_ERROR; i++) {
        result = put(parts[i], lengths[i]);
    }
    return result;
}

PResult PBinaryParser::writeValues(const PDataTypeInfo* dataType, const void* source, uint32_t count) {
    if (dataType == nullptr || source == nullptr) {
        return PE_NULL_POINTER;
    }
    if (openElements == 0) {
        return PE_CORRUPT_DATA;
    }
    // From here on the element takes no more attributes. The values get no length field of their
    // own; their bytes count only towards the node size.
    const PResult result = closeAttributes();
    if (result != PE_NO_ERROR) {
        return result;
    }
    const uint64_t bytes = (uint64_t)count * dataType->totalBytes;
    // Swapping does not change the length, so the size pass can count the source directly.
    if (sizePass || (dataType->componentSize != 2 && dataType->componentSize != 4)) {
        return put(source, bytes);
    }
    // The swapped copy goes into a buffer because the caller's data must stay unchanged.
    uint8_t* buffer = getTransferBuffer();
    if (buffer == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    const uint32_t pieceSize = transferSize - transferSize % 4; // whole components of 2 and 4 bytes
    const uint8_t* in = (const uint8_t*)source;
    for (uint64_t done = 0; done < bytes; done += pieceSize) {
        // The last piece may be shorter: with pieces of 4096, 10000 bytes go out as 4096, 4096 and
        // 1808.
        const size_t piece = (size_t)std::min<uint64_t>(pieceSize, bytes - done);
        swapComponents(buffer, in + done, piece, dataType->componentSize);
        const PResult written = put(buffer, piece);
        if (written != PE_NO_ERROR) {
            return written;
        }
    }
    return PE_NO_ERROR;
}

PResult PBinaryParser::endEmptyElement() {
    if (openElements == 0) {
        return PE_CORRUPT_DATA;
    }
    // The attribute block is the inner region, so it has to be closed before the node. It is still
    // open here if the element had no children or values.
    PResult result = closeAttributes();
    if (result == PE_NO_ERROR) {
        result = closeSize();
    }
    openElements--;
    return result;
}

PResult PBinaryParser::endElement(PElementType*) {
    // The type is not compared with the one given to beginElement; the innermost open element is
    // ended.
    return endEmptyElement();
}

} // namespace VRDX

/*
 * Carries a block of bytes for a database object and moves it between memory, scene files and
 * clones. Loading and cloning both store their block through setData, which first drops the old
 * one and frees it only if the object owns it. Loading and saving follow the same order: the size
 * as an attribute, the base object's part, then the bytes in a child element.
 */
#include "engine/core/database/PBinaryObject.h"

#include <cstring>

#include "engine/core/containers/PClaimedCount.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PEngineSettings.h"

namespace VRDX {

int32_t PBinaryObject::attributeBinaryDataSize = 0;

static const uint32_t READ_PIECE = 1u << 20;

static const PAttributeDescriptor binaryObjectAttributes[] = {
    {"binaryDataSize", &PBinaryObject::attributeBinaryDataSize, ATTRIBUTE_INT}};

PElementType PBinaryObject::staticType("BINARYOBJECT", &PObject::createFunction<PBinaryObject>,
                                       &PObject::staticType, binaryObjectAttributes);
// Has no create function because it only marks the bytes of its parent; load recognises it by
// address.
PElementType PBinaryObject::dataType("BINARYDATA", nullptr, nullptr, nullptr, 0);

PBinaryObject::~PBinaryObject() {
    releaseData();
}

void PBinaryObject::releaseData() {
    if (owned != 0) {
        PMemory::free(data);
    }
    // Clearing the fields leaves an empty object if setData then fails to allocate, and keeps a
    // later call from freeing the block twice.
    data = nullptr;
    size = 0;
    owned = 0;
}

PResult PBinaryObject::setData(uint32_t newSize, void* newData, bool takeOwnership) {
    // The old block goes first, so newData must not point into a block this object owns.
    releaseData();
    if (newData == nullptr) {
        newData = PMemory::allocate(newSize);
        if (newData == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        // Overrides the caller's flag: memory allocated here is owned even when false was passed.
        takeOwnership = true;
    }
    data = (uint8_t*)newData;
    size = newSize;
    owned = takeOwnership ? 1 : 0;
    return PE_NO_ERROR;
}

PResult PBinaryObject::load(PParser* parser) {
    int32_t declared = 0;
    // Read before PObject::load, which moves the parser on to the next element, where this
    // element's attributes are no longer present.
    if (!parser->getAttribute(attributeBinaryDataSize, &declared) || declared < 0) {
        return PE_CORRUPT_DATA;
    }
    PResult result = PObject::load(parser);
    if (result != PE_NO_ERROR || declared == 0) {
        return result != PE_NO_ERROR ? result : setData(0, nullptr, true);
    }
    if (parser->getCurrentElement() != &dataType) {
        return PE_CORRUPT_DATA;
    }
    if ((uint64_t)declared > getLoadSizeLimit()) {
        return PE_OUT_OF_RANGE;                 // refused before a byte of it is read
    }
    result = readData(parser, (uint32_t)declared);
    if (result != PE_NO_ERROR) {
        return result;
    }
    parser->skipChildElement(); // from BINARYDATA onto the end of this element
    return PE_NO_ERROR;
}

// The size comes from the file, so the block grows as the bytes arrive: a size that the file does not back
// never makes the load allocate it.
PResult PBinaryObject::readData(PParser* parser, uint32_t total) {
    const PDataTypeInfo* bytes = getDataTypeInfo(DATA_TYPE_UCHAR);
    PArray<uint8_t> block;
    const PResult result =
        readClaimedCount(block, total, 1, READ_PIECE, [parser, bytes](uint8_t* into, size_t n) {
            return parser->readValues(bytes, into, (uint32_t)n);
        });
    // The partial block stays with the local array and setData is not reached, so the object keeps
    // its earlier data.
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The object later gives this block to PMemory::free, so the array's memory must come from the
    // same allocator.
    return setData(total, block.release(), true);
}

PResult PBinaryObject::save(PParser* writer) const {
    const int32_t written = (int32_t)size;
    // Written before any child element, since the binary codec takes attributes only while the
    // element's attribute part is open.
    PResult result = writer->writeAttribute(attributeBinaryDataSize, ATTRIBUTE_INT, &written);
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    if (result != PE_NO_ERROR || size == 0) {
        return result;
    }
    result = writer->beginElement(&dataType);
    if (result == PE_NO_ERROR) {
        result = writer->writeValues(getDataTypeInfo(DATA_TYPE_UCHAR), data, size);
    }
    return result == PE_NO_ERROR ? writer->endElement(&dataType) : result;
}

PResult PBinaryObject::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    if (result != PE_NO_ERROR) {
        return result;
    }
    PBinaryObject* clone = static_cast<PBinaryObject*>(target);
    // The null pointer makes setData allocate, so the clone owns its bytes even when this object
    // only borrows them.
    result = clone->setData(size, nullptr, true);
    if (result == PE_NO_ERROR && size != 0) {
        std::memcpy(clone->data, data, size);
    }
    return result;
}

} // namespace VRDX

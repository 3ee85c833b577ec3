#pragma once

#include <cstdint>

#include "engine/core/database/PBlockList.h"
#include "engine/core/database/PParser.h"

namespace VRDX {

/*
===============================================================================

    PBinaryParser

    The binary scene codec. A file is the magic "VRDX", the rest length,
    the attribute count + 1, the element count, a schema of element and
    attribute names with the file ids they have in this file, then nested
    nodes: element id, node size, attribute block size, attribute records
    (file id, value size, value), then child nodes or one data block. All
    numbers are 32-bit big-endian, and so is every 2- and 4-byte component
    of a data block.

    Reading: readHeader once, then nextElement and readValues. Every size in
    the file is checked against the bytes left in the enclosing scope; a file
    that breaks a limit (names over 1023 bytes, texts over 4095, ids outside
    the header's counts, sizes that do not add up, values that do not fit
    their attribute's type) is corrupt. After the first failure nextElement
    answers false for good, and getReadResult tells why (PE_INSUFFICIENT_DATA
    short read, PE_CORRUPT_DATA corrupt, PE_OUT_OF_MEMORY out of memory).
    Elements and attributes whose names are not registered are skipped.

    Writing takes the whole call sequence twice, identical: after
    writeHeader(true) nothing is written, every size field is counted and
    recorded in visiting order, and the elements and attributes used are
    noted; after writeHeader(false) the schema lists only those (and the
    ancestors that own an inherited attribute used), and the recorded sizes
    are written in the same order. Element types are numbered in the order
    of their names, attributes in the order of their global indices.

===============================================================================
*/
class PBinaryParser : public PParser {
public:
    static constexpr uint32_t MAX_NAME_LENGTH = 1023;
    static constexpr uint32_t MAX_TEXT_LENGTH = TEXT_SLOT_SIZE - 1;

    PBinaryParser(PStream* stream, PDatabase* database);
    ~PBinaryParser() override;

    PElementType* getType() const override { return &staticType; }

    // Reading.
    // PE_INSUFFICIENT_DATA short, PE_CORRUPT_DATA wrong magic or corrupt schema, PE_OUT_OF_MEMORY without
    // memory
    PResult readHeader() override;
    bool nextElement(bool stopAtEnd) override;
    bool peekNextText(int32_t index, uint32_t ahead, const char** text, uint32_t* length) const override;
    // PE_NULL_POINTER null type or destination, PE_CORRUPT_DATA more than the current node holds,
    // PE_INSUFFICIENT_DATA short read.
    PResult readValues(const PDataTypeInfo* dataType, void* destination, uint32_t count) override;
    PResult getReadResult() const { return readResult; } // why nextElement answered false, 0 at the end

    // Writing. PE_CORRUPT_DATA no element open (for attributes: none whose attributes are still open),
    // PE_NULL_POINTER null value, PE_INSUFFICIENT_INFORMATION wrong type code, PE_NOT_FOUND link target
    // without id or file name, PE_UNKNOWN_ERROR a stream write failed, PE_OUT_OF_RANGE a size that does not
    // fit 32 bits, 13 without memory for the recorded sizes.
    PResult writeHeader(bool sizePass) override;
    PResult writeFooter() override;
    PResult beginElement(PElementType* type) override;
    PResult writeAttribute(int32_t index, int32_t typeCode, const void* value) override;
    PResult writeLink(int32_t index, int32_t typeCode, const PLinkProxyBase& proxy) override;
    PResult writeValues(const PDataTypeInfo* dataType, const void* source, uint32_t count) override;
    PResult endEmptyElement() override;
    PResult endElement(PElementType* type) override;

    static PElementType staticType;

private:
    // What a file attribute id stands for: its global index (0 for an unknown name), and once a value of it
    // has found its slot, that slot and the value's 4-byte words (0 for a text), so that later records of the
    // id are stored without asking the value table again.
    struct FileAttribute {
        uint8_t* slot;
        int32_t index;
        uint32_t words;
    };

    // Reader.
    bool fail(PResult code); // records the first failure; answers false
    bool readFully(void* destination, uint64_t n);
    bool readSchema(uint32_t elementCount, uint32_t attributeCount);
    bool readAttributes(uint32_t blockSize);
    bool readAttributeValue(int32_t index, uint32_t valueSize);
    bool decodeAttributes(const uint8_t* bytes, uint32_t blockSize);
    bool decodeAttributeValue(FileAttribute& attribute, uint32_t valueSize, const uint8_t* value);
    bool storeValue(const FileAttribute& attribute, uint32_t valueSize, const uint8_t* value);
    bool readBlock(uint8_t* destination, uint64_t bytes, uint32_t componentSize);

    // Writer.
    uint8_t* getTransferBuffer(); // transferSize bytes, made on first use; null without memory
    PResult put(const void* data, size_t n);
    PResult putNumber(uint32_t value);
    PResult openSize();
    PResult closeSize();
    PResult closeAttributes();
    PResult prepareTypes();
    uint64_t schemaBytes(uint32_t position, bool usedOnly) const;
    PResult writeSchema();
    PResult writeTypeSchema(uint32_t position);
    PResult putName(const char* name);
    int32_t findPosition(const PElementType* type) const;
    bool canTakeAttribute(int32_t index) const;

    // Reader state.
    uint64_t remaining = 0;                // bytes left in the current scope
    PBlockList scopes;                     // the remaining counts of the enclosing scopes
    PElementType** elementTable = nullptr; // file id -> element type, null for unknown names
    uint32_t elementTableSize = 0;
    FileAttribute* attributeTable = nullptr; // by file id
    uint32_t attributeTableSize = 0;
    PResult readResult = PE_NO_ERROR;

    // Writer state.
    bool sizePass = false;
    PBlockList recordedSizes; // by sequence number
    PBlockList openSizes;     // size pass: outer count and sequence number of each open size field
    uint64_t sequence = 0;
    uint64_t counted = 0;               // size pass: bytes of the innermost open size field
    PElementType** types = nullptr;     // every named type, in numbering order
    uint32_t* typesByAddress = nullptr; // positions in types, sorted by record address
    uint32_t typeCount = 0;
    uint8_t* usedTypes = nullptr;
    uint32_t* typeIds = nullptr;        // position -> file id of the write pass
    uint8_t* usedAttributes = nullptr;  // by global index
    uint32_t* attributeIds = nullptr;   // global index -> file id of the write pass
    int32_t* attributeOwners = nullptr; // global index -> position of the type whose table has it, or -1
    uint32_t openElements = 0;
    bool attributesOpen = false;
    uint8_t* transferBuffer = nullptr; // the writer's: whole stream buffers, aligned for writes that bypass them
    uint32_t transferSize = 0;
};

} // namespace VRDX

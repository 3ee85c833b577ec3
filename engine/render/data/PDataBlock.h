#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/render/interface/PRenderInterfaceBound.h"

namespace VRDX {

class PRenderDataType;
struct PDataTypeInfo;

// One stream of a data block: what it means, how one element is laid out, and where its elements are.
struct PStreamDescriptor {
    const PRenderDataType* renderType;
    const PDataTypeInfo* dataType;
    uint32_t stride; // bytes from one element of the stream to the next
    uint32_t offset; // bytes from the start of the data to the first element
};

// A stream asked of a layout operation: its render type and data type entry.
struct PStreamDescription {
    const PRenderDataType* renderType;
    const PDataTypeInfo* dataType;
};

// The same by data type id (built-in ids below 37, registered ones from 38).
struct PStreamTypeId {
    uint32_t dataTypeId;
    const PRenderDataType* renderType;
};

/*
===============================================================================

    PDataBlock

    The bytes of one or more interleaved vertex streams over one element
    count, with an optional local (system memory) copy that every render
    interface drawing the block gets a binding of. The layout operations
    (initialiseStreams and its forms) interleave the streams: one stride
    for all, the sum of their element bytes, each stream at the sum of the
    element bytes before it, size = element count x stride. Blocks read
    from files keep the stride, offsets and size of the file, which a load
    checks against the size: every element of every stream lies inside.

    The local copy is aligned to 128 bytes with 16 spare bytes; setSize
    reallocates it without keeping the contents. Scene files store 2- and
    4-byte components most significant byte first: a load byte-swaps the
    streams in place (swapEndian), a save writes a swapped copy.

    Usage:
        PDataBlock* block = database->createObject<PDataBlock>("block", &result);
        block->initialiseSingleStream(vertexCount, getDataTypeInfo(DATA_TYPE_FLOAT3),
&PRenderDataType::vertex); fill block->getData(), then block->markBoundDataDirty(true, false) when it was
bound before

===============================================================================
*/
class PDataBlock : public PRenderInterfaceBound {
public:
    PDataBlock(PDatabase* database, const char* id);
    ~PDataBlock() override; // frees data and descriptors, releases every binding through its interface

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    PRenderBinding* createBoundData(PRenderInterface* renderInterface) override;
    PRenderBinding* updateBoundData(PRenderInterface* renderInterface, PRenderBinding* binding,
                                    uint32_t dirty) override;
    void releaseBoundData(PRenderInterface* renderInterface, PRenderBinding* binding) override;
    // a new local copy at the current size (none for size 0); PE_OUT_OF_MEMORY
    PResult createLocalData() override;
    void discardLocalData() override;   // gives an owned copy back through the local-data manager

    // With localData: a new buffer of bytes (+16, aligned to 128), contents undefined, PE_OUT_OF_MEMORY
    // keeping the old one when none can be had; then every binding is marked dirty and the size stored.
    virtual PResult setSize(uint32_t bytes);

    // count default descriptors ("NULL" render and data type), the old ones dropped; PE_OUT_OF_MEMORY keeping
    // them.
    PResult setStreamCount(uint32_t count);
    // The interleaved layout over elementCount elements. PE_NULL_POINTER null array, PE_INVALID_VALUE a null
    // render or data type (nothing changed), PE_OUT_OF_RANGE a size beyond 32 bits, else the codes of
    // setStreamCount and setSize.
    PResult initialiseStreams(uint32_t elementCount, uint32_t count, const PStreamDescription* descriptions);
    PResult initialiseSingleStream(uint32_t elementCount, const PDataTypeInfo* dataType,
                                   const PRenderDataType* renderType);
    // PE_NULL_POINTER null array, PE_INVALID_VALUE an id without entry or a null render type (nothing
    // changed), else as above.
    PResult initialiseFromTypeIds(uint32_t elementCount, uint32_t count, const PStreamTypeId* pairs);
    void setElementCount(uint32_t n) { elementCount = n; }
    // Layouts made by the block's user (a modifier network instance's output block): one descriptor as
    // given (PE_OUT_OF_RANGE beyond the count), and data the block does not own (null for none) with its
    // size, an owned copy freed first.
    PResult setStreamDescriptor(uint32_t index, const PStreamDescriptor& descriptor);
    void setExternalData(uint8_t* bytes, uint32_t bytesSize);

    // Reverses the bytes of every 2- and 4-byte component of every stream's elements in data, which has
    // this block's layout (file order <-> machine order); other component sizes stay.
    void swapEndian(void* data) const;

    uint32_t getStreamCount() const { return streamCount; }
    const PStreamDescriptor* getStream(uint32_t index) const {
        return index < streamCount ? &streams[index] : nullptr;
    }
    uint32_t getSize() const { return size; }
    uint8_t* getData() const { return data; }
    uint32_t getElementCount() const { return elementCount; }
    bool ownsData() const { return owned; }

    static PElementType staticType;        // "DATABLOCK"
    static PElementType streamElementType; // "DATABLOCKSTREAM"
    static PElementType dataElementType;   // "DATABLOCKDATA"
    static int32_t attributeStreamCount;
    static int32_t attributeSize;
    static int32_t attributeElementCount;
    static int32_t attributeDataType;
    static int32_t attributeRenderType;
    static int32_t attributeStride;
    static int32_t attributeOffset;

private:
    static constexpr size_t DATA_ALIGNMENT = 128; // the local copy: 128-byte aligned, 16 spare bytes
    static constexpr size_t DATA_SPARE = 16;

    PResult reallocate(uint32_t bytes); // a new owned buffer of bytes, the old one freed; PE_OUT_OF_MEMORY
    // count descriptors: keep carries the first ones over, the rest are default; PE_OUT_OF_MEMORY keeping the
    // old ones.
    PResult resizeStreams(uint32_t count, bool keep);
    void freeData();
    PResult loadStream(PParser* parser, PStreamDescriptor* descriptor) const;
    PResult saveStream(PParser* writer, const PStreamDescriptor& descriptor) const;

    PStreamDescriptor* streams = nullptr;
    uint32_t streamCount = 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    uint32_t elementCount = 0;
    bool owned = false;
};

} // namespace VRDX

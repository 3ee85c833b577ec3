#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"

namespace VRDX {

class PDataBlock;
class PRenderDataType;
class PRenderInterface;
struct PDataTypeInfo;
struct PRenderBinding;
struct PStreamDescriptor;

/*
===============================================================================

    PRenderStream

    A view of one stream of a data block: a link to the block and the
    index of the block's stream descriptor (the sub-stream). A data source
    normally owns its streams and is their parent object; a stream that
    goes takes itself out of its data source's list.

    Scene files ("RENDERSTREAM"): dataBlock (a link) and subStream.

===============================================================================
*/
class PRenderStream : public PObject {
public:
    PRenderStream(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PRenderStream() override; // leaves its data source's list, releases its block link

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override; // PE_CORRUPT_DATA without dataBlock or subStream
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    // Stores the sub-stream and links the block through the handler; the handler's code.
    PResult setDataBlock(PDataBlock* block, int32_t subStream, PLinkHandler* handler);
    // Gives target this stream's sub-stream and a link to the same block.
    PResult copyDataBlockLink(PRenderStream* target, PLinkHandler* handler) const;

    // Of the block's descriptor at the sub-stream; "NULL" without a block or for a sub-stream outside it.
    const PRenderDataType* getRenderType() const;
    const PDataTypeInfo* getDataTypeName() const; // the data type entry; its first field is the name
    uint8_t* getElementData() const;              // the data at the stream's offset; null without data
    uint32_t getElementCount() const;             // the block's; 0 without one

    PRenderBinding*
    bind(PRenderInterface* renderInterface); // the block's binding, made and updated as needed
    void unbind(PRenderInterface* renderInterface);

    PDataBlock* getDataBlock() const { return dataBlock; }
    int32_t getSubStream() const { return subStream; }

    static PElementType staticType; // "RENDERSTREAM"
    static int32_t attributeDataBlock;
    static int32_t attributeSubStream;

private:
    const PStreamDescriptor* getDescriptor() const; // null without block or in-range sub-stream

    PDataBlock* dataBlock = nullptr;
    int32_t subStream = -1;
};

} // namespace VRDX

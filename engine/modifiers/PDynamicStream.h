#pragma once

#include <cstdint>

#include "engine/render/data/PRenderStream.h"

namespace VRDX {

class PDataBlock;
class PObject;
struct PDataTypeInfo;

/*
===============================================================================

    PDynamicStream

    A render stream a modifier network instance makes at run time for one
    network output that its shader draws (outputIndex: the position in the
    network's output list). It views one sub-stream of the instance's
    output block, whose data the render queue supplies every frame.
    Dynamic streams are marked not to be saved; the instance's own
    elements carry their output indices. Scene files ("DYNAMICSTREAM"):
    the render stream's part.

===============================================================================
*/
class PDynamicStream : public PRenderStream {
public:
    PDynamicStream(PDatabase* database, const char* id) : PRenderStream(database, id) {}

    PElementType* getType() const override { return &staticType; }

    uint32_t getOutputIndex() const { return outputIndex; }
    void setOutputIndex(uint32_t index) { outputIndex = index; }

    static PElementType staticType; // "DYNAMICSTREAM"

private:
    uint32_t outputIndex = 0;
};

/*
===============================================================================

    PDynamicStreamSet

    The streams of one kind a network instance owns (its dynamic streams,
    its writeback streams) and, for the dynamic ones, the output data
    block they view: sub-stream k belongs to stream k. A count below 2
    keeps its one stream in place.

    setCount (owner, count, createBlock):
        the same count changes nothing; shrinking deletes the streams from
        the new count on (the block follows the count); growing deletes
        every stream and makes all of them anew ("dynamicStream", made
        unique in the owner's database, parented to the owner, not saved,
        linked to sub-stream k of the block). With createBlock and no
        block yet, the block "dynamicBlock" is made first: not bound by the
        render interfaces on their own, not saved, parented to the owner.
        The count is the requested one whatever failed; the first failure
        is the answer (PE_OUT_OF_MEMORY, PE_INVALID_VALUE for a parent link
        across databases or in a cycle, the database's codes) and the
        slots that could not be filled stay empty.

    layoutOutputBlock (block, elements, limit): the block's element count
    becomes elements; each sub-stream in order gets the running offset
    (from 0) and the stride of its data type, and the running offset moves
    to offset + stride x elements rounded up to 128. The block's size is
    the final offset; with a limit (not 0) below it the answer is
    PE_INSUFFICIENT_DATA, the layout staying. The sums are made in 64
    bits: a layout beyond 32 bits is PE_INSUFFICIENT_DATA as well.

        PDynamicStreamSet set;
        set.setCount(instance, 2, true);     // "dynamicBlock", two streams
        PDynamicStreamSet::layoutOutputBlock(set.getBlock(), 100, 0);

===============================================================================
*/
class PDynamicStreamSet {
public:
    PDynamicStreamSet() = default;
    ~PDynamicStreamSet() { destroy(); }
    PDynamicStreamSet(const PDynamicStreamSet&) = delete;
    PDynamicStreamSet& operator=(const PDynamicStreamSet&) = delete;

    PResult setCount(PObject* owner, uint32_t newCount, bool createBlock);
    void destroy(); // every stream, then the block

    uint32_t getCount() const { return count; }
    PDynamicStream* get(uint32_t i) const {
        return i >= count ? nullptr : count < 2 ? single : array[i];
    }
    PDataBlock* getBlock() const { return block; }

    static PResult layoutOutputBlock(PDataBlock* block, uint32_t elements, uint32_t limit);
    // Sets the data type of sub-stream k; PE_OUT_OF_RANGE when k is not below the block's stream count.
    static PResult setOutputDataType(PDataBlock* block, uint32_t k, const PDataTypeInfo* dataType);

private:
    PDynamicStream** slot(uint32_t i) { return count < 2 ? &single : &array[i]; }
    PResult createBlock(PObject* owner);

    uint32_t count = 0;
    PDynamicStream* single = nullptr;
    PDynamicStream** array = nullptr;
    PDataBlock* block = nullptr;
};

} // namespace VRDX

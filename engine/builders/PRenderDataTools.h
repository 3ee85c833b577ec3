#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PRenderDataSource;
class PRenderDataType;
class PRenderInstance;
class PRenderStream;
class PSegmentSet;
class PVisibleRenderNode;
struct PStreamDescriptor;

namespace Extra {

/*
===============================================================================

    Render data tools

    Free operations that rework the vertex data of loaded or generated
    scenes; none of them runs per frame.

    A render stream is read through its data block's descriptor at its
    sub-stream: element i lies at data + offset + i x stride and is one
    element of the descriptor's data type; the block's element count is
    the stream's. A stream without block, or with a sub-stream outside the
    block, reads as the "NULL" data type with no data.

    The tools know these component kinds: float, short (x / 32768),
    ushort (x / 65535), uchar (x / 255), half, "11_11_10" (three floats
    in one word) and shortun (the plain integer value). Their conversions
    are the ones of engine/core/types/PPackedFloat.h, so the tools and the
    scene-file readers give the same bits; conversions towards unsigned
    forms clamp to [0, max] and turn NaN into 0.

        float* values = Extra::decompressStream(stream, &components, &result);
        ...
        PMemory::free(values);
        Extra::compressStream(normals, DATA_TYPE_SHORT);   // float3 -> short3 in a new block
        Extra::interleaveSegmentSet(mesh);                 // one block per source
        Extra::expandIndexedSources();                     // every indexed source drawn unindexed

    The blocks they make are named from "compressedStream",
    "interleavedBlock" and "deindexedBlock", made unique in the stream's
    database; a block that a source used before stays in its database (the
    database optimiser removes it when nothing refers to it any more). A
    tool that fails after making a block deletes it again.

===============================================================================
*/

// The descriptor of the stream's sub-stream; null without block or for a sub-stream outside it.
const PStreamDescriptor* getStreamDescriptor(const PRenderStream* stream);
uint32_t getStreamStride(const PRenderStream* stream); // 0 in the same cases

// The stream's elements packed without stride, element count x element size bytes on the engine heap (the
// caller frees them with PMemory::free); a stream without elements gives an empty block. Null with
// PE_NULL_POINTER (null stream), PE_INSUFFICIENT_INFORMATION (the block has no data),
// PE_CORRUPT_DATA (the elements reach past the block's data) or PE_OUT_OF_MEMORY.
void* extractStream(const PRenderStream* stream, PResult* result = nullptr);

// The stream as element count x components floats on the engine heap (free with PMemory::free);
// components through componentsOut (3 for "11_11_10"). Null with the failures of extractStream and
// PE_INVALID_VALUE for a component kind the tools do not know.
float* decompressStream(const PRenderStream* stream, uint32_t* componentsOut, PResult* result = nullptr);

// Converts a float stream into the component kind targetBaseType (DATA_TYPE_SHORT, _USHORT, _UCHAR, _HALF,
// _11_11_10 or _SHORTUN) in a new block of one stream, with the source's render type, and points the stream
// at it. 0 at once when the stream has that kind already; PE_INVALID_VALUE for a source that is not float,
// has more than 4 components, or a target the tools do not make ("11_11_10" takes exactly 3 components);
// PE_INSUFFICIENT_INFORMATION without a block with data; then the failures of making the block.
PResult compressStream(PRenderStream* stream, uint32_t targetBaseType);
PResult compressStreamToHalf(PRenderStream* stream); // DATA_TYPE_HALF

// Merges the source's streams into one interleaved block: every non-null stream must have data
// (PE_INSUFFICIENT_INFORMATION), all of one element count, and at most one of them of an odd element size,
// which goes last (PE_INVALID_VALUE otherwise); nothing is made then. The others keep their order, and each
// stream is pointed at its place in the new block. A source without streams is left alone.
PResult interleaveSourceStreams(PRenderDataSource* source);
PResult interleaveSegmentSet(PSegmentSet* segmentSet); // every source; the first failure

// Every indexed source of every database drawn without indices: in ascending database id order, each
// database under its writer lock, first every segment set's sources are expanded, then every stream of
// every data source is detached from its block and attached again. The first failure.
PResult expandIndexedSources();
// Every non-null segment with at least one stream, in order; the first failure.
PResult expandSegmentSetIndices(PSegmentSet* segmentSet);
// One source: nothing without index source; else each non-null stream becomes a block of the gathered
// elements (indices of base type uint, ushort or uchar, PE_INVALID_VALUE for another, or for an index
// at or beyond the stream's element count), a triangle strip joined to its neighbours by repeating its
// first and last element twice; then the source draws its elements as the index source's primitive, and
// the index source goes (it is deleted when the source owns it).
PResult expandSourceIndices(PRenderDataSource* source);

// Gathering by index: destination receives element[index] for each index in order, with stripJoin the
// first element twice before the run and the last twice after it. PE_NULL_POINTER for a null destination,
// indices or source; PE_INVALID_VALUE (nothing written) when an index is not below sourceCount.
PResult gatherByIndex(void* destination, const uint8_t* indices, uint32_t indexCount, const void* source,
                      uint32_t sourceCount, uint32_t elementSize, bool stripJoin);
PResult gatherByIndex(void* destination, const uint16_t* indices, uint32_t indexCount, const void* source,
                      uint32_t sourceCount, uint32_t elementSize, bool stripJoin);
PResult gatherByIndex(void* destination, const uint32_t* indices, uint32_t indexCount, const void* source,
                      uint32_t sourceCount, uint32_t elementSize, bool stripJoin);

// Deletes the segment set with its segments and the data blocks of their streams; a block that a stream
// outside the set still uses stays. PE_NULL_POINTER for null.
PResult destroySegmentSet(PSegmentSet* segmentSet);

// The segment set that the node's render stream instances draw together: candidates are the sets owning
// the sources of the node's render stream instances, in list and source order; a candidate is taken when,
// with a render type, every source of the set has a stream of it, and every source of the set is a source
// of some render stream instance of the node while every such instance draws at least one of the set's
// sources. Other render instances take no part. Null when no candidate passes.
PSegmentSet* findSharedSegmentSet(const PVisibleRenderNode* node, const PRenderDataType* renderType);

// The instance's sources and their streams, through the engine's print channel.
void printRenderInstanceSources(const PRenderInstance* renderInstance);

} // namespace Extra

} // namespace VRDX

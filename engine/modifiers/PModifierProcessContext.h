#pragma once

#include <cstddef>
#include <cstdint>

namespace VRDX {

class PModifier;
class PModifierNetwork;

// What an entry's prepare callback left for one process call: its constant block, a word kept zero, and
// the in/out record handed to the callback (the entry index on the way in, the block size on the way out,
// two words that start zero).
struct PModifierPrepareRecord {
    const void* block;
    uint32_t reserved;
    uint32_t inOut[3];
};

// The head of one process context: the counts the job produces (elementCount stays 0xFFFFFFFF until it
// has finished), where it signals its end, and what it runs.
struct PModifierProcessContextHeader {
    uint32_t elementCount;
    uint32_t indexCount;
    uint32_t reserved[2];
    uint32_t completionValue;
    uint32_t* completionTarget;
    const PModifierNetwork* network;
    uint32_t stagingOffset;
    void* stateBlock;
    uint32_t stateSize;
    uint32_t modifierCountAndStrategy; // byte 0 the entry count, byte 1 the streaming strategy
};

// One entry of the network as its job runs it.
struct PModifierProcessRecord {
    uint32_t groupId;
    uint32_t groupSize;
    uint32_t firstWorkOffset;
    uint32_t secondWorkOffset;
    const PModifier* modifier;
    PModifierPrepareRecord prepare;
    uint32_t constantOffset;
    uint32_t stateOffset;
    uint32_t inputCount;
    uint32_t outputCount;
};

// A stream the plan reads or writes: its address, its place in the work area, its element size.
struct PModifierPlanStream {
    const void* address;
    uint32_t workOffset;
    uint32_t elementSize;
};

// A stream plan's input: the same with the source's stride, 0 for dense data. An input whose elements lie
// further apart than their size is gathered into its work buffer chunk by chunk.
struct PModifierPlanStridedInput {
    const void* address;
    uint32_t workOffset;
    uint32_t elementSize;
    uint32_t stride;
};

// The same for a packet plan's inputs, with the packet list that sizes the input. A packet plan's output
// stream records have this form too: there the id names the size that moves the record on after each
// packet (a packet list for a writeback stream, the packet block's vertices for the others).
struct PModifierPlanPacketInput {
    const void* address;
    uint32_t workOffset;
    uint32_t elementSize;
    uint32_t packetSizeId;
};

// The stream plan's header: seven words and a spare one that keeps the records after it pointer-aligned.
struct PModifierStreamPlan {
    uint32_t uniqueInputCount;
    uint32_t outputStreamCount;  // writeback streams, then dynamic streams
    uint32_t elementCount;
    uint32_t chunkSize;          // elements per kernel call, a multiple of 8
    uint32_t bufferSetSize;
    uint32_t modifierInputCount; // over all entries
    uint32_t networkOutputCount; // every modifier output
    uint32_t spare;
};

// The packet plan's header: 28 words, two of them (the packet output buffer's data, the index data)
// addresses.
struct PModifierPacketPlan {
    uint32_t descriptorFirst;   // the packet output descriptor's first and sixth words (0 without one)
    uint32_t descriptorSixth;
    uint32_t bufferSecond;      // the packet output buffer's second word
    uint32_t bufferSpan;        // its third word minus its first, plus where the modifier groups end
    uint32_t outputPrimitive;   // of the first packet modifier
    uint32_t packetCount;
    uint32_t packetListCount;
    uint32_t uniqueInputCount;
    uint32_t outputStreamCount;
    uint32_t firstPacketModifier;
    uint32_t packetModifierCount;
    uint32_t packetModifierInputCount;
    uint32_t packetsPerPass;
    uint32_t packetOutputCount;  // the packet modifiers' outputs
    uint32_t temporaryOffset;    // work offset of the temporary buffer
    uint32_t maxPacketOutputSize;
    uint32_t maxPacketIndexOutputSize;
    uint32_t bufferSetSize;
    uint32_t modifierInputCount;
    uint32_t networkOutputCount;
    uint32_t endOffset;          // just past the last buffer
    uint32_t bytesPerIndex;      // of the index source's format; 0 without one
    uint32_t descriptorFourth;   // the packet output descriptor's fourth and fifth words
    uint32_t descriptorFifth;
    uint32_t maxElementCount;
    uint32_t maxIndexCount;
    uint8_t* bufferData;         // the packet output buffer's data; null without one
    uint8_t* indexData;          // the index source's indices; null without one
};

// A packet modifier of the plan: its input count and the work offset of its scratch.
struct PModifierPlanPacketModifier {
    uint32_t inputCount;
    uint32_t scratchOffset;
};

// A packet modifier input: the packet list that sizes it, its element size, its realign flag.
struct PModifierPlanPacketModifierInput {
    uint32_t packetSizeId;
    uint32_t elementSize;
    uint32_t realign;
};

constexpr size_t PACKET_PLAN_HEADER_SIZE = sizeof(PModifierPacketPlan);
constexpr size_t STREAM_PLAN_HEADER_SIZE = sizeof(PModifierStreamPlan);
static_assert(PACKET_PLAN_HEADER_SIZE == 26 * sizeof(uint32_t) + 2 * sizeof(void*));

inline uint64_t roundUp128(uint64_t value) {
    return (value + 127) & ~(uint64_t)127;
}

// The bytes of the context without its plan.
inline uint64_t processContextBaseSize(uint32_t entries) {
    return sizeof(PModifierProcessContextHeader) + (uint64_t)entries * sizeof(PModifierProcessRecord);
}

// The stream plan's bytes: its header, the input and output stream records, one offset per modifier input
// and output.
inline uint64_t streamPlanSize(uint32_t uniqueInputs, uint32_t outputStreams, uint32_t modifierInputs,
                               uint32_t modifierOutputs) {
    return STREAM_PLAN_HEADER_SIZE + sizeof(PModifierPlanStridedInput) * (uint64_t)uniqueInputs +
           sizeof(PModifierPlanStream) * (uint64_t)outputStreams +
           4 * ((uint64_t)modifierInputs + modifierOutputs);
}

// The packet plan's bytes: its header, the packet modifier records, the input and output stream records,
// the packet list addresses, the packet input records, the packet output sizes, root inputs and the
// offsets (in that order in memory, the pointer-sized ones first).
inline uint64_t packetPlanSize(uint32_t packetModifiers, uint32_t uniqueInputs, uint32_t outputStreams,
                               uint32_t packetModifierInputs, uint32_t packetModifierOutputs,
                               uint32_t modifiersBeforeBlock, uint32_t packetLists, uint32_t modifierInputs,
                               uint32_t modifierOutputs) {
    return PACKET_PLAN_HEADER_SIZE + 8 * (uint64_t)packetModifiers +
           sizeof(PModifierPlanPacketInput) * (uint64_t)uniqueInputs +
           sizeof(PModifierPlanPacketInput) * (uint64_t)outputStreams +
           sizeof(PModifierPlanPacketModifierInput) * (uint64_t)packetModifierInputs +
           4 * ((uint64_t)packetModifierOutputs + modifiersBeforeBlock + modifierInputs + modifierOutputs) +
           sizeof(void*) * (uint64_t)packetLists;
}

} // namespace VRDX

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

// The same for a packet plan's inputs, with the packet list that sizes the input.
struct PModifierPlanPacketInput {
    const void* address;
    uint32_t workOffset;
    uint32_t elementSize;
    uint32_t packetSizeId;
};

// The packet plan's header: 28 words, two of them (the packet output buffer's data, the index data)
// addresses.
constexpr size_t PACKET_PLAN_HEADER_SIZE = 26 * sizeof(uint32_t) + 2 * sizeof(void*);
constexpr size_t STREAM_PLAN_HEADER_SIZE = 7 * sizeof(uint32_t);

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
    return STREAM_PLAN_HEADER_SIZE + sizeof(PModifierPlanStream) * ((uint64_t)uniqueInputs + outputStreams) +
           4 * ((uint64_t)modifierInputs + modifierOutputs);
}

// The packet plan's bytes: its header, the packet modifier records, the input, output stream and packet
// input records, the packet output sizes, root inputs, packet list addresses and the offsets.
inline uint64_t packetPlanSize(uint32_t packetModifiers, uint32_t uniqueInputs, uint32_t outputStreams,
                               uint32_t packetModifierInputs, uint32_t packetModifierOutputs,
                               uint32_t modifiersBeforeBlock, uint32_t packetLists, uint32_t modifierInputs,
                               uint32_t modifierOutputs) {
    return PACKET_PLAN_HEADER_SIZE + 8 * (uint64_t)packetModifiers +
           sizeof(PModifierPlanPacketInput) * (uint64_t)uniqueInputs +
           sizeof(PModifierPlanStream) * (uint64_t)outputStreams + 12 * (uint64_t)packetModifierInputs +
           4 * ((uint64_t)packetModifierOutputs + modifiersBeforeBlock + modifierInputs + modifierOutputs) +
           sizeof(void*) * (uint64_t)packetLists;
}

} // namespace VRDX

#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"

namespace VRDX {

class PModifierNetworkInstance;
class PNode;
class PRenderDataType;

// One input or output stream of a modifier: what it means (null for an untyped stream, which a network
// connects by position), its element data type (an id of the data type table) and its writeback id (0, or
// the id one input and one output of the modifier share: that output is written back into the source
// stream that feeds the input).
struct PModifierStream {
    const PRenderDataType* renderDataType;
    uint32_t dataType;
    uint32_t writebackId;
};

// A shader parameter a modifier's prepare callback reads from the network instance; the network keeps each
// name once and the instance makes one parameter of that type and size per name.
struct PModifierParameter {
    const char* name;
    uint32_t type;
    uint32_t size;
};

// What a stream kernel gets besides its streams: the entry's per-instance state and the index of the run's
// first element among all elements of the process call.
struct PModifierKernelContext {
    void* state;
    uint32_t first;
};

// What a packet kernel gets besides its streams.
struct PModifierPacketContext {
    void* state;             // the instance's modifier state plus the entry's parameter offset
    void* temporary;         // at least the largest third packet size value in bytes
    void* scratch;           // the entry's scratchSize bytes of the work area
    uint32_t callNumber;     // 0 for the first call for a packet
    uint32_t verticesBefore; // vertices the packet block produced before this packet
};

// A packet kernel's answer: the vertices written (bits 0-30), "call me again for this packet" (bit 31) and
// the indices written (bits 32-63).
const uint64_t PACKET_VERTEX_MASK = 0x7FFFFFFF;
const uint64_t PACKET_CALL_AGAIN = 0x80000000;
const uint32_t PACKET_INDEX_SHIFT = 32;

// Builds an entry's constant block for one process call, on the main thread, from the per-frame scratch
// memory: stamp is the same for every call of one render traversal; inOutSize holds the entry's index on
// the way in and the block's size in bytes on the way out. Null (size 0) when there is no block.
typedef const void* (*PModifierPrepareFunction)(uint32_t stamp, PModifierNetworkInstance* instance,
                                                const PNode* camera, uint32_t* inOutSize);
// Fills the four work layout values; no modifier of the engine has one.
typedef void (*PModifierWorkLayoutFunction)(uint32_t stamp, PModifierNetworkInstance* instance,
                                            const PNode* camera, uint32_t layout[4]);
// Processes count elements (never 0) of dense streams: inputs and outputs hold one pointer per stream, at
// the run's first element. Reads only the block and the inputs, writes only the outputs and the state.
typedef void (*PModifierKernel)(const void* block, uint32_t count, const void* const* inputs,
                                void* const* outputs, const PModifierKernelContext* context);
// Processes one packet: inputCounts holds the element (or index) count of each input in the packet;
// outputs holds the vertex outputs, then the index output.
typedef uint64_t (*PModifierPacketKernel)(const void* block, const uint32_t* inputCounts,
                                          const void* const* inputs, void* const* outputs,
                                          const PModifierPacketContext* context);
// The largest vertex and index counts one packet can produce and the temporary bytes it needs (sizes[0]
// to sizes[2], zeroed by the caller); inputAddresses holds an address only for an input that reads a
// network input directly.
typedef void (*PModifierPacketSizeFunction)(const void* const* inputAddresses, const uint32_t* inputCounts,
                                            uint32_t sizes[3]);

/*
===============================================================================

    PModifier

    The engine's unit of vertex-stream processing: a named, static
    description of a function that reads a fixed list of typed input
    streams and writes a fixed list of typed output streams, element by
    element (the kernel), with a small constant block built once per
    render traversal (the prepare callback). Modifier networks chain them
    by name; network instances run their kernels on the worker pool.

    A stream modifier writes as many elements as it reads; a packet
    modifier (made by the packet constructor) emits its own element and
    index counts per packet, of the given primitive type. The record never
    owns what its pointers refer to. A modifier of the program is constant
    data: a constinit record over constexpr stream tables, checked when
    it is compiled (an inconsistent writeback layout does not compile);
    a record made at run time prints what is wrong with its writeback ids:

        "Modifier (%s) has duplicate output writeback stream ID %d\n"
        "Modifier (%s) has duplicate input writeback stream ID %d\n"
        "Modifier (%s) has no matching input stream for output writeback
         stream ID %d\n"

    and is made all the same.

    The registry is one list, newest first, changed on the main thread
    during start-up, plug-in loading and shut-down only; findModifier
    compares names byte for byte. A registered record must outlive every
    network that names it; its destructor unregisters it. Modifiers of a
    family list (the conversions) are also chained through a second link,
    at start-up only.

        constinit PModifier light("BasicLight", prepareLights, lightKernel, 2, 1, lightInputs,
                                  lightOutputs, 0, nullptr, 0);
        PModifier::registerModifier(&light);   // PE_DUPLICATE_NAME for a second "BasicLight"

===============================================================================
*/
class PModifier {
public:
    // A stream modifier.
    constexpr PModifier(const char* name, PModifierPrepareFunction prepare, PModifierKernel kernel,
                        uint32_t inputCount, uint32_t outputCount, const PModifierStream* inputStreams,
                        const PModifierStream* outputStreams, uint32_t parameterCount,
                        const PModifierParameter* parameters, uint32_t stateSize)
        : name(name), inputCount(inputCount), outputCount(outputCount), inputStreams(inputStreams),
          outputStreams(outputStreams), prepare(prepare), stateSize(stateSize),
          parameterCount(parameterCount), parameters(parameters), kernel(kernel) {
        checkWriteback();
    }

    // A packet modifier: the index stream it emits besides its outputs, its packet size callback and the
    // primitive type of what it emits.
    constexpr PModifier(const char* name, PModifierPrepareFunction prepare, PModifierPacketKernel kernel,
                        uint32_t inputCount, uint32_t outputCount, const PModifierStream* inputStreams,
                        const PModifierStream* outputStreams, const PModifierStream* packetIndexStream,
                        uint32_t parameterCount, const PModifierParameter* parameters,
                        PModifierPacketSizeFunction packetSizeCallback, uint32_t primitiveType,
                        uint32_t scratchSize, uint32_t stateSize)
        : name(name), inputCount(inputCount), outputCount(outputCount), inputStreams(inputStreams),
          outputStreams(outputStreams), packetIndexStream(packetIndexStream), prepare(prepare),
          stateSize(stateSize), isPacket(true), primitiveType(primitiveType),
          packetSizeCallback(packetSizeCallback), scratchSize(scratchSize), parameterCount(parameterCount),
          parameters(parameters), packetKernel(kernel) {
        checkWriteback();
    }

    constexpr ~PModifier() {
        if (!std::is_constant_evaluated()) {
            (void)unregisterModifier(this);
        }
    }

    PModifier(const PModifier&) = delete;
    PModifier& operator=(const PModifier&) = delete;

    // Registry. registerModifier: PE_INSUFFICIENT_DATA without a name, PE_DUPLICATE_NAME when a record of
    // the name is registered (that one stays), else the record heads the list. unregisterModifier unlinks
    // the record (by identity) and answers PE_NO_ERROR, also when it was not listed.
    static PResult registerModifier(PModifier* modifier);
    static PResult unregisterModifier(PModifier* modifier);
    static PModifier* findModifier(const char* name); // null for null or none
    // Links the modifier at the head of the family list unless it is there already, then registers it.
    static PResult registerInFamily(PModifier** family, PModifier* modifier);
    static PModifier* getFirst(); // the newest registered

    // True when the writeback ids are consistent; prints one line per fault otherwise.
    bool validateWritebackStreams() const;

    const char* getName() const { return name; }
    PModifier* getNext() const { return next; }
    PModifier* getFamilyNext() const { return familyNext; }

    uint32_t getInputCount() const { return inputCount; }
    uint32_t getOutputCount() const { return outputCount; }
    const PModifierStream* getInputStream(uint32_t i) const {
        return i < inputCount ? &inputStreams[i] : nullptr;
    }
    const PModifierStream* getOutputStream(uint32_t i) const {
        return i < outputCount ? &outputStreams[i] : nullptr;
    }
    // The first input (output) at or after start whose render data type is the given record; the input
    // (output) count when there is none.
    uint32_t findInputByRenderType(const PRenderDataType* type, uint32_t start = 0) const;
    uint32_t findOutputByRenderType(const PRenderDataType* type, uint32_t start = 0) const;

    bool isPacketModifier() const { return isPacket; }
    const PModifierStream* getPacketIndexStream() const { return packetIndexStream; }
    uint32_t getPrimitiveType() const { return primitiveType; }
    PModifierPacketSizeFunction getPacketSizeCallback() const { return packetSizeCallback; }
    uint32_t getParameterCount() const { return parameterCount; }
    const PModifierParameter* getParameter(uint32_t i) const {
        return i < parameterCount ? &parameters[i] : nullptr;
    }
    uint32_t getStateSize() const { return stateSize; }
    uint32_t getScratchSize() const { return scratchSize; }
    PModifierPrepareFunction getPrepare() const { return prepare; }
    PModifierWorkLayoutFunction getWorkLayoutCallback() const { return workLayoutCallback; }
    PModifierKernel getKernel() const { return kernel; }                   // null for a packet modifier
    PModifierPacketKernel getPacketKernel() const { return packetKernel; } // null for a stream modifier
    uint32_t getGroupId() const { return groupId; }
    uint32_t getGroupSize() const { return groupSize; }
    uint32_t getFirstWorkOffset() const { return firstWorkOffset; }
    uint32_t getSecondWorkOffset() const { return secondWorkOffset; }

protected:
    // For the editable record: the name it starts from ("unnamedModifier") and its packet flag.
    constexpr PModifier(const char* name, bool packet) : name(name), isPacket(packet) {}

    const char* name;
    PModifier* next = nullptr;
    uint32_t inputCount = 0;
    uint32_t outputCount = 0;
    const PModifierStream* inputStreams = nullptr;
    const PModifierStream* outputStreams = nullptr;
    const PModifierStream* packetIndexStream = nullptr;
    PModifierPrepareFunction prepare = nullptr;
    PModifierWorkLayoutFunction workLayoutCallback = nullptr;
    uint32_t stateSize = 0;
    uint32_t groupId = 0;
    uint32_t groupSize = 0;
    uint32_t firstWorkOffset = 0;
    uint32_t secondWorkOffset = 0xFFFFFFFF;
    bool isPacket = false;
    uint32_t primitiveType = 0;
    PModifierPacketSizeFunction packetSizeCallback = nullptr;
    uint32_t scratchSize = 0;
    uint32_t parameterCount = 0;
    const PModifierParameter* parameters = nullptr;
    PModifierKernel kernel = nullptr;
    PModifierPacketKernel packetKernel = nullptr;

private:
    // The rule validateWritebackStreams prints about: every non-zero output id once among the outputs and
    // exactly once among the inputs.
    constexpr bool hasConsistentWriteback() const {
        for (uint32_t i = 0; i < outputCount; i++) {
            const uint32_t id = outputStreams[i].writebackId;
            if (id == 0) {
                continue;
            }
            uint32_t outputs = 0;
            uint32_t inputs = 0;
            for (uint32_t j = 0; j < outputCount; j++) {
                outputs += outputStreams[j].writebackId == id ? 1 : 0;
            }
            for (uint32_t j = 0; j < inputCount; j++) {
                inputs += inputStreams[j].writebackId == id ? 1 : 0;
            }
            if (outputs != 1 || inputs != 1) {
                return false;
            }
        }
        return true;
    }

    // Compiled records refuse to compile with an inconsistent layout (this is no constant expression);
    // records made at run time print it.
    static void inconsistentWritebackLayout() {}
    constexpr void checkWriteback() const {
        if (std::is_constant_evaluated()) {
            if (!hasConsistentWriteback()) {
                inconsistentWritebackLayout();
            }
        } else {
            validateWritebackStreams();
        }
    }

    PModifier* familyNext = nullptr;

    static PRegistry<PModifier, &PModifier::next, &PModifier::name> registry;
};

} // namespace VRDX

// Processing a network instance: the context block, the work layout and the stream or packet plan.

#include "engine/modifiers/PModifierProcess.h"

#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierContextArena.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkGraph.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PDynamicIndexSource.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/interface/PRenderInterface.h"

namespace VRDX {

namespace {

// Prepares one processing run of a modifier network instance and hands it to the stream or packet
// runner as a job. process checks the instance, finishes the previous job, resets the held
// context, then calls layoutWork, markLeaving, fillRecords and one of the two plans, in that
// order, because later steps read offsets and bits that earlier ones set. A plan picks how many
// elements or packets fit the remaining budget and writes the resulting offsets into arrays packed
// in the context's plan area. placeOffsets and fillOutputStreams serve both plans. A refused
// layout makes process mark the context finished and return false.
constexpr uint32_t NO_WORKLAYOUT = 0xFFFFFFFF;

// Adding 15 and clearing the low four bits moves a value up to the next multiple of 16 and leaves
// a multiple as it is: 17 becomes 32, 16 stays 16.
uint64_t roundUp16(uint64_t value) {
    return (value + 15) & ~(uint64_t)15;
}

// The element size of the data type of a stream's sub-stream; 0 (the "NULL" type's) without one.
uint32_t subStreamBytes(const PRenderStream* stream) {
    const PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
    // The sign test has to come before the cast: a negative sub-stream would otherwise turn into a
    // huge unsigned index.
    if (block == nullptr || stream->getSubStream() < 0 || (uint32_t)stream->getSubStream() >= block->getStreamCount()) {
        return 0;
    }
    const PDataTypeInfo* type = block->getStream((uint32_t)stream->getSubStream())->dataType;
    return type != nullptr ? type->totalBytes : 0;
}

// The distance between a stream's elements; 0 when unknown.
uint32_t streamStride(const PRenderStream* stream) {
    const PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
    if (block == nullptr || stream->getSubStream() < 0 || (uint32_t)stream->getSubStream() >= block->getStreamCount()) {
        // Callers read 0 as "no stride to check", so a stream without a block passes the
        // interleaving tests in both plans.
        return 0;
    }
    return block->getStream((uint32_t)stream->getSubStream())->stride;
}

// A refused layout is reported once per process run: it repeats every frame otherwise.
bool layoutWarned = false;

// The flag is shared by all instances, so the first refusal of any of them silences the later
// ones. The constant false result lets callers refuse and leave in one return statement.
bool refuseLayout(const PModifierNetworkInstance* instance, const char* why) {
    if (!layoutWarned) {
        layoutWarned = true;
        VRDX::printf("Modifier network instance (%s) is not processed: %s\n",
                     instance->getID() != nullptr ? instance->getID() : "unnamed", why);
    }
    return false;
}

} // namespace

// What process needs of the instance's private tables.
struct PModifierProcessLayout {
    PModifierNetworkInstance& in;
    const PModifierNetwork& network;
    PModifierProcessContextHeader* context;
    PRenderInterface* renderInterface;
    // May be null. The packet plan copies words 0 and 5 from it, and words 3 and 4 when there is
    // an index source; layoutWork sizes the temporary buffer from word 5.
    const uint32_t* descriptor;
    const uint32_t* buffer = nullptr; // the render interface's packet output buffer (four words)

    uint32_t entries = 0;
    uint32_t outputBase[256] = {}; // the first network output of each entry
    // End of the constant blocks, temporary buffer, scratch and parameter staging; both plans
    // place their stream buffers from here on.
    uint32_t constantsEnd = 0;
    uint32_t temporaryOffset = 0;
    uint32_t scratchOffset = 0;
    // End of the last modifier group's work data, set by fillRecords and read by packetPlan for
    // bufferSpan.
    uint32_t groupsEnd = 0;
    // What is left of WORK_BUDGET after the context and everything up to constantsEnd; the plans
    // divide it among elements or packets.
    uint64_t budget = 0;
    // The network outputs that leave the work area (a dynamic stream's or a writeback pair's), one bit each
    // below outputLimit: the network's outputs are its modifiers', at most MOST_MODIFIER_STREAMS each.
    uint32_t outputLimit = 0;
    // Sized for the 255 entries process admits. Output 70 is bit 6 of word 1 (70 >> 6 = 1, 70 & 63
    // = 6).
    uint64_t leaving[255 * MOST_MODIFIER_STREAMS / 64 + 1] = {};

    void markLeaving();
    // Answers false for everything until markLeaving has run, because outputLimit starts at 0.
    bool leaves(uint32_t output) const {
        return output < outputLimit && (leaving[output >> 6] >> (output & 63) & 1) != 0;
    }
    const PRenderStream* uniqueStream(uint32_t u) const {
        return u < in.uniqueInputCount ? in.uniqueInputs[u].link : nullptr;
    }
    // Maps a network input to its slot among the distinct inputs. The all-ones result means there
    // is no mapping, so callers compare it with uniqueInputCount before they index with it.
    uint32_t uniqueOf(uint32_t networkInput) const {
        return networkInput < in.modifierInputCount && in.uniqueModifierInputs != nullptr
                   ? in.uniqueModifierInputs[networkInput]
                   : 0xFFFFFFFF;
    }
    uint32_t largestPacket(uint32_t packetSizeId) const;

    bool layoutWork();
    void fillRecords();
    bool streamPlan();
    bool packetPlan();
    // The input and output offsets of every entry; outputs placed by the per-output byte count.
    template <typename Bytes>
    void placeOffsets(uint32_t* inputOffsets, uint32_t* outputOffsets, const uint32_t* uniqueOffsets,
                      uint64_t& internal, uint64_t& outer, Bytes bytes);
    template <typename Record> bool fillOutputStreams(Record* records, const uint32_t* outputOffsets, bool declared);

    static bool process(PModifierNetworkInstance* instance, PRenderInterface* renderInterface,
                        uint32_t* completionTarget, uint32_t completionValue, const uint32_t* descriptor);
};

// One pass over the dynamic streams and writeback pairs instead of one per output asked about (a layout is
// made for one process call: its bits start clear).
void PModifierProcessLayout::markLeaving() {
    outputLimit = entries * MOST_MODIFIER_STREAMS;
    auto mark = [this](uint32_t output) {
        // An output index beyond the limit is dropped here, which keeps the write inside the bit
        // array.
        if (output < outputLimit) {
            leaving[output >> 6] |= (uint64_t)1 << (output & 63);
        }
    };
    for (uint32_t d = 0; d < in.dynamicStreams.getCount(); d++) {
        if (in.dynamicStreams.get(d) != nullptr) {
            mark(in.dynamicStreams.get(d)->getOutputIndex());
        }
    }
    for (uint32_t k = 0; k < network.getWritebackPairCount(); k++) {
        mark(network.getWritebackPair(k)->output);
    }
}

// Follows a packet size id to its source and list and returns that list's maximum. A bad id, a
// missing table or a missing source gives 0, which makes the buffers sized from it empty apart
// from padding.
uint32_t PModifierProcessLayout::largestPacket(uint32_t packetSizeId) const {
    if (packetSizeId >= in.packetSizeCount || in.packets == nullptr) {
        return 0;
    }
    const PModifierPacketSize& list = in.packets[packetSizeId];
    const PRenderDataSource* source = list.source < in.getSourceCount() ? in.getSource(list.source) : nullptr;
    return source != nullptr ? source->getPacketListMaximum(list.list) : 0;
}

// Lays out the front of the work area in order: reserved part, packet context data, constant
// blocks, temporary buffer, scratch, parameter staging. It leaves the remaining budget for the
// plans and must run first, since fillRecords needs stagingOffset.
bool PModifierProcessLayout::layoutWork() {
    uint64_t base = WORK_RESERVED_SIZE + (uint64_t)network.getReservedWorkSize();
    uint64_t temporarySize = in.maxTemporaryBufferSize;
    if (buffer != nullptr) {
        base = roundUp16(base) + buffer[1];
        if (descriptor != nullptr) {
            // The temporary buffer takes the larger of the instance's own maximum and word 5 plus
            // 128. With a maximum of 1000, a word of 900 gives 1028, while 800 keeps 1000. The sum
            // is made in 64 bits so that it cannot wrap.
            temporarySize = (uint64_t)descriptor[5] + 128 > temporarySize ? (uint64_t)descriptor[5] + 128
                                                                           : temporarySize;
        }
    }
    PModifierProcessRecord* records = contextRecords(context);
    for (uint32_t i = 0; i < entries; i++) {
        // Each constant block starts on a multiple of 16. From a base of 1000, blocks of 40 and 24
        // bytes land at 1008 and 1056, and the temporary buffer follows at 1088.
        const uint64_t offset = roundUp16(base);
        records[i].constantOffset = (uint32_t)offset;
        base = offset + in.prepareRecords[i].inOut[0];
    }
    temporaryOffset = (uint32_t)roundUp16(base);
    scratchOffset = (uint32_t)roundUp16(temporaryOffset + temporarySize);
    const uint64_t staging = roundUp16((uint64_t)scratchOffset + network.getTotalScratchSize());
    const uint64_t end = roundUp16(staging + network.getTotalParameterSize());
    if (end > WORK_BUDGET) {
        return refuseLayout(&in, "its constant blocks and scratch do not fit the work area");
    }
    context->stagingOffset = (uint32_t)staging;
    constantsEnd = (uint32_t)end;
    const uint64_t used = (uint64_t)in.contextSize + constantsEnd;
    // The context's own size counts against the same budget. Passing this test also keeps the
    // unsigned subtraction below from wrapping.
    if (used > WORK_BUDGET) {
        return refuseLayout(&in, "its context and constant blocks exceed the work budget");
    }
    budget = WORK_BUDGET - used;
    return true;
}

// Fills one record per entry from its modifier, its prepare record and the offsets of layoutWork.
// It also builds outputBase, which placeOffsets needs to find the outputs of earlier entries.
void PModifierProcessLayout::fillRecords() {
    PModifierProcessRecord* records = contextRecords(context);
    uint64_t groupBase = WORK_RESERVED_SIZE;
    uint32_t previousGroup = 0;
    uint32_t previousSize = 0;
    uint32_t outputs = 0;
    for (uint32_t i = 0; i < entries; i++) {
        const PModifierNetworkEntry* entry = network.getEntry(i);
        const PModifier* modifier = entry->modifier;
        PModifierProcessRecord& record = records[i];
        // Neighbouring modifiers with the same group id share one base; a change of id moves the
        // base past the group just left. Ids 5, 5, 7 with sizes 64, 64, 32 get bases R, R, R + 64,
        // and groupsEnd becomes R + 96. The comparison must come before previousGroup and
        // previousSize are updated.
        if (modifier->getGroupId() != previousGroup) {
            groupBase += previousSize;
        }
        previousGroup = modifier->getGroupId();
        previousSize = modifier->getGroupSize();
        record.groupId = modifier->getGroupId();
        record.groupSize = modifier->getGroupSize();
        record.firstWorkOffset = (uint32_t)(modifier->getFirstWorkOffset() + groupBase);
        // Without a work layout callback there is no second block, and the all-ones marker says
        // so, as 0 could be a real offset.
        record.secondWorkOffset = modifier->getWorkLayoutCallback() != nullptr
                                      ? (uint32_t)(modifier->getSecondWorkOffset() + groupBase)
                                      : NO_WORKLAYOUT;
        record.modifier = modifier;
        record.prepare = in.prepareRecords[i];
        // Points into the parameter staging area, where each entry has its own offset within the
        // network's parameters.
        record.stateOffset = context->stagingOffset + entry->parameterOffset;
        record.inputCount = modifier->getInputCount();
        record.outputCount = modifier->getOutputCount();
        outputBase[i] = outputs;
        outputs += modifier->getOutputCount();
    }
    groupsEnd = (uint32_t)(groupBase + previousSize);
}

// Walks the entries in order, giving each input the offset of the data it reads and each output a
// place of its own. Internal outputs and those that leave the work area advance two separate
// cursors, which the caller gets back by reference to check against the area's size.
template <typename Bytes>
void PModifierProcessLayout::placeOffsets(uint32_t* inputOffsets, uint32_t* outputOffsets,
                                          const uint32_t* uniqueOffsets, uint64_t& internal, uint64_t& outer,
                                          Bytes bytes) {
    // m and o count inputs and outputs across the whole network and are not reset per entry, so
    // they index the flat offset arrays directly.
    uint32_t m = 0;
    uint32_t o = 0;
    for (uint32_t i = 0; i < entries; i++) {
        const PModifierNetworkEntry* entry = network.getEntry(i);
        const PModifier* modifier = entry->modifier;
        for (uint32_t k = 0; k < modifier->getInputCount(); k++, m++) {
            const PModifierNetworkConnection c = entry->connections[k];
            if (c.sourceEntry == PModifierNetworkConnection::NOT_CONNECTED) {
                // For an unconnected input, sourceOutput holds a network input index instead of an
                // output index, so it goes through the distinct inputs. An unmapped one gets
                // offset 0.
                const uint32_t u = uniqueOf(c.sourceOutput);
                inputOffsets[m] = u < in.uniqueInputCount ? uniqueOffsets[u] : 0;
            } else {
                // Only earlier entries have their output offsets written by now; a link to the
                // same or a later entry gets 0 rather than an unset value.
                inputOffsets[m] = c.sourceEntry < i ? outputOffsets[outputBase[c.sourceEntry] + c.sourceOutput] : 0;
            }
        }
        for (uint32_t k = 0; k < modifier->getOutputCount(); k++, o++) {
            const uint64_t size = bytes(i, dataTypeBytes(modifier->getOutputStream(k)->dataType));
            if (leaves(o)) {
                // Leaving outputs start on multiples of 128, internal ones on multiples of 16. The
                // fixed sizes in both plans reserve padding for this, so a change of alignment has
                // to be made there too.
                outer = (outer + 127) & ~(uint64_t)127;
                outputOffsets[o] = (uint32_t)outer;
                outer += size;
            } else {
                internal = roundUp16(internal);
                outputOffsets[o] = (uint32_t)internal;
                internal += size;
            }
        }
    }
}

// Writeback streams, then dynamic streams: where each lands, the work offset of its network output, its
// element size (the declared output's in a packet plan).
template <typename Record>
bool PModifierProcessLayout::fillOutputStreams(Record* records, const uint32_t* outputOffsets, bool declared) {
    // The records are filled in one run, writeback pairs first. packetPlan relies on that order
    // when it tells the two kinds apart by index.
    const uint32_t outputs = network.getNetworkOutputCount();
    uint32_t r = 0;
    auto declaredBytes = [&](uint32_t output) {
        const PModifierNetworkStream* stream = network.getNetworkOutput(output);
        return stream != nullptr ? dataTypeBytes(outputDataType(network, *stream)) : 0;
    };
    for (uint32_t k = 0; k < network.getWritebackPairCount(); k++, r++) {
        const PModifierWritebackPair* pair = network.getWritebackPair(k);
        const PRenderStream* stream = k < in.writebackStreams.getCount() ? in.writebackStreams.get(k) : nullptr;
        // Kernels write dense runs: over interleaved data they would overwrite the neighbours.
        const uint32_t stride = streamStride(stream);
        // A stride of 0 is unknown and passes. A 12-byte element with a stride of 32 is refused,
        // while a stride of 12 is dense and accepted.
        if (stride != 0 && stride != subStreamBytes(stream)) {
            return refuseLayout(&in, "a stream it writes back is interleaved with other data");
        }
        records[r].address = stream != nullptr ? stream->getElementData() : nullptr;
        records[r].workOffset = pair->output < outputs ? outputOffsets[pair->output] : 0;
        records[r].elementSize = declared ? declaredBytes(pair->output) : subStreamBytes(stream);
    }
    for (uint32_t d = 0; d < in.dynamicStreams.getCount(); d++, r++) {
        const PDynamicStream* stream = in.dynamicStreams.get(d);
        const uint32_t output = stream != nullptr ? stream->getOutputIndex() : 0xFFFFFFFF;
        records[r].address = stream != nullptr ? stream->getElementData() : nullptr;
        records[r].workOffset = output < outputs ? outputOffsets[output] : 0;
        records[r].elementSize = declared ? declaredBytes(output) : subStreamBytes(stream);
    }
    return true;
}

// Plans a run in chunks of elements. It adds up the bytes per element, derives the chunk size from
// the budget, then writes the plan, the input records and the offsets. The modifier offsets must
// be placed before fillOutputStreams looks them up.
bool PModifierProcessLayout::streamPlan() {
    const uint32_t uniques = in.uniqueInputCount;
    const uint32_t outputStreams = network.getWritebackPairCount() + in.dynamicStreams.getCount();
    const uint32_t outputs = network.getNetworkOutputCount();
    uint64_t leavingBytes = 0;
    uint64_t internalBytes = 0;
    uint32_t leavingOutputs = 0;
    for (uint32_t o = 0; o < outputs; o++) {
        const uint32_t bytes = dataTypeBytes(outputDataType(network, *network.getNetworkOutput(o)));
        if (leaves(o)) {
            leavingBytes += bytes;
            leavingOutputs++;
        } else {
            internalBytes += bytes;
        }
    }
    const uint32_t internalOutputs = outputs - leavingOutputs;
    const uint64_t inputBytes = in.uniqueInputBytes;
    // Padding that does not grow with the chunk: 16 bytes per internal output, and twice the 16
    // per input and 128 per leaving output that bufferSetSize counts.
    const uint64_t fixed = 16 * (uint64_t)internalOutputs + 32 * (uint64_t)uniques + 256 * (uint64_t)leavingOutputs;
    // Input and leaving bytes count twice, leaving room for two buffer sets; internal bytes count
    // once. With 12 internal, 12 leaving and 24 input bytes, an element costs 12 + 2 * 36 = 84.
    // The zero test that follows guards the division.
    const uint64_t perElement = internalBytes + 2 * (leavingBytes + inputBytes);
    if (perElement == 0) {
        return refuseLayout(&in, "its streams have no bytes per element");
    }
    if (fixed > budget) {
        return refuseLayout(&in, "the fixed part of its layout exceeds the work budget");
    }
    // Rounds down to a multiple of 8 elements: 100000 spare bytes at 84 each give 1190, so the
    // chunk is 1184.
    uint64_t chunk = ((budget - fixed) / perElement) & ~(uint64_t)7;
    if (chunk == 0) {
        // Fewer than 8 elements fit the budget. The smallest chunk is tried all the same, and the
        // comparison with WORK_AREA_SIZE after placing decides whether it is refused.
        chunk = 8;
    }

    uint8_t* at = contextPlan(context);
    // The plan header and its arrays lie back to back, each starting where the previous one ends.
    // Their sizes must agree with computeContextSize, which process compares with the held block
    // before any of this is written.
    PModifierStreamPlan* plan = (PModifierStreamPlan*)at;
    PModifierPlanStridedInput* inputs = (PModifierPlanStridedInput*)(plan + 1);
    PModifierPlanStream* outputRecords = (PModifierPlanStream*)(inputs + uniques);
    uint32_t* inputOffsets = (uint32_t*)(outputRecords + outputStreams);
    uint32_t* outputOffsets = inputOffsets + network.getTotalInputCount();
    *plan = PModifierStreamPlan{};
    plan->uniqueInputCount = uniques;
    plan->outputStreamCount = outputStreams;
    plan->elementCount = in.maxElementCount;
    plan->chunkSize = (uint32_t)chunk;
    plan->bufferSetSize =
        (uint32_t)(roundUp16((leavingBytes + inputBytes) * chunk) + 16 * (uint64_t)uniques + 128 * (uint64_t)leavingOutputs);
    plan->modifierInputCount = network.getTotalInputCount();
    plan->networkOutputCount = outputs;

    uint64_t internal = roundUp16(constantsEnd);
    // The outer buffers begin beyond the largest extent of the internal ones: their bytes for a
    // whole chunk plus 16 per output for rounding. The two cursors can then advance independently
    // without meeting.
    uint64_t outer = internal + chunk * internalBytes + 16 * (uint64_t)internalOutputs;
    uint32_t uniqueOffsets[256];
    if (uniques > 256) {
        return refuseLayout(&in, "it has more than 256 distinct inputs");
    }
    for (uint32_t u = 0; u < uniques; u++) {
        const PRenderStream* stream = uniqueStream(u);
        const uint8_t* data = stream != nullptr ? stream->getElementData() : nullptr;
        // An input without data stops the run without a message, so it does not use up the single
        // report.
        if (data == nullptr) {
            return false;
        }
        outer = roundUp16(outer);
        inputs[u] = {data, (uint32_t)outer, in.uniqueInputs[u].elementSize, streamStride(stream)};
        uniqueOffsets[u] = (uint32_t)outer;
        outer += chunk * in.uniqueInputs[u].elementSize;
    }
    placeOffsets(inputOffsets, outputOffsets, uniqueOffsets, internal, outer,
                 [&](uint32_t, uint32_t size) { return (uint64_t)size * chunk; });
    // Offsets were narrowed to 32 bits while being placed; the cursors stayed 64-bit, so this test
    // still sees a layout that is too large.
    if (outer > WORK_AREA_SIZE || internal > WORK_AREA_SIZE) {
        return refuseLayout(&in, "its chunk buffers do not fit the work area");
    }
    return fillOutputStreams(outputRecords, outputOffsets, false);
}

// Plans a run in passes of whole packets. It bounds each entry's elements per packet, derives the
// packets per pass from the budget, then fills the plan and its arrays. Offsets must be placed
// before the output records that read them.
bool PModifierProcessLayout::packetPlan() {
    const uint32_t uniques = in.uniqueInputCount;
    const uint32_t outputStreams = network.getWritebackPairCount() + in.dynamicStreams.getCount();
    const uint32_t outputs = network.getNetworkOutputCount();
    const uint32_t first = (uint32_t)network.getFirstPacketModifier();
    const uint32_t packetModifiers = network.getPacketModifierCount();
    const uint32_t lists = in.packetSizeCount;
    // The local offset and stride arrays hold 256 entries, so this test must precede any loop over
    // the inputs.
    if (uniques > 256 || lists > 256) {
        return refuseLayout(&in, "it has more than 256 distinct inputs");
    }

    // The runner's own arrays live in the reserved part of the work area.
    const uint64_t runnerBytes = 4 * (uint64_t)(lists + 1) + sizeof(void*) * (uint64_t)lists +
                                 4 * (uint64_t)lists + 4 * (uint64_t)in.packetModifierInputCount + 64;
    if (runnerBytes > WORK_RESERVED_SIZE) {
        return refuseLayout(&in, "its packet lists do not fit the runner's area");
    }

    // Packet multipliers per entry, with the root of each early entry (as a unique input).
    uint32_t multipliers[256];
    uint32_t roots[256];
    const uint32_t outputSize8 = (in.maxPacketOutputSize + 7) & ~7u;
    for (uint32_t i = 0; i < entries; i++) {
        if (i < first) {
            const uint32_t u = uniqueOf(network.getPacketSizeRoot(i));
            roots[i] = u;
            const uint32_t id = u < uniques && in.packetSizeIds != nullptr ? in.packetSizeIds[u] : 0xFFFFFFFF;
            // Entries before the first packet modifier handle at most the largest packet of their
            // root input, rounded up to a multiple of 8: 61 becomes 64. A root without a packet
            // size id gives 0.
            multipliers[i] = (largestPacket(id) + 7) & ~7u;
        } else if (i <= first + packetModifiers) {
            multipliers[i] = in.maxPacketOutputSize;
        } else {
            multipliers[i] = outputSize8;
        }
    }
    uint64_t leavingPerPacket = 0;
    uint64_t internalPerPacket = 0;
    uint32_t leavingOutputs = 0;
    for (uint32_t i = 0, o = 0; i < entries; i++) {
        const PModifier* modifier = network.getEntry(i)->modifier;
        for (uint32_t k = 0; k < modifier->getOutputCount(); k++, o++) {
            const uint64_t bytes = (uint64_t)dataTypeBytes(modifier->getOutputStream(k)->dataType) * multipliers[i];
            if (leaves(o)) {
                leavingPerPacket += bytes;
                leavingOutputs++;
            } else {
                internalPerPacket += bytes;
            }
        }
    }
    const uint32_t internalOutputs = outputs - leavingOutputs;
    PDynamicIndexSource* indexSource = in.indexSource;
    const uint32_t bytesPerIndex =
        indexSource != nullptr && indexSource->getFormat() != nullptr ? indexSource->getFormat()->totalBytes : 0;
    const uint64_t indexPerPacket = (uint64_t)in.maxPacketIndexOutputSize * bytesPerIndex;
    // Padding independent of the packet count. The 9 * 32 = 288 per leaving output is twice the
    // 144 in bufferSetSize (128 for alignment, 16 of tail), and the 2 * 32 per input is twice its
    // 32.
    const uint64_t fixed = 32 * ((uint64_t)internalOutputs + 9 * (uint64_t)leavingOutputs + 2 * (uint64_t)uniques) +
                           (in.maxPacketIndexOutputSize != 0 ? 16 : 0);
    // As in the stream plan, what enters or leaves counts twice and internal data once; here the
    // written indices belong to the doubled part.
    const uint64_t perPacket = internalPerPacket + 2 * ((uint64_t)in.totalInputPacketSize + leavingPerPacket + indexPerPacket);
    if (perPacket == 0) {
        return refuseLayout(&in, "its packets have no bytes");
    }
    if (fixed > budget) {
        return refuseLayout(&in, "the fixed part of its layout exceeds the work budget");
    }
    // May come out as 0. The plan is still filled, and the test at the end refuses it.
    const uint64_t perPass = (budget - fixed) / perPacket;

    uint8_t* at = contextPlan(context);
    PModifierPacketPlan* plan = (PModifierPacketPlan*)at;
    PModifierPlanPacketModifier* packetRecords = (PModifierPlanPacketModifier*)(plan + 1);
    PModifierPlanPacketInput* inputs = (PModifierPlanPacketInput*)(packetRecords + packetModifiers);
    PModifierPlanPacketInput* outputRecords = inputs + uniques;
    // The pointer array follows records that begin with a pointer themselves, and the 32-bit
    // arrays come last, which keeps the pointers aligned. Inserting a 32-bit array earlier could
    // break that.
    const uint32_t** packetLists = (const uint32_t**)(outputRecords + outputStreams);
    PModifierPlanPacketModifierInput* packetInputs = (PModifierPlanPacketModifierInput*)(packetLists + lists);
    uint32_t* packetOutputSizes = (uint32_t*)(packetInputs + in.packetModifierInputCount);
    uint32_t* rootInputs = packetOutputSizes + network.getPacketOutputCount();
    uint32_t* inputOffsets = rootInputs + first;
    uint32_t* outputOffsets = inputOffsets + network.getTotalInputCount();

    *plan = PModifierPacketPlan{};
    if (descriptor != nullptr) {
        plan->descriptorFirst = descriptor[0];
        plan->descriptorSixth = descriptor[5];
        if (indexSource != nullptr) {
            plan->descriptorFourth = descriptor[3];
            plan->descriptorFifth = descriptor[4];
        }
    }
    if (buffer != nullptr) {
        // Skips the four 32-bit words at the head of the packet context; the data follows them.
        plan->bufferData = (uint8_t*)buffer + 16;
        plan->bufferSecond = buffer[1];
        plan->bufferSpan = buffer[2] - buffer[0] + groupsEnd;
    }
    const PModifier* firstPacket = network.getModifier(first);
    plan->outputPrimitive = firstPacket != nullptr ? firstPacket->getPrimitiveType() : 0;
    plan->packetCount = in.packetCount;
    plan->packetListCount = lists;
    plan->uniqueInputCount = uniques;
    plan->outputStreamCount = outputStreams;
    plan->firstPacketModifier = first;
    plan->packetModifierCount = packetModifiers;
    plan->packetModifierInputCount = in.packetModifierInputCount;
    // The quotient is 64-bit, so it is capped instead of losing its high bits.
    plan->packetsPerPass = (uint32_t)(perPass > 0xFFFFFFFFu ? 0xFFFFFFFFu : perPass);
    plan->packetOutputCount = network.getPacketOutputCount();
    plan->temporaryOffset = temporaryOffset;
    plan->maxPacketOutputSize = in.maxPacketOutputSize;
    plan->maxPacketIndexOutputSize = in.maxPacketIndexOutputSize;
    plan->bufferSetSize = (uint32_t)roundUp16(((uint64_t)in.totalInputPacketSize + leavingPerPacket + indexPerPacket) * perPass +
                                              144 * (uint64_t)leavingOutputs + 32 * (uint64_t)uniques);
    plan->modifierInputCount = network.getTotalInputCount();
    plan->networkOutputCount = outputs;
    plan->indexData = indexSource != nullptr ? (uint8_t*)indexSource->getIndices() : nullptr;
    plan->bytesPerIndex = bytesPerIndex;
    plan->maxElementCount = in.maxElementCount;
    plan->maxIndexCount = in.maxIndexCount;

    for (uint32_t m = 0; m < in.packetModifierInputCount; m++) {
        packetInputs[m] = {in.packetSizeSources[m], in.inputElementSizes[m], in.inputRealignFlags[m]};
    }
    for (uint32_t i = 0; i < first; i++) {
        rootInputs[i] = roots[i];
    }
    for (uint32_t p = 0, o = 0; p < packetModifiers; p++) {
        const PModifierNetworkEntry* entry = network.getEntry(first + p);
        packetRecords[p] = {entry->modifier->getInputCount(), scratchOffset + entry->scratchOffset};
        // The second bound keeps the sizes inside the space reserved for them, which is counted by
        // the network rather than by this loop.
        for (uint32_t k = 0; k < entry->modifier->getOutputCount() && o < network.getPacketOutputCount(); k++, o++) {
            packetOutputSizes[o] = dataTypeBytes(entry->modifier->getOutputStream(k)->dataType);
        }
    }
    for (uint32_t l = 0; l < lists; l++) {
        const PModifierPacketSize& list = in.packets[l];
        const PRenderDataSource* source = list.source < in.getSourceCount() ? in.getSource(list.source) : nullptr;
        packetLists[l] = source != nullptr ? source->getPacketList(list.list) : nullptr;
    }

    // Each input's stride sits three dependent loads away (stream, block, the block's stream record), cold
    // on an instance's first visit in a frame: a loop of nothing else lets the inputs' loads overlap.
    uint32_t strides[256];
    for (uint32_t u = 0; u < uniques; u++) {
        strides[u] = streamStride(uniqueStream(u));
    }
    uint64_t internal = roundUp16(constantsEnd);
    // Each internal output may use 15 bytes of rounding and has 16 of tail, so 32 apiece keeps the
    // outer buffers clear of the internal ones.
    uint64_t outer = internal + perPass * internalPerPacket + 32 * (uint64_t)internalOutputs;
    uint32_t uniqueOffsets[256];
    for (uint32_t u = 0; u < uniques; u++) {
        const PRenderStream* stream = uniqueStream(u);
        const uint32_t id = in.packetSizeIds != nullptr ? in.packetSizeIds[u] : 0;
        const uint32_t stride = strides[u];
        // Packet inputs must be dense, unlike stream plan inputs, whose records carry a stride. An
        // unknown stride of 0 is accepted.
        if (stride != 0 && stride != in.uniqueInputs[u].elementSize) {
            return refuseLayout(&in, "a packet input's elements are interleaved with other data");
        }
        outer = roundUp16(outer);
        inputs[u] = {stream != nullptr ? stream->getElementData() : nullptr, (uint32_t)outer,
                     in.uniqueInputs[u].elementSize, id};
        uniqueOffsets[u] = (uint32_t)outer;
        outer += (uint64_t)in.uniqueInputs[u].elementSize * perPass * largestPacket(id) + 16;
    }
    placeOffsets(inputOffsets, outputOffsets, uniqueOffsets, internal, outer,
                 [&](uint32_t i, uint32_t size) { return (uint64_t)size * perPass * multipliers[i] + 16; });
    // The cap is itself a multiple of 16, so rounding cannot carry it past 32 bits. An oversized
    // layout is still refused at the end, from the uncapped cursor.
    plan->endOffset = (uint32_t)roundUp16(outer > 0xFFFFFFF0u ? 0xFFFFFFF0u : outer);
    if (!fillOutputStreams(outputRecords, outputOffsets, true)) {
        return false;
    }
    // A writeback stream moves on by its pair's network input's packet; the others by the block's vertices.
    for (uint32_t r = 0; r < outputStreams; r++) {
        // One past the last list index, so it cannot be mistaken for a real list; a mapped
        // writeback input replaces it below.
        outputRecords[r].packetSizeId = lists;
        if (r < network.getWritebackPairCount()) {
            const uint32_t u = uniqueOf(network.getWritebackPair(r)->input);
            if (u < uniques && in.packetSizeIds != nullptr) {
                outputRecords[r].packetSizeId = in.packetSizeIds[u];
            }
        }
    }
    // Buffers placed for one packet per pass must still lie in the work area.
    if (perPass == 0 || outer > WORK_AREA_SIZE || internal > WORK_AREA_SIZE) {
        return refuseLayout(&in, "its packet buffers do not fit the work area");
    }
    return true;
}

// Public entry point. The work sits in a static member of the layout struct because it reaches
// into the instance's private tables.
bool processNetworkInstance(PModifierNetworkInstance* instance, PRenderInterface* renderInterface,
                            uint32_t* completionTarget, uint32_t completionValue, const uint32_t* descriptor) {
    return PModifierProcessLayout::process(instance, renderInterface, completionTarget, completionValue, descriptor);
}

// Returns true when a job was started or there was nothing to write, false when the instance
// cannot run. The completion target is written directly only in the second case; otherwise the
// context carries target and value to the job.
bool PModifierProcessLayout::process(PModifierNetworkInstance* instance, PRenderInterface* renderInterface,
                                     uint32_t* completionTarget, uint32_t completionValue,
                                     const uint32_t* descriptor) {
    PModifierNetworkInstance& in = *instance;
    if (in.dynamicStreams.getCount() == 0 && in.writebackStreams.getCount() == 0) {
        if (completionTarget != nullptr) {
            *completionTarget = completionValue;
        }
        return true;
    }
    const PModifierNetwork* network = in.network;
    // The limit of 255 keeps the entry count within its byte of modifierCountAndStrategy and the
    // per-entry arrays within bounds.
    if (!in.isBuilt() || network == nullptr || network->getModifierCount() == 0 || in.prepareRecords == nullptr ||
        in.modifierCount != network->getModifierCount() || network->getModifierCount() > 255) {
        return false;
    }
    const uint32_t entries = network->getModifierCount();
    for (uint32_t i = 0; i < entries; i++) {
        const PModifier* modifier = network->getModifier(i);
        if (modifier == nullptr || modifier->getInputCount() > MOST_MODIFIER_STREAMS ||
            modifier->getOutputCount() > MOST_MODIFIER_STREAMS) {
            return false;
        }
    }
    const bool packets = in.packetModifierCount != 0 && network->getFirstPacketModifier() >= 0;
    // The layout below must fit the block the instance was compiled for.
    if (in.contextSize == 0 || in.computeContextSize() > in.contextSize) {
        return false;
    }
    // The plans read every input stream's record: its load starts ahead of the layout.
    for (uint32_t u = 0; u < in.uniqueInputCount; u++) {
        __builtin_prefetch(in.uniqueInputs[u].link);
    }
    // A job still in flight on the held context finishes before the context is written again.
    finishProcessing(instance);
    if (in.processContext == nullptr) {
        in.processContext = (PModifierProcessContextHeader*)getContextArena().allocate(in.contextSize);
        if (in.processContext == nullptr) {
            return false;
        }
    } else {
        // The previous run's counts must be saved here, before the header is reset below. On a
        // first run there is no context to read them from.
        in.lastElementCount = in.processContext->elementCount;
        in.lastIndexCount = in.processContext->indexCount;
    }
    PModifierProcessContextHeader* context = in.processContext;
    *context = PModifierProcessContextHeader{};
    context->network = network;
    context->completionValue = completionValue;
    context->completionTarget = completionTarget;
    // Entry count in the low byte, strategy in the next: 5 entries with strategy 2 give 0x205.
    context->modifierCountAndStrategy = (entries & 0xFF) | ((network->getStreamingStrategy() & 0xFF) << 8);
    // All ones stays in place for a run that starts; a refused plan overwrites it with 0.
    context->elementCount = 0xFFFFFFFF;
    context->indexCount = 0;
    context->stateBlock = in.modifierState;
    context->stateSize = network->getTotalParameterSize();

    PModifierProcessLayout layout{in, *network, context, renderInterface, descriptor};
    layout.entries = entries;
    // The packet context is fetched only when a descriptor exists too, so code that finds buffer
    // set can count on the descriptor.
    if (packets && renderInterface != nullptr && descriptor != nullptr) {
        layout.buffer = (const uint32_t*)renderInterface->getPacketContext();
    }
    if (packets && completionTarget == nullptr) {
        in.lastElementCount = 0;
    }
    bool planned = layout.layoutWork();
    if (planned) {
        layout.markLeaving();
        layout.fillRecords();
        planned = packets ? layout.packetPlan() : layout.streamPlan();
    }
    if (!planned) {
        // Nothing runs on this context: a finish that asks anyway finds it done, with nothing made.
        context->elementCount = 0;
        return false;
    }
    const PModifierProcessFunction run = packets ? getPacketProcessFunction() : getStreamProcessFunction();
    // The context must be complete by now, since the job works from it. The handle is kept so that
    // finishProcessing can wait for the job before the next call reuses the context.
    in.pendingJob = run(context, getInlineWorkArea(), renderInterface);
    return true;
}

} // namespace VRDX

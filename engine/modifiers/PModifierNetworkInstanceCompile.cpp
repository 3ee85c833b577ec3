// Compiling a network instance: the unique inputs, stream or packet mode, the output sizes and the output
// block's layout.

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkGraph.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PDynamicIndexSource.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"

namespace VRDX {

namespace {

// Gives 0 for a missing stream or one without a data type, so such an input adds nothing to the
// byte totals.
uint32_t streamElementBytes(const PRenderStream* stream) {
    const PDataTypeInfo* info = stream != nullptr ? stream->getDataTypeName() : nullptr;
    return info != nullptr ? info->totalBytes : 0;
}

// Whether the modifier's last input (after at least one other) lists triangles by their vertices' numbers.
bool endsWithTriangleList(const PModifier* modifier) {
    const uint32_t inputs = modifier->getInputCount();
    // The count is tested first, which also keeps inputs - 1 from wrapping for a modifier without
    // inputs.
    return inputs >= 2 &&
           modifier->getInputStream(inputs - 1)->renderDataType == &PRenderDataType::triangleVertexIndex;
}

// A packet modifier whose last input lists triangles numbers the packet's vertices (its first input) in 16
// bits, 0xFFFF standing for "none": each index must lie within the packet, and a packet must hold fewer than
// 65,535 vertices. Only an index list read straight from a source can be checked here.
bool trianglesFitPacket(const PModifier* modifier, const uint32_t* counts, const void* const* data) {
    const uint32_t inputs = modifier->getInputCount();
    if (!endsWithTriangleList(modifier)) {
        return true;
    }
    // Both counts and data describe one packet only: the caller moves the data pointers on after
    // each packet, so the indices read below are those of the current packet.
    const uint32_t vertices = counts[0];
    const void* indices = data[inputs - 1];
    if (vertices >= 0xFFFF) {
        return false;
    }
    // Without an address the index values cannot be read, and only the limit on the vertex count
    // has been applied.
    if (indices == nullptr) {
        return true;
    }
    const bool wide = modifier->getInputStream(inputs - 1)->dataType == DATA_TYPE_UINT;
    for (uint32_t i = 0; i < counts[inputs - 1]; i++) {
        const uint32_t index = wide ? ((const uint32_t*)indices)[i] : ((const uint16_t*)indices)[i];
        // With 4 vertices only 0 to 3 pass. The value 0xFFFF is refused too, as the vertex count
        // is below it.
        if (index >= vertices) {
            return false;
        }
    }
    return true;
}

// A packet modifier reads its inputs in step, each for as many elements as its first holds in the packet (a
// trailing triangle list apart, which numbers them): every other input that comes in packets must hold as
// many in each packet, or the kernel reads the shorter one past its packet, the last packet past its stream.
bool inputsInStep(const PModifier* modifier, const uint32_t* const* lists, const uint32_t* counts) {
    // The trailing triangle list is left out of the comparison: counts of 12, 12 and 20 pass if
    // the third input is such a list, and fail if it is ordinary vertex data in packets.
    const uint32_t inputs = modifier->getInputCount() - (endsWithTriangleList(modifier) ? 1 : 0);
    for (uint32_t k = 1; k < inputs; k++) {
        // An input without a packet list has no count of its own to compare and is passed over.
        if (lists[k] != nullptr && counts[k] != counts[0]) {
            return false;
        }
    }
    return true;
}

} // namespace

// What the packet modifiers produce over every packet of the sources: the output a process call writes at
// most (the first packet modifier's vertices and indices, over all packets and per packet) and the largest
// temporary buffer any packet modifier asks for.
struct PModifierPacketSizes {
    // The two sums over all packets are kept in 64 bits, so that they can be tested against the
    // 32-bit limits before they are narrowed. The other fields are maxima and cannot outgrow the
    // 32-bit values they are taken from.
    uint64_t elements = 0;
    uint64_t indices = 0;
    uint32_t packetOutput = 0;
    uint32_t packetIndexOutput = 0;
    uint32_t temporary = 0;
};

// The parts of compile that need the instance's private tables.
struct PModifierCompiler {
    // Both members are references, so a compiler must not outlive the instance or its network; the
    // callers here create it as a local for one call.
    PModifierNetworkInstance& instance;
    const PModifierNetwork& network;

    // Gives null for an unbound index of -1 as well as for one past the last source, so callers
    // need a single test for both.
    const PRenderDataSource* source(int32_t index) const {
        return index >= 0 && (uint32_t)index < instance.getSourceCount() ? instance.getSource((uint32_t)index)
                                                                         : nullptr;
    }
    const PRenderStream* boundStream(const PModifierInputBinding& binding) const {
        const PRenderDataSource* from = source(binding.source);
        return from != nullptr && binding.stream >= 0 ? from->getStream((uint32_t)binding.stream) : nullptr;
    }

    PResult collectUniqueInputs();
    PResult streamMode();
    PResult packetMode();
    PResult sizePacketModifier(uint32_t entry, bool first, PModifierPacketSizes& sizes) const;
    PResult sizePackets(PModifierPacketSizes& sizes) const;
    PResult tracePacketInputs();
};

// Reduces the input bindings to the distinct pairs of source and stream, and maps each network
// input to its pair. Bindings (0,1), (0,2), (0,1) give two unique inputs and the map 0, 1, 0. Both
// modes build on this table, so it has to be filled first.
PResult PModifierCompiler::collectUniqueInputs() {
    PModifierNetworkInstance& in = instance;
    const uint32_t n = in.modifierInputCount;
    // Sized for the worst case, in which no two inputs share a stream. The count is lowered below
    // to the number found.
    PResult result = in.setUniqueInputCount(n);
    if (result != PE_NO_ERROR) {
        return result;
    }
    if (n != 0 && in.uniqueModifierInputs == nullptr) {
        // A failed compile gave the map up.
        in.uniqueModifierInputs = (uint32_t*)PMemory::allocate((size_t)n * sizeof(uint32_t));
    }
    if (n != 0 && (in.uniqueModifierInputs == nullptr || in.modifierInputs == nullptr)) {
        return PE_OUT_OF_MEMORY;
    }
    in.uniqueInputBytes = 0;
    uint32_t found = 0;
    // Decides what the byte total means: without packet modifiers it is one element of each unique
    // input, with them it is the largest packet of each.
    const bool packets = network.getPacketModifierCount() != 0;
    uint64_t bytes = 0;
    // A binding that cannot feed its input: the inputs found so far stay, the map is given up.
    auto giveUp = [&in, &found](PResult why) {
        in.uniqueInputCount = found;
        PMemory::free(in.uniqueModifierInputs);
        in.uniqueModifierInputs = nullptr;
        return why;
    };
    for (uint32_t i = 0; i < n; i++) {
        const PModifierInputBinding binding = in.modifierInputs[i];
        // A binding past the sources, to no stream or past its source's streams feeds nothing: it is as good
        // as unbound. A unique input must never name a stream its source does not have.
        const PRenderDataSource* from = source(binding.source);
        if (from == nullptr || binding.stream < 0 || (uint32_t)binding.stream >= from->getStreamCount()) {
            return giveUp(PE_INSUFFICIENT_INFORMATION);
        }
        // A stream of another data type than the input's would be read past its end (a loaded plan is held to
        // the same).
        const PRenderStream* bound = from->getStream((uint32_t)binding.stream);
        if (!streamFitsInput(network, i, bound)) {
            return giveUp(PE_INVALID_VALUE);
        }
        uint32_t u = 0;
        // A plain linear search over the pairs found so far; the order of first use fixes the
        // number of each unique input.
        while (u < found && (in.uniqueInputs[u].source != (uint32_t)binding.source ||
                             in.uniqueInputs[u].stream != (uint32_t)binding.stream)) {
            u++;
        }
        if (u == found) {
            PModifierUniqueInput& unique = in.uniqueInputs[found];
            unique.source = (uint32_t)binding.source;
            unique.stream = (uint32_t)binding.stream;
            unique.elementSize = streamElementBytes(bound);
            if (!packets) {
                bytes += unique.elementSize;
            } else {
                const int32_t list = from->getStreamPacketList((uint32_t)binding.stream);
                // With packet modifiers each stream needs a packet list, because the sizes are
                // derived from it.
                if (list < 0) {
                    return giveUp(PE_NOT_INITIALIZED);
                }
                // A list whose largest packet holds 32 elements, with elements of 12 bytes, adds
                // 384 bytes. The product is widened first so that it cannot wrap.
                bytes += (uint64_t)from->getPacketListMaximum((uint32_t)list) * unique.elementSize;
            }
            found++;
            // The new entry is counted before its link is set, so if linking fails the table
            // already includes it.
            in.uniqueInputCount = found;
            result = in.linkUniqueInput(u);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
        in.uniqueModifierInputs[i] = u;
    }
    in.uniqueInputCount = found;
    // The sum was kept in 64 bits for this test; narrowed first, a total that is too large would
    // look small.
    if (bytes > 0xFFFFFFFFu) {
        return PE_INSUFFICIENT_DATA;
    }
    in.uniqueInputBytes = (uint32_t)bytes;
    return PE_NO_ERROR;
}

// Takes the element count from the linked inputs, which must all agree, and adds the stream plan's
// size to the context size. compileStreams must have put the base size there beforehand.
PResult PModifierCompiler::streamMode() {
    PModifierNetworkInstance& in = instance;
    in.packetCount = 0;
    in.maxIndexCount = 0;
    bool have = false;
    uint32_t elements = 0;
    for (uint32_t u = 0; u < in.uniqueInputCount; u++) {
        const PRenderStream* stream = in.uniqueInputs[u].link;
        // An input without a link has no count to compare and does not take part.
        if (stream == nullptr) {
            continue;
        }
        const uint32_t count = stream->getDataBlock() != nullptr ? stream->getDataBlock()->getElementCount() : 0;
        // Every input is read for maxElementCount elements: a shorter one would be read past its end.
        if (have && count != elements) {
            return PE_INVALID_VALUE;
        }
        have = true;
        elements = count;
    }
    // If no input is linked, both counts keep the values they had before.
    if (have) {
        in.maxElementCount = elements;
        in.lastElementCount = elements;
    }
    const uint64_t plan =
        streamPlanSize(in.uniqueInputCount, in.writebackStreams.getCount() + in.dynamicStreams.getCount(),
                       network.getTotalInputCount(), network.getNetworkOutputCount());
    in.contextSize = (uint32_t)(in.contextSize + roundUp128(plan));
    return PE_NO_ERROR;
}

// The packet sizes of one packet modifier over every packet; the first one's vertices and indices are what
// a process call produces.
PResult PModifierCompiler::sizePacketModifier(uint32_t entry, bool first, PModifierPacketSizes& totals) const {
    // Gathers packet lists, and addresses where the data can be read directly, for every input,
    // then walks the packets once. Each packet is checked, sized by the modifier's callback and
    // stepped over. The totals are shared by all packet modifiers, so this adds to what earlier
    // calls left there. The instance's packet count must be set beforehand.
    const PModifierNetworkInstance& in = instance;
    const PModifierNetworkEntry* at = network.getEntry(entry);
    if (at == nullptr) {
        return PE_OUT_OF_RANGE;
    }
    const PModifier* modifier = at->modifier;
    if (modifier == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    const uint32_t inputs = modifier->getInputCount();
    constexpr uint32_t MOST_INPUTS = 32;
    // The tables below are fixed arrays on the stack, so a modifier with more inputs must be
    // refused before they are indexed.
    if (inputs > MOST_INPUTS) {
        return PE_OUT_OF_RANGE;
    }
    const uint32_t* lists[MOST_INPUTS] = {};
    uint32_t listLength[MOST_INPUTS] = {};
    const uint8_t* addresses[MOST_INPUTS] = {};
    uint32_t sizes[MOST_INPUTS] = {};
    for (uint32_t k = 0; k < inputs; k++) {
        // Starts from the size of the type the modifier declares; it is replaced by the source's
        // stride further down when the data is read in place.
        sizes[k] = dataTypeBytes(modifier->getInputStream(k)->dataType);
        int32_t networkInput = -1;
        // Finds the network input behind this one. The result tells whether the source's own data
        // may be handed to the callback, or only its packet counts.
        const bool direct = traceSamePosition(network, entry, k, &networkInput);
        if (networkInput < 0 || (uint32_t)networkInput >= in.modifierInputCount) {
            continue;
        }
        const PModifierInputBinding binding = in.modifierInputs[networkInput];
        const PRenderDataSource* from = source(binding.source);
        const int32_t list = from != nullptr && binding.stream >= 0
                                 ? from->getStreamPacketList((uint32_t)binding.stream)
                                 : PRenderDataSource::NO_PACKET_LIST;
        // An input without a list keeps a null entry, which gives it a count of 0 in every packet
        // and exempts it from the step check.
        if (list < 0 || from->getPacketList((uint32_t)list) == nullptr) {
            continue;
        }
        lists[k] = from->getPacketList((uint32_t)list);
        listLength[k] = from->getPacketCount();
        // The counts of such an input are still used, but its address stays null, so its values
        // are neither stepped through nor checked.
        if (!direct) {
            continue;
        }
        // The sizes callback reads the packets' data: they must all lie inside the stream.
        const PRenderStream* stream = from->getStream((uint32_t)binding.stream);
        uint64_t total = 0;
        for (uint32_t p = 0; p < in.packetCount && p < listLength[k]; p++) {
            total += lists[k][p];
        }
        // The packets stand one after another, so their sum is what the stream must hold. Packets
        // of 32, 32 and 10 need 74 elements, and at a stride of 16 bytes the block must have at
        // least 1184 bytes.
        if (stream == nullptr || total > stream->getElementCount() ||
            (stream->getDataBlock() != nullptr && stream->getElementData() != nullptr &&
             total * stream->getDataBlock()->getStream((uint32_t)stream->getSubStream())->stride >
                 stream->getDataBlock()->getSize())) {
            return PE_INSUFFICIENT_DATA;
        }
        addresses[k] = stream->getElementData();
        if (addresses[k] != nullptr) {
            // Elements may lie further apart in the source than their type is long, so the walk
            // has to advance by the stride.
            sizes[k] = stream->getDataBlock()->getStream((uint32_t)stream->getSubStream())->stride;
        }
    }
    const PModifierPacketSizeFunction callback = modifier->getPacketSizeCallback();
    for (uint32_t p = 0; p < in.packetCount; p++) {
        uint32_t counts[MOST_INPUTS] = {};
        const void* data[MOST_INPUTS] = {};
        for (uint32_t k = 0; k < inputs; k++) {
            // A list with fewer packets than the instance counts as empty for the rest, instead of
            // being read past its end.
            counts[k] = lists[k] != nullptr && p < listLength[k] ? lists[k][p] : 0;
            data[k] = addresses[k];
        }
        // Both checks come before the callback, so it is not run on a packet whose counts or
        // indices they refuse.
        if (!inputsInStep(modifier, lists, counts) || !trianglesFitPacket(modifier, counts, data)) {
            return PE_CORRUPT_DATA;
        }
        // The callback fills in vertices, indices and temporary buffer size, in that order.
        // Without a callback all three stay 0.
        uint32_t out[3] = {0, 0, 0};
        if (callback != nullptr) {
            callback(data, counts, out);
        }
        // The output figures come from the first packet modifier only, whereas the temporary size
        // below is the maximum over all of them.
        if (first) {
            totals.elements += out[0];
            totals.indices += out[1];
            totals.packetOutput = out[0] > totals.packetOutput ? out[0] : totals.packetOutput;
            totals.packetIndexOutput = out[1] > totals.packetIndexOutput ? out[1] : totals.packetIndexOutput;
        }
        totals.temporary = out[2] > totals.temporary ? out[2] : totals.temporary;
        // Moves each readable input on to its next packet: 32 elements at 16 bytes advance the
        // address by 512. An input without an address stays null.
        for (uint32_t k = 0; k < inputs; k++) {
            if (addresses[k] != nullptr) {
                addresses[k] += (size_t)counts[k] * sizes[k];
            }
        }
    }
    // The index limit leaves room for the rounding in setOutputSizes: 0x7FFFFFF0 is already a
    // multiple of 8, so the rounded count still fits a signed 32-bit value.
    return totals.elements > 0xFFFFFFFFu || totals.indices > 0x7FFFFFF0u ? PE_INSUFFICIENT_DATA : PE_NO_ERROR;
}

PResult PModifierCompiler::sizePackets(PModifierPacketSizes& sizes) const {
    // Packet modifiers occupy consecutive entries from this one on. If there are none, the count
    // is 0 and the loop does not run, even though -1 becomes a large number here.
    const uint32_t first = (uint32_t)network.getFirstPacketModifier();
    for (uint32_t e = first; e < first + network.getPacketModifierCount(); e++) {
        const PResult result = sizePacketModifier(e, e == first, sizes);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

// The runner writes each packet's output where the one before ended, into buffers and work areas sized from
// these maxima: a plan read from a file must bound what the packets produce.
PResult PModifierNetworkInstance::checkPacketSizes() {
    // Only the const sizing is used, so the check leaves the instance's own sizes as they are. The
    // network must not be null, since it is dereferenced at once.
    const PModifierCompiler compiler{*this, *network};
    PModifierPacketSizes sizes;
    const PResult result = compiler.sizePackets(sizes);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Larger limits than needed are accepted; only a limit below what the packets really produce
    // makes the plan corrupt.
    const bool bounded = sizes.elements <= maxElementCount && sizes.indices <= maxIndexCount &&
                         sizes.packetOutput <= maxPacketOutputSize &&
                         sizes.packetIndexOutput <= maxPacketIndexOutputSize &&
                         sizes.temporary <= maxTemporaryBufferSize;
    return bounded ? PE_NO_ERROR : PE_CORRUPT_DATA;
}

// Fills one flat table over the inputs of all packet modifiers, giving each the packet list that
// sizes it and its element size. It reads the unique input map and the packet size ids, so both
// must be complete.
PResult PModifierCompiler::tracePacketInputs() {
    PModifierNetworkInstance& in = instance;
    const uint32_t first = (uint32_t)network.getFirstPacketModifier();
    uint32_t m = 0;
    for (uint32_t e = first; e < first + network.getPacketModifierCount(); e++) {
        const PModifierNetworkEntry* entry = network.getEntry(e);
        if (entry == nullptr) {
            return PE_OUT_OF_RANGE;
        }
        if (entry->modifier == nullptr) {
            return PE_INSUFFICIENT_DATA;
        }
        // m runs on from one modifier to the next: if the first has 3 inputs, input 1 of the
        // second is entry 4. deriveRealignFlags counts the same way, so the two must stay in step.
        for (uint32_t k = 0; k < entry->modifier->getInputCount(); k++, m++) {
            if (m >= in.packetModifierInputCount) {
                return PE_OUT_OF_RANGE;
            }
            int32_t networkInput = -1;
            if (!traceFirstInputs(network, e, k, &networkInput)) {
                return PE_INVALID_VALUE;
            }
            // The cast turns a negative input into a very large one, so the one comparison also
            // refuses that.
            if ((uint32_t)networkInput >= in.modifierInputCount || in.uniqueModifierInputs == nullptr) {
                return PE_OUT_OF_RANGE;
            }
            const uint32_t u = in.uniqueModifierInputs[networkInput];
            if (u >= in.uniqueInputCount) {
                return PE_OUT_OF_RANGE;
            }
            // The path goes from network input to unique input to packet size id, so inputs fed by
            // the same packet list share an id.
            in.packetSizeSources[m] = in.packetSizeIds[u];
            // This is the size of the type the modifier declares, not the element size or stride
            // of the source stream behind it.
            in.inputElementSizes[m] = dataTypeBytes(entry->modifier->getInputStream(k)->dataType);
        }
    }
    return PE_NO_ERROR;
}

// Flags the first packet modifier input that reads a given piece of data with 1 and later inputs
// reading the same data with 0. What counts as the same is decided by a key made from the input's
// connection.
void PModifierNetworkInstance::deriveRealignFlags() {
    PModifierNetworkInstance& in = *this;
    const PModifierNetwork& network = *this->network;
    struct Key {
        uint32_t entry;
        int32_t source;
        int32_t stream;
    };
    const uint32_t n = in.packetModifierInputCount;
    // Room for at least one key is requested, so null can only mean that memory ran out and not
    // that there are no inputs.
    Key* keys = (Key*)PMemory::allocate((size_t)(n == 0 ? 1 : n) * sizeof(Key));
    if (keys == nullptr) {
        // Without the keys no sharing can be recognized, so each input is treated as the first
        // reader of its data.
        for (uint32_t m = 0; m < n; m++) {
            in.inputRealignFlags[m] = 1;
        }
        return;
    }
    const uint32_t first = network.getFirstPacketModifier() >= 0 ? (uint32_t)network.getFirstPacketModifier() : 0;
    uint32_t m = 0;
    for (uint32_t e = first; e < first + network.getPacketModifierCount() && m < n; e++) {
        const PModifierNetworkEntry* entry = network.getEntry(e);
        const uint32_t inputs = entry != nullptr && entry->modifier != nullptr ? entry->modifier->getInputCount() : 0;
        for (uint32_t k = 0; k < inputs && m < n; k++, m++) {
            const PModifierNetworkConnection c = entry->connections[k];
            // For data from outside the network the key uses the bound source and stream, so two
            // different network inputs bound to one stream count as the same data.
            if (c.sourceEntry == PModifierNetworkConnection::NOT_CONNECTED) {
                const PModifierInputBinding binding = c.sourceOutput < in.modifierInputCount
                                                          ? in.modifierInputs[c.sourceOutput]
                                                          : PModifierInputBinding{-1, -1};
                keys[m] = {c.sourceEntry, binding.source, binding.stream};
            } else {
                // For another modifier's result the key is its entry and output number; the source
                // of -1 fills the field that has no meaning here.
                keys[m] = {c.sourceEntry, -1, (int32_t)c.sourceOutput};
            }
        }
    }
    // The marker has to differ from both final values, since the next loop uses it to tell inputs
    // already settled as repeats from those still open.
    for (uint32_t i = 0; i < n; i++) {
        in.inputRealignFlags[i] = 0xFFFFFFFFu; // unset
    }
    // Each open input clears the flags of all later ones with its key, then takes 1 itself. Keys
    // A, B, A end as 1, 1, 0.
    for (uint32_t i = 0; i < n; i++) {
        if (in.inputRealignFlags[i] != 0xFFFFFFFFu) {
            continue;
        }
        for (uint32_t j = i + 1; j < n; j++) {
            if (keys[j].entry == keys[i].entry && keys[j].source == keys[i].source &&
                keys[j].stream == keys[i].stream) {
                in.inputRealignFlags[j] = 0;
            }
        }
        in.inputRealignFlags[i] = 1;
    }
    PMemory::free(keys);
}

// Sizes the packet tables, measures all packets, gives each unique input the id of its packet list
// and adds the packet plan to the context size. The steps depend on each other: sizing needs the
// packet count, tracing needs the ids, and the plan size needs the final number of lists.
PResult PModifierCompiler::packetMode() {
    PModifierNetworkInstance& in = instance;
    in.maxElementCount = 0;
    in.maxIndexCount = 0;
    in.maxPacketOutputSize = 0;
    in.maxPacketIndexOutputSize = 0;
    in.maxTemporaryBufferSize = 0;
    in.packetSizeCount = 0;
    PResult result = in.setPacketModifierInputCount(network.getPacketInputCount());
    if (result == PE_NO_ERROR) {
        // Room for as many lists as unique inputs, the case in which no two share one; the count
        // is lowered once the distinct lists are known.
        result = in.setPacketSizeCount(in.uniqueInputCount, in.uniqueInputCount);
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    in.packetCount = 0;
    // The first source that exists sets the packet count for the whole instance.
    for (uint32_t s = 0; s < in.getSourceCount(); s++) {
        if (in.getSource(s) != nullptr) {
            in.packetCount = in.getSource(s)->getPacketCount();
            break;
        }
    }
    const uint32_t first = (uint32_t)network.getFirstPacketModifier();
    PModifierPacketSizes sizes;
    result = sizePackets(sizes);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Narrowing loses nothing: sizePacketModifier has already refused totals that do not fit.
    in.maxElementCount = (uint32_t)sizes.elements;
    in.maxIndexCount = (uint32_t)sizes.indices;
    in.maxPacketOutputSize = sizes.packetOutput;
    in.maxPacketIndexOutputSize = sizes.packetIndexOutput;
    in.maxTemporaryBufferSize = sizes.temporary;
    uint32_t lists = 0;
    uint64_t total = 0;
    for (uint32_t u = 0; u < in.uniqueInputCount; u++) {
        const PModifierUniqueInput& unique = in.uniqueInputs[u];
        const PRenderDataSource* from = source((int32_t)unique.source);
        if (from == nullptr) {
            continue;
        }
        const int32_t list = from->getStreamPacketList(unique.stream);
        // A stream without a list is recorded under the largest 32-bit value, which keeps it apart
        // from the real list numbers.
        const uint32_t listIndex = list < 0 ? 0xFFFFFFFFu : (uint32_t)list;
        uint32_t id = 0;
        // Lists are the same only if source and list number both agree. Inputs using lists (0,0),
        // (0,1), (0,0) get the ids 0, 1, 0, and two lists are recorded.
        while (id < lists && (in.packets[id].source != unique.source || in.packets[id].list != listIndex)) {
            id++;
        }
        if (id == lists) {
            in.packets[lists++] = {unique.source, listIndex};
        }
        in.packetSizeIds[u] = id;
        // One packet's worth of this input in the input's own element size.
        total += (uint64_t)from->getPacketListMaximum(listIndex) * unique.elementSize;
    }
    // From here on the count is the number of distinct lists and no longer the room reserved; the
    // plan size below uses it.
    in.packetSizeCount = lists;
    if (total > 0xFFFFFFFFu) {
        return PE_INSUFFICIENT_DATA;
    }
    in.totalInputPacketSize = (uint32_t)total;
    result = tracePacketInputs();
    if (result != PE_NO_ERROR) {
        return result;
    }
    in.lastElementCount = in.maxElementCount;
    // Runs once the packet modifier input table has its final size, because it writes one flag for
    // each entry.
    in.deriveRealignFlags();
    const uint32_t outputStreams = in.writebackStreams.getCount() + in.dynamicStreams.getCount();
    const uint64_t plan = packetPlanSize(network.getPacketModifierCount(), in.uniqueInputCount, outputStreams,
                                         in.packetModifierInputCount, network.getPacketOutputCount(), first,
                                         in.packetSizeCount, network.getTotalInputCount(),
                                         network.getNetworkOutputCount());
    in.contextSize = (uint32_t)(in.contextSize + roundUp128(plan));
    return PE_NO_ERROR;
}

// Works out the context size afresh from the stored counts without changing the instance. It must
// use the same terms and the same rounding as compileStreams with its two modes, or the two sizes
// would drift apart.
uint64_t PModifierNetworkInstance::computeContextSize() const {
    if (network == nullptr) {
        return 0;
    }
    const uint64_t base = processContextBaseSize(network->getModifierCount());
    const uint32_t outputStreams = writebackStreams.getCount() + dynamicStreams.getCount();
    uint64_t plan = 0;
    if (packetModifierCount == 0) {
        plan = streamPlanSize(uniqueInputCount, outputStreams, network->getTotalInputCount(),
                              network->getNetworkOutputCount());
    } else {
        // The plan size takes an unsigned first entry, so a missing packet modifier, reported as a
        // negative number, is passed as 0.
        plan = packetPlanSize(network->getPacketModifierCount(), uniqueInputCount, outputStreams,
                              packetModifierInputCount, network->getPacketOutputCount(),
                              network->getFirstPacketModifier() > 0 ? (uint32_t)network->getFirstPacketModifier() : 0,
                              packetSizeCount, network->getTotalInputCount(), network->getNetworkOutputCount());
    }
    return roundUp128(base + roundUp128(plan));
}

// Derives the vertex bytes and the index count that the outputs need for the given maxima, and
// lays out the output block for that many elements. The maxima are stored as it goes, so a failure
// can leave new values beside old needs.
PResult PModifierNetworkInstance::setOutputSizes(uint32_t elements, uint32_t indices) {
    if (network == nullptr) {
        return PE_NO_ERROR;
    }
    maxElementCount = elements;
    uint64_t bytes = 0;
    for (uint32_t d = 0; d < dynamicStreams.getCount(); d++) {
        const PDynamicStream* stream = dynamicStreams.get(d);
        const PModifierNetworkStream* output = stream != nullptr ? network->getNetworkOutput(stream->getOutputIndex())
                                                                 : nullptr;
        const uint32_t type = output != nullptr ? outputDataType(*network, *output) : DATA_TYPE_NULL;
        // The streams follow each other in one block. Rounding after each one makes the next begin
        // on a rounded offset, so the total depends on the order of the streams and not just on
        // their sizes.
        bytes = roundUp128(bytes + (uint64_t)dataTypeBytes(type) * elements);
    }
    if (bytes > 0xFFFFFFFFu) {
        return PE_INSUFFICIENT_DATA;
    }
    vertexBytesNeeded = (uint32_t)bytes;
    if (dynamicStreams.getBlock() != nullptr) {
        (void)PDynamicStreamSet::layoutOutputBlock(dynamicStreams.getBlock(), elements, 0);
    }
    maxIndexCount = indices;
    // Stays 0 when the network has no index output.
    indexCountNeeded = 0;
    const PModifierStream* indexOutput = network->getPacketIndexStream();
    if (indexOutput != nullptr) {
        const PResult result = updateIndexSource(network);
        if (result != PE_NO_ERROR) {
            return result;
        }
        const bool shortIndices = indexOutput->dataType == DATA_TYPE_USHORT;
        // Rounds up to 8 indices of 16 bits or 4 of 32 bits, which is 16 bytes either way. For 100
        // indices that gives 104 short ones, or 100 wide ones.
        const uint64_t rounded = shortIndices ? ((uint64_t)indices + 7) & ~(uint64_t)7
                                              : ((uint64_t)indices + 3) & ~(uint64_t)3;
        if (rounded > 0x7FFFFFFFu) {
            return PE_INSUFFICIENT_DATA;
        }
        // The sign carries the index width: negative for 16 bits, positive for 32. The 104 short
        // indices above are stored as -104.
        indexCountNeeded = shortIndices ? -(int32_t)rounded : (int32_t)rounded;
    }
    return PE_NO_ERROR;
}

// Asks the network for the type first. If the output merely carries a network input, the type is
// that of the source stream bound to it, so the answer can change with the bindings. Null means
// that neither gives one.
const PRenderDataType* PModifierNetworkInstance::resolveOutputRenderType(uint32_t output) const {
    int32_t networkInput = -1;
    const PRenderDataType* type = resolveRenderType(*network, output, &networkInput);
    if (type != nullptr || networkInput < 0 || (uint32_t)networkInput >= modifierInputCount) {
        return type;
    }
    const PModifierInputBinding binding = modifierInputs[networkInput];
    const PRenderDataSource* from =
        binding.source >= 0 && (uint32_t)binding.source < getSourceCount() ? getSource((uint32_t)binding.source)
                                                                           : nullptr;
    const PRenderStream* stream =
        from != nullptr && binding.stream >= 0 ? from->getStream((uint32_t)binding.stream) : nullptr;
    return stream != nullptr ? stream->getRenderType() : nullptr;
}

// Brings the instance from its bindings to a compiled state, and does nothing if it is already
// there; a change takes effect only after the built flag has been cleared. The flag is set last,
// so a failed attempt can be repeated.
PResult PModifierNetworkInstance::rebuild() {
    if (built != 0) {
        return PE_NO_ERROR;
    }
    const bool outputs = dynamicStreams.getCount() != 0 || writebackStreams.getCount() != 0;
    if (network == nullptr) {
        if (outputs) {
            return PE_NOT_INITIALIZED; // dynamic streams with nothing to fill them (an unresolved link)
        }
        maxElementCount = 0;
        maxIndexCount = 0;
        vertexBytesNeeded = 0;
        indexCountNeeded = 0;
    } else {
        // The instance's tables were sized for a certain number of modifiers and inputs. A network
        // with other counts would be indexed wrongly, so it is refused.
        if (network->getModifierCount() != modifierCount || network->getNetworkInputCount() != modifierInputCount) {
            return PE_NOT_INITIALIZED;
        }
        // With nothing to write there is no need to bind or compile the inputs, and all output
        // sizes become 0.
        if (!outputs) {
            maxElementCount = 0;
            maxIndexCount = 0;
            const PResult result = setOutputSizes(0, 0);
            if (result != PE_NO_ERROR) {
                return result;
            }
        } else {
            PResult result = compileStreams();
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    // Comes after the compile step, when the dynamic streams have their final types and layout.
    applyShaderStreamBindings();
    countOutputs();
    built = 1;
    return PE_NO_ERROR;
}

// Collects the unique inputs, sizes the work in stream or packet mode, then gives the output block
// its types and final layout. The modes leave their results in the instance's maxima, from which
// the output sizes follow.
PResult PModifierNetworkInstance::compileStreams() {
    PModifierCompiler compiler{*this, *network};
    PResult result = compiler.collectUniqueInputs();
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Assigned and not added, so that repeated compiles do not pile up; the chosen mode then adds
    // its plan on top.
    contextSize = (uint32_t)processContextBaseSize(network->getModifierCount());
    lastIndexCount = 0;
    const int32_t first = network->getFirstPacketModifier();
    // Packet mode needs a first packet modifier that really resolves; otherwise the network is run
    // as plain streams.
    const bool streamMode = first < 0 || network->getPacketModifierCount() == 0 ||
                            network->getModifier((uint32_t)first) == nullptr;
    result = streamMode ? compiler.streamMode() : compiler.packetMode();
    if (result != PE_NO_ERROR) {
        return result;
    }
    contextSize = (uint32_t)roundUp128(contextSize);
    // Must precede the layout at the end, which needs the byte count computed here.
    result = setOutputSizes(maxElementCount, maxIndexCount);
    if (result != PE_NO_ERROR) {
        return result;
    }
    PDataBlock* block = dynamicStreams.getBlock();
    // Without an output block the sizes are all there is to compute.
    if (block == nullptr) {
        return PE_NO_ERROR;
    }
    for (uint32_t d = 0; d < dynamicStreams.getCount(); d++) {
        const PDynamicStream* stream = dynamicStreams.get(d);
        const PModifierNetworkStream* output = stream != nullptr ? network->getNetworkOutput(stream->getOutputIndex())
                                                                 : nullptr;
        if (output == nullptr || d >= block->getStreamCount()) {
            continue;
        }
        // Works on a copy of the existing descriptor, so fields not set here keep their values.
        // The render type is also kept if none can be resolved, while the data type is always
        // taken from the network output.
        PStreamDescriptor descriptor = *block->getStream(d);
        const PRenderDataType* type = resolveOutputRenderType(stream->getOutputIndex());
        if (type != nullptr) {
            descriptor.renderType = type;
        }
        descriptor.dataType = getDataTypeInfo(outputDataType(*network, *output));
        (void)block->setStreamDescriptor(d, descriptor);
    }
    // The layout is repeated because the descriptors may have changed since setOutputSizes made
    // its own, this time with the byte count the block needs.
    return PDynamicStreamSet::layoutOutputBlock(block, maxElementCount, vertexBytesNeeded);
}

// Points the entry's link at the stream it names, or releases the link if the source or stream
// does not exist. The rest of the compile step reads the stream through this link.
PResult PModifierNetworkInstance::linkUniqueInput(uint32_t u) {
    PModifierUniqueInput& unique = uniqueInputs[u];
    const PRenderDataSource* from = unique.source < getSourceCount() ? getSource(unique.source) : nullptr;
    PRenderStream* stream = from != nullptr ? from->getStream(unique.stream) : nullptr;
    return stream != nullptr ? PLinkHandler::setLink(PLinkHandler::getDefault(), this, stream, &unique.link)
                             : PLinkResolver::releaseLink<PRenderStream>(this, &unique.link);
}

// Gives up the tables that compiling fills, while the bindings and dynamic streams stay. The freed
// pointers are set to null so that a second call does not free them again.
void PModifierNetworkInstance::freeCompileTables() {
    (void)setUniqueInputCount(0);
    PMemory::free(packetSizeIds);
    packetSizeIds = nullptr;
    PMemory::free(packets);
    packets = nullptr;
    packetSizeCount = 0;
    (void)setPacketModifierInputCount(0);
}

// Drops the compiled state so that the next rebuild compiles afresh from the bindings. An instance
// that is not built is left untouched.
void PModifierNetworkInstance::unbuild() {
    if (built == 0) {
        return;
    }
    built = 0;
    freeCompileTables();
}

} // namespace VRDX

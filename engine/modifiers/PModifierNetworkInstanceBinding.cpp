// Automatic binding of a network instance: which network output feeds each shader stream, the dynamic
// streams that follows from, and which source stream feeds each network input.

#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkGraph.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/instances/PStreamCandidateList.h"
#include "engine/render/shading/PShaderGroup.h"

namespace VRDX {

namespace {

// Whether some source has a stream of the render type whose data type is the id.
bool sourcesHave(const PModifierNetworkInstance& instance, const PRenderDataType* renderType, uint32_t dataType) {
    // Streams that are missing or have no data type are passed over, so they never match. Both the
    // render type and the data type must agree on the same stream; a match split over two streams
    // does not count.
    for (uint32_t s = 0; s < instance.getSourceCount(); s++) {
        const PRenderDataSource* source = instance.getSource(s);
        for (uint32_t k = 0; source != nullptr && k < source->getStreamCount(); k++) {
            const PRenderStream* stream = source->getStream(k);
            if (stream != nullptr && stream->getRenderType() == renderType && stream->getDataTypeName() != nullptr &&
                stream->getDataTypeName()->id == dataType) {
                return true;
            }
        }
    }
    return false;
}

// A heap array of count values, each set to value; null for 0 or without memory.
template <typename T> T* filledArray(uint32_t count, T value) {
    // Null has two meanings here, so a caller has to test its count as well before it reports that
    // memory ran out. The value is assigned element by element, which suits plain types such as
    // pointers and integers.
    T* array = count != 0 ? (T*)PMemory::allocate((size_t)count * sizeof(T)) : nullptr;
    for (uint32_t i = 0; array != nullptr && i < count; i++) {
        array[i] = value;
    }
    return array;
}

// Frees its array on whichever return path leaves the scope, so the many early returns in
// bindAutomatically need no cleanup of their own.
struct ArrayOwner {
    void* array;
    ~ArrayOwner() { PMemory::free(array); }
};

} // namespace

// Clears the old bindings, chooses an output for each shader stream, turns the chosen outputs into
// dynamic streams, takes the remaining shader streams from the sources, then binds the network
// inputs and rebuilds. The clearing comes first and nothing is restored, so a failed call leaves
// the instance partly bound.
PResult PModifierNetworkInstance::bindAutomatically(bool withNetwork) {
    for (uint32_t slot = 0; slot < getStreamCount(); slot++) {
        (void)setStreamBinding(slot, -1, -1);
    }
    for (uint32_t i = 0; i < modifierInputCount && modifierInputs != nullptr; i++) {
        modifierInputs[i] = {-1, -1};
    }
    // The smaller of the two counts is used, so that d is valid both as a stream definition of the
    // group and as a binding slot of the instance. Without a group it is 0 and the loops over
    // definitions do nothing.
    const PShaderGroup* group = getShaderGroup();
    const uint32_t definitions = group != nullptr ? (group->getStreamCount() < getStreamCount() ? group->getStreamCount()
                                                                                                : getStreamCount())
                                                  : 0;
    if (!withNetwork || network == nullptr) {
        (void)bindStreamsToShader(false);
        // Only definitions that name a render type have to be fed. One of them still without a
        // source makes the call fail before anything is rebuilt.
        for (uint32_t d = 0; d < definitions; d++) {
            if (group->getStreamDefinition(d)->renderType != nullptr && getStreamBinding(d).source < 0) {
                return PE_NOT_INITIALIZED;
            }
        }
        return rebuild();
    }

    const uint32_t outputs = network->getNetworkOutputCount();
    const int32_t firstPacket = network->getFirstPacketModifier();
    // One past the last packet modifier's entry: with the first at entry 2 and three of them it is
    // 5, so entries 0 to 4 lie before it. Without packet modifiers it is 0 and every entry passes
    // the test against it.
    const uint32_t blockEnd = firstPacket >= 0 ? (uint32_t)firstPacket + network->getPacketModifierCount() : 0;
    const PRenderDataType** marks = filledArray<const PRenderDataType*>(outputs, nullptr);
    int32_t* chosen = filledArray<int32_t>(definitions, -1);
    ArrayOwner marksOwner{(void*)marks};
    ArrayOwner chosenOwner{(void*)chosen};
    // A null array is an error only if its count is not 0, since filledArray also returns null for
    // an empty one.
    if ((outputs != 0 && marks == nullptr) || (definitions != 0 && chosen == nullptr)) {
        return PE_OUT_OF_MEMORY;
    }

    // First pass: outputs that carry a network input's data unchanged serve a type some source has.
    for (uint32_t d = 0; d < definitions; d++) {
        const PRenderDataType* wanted = group->getStreamDefinition(d)->renderType;
        if (wanted == nullptr) {
            continue;
        }
        // Runs from the last output down to output 0. The test comes before the decrement, so the
        // unsigned counter stops properly at 0 and an empty network is skipped.
        for (uint32_t o = outputs; o-- > 0;) {
            int32_t carried = -1;
            const PRenderDataType* type = resolveRenderType(*network, o, &carried);
            if (type != nullptr) {
                // An output already of the wanted type and made after the packet modifiers serves
                // the definition, so no mark is needed. One made earlier does not end the search,
                // and a lower output may still be marked.
                if (type == wanted && network->getNetworkOutput(o)->entry >= blockEnd) {
                    break;
                }
                continue;
            }
            if (carried < 0) {
                continue;
            }
            const PRenderDataType* pathType = nullptr;
            int32_t end = -1;
            // Follows the carried input forward to the output where its data leaves the network.
            // If a render type turns up on the way, or the data reaches no output, the input is
            // not free to take the wanted type.
            forwardPath(*network, (uint32_t)carried, &pathType, &end);
            if (pathType != nullptr || end < 0) {
                continue;
            }
            // The mark goes on the output at the end of the path, which need not be output o. An
            // output keeps the first mark it gets, so an earlier definition wins and a later one
            // goes on to lower outputs.
            if (marks[end] == nullptr && sourcesHave(*this, wanted, inputDataType(*network, (uint32_t)carried))) {
                marks[end] = wanted;
                break;
            }
        }
    }
    // Second pass: the last output of the type (resolved or marked) serves each definition.
    for (uint32_t d = 0; d < definitions; d++) {
        const PRenderDataType* wanted = group->getStreamDefinition(d)->renderType;
        // A definition without a render type skips the loop and keeps -1. Because wanted is not
        // null here, an unmarked output, whose mark is null, cannot match by accident.
        for (uint32_t o = outputs; wanted != nullptr && o-- > 0;) {
            int32_t carried = -1;
            if (resolveRenderType(*network, o, &carried) == wanted || marks[o] == wanted) {
                chosen[d] = (int32_t)o;
                break;
            }
        }
    }
    // The distinct outputs become the dynamic streams, numbered by first use.
    uint32_t distinct = 0;
    // Counts each chosen output at its first use only. Chosen outputs 2, -1, 2, 0 give 2 distinct
    // ones; the loop further down then numbers output 2 as stream 0 and output 0 as stream 1.
    for (uint32_t d = 0; d < definitions; d++) {
        bool seen = false;
        for (uint32_t e = 0; e < d && !seen; e++) {
            seen = chosen[e] == chosen[d];
        }
        distinct += chosen[d] >= 0 && !seen ? 1 : 0;
    }
    PResult result = setDynamicStreamCount(distinct, true);
    if (result != PE_NO_ERROR) {
        return result;
    }
    uint32_t next = 0;
    for (uint32_t d = 0; d < definitions; d++) {
        if (chosen[d] < 0) {
            continue;
        }
        uint32_t number = 0;
        // Looks for the output among the streams numbered so far. Reaching next means it is new
        // and takes the next number; otherwise the definition shares the existing dynamic stream.
        // The binding's source of -1 marks the stream number as that of a dynamic stream.
        while (number < next && dynamicStreams.get(number) != nullptr &&
               dynamicStreams.get(number)->getOutputIndex() != (uint32_t)chosen[d]) {
            number++;
        }
        if (number == next) {
            if (dynamicStreams.get(number) != nullptr) {
                dynamicStreams.get(number)->setOutputIndex((uint32_t)chosen[d]);
            }
            next++;
        }
        (void)setStreamBinding(d, -1, (int32_t)number);
    }
    // What no output serves comes from the first packet-free source that has it.
    for (uint32_t d = 0; d < definitions; d++) {
        const PRenderDataType* wanted = group->getStreamDefinition(d)->renderType;
        if (wanted == nullptr || chosen[d] >= 0) {
            continue;
        }
        bool bound = false;
        for (uint32_t s = 0; s < getSourceCount() && !bound; s++) {
            const PRenderDataSource* source = getSource(s);
            if (source == nullptr || source->getPacketCount() != 0) {
                continue;
            }
            // An index at or past the source's stream count is taken as not found, and the search
            // moves on to the next source.
            const uint32_t k = source->findStreamByRenderType(wanted, 0);
            if (k < source->getStreamCount()) {
                (void)setStreamBinding(d, (int32_t)s, (int32_t)k);
                bound = true;
            }
        }
        if (!bound) {
            return PE_INSUFFICIENT_INFORMATION;
        }
    }
    // Has to follow the slot bindings and output indices set above: the input binding reads them
    // to learn which shader stream draws a given output.
    result = bindInputsAutomatically();
    if (result != PE_NO_ERROR) {
        return result;
    }
    return rebuild();
}

// Lists every source stream in one of two candidate tables, per-instance streams apart from the
// rest, then asks the tables for the best match for each network input by render type and data
// type.
PResult PModifierNetworkInstance::bindInputsAutomatically() {
    if (network == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // The tables are sized by this first pass and filled by a second, so both must sort each
    // stream into the same table. A missing stream counts in table 0 here, which relies on the
    // none type not being per-instance.
    uint32_t counts[2] = {0, 0};
    for (uint32_t s = 0; s < getSourceCount(); s++) {
        const PRenderDataSource* source = getSource(s);
        for (uint32_t k = 0; source != nullptr && k < source->getStreamCount(); k++) {
            const PRenderStream* stream = source->getStream(k);
            counts[stream != nullptr && stream->getRenderType()->isPerInstance() ? 1 : 0]++;
        }
    }
    PStreamCandidateList tables[2];
    if (tables[0].resize(counts[0]) != PE_NO_ERROR || tables[1].resize(counts[1]) != PE_NO_ERROR) {
        return PE_OUT_OF_MEMORY;
    }
    uint32_t filled[2] = {0, 0};
    for (uint32_t s = 0; s < getSourceCount(); s++) {
        const PRenderDataSource* source = getSource(s);
        for (uint32_t k = 0; source != nullptr && k < source->getStreamCount(); k++) {
            const PRenderStream* stream = source->getStream(k);
            // A missing stream, or one without block or valid sub-stream, counts with the "NULL" types.
            const PRenderDataType* renderType = stream != nullptr ? stream->getRenderType() : &PRenderDataType::none;
            const uint32_t dataType = stream != nullptr && stream->getDataTypeName() != nullptr
                                          ? stream->getDataTypeName()->id
                                          : (uint32_t)DATA_TYPE_NULL;
            const uint32_t table = renderType->isPerInstance() ? 1 : 0;
            tables[table].set(filled[table]++, s, k, renderType, dataType);
        }
    }
    const PShaderGroup* group = getShaderGroup();
    for (uint32_t i = 0; i < modifierInputCount && modifierInputs != nullptr; i++) {
        const uint32_t dataType = inputDataType(*network, i);
        const PRenderDataType* renderType = nullptr;
        int32_t end = -1;
        // Gives the render type the network itself asks for along the input's path, if there is
        // one, and the output where the data leaves. Only without such a type is the shader
        // consulted.
        forwardPath(*network, i, &renderType, &end);
        if (renderType == nullptr && group != nullptr) {
            // The shader stream that draws where the data leaves the network, else the shader's first.
            for (uint32_t slot = 0; end >= 0 && slot < getStreamCount() && renderType == nullptr; slot++) {
                const PStreamBinding pair = getStreamBinding(slot);
                const PDynamicStream* stream = pair.source == -1 && pair.stream >= 0
                                                   ? dynamicStreams.get((uint32_t)pair.stream)
                                                   : nullptr;
                // A slot counts only if it is bound to a dynamic stream filled from this very
                // output; slots fed straight from a source were left out above by their source
                // number.
                if (stream != nullptr && stream->getOutputIndex() == (uint32_t)end &&
                    group->getStreamDefinition(slot) != nullptr) {
                    renderType = group->getStreamDefinition(slot)->renderType;
                }
            }
            if (renderType == nullptr && group->getStreamDefinition(0) != nullptr) {
                renderType = group->getStreamDefinition(0)->renderType;
            }
        }
        // Per-instance streams are a second choice, tried only when the first table offers
        // nothing.
        PStreamCandidate* best = tables[0].findBest((int32_t)i, renderType, dataType);
        if (best == nullptr) {
            best = tables[1].findBest((int32_t)i, renderType, dataType);
        }
        // Inputs handled before this one keep their new bindings, and the write-back streams are
        // not synchronized.
        if (best == nullptr) {
            return PE_INSUFFICIENT_INFORMATION;
        }
        modifierInputs[i] = {(int32_t)best->sourceIndex, (int32_t)best->streamIndex};
    }
    (void)syncWritebackStreams();
    return PE_NO_ERROR;
}

} // namespace VRDX

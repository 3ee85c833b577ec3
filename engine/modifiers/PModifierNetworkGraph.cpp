/*
 * Answers questions about a network's data flow by stepping through its connections from entry to
 * entry. Two kinds of link carry a walk on: a connection, which leads from an input to the earlier
 * output feeding it, and a shared nonzero writebackId, which pairs an input and an output of one
 * modifier. An unconnected input holds the index of a network input in sourceOutput, and that is
 * where the backward walks come out. The functions keep no state and change nothing in the
 * network.
 */
#include "engine/modifiers/PModifierNetworkGraph.h"

#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/render/data/PRenderStream.h"

namespace VRDX {

namespace {

// The output of a modifier writing back over its input, or the input an output writes back over; the
// count when there is none.
uint32_t writebackOutputOf(const PModifier* modifier, uint32_t input) {
    // An id of 0 means no writeback, so the loop does not run and the count comes back. With
    // output ids 0, 7, 4 an input of id 4 gives 2, and an input of id 0 gives 3, which callers
    // recognise by testing against the count.
    const uint32_t id = modifier->getInputStream(input)->writebackId;
    for (uint32_t o = 0; id != 0 && o < modifier->getOutputCount(); o++) {
        if (modifier->getOutputStream(o)->writebackId == id) {
            return o;
        }
    }
    return modifier->getOutputCount();
}

// The same search in the other direction, with the input count as the answer for none.
uint32_t writebackInputOf(const PModifier* modifier, uint32_t output) {
    const uint32_t id = modifier->getOutputStream(output)->writebackId;
    for (uint32_t i = 0; id != 0 && i < modifier->getInputCount(); i++) {
        if (modifier->getInputStream(i)->writebackId == id) {
            return i;
        }
    }
    return modifier->getInputCount();
}

} // namespace

int32_t findNetworkOutput(const PModifierNetwork& network, uint32_t entry, uint32_t output) {
    for (uint32_t o = 0; o < network.getNetworkOutputCount(); o++) {
        const PModifierNetworkStream* stream = network.getNetworkOutput(o);
        if (stream->entry == entry && stream->stream == output) {
            return (int32_t)o;
        }
    }
    // forwardPath passes this -1 on as its own sign that the data ends nowhere.
    return -1;
}

// An entry or output that does not exist gives DATA_TYPE_NULL here, whereas inputDataType gives
// DATA_TYPE_NONE, so the two results need different tests.
uint32_t outputDataType(const PModifierNetwork& network, const PModifierNetworkStream& output) {
    const PModifier* modifier = network.getModifier(output.entry);
    const PModifierStream* stream = modifier != nullptr ? modifier->getOutputStream(output.stream) : nullptr;
    return stream != nullptr ? stream->dataType : DATA_TYPE_NULL;
}

uint32_t dataTypeBytes(uint32_t id) {
    const PDataTypeInfo* info = getDataTypeInfo(id);
    return info != nullptr ? info->totalBytes : 0;
}

uint32_t inputDataType(const PModifierNetwork& network, uint32_t networkInput) {
    const PModifierNetworkStream* input = network.getNetworkInput(networkInput);
    const PModifier* modifier = input != nullptr ? network.getModifier(input->entry) : nullptr;
    const PModifierStream* stream = modifier != nullptr ? modifier->getInputStream(input->stream) : nullptr;
    return stream != nullptr ? stream->dataType : DATA_TYPE_NONE;
}

bool streamFitsInput(const PModifierNetwork& network, uint32_t networkInput, const PRenderStream* stream) {
    // The ids must be equal; a type of the same size but another id is refused.
    return stream == nullptr || stream->getDataTypeName()->id == inputDataType(network, networkInput);
}

const PRenderDataType* resolveRenderType(const PModifierNetwork& network, uint32_t output, int32_t* networkInput) {
    *networkInput = -1;
    const PModifierNetworkStream* start = network.getNetworkOutput(output);
    if (start == nullptr) {
        return nullptr;
    }
    uint32_t entry = start->entry;
    uint32_t out = start->stream;
    // The entry index falls with each step, as a source that is not earlier ends the walk below.
    // The step count is a second bound on the loop.
    for (uint32_t steps = 0; steps <= network.getModifierCount(); steps++) {
        const PModifierNetworkEntry* at = network.getEntry(entry);
        const PModifier* modifier = at != nullptr ? at->modifier : nullptr;
        if (modifier == nullptr || out >= modifier->getOutputCount()) {
            return nullptr;
        }
        // The output's own declaration is looked at before its writeback input, so the type
        // nearest to the network output wins.
        if (modifier->getOutputStream(out)->renderDataType != nullptr) {
            return modifier->getOutputStream(out)->renderDataType;
        }
        const uint32_t input = writebackInputOf(modifier, out);
        if (input >= modifier->getInputCount()) {
            return nullptr;
        }
        const PModifierNetworkConnection c = at->connections[input];
        // For an unconnected input sourceOutput is not an output but the index of the network
        // input that feeds it.
        if (c.sourceEntry == PModifierNetworkConnection::NOT_CONNECTED) {
            *networkInput = (int32_t)c.sourceOutput;
            return nullptr;
        }
        // Sources must be earlier entries. Entry 2 fed by entry 2 or 5 would let the walk go
        // round, so it ends without a type.
        if (c.sourceEntry >= entry) {
            return nullptr;
        }
        entry = c.sourceEntry;
        out = c.sourceOutput;
    }
    return nullptr;
}

void forwardPath(const PModifierNetwork& network, uint32_t networkInput, const PRenderDataType** type,
                 int32_t* output) {
    *type = nullptr;
    *output = -1;
    const PModifierNetworkStream* start = network.getNetworkInput(networkInput);
    if (start == nullptr) {
        return;
    }
    uint32_t entry = start->entry;
    uint32_t input = start->stream;
    for (uint32_t steps = 0; steps <= network.getModifierCount(); steps++) {
        const PModifier* modifier = network.getModifier(entry);
        if (modifier == nullptr || input >= modifier->getInputCount()) {
            return;
        }
        // A declared type ends the path even if the modifier also writes the data back and passes
        // it on.
        if (modifier->getInputStream(input)->renderDataType != nullptr) {
            *type = modifier->getInputStream(input)->renderDataType;
            return;
        }
        const uint32_t out = writebackOutputOf(modifier, input);
        if (out >= modifier->getOutputCount()) {
            return;
        }
        // The first later input fed by that output carries the data on; none: it leaves the network.
        bool fed = false;
        // The search can start at entry + 1 because feeding entries come before the ones they
        // feed. If entries 3 and 5 both read the output, the walk goes on at 3 and does not look
        // at 5.
        for (uint32_t e = entry + 1; e < network.getModifierCount() && !fed; e++) {
            const PModifierNetworkEntry* at = network.getEntry(e);
            for (uint32_t k = 0; at->modifier != nullptr && k < at->modifier->getInputCount(); k++) {
                if (at->connections[k].sourceEntry == entry && at->connections[k].sourceOutput == out) {
                    entry = e;
                    input = k;
                    fed = true;
                    // Leaves the input loop alone; the fed flag then stops the loop over the
                    // entries.
                    break;
                }
            }
        }
        if (!fed) {
            *output = findNetworkOutput(network, entry, out);
            return;
        }
    }
}

namespace {

// Follows an entry input back to the network input that feeds the chain: at each feeding modifier on to
// its input at the position of the feeding output (samePosition) or to its first input. False when the
// chain meets an entry without modifier or without that input, or a connection that does not lead back;
// *hops counts the feeding modifiers passed.
bool traceBack(const PModifierNetwork& network, uint32_t entry, uint32_t input, bool samePosition,
               int32_t* networkInput, uint32_t* hops) {
    *networkInput = -1;
    *hops = 0;
    // An entry without modifier, or one with too few inputs for the position asked for, ends the
    // trace as a failure with *networkInput still -1.
    for (uint32_t steps = 0; steps <= network.getModifierCount(); steps++) {
        const PModifierNetworkEntry* at = network.getEntry(entry);
        if (at == nullptr || at->modifier == nullptr || input >= at->modifier->getInputCount()) {
            return false;
        }
        const PModifierNetworkConnection c = at->connections[input];
        if (c.sourceEntry == PModifierNetworkConnection::NOT_CONNECTED) {
            *networkInput = (int32_t)c.sourceOutput;
            return true;
        }
        if (c.sourceEntry >= entry) {
            return false;
        }
        entry = c.sourceEntry;
        // If input 0 of entry 3 is fed by output 2 of entry 1, the trace goes on at input 2 of
        // entry 1 with samePosition, else at its input 0.
        input = samePosition ? c.sourceOutput : 0;
        (*hops)++;
    }
    return false;
}

} // namespace

// The two results are separate. With a feeding modifier in between, hops is above 0 and the return
// value is false, yet *networkInput still holds the network input that was reached.
bool traceSamePosition(const PModifierNetwork& network, uint32_t entry, uint32_t input, int32_t* networkInput) {
    uint32_t hops = 0;
    return traceBack(network, entry, input, true, networkInput, &hops) && hops == 0;
}

// Here the distance does not matter: reaching a network input is enough for true.
bool traceFirstInputs(const PModifierNetwork& network, uint32_t entry, uint32_t input, int32_t* networkInput) {
    uint32_t hops = 0;
    return traceBack(network, entry, input, false, networkInput, &hops);
}

} // namespace VRDX

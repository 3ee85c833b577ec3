/*
 * Plans the order in which a network's processes run and which numbered buffer each output is
 * written to, reusing buffers whose contents have been read. Callers size the list with resize,
 * describe each process with setProcess, run allocateBuffers, then query the plan by order
 * position. Planning picks one ready process at a time; the allocator hands buffers to its
 * outputs, and a sweep over the records returns those with no reader left to run. Order and buffer
 * numbers stay in the records, while the allocator lives only during planning.
 */
#include "engine/animation/PNetworkOptimizer.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

// ---------------------------------------------------------------------------------------------------------
// Buffer allocator

PNetworkOptimizeBufferAllocator::~PNetworkOptimizeBufferAllocator() {
    PMemory::free(entries);
}

bool PNetworkOptimizeBufferAllocator::grow() {
    // Grows by at least 16 entries and doubles once that is more: 0, 16, 32, 64. The sum is done
    // in 64 bits for the doubling, and the limit below keeps each index within int32_t, where
    // negative values mean none.
    const uint64_t wanted = capacity + 16u > 2ull * capacity ? capacity + 16u : 2ull * capacity;
    if (wanted > 0x7FFFFFFFu) {
        return false;
    }
    Entry* fresh = (Entry*)PMemory::allocate((size_t)wanted * sizeof(Entry));
    if (fresh == nullptr) {
        return false;
    }
    // Zeroed entries read as free with size 0, which is how choose recognises a buffer that was
    // never used. Old entries keep their index, so buffer numbers already handed out stay valid.
    std::memset((void*)fresh, 0, (size_t)wanted * sizeof(Entry));
    if (capacity != 0) {
        std::memcpy((void*)fresh, (const void*)entries, (size_t)capacity * sizeof(Entry));
    }
    PMemory::free(entries);
    entries = fresh;
    capacity = (uint32_t)wanted;
    return true;
}

// Tries three choices in turn: the smallest free buffer that fits, the largest free one, which
// allocate then enlarges, and an unused entry. With free sizes 4, 8 and 6, a request for 5 takes
// the 6, and a request for 10 takes the 8 and makes it 10. Among equal sizes the lowest index
// wins.
int32_t PNetworkOptimizeBufferAllocator::choose(uint32_t size, const PBufferAcceptance* policy) const {
    int32_t smallestFitting = -1;
    for (uint32_t i = 0; i < capacity; i++) {
        const Entry& entry = entries[i];
        if (entry.inUse || entry.size == 0 || entry.size < size) {
            continue;
        }
        if ((smallestFitting < 0 || entry.size < entries[smallestFitting].size) && policy->accept(i, this)) {
            smallestFitting = (int32_t)i;
        }
    }
    if (smallestFitting >= 0) {
        return smallestFitting;
    }
    int32_t largest = -1;
    for (uint32_t i = 0; i < capacity; i++) {
        const Entry& entry = entries[i];
        if (entry.inUse || entry.size == 0) {
            continue;
        }
        if ((largest < 0 || entry.size > entries[largest].size) && policy->accept(i, this)) {
            largest = (int32_t)i;
        }
    }
    if (largest >= 0) {
        return largest;
    }
    for (uint32_t i = 0; i < capacity; i++) {
        if (!entries[i].inUse && entries[i].size == 0) {
            return (int32_t)i; // never used: the policy is not asked
        }
    }
    return -1;
}

int32_t PNetworkOptimizeBufferAllocator::allocate(uint32_t size, const PBufferAcceptance* policy) {
    int32_t chosen = choose(size, policy);
    // One successful grow is enough, because it adds unused entries that choose accepts without
    // asking the policy. Returns -1 when the table cannot grow.
    while (chosen < 0) {
        if (!grow()) {
            return -1;
        }
        chosen = choose(size, policy);
    }
    Entry& entry = entries[chosen];
    entry.inUse = 1;
    // A buffer's size only rises, so it ends as the largest size ever placed in it.
    entry.size = entry.size > size ? entry.size : size;
    return chosen;
}

void PNetworkOptimizeBufferAllocator::release(int32_t buffer) {
    if (buffer >= 0 && (uint32_t)buffer < capacity) {
        // The size is kept, so the buffer can be matched by size again. The range test also lets
        // the -1 of a failed allocate pass without effect.
        entries[buffer].inUse = 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Processes

void PNetworkProcess::reset() {
    // Clears only the results of planning. Connections and output sizes stay, so the same list can
    // be planned again with the other releaseFirst setting.
    order = -1;
    for (uint32_t i = 0; i < outputCount; i++) {
        outputs[i].state = NETWORK_OUTPUT_UNPLANNED;
        outputs[i].buffer = -1;
    }
}

void PNetworkProcess::allocateOutputBuffers(PNetworkOptimizeBufferAllocator* allocator) {
    // A buffer that one of this process's inputs still holds may only take an output no larger than it.
    class PAvoidOutputOverwritingInput : public PNetworkOptimizeBufferAllocator::PBufferAcceptance {
    public:
        PAvoidOutputOverwritingInput(const PNetworkProcess* process, uint32_t size)
            : process(process), size(size) {}
        // The first input found holding the buffer decides, by comparing its size with the
        // requested one: a held size of 4 admits an output of 6 but refuses one of 2. Inputs
        // already released do not count.
        bool accept(uint32_t buffer, const PNetworkOptimizeBufferAllocator*) const override {
            for (uint32_t i = 0; i < process->inputCount; i++) {
                const Input& input = process->inputs[i];
                const Output& source = input.source->outputs[input.output];
                if (source.state == NETWORK_OUTPUT_HOLDS_BUFFER && source.buffer == (int32_t)buffer) {
                    return source.size <= size;
                }
            }
            return true;
        }

    private:
        const PNetworkProcess* process;
        uint32_t size;
    };

    for (uint32_t i = 0; i < outputCount; i++) {
        const PAvoidOutputOverwritingInput policy(this, outputs[i].size);
        outputs[i].buffer = allocator->allocate(outputs[i].size, &policy);
        outputs[i].state = NETWORK_OUTPUT_HOLDS_BUFFER;
    }
}

// Works on this process's own outputs, seen from the source side: an output is given back once no
// recorded reader of it is still without an order. An output nobody reads passes at the first
// sweep after its allocation.
void PNetworkProcess::releaseInputBuffers(PNetworkOptimizeBufferAllocator* allocator) {
    for (uint32_t o = 0; o < outputCount; o++) {
        Output& output = outputs[o];
        if (output.state != NETWORK_OUTPUT_HOLDS_BUFFER) {
            continue;
        }
        bool allRead = true;
        for (uint32_t r = 0; r < readerCount && allRead; r++) {
            const PNetworkProcess* reader = readers[r];
            for (uint32_t i = 0; i < reader->inputCount; i++) {
                if (reader->inputs[i].source == this && reader->inputs[i].output == o && reader->order < 0) {
                    allRead = false;
                    break;
                }
            }
        }
        if (!allRead) {
            continue;
        }
        // Outputs marked this way change state like the others, but their buffer stays in use in
        // the allocator, so no later output can overwrite it.
        if (output.size != NETWORK_OUTPUT_NEVER_RELEASED) {
            allocator->release(output.buffer);
        }
        // The state keeps later sweeps from releasing the buffer again after another output has
        // taken it. The buffer number is left in place for getOutputBuffer and getInputBuffer.
        output.state = NETWORK_OUTPUT_RELEASED;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Process list

PNetworkProcessList::~PNetworkProcessList() {
    PMemory::free(records);
}

// Discards the old records and every connection between them, since inputs and readers are
// pointers into this array. If allocation fails, the list is left empty.
bool PNetworkProcessList::resize(uint32_t newCount) {
    PMemory::free(records);
    records = nullptr;
    count = 0;
    if (newCount == 0) {
        return true;
    }
    records = (PNetworkProcess*)PMemory::allocate((size_t)newCount * sizeof(PNetworkProcess));
    if (records == nullptr) {
        return false;
    }
    std::memset((void*)records, 0, (size_t)newCount * sizeof(PNetworkProcess));
    for (uint32_t i = 0; i < newCount; i++) {
        records[i].order = -1;
        // Zero is a valid order and a valid buffer number, so clearing the memory is not enough.
        // All output slots are set, so an input naming an output its source does not have reads
        // -1.
        for (PNetworkProcess::Output& output : records[i].outputs) {
            output.buffer = -1;
        }
    }
    count = newCount;
    return true;
}

// Processes may be set in any order, but once each after a resize: every call adds reader entries
// to its sources, and only resize clears them. This record's own readerCount is left alone because
// processes set earlier may already have registered here.
void PNetworkProcessList::setProcess(uint32_t index, const char* name, uint32_t inputCount,
                                     const PNetworkProcessInput* inputs, uint32_t outputCount,
                                     const uint32_t* outputSizes) {
    if (index >= count) {
        return;
    }
    PNetworkProcess& record = records[index];
    std::memset(record.name, 0, sizeof(record.name));
    if (name != nullptr) {
        std::strncpy(record.name, name, sizeof(record.name) - 1);
    }
    record.inputCount = 0;
    for (uint32_t i = 0; i < inputCount && inputs != nullptr; i++) {
        // Skipped connections leave no gap. In a list of 3, inputs from processes 0, 99 and 1 are
        // stored as inputs 0 and 1, and getInputBuffer counts them that way.
        if (inputs[i].process >= count || inputs[i].output >= NETWORK_PROCESS_MAX_CONNECTIONS ||
            record.inputCount == NETWORK_PROCESS_MAX_CONNECTIONS) {
            continue;
        }
        PNetworkProcess* source = &records[inputs[i].process];
        record.inputs[record.inputCount++] = {source, inputs[i].output};
        if (source->readerCount < NETWORK_PROCESS_MAX_CONNECTIONS) {
            source->readers[source->readerCount++] = &record;
        }
    }
    record.outputCount =
        outputCount < NETWORK_PROCESS_MAX_CONNECTIONS ? outputCount : NETWORK_PROCESS_MAX_CONNECTIONS;
    for (uint32_t i = 0; i < record.outputCount; i++) {
        record.outputs[i] = {outputSizes != nullptr ? outputSizes[i] : 1u, NETWORK_OUTPUT_UNPLANNED, -1};
    }
}

bool PNetworkProcessList::allocateBuffers(bool releaseFirst) {
    PNetworkOptimizeBufferAllocator allocator;
    // All records are reset before the first pick, because both the ready test and the release
    // sweep read the order of other records.
    for (uint32_t i = 0; i < count; i++) {
        records[i].reset();
    }
    int32_t counter = 0;
    for (;;) {
        PNetworkProcess* picked = nullptr;
        // Takes the lowest index whose sources all have an order, so the plan is the same on each
        // run. Processes on a cycle, or fed by one, never become ready and keep order -1.
        for (uint32_t i = 0; i < count && picked == nullptr; i++) {
            PNetworkProcess& record = records[i];
            if (record.order >= 0) {
                continue;
            }
            bool ready = true;
            for (uint32_t k = 0; k < record.inputCount && ready; k++) {
                ready = record.inputs[k].source->order >= 0;
            }
            if (ready) {
                picked = &record;
            }
        }
        if (picked == nullptr) {
            return true; // done, or what is left lies on a cycle
        }
        // Set before the sweep, so that the picked process counts as having read its inputs.
        picked->order = counter++;
        // Allocating before the sweep keeps outputs off the buffers of the process's own inputs;
        // sweeping first allows work in place. For a chain A, B, C with outputs of size 1,
        // allocating first gives buffers 0, 1, 0, and releasing first gives 0, 0, 0.
        if (!releaseFirst) {
            picked->allocateOutputBuffers(&allocator);
        }
        for (uint32_t i = 0; i < count; i++) {
            records[i].releaseInputBuffers(&allocator);
        }
        if (releaseFirst) {
            picked->allocateOutputBuffers(&allocator);
        }
    }
}

int32_t PNetworkProcessList::findProcess(int32_t order) const {
    // Without this test, -1 would match the first process that was never scheduled.
    if (order < 0) {
        return -1;
    }
    for (uint32_t i = 0; i < count; i++) {
        if (records[i].order == order) {
            return (int32_t)i;
        }
    }
    return -1;
}

int32_t PNetworkProcessList::getOutputBuffer(int32_t order, uint32_t output) const {
    const int32_t index = findProcess(order);
    if (index < 0 || output >= records[index].outputCount) {
        return -1;
    }
    return records[index].outputs[output].buffer;
}

int32_t PNetworkProcessList::getInputBuffer(int32_t order, uint32_t input) const {
    const int32_t index = findProcess(order);
    if (index < 0 || input >= records[index].inputCount) {
        return -1;
    }
    const PNetworkProcess::Input& in = records[index].inputs[input];
    // An input has no buffer of its own: it reads the one its source output was given, whose
    // number outlives the release.
    return in.source->outputs[in.output].buffer;
}

uint32_t PNetworkProcessList::getInputCount(int32_t order) const {
    const int32_t index = findProcess(order);
    return index < 0 ? 0 : records[index].inputCount;
}

} // namespace VRDX

#pragma once

#include <cstdint>

namespace VRDX {

class PNetworkOptimizeBufferAllocator;

/*
===============================================================================

    PNetworkProcess / PNetworkProcessList

    A planner for data-flow networks: it orders the processes so that each
    runs after the processes it reads, and gives every process output a
    buffer index, reusing a buffer as soon as every reader of its current
    contents has run. The animation network instance compiles its nodes
    with it (one process per data source, one output each).

    Planning (allocateBuffers):
        1. every record unplanned (order -1), every output unplanned
        2. repeatedly pick the first record in list order that is
           unplanned and whose input sources are all planned; it gets the
           next order number. Records on a cycle are never picked.
        3. allocate the picked record's outputs, then release every
           output (of any record) whose readers of exactly that output are
           all planned (releaseFirst swaps the two steps)
    A buffer is chosen among the free ones: the smallest used one that
    fits, else the largest used one (both asked of the policy), else the
    first never used; else the allocator grows. A process's output never
    takes a buffer one of its own inputs still holds, unless that input's
    output is no larger.

    A chain A -> B -> C plans A, B, C on buffers 0, 1, 0:

        PNetworkProcessList list;
        list.resize(3);
        const PNetworkProcessInput fromA = {0, 0}, fromB = {1, 0};
        list.setProcess(0, "A", 0, nullptr, 1, nullptr);
        list.setProcess(1, "B", 1, &fromA, 1, nullptr);
        list.setProcess(2, "C", 1, &fromB, 1, nullptr);
        list.allocateBuffers(false);
        list.getOutputBuffer(2, 0);     // 0: the buffer of the process planned third

    When the allocator cannot grow, the output keeps buffer -1 and the
    planning still answers true; the caller checks the buffers.

===============================================================================
*/
constexpr uint32_t NETWORK_PROCESS_MAX_CONNECTIONS = 32;
constexpr uint32_t NETWORK_OUTPUT_NEVER_RELEASED = 0xFFFFFFFFu;

// An input as the caller names it: the record index of the source and its output.
struct PNetworkProcessInput {
    uint32_t process;
    uint32_t output;
};

enum PNetworkOutputState : uint32_t {
    NETWORK_OUTPUT_UNPLANNED = 0,
    NETWORK_OUTPUT_HOLDS_BUFFER = 1,
    NETWORK_OUTPUT_RELEASED = 2
};

struct PNetworkProcess {
    struct Input {
        PNetworkProcess* source;
        uint32_t output;
    };
    struct Output {
        uint32_t size;
        uint32_t state;
        int32_t buffer;
    };

    char name[256];
    uint32_t inputCount;
    Input inputs[NETWORK_PROCESS_MAX_CONNECTIONS];
    uint32_t outputCount;
    Output outputs[NETWORK_PROCESS_MAX_CONNECTIONS];
    uint32_t readerCount;
    PNetworkProcess* readers[NETWORK_PROCESS_MAX_CONNECTIONS];
    int32_t order;

    void reset();
    void allocateOutputBuffers(PNetworkOptimizeBufferAllocator* allocator);
    void releaseInputBuffers(PNetworkOptimizeBufferAllocator* allocator);
};

class PNetworkProcessList {
public:
    PNetworkProcessList() = default;
    ~PNetworkProcessList();
    PNetworkProcessList(const PNetworkProcessList&) = delete;
    PNetworkProcessList& operator=(const PNetworkProcessList&) = delete;

    bool resize(uint32_t count); // fresh records; false without memory (the list is empty then)
    // Nothing for an index out of range; inputs and outputs beyond 32, and readers beyond 32, are dropped.
    // Output sizes null: 1 each.
    void setProcess(uint32_t index, const char* name, uint32_t inputCount, const PNetworkProcessInput* inputs,
                    uint32_t outputCount, const uint32_t* outputSizes);
    bool allocateBuffers(bool releaseFirst);

    // Queries by planned order; -1 (or 0 for the count) when there is no such process, input or output.
    int32_t findProcess(int32_t order) const;
    int32_t getOutputBuffer(int32_t order, uint32_t output) const;
    int32_t getInputBuffer(int32_t order, uint32_t input) const;
    uint32_t getInputCount(int32_t order) const;
    uint32_t getCount() const { return count; }
    const PNetworkProcess* getProcess(uint32_t index) const {
        return index < count ? &records[index] : nullptr;
    }

private:
    PNetworkProcess* records = nullptr;
    uint32_t count = 0;
};

/*
===============================================================================

    PNetworkOptimizeBufferAllocator

    The buffers of one planning: per buffer whether it is in use and the
    largest size ever asked of it (0: never used). allocate answers the
    chosen index (see PNetworkProcessList), or -1 when the table cannot
    grow; it grows to max(capacity + 16, 2 x capacity) entries.

    PBufferAcceptance is the policy asked about each used buffer.

===============================================================================
*/
class PNetworkOptimizeBufferAllocator {
public:
    class PBufferAcceptance {
    public:
        virtual bool accept(uint32_t buffer, const PNetworkOptimizeBufferAllocator* allocator) const = 0;
        virtual ~PBufferAcceptance() = default;
    };

    PNetworkOptimizeBufferAllocator() = default;
    virtual ~PNetworkOptimizeBufferAllocator();
    PNetworkOptimizeBufferAllocator(const PNetworkOptimizeBufferAllocator&) = delete;
    PNetworkOptimizeBufferAllocator& operator=(const PNetworkOptimizeBufferAllocator&) = delete;

    int32_t allocate(uint32_t size, const PBufferAcceptance* policy);
    void release(int32_t buffer);
    uint32_t getCapacity() const { return capacity; }

private:
    struct Entry {
        uint8_t inUse;
        uint32_t size;
    };
    int32_t choose(uint32_t size, const PBufferAcceptance* policy) const;
    bool grow();

    Entry* entries = nullptr;
    uint32_t capacity = 0;
};

} // namespace VRDX

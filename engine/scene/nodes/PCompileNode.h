#pragma once

#include <cstdint>

#include "engine/core/threads/PFreelistAllocatedThreadPoolJob.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PVisibleTraversal.h"

namespace VRDX {

class PFreelist;
class PThreadPoolQueued;

/*
===============================================================================

    PCompileNode

    Hands its whole subtree to a worker during a visible traversal. The
    subtree is flattened once into a node table (rebuilt when anything
    below the node changes, before its next visit): entry 0 is the compile
    node, the others follow the level walk from its first child (a whole
    sibling chain, then each member's children), so a parent always comes
    before its children; each entry names its parent's entry and the entry
    of its nearest renderable ancestor below the compile node (0 for none),
    and the renderable entries are listed in ascending order.

    A visit (visitVisible, main thread) takes an output array of (N + 1)
    word pairs from the traversal's own pages, submits a job to the
    engine's queued pool, lists a deferred record with the traversal, sets
    stopTraversal so that the walk does not descend itself, and returns
    the argument. The job (runJob, a worker) brings every world matrix of
    the subtree up to date for the traversal (a node already stamped with
    its id keeps its matrix), asks every renderable node's visitDeferred
    whether to keep it and writes the kept nodes to the output array, each
    linked to its nearest kept renderable ancestor: the descendants of a
    dropped node attach to the nearest kept node above it. The traversal's
    flushDeferred finishes every job and replays the kept nodes' renderVisible
    in order, each with its linked node's result as argument.

    Jobs collect in two batches of 32 compile nodes: the 33rd node of a
    frame finishes the older batch, kicks the pool with the full one and
    starts the other. Only one kicked list is in flight on the pool at a
    time (animation and drawing share it). finishJobs leaves no job
    outstanding; the main thread calls it before every replay, before it
    visits a compile node a second time in a frame and before it changes
    a node table.

    The node acts as a plain node (returns the argument, the walk handles
    its subtree) without a pool, without children, for traversals that do
    not honour stopTraversal, for a subtree of more than MAX_NODES nodes
    (their indices are 16 bits wide; compile refuses it with a message)
    or one whose table would not fit a worker's scratch memory, and for a
    visit whose output array, deferred record or job cannot be had: that
    visit lists no record and, when the flag was set by an earlier job,
    clears stopTraversal again. Once a job was submitted the flag stays set,
    and a save writes it.

    Jobs never allocate: the output array comes from the traversal's pages
    on the main thread, and each worker maps table entries to output pairs
    in its private scratch (one u32 per entry).

    Scene files: COMPILENODE, under NODE, with no attributes of its own.

===============================================================================
*/
class PCompileNode : public PNode {
public:
    static constexpr uint32_t MAX_NODES = 65535;
    static constexpr uint32_t BATCH_SIZE = 32;

    class PCompileNodeThreadPoolJob : public PFreelistAllocatedThreadPoolJob {
    public:
        explicit PCompileNodeThreadPoolJob(PCompileNode* node) : node(node) {}
        void execute(void* scratch, uint32_t scratchBytes) override;

        PCompileNode* node;
    };

    PCompileNode(PDatabase* database, const char* id) : PNode(database, id) {}
    ~PCompileNode() override; // finishes its job first

    PElementType* getType() const override { return &staticType; }
    PResult loadNodeEnd(PParser* parser) override; // compiles the loaded subtree
    PResult fixup() override;                      // compiles again once the database is complete

    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    void childAdded(PNode* parent, PNode* child) override;
    void childRemoved(PNode* parent, PNode* child) override;

    // Rebuilds the node table. PE_OUT_OF_RANGE for more than MAX_NODES nodes and PE_OUT_OF_MEMORY: the node
    // then has no table and is drawn as a plain node.
    PResult compile();
    PResult submitJob(); // PE_NOT_INITIALIZED without a pool, PE_OUT_OF_MEMORY, PE_RESOURCE_UNAVAILABLE
    void runJob(void* scratch, uint32_t scratchBytes);

    // The table, for inspection: null when there is none (refused, or not rebuilt since a change).
    uint32_t getNodeCount() const;
    uint32_t getRenderableCount() const;
    PNode* getEntryNode(uint32_t index) const;
    uint32_t getEntryParent(uint32_t index) const;
    uint32_t getEntryRenderableAncestor(uint32_t index) const;
    uint32_t getRenderableEntry(uint32_t index) const;
    bool hasJob() const { return job != nullptr; }

    // Engine start-up and shut-down steps, and the main thread's waits.
    static PResult initialiseJobs(); // takes the engine's queued pool; none: compile nodes are plain
    static PResult useJobPool(PThreadPoolQueued* pool); // the same with a given pool (null: none)
    static PResult terminateJobs(); // finishes the jobs, forgets the pool, frees the job list
    static PResult finishJobs();    // afterwards no compile job is outstanding
    static PThreadPoolQueued* getPool();

    static PElementType staticType; // "COMPILENODE"

private:
    struct Entry {
        PNode* node;
        uint16_t parent;
        uint16_t renderableAncestor;
    };
    struct Table {
        uint32_t nodeCount;
        uint32_t renderableCount;
        uintptr_t argument;
        uintptr_t* output;
        PVisibleTraversal* traversal;

        Entry* entries() { return (Entry*)(this + 1); }
        uint32_t* renderables() { return (uint32_t*)(entries() + nodeCount); }
    };
    struct Batch {
        PCompileNode* nodes[BATCH_SIZE];
        uint32_t count;
        bool submitted;
    };
    // The engine-wide state of compile jobs: main thread only.
    struct Jobs {
        PThreadPoolQueued* pool = nullptr;
        PFreelist* freelist = nullptr;
        Batch batches[2] = {};
        uint32_t current = 0;
    };

    static void finishBatch(Batch& batch);
    void releaseJob();
    void freeTable();
    bool canRunJob(const PVisibleTraversal* traversal) const;

    PDeferredVisit deferred = {nullptr, nullptr, 0, 0};
    PCompileNodeThreadPoolJob* job = nullptr;
    Table* table = nullptr;
    uint8_t stale = 0;        // the subtree changed: compile before the next visit
    uint8_t stopSetByJob = 0; // stopTraversal was clear before a job set it

    static Jobs jobs;
};

} // namespace VRDX

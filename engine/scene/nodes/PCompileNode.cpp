/*
 * Flattens a subtree into a table and has pool workers update and filter its nodes for a visible
 * traversal. compile builds the table; visitVisible fills in the visit's argument, output and
 * traversal, and submits a job; runJob later reads them on a worker and writes the kept nodes. The
 * table therefore has to outlive its job, so code that frees or refills it calls finishJobs first.
 * Jobs wait in two static batches shared by every compile node, which makes finishJobs finish
 * other nodes' jobs too.
 */
#include "engine/scene/nodes/PCompileNode.h"

#include <algorithm>
#include <functional>
#include <new>

#include "engine/core/base/PPrint.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/scene/nodes/PTraversal.h"

namespace VRDX {

PElementType PCompileNode::staticType("COMPILENODE", &PObject::createFunction<PCompileNode>,
                                      &PNode::staticType, nullptr, 0);

PCompileNode::Jobs PCompileNode::jobs;

/*
===============================================================================

    PNodeListTraversal

    A visitor that appends every node it visits to a caller's array of a
    given capacity, and stops the walk when the array is full.

===============================================================================
*/
class PNodeListTraversal : public PTraversal {
public:
    PNodeListTraversal(PNode** nodes, uint32_t capacity) : nodes(nodes), capacity(capacity) {}

    PVisitResult visit(PNode* node, uintptr_t) override {
        // compile passes a capacity equal to its own count, so this only guards the array if the
        // walk meets more nodes than were counted.
        if (count == capacity) {
            return VISIT_STOP;
        }
        nodes[count++] = node;
        return VISIT_CONTINUE;
    }

    PNode** nodes;
    uint32_t capacity;
    uint32_t count = 0;
};

void PCompileNode::PCompileNodeThreadPoolJob::execute(void* scratch, uint32_t scratchBytes) {
    node->runJob(scratch, scratchBytes);
}

PCompileNode::~PCompileNode() {
    // A batch still holds a pointer to this node and the job reads its table, so both must be done
    // with before the memory goes.
    if (job != nullptr) {
        (void)finishJobs();
    }
    freeTable();
}

void PCompileNode::freeTable() {
    PMemory::free(table);
    table = nullptr;
}

PResult PCompileNode::loadNodeEnd(PParser* parser) {
    // The result of compile is dropped: a subtree without a table still loads and is walked as a
    // plain node.
    const PResult result = PNode::loadNodeEnd(parser);
    if (result == PE_NO_ERROR) {
        (void)compile();
    }
    return result;
}

PResult PCompileNode::fixup() {
    const PResult result = PNode::fixup();
    (void)compile();
    return result;
}

// A change anywhere below drops the table at once (it names the nodes) and rebuilds it before the next
// visit, so that taking a large subtree apart node by node does not rebuild it once per node.
void PCompileNode::childAdded(PNode*, PNode*) {
    // A worker may still be reading the table that is freed next.
    if (job != nullptr) {
        (void)finishJobs();
    }
    freeTable();
    stale = 1;
}

void PCompileNode::childRemoved(PNode* parent, PNode* child) {
    childAdded(parent, child);
}

namespace {

struct NodeSlot {
    PNode* node;
    uint32_t index;
};

bool slotBefore(const NodeSlot& a, const NodeSlot& b) {
    // std::less gives a total order even for pointers to unrelated objects, which the plain
    // operator does not promise.
    return std::less<PNode*>()(a.node, b.node);
}

} // namespace

PResult PCompileNode::compile() {
    if (job != nullptr) {
        (void)finishJobs();
    }
    freeTable();
    // Cleared whatever the outcome, so a refused subtree is not compiled again on every visit,
    // only after another change or an explicit call.
    stale = 0;

    uint32_t count = 0;
    // Counting ends at MAX_NODES + 1, enough to know that the subtree is too large. The count
    // includes this node, so the highest index in a full table is 65534 and fits 16 bits.
    for (PNode* node = this; node != nullptr && count <= MAX_NODES; node = node->getNextInPreOrder(this)) {
        count++;
    }
    if (count > MAX_NODES) {
        printf("PCompileNode::compile : %s has more than %u nodes in its subtree; it is walked as a plain "
               "node\n",
               getID(), MAX_NODES);
        return PE_OUT_OF_RANGE;
    }

    // The nodes in level order, then the same nodes sorted by address to find each parent's entry.
    PNode** nodes = (PNode**)PMemory::allocate(sizeof(PNode*) * (size_t)count);
    NodeSlot* sorted = (NodeSlot*)PMemory::allocate(sizeof(NodeSlot) * (size_t)count);
    PResult result = nodes != nullptr && sorted != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
    if (result == PE_NO_ERROR) {
        PNodeListTraversal collector(nodes, count);
        // Visited by hand to take entry 0, as the level walk starts at the first child.
        collector.visit(this, 0);
        const uintptr_t argument = updateWorldMatrixCached(collector.getId(), 0, 0);
        if (getFirstChild() != nullptr) {
            (void)collector.traverseLevels(getFirstChild(), argument);
        }
        if (collector.count != count) {
            result = PE_OUT_OF_MEMORY; // a walk stack that could not grow
        }
    }
    uint32_t renderableCount = 0;
    if (result == PE_NO_ERROR) {
        for (uint32_t i = 0; i < count; i++) {
            sorted[i] = {nodes[i], i};
            // The compile node is left out even if it is renderable, because index 0 means no
            // ancestor.
            renderableCount += i != 0 && nodes[i]->isRenderable() ? 1 : 0;
        }
        std::sort(sorted, sorted + count, slotBefore);
        // One block holds the header, the entries and then the renderable list, so a single free
        // releases everything. With 64-bit pointers, 4 nodes of which 3 are renderable take 32 +
        // 64 + 12 = 108 bytes.
        const size_t bytes =
            sizeof(Table) + sizeof(Entry) * (size_t)count + sizeof(uint32_t) * renderableCount;
        table = (Table*)PMemory::allocate(bytes);
        result = table != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
    }
    if (result == PE_NO_ERROR) {
        // Must be set before renderables() is called, which uses nodeCount to find where the
        // entries end.
        table->nodeCount = count;
        table->renderableCount = renderableCount;
        table->argument = 0;
        table->output = nullptr;
        table->traversal = nullptr;
        Entry* entries = table->entries();
        uint32_t* renderables = table->renderables();
        entries[0] = {this, 0, 0};
        uint32_t listed = 0;
        for (uint32_t i = 1; i < count; i++) {
            // Only the address takes part in the comparison, so the index in the key is a filler.
            const NodeSlot key = {nodes[i]->getParent(), 0};
            const NodeSlot* found = std::lower_bound(sorted, sorted + count, key, slotBefore);
            const uint32_t parent = found->index; // every parent below the compile node is listed
            // The parent's entry is already complete because parents come first. If entry 1 is
            // renderable, 2 is a plain child of 1 and 3 a child of 2, then 3 takes over ancestor 1
            // from entry 2.
            const uint32_t ancestor = parent != 0 && entries[parent].node->isRenderable()
                                          ? parent
                                          : entries[parent].renderableAncestor;
            entries[i] = {nodes[i], (uint16_t)parent, (uint16_t)ancestor};
            if (nodes[i]->isRenderable()) {
                renderables[listed++] = i;
            }
        }
    }
    // Reached on failure as well, so the two work arrays are released on either path.
    PMemory::free(nodes);
    PMemory::free(sorted);
    return result;
}

uint32_t PCompileNode::getNodeCount() const {
    return table != nullptr ? table->nodeCount : 0;
}

uint32_t PCompileNode::getRenderableCount() const {
    return table != nullptr ? table->renderableCount : 0;
}

PNode* PCompileNode::getEntryNode(uint32_t index) const {
    return table != nullptr && index < table->nodeCount ? table->entries()[index].node : nullptr;
}

uint32_t PCompileNode::getEntryParent(uint32_t index) const {
    return table != nullptr && index < table->nodeCount ? table->entries()[index].parent : 0;
}

uint32_t PCompileNode::getEntryRenderableAncestor(uint32_t index) const {
    return table != nullptr && index < table->nodeCount ? table->entries()[index].renderableAncestor : 0;
}

uint32_t PCompileNode::getRenderableEntry(uint32_t index) const {
    return table != nullptr && index < table->renderableCount ? table->renderables()[index] : 0;
}

// Jobs.

PThreadPoolQueued* PCompileNode::getPool() {
    return jobs.pool;
}

PResult PCompileNode::initialiseJobs() {
    return useJobPool(PThreadPool::getQueuedPool());
}

// The old pool's jobs are finished before anything is replaced.
PResult PCompileNode::useJobPool(PThreadPoolQueued* pool) {
    (void)terminateJobs();
    if (pool == nullptr) {
        return PE_NO_ERROR;
    }
    jobs.freelist = PMemory::create<PFreelist>((uint32_t)sizeof(PCompileNodeThreadPoolJob), 128u,
                                               "compileNodeThreadPoolJobs");
    if (jobs.freelist == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    jobs.batches[0] = {};
    jobs.batches[1] = {};
    jobs.current = 0;
    // Set last: a pool that is present implies a freelist, and a failure above leaves compile
    // nodes plain.
    jobs.pool = pool;
    return PE_NO_ERROR;
}

PResult PCompileNode::terminateJobs() {
    (void)finishJobs();
    // Cleared only after the wait, since finishJobs does nothing without a pool. The freelist goes
    // last because the jobs live in its blocks.
    jobs.pool = nullptr;
    PMemory::destroy(jobs.freelist);
    jobs.freelist = nullptr;
    return PE_NO_ERROR;
}

void PCompileNode::releaseJob() {
    // The job was built by placement new in a freelist block, so its destructor has to be called
    // by hand before the block is returned.
    job->~PCompileNodeThreadPoolJob();
    jobs.freelist->free(job);
    job = nullptr;
}

void PCompileNode::finishBatch(Batch& batch) {
    // A batch that was never kicked is left alone, so callers must kick it and set submitted
    // first.
    if (!batch.submitted) {
        return;
    }
    for (uint32_t i = 0; i < batch.count; i++) {
        PCompileNode* node = batch.nodes[i];
        if (node->job != nullptr) {
            jobs.pool->wait(node->job);
            node->releaseJob();
        }
    }
    batch.count = 0;
    batch.submitted = false;
}

PResult PCompileNode::finishJobs() {
    if (jobs.pool == nullptr) {
        return PE_NO_ERROR;
    }
    // The older batch goes first, so the current one is kicked only when no earlier list is in
    // flight.
    finishBatch(jobs.batches[1 - jobs.current]);
    Batch& current = jobs.batches[jobs.current];
    if (current.count != 0) {
        jobs.pool->kick();
        // Without this, finishBatch would return at once and leave the jobs outstanding.
        current.submitted = true;
        finishBatch(current);
    }
    return PE_NO_ERROR;
}

// A full current batch is kicked once the older one is finished, so that only one kicked list is in
// flight; the other batch then collects. A job the pool refuses is taken back.
PResult PCompileNode::submitJob() {
    if (jobs.pool == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    void* block = jobs.freelist->allocate();
    if (block == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // Replaces the pointer without looking at it, so any earlier job must be finished by now;
    // visitVisible sees to that.
    job = new (block) PCompileNodeThreadPoolJob(this);
    Batch* batch = &jobs.batches[jobs.current];
    if (batch->count == BATCH_SIZE) {
        finishBatch(jobs.batches[1 - jobs.current]);
        jobs.pool->kick();
        batch->submitted = true;
        // The batch switched to is empty, as finishBatch has just reset it or it was never filled.
        jobs.current = 1 - jobs.current;
        batch = &jobs.batches[jobs.current];
    }
    batch->nodes[batch->count++] = this;
    const PResult result = jobs.pool->submit(job);
    if (result != PE_NO_ERROR) {
        // This node was the last one added, so lowering the count removes exactly its entry.
        batch->count--;
        releaseJob();
    }
    return result;
}

bool PCompileNode::canRunJob(const PVisibleTraversal* traversal) const {
    // Each entry needs 4 bytes of scratch, so 1000 nodes need 4000. The product is taken in 64
    // bits so that it cannot wrap.
    return jobs.pool != nullptr && getFirstChild() != nullptr && traversal->honoursStopTraversal() &&
           table != nullptr && (uint64_t)table->nodeCount * sizeof(uint32_t) <= jobs.pool->scratchBytes;
}

uintptr_t PCompileNode::visitVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    // Without a pool the table would not be used, so the rebuild waits until there is one.
    if (stale != 0 && jobs.pool != nullptr) {
        (void)compile();
    }
    // An earlier visit's job reads the argument, output and traversal that are about to be
    // replaced.
    if (job != nullptr) {
        (void)finishJobs();
    }
    if (!traversal->honoursStopTraversal()) {
        return argument;
    }
    uintptr_t* output = nullptr;
    PDeferredVisit* record = nullptr;
    if (canRunJob(traversal)) {
        output = (uintptr_t*)traversal->getPageAllocator().allocate(sizeof(uintptr_t) * 2 *
                                                                    ((size_t)table->nodeCount + 1));
    }
    if (output != nullptr) {
        record = &deferred;
        // A non-null output marks the built-in record as taken, so a further visit gets one from
        // the heap, flagged so that it can be told apart.
        if (deferred.output != nullptr) {
            record = (PDeferredVisit*)PMemory::allocate(sizeof(PDeferredVisit));
            if (record != nullptr) {
                record->heap = 1;
            }
        }
    }
    if (record != nullptr) {
        // Filled in before submitJob, because the worker reads these fields from the table and not
        // from the record.
        table->argument = argument;
        table->output = output;
        table->traversal = traversal;
        if (submitJob() != PE_NO_ERROR) {
            if (record->heap != 0) {
                PMemory::free(record);
            }
            record = nullptr;
        }
    }
    if (record == nullptr) {
        // The walk handles the subtree this time.
        if (stopSetByJob != 0) {
            setStopTraversal(0);
            stopSetByJob = 0;
        }
        return argument;
    }
    // Written only once the job is accepted, so a refused one leaves the built-in record free for
    // the next visit.
    record->output = output;
    record->argument = 0;
    traversal->addDeferred(record);
    if (getStopTraversal() == 0) {
        setStopTraversal(1);
        stopSetByJob = 1;
    }
    return argument;
}

// On a worker: world matrices of the subtree (parents first), then the renderable nodes' decisions.
// scratch maps each renderable entry to the output pair of its nearest kept renderable (0: none).
void PCompileNode::runJob(void* scratch, uint32_t scratchBytes) {
    Table* work = table;
    if (work == nullptr) {
        return;
    }
    uintptr_t* output = work->output;
    // Pair 0 stands for the compile node and carries the visit's argument; kept nodes with no kept
    // renderable above them link to it.
    output[0] = 0;
    output[1] = work->argument;
    if ((uint64_t)work->nodeCount * sizeof(uint32_t) > scratchBytes) {
        // A zero node word ends the list, so this leaves it empty.
        output[2] = 0;
        return;
    }
    uint32_t* outputIndex = (uint32_t*)scratch;
    outputIndex[0] = 0;
    PVisibleTraversal* traversal = work->traversal;
    const uint32_t id = traversal->getId();
    const Entry* entries = work->entries();
    // All matrices are done before any node is judged. Table order puts a parent's refresh ahead
    // of its children's.
    for (uint32_t i = 1; i < work->nodeCount; i++) {
        PNode* node = entries[i].node;
        if (node->getFrameStamp() != id) {
            node->setFrameStamp(id);
            node->setInView(false);
            node->refreshWorldMatrix();
        }
    }
    const uint32_t* renderables = work->renderables();
    uint32_t k = 1;
    for (uint32_t n = 0; n < work->renderableCount; n++) {
        const uint32_t r = renderables[n];
        PNode* node = entries[r].node;
        // Already written, because an ancestor has a lower index and the list ascends. Say A, B
        // and C are nested renderables and B is dropped: A gets pair 1 with link 0, B passes on 1,
        // and C gets pair 2 with link 1.
        const uint32_t above = outputIndex[entries[r].renderableAncestor];
        if (node->visitDeferred(traversal)) {
            outputIndex[r] = k;
            output[2 * k] = (uintptr_t)node;
            output[2 * k + 1] = above;
            k++;
        } else {
            outputIndex[r] = above;
        }
    }
    // There is always room: at most nodeCount - 1 nodes are kept, and with pair 0 and this end
    // mark that makes the nodeCount + 1 pairs allocated.
    output[2 * k] = 0;
}

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/animation/PAnimationArrays.h"
#include "engine/animation/PAnimationSlot.h"
#include "engine/core/database/PObject.h"
#include "engine/core/threads/PFreelistAllocatedThreadPoolJob.h"

namespace VRDX {

class PAnimationDataSource;
class PAnimationSet;
class PAnimationTargetBlenderController;
class PFreelist;
class PNode;
class PThreadPoolQueued;
class PTimeController;
struct PAnimationEvent;

// What a target name of the set is bound to: an object (null while unbound) and, for names of the form
// "#id#n", the number n.
struct PAnimationBinding {
    PObject* object;
    uint32_t subIndex;
};

// One data source of a compiled network: its input and output buffers and its state.
struct PAnimationNodeRecord {
    PAnimationDataSource* source;
    uint32_t inputCount; // at most 32
    uint32_t inputs[32];
    uint32_t output;
    uint32_t stateOffset; // bytes into the instance's state memory
};

// The job block: a header, then one record per node record in reverse (job k describes node N-1-k).
struct PAnimationJobHeader {
    uint32_t marker; // 0xFFFFFFFF
    void* stateMemory;
    uint32_t stateSize;
    uint32_t reserved;
    uint32_t slotBufferBytes; // S x 32
    uint32_t slotCount;       // S
    uint32_t bufferCount;     // B
    const PAnimationSlot* slotTable;
    uint32_t recordCount; // N
};

struct PAnimationJobRecord {
    uint32_t reserved[3];
    uint32_t inputCount;
    uint32_t inputs[32];
    uint32_t output;
    void* prepared;
    uint32_t preparedSize;
    uint32_t stateOffset;
};

/*
===============================================================================

    PAnimationNetworkInstance

    The running copy of an animation network: it links the network's root
    (a target blender, attribute "target"), binds every target name of the
    root's set to an object, compiles the network into node records with
    buffer indices (PNetworkProcessList), owns each data source's
    per-instance state, and evaluates the network once per frame: as one
    job on the engine's queued worker pool, or at once on the updating
    thread when the engine has no workers.

    Compile (also run by the fix-up and setNetwork):
        a root with a set and a linked data source; a network that comes
            back to a node it is evaluating (a cycle) is refused with
            PE_INVALID_VALUE and the instance stays inert
        the nodes below the root (dependents before dependencies), planned
            into buffers; record N-1-k is the k-th to run, and the last to
            run (the root's data source) writes buffer 0
        a node of more than 32 data-source inputs, a node read by more
            than 32 nodes, or nodes shared so often that the network has
            more than 65,536 paths: PE_UNSUPPORTED
        state offsets (each rounded to 16), one block aligned to 128
        the bindings, when the set changed (findTargets)
        the job block

    Per frame (PDatabase::updateAnimation, batches of at most 32):
        beginUpdate     PE_INSUFFICIENT_DATA when S x B slot entries do not
                        fit the shared slot memory (or, with a pool, the
                        worker scratch memory); PE_OUT_OF_MEMORY when no
                        job can be had. With a pool: the prepares run from
                        the last record to the first and the job is
                        queued; without: the prepares run from the first to
                        the last, then the kernels and the root's
                        applyToTargets, on this thread.
        endUpdate       waits for this frame's job
    Nothing may read or write the bound targets between beginUpdate and
    endUpdate. An instance without slots, or whose root has no data
    source, does nothing and queues no job.

    Target names of the form "#id" or "#id#n" name an object of the
    instance's own database by id; a rename table (ANIMCLONERENAME) maps
    the ids of a saved name to the ids those objects had when it was
    saved, after a clone gave them new ones. The base binds every name
    through findTarget and prints each failure; the base findTarget binds
    nothing (PE_UNSUPPORTED).

    Scene files: "ANIMATIONNETWORKINSTANCE" with the link attribute
    target, the object part, then an optional "ANIMCLONERENAME" element
    (stringBufferSize, renameCount, and stringBufferSize bytes of NUL-ended
    "from", "to" texts).

===============================================================================
*/
class PAnimationNetworkInstance : public PObject {
public:
    PAnimationNetworkInstance(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PAnimationNetworkInstance() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    PResult fixup() override;

    virtual PResult findTargets(const char* const* names, PAnimationBinding* bindings, uint32_t count);
    virtual PResult findTarget(const char* name, PAnimationBinding* binding);
    // Called by event controllers, on the updating thread, for every event fired.
    virtual void onAnimationEvent(const PAnimationEvent* event, float fromTime, float toTime);

    // Links the root (through the default link handler unless one is given) and compiles.
    PResult setRoot(PAnimationTargetBlenderController* root, PLinkHandler* handler = nullptr);
    PAnimationTargetBlenderController* getRoot() const { return root; }
    PResult compile();
    PResult beginUpdate();
    PResult endUpdate();
    // Lays the slot buffers into the memory (bytes of it), runs the kernels and the root's apply step.
    void evaluate(void* memory, uint32_t bytes);

    uint32_t getSlotBufferSize() const { return slotEntriesNeeded; } // in 32-byte entries
    uint32_t getNodeRecordCount() const { return recordCount; }
    const PAnimationNodeRecord* getNodeRecord(uint32_t index) const {
        return index < recordCount ? &records[index] : nullptr;
    }
    uint32_t getBufferCount() const { return buffers.getCount(); }
    PAnimationSlotValue* const* getBuffers() const { return buffers.getData(); }
    uint32_t getBindingCount() const { return bindings.getCount(); }
    const PAnimationBinding* getBinding(uint32_t index) const {
        return index < bindings.getCount() ? &bindings[index] : nullptr;
    }
    uint32_t getTimeControllerCount() const { return timeControllers.getCount(); }
    PTimeController* getTimeController(uint32_t index) const {
        return index < timeControllers.getCount() ? timeControllers[index] : nullptr;
    }
    const PAnimationJobHeader* getJobHeader() const { return jobBlock; }
    const PAnimationJobRecord* getJobRecord(uint32_t index) const;
    bool hasPendingJob() const { return pendingJob != nullptr; }

    // The rename table: the "to" text of the pair whose "from" text is the id, else null.
    const char* findRename(const char* id) const;
    uint32_t getRenameCount() const { return renameCount; }
    // Reads a table of count pairs from bytes (NUL-ended texts, all inside the bytes): PE_CORRUPT_DATA when
    // a text has no terminator or the pairs are not exactly count; PE_OUT_OF_MEMORY.
    PResult setRenameTable(const char* bytes, uint32_t size, uint32_t count);

    // The id rule of "#id" and "#id#n" names: the object of the instance's database and the number.
    // PE_NOT_FOUND when no such object; PE_INVALID_VALUE for a name not starting with '#'.
    PResult bindById(const char* name, PAnimationBinding* binding) const;

    // Engine start-up and shut-down: the worker pool (null: evaluate inline) and the job freelist.
    static PResult initialize(PThreadPoolQueued* pool);
    static PResult initializeJobs(); // with the engine's queued pool
    static PResult terminate();
    static PThreadPoolQueued* getPool();
    // The shared slot memory (entries of 32 bytes, 16-byte aligned memory).
    static void setSlotBufferMemory(void* memory, uint32_t entryCount);
    static void resetSlotBufferMemory();
    static uint32_t getSlotBufferCapacity();

    static PElementType staticType; // "ANIMATIONNETWORKINSTANCE"
    static PElementType renameType; // "ANIMCLONERENAME"
    static int32_t attributeTarget;
    static int32_t attributeStringBufferSize;
    static int32_t attributeRenameCount;

    // The job a worker runs: the instance's evaluation with the worker's scratch memory.
    class PANIThreadPoolJob : public PFreelistAllocatedThreadPoolJob {
    public:
        explicit PANIThreadPoolJob(PAnimationNetworkInstance* instance) : instance(instance) {}
        void execute(void* scratch, uint32_t scratchBytes) override;

        PAnimationNetworkInstance* instance;
    };

protected:
    // Clears the bound set, so that the next compile binds every name again.
    void forgetBindings() { boundSet = nullptr; }
    PResult copyRenameTable(PAnimationNetworkInstance* clone) const;

private:
    PResult compileRecords(PAnimationDataSource* first);
    PResult planBuffers();
    PResult allocateState();
    PResult bindTargets(PAnimationSet* set);
    PResult buildJobBlock(uint32_t slotCount);
    void freeCompiled();
    void runKernels(uint32_t slotCount);
    PResult saveRenames(PParser* writer) const;
    PAnimationSet* getRootSet() const;

    PSmallArray<PTimeController*> timeControllers;
    uint32_t recordCount = 0;
    PAnimationNodeRecord* records = nullptr;
    PSmallArray<PAnimationBinding> bindings;
    PAnimationSet* boundSet = nullptr;
    uint32_t boundStamp = 0;    // the set's table the bindings were made for
    uint32_t compiledStamp = 0; // and the one the records were compiled for
    PAnimationTargetBlenderController* root = nullptr;
    char* renameBytes = nullptr; // owned: renameCount pairs of NUL-ended texts
    uint32_t renameSize = 0;
    uint32_t renameCount = 0;
    uint32_t slotEntriesNeeded = 0;
    uint8_t* stateMemory = nullptr;
    uint32_t stateSize = 0;
    PSmallArray<PAnimationSlotValue*> buffers;
    PAnimationJobHeader* jobBlock = nullptr;
    PANIThreadPoolJob* pendingJob = nullptr;
};

/*
===============================================================================

    PAnimationNetworkInstanceSimpleHierarchy

    Binds plain target names to the nodes below a target root (attribute
    rootOfTarget) by nickname: the text up to a first '#' is compared with
    the nicknames in a depth-first pre-order walk from the target root,
    and the first node found wins. Names starting with '#' go by the id
    rule. Unbound names stay null without a message.

    setNetwork (root, target root): a new target root makes the next
    compile bind every name again; links both, then compiles.

    Scene files: "ANIMATIONNETWORKINSTANCESIMPLEHIERARCHY" (under
    "ANIMATIONNETWORKINSTANCE"): rootOfTarget, then the instance.

===============================================================================
*/
class PAnimationNetworkInstanceSimpleHierarchy : public PAnimationNetworkInstance {
public:
    PAnimationNetworkInstanceSimpleHierarchy(PDatabase* database, const char* id)
        : PAnimationNetworkInstance(database, id) {}
    ~PAnimationNetworkInstanceSimpleHierarchy() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    PResult findTargets(const char* const* names, PAnimationBinding* bindings, uint32_t count) override;
    PResult findTarget(const char* name, PAnimationBinding* binding) override; // PE_NOT_FOUND

    PResult setNetwork(PAnimationTargetBlenderController* root, PNode* targetRoot);
    PNode* getTargetRoot() const { return targetRoot; }

    static PElementType staticType; // "ANIMATIONNETWORKINSTANCESIMPLEHIERARCHY"
    static int32_t attributeRootOfTarget;

private:
    PNode* findByNickname(const char* name, uint32_t length) const;

    PNode* targetRoot = nullptr;
};

/*
===============================================================================

    PAnimationNetworkInstanceMorphTarget

    Every target name is a whole object id of the instance's database (no
    '#' forms, no rename table); for the morph-weight root
    (PAnimationTargetBlenderMorphTarget).

    Scene files: "ANIMATIONNETWORKINSTANCEMORPHTARGET" (under
    "ANIMATIONNETWORKINSTANCE").

===============================================================================
*/
class PAnimationNetworkInstanceMorphTarget : public PAnimationNetworkInstance {
public:
    PAnimationNetworkInstanceMorphTarget(PDatabase* database, const char* id)
        : PAnimationNetworkInstance(database, id) {}

    PElementType* getType() const override { return &staticType; }
    PResult findTarget(const char* name, PAnimationBinding* binding) override; // PE_NOT_FOUND

    PResult setNetwork(PAnimationTargetBlenderController* root);

    static PElementType staticType; // "ANIMATIONNETWORKINSTANCEMORPHTARGET"
};

} // namespace VRDX

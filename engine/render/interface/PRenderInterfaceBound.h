#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"

namespace VRDX {

class PRenderInterface;
struct PRenderBinding;

// One render interface's copy of a bound object: the interface's binding, its serial, and what changed
// since the binding was last brought up to date. An empty record has serial 0 and no binding.
struct PBoundRecord {
    PBoundRecord* next;
    PRenderBinding* data;
    uint32_t serial;
    uint32_t dirty;
};

/*
===============================================================================

    PRenderInterfaceBound

    The base of every engine object that a render interface keeps a copy
    of (textures, data blocks, index sources, render instances). Each
    render interface that holds data of the object has one record here;
    the first record lives inside the object, further ones are heap blocks
    behind it.

    getBoundData (render interface) is how drawing code gets the copy: the
    first use makes it (createBoundData, only when automaticBind is set),
    a record marked dirty is brought up to date (updateBoundData) before it
    is answered. markBoundDataDirty flags every record after a change of
    the local contents (DIRTY_LOCAL) or of their size (DIRTY_SIZE); the
    upper bits are set with them and belong to each kind of object and its
    back end. With discardLocalAfterBind the local copy goes once a
    binding is made or updated, unless the engine runs in retain mode.

    Each kind of object forwards the three bound-data operations to its
    trio of render interface operations. A subclass's destructor calls
    releaseAllBoundData while its own releaseBoundData is still the one
    that runs.

    Scene files ("RENDERINTERFACEBOUND"): the flags as int attributes,
    each written only when it differs from the value a load assumes when
    it is absent. A new object has flags DEFAULT_FLAGS (strategy 0), which
    is not what a load assumes (strategy 64).

===============================================================================
*/
class PRenderInterfaceBound : public PObject {
public:
    enum : uint32_t {
        FLAG_LOCAL_DATA = 0x1,
        FLAG_RENDER_TARGET = 0x2,
        FLAG_ALLOCATE_SYSTEM = 0x4, // stored and copied; nothing reads it
        FLAG_PRIORITIZE_READ = 0x8, // likewise
        FLAG_AUTOMATIC_BIND = 0x10,
        FLAG_DISCARD_LOCAL_AFTER_BIND = 0x20,
        ALLOCATION_STRATEGY_MASK = 0xC0, // one of 0, 64, 128, 192; nothing reads it
        DEFAULT_FLAGS = FLAG_LOCAL_DATA | FLAG_PRIORITIZE_READ | FLAG_AUTOMATIC_BIND
    };
    enum : uint32_t {
        DIRTY_LOCAL = 0x1,              // the local contents changed
        DIRTY_SIZE = 0x2,               // the storage must be reallocated
        DIRTY_OBJECT_BITS = 0xFFFFFFF0u // set with every mark
    };

    // Gives back an object's local copy. The core manager frees it on the engine heap.
    class PLocalDataManager {
    public:
        virtual ~PLocalDataManager() = default;
        virtual PResult release(PRenderInterfaceBound* object, void* data) = 0;
        // Asked to give an object's local copy back into data; a manager without copies of its own
        // answers 0.
        virtual PResult restore(PRenderInterfaceBound* object, void* data) = 0;
    };
    class PLocalDataManagerCore : public PLocalDataManager {
    public:
        PResult release(PRenderInterfaceBound* object, void* data) override; // frees data; 0
        PResult restore(PRenderInterfaceBound* object, void* data) override; // 0
    };

    PRenderInterfaceBound(PDatabase* database, const char* id);
    ~PRenderInterfaceBound() override; // frees the records; the subclass has released their bindings

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override; // object part, then settings

    // The kind's trio of render interface operations.
    virtual PRenderBinding* createBoundData(PRenderInterface* renderInterface) = 0;
    virtual PRenderBinding* updateBoundData(PRenderInterface* renderInterface, PRenderBinding* binding,
                                            uint32_t dirty) = 0; // the binding to keep
    virtual void releaseBoundData(PRenderInterface* renderInterface, PRenderBinding* binding) = 0;
    virtual PResult createLocalData(); // base: 0
    virtual void discardLocalData();   // base: nothing

    // Bindings.
    PRenderBinding*
    getBoundData(PRenderInterface* renderInterface); // null: none made, or the interface keeps no copy
    PBoundRecord* findBoundRecord(uint32_t serial);
    void uploadBoundData(PRenderInterface* renderInterface, PBoundRecord* record);
    void releaseBoundDataFor(PRenderInterface* renderInterface);  // releases and drops its record
    void markBoundDataDirty(bool localChanged, bool sizeChanged); // records that hold a binding only
    void markBoundRecords(uint32_t bits);                         // ORs bits into those records
    const PBoundRecord* getFirstBoundRecord() const { return &records; }

    // Flags.
    uint32_t getBoundFlags() const { return boundFlags; }
    bool hasLocalData() const { return (boundFlags & FLAG_LOCAL_DATA) != 0; }
    PResult setLocalData(bool on); // makes or drops the local copy when the bit changes; the make's result
    uint32_t getAllocationStrategy() const { return boundFlags & ALLOCATION_STRATEGY_MASK; }
    // PE_OUT_OF_RANGE for a value other than 0, 64, 128, 192
    PResult setAllocationStrategy(uint32_t strategy);
    bool isRenderTarget() const { return (boundFlags & FLAG_RENDER_TARGET) != 0; }
    void setRenderTarget(bool on) { setFlag(FLAG_RENDER_TARGET, on); }
    bool isAllocateSystem() const { return (boundFlags & FLAG_ALLOCATE_SYSTEM) != 0; }
    void setAllocateSystem(bool on) { setFlag(FLAG_ALLOCATE_SYSTEM, on); }
    bool isPrioritizeRead() const { return (boundFlags & FLAG_PRIORITIZE_READ) != 0; }
    void setPrioritizeRead(bool on) { setFlag(FLAG_PRIORITIZE_READ, on); }
    bool isAutomaticBind() const { return (boundFlags & FLAG_AUTOMATIC_BIND) != 0; }
    void setAutomaticBind(bool on) { setFlag(FLAG_AUTOMATIC_BIND, on); }
    bool isDiscardLocalAfterBind() const { return (boundFlags & FLAG_DISCARD_LOCAL_AFTER_BIND) != 0; }
    void setDiscardLocalAfterBind(bool on) { setFlag(FLAG_DISCARD_LOCAL_AFTER_BIND, on); }

    // Gives the target this object's localData bit (making or dropping its local copy), then bits 0x2 to
    // 0x20 and the allocation strategy; the failure of making the copy.
    PResult copyBoundSettings(PRenderInterfaceBound* target) const;

    PLocalDataManager* getLocalDataManager() const { return localDataManager; }
    void setLocalDataManager(PLocalDataManager* manager); // null: the engine's default

    static PElementType staticType; // "RENDERINTERFACEBOUND": no create function
    static int32_t attributeLocalData;
    static int32_t attributeIsRenderTarget;
    static int32_t attributeAllocateSystem;
    static int32_t attributePrioritizeRead;
    static int32_t attributeAutomaticBind;
    static int32_t attributeDiscardLocalAfterBind;
    static int32_t attributeAllocationStrategy;

protected:
    // Releases every binding through its render interface while that is alive, and empties the records.
    void releaseAllBoundData();

private:
    void setFlag(uint32_t flag, bool on) { boundFlags = on ? boundFlags | flag : boundFlags & ~flag; }
    void discardAfterBind();
    void emptyInnerRecord();
    void freeHeapRecords(); // the records behind the first

    PBoundRecord records; // the first record; the others follow through next
    uint32_t boundFlags = DEFAULT_FLAGS;
    PLocalDataManager* localDataManager;
};

} // namespace VRDX

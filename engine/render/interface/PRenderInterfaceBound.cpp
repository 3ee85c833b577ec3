/*
 * Keeps the copies that render interfaces hold of one object, as a linked list of records found by
 * interface serial, along with the flag word that steers them. Marking only sets dirty bits; the
 * work waits until getBoundData asks for the copy, makes or updates the binding and may then drop
 * the local data. Releasing goes through the subclass's releaseBoundData and then takes the record
 * out of the list. load and save turn the same flags into attributes.
 */
#include "engine/render/interface/PRenderInterfaceBound.h"

#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PEngineSettings.h"
#include "engine/render/interface/PRenderInterface.h"

namespace VRDX {

int32_t PRenderInterfaceBound::attributeLocalData = 0;
int32_t PRenderInterfaceBound::attributeIsRenderTarget = 0;
int32_t PRenderInterfaceBound::attributeAllocateSystem = 0;
int32_t PRenderInterfaceBound::attributePrioritizeRead = 0;
int32_t PRenderInterfaceBound::attributeAutomaticBind = 0;
int32_t PRenderInterfaceBound::attributeDiscardLocalAfterBind = 0;
int32_t PRenderInterfaceBound::attributeAllocationStrategy = 0;

static const PAttributeDescriptor boundAttributes[] = {
    {"localData", &PRenderInterfaceBound::attributeLocalData, ATTRIBUTE_INT},
    {"isRenderTarget", &PRenderInterfaceBound::attributeIsRenderTarget, ATTRIBUTE_INT},
    {"allocateSystem", &PRenderInterfaceBound::attributeAllocateSystem, ATTRIBUTE_INT},
    {"prioritizeRead", &PRenderInterfaceBound::attributePrioritizeRead, ATTRIBUTE_INT},
    {"automaticBind", &PRenderInterfaceBound::attributeAutomaticBind, ATTRIBUTE_INT},
    {"discardLocalAfterBind", &PRenderInterfaceBound::attributeDiscardLocalAfterBind, ATTRIBUTE_INT},
    {"allocationStrategy", &PRenderInterfaceBound::attributeAllocationStrategy, ATTRIBUTE_INT},
};

PElementType PRenderInterfaceBound::staticType("RENDERINTERFACEBOUND", nullptr, &PObject::staticType,
                                               boundAttributes);

// What a load assumes for an absent attribute; save writes only what differs from it.
static const int32_t LOAD_DEFAULT_STRATEGY = 64;

static PRenderInterfaceBound::PLocalDataManagerCore coreManager;

PResult PRenderInterfaceBound::PLocalDataManagerCore::release(PRenderInterfaceBound*, void* data) {
    PMemory::free(data);
    return PE_NO_ERROR;
}

PResult PRenderInterfaceBound::PLocalDataManagerCore::restore(PRenderInterfaceBound*, void*) {
    return PE_NO_ERROR;
}

// The record fields have no initialisers of their own, so emptyInnerRecord must run before
// anything walks the list. boundFlags starts at 0x19 without a call to createLocalData.
PRenderInterfaceBound::PRenderInterfaceBound(PDatabase* database, const char* id)
    : PObject(database, id), localDataManager(&coreManager) {
    emptyInnerRecord();
}

// No binding can be released here: the subclass part is already gone and releaseBoundData is pure
// in this class.
PRenderInterfaceBound::~PRenderInterfaceBound() {
    freeHeapRecords();
}

void PRenderInterfaceBound::freeHeapRecords() {
    while (records.next != nullptr) {
        PBoundRecord* record = records.next;
        records.next = record->next;
        PMemory::free(record);
    }
}

// Null selects the shared core manager, so the pointer is never null. The object does not own its
// manager, which must outlive its use here.
void PRenderInterfaceBound::setLocalDataManager(PLocalDataManager* manager) {
    localDataManager = manager != nullptr ? manager : &coreManager;
}

PResult PRenderInterfaceBound::createLocalData() {
    return PE_NO_ERROR;
}

void PRenderInterfaceBound::discardLocalData() {
}

// Overwrites next without freeing what it points to, so the heap records must be gone first.
void PRenderInterfaceBound::emptyInnerRecord() {
    records.next = nullptr;
    records.data = nullptr;
    records.serial = 0;
    records.dirty = 0xFFFFFFFFu;
}

PBoundRecord* PRenderInterfaceBound::findBoundRecord(uint32_t serial) {
    // An empty first record has serial 0 and would otherwise match.
    if (serial == 0) {
        return nullptr;
    }
    for (PBoundRecord* record = &records; record != nullptr; record = record->next) {
        if (record->serial == serial) {
            return record;
        }
    }
    return nullptr;
}

void PRenderInterfaceBound::discardAfterBind() {
    // Both bits are needed: flags 0x39 pass and become 0x38, while 0x19 keeps its local data. A
    // repeated call finds the bit clear and does nothing.
    const uint32_t both = FLAG_DISCARD_LOCAL_AFTER_BIND | FLAG_LOCAL_DATA;
    if ((boundFlags & both) == both && !getRetainMode()) {
        discardLocalData();
        boundFlags &= ~FLAG_LOCAL_DATA;
    }
}

// A record whose binding is null still matches by serial, so null is answered and no new binding
// is tried until the record is dropped. A new binding takes the first record's place, so a record
// pointer kept from before may then describe another interface.
PRenderBinding* PRenderInterfaceBound::getBoundData(PRenderInterface* renderInterface) {
    PBoundRecord* record = findBoundRecord(renderInterface->getSerial());
    if (record == nullptr) {
        if (!isAutomaticBind()) {
            return nullptr;
        }
        // A first record in use moves behind the new one; its block is taken before the binding is made,
        // so that no binding is made that could not be kept.
        PBoundRecord* moved = nullptr;
        if (records.serial != 0 || records.data != nullptr) {
            moved = (PBoundRecord*)PMemory::allocate(sizeof(PBoundRecord));
            if (moved == nullptr) {
                return nullptr;
            }
        }
        PRenderBinding* binding = createBoundData(renderInterface);
        if (binding == nullptr) {
            PMemory::free(moved);
            return nullptr;
        }
        if (moved != nullptr) {
            *moved = records;
            // The copy above took the old next with it, so the chain stays whole: with A in the
            // object and B behind it, a new C gives C, A, B.
            records.next = moved;
        }
        records.data = binding;
        records.serial = renderInterface->getSerial();
        records.dirty = 0;
        record = &records;
        discardAfterBind();
    }
    uploadBoundData(renderInterface, record);
    return record->data;
}

void PRenderInterfaceBound::uploadBoundData(PRenderInterface* renderInterface, PBoundRecord* record) {
    if (record->dirty != 0) {
        if (record->data != nullptr) {
            record->data = updateBoundData(renderInterface, record->data, record->dirty);
        }
        record->dirty = 0;
    }
    // Runs for a clean record too, so a discard flag set after binding takes effect at the next
    // use.
    discardAfterBind();
}

void PRenderInterfaceBound::releaseBoundDataFor(PRenderInterface* renderInterface) {
    PBoundRecord* record = findBoundRecord(renderInterface->getSerial());
    if (record == nullptr) {
        return;
    }
    if (record->data != nullptr) {
        releaseBoundData(renderInterface, record->data);
    }
    // The first record is part of the object and cannot be freed, so the second is copied into it
    // and that block freed instead: A, B, C becomes B, C with B now inside the object.
    if (record == &records) {
        PBoundRecord* second = records.next;
        if (second != nullptr) {
            records = *second;
            PMemory::free(second);
        } else {
            emptyInnerRecord();
        }
        return;
    }
    for (PBoundRecord* previous = &records; previous->next != nullptr; previous = previous->next) {
        if (previous->next == record) {
            previous->next = record->next;
            PMemory::free(record);
            return;
        }
    }
}

void PRenderInterfaceBound::releaseAllBoundData() {
    for (PBoundRecord* record = &records; record != nullptr; record = record->next) {
        // An interface that find no longer knows gets no release call; its record is simply
        // dropped.
        PRenderInterface* renderInterface =
            record->data != nullptr ? PRenderInterface::find(record->serial) : nullptr;
        if (renderInterface != nullptr) {
            releaseBoundData(renderInterface, record->data);
        }
    }
    freeHeapRecords();
    emptyInnerRecord();
}

// The object bits are set even when both arguments are false, so the next getBoundData updates in
// any case. A local change alone gives 0xFFFFFFF1, both give 0xFFFFFFF3.
void PRenderInterfaceBound::markBoundDataDirty(bool localChanged, bool sizeChanged) {
    markBoundRecords(DIRTY_OBJECT_BITS | (localChanged ? (uint32_t)DIRTY_LOCAL : 0u) |
                     (sizeChanged ? (uint32_t)DIRTY_SIZE : 0u));
}

void PRenderInterfaceBound::markBoundRecords(uint32_t bits) {
    for (PBoundRecord* record = &records; record != nullptr; record = record->next) {
        if (record->data != nullptr) {
            // Bits add up until an upload clears them, so one update can cover several changes.
            record->dirty |= bits;
        }
    }
}

PResult PRenderInterfaceBound::setAllocationStrategy(uint32_t strategy) {
    // 64 turns flags 0x19 into 0x59; 65 has a bit outside the mask and is refused with the flags
    // unchanged.
    if ((strategy & ~ALLOCATION_STRATEGY_MASK) != 0) {
        return PE_OUT_OF_RANGE;
    }
    boundFlags = (boundFlags & ~ALLOCATION_STRATEGY_MASK) | strategy;
    return PE_NO_ERROR;
}

PResult PRenderInterfaceBound::setLocalData(bool on) {
    if (on == hasLocalData()) {
        return PE_NO_ERROR;
    }
    if (on) {
        boundFlags |= FLAG_LOCAL_DATA;
        return createLocalData();
    }
    discardLocalData();
    boundFlags &= ~FLAG_LOCAL_DATA;
    return PE_NO_ERROR;
}

PResult PRenderInterfaceBound::copyBoundSettings(PRenderInterfaceBound* target) const {
    // Done first because it can fail, and a failure then leaves the target's other settings as
    // they were.
    const PResult result = target->setLocalData(hasLocalData());
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Shifts through 0x2, 0x4, 0x8, 0x10 and 0x20, which works while these flags stay adjacent.
    for (uint32_t bit = FLAG_RENDER_TARGET; bit <= FLAG_DISCARD_LOCAL_AFTER_BIND; bit <<= 1) {
        target->setFlag(bit, (boundFlags & bit) != 0);
    }
    (void)target->setAllocationStrategy(getAllocationStrategy());
    return PE_NO_ERROR;
}

PResult PRenderInterfaceBound::copyInto(PObject* target, PLinkHandler* handler) const {
    const PResult result = PObject::copyInto(target, handler);
    PRenderInterfaceBound* bound = castTo<PRenderInterfaceBound>(target);
    if (result != PE_NO_ERROR || bound == nullptr) {
        return result;
    }
    return copyBoundSettings(bound);
}

static int32_t readInt(PParser* parser, int32_t index, int32_t absent) {
    // Set beforehand so that a getAttribute that writes nothing leaves the absent value as the
    // answer.
    int32_t value = absent;
    parser->getAttribute(index, &value);
    return value;
}

// An element with none of these attributes gives flags 0x59, not the 0x19 of a new object. A
// strategy outside the mask is refused and the object's present one stays.
PResult PRenderInterfaceBound::load(PParser* parser) {
    // A failure to make the local copy does not stop the load: the object then loads without one.
    (void)setLocalData(readInt(parser, attributeLocalData, 1) != 0);
    setFlag(FLAG_RENDER_TARGET, readInt(parser, attributeIsRenderTarget, 0) != 0);
    setFlag(FLAG_ALLOCATE_SYSTEM, readInt(parser, attributeAllocateSystem, 0) != 0);
    setFlag(FLAG_PRIORITIZE_READ, readInt(parser, attributePrioritizeRead, 1) != 0);
    setFlag(FLAG_AUTOMATIC_BIND, readInt(parser, attributeAutomaticBind, 1) != 0);
    setFlag(FLAG_DISCARD_LOCAL_AFTER_BIND, readInt(parser, attributeDiscardLocalAfterBind, 0) != 0);
    (void)setAllocationStrategy(
        (uint32_t)readInt(parser, attributeAllocationStrategy, LOAD_DEFAULT_STRATEGY));
    return PObject::load(parser);
}

// Writes the flag as 0 or 1 when it differs from what a load assumes without it.
static PResult saveFlag(PParser* writer, int32_t index, bool set, bool loadDefault) {
    if (set == loadDefault) {
        return PE_NO_ERROR;
    }
    const int32_t value = set ? 1 : 0;
    return writer->writeAttribute(index, ATTRIBUTE_INT, &value);
}

// The last argument of each saveFlag call must equal the default that load passes to readInt, or a
// flag left out would come back changed. Of these attributes a new object writes only
// allocationStrategy, as 0. The first failure skips the remaining writes, PObject::save included.
PResult PRenderInterfaceBound::save(PParser* writer) const {
    PResult result = saveFlag(writer, attributeLocalData, hasLocalData(), true);
    if (result == PE_NO_ERROR) {
        result = saveFlag(writer, attributeIsRenderTarget, isRenderTarget(), false);
    }
    if (result == PE_NO_ERROR) {
        result = saveFlag(writer, attributeAllocateSystem, isAllocateSystem(), false);
    }
    if (result == PE_NO_ERROR) {
        result = saveFlag(writer, attributePrioritizeRead, isPrioritizeRead(), true);
    }
    if (result == PE_NO_ERROR) {
        result = saveFlag(writer, attributeAutomaticBind, isAutomaticBind(), true);
    }
    if (result == PE_NO_ERROR) {
        result = saveFlag(writer, attributeDiscardLocalAfterBind, isDiscardLocalAfterBind(), false);
    }
    const int32_t strategy = (int32_t)getAllocationStrategy();
    if (result == PE_NO_ERROR && strategy != LOAD_DEFAULT_STRATEGY) {
        result = writer->writeAttribute(attributeAllocationStrategy, ATTRIBUTE_INT, &strategy);
    }
    return result == PE_NO_ERROR ? PObject::save(writer) : result;
}

} // namespace VRDX

/*
 * Each event pairs a flag with a count of sets, both guarded by the event's own mutex. Setting
 * changes both and wakes the sleepers; waiting ends on either, and resetting clears the flag
 * alone. Creation links the record into one process-wide list, and destruction has to find it
 * there first.
 */
#include "engine/core/platform/PEvent.h"

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PRecordList.h"

namespace VRDX {

static PRecordList<PEvent>& eventList() {
    // Built on the first call, so an event created during static initialisation finds the list
    // ready.
    static PRecordList<PEvent> list;
    return list;
}

PResult PEvent::create(PEvent** record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    *record = PMemory::create<PEvent>();
    if (*record == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    eventList().append(*record);
    return PE_NO_ERROR;
}

PResult PEvent::wait(PEvent* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    return waitSince(record, getGeneration(record));
}

uint64_t PEvent::getGeneration(PEvent* record) {
    if (record == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> hold(record->mutex);
    return record->generation;
}

PResult PEvent::waitSince(PEvent* record, uint64_t generation) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    std::unique_lock<std::mutex> hold(record->mutex);
    // With generation 4 taken, a set makes it 5; if a reset clears isSet before this thread wakes,
    // 5 != 4 still lets it go. The predicate also absorbs spurious wake-ups.
    record->signalled.wait(hold, [record, generation] { return record->isSet || record->generation != generation; });
    return PE_NO_ERROR;
}

PResult PEvent::set(PEvent* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    // Notified under the lock: a waiter may destroy the event as soon as its wait returns.
    std::lock_guard<std::mutex> hold(record->mutex);
    record->isSet = true;
    record->generation++;
    record->signalled.notify_all();
    return PE_NO_ERROR;
}

PResult PEvent::reset(PEvent* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    std::lock_guard<std::mutex> hold(record->mutex);
    // The generation stays, or waiters released by an earlier set could sleep again.
    record->isSet = false;
    return PE_NO_ERROR;
}

PResult PEvent::destroy(PEvent* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!eventList().remove(record)) {
        return PE_NOT_FOUND;
    }
    // No thread may still be waiting: the mutex and condition variable go with the record.
    PMemory::destroy(record);
    return PE_NO_ERROR;
}

} // namespace VRDX

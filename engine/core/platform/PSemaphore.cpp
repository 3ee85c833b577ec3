#include "engine/core/platform/PSemaphore.h"

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/platform/PRecordList.h"

namespace VRDX {

static PRecordList<PSemaphore>& semaphoreList() {
    static PRecordList<PSemaphore> list;
    return list;
}

PResult PSemaphore::create(PSemaphore** record, int32_t initialCount, int32_t maximumCount) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    *record = nullptr;
    if (maximumCount > MAX_COUNT) {
        maximumCount = MAX_COUNT;
    }
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        return PPlatform::reportLastError();
    }
    PSemaphore* semaphore = PMemory::create<PSemaphore>();
    if (semaphore == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    semaphore->count = initialCount;
    semaphore->maximum = maximumCount;
    semaphoreList().append(semaphore);
    *record = semaphore;
    return PE_NO_ERROR;
}

PResult PSemaphore::wait(PSemaphore* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    std::unique_lock<std::mutex> hold(record->mutex);
    record->available.wait(hold, [record] { return record->count > 0; });
    record->count--;
    return PE_NO_ERROR;
}

PResult PSemaphore::tryWait(PSemaphore* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    std::lock_guard<std::mutex> hold(record->mutex);
    if (record->count == 0) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    record->count--;
    return PE_NO_ERROR;
}

PResult PSemaphore::release(PSemaphore* record, int32_t* previousCount) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    // Notified under the lock: a waiter may destroy the semaphore as soon as its wait returns.
    std::lock_guard<std::mutex> hold(record->mutex);
    if (record->count >= record->maximum) {
        return PPlatform::reportLastError();
    }
    if (previousCount != nullptr) {
        *previousCount = record->count;
    }
    record->count++;
    record->available.notify_one();
    return PE_NO_ERROR;
}

PResult PSemaphore::destroy(PSemaphore* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!semaphoreList().remove(record)) {
        return PE_NOT_FOUND;
    }
    PMemory::destroy(record);
    return PE_NO_ERROR;
}

} // namespace VRDX

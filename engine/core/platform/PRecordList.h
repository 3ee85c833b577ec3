#pragma once

#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

/*
===============================================================================

    PRecordList

    The global list that keeps the records of one kind of operating-system
    object (threads, semaphores, events). A record carries next and previous
    links; the list only links them, the record's owner allocates and frees.

===============================================================================
*/
template <typename Record> class PRecordList {
public:
    void append(Record* record);
    bool remove(Record* record);                // false when the record is not listed
    bool contains(const Record* record);

private:
    bool containsLocked(const Record* record) const;

    PSpinLock lock;
    Record* first = nullptr;
    Record* last = nullptr;
};

template <typename Record> void PRecordList<Record>::append(Record* record) {
    PSpinLockScope scope(lock);
    record->next = nullptr;
    record->previous = last;
    if (last != nullptr) {
        last->next = record;
    } else {
        first = record;
    }
    last = record;
}

template <typename Record> bool PRecordList<Record>::containsLocked(const Record* record) const {
    for (const Record* r = first; r != nullptr; r = r->next) {
        if (r == record) {
            return true;
        }
    }
    return false;
}

template <typename Record> bool PRecordList<Record>::contains(const Record* record) {
    PSpinLockScope scope(lock);
    return containsLocked(record);
}

template <typename Record> bool PRecordList<Record>::remove(Record* record) {
    PSpinLockScope scope(lock);
    if (!containsLocked(record)) {
        return false;
    }
    (record->previous != nullptr ? record->previous->next : first) = record->next;
    (record->next != nullptr ? record->next->previous : last) = record->previous;
    record->next = record->previous = nullptr;
    return true;
}

} // namespace VRDX

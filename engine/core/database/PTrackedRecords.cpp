/*
 * Splices a whole private list onto the head of the tracked list.
 */
#include "engine/core/database/PTrackedRecords.h"

namespace VRDX {

void putBackTrackedRecords(PLinkRequestBase* records) {
    if (records == nullptr) {
        return;
    }
    PLinkRequestBase* last = records;
    // The tail is found before locking, which keeps the locked part short.
    while (last->next != nullptr) {
        last = last->next;
    }
    PRequestList& tracked = PLinkResolverState::lists[PLinkResolverState::TRACKED];
    PSpinLockScope scope(tracked.lock);
    last->next = tracked.head;
    tracked.head = records;
}

} // namespace VRDX

#pragma once

#include "engine/core/database/PLinkResolverState.h"

namespace VRDX {

/*
===============================================================================

    Tracked records taken off their list

    takeTrackedRecords unlinks, under the tracked list's lock, every record
    that match accepts and hands them back as a private list in their
    order; putBackTrackedRecords returns such a list to the head of the
    tracked list. Work that changes database bookkeeping (which walks the
    registry) runs on the private list, never under the list lock.

===============================================================================
*/
template <typename Match> PLinkRequestBase* takeTrackedRecords(Match match) {
    PRequestList& tracked = PLinkResolverState::lists[PLinkResolverState::TRACKED];
    PLinkRequestBase* taken = nullptr;
    PLinkRequestBase** tail = &taken;
    PSpinLockScope scope(tracked.lock);
    for (PLinkRequestBase** link = &tracked.head; *link != nullptr;) {
        PLinkRequestBase* record = *link;
        if (match(record)) {
            *link = record->next;
            record->next = nullptr;
            *tail = record;
            tail = &record->next;
        } else {
            link = &record->next;
        }
    }
    return taken;
}

void putBackTrackedRecords(PLinkRequestBase* records);

} // namespace VRDX

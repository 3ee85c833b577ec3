#pragma once

#include "engine/core/database/PLinkRequest.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

/*
===============================================================================

    PRequestList

    One of the link resolver's request lists: a singly linked list of link
    requests, newest first, with its own spin lock. The operations do not
    lock; the caller holds the lock around them.

===============================================================================
*/
class PRequestList {
public:
    void pushHead(PLinkRequestBase* request);
    void pushTail(PLinkRequestBase* request);
    PLinkRequestBase* popHead();
    bool unlink(PLinkRequestBase* request);                    // false when the request is not on the list
    PLinkRequestBase* find(const PLinkProxyBase& proxy) const; // the first request of the member
    uint32_t count() const;

    PLinkRequestBase* head = nullptr;
    PSpinLock lock;
};

} // namespace VRDX

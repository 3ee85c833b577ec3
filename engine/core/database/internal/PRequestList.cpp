/*
 * Keeps link requests chained through their own next field, so no operation here allocates or can
 * fail for lack of memory, and a request can be on just one list at a time.
 */
#include "engine/core/database/internal/PRequestList.h"

namespace VRDX {

void PRequestList::pushHead(PLinkRequestBase* request) {
    request->next = head;
    head = request;
}

void PRequestList::pushTail(PLinkRequestBase* request) {
    // link holds the address of the pointer to fill: head on an empty list, else the last
    // request's next, so both cases end in the same store. The walk makes this linear, unlike
    // pushHead.
    PLinkRequestBase** link = &head;
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    request->next = nullptr;
    *link = request;
}

PLinkRequestBase* PRequestList::popHead() {
    PLinkRequestBase* request = head;
    if (request != nullptr) {
        head = request->next;
        request->next = nullptr;
    }
    return request;
}

// Matches the request by address, whereas find compares proxies.
bool PRequestList::unlink(PLinkRequestBase* request) {
    for (PLinkRequestBase** link = &head; *link != nullptr; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            return true;
        }
    }
    return false;
}

PLinkRequestBase* PRequestList::find(const PLinkProxyBase& proxy) const {
    for (PLinkRequestBase* request = head; request != nullptr; request = request->next) {
        if (proxy.equals(request->getProxy())) {
            return request;
        }
    }
    return nullptr;
}

uint32_t PRequestList::count() const {
    uint32_t n = 0;
    for (const PLinkRequestBase* request = head; request != nullptr; request = request->next) {
        n++;
    }
    return n;
}

} // namespace VRDX

#include "platform/online/POnlineCallbacks.h"

#include <cstddef>
#include <vector>

namespace VRDX {

namespace {

struct Registration {
    POnlineCallback* receiver;
    POnlineCall call;                           // 0 for a callback
    uint64_t pass;                              // the last delivery that ran this receiver
};

// Receivers in registration order. Delivery may register and unregister receivers (a handler starts its
// next request, or destroys an object), so it never holds an iterator across a run.
struct Registry {
    std::vector<Registration> callbacks;
    std::vector<Registration> callResults;
    uint64_t passes = 0;
};

// Built on first use and never destroyed: static objects register before main and unregister after it.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

long find(const std::vector<Registration>& list, const POnlineCallback* receiver) {
    for (size_t i = 0; i < list.size(); i++) {
        if (list[i].receiver == receiver) {
            return (long)i;
        }
    }
    return -1;
}

void remove(std::vector<Registration>* list, const POnlineCallback* receiver) {
    const long at = find(*list, receiver);
    if (at >= 0) {
        list->erase(list->begin() + at);
    }
}

} // namespace

POnlineCallback::~POnlineCallback() {
    POnlineCallbacks::unregisterCallback(this);
    POnlineCallbacks::unregisterCallResult(this);
}

void POnlineCallbacks::registerCallback(POnlineCallback* callback) {
    Registry& all = registry();
    if (callback != nullptr && find(all.callbacks, callback) < 0) {
        // Marked with the pass under way, so a callback registered during a delivery waits for the next.
        all.callbacks.push_back({callback, 0, all.passes});
    }
}

void POnlineCallbacks::unregisterCallback(POnlineCallback* callback) {
    remove(&registry().callbacks, callback);
}

bool POnlineCallbacks::isCallbackRegistered(const POnlineCallback* callback) {
    return find(registry().callbacks, callback) >= 0;
}

void POnlineCallbacks::registerCallResult(POnlineCallback* callback, POnlineCall call) {
    Registry& all = registry();
    remove(&all.callResults, callback);
    if (callback != nullptr && call != 0) {
        all.callResults.push_back({callback, call, 0});
    }
}

void POnlineCallbacks::unregisterCallResult(POnlineCallback* callback) {
    remove(&registry().callResults, callback);
}

POnlineCall POnlineCallbacks::getPendingCall(const POnlineCallback* callback) {
    const Registry& all = registry();
    const long at = find(all.callResults, callback);
    return at >= 0 ? all.callResults[(size_t)at].call : 0;
}

bool POnlineCallbacks::deliver(int32_t id, POnlineCall call, const void* data, bool ioFailure) {
    Registry& all = registry();
    if (call != 0) {
        for (size_t i = 0; i < all.callResults.size(); i++) {
            const Registration registration = all.callResults[i];
            if (registration.call == call && registration.receiver->getId() == id) {
                all.callResults.erase(all.callResults.begin() + (long)i);
                registration.receiver->run(data, ioFailure, call);
                return true;
            }
        }
        return false;
    }
    // Every callback of the id once, even when handlers change the list on the way.
    const uint64_t pass = ++all.passes;
    bool delivered = false;
    for (;;) {
        POnlineCallback* next = nullptr;
        for (Registration& registration : all.callbacks) {
            if (registration.pass != pass && registration.receiver->getId() == id) {
                registration.pass = pass;
                next = registration.receiver;
                break;
            }
        }
        if (next == nullptr) {
            return delivered;
        }
        delivered = true;
        next->run(data, ioFailure, 0);
    }
}

} // namespace VRDX

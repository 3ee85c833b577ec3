/*
 * Gives link handlers their default behaviour and runs the exchange by which a tree walk gets a
 * clone back unfinished. cloneUnfinished posts the wanted object in a thread-local slot and calls
 * cloneObject; the cloning code takes the request and reports the clone it left incomplete through
 * a second slot. The outcome is read from that slot before the outer walk's values return.
 */
#include "engine/core/database/PLinkHandler.h"

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"

namespace VRDX {

// The sharing handler holds nothing: one constant record serves every thread.
static const PLinkHandlerLinkResolver defaultHandler;

PLinkHandler* PLinkHandler::getDefault() {
    return const_cast<PLinkHandlerLinkResolver*>(&defaultHandler);
}

PResult PLinkHandler::recordClone(PObject*, PObject*) {
    return PE_NO_ERROR;
}

PObject* PLinkHandler::cloneObject(PObject* object, PDatabase* target, PResult* result) {
    return PDatabase::cloneObject(object, target, this, result);
}

thread_local const PObject* PLinkHandler::unfinishedRequest = nullptr;
thread_local const PObject* PLinkHandler::unfinishedClone = nullptr;

PLinkHandler::Checkpoint PLinkHandler::checkpoint() const {
    return {nullptr, nullptr};
}

void PLinkHandler::discardSince(const Checkpoint&) {
}

// A walk may start inside the copy of another one's clone: each keeps its own request.
PObject* PLinkHandler::cloneUnfinished(PObject* object, PDatabase* target, PResult* result,
                                       bool* unfinished) {
    const PObject* outerRequest = unfinishedRequest;
    const PObject* outerClone = unfinishedClone;
    unfinishedRequest = object;
    unfinishedClone = nullptr;
    // This call is virtual, so a handler may answer with a target that is no new clone; the
    // reported slot then stays null and the answer counts as finished. A failed clone is null too,
    // hence the separate null test below.
    PObject* clone = cloneObject(object, target, result);
    *unfinished = clone != nullptr && clone == unfinishedClone;
    unfinishedRequest = outerRequest;
    unfinishedClone = outerClone;
    return clone;
}

bool PLinkHandler::takeUnfinishedRequest(const PObject* object) {
    if (object != unfinishedRequest) {
        return false;
    }
    // Cleared on the first match, so cloning the same object again further down gives a whole
    // clone.
    unfinishedRequest = nullptr;
    return true;
}

PResult PLinkHandlerLinkResolver::setLink(PObject* owner, PObject* target, const PLinkProxyBase& proxy) {
    return PLinkResolver::setLink(proxy, owner, target);
}

} // namespace VRDX

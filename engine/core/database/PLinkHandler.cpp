#include "engine/core/database/PLinkHandler.h"

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"

namespace VRDX {

static PLinkHandlerLinkResolver defaultHandler;

PLinkHandler* PLinkHandler::getDefault() {
    return &defaultHandler;
}

PResult PLinkHandler::recordClone(PObject*, PObject*) {
    return PE_NO_ERROR;
}

PObject* PLinkHandler::cloneObject(PObject* object, PDatabase* target, PResult* result) {
    return PDatabase::cloneObject(object, target, this, result);
}

PResult PLinkHandlerLinkResolver::setLink(PObject* owner, PObject* target, const PLinkProxyBase& proxy) {
    return PLinkResolver::setLink(proxy, owner, target);
}

} // namespace VRDX

#include "engine/core/database/PDatabaseTypes.h"

#include "engine/core/database/PCloneLinkRequest.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkRequest.h"
#include "engine/core/database/PParser.h"

namespace VRDX {

void registerDatabaseTypes() {
    PObject::staticType.registerType();
    PObject::userDataType.registerType();
    PDatabase::staticType.registerType();
    PParser::staticType.registerClass(&PBase::staticType);
}

PResult initializeLinkRequestPools() {
    PResult result = PLinkRequestBase::initializePool();
    if (result == PE_NO_ERROR) {
        result = PCloneLinkRequestBase::initializePool();
    }
    return result;
}

void terminateLinkRequestPools() {
    PLinkRequestBase::terminatePool();
    PCloneLinkRequestBase::terminatePool();
}

} // namespace VRDX

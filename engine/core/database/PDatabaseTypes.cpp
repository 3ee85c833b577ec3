/*
 * Registers the database layer's type records and makes or ends the two link request pools. Each
 * plain class names its parent record as it registers, and PParser's row stands before those of
 * the two parsers derived from it. The pool functions only forward to the request classes, which
 * handle their own pools.
 */
#include "engine/core/database/PDatabaseTypes.h"

#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/PBinaryParser.h"
#include "engine/core/database/PCloneLinkRequest.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseRequest.h"
#include "engine/core/database/PLinkRequest.h"
#include "engine/core/database/PParser.h"
#include "engine/core/database/PXMLParser.h"

namespace VRDX {

void registerDatabaseTypes() {
    PObject::staticType.registerType();
    PObject::userDataType.registerType();
    PDatabase::staticType.registerType();
    PDatabase::libraryType.registerType();
    PDatabase::typeInfoType.registerType();
    PParser::staticType.registerClass(&PBase::staticType);
    PBinaryParser::staticType.registerClass(&PParser::staticType);
    PDatabaseRequest::staticType.registerClass(&PBase::staticType);
    PBinaryObject::staticType.registerType();
    PBinaryObject::dataType.registerType();
    PXMLParser::staticType.registerClass(&PParser::staticType);
    PXMLParser::declarationType.registerType();
    PXMLParser::fileType.registerType();
}

PResult initializeLinkRequestPools() {
    PResult result = PLinkRequestBase::initializePool();
    // The second pool is tried only once the first exists. If the second fails, the first stays in
    // place until terminateLinkRequestPools runs.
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

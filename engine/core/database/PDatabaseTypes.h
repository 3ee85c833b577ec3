#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Start-up pieces of the object model

    registerDatabaseTypes registers the records of this layer: "XXX"
    (PObject), "USERDATA", "VRDXDATABASE" (PDatabase), "LIBRARY",
    "TYPEINFO", the plain classes PParser, PBinaryParser and
    PDatabaseRequest, then
    "BINARYOBJECT" (PBinaryObject) and "BINARYDATA", the plain class
    PXMLParser with "?xml" and "VRDXFILE", after
    PElementType::registerBaseTypes and before the type tables are
    built. The link request pools are made after the string pool:
    "PLinkRequests" first, then "PCloneLinkRequests" (13 when either
    cannot be made); shut-down destroys both.

===============================================================================
*/
void registerDatabaseTypes();
PResult initializeLinkRequestPools();
void terminateLinkRequestPools();

} // namespace VRDX

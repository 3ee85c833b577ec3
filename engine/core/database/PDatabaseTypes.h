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
    built.

    createDatabaseState makes the engine-wide state of the databases
    (their registry, link requests, search paths, loader, request queue
    and loading threads); start-up calls it after the string pool and
    before every other step of this layer, shut-down destroyDatabaseState
    after the last. The link request pools are made in it after the
    string pool: "PLinkRequests" first, then "PCloneLinkRequests"
    (PE_OUT_OF_MEMORY when either cannot be made, PE_NOT_INITIALIZED
    without the state); shut-down destroys both.

===============================================================================
*/
void registerDatabaseTypes();
PResult createDatabaseState(); // PE_NO_ERROR at once when it exists; PE_OUT_OF_MEMORY
void destroyDatabaseState();
PResult initializeLinkRequestPools();
void terminateLinkRequestPools();

} // namespace VRDX

#pragma once

#include "engine/core/base/PResult.h"
#include "engine/core/database/PBinaryParser.h"
#include "engine/core/database/PXMLParser.h"
#include "engine/core/platform/POwner.h"

namespace VRDX {

class PDatabase;
class PStream;

/*
===============================================================================

    Scene-file parsers

    The parsers (the binary and the XML codec) that a database load or
    save makes on its stream, one per load or save, held by the caller's
    owner. Each answers an empty owner with the reason in result:
    PE_OUT_OF_MEMORY when the parser, its value table or its token buffer
    cannot be made.

        PResult result = PE_NO_ERROR;
        POwner<PXMLParser> parser = createXMLParser(stream, database, &result);
        if (parser == nullptr) {
            return result;
        }

===============================================================================
*/
POwner<PBinaryParser> createBinaryParser(PStream* stream, PDatabase* database, PResult* result);
POwner<PXMLParser> createXMLParser(PStream* stream, PDatabase* database, PResult* result);

} // namespace VRDX

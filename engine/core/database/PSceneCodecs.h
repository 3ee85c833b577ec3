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

    Scene codecs

    The codecs that a database load or save makes on its stream, one per
    load or save, held by the caller's owner. Each answers an empty owner
    with the reason in result: PE_OUT_OF_MEMORY when the codec, its value
    table or its token buffer cannot be made.

        PResult result = PE_NO_ERROR;
        POwner<PXMLParser> codec = createXMLCodec(stream, database, &result);
        if (codec == nullptr) {
            return result;
        }

===============================================================================
*/
POwner<PBinaryParser> createBinaryCodec(PStream* stream, PDatabase* database, PResult* result);
POwner<PXMLParser> createXMLCodec(PStream* stream, PDatabase* database, PResult* result);

} // namespace VRDX

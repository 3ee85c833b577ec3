#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

class PBinaryParser;
class PDatabase;
class PParser;
class PStream;
class PXMLParser;

/*
===============================================================================

    Scene codecs

    The codecs that a database load or save makes on its stream, one per
    load or save, deleted by the caller. Each answers null with the reason
    in result: 13 when the codec, its value table or its token buffer
    cannot be made.

===============================================================================
*/
PBinaryParser* createBinaryCodec(PStream* stream, PDatabase* database, PResult* result);
PXMLParser* createXMLCodec(PStream* stream, PDatabase* database, PResult* result);

} // namespace VRDX

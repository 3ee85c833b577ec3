#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

class PBinaryParser;
class PDatabase;
class PParser;
class PStream;

/*
===============================================================================

    Scene codecs

    The codecs that a database load or save makes on its stream, one per
    load or save, deleted by the caller. Each answers null with the reason
    in result: 13 when the codec or its value table cannot be made. The
    XML codec is made here too; until it is built in, it answers 24.

===============================================================================
*/
PBinaryParser* createBinaryCodec(PStream* stream, PDatabase* database, PResult* result);
PParser* createXMLCodec(PStream* stream, PDatabase* database, PResult* result);

} // namespace VRDX

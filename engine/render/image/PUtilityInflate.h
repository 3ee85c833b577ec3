#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

class PStream;

/*
===============================================================================

    PUtilityInflate

    The gzip filter of the stream layer. Once registered, every stream
    opened for reading whose first two bytes are 1F 8B is replaced by a
    PInflateStream that decodes it, so readers see the plain bytes; the
    filter pass repeats on the new stream, so data compressed twice is
    decoded twice. Streams of other content (zlib data included) are left
    as they are.

    The "Inflate" plug-in calls registerFilter from its initialise and
    unregisterFilter from its terminate, on the main thread.

===============================================================================
*/
class PUtilityInflate {
public:
    // Registers PInflateStream's class record and puts the filter at the head of the handler list.
    static PResult registerFilter();
    static PResult unregisterFilter();          // takes the filter out of the handler list

    // The filter function: null when fewer than two bytes can be peeked or memory runs out (the open
    // fails), a new PInflateStream over a gzip stream, else the stream itself.
    static PStream* openFilter(PStream* stream);
};

} // namespace VRDX

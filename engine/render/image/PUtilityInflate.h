#pragma once

#include "engine/core/base/PResult.h"
#include "engine/core/startup/PUtility.h"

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
    as they are, and so are streams of fewer than two bytes, which cannot
    be gzip data (a gzip file that decodes to 0 or 1 bytes opens too).

    The plug-in "Inflate" (priority 255) registers the filter from its
    initialise and takes it out from its terminate, on the main thread; the
    module registration constructs it once. Tests and tools without an
    engine start-up call registerFilter and unregisterFilter directly.

===============================================================================
*/
class PUtilityInflate : public PUtility {
public:
    static constexpr uint32_t PRIORITY = 255;

    PUtilityInflate();
    PResult initialise() override; // registerFilter
    PResult terminate() override;  // unregisterFilter

    // Registers PInflateStream's class record and puts the filter at the head of the handler list.
    static PResult registerFilter();
    static PResult unregisterFilter(); // takes the filter out of the handler list

    // The filter function: a new PInflateStream over a stream whose first two bytes are 1F 8B (null when
    // memory runs out: the open fails), else the stream itself, also when it holds fewer than two bytes.
    static PStream* openFilter(PStream* stream);
};

} // namespace VRDX

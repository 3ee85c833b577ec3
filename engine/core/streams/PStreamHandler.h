#pragma once

namespace VRDX {

class PStream;

// Opens name against baseURL; answers a new stream (open or not) or null.
typedef PStream* (*PStreamOpenFunction)(const char* name, const char* baseURL, bool readMode);
// Answers the stream to read instead: the same stream, one that wraps it, or null to refuse it.
typedef PStream* (*PStreamFilterFunction)(PStream* stream);

/*
===============================================================================

    PStreamHandler

    One record of the stream handler list. A scheme handler opens the URLs
    whose base starts with its scheme ("file"); a filter has no scheme and
    may replace any stream opened for reading (a decoder over compressed
    content). The record must stay alive while it is registered with
    PStream::registerHandler.

===============================================================================
*/
class PStreamHandler {
public:
    constexpr PStreamHandler(const char* scheme, PStreamOpenFunction open) : scheme(scheme), open(open) {}
    constexpr explicit PStreamHandler(PStreamFilterFunction filter) : filter(filter) {}

    const char* scheme = nullptr;               // null for a filter
    PStreamHandler* next = nullptr;
    PStreamOpenFunction open = nullptr;         // null for a filter
    PStreamFilterFunction filter = nullptr;     // null for a scheme handler
};

} // namespace VRDX

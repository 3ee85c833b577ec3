#pragma once

#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/render/image/PInflateState.h"

namespace VRDX {

/*
===============================================================================

    PInflateStream

    A read-only stream that hands out the decoded bytes of a compressed
    source stream (gzip or zlib data), decoding on the fly as it is read.
    The gzip filter puts one over every stream opened for reading whose
    first bytes are 1F 8B, so readers see the plain bytes.

    The inflate stream owns its source: deleting it closes and deletes the
    source. It goes by its source's name and path, the same texts (not
    copies), so names derived from it are those of the compressed file.
    It seeks only forward, by decoding the bytes it passes over, so skips
    work as on the plain file. It cannot write or reopen; it is open while
    its source is.

    Its status is its source's failure, else the decoder's: PE_NO_ERROR
    while the bytes decode soundly, PE_CORRUPT_DATA for damaged data (a
    wrong CRC-32 or size in a trailer among it), PE_INSUFFICIENT_DATA for
    data cut short. Bytes decoded before the damage are still handed out;
    finishReading decodes what is left, so that the last trailer is
    checked even when the reader stopped before it.

    Compressed bytes come from the source INPUT_SIZE at a time into a
    block aligned as the source reads straight into (its block size), so
    a file source hands them over in one system call without passing
    through its own buffer.

===============================================================================
*/
class PInflateStream : public PStream {
public:
    static const uint32_t INPUT_SIZE = 65536;   // compressed bytes taken from the source at a time
    static const uint32_t INPUT_ALIGNMENT_LIMIT = 65536; // larger source blocks are not aligned to
    static const uint32_t BUFFER_SIZE = 2048;

    // A new inflate stream over the source, or null when memory runs out (the source then stays the
    // caller's).
    static PInflateStream* create(PStream* source);

    // Takes the source over, reads its first compressed bytes and decodes the header and the first blocks.
    explicit PInflateStream(PStream* source);
    ~PInflateStream() override;
    PInflateStream(const PInflateStream&) = delete;
    PInflateStream& operator=(const PInflateStream&) = delete;

    PElementType* getType() const override { return &staticType; }

    size_t rawRead(void* destination, size_t n) override;   // decoded bytes; fewer at the end or on damage
    bool rawSeek(int64_t n) override;           // forward only: decodes and drops n bytes
    bool rawWrite(const void* source, size_t n) override { return false; }
    bool rawClose() override { return false; } // the source closes with the inflate stream
    bool isOpen() const override { return source.isOpen(); }
    bool rawOpen(const char* name, const char* baseURL, bool readMode) override { return false; }
    // What the source's bytes and those taken from it can decode to at most.
    uint64_t rawMostBytesLeft() const override;
    PResult finishReading() override;

    const PInflateState& getDecoder() const { return decoder; }

    static PElementType staticType;

private:
    static void refill(PInflateState* state);
    void updateStatus();

    PStreamHandle source; // closed and deleted with the inflate stream
    PMemoryHolder input;  // INPUT_SIZE bytes; empty when memory ran out
    PInflateState decoder;
};

} // namespace VRDX

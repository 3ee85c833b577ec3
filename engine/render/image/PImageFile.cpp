#include "engine/render/image/PImageFile.h"

#include "engine/core/containers/PClaimedCount.h"
#include "engine/core/streams/PStream.h"

namespace VRDX {

uint8_t defaultImageAlpha = 128;

// A claim up to IMAGE_WHOLE_CLAIM bytes is read into one block of its size, so a file of ordinary size is
// read once without copies; a larger claim starts with FIRST_PIECE bytes and doubles as the bytes arrive.
static const size_t FIRST_PIECE = 1u << 20;

bool canHoldClaim(const PStream* stream, uint64_t count) {
    return stream->getMostBytesLeft() >= count;
}

PResult readImageBytes(PStream* stream, uint64_t count, PArray<uint8_t>* bytes) {
    if (!canHoldClaim(stream, count)) {
        bytes->clear();
        return PE_INSUFFICIENT_DATA;            // known before a byte is allocated
    }
    const size_t first = count <= IMAGE_WHOLE_CLAIM ? (size_t)count : FIRST_PIECE;
    const PResult result = readClaimedCount(*bytes, count, 1, first, [stream](uint8_t* into, size_t n) {
        return stream->read(into, n) == n ? PE_NO_ERROR : PE_INSUFFICIENT_DATA;
    });
    if (result != PE_NO_ERROR) {
        bytes->clear();
    }
    return result;
}

} // namespace VRDX

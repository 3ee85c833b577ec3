#include "engine/render/image/PInflateStream.h"

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"

namespace VRDX {

PElementType PInflateStream::staticType(&PStream::staticType);

PInflateStream* PInflateStream::create(PStream* source) {
    POwner<PInflateStream> stream(new PInflateStream(source));
    if (stream != nullptr && !stream->hasBuffer()) {
        (void)stream->source.release(); // the caller keeps the source
        return nullptr;
    }
    return stream.release();
}

PInflateStream::PInflateStream(PStream* source)
    : PStream(nullptr, nullptr, BUFFER_SIZE, 1), source(source) {
    if (source != nullptr) {
        name = const_cast<char*>(source->getName());
        path = const_cast<char*>(source->getPath());
    }
    (void)decoder.begin(this, refill); // a failed start shows in the status
    updateStatus();
}

PInflateStream::~PInflateStream() {
    // The texts belong to the source, which frees them; the source goes with its handle.
    name = nullptr;
    path = nullptr;
}

void PInflateStream::refill(PInflateState* state) {
    PInflateStream* stream = (PInflateStream*)state->getOwner();
    size_t count = stream->source ? stream->source->read(stream->input, INPUT_SIZE) : 0;
    state->setInput(stream->input, stream->input + count);
}

void PInflateStream::updateStatus() {
    const PResult sourceStatus = source ? source->getStatus() : PE_NULL_POINTER;
    status = sourceStatus != PE_NO_ERROR ? sourceStatus : decoder.getError();
}

size_t PInflateStream::rawRead(void* destination, size_t n) {
    size_t delivered = 0;
    (void)decoder.read(destination, n, &delivered); // a failure shows in the status
    updateStatus();
    return delivered;
}

// The decoded bytes left, buffered or not, are dropped: the stream stands at its end afterwards. The decoder
// checks each member's trailer as it passes. A source that is itself a decoding stream is then finished too
// (its own trailer may still lie ahead).
PResult PInflateStream::finishReading() {
    readPosition = fill;
    uint8_t dropped[BUFFER_SIZE];
    while (rawRead(dropped, sizeof(dropped)) == sizeof(dropped)) {
    }
    if (status == PE_NO_ERROR && source) {
        status = source->finishReading();
    }
    return status;
}

bool PInflateStream::rawSeek(int64_t n) {
    if (n < 0) {
        return false;
    }
    uint8_t dropped[BUFFER_SIZE];
    uint64_t left = (uint64_t)n;
    while (left > 0) {
        size_t piece = (size_t)umin<uint64_t>(left, sizeof(dropped));
        if (rawRead(dropped, piece) != piece) {
            return false;
        }
        left -= piece;
    }
    return true;
}

} // namespace VRDX

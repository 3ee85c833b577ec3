#include "engine/render/image/PInflateStream.h"

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"

namespace VRDX {

PElementType PInflateStream::staticType(&PStream::staticType);

PInflateStream* PInflateStream::create(PStream* source) {
    POwner<PInflateStream> stream(new PInflateStream(source));
    if (stream != nullptr && (!stream->hasBuffer() || stream->input.get() == nullptr)) {
        (void)stream->source.release(); // the caller keeps the source
        return nullptr;
    }
    return stream.release();
}

// The source's block size when it is a power of two no larger than INPUT_ALIGNMENT_LIMIT, else a cache line.
static size_t inputAlignment(const PStream* source) {
    const uint32_t block = source != nullptr ? source->getBlockSize() : 0;
    const bool usable =
        block != 0 && (block & (block - 1)) == 0 && block <= PInflateStream::INPUT_ALIGNMENT_LIMIT;
    return usable ? umax<size_t>(block, 64) : 64;
}

PInflateStream::PInflateStream(PStream* source)
    : PStream(nullptr, nullptr, BUFFER_SIZE, 1), source(source),
      input(PMemory::allocateAligned(INPUT_SIZE, inputAlignment(source))) {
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
    uint8_t* input = (uint8_t*)stream->input.get();
    size_t count = stream->source && input != nullptr ? stream->source->read(input, INPUT_SIZE) : 0;
    state->setInput(input, input + count);
}

void PInflateStream::updateStatus() {
    const PResult sourceStatus = source ? source->getStatus() : PE_NULL_POINTER;
    if (input.get() == nullptr) {
        status = PE_OUT_OF_MEMORY;
        return;
    }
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

uint64_t PInflateStream::rawMostBytesLeft() const {
    const uint64_t source = this->source ? this->source->getMostBytesLeft() : 0;
    // The input block's bytes not decoded yet, and what the decoder holds decoded and not handed out.
    const uint64_t taken = INPUT_SIZE;
    const uint64_t held = PInflateState::WINDOW_SIZE + PInflateState::STEP_ROOM;
    if (source >= (UINT64_MAX - held) / PInflateState::MAX_EXPANSION - taken) {
        return UINT64_MAX;
    }
    return (source + taken) * PInflateState::MAX_EXPANSION + held;
}

} // namespace VRDX

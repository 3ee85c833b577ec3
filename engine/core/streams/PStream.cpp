#include "engine/core/streams/PStream.h"

#include <cstring>
#include <numeric>

#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/core/streams/PStreamHandler.h"

namespace VRDX {

PElementType PStream::staticType(&PBase::staticType);
constinit PRegistry<PStreamHandler, &PStreamHandler::next> PStream::handlers;

static const size_t ENTIRE_STREAM_PIECE = 2048;
static const size_t ENTIRE_STREAM_PIECES = 64;

static bool isAligned(const void* address, uint32_t alignment) {
    return (uintptr_t)address % alignment == 0;
}

PStream::PStream(const char* name, const char* path, uint32_t bufferSize, uint32_t blockSize)
    : bufferSize(umax(bufferSize, MIN_BUFFER_SIZE)),
      blockSize(blockSize != 0 ? blockSize : umax(bufferSize, 1u)), name(PStringPool::get().copyText(name)),
      path(PStringPool::get().copyText(path)) {
    // The heap keeps a pointer just before each block, so the alignment is also a multiple of 8.
    buffer = (uint8_t*)PMemory::allocateAligned(this->bufferSize, std::lcm<size_t>(this->blockSize, 8));
}

PStream::~PStream() {
    PStringPool::get().free(name);
    PStringPool::get().free(path);
    PMemory::free(buffer);
}

bool PStream::refill() {
    fill = rawRead(buffer, bufferSize);
    readPosition = 0;
    return fill != 0;
}

size_t PStream::readInto(void* destination, size_t n, uint32_t alignment) {
    if (destination == nullptr || buffer == nullptr) {
        return 0;
    }
    uint8_t* out = (uint8_t*)destination;
    size_t wanted = n;
    while (wanted > 0) {
        if (readPosition == bufferSize && wanted >= bufferSize && isAligned(out, alignment)) {
            size_t whole = wanted - wanted % bufferSize;
            size_t got = rawRead(out, whole);
            out += got;
            wanted -= got;
            if (got < whole) {
                break;
            }
            continue;
        }
        if (readPosition >= fill && !refill()) {
            break;
        }
        size_t count = umin(fill - readPosition, wanted);
        memcpy(out, buffer + readPosition, count);
        readPosition += count;
        out += count;
        wanted -= count;
        // A short refill that has been used up means the stream has ended.
        if (readPosition == fill && fill < bufferSize) {
            break;
        }
    }
    return n - wanted;
}

bool PStream::write(const void* source, size_t n) {
    if (n == 0) {
        return true;
    }
    if (source == nullptr || buffer == nullptr) {
        return false;
    }
    const uint8_t* in = (const uint8_t*)source;
    if (pending + n < bufferSize) {
        memcpy(buffer + pending, in, n);
        pending += n;
        return true;
    }
    size_t first = bufferSize - pending;
    memcpy(buffer + pending, in, first);
    bool written = rawWrite(buffer, bufferSize);
    pending = 0;
    in += first;
    n -= first;
    size_t whole = n - n % bufferSize;
    if (whole > 0 && isAligned(in, blockSize)) {
        written &= rawWrite(in, whole);
    } else {
        for (size_t done = 0; done < whole; done += bufferSize) {
            memcpy(buffer, in + done, bufferSize);
            written &= rawWrite(buffer, bufferSize);
        }
    }
    in += whole;
    n -= whole;
    memcpy(buffer, in, n);
    pending = n;
    return written;
}

bool PStream::skip(size_t n) {
    if (buffer == nullptr) {
        return n == 0;
    }
    // The largest whole number of buffers one relative seek can move.
    const size_t maxSeek = (size_t)(INT64_MAX / bufferSize) * bufferSize;
    size_t left = n;
    while (left > 0) {
        if (readPosition == bufferSize && left >= bufferSize) {
            size_t whole = umin(left - left % bufferSize, maxSeek);
            if (!rawSeek((int64_t)whole)) {
                return false;
            }
            left -= whole;
            continue;
        }
        if (readPosition >= fill && !refill()) {
            return false;
        }
        size_t count = umin(fill - readPosition, left);
        readPosition += count;
        left -= count;
    }
    return true;
}

int PStream::getcRefilling() {
    uint8_t byte;
    return read(&byte, 1) == 1 ? byte : -1;
}

PResult PStream::readBuffered(void* destination, size_t n, size_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (n == 0) {
        return PE_NO_ERROR;
    }
    if (destination == nullptr) {
        return PE_NULL_POINTER;
    }
    if (buffer == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    if (readPosition >= fill) {
        refill();
    }
    size_t count = umin(fill - readPosition, n);
    memcpy(destination, buffer + readPosition, count);
    if (bytesRead != nullptr) {
        *bytesRead = count;
    }
    return count < n ? PE_INSUFFICIENT_DATA : PE_NO_ERROR;
}

bool PStream::close() {
    bool flushed = pending == 0 || rawWrite(buffer, pending);
    rawClose();
    fill = 0;
    readPosition = 0;
    pending = 0;
    blank = 0;
    return flushed;
}

// A stream that knows its length is read into one block of that size (a single read fills it). Any other is
// read into pieces, each as large as all before it together, and only a stream that ended within the limit is
// copied into one block: a stream refused for its length never holds more than the limit and a byte.
void* PStream::readEntireStream(size_t* size, bool zeroTerminate, size_t limit, PResult* result) {
    if (size != nullptr) {
        *size = 0;
    }
    setResult(result, PE_NO_ERROR);
    // One byte past the limit is enough to know the stream is too long.
    const size_t most = limit < SIZE_MAX ? limit + 1 : SIZE_MAX;
    size_t first = ENTIRE_STREAM_PIECE;
    const int64_t rawLeft = rawBytesLeft();
    if (rawLeft >= 0) {
        // One byte more than the count: a read that fills the block says the stream goes on.
        const uint64_t left = (uint64_t)rawLeft + (fill - readPosition);
        first = left < (uint64_t)SIZE_MAX ? (size_t)left + 1 : SIZE_MAX;
    }
    struct Piece {
        PMemoryHolder block;
        size_t filled = 0;
    };
    // Each piece at least doubles the total, so this many cover any size.
    Piece pieces[ENTIRE_STREAM_PIECES];
    size_t count = 0;
    size_t total = 0;
    for (;;) {
        const size_t wanted = umin(count == 0 ? first : umax(total, ENTIRE_STREAM_PIECE), most - total);
        if (count == ENTIRE_STREAM_PIECES) {
            setResult(result, PE_OUT_OF_MEMORY);
            return nullptr;
        }
        Piece& piece = pieces[count++];
        piece.block.reset(PMemory::allocate(wanted));
        if (piece.block.get() == nullptr) {
            setResult(result, PE_OUT_OF_MEMORY);
            return nullptr;
        }
        piece.filled = read(piece.block.get(), wanted);
        total += piece.filled;
        if (total > limit) {
            setResult(result, PE_OUT_OF_RANGE);
            return nullptr;
        }
        if (piece.filled < wanted) {
            break;                              // the end, with room for the terminating zero behind it
        }
    }
    PMemoryHolder whole;
    if (count == 1) {
        whole.reset(pieces[0].block.release());
    } else {
        whole.reset(PMemory::allocate(total + 1));
        if (whole.get() == nullptr) {
            setResult(result, PE_OUT_OF_MEMORY);
            return nullptr;
        }
        size_t at = 0;
        for (size_t i = 0; i < count; i++) {
            memcpy((uint8_t*)whole.get() + at, pieces[i].block.get(), pieces[i].filled);
            at += pieces[i].filled;
            pieces[i].block.reset(nullptr);
        }
    }
    if (zeroTerminate) {
        ((uint8_t*)whole.get())[total] = 0;
    }
    if (size != nullptr) {
        *size = total + (zeroTerminate ? 1 : 0);
    }
    return whole.release();
}

void PStream::registerHandler(PStreamHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    // Pushing a listed record again would close the list into a ring.
    (void)handlers.remove(handler);
    handlers.pushFront(handler);
}

void PStream::unregisterHandler(PStreamHandler* handler) {
    (void)handlers.remove(handler);
}

// A filter that refuses the stream answers null; the stream is then closed and deleted.
PStream* PStream::applyFilters(PStream* opened) {
    PStreamHandle stream(opened);
    bool changed = true;
    while (changed) {
        changed = false;
        for (PStreamHandler* handler = handlers.getFirst(); handler != nullptr; handler = handler->next) {
            if (handler->filter == nullptr) {
                continue;
            }
            PStream* filtered = handler->filter(stream.get());
            if (filtered == nullptr) {
                return nullptr;
            }
            changed |= filtered != stream.get();
            (void)stream.release(); // a new filter stream owns the one it stands on
            stream.reset(filtered);
        }
    }
    return stream.release();
}

PStream* PStream::open(const char* name, const char* baseURL, bool readMode) {
    if (baseURL == nullptr) {
        return nullptr;
    }
    PStreamHandler* handler = handlers.findIf([baseURL](const PStreamHandler* listed) {
        return listed->scheme != nullptr && strncmp(baseURL, listed->scheme, strlen(listed->scheme)) == 0;
    });
    if (handler == nullptr || handler->open == nullptr) {
        return nullptr;
    }
    PStream* stream = handler->open(name, baseURL, readMode);
    if (stream == nullptr || !readMode || !stream->isOpen()) {
        return stream;
    }
    return applyFilters(stream);
}

} // namespace VRDX

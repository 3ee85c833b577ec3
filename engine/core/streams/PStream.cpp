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

size_t PStream::read(void* destination, size_t n) {
    if (destination == nullptr || buffer == nullptr) {
        return 0;
    }
    uint8_t* out = (uint8_t*)destination;
    size_t wanted = n;
    while (wanted > 0) {
        if (readPosition == bufferSize && wanted >= bufferSize && isAligned(out, blockSize)) {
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

// One block, sized from the stream's own count when it has one (a single read then fills it), else grown by
// doubling from ENTIRE_STREAM_PIECE. The block always keeps one byte more than was asked for: a read that
// fills it says the stream goes on, and a read that does not leaves room for the terminating zero.
void* PStream::readEntireStream(size_t* size, bool zeroTerminate, size_t limit, PResult* result) {
    if (size != nullptr) {
        *size = 0;
    }
    setResult(result, PE_NO_ERROR);
    const int64_t rawLeft = rawBytesLeft();
    size_t capacity = ENTIRE_STREAM_PIECE - 1;
    if (rawLeft >= 0) {
        const uint64_t left = (uint64_t)rawLeft + (fill - readPosition);
        capacity = left < (uint64_t)SIZE_MAX ? (size_t)left : SIZE_MAX;
    }
    capacity = umin(capacity, limit);
    capacity += capacity < SIZE_MAX ? 1 : 0;
    PMemoryHolder block(PMemory::allocate(capacity));
    if (block.get() == nullptr) {
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    size_t total = 0;
    for (;;) {
        // One byte past the limit is enough to know the stream is too long.
        size_t wanted = capacity - total;
        if (wanted > limit - total) {
            wanted = limit - total + 1;
        }
        const size_t count = read((uint8_t*)block.get() + total, wanted);
        total += count;
        if (total > limit) {
            setResult(result, PE_OUT_OF_RANGE);
            return nullptr;
        }
        if (count < wanted) {
            break;                              // the end: total < capacity, so the terminator fits
        }
        if (capacity == SIZE_MAX) {
            setResult(result, PE_OUT_OF_MEMORY);
            return nullptr;
        }
        // Never more than the limit allows plus the probing byte.
        const size_t most = limit < SIZE_MAX ? limit + 1 : SIZE_MAX;
        capacity = umin(capacity <= SIZE_MAX / 2 ? capacity * 2 : SIZE_MAX, most);
        PMemoryHolder grown(PMemory::allocate(capacity));
        if (grown.get() == nullptr) {
            setResult(result, PE_OUT_OF_MEMORY);
            return nullptr;
        }
        memcpy(grown.get(), block.get(), total);
        block.reset(grown.release());
    }
    if (zeroTerminate) {
        ((uint8_t*)block.get())[total] = 0;
    }
    if (size != nullptr) {
        *size = total + (zeroTerminate ? 1 : 0);
    }
    return block.release();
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

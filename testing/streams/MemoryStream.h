#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/streams/PStream.h"

namespace VRDX::Testing {

/*
===============================================================================

    MemoryStream

    A stream over a byte string, for the tests, fuzzers and benchmarks.
    It records the size and destination of every raw read and raw write, so
    a test can see whether a transfer went through the buffer or bypassed
    it; seeks may run past the end, as they may on a file. It can tell its
    size (right or wrong by a skew) and fail its raw reads at an offset.

===============================================================================
*/
class MemoryStream : public PStream {
public:
    explicit MemoryStream(std::string content, uint32_t bufferSize = 2048, uint32_t blockSize = 0,
                          const char* name = "memory", const char* path = "mem:")
        : PStream(name, path, bufferSize, blockSize), content(std::move(content)) {
        setStatus(PE_NO_ERROR);                 // open from the start, like a file stream that opened
    }
    ~MemoryStream() override {
        if (fate != nullptr) {
            fate->destroyed = true;
            fate->closes = closeCount;
        }
    }

    size_t rawRead(void* destination, size_t n) override {
        const size_t end = std::min(content.size(), failAt);
        size_t count = position < end ? std::min(n, end - position) : 0;
        if (count < n && end < content.size() && getStatus() == PE_NO_ERROR) {
            setStatus(PE_UNKNOWN_ERROR);        // the device failed at failAt
        }
        memcpy(destination, content.data() + position, count);
        position += count;
        reads.push_back({destination, n});
        return count;
    }
    bool rawSeek(int64_t n) override {
        position += (size_t)n;
        seeks.push_back((size_t)n);
        return true;
    }
    bool rawWrite(const void* source, size_t n) override {
        writes.push_back({source, n});
        if (failWrites) {
            return false;
        }
        written.append((const char*)source, n);
        return true;
    }
    bool rawClose() override {
        opened = false;
        closeCount++;
        return true;
    }
    bool isOpen() const override { return opened; }
    int64_t rawBytesLeft() const override {
        return sizeKnown ? (int64_t)(content.size() - std::min(position, content.size())) + sizeSkew : -1;
    }
    bool rawOpen(const char* name, const char* baseURL, bool readMode) override { return false; }

    struct Fate {
        bool destroyed = false;
        int closes = 0;                         // closes before it was destroyed
    };
    struct Transfer {
        const void* address;
        size_t size;
    };

    const uint8_t* getBuffer() const { return buffer; }

    std::string content;
    size_t position = 0;
    bool opened = true;
    bool failWrites = false;
    size_t failAt = SIZE_MAX;                   // raw reads end there with PE_UNKNOWN_ERROR
    bool sizeKnown = false;                     // rawBytesLeft answers the bytes left plus sizeSkew
    int64_t sizeSkew = 0;
    int closeCount = 0;
    Fate* fate = nullptr;                       // filled in by the destructor
    std::string written;
    std::vector<Transfer> reads;
    std::vector<Transfer> writes;
    std::vector<size_t> seeks;
};

} // namespace VRDX::Testing

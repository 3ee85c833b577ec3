// Drives the buffered stream layer with random contents, buffer and block sizes, request sizes and
// destination alignments, over a memory stream or a real file, and checks every answer against the
// content: reads, peeks, skips, single bytes, whole-stream reads and buffered writes.

#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/core/streams/PStreamHandler.h"
#include "fuzz/FuzzCheck.h"
#include "testing/streams/MemoryStream.h"

using namespace VRDX;
using Fuzz::check;

namespace {

const size_t MAX_REQUEST = 40000;

// Contents far longer than the input: a length and a seed for bytes whose values only need to differ.
std::string makeContent(FuzzedDataProvider& input) {
    std::string content(input.ConsumeIntegralInRange<size_t>(0, 60000), '\0');
    uint32_t state = input.ConsumeIntegral<uint32_t>() | 1;
    for (char& c : content) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = (char)state;
    }
    return content;
}

// The content as a file opened through the "file" scheme under another letter case; the file and its
// folder are removed at once (the open stream keeps the content), so nothing is left behind.
PStream* openFile(const std::string& content) {
    char pattern[] = "/tmp/vrdx-streams-fuzz-XXXXXX";
    check(mkdtemp(pattern) != nullptr);
    std::string folder = pattern;
    std::string path = folder + "/content.bin";
    FILE* file = fopen(path.c_str(), "wb");
    check(file != nullptr);
    check(fwrite(content.data(), 1, content.size(), file) == content.size());
    fclose(file);
    PStream* stream = PStream::open("CONTENT.BIN", ("file:" + folder).c_str(), true);
    unlink(path.c_str());
    rmdir(folder.c_str());
    check(stream != nullptr && stream->isOpen());
    return stream;
}

// A request size: often one that ends exactly at a buffer end, or spans whole buffers, since those take the
// paths that bypass the buffer. Buffers are filled whole except at the end of the content, so their ends
// lie at multiples of the buffer size.
size_t requestSize(FuzzedDataProvider& input, size_t position, size_t bufferSize) {
    size_t toBufferEnd = bufferSize - position % bufferSize;
    size_t wholeBuffers = bufferSize * input.ConsumeIntegralInRange<size_t>(0, 3);
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return input.ConsumeIntegralInRange<size_t>(0, MAX_REQUEST);
    case 1:
        return toBufferEnd;
    case 2:
        return toBufferEnd + wholeBuffers + input.ConsumeIntegralInRange<size_t>(0, 2);
    default:
        return wholeBuffers;
    }
}

void readAndCompare(FuzzedDataProvider& input, PStream* stream, const std::string& content) {
    uint8_t* scratch = (uint8_t*)PMemory::allocateAligned(MAX_REQUEST + 64, 4096);
    size_t position = 0;                        // may pass the end after a seek
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; step++) {
        size_t remaining = position < content.size() ? content.size() - position : 0;
        size_t n = std::min(requestSize(input, position, stream->getBufferSize()), MAX_REQUEST);
        uint8_t* out = scratch + input.PickValueInArray({0, 0, 1, 8, 63});
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            size_t got = stream->read(out, n);
            check(got == std::min(n, remaining));
            check(got == 0 || memcmp(out, content.data() + position, got) == 0);
            position += got;
            break;
        }
        case 1: {
            size_t got = 12345;
            PResult result = stream->readBuffered(out, n, &got);
            check(got <= n && got <= remaining);
            check(result == (got < n ? PE_INSUFFICIENT_DATA : PE_NO_ERROR));
            check(got == 0 || memcmp(out, content.data() + position, got) == 0);
            break;
        }
        case 2:
            if (stream->skip(n)) {
                position += n;
            } else {
                check(n > remaining);
                position = std::max(position, content.size());
            }
            break;
        case 3: {
            int byte = stream->getc();
            check(byte == (remaining > 0 ? (uint8_t)content[position] : -1));
            position += remaining > 0 ? 1 : 0;
            break;
        }
        case 4: {
            bool zeroTerminate = input.ConsumeBool();
            size_t size = 0;
            uint8_t* block = (uint8_t*)stream->readEntireStream(&size, zeroTerminate);
            check(block != nullptr && size == remaining + (zeroTerminate ? 1 : 0));
            check(remaining == 0 || memcmp(block, content.data() + position, remaining) == 0);
            check(!zeroTerminate || block[remaining] == 0);
            PMemory::free(block);
            position = std::max(position, content.size());
            break;
        }
        }
    }
    PMemory::free(scratch);
}

void writeAndCompare(FuzzedDataProvider& input, uint32_t bufferSize, uint32_t blockSize) {
    Testing::MemoryStream stream("", bufferSize, blockSize);
    stream.failWrites = input.ConsumeBool();
    std::string data = makeContent(input);
    uint8_t* scratch = (uint8_t*)PMemory::allocateAligned(data.size() + 64, 4096);
    size_t offset = input.PickValueInArray({0, 1, 8});
    memcpy(scratch + offset, data.data(), data.size());
    bool written = true;
    for (size_t at = 0; at < data.size();) {
        size_t most = 3 * (size_t)stream.getBufferSize();
        size_t n = data.size() - at;
        if (input.remaining_bytes() > 0) {
            n = std::min(n, input.ConsumeIntegralInRange<size_t>(1, most));
        }
        written &= stream.write(scratch + offset + at, n);
        at += n;
    }
    written &= stream.close();
    check(written == (!stream.failWrites || data.empty()));
    check(stream.failWrites || stream.written == data);
    PMemory::free(scratch);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PStringPool::get().initialize(10240);
    PStream::registerHandler(PStream::getFileHandler());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    uint32_t bufferSize = input.ConsumeIntegralInRange<uint32_t>(0, 9000);
    uint32_t blockSize = input.PickValueInArray<uint32_t>({0, 1, 8, 12, 64, 100, 4096});
    int mode = input.ConsumeIntegralInRange(0, 2);
    if (mode == 2) {
        writeAndCompare(input, bufferSize, blockSize);
        return 0;
    }
    std::string content = makeContent(input);
    PStreamHandle stream(mode == 0 ? new Testing::MemoryStream(content, bufferSize, blockSize)
                                   : openFile(content));
    readAndCompare(input, stream.get(), content);
    return 0;
}

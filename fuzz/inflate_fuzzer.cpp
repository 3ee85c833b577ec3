// Feeds outside bytes to the deflate decoder: as raw deflate blocks behind a zlib header, as a whole
// stream whose own first bytes pick zlib, gzip or nothing, and through the gzip filter and the inflate
// stream over a memory stream. The first input byte picks the road, the refill piece size, the read
// size and, for the decoder driven directly, the plain form of its fast loop. Decoding must stay inside its
// buffers, end, answer one of its codes and keep its first error, and hand out exactly the bytes and the
// code of the plain bit-at-a-time decoder; through the inflate stream the code is its status, also for a
// reader that stopped early and asked finishReading.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/memory/PStringPool.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/render/image/PInflateState.h"
#include "engine/render/image/PInflateStream.h"
#include "engine/render/image/PUtilityInflate.h"
#include "engine/render/image/tests/BitwiseInflate.h"
#include "fuzz/FuzzCheck.h"
#include "testing/streams/MemoryStream.h"

using namespace VRDX;
using Fuzz::check;

namespace {

struct Feeder {
    const uint8_t* data;
    size_t size;
    size_t piece;
    size_t position = 0;

    static void refill(PInflateState* state) {
        Feeder* feeder = (Feeder*)state->getOwner();
        size_t count = std::min(feeder->piece, feeder->size - feeder->position);
        state->setInput(feeder->data + feeder->position, feeder->data + feeder->position + count);
        feeder->position += count;
    }
};

void decode(const std::string& input, size_t piece, size_t readSize, bool baselineShifts) {
    Feeder feeder{(const uint8_t*)input.data(), input.size(), piece};
    auto state = std::make_unique<PInflateState>();
    state->setBaselineShifts(baselineShifts);
    bool began = state->begin(&feeder, Feeder::refill);
    check(began == (state->getError() == PE_NO_ERROR));
    std::string buffer(readSize, '\0');
    std::string output;
    for (;;) {
        size_t got = readSize + 1;
        bool ok = state->read(buffer.data(), readSize, &got);
        check(got <= readSize);
        output.append(buffer.data(), got);
        PResult error = state->getError();
        check(error == PE_NO_ERROR || error == PE_CORRUPT_DATA || error == PE_INSUFFICIENT_DATA);
        if (!ok) {
            check(error != PE_NO_ERROR && got < readSize);
            check(!state->read(buffer.data(), readSize, &got) && got == 0);
            break;
        }
        if (got < readSize) {
            break;
        }
    }
    Testing::BitwiseInflate::Result expected = Testing::BitwiseInflate(input).run();
    check(output == expected.output && state->getError() == expected.error);
}

// The inflate stream hands out what the plain decoder decodes and its status is the plain decoder's code,
// whether the reader reads to the end or stops part-way and asks finishReading.
void filter(const std::string& input, size_t readSize, bool stopEarly) {
    const std::string file = "\x1F\x8B" + input;
    auto* source = new Testing::MemoryStream(file, 2048, 0, "fuzz.vrdx.gz", "mem:");
    PStreamHandle stream(PUtilityInflate::openFilter(source));
    check(stream && stream.get() != source);
    std::string buffer(readSize, '\0');
    std::string output;
    size_t got;
    while ((got = stream->read(buffer.data(), readSize)) == readSize && !stopEarly) {
        output.append(buffer.data(), got);
    }
    output.append(buffer.data(), got);
    const PResult status = stream->finishReading();
    check(stream->read(buffer.data(), readSize) == 0);
    Testing::BitwiseInflate::Result expected = Testing::BitwiseInflate(file).run();
    check(status == expected.error && stream->getStatus() == status);
    check(expected.output.compare(0, output.size(), output) == 0);
    check(stopEarly || output == expected.output);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PStringPool::get().initialize(10240);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t control = data[0];
    const std::string body((const char*)data + 1, size - 1);
    const size_t pieces[] = {1, 3, 64, SIZE_MAX};
    const size_t readSizes[] = {1, 7, 4096, 100000};
    const size_t piece = pieces[(control >> 2) & 3];
    const size_t readSize = readSizes[(control >> 4) & 3];
    const bool baselineShifts = (control & 0x40) != 0;
    switch (control & 3) {
    case 0:
        decode("\x78\x9c" + body, piece, readSize, baselineShifts);
        break;
    case 1:
        decode(body, piece, readSize, baselineShifts);
        break;
    default:
        filter(body, readSize, (control & 3) == 3);
        break;
    }
    return 0;
}

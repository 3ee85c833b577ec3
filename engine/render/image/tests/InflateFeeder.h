#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image/PInflateState.h"

namespace VRDX::Testing {

/*
===============================================================================

    InflateFeeder

    Runs the decoder over compressed bytes held in memory, handing them to
    the refill callback in pieces of a chosen size, and collects everything
    that reads deliver until the data ends or a read fails. Reads take the
    given sizes in turn, each into a buffer of exactly its size, so a read
    that writes past what it was asked for shows under the sanitizers.

===============================================================================
*/
struct Decoded {
    bool began = false;                         // begin's answer
    bool ok = true;                             // every read answered true
    bool errorKept = false;                     // after a failed read, the next one failed too
    PResult error = PE_NO_ERROR;
    bool finished = false;
    std::string output;
};

class InflateFeeder {
public:
    // baselineShifts pins the decoder's fast loop to its plain x86-64 form.
    InflateFeeder(const std::string& input, size_t piece, bool baselineShifts = false)
        : input(input), piece(piece), baselineShifts(baselineShifts) {}

    static void refill(PInflateState* state) {
        InflateFeeder* feeder = (InflateFeeder*)state->getOwner();
        size_t count = std::min(feeder->piece, feeder->input.size() - feeder->position);
        const uint8_t* at = (const uint8_t*)feeder->input.data() + feeder->position;
        state->setInput(at, at + count);
        feeder->position += count;
    }

    Decoded run(size_t readSize) { return run(std::vector<size_t>{readSize}); }

    Decoded run(const std::vector<size_t>& readSizes) {
        auto state = std::make_unique<PInflateState>();
        state->setBaselineShifts(baselineShifts);
        Decoded result;
        result.began = state->begin(this, refill);
        std::vector<std::unique_ptr<char[]>> buffers;
        for (size_t size : readSizes) {
            buffers.emplace_back(new char[size]);
        }
        // Output is bounded by the input (every symbol costs at least a bit); the cap only stops a runaway.
        for (size_t turn = 0; result.output.size() <= limit; turn = (turn + 1) % readSizes.size()) {
            const size_t readSize = readSizes[turn];
            char* const buffer = buffers[turn].get();
            size_t got = 0;
            if (!state->read(buffer, readSize, &got)) {
                result.ok = false;
                result.output.append(buffer, got);
                size_t again = 0;
                result.errorKept = !state->read(buffer, readSize, &again) && again == 0;
                break;
            }
            result.output.append(buffer, got);
            if (got < readSize) {
                break;
            }
        }
        result.error = state->getError();
        result.finished = state->isFinished();
        return result;
    }

    static const size_t limit = 64u << 20;

private:
    const std::string& input;
    size_t piece;
    bool baselineShifts;
    size_t position = 0;
};

inline Decoded inflateAll(const std::string& input, size_t piece = SIZE_MAX, size_t readSize = 5000) {
    return InflateFeeder(input, piece).run(readSize);
}

inline Decoded inflateAll(const std::string& input, size_t piece, const std::vector<size_t>& readSizes,
                          bool baselineShifts = false) {
    return InflateFeeder(input, piece, baselineShifts).run(readSizes);
}

} // namespace VRDX::Testing

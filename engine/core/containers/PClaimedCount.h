#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/platform/PArray.h"

namespace VRDX {

/*
===============================================================================

    readClaimedCount

    A count that outside bytes give (a size in a header, an element count
    in a scene file) is a claim, not a promise: the bytes behind it may
    never come. readClaimedCount reads such a count of values, each
    unitBytes long, onto the end of a byte array in pieces, and grows the
    array as the pieces arrive: the first piece is at most firstCount
    values (all of them when the claim is no larger), and the array then
    doubles, never past the claim. A claim that the data does not back
    therefore never makes a load allocate more than firstCount values or
    twice what has arrived.

    readPiece(uint8_t* into, size_t n) reads the next n values on from
    where the last piece ended and answers PE_NO_ERROR, or the failure (for
    example PE_INSUFFICIENT_DATA when the data ends first), which ends the
    read and is the answer.

        PArray<uint8_t> bytes;
        PResult result = readClaimedCount(bytes, claimedSize, 1, FIRST_PIECE, [&](uint8_t* into, size_t n) {
            return stream->read(into, n) == n ? PE_NO_ERROR : PE_INSUFFICIENT_DATA;
        });

    The array's block exists afterwards even for a claim of 0.
    PE_OUT_OF_MEMORY when the array cannot grow (or the claim cannot be a
    size); after a failure the array holds the pieces read before it.

===============================================================================
*/
template <typename ReadPiece>
[[nodiscard]] PResult readClaimedCount(PArray<uint8_t>& into, uint64_t count, size_t unitBytes,
                                       size_t firstCount, ReadPiece&& readPiece) {
    const size_t unit = unitBytes != 0 ? unitBytes : 1;
    const size_t start = into.size();
    if (count > (SIZE_MAX - start) / unit) {
        return PE_OUT_OF_MEMORY;
    }
    const size_t target = start + (size_t)count * unitBytes;
    size_t room =
        start + (size_t)(count < firstCount ? count : (firstCount != 0 ? firstCount : 1)) * unitBytes;
    if (!into.reserve(room)) {
        return PE_OUT_OF_MEMORY;
    }
    if (unitBytes == 0) {
        return count != 0 ? readPiece(into.data() + start, (size_t)count) : PE_NO_ERROR;
    }
    while (into.size() < target) {
        if (!into.reserve(room)) {
            return PE_OUT_OF_MEMORY;
        }
        const size_t done = into.size();
        uint8_t* at = into.extend(room - done);
        const PResult result = readPiece(at, (room - done) / unitBytes);
        if (result != PE_NO_ERROR) {
            into.truncate(done);
            return result;
        }
        const size_t doubled = start + (room - start) * 2;
        room = (room - start) <= (target - start) / 2 ? doubled : target;
    }
    return PE_NO_ERROR;
}

} // namespace VRDX

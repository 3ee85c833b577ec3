#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PArray.h"

namespace VRDX {

/*
===============================================================================

    readClaimedCount

    A count that outside bytes give (a size in a header, an element count
    in a scene file) is a claim, not a promise: the bytes behind it may
    never come. readClaimedCount reads such a count of values into an
    array in pieces, and grows the array as the pieces arrive: the first
    piece is at most firstCount values (all of them when the claim is no
    larger), and the array then doubles, never past the claim. A claim
    that the data does not back therefore never makes a load allocate more
    than firstCount values or twice what has arrived.

    readPiece(T* into, size_t n) reads the next n values on from where the
    last piece ended and answers PE_NO_ERROR, or the failure (for example
    PE_INSUFFICIENT_DATA when the data ends first), which ends the read.

        PArray<uint8_t> bytes;
        PResult result = readClaimedCount(bytes, claimedSize, FIRST_PIECE, [&](uint8_t* into, size_t n) {
            return stream->read(into, n) == n ? PE_NO_ERROR : PE_INSUFFICIENT_DATA;
        });

    The values are appended to what the array holds; PE_OUT_OF_MEMORY when
    it cannot grow. On a failure the array keeps the pieces read before it.

===============================================================================
*/
template <typename T, typename ReadPiece>
[[nodiscard]] PResult readClaimedCount(PArray<T>& into, uint64_t count, size_t firstCount, ReadPiece&& readPiece) {
    if (count > SIZE_MAX - into.size()) {
        return PE_OUT_OF_MEMORY;
    }
    const size_t target = into.size() + (size_t)count;
    size_t room = into.size() + (count < firstCount ? (size_t)count : firstCount);
    if (room == into.size() && target != into.size()) {
        room++;
    }
    while (into.size() < target) {
        if (!into.reserve(room)) {
            return PE_OUT_OF_MEMORY;
        }
        const size_t piece = room - into.size();
        T* at = into.extend(piece);
        const PResult result = readPiece(at, piece);
        if (result != PE_NO_ERROR) {
            into.truncate(room - piece);
            return result;
        }
        room = room <= target / 2 ? room * 2 : target;
    }
    return PE_NO_ERROR;
}

} // namespace VRDX

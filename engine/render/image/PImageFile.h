#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/platform/PArray.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PUniqueName.h"

namespace VRDX {

class PStream;

/*
===============================================================================

    Helpers of the image loaders

    The DDS, PNG and TGA loaders read files nobody vouches for: every size
    in a header is a claim. readImageBytes reads a claim of ordinary size
    (up to 64 MiB) into one block of that size, and a larger one into a
    block that doubles as the bytes arrive (readClaimedCount), so a header
    cannot make a load allocate more than 64 MiB or twice what the file
    holds. A claim larger than what the stream can still deliver
    (PStream::getMostBytesLeft: a plain file's size, what compressed bytes
    can expand to) is refused before anything is allocated for it. Header fields are assembled from bytes, never read through
    casts.

    defaultImageAlpha is the alpha the PNG and TGA loaders give pixels
    whose file has none: 128, not 255.

===============================================================================
*/
extern uint8_t defaultImageAlpha;

// The largest claim that is allocated in one piece before its bytes have arrived.
const uint64_t IMAGE_WHOLE_CLAIM = 64u << 20;

// False when the stream cannot deliver count more bytes.
bool canHoldClaim(const PStream* stream, uint64_t count);
// count bytes of the stream into the (empty) array. PE_INSUFFICIENT_DATA when the stream ends first (or cannot hold the claim),
// PE_OUT_OF_MEMORY without memory; the array is then empty.
PResult readImageBytes(PStream* stream, uint64_t count, PArray<uint8_t>* bytes);

inline uint32_t readLittle16(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8;
}
inline uint32_t readLittle32(const uint8_t* bytes) {
    return readLittle16(bytes) | readLittle16(bytes + 2) << 16;
}
inline uint32_t readBig32(const uint8_t* bytes) {
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}
// Four characters as a big-endian number, the first the most significant: DDS FourCC codes and PNG chunk
// types as readBig32 reads them.
constexpr uint32_t makeFourCC(char a, char b, char c, char d) {
    return (uint32_t)(uint8_t)a << 24 | (uint32_t)(uint8_t)b << 16 | (uint32_t)(uint8_t)c << 8 | (uint8_t)d;
}
inline void writeLittle32(uint8_t* bytes, uint32_t value) {
    for (uint32_t i = 0; i < 4; i++) {
        bytes[i] = (uint8_t)(value >> (8 * i));
    }
}

// A new texture of class T in the database, named "texture" made unique; null when it cannot be made.
template <typename T> T* createImageTexture(PDatabase* database) {
    PUniqueName name(database, "texture");
    return name.getName() != nullptr ? database->createObject<T>(name.getName(), nullptr) : nullptr;
}

} // namespace VRDX

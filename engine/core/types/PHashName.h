#pragma once

#include <cstdint>

namespace VRDX {

// The seed of every name hash in the engine: type names, object ids, stream sort bits.
const uint32_t NAME_HASH_SEED = 1973;

// h = seed, then h = h * 33 + (c & 31) for each byte, in 32-bit unsigned arithmetic. A length of 0
// hashes up to the terminating zero, any other length exactly that many bytes. Passing an earlier
// result as the seed continues that hash over more text. A null text answers the seed.
uint32_t hashName(const char* text, uint32_t seed, uint32_t length);

} // namespace VRDX

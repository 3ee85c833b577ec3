#pragma once

#include <cstddef>
#include <cstdint>

namespace VRDX {

/*
===============================================================================

    CRC-32

    The checksum of gzip members (and of PNG chunks): the reflected CRC-32
    of polynomial 0x04C11DB7 (0xEDB88320 reflected), register preset to all
    ones and inverted at the end. crc32Update carries the value of the bytes
    seen so far, 0 before the first, exactly as zlib's crc32 does, so the
    value of a whole is that of its pieces in turn:

        uint32_t crc = 0;
        crc = crc32Update(crc, first, firstSize);
        crc = crc32Update(crc, rest, restSize);  // == crc32Update(0, all, size)

    The decoder calls it once per decoded piece (thousands of bytes), so it
    must cost little next to decoding. On processors with the carry-less
    multiply (PCLMULQDQ, chosen once at run time) runs of 64 bytes and more
    are folded 64 bytes at a step and reduced at the end, and where it
    multiplies 512-bit registers (VPCLMULQDQ with AVX-512) runs of 256
    bytes and more are folded 256 bytes at a step; the rest, and every byte
    on processors without it, goes through eight tables, eight bytes at a
    step (slicing-by-8). Every form gives the same values; crc32Portable,
    crc32Folded and crc32FoldedWide are the forms themselves, for tests and
    benchmarks.

===============================================================================
*/
uint32_t crc32Update(uint32_t crc, const void* data, size_t size);
// Copies size bytes from source to destination (which do not overlap) and carries crc over them as
// crc32Update does, reading each byte once where the wide folding runs.
uint32_t crc32Copy(uint32_t crc, void* destination, const void* source, size_t size);

uint32_t crc32Portable(uint32_t crc, const void* data, size_t size);   // slicing-by-8 on every processor
uint32_t crc32Folded(uint32_t crc, const void* data, size_t size);     // needs hasCrc32Folding
bool hasCrc32Folding();                         // the processor has the carry-less multiply
uint32_t crc32FoldedWide(uint32_t crc, const void* data, size_t size); // needs hasCrc32WideFolding
bool hasCrc32WideFolding();                     // and multiplies four lane pairs at once

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PPrimeTable

    The first count primes in increasing order, on the engine heap, filled
    by buildPrimeTable. Building with 0 frees the array; so does the
    destructor.

===============================================================================
*/
struct PPrimeTable {
    PPrimeTable() = default;
    ~PPrimeTable();
    PPrimeTable(const PPrimeTable&) = delete;
    PPrimeTable& operator=(const PPrimeTable&) = delete;

    uint32_t* primes = nullptr;
    uint32_t count = 0;
};

// Frees the table's previous array, then fills it with the first n primes by a sieve over blocks of 4000
// numbers. PE_NO_ERROR (an empty table for n = 0), or PE_OUT_OF_MEMORY when the array cannot be allocated.
PResult buildPrimeTable(PPrimeTable& table, uint32_t n);

} // namespace VRDX

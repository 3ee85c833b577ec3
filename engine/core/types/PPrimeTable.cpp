/*
 * Collects primes block by block until the requested number is found. Each block starts unstruck,
 * loses the multiples of the divisors up to the square root of its last number, and is then read
 * in ascending order. The table takes the array only once it is full.
 */
#include "engine/core/types/PPrimeTable.h"

#include "engine/core/platform/PMemory.h"

namespace VRDX {

static const uint32_t SIEVE_BLOCK = 4000;

PPrimeTable::~PPrimeTable() {
    (void)buildPrimeTable(*this, 0);
}

static uint32_t squareRootBelow(uint32_t value) {
    uint32_t root = 1;
    while ((uint64_t)(root + 1) * (root + 1) <= value) {
        root++;
    }
    return root;
}

PResult buildPrimeTable(PPrimeTable& table, uint32_t n) {
    // The old array goes first, so a failed allocation leaves an empty table.
    PMemory::free(table.primes);
    table.primes = nullptr;
    table.count = 0;
    if (n == 0) {
        return PE_NO_ERROR;
    }
    uint32_t* primes = (uint32_t*)PMemory::allocate((size_t)n * sizeof(uint32_t));
    if (primes == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    bool struck[SIEVE_BLOCK];
    uint32_t found = 0;
    for (uint32_t low = 1; found < n; low += SIEVE_BLOCK) {
        const uint32_t high = low + SIEVE_BLOCK - 1;
        for (uint32_t i = 0; i < SIEVE_BLOCK; i++) {
            struck[i] = false;
        }
        const uint32_t limit = squareRootBelow(high);
        for (uint32_t k = 2; k <= limit; k++) {
            uint32_t multiple = (low + k - 1) / k * k;
            // Rounding low up to a multiple of k gives 4004 for low 4001 and k 7. In the first
            // block it gives k itself, which must stay unstruck, so striking starts at 2 * k.
            if (multiple <= k) {
                multiple = 2 * k;
            }
            for (; multiple <= high; multiple += k) {
                struck[multiple - low] = true;
            }
        }
        for (uint32_t number = low; number <= high && found < n; number++) {
            if (number > 1 && !struck[number - low]) {
                primes[found++] = number;
            }
        }
    }
    table.primes = primes;
    table.count = n;
    return PE_NO_ERROR;
}

} // namespace VRDX

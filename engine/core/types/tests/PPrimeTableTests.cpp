/*
 * Checks that buildPrimeTable fills a table with the first n primes in ascending order, against
 * known values and against trial division, and that building again into the same table replaces
 * what it held.
 */
#include <gtest/gtest.h>

#include "engine/core/types/PPrimeTable.h"

using namespace VRDX;

namespace {

bool isPrime(uint32_t n) {
    if (n < 2) {
        return false;
    }
    // A composite number has a divisor no larger than its square root, so 17389, the 2000th prime,
    // needs d only up to 131.
    for (uint32_t d = 2; d * d <= n; d++) {
        if (n % d == 0) {
            return false;
        }
    }
    return true;
}

TEST(PPrimeTable, FirstSixPrimes) {
    PPrimeTable table;
    ASSERT_EQ(PE_NO_ERROR, buildPrimeTable(table, 6));
    ASSERT_EQ(6u, table.count);
    const uint32_t expected[] = {2, 3, 5, 7, 11, 13};
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(expected[i], table.primes[i]);
    }
}

TEST(PPrimeTable, SixHundredthPrimeLiesInTheSecondBlock) {
    PPrimeTable table;
    ASSERT_EQ(PE_NO_ERROR, buildPrimeTable(table, 600));
    EXPECT_EQ(4409u, table.primes[599]);
}

// Across several blocks the table holds exactly the primes, in order, none skipped at a block edge.
TEST(PPrimeTable, MatchesTrialDivisionAcrossBlocks) {
    PPrimeTable table;
    ASSERT_EQ(PE_NO_ERROR, buildPrimeTable(table, 2000));
    uint32_t index = 0;
    // The index moves only when n is prime, so a skipped, repeated or composite entry fails at the
    // first place where the two sequences differ.
    for (uint32_t n = 2; index < table.count; n++) {
        if (isPrime(n)) {
            ASSERT_EQ(n, table.primes[index]) << "prime number " << index;
            index++;
        }
    }
    EXPECT_GT(table.primes[1999], 12000u);     // reached the fourth block
}

TEST(PPrimeTable, RebuildReplacesAndZeroEmpties) {
    PPrimeTable table;
    ASSERT_EQ(PE_NO_ERROR, buildPrimeTable(table, 10));
    ASSERT_EQ(PE_NO_ERROR, buildPrimeTable(table, 3));
    EXPECT_EQ(3u, table.count);
    EXPECT_EQ(5u, table.primes[2]);
    // Asking for no primes is a success, not an error, and leaves a null array.
    EXPECT_EQ(PE_NO_ERROR, buildPrimeTable(table, 0));
    EXPECT_EQ(0u, table.count);
    EXPECT_EQ(nullptr, table.primes);
}

} // namespace

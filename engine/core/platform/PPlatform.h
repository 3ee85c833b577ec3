#pragma once

#include <cstdint>
#include <ctime>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PPlatform

    Queries of the operating system. Texts go into caller buffers; a buffer
    too small for the answer gives PE_INSUFFICIENT_DATA. The user and machine
    names become the creator and creation machine of new databases; the
    machine name is the host name as the system knows it (no name-service
    lookup).

===============================================================================
*/
// The C runtime heap (malloc) as a whole, all its arenas together.
struct PHeapFigures {
    uint64_t arenaBytes = 0;    // taken from the system for the arenas (brk and arena mappings)
    uint64_t mappedBytes = 0;   // blocks mapped one by one (the large ones)
    uint64_t usedBytes = 0;     // held by the program in the arenas
    uint64_t freeBytes = 0;     // free in the arenas: the arena bytes the program does not hold
};

class PPlatform {
public:
    // size in: the buffer's bytes; out: the bytes written with the terminator, or those needed
    // (PE_INSUFFICIENT_DATA).
    static PResult getUserName(char* buffer, uint32_t* size);
    static PResult getComputerName(char* buffer, uint32_t* size);
    static PResult getCurrentDirectory(char* buffer, uint32_t size); // PE_UNKNOWN_ERROR on failure
    static PResult getEnvironmentVariable(const char* name, char* buffer, uint32_t size); // 5 unset or empty
    // The local time as "hh:mm:ss on dd/mm/yyyy".
    static PResult getTimestamp(char* buffer, uint32_t size);
    static uint32_t getProcessorCount();        // processors this process may run on, at least 1
#if defined(__x86_64__) && defined(__GNUC__)
    // Whether the processor has SSSE3's byte shuffle and multiply-adds (every x86-64 one made since 2006, but
    // not the baseline the build targets), asked once; inline, since the kernels that use them ask per call.
    static bool hasByteShuffles() {
        static const bool supported = __builtin_cpu_supports("ssse3");
        return supported;
    }
    // Whether it has AVX2's 256-bit integer operations, asked once, as hasByteShuffles.
    static bool hasWideIntegers() {
        static const bool supported = __builtin_cpu_supports("avx2");
        return supported;
    }
    // Whether it has AVX-512's byte permutes and compresses (BW, VL, VBMI and VBMI2) with BMI2's bit deposits
    // and extracts, asked once, as hasByteShuffles.
    static bool hasBytePermutes() {
        static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
                                      __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2");
        return supported;
    }
#endif
    static uint64_t getResidentBytes();         // this process's resident memory now; 0 when unknown
    static PHeapFigures getHeapFigures();       // the C runtime heap now
    // The C runtime heap's behaviour for the whole program, set once at start-up (again: no change). Blocks
    // of HEAP_MAP_THRESHOLD and more are mapped on their own and go back to the system whole when freed, so
    // the large passing blocks of a level load (files read whole, decoded images) never leave holes among the
    // records that stay; the top of the heap is kept up to HEAP_TRIM_THRESHOLD, so memory freed and taken
    // again frame after frame is not handed back and faulted in each time, nor the objects of a scene database
    // deleted and loaded again (a 55 MB scene's take about 70 MB: under 32 MB every load of it faulted some
    // 12,000 pages back in). Both fixed, which also stops the heap from raising them by itself after the first
    // large block is freed.
    static void setHeapBehaviour();
    static constexpr int HEAP_MAP_THRESHOLD = 1 << 20;
    static constexpr int HEAP_TRIM_THRESHOLD = 128 << 20;
    static PResult reportLastError();           // 9: an operating-system call failed
    // Flushes the folder that holds path, so that a rename into it survives a crash. A file system that
    // cannot is no failure: what a reader sees is the same. path is cut at its last '/' during the call
    // and restored before it returns.
    static void syncFolderOf(char* path);
    static void terminate();

    static int64_t getTime64();                 // seconds since 1970
    static bool getLocalTime(int64_t time, std::tm* out);
};

} // namespace VRDX

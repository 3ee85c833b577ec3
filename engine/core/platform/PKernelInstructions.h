#pragma once

namespace VRDX {

/*
===============================================================================

    Instruction sets of the wide kernels

    A kernel with wide paths (skinning, particle quads, the XML reader's
    integer runs) runs on the widest set the processor has; every element
    sees the same operations in the same order on each set, so all of them
    give the same results. Tests and benchmarks name a set to run a
    narrower path on a wider processor. A kernel without a path of a set's
    own reads it as the next narrower one.

    AVX512 stands for AVX-512 F with VL (every processor with 512-bit
    registers but the first many-core accelerators); a kernel that takes
    more of its extensions asks for them itself.

===============================================================================
*/

enum class KernelInstructions { SCALAR, AVX2, AVX512 };

// Around code with 512-bit intrinsics: GCC 12's pass an "undefined" register that its own flow analysis then
// reports as maybe uninitialized where they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#define VRDX_WIDE_INTRINSICS_BEGIN                                                                                \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")                 \
        _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")
#define VRDX_WIDE_INTRINSICS_END _Pragma("GCC diagnostic pop")
#else
#define VRDX_WIDE_INTRINSICS_BEGIN
#define VRDX_WIDE_INTRINSICS_END
#endif

// The processor's features are read once at start-up by the compiler's run time; this only tests bits.
inline KernelInstructions widestKernelInstructions() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
        return KernelInstructions::AVX512;
    }
    if (__builtin_cpu_supports("avx2")) {
        return KernelInstructions::AVX2;
    }
#endif
    return KernelInstructions::SCALAR;
}

} // namespace VRDX

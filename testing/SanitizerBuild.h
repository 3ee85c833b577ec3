#pragma once

/*
===============================================================================

    SanitizerBuild

    Which sanitizer a test program is built with, the same under both
    compilers: g++ defines __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__,
    clang answers __has_feature instead. A test that behaves apart under a
    sanitizer asks these, never the compiler's own macros, so that it is
    not silently skipped (or run where it cannot pass) under the other
    compiler.

        #include "testing/SanitizerBuild.h"
        #if VRDX_ADDRESS_SANITIZER
            __lsan_do_recoverable_leak_check();
        #endif

===============================================================================
*/

#if defined(__SANITIZE_ADDRESS__)
#define VRDX_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VRDX_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(VRDX_ADDRESS_SANITIZER)
#define VRDX_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer) && !defined(VRDX_THREAD_SANITIZER)
#define VRDX_THREAD_SANITIZER 1
#endif
#endif
#if !defined(VRDX_ADDRESS_SANITIZER)
#define VRDX_ADDRESS_SANITIZER 0
#endif
#if !defined(VRDX_THREAD_SANITIZER)
#define VRDX_THREAD_SANITIZER 0
#endif

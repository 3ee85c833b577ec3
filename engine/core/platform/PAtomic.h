#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    Interlocked operations on plain 32-bit words, all sequentially consistent
    but atomicStoreRelease.
    Spin locks, the reader/writer lock and the flags shared between threads
    are built on them.

===============================================================================
*/

// Stores newValue when *address equals expected; true when the exchange took place.
inline bool compareAndSwap(volatile uint32_t* address, uint32_t newValue, uint32_t expected) {
    return __atomic_compare_exchange_n(address, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

inline uint32_t atomicLoad(const volatile uint32_t* address) {
    return __atomic_load_n(address, __ATOMIC_SEQ_CST);
}

inline void atomicStore(volatile uint32_t* address, uint32_t value) {
    __atomic_store_n(address, value, __ATOMIC_SEQ_CST);
}

// A store with release order only: what was written before it is seen before it, but a later load may be
// done ahead of it. Enough to free a lock, and on x86 a plain move instead of a locked exchange.
inline void atomicStoreRelease(volatile uint32_t* address, uint32_t value) {
    __atomic_store_n(address, value, __ATOMIC_RELEASE);
}
// Adds and returns the new value.
inline uint32_t atomicAdd(volatile uint32_t* address, uint32_t value) {
    return __atomic_add_fetch(address, value, __ATOMIC_SEQ_CST);
}

// Stores the value and returns the old one.
inline uint32_t atomicExchange(volatile uint32_t* address, uint32_t value) {
    return __atomic_exchange_n(address, value, __ATOMIC_SEQ_CST);
}

// One step of a busy wait: tells the processor that this thread is spinning.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace VRDX

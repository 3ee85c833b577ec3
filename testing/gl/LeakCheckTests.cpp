// The leak check under the GL test programs' sanitizer settings: it must get through a thread-local block
// of a module loaded at run time, wherever the allocator put the block, and it must still find a leak.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "testing/SanitizerBuild.h"

#if VRDX_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#define VRDX_LEAK_CHECK 1
#endif

namespace {

constexpr uintptr_t kPageSize = 4096;

#if defined(VRDX_LEAK_CHECK)
// The allocation is made on a thread of its own that has ended before the check, and handed back disguised, so
// that no copy of its address is left where the check looks: made on this thread, a stale copy in a register
// or in a stack slot below a later frame could keep it reachable, and the check found no leak now and then.
uintptr_t allocateUnreferenced() {
    uintptr_t disguised = 0;
    std::thread allocating([&disguised] { disguised = reinterpret_cast<uintptr_t>(std::malloc(40)) ^ ~uintptr_t(0); });
    allocating.join();
    return disguised;
}
#endif

} // namespace

TEST(LeakCheck, GetsThroughAThreadLocalBlockSixteenBytesIntoAPage) {
#if !defined(VRDX_LEAK_CHECK)
    GTEST_SKIP() << "built without the leak checker";
#else
    void* module = dlopen(VRDX_THREAD_LOCAL_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto blockSize = reinterpret_cast<std::size_t (*)()>(dlsym(module, "vrdxThreadLocalBlockSize"));
    auto block = reinterpret_cast<char* (*)()>(dlsym(module, "vrdxThreadLocalBlock"));
    ASSERT_NE(blockSize, nullptr);
    ASSERT_NE(block, nullptr);

    // Take allocations of the block's size until the next one the allocator hands out, one step on from the
    // last, starts 16 bytes into a page; glibc's malloc for the block on its first use then gets it.
    const std::size_t size = blockSize();
    std::vector<void*> taken;
    taken.reserve(1 << 16);
    uintptr_t previous = 0;
    bool arranged = false;
    while (!arranged && taken.size() < taken.capacity()) {
        void* p = std::malloc(size);
        taken.push_back(p);
        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        const uintptr_t step = address - previous;
        arranged = previous != 0 && step < kPageSize && (address + step) % kPageSize == 16;
        previous = address;
    }
    ASSERT_TRUE(arranged);
    const uintptr_t placed = reinterpret_cast<uintptr_t>(block());
    for (void* p : taken) {
        std::free(p);
    }
    ASSERT_EQ(placed % kPageSize, 16u) << "the allocator put the block elsewhere, so this run proves nothing";

    // With the runtime reading the 16 bytes before such a block as glibc's header of it, the check's thread
    // stopper scanned from a near-null address and the sanitizer ended the program.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST(LeakCheck, StillFindsALeak) {
#if !defined(VRDX_LEAK_CHECK)
    GTEST_SKIP() << "built without the leak checker";
#else
    const uintptr_t disguised = allocateUnreferenced();
    EXPECT_NE(__lsan_do_recoverable_leak_check(), 0);
    std::free(reinterpret_cast<void*>(disguised ^ ~uintptr_t(0)));
#endif
}

// A module loaded at run time with a thread-local block of its own, as the GL driver libraries have: glibc
// gives each thread the block on its first use, in memory it mallocs then.

#include <cstddef>

namespace {
thread_local char block[32];
}

extern "C" {

__attribute__((visibility("default"))) std::size_t vrdxThreadLocalBlockSize() {
    return sizeof(block);
}

__attribute__((visibility("default"))) char* vrdxThreadLocalBlock() {
    block[0] = 1;
    return block;
}
}

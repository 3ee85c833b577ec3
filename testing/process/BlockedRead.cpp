// A library preloaded (LD_PRELOAD) into a program run by a test, never linked into one: it stands between the
// program and the C library's read(), pread() and pread64() and makes one file's read wait for good, as a read
// of a hung network disk or a stalled device waits. Nothing of the program changes; only the test's child
// process has the library.
//
//     VRDX_BLOCKED_READ_FILE=/MENU9_PILLAR_COLLISION.vrdx.gz   a read of a descriptor whose path ends so...
//     VRDX_BLOCKED_READ_SIGN=<folder>/waiting                   ...writes this file, then waits on a read that
//                                                                never ends (a pipe nobody writes)
//
// Only a read on a thread other than the program's first (main) thread waits; the main thread's reads of the
// same file go through. The sign holds the waiting thread's id. A signal that interrupts the wait is taken as
// a device driver takes it: the read goes on waiting.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using ReadCall = ssize_t (*)(int, void*, size_t);
using PositionedReadCall = ssize_t (*)(int, void*, size_t, off_t);

template <typename Call>
Call Next(const char* name) {
    return (Call)dlsym(RTLD_NEXT, name);
}

ReadCall RealRead() {
    static const ReadCall real = Next<ReadCall>("read");
    return real;
}

// Whether a read of the descriptor on this thread is the one to hold.
bool IsHeld(int file) {
    const char* ending = std::getenv("VRDX_BLOCKED_READ_FILE");
    if (ending == nullptr || *ending == '\0' || syscall(SYS_gettid) == getpid()) {
        return false;
    }
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", file);
    char path[4096];
    const ssize_t length = readlink(link, path, sizeof(path) - 1);
    if (length <= 0) {
        return false;
    }
    path[length] = '\0';
    const size_t endingLength = std::strlen(ending);
    return (size_t)length >= endingLength && std::strcmp(path + length - endingLength, ending) == 0;
}

[[noreturn]] void WaitForever() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::abort();
    }
    if (const char* sign = std::getenv("VRDX_BLOCKED_READ_SIGN")) {
        const int file = open(sign, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file >= 0) {
            char text[32];
            const int length = std::snprintf(text, sizeof(text), "%ld\n", (long)syscall(SYS_gettid));
            (void)!write(file, text, (size_t)length);
            close(file);
        }
    }
    char byte = 0;
    for (;;) {
        // Both ends stay open: the read neither ends at the end of the pipe nor fails but when interrupted.
        (void)RealRead()(ends[0], &byte, 1);
    }
}

} // namespace

extern "C" {

ssize_t read(int file, void* buffer, size_t size) {
    if (IsHeld(file)) {
        WaitForever();
    }
    return RealRead()(file, buffer, size);
}

ssize_t pread(int file, void* buffer, size_t size, off_t offset) {
    static const PositionedReadCall real = Next<PositionedReadCall>("pread");
    if (IsHeld(file)) {
        WaitForever();
    }
    return real(file, buffer, size, offset);
}

ssize_t pread64(int file, void* buffer, size_t size, off_t offset) {
    static const PositionedReadCall real = Next<PositionedReadCall>("pread64");
    if (IsHeld(file)) {
        WaitForever();
    }
    return real(file, buffer, size, offset);
}

} // extern "C"

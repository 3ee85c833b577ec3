#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace VRDX::Testing {

/*
===============================================================================

    PeakMemory

    How much a piece of work makes the process grow at its peak, measured
    in a child process (fork) so that nothing the test process did before
    counts: the growth of the address space (VmPeak over VmSize at the
    start, which an allocation counts even before its pages are touched)
    and of the resident set (VmHWM over VmRSS). The child answers through
    a pipe and ends without running destructors. Work that needs other
    threads cannot run in the child (fork copies only the calling thread).

        const PeakMemory peak = measurePeakMemory([&] { loadImage(...); });
        EXPECT_LT(peak.addressBytes, 64u << 20);

===============================================================================
*/
struct PeakMemory {
    uint64_t addressBytes = 0;                  // VmPeak growth
    uint64_t residentBytes = 0;                 // VmHWM growth
    bool measured = false;
};

// A field of /proc/self/status in bytes ("VmPeak:" and the like); 0 when missing.
inline uint64_t statusBytes(const char* field) {
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0;
    }
    char line[256];
    uint64_t kilobytes = 0;
    while (fgets(line, sizeof(line), status) != nullptr) {
        if (strncmp(line, field, strlen(field)) == 0) {
            sscanf(line + strlen(field), "%lu", &kilobytes);
            break;
        }
    }
    fclose(status);
    return kilobytes * 1024;
}

template <typename Work> PeakMemory measurePeakMemory(Work work) {
    PeakMemory peak;
    int channel[2];
    if (pipe(channel) != 0) {
        return peak;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // A new process starts its high-water marks at what it has.
        const uint64_t size = statusBytes("VmSize:");
        const uint64_t resident = statusBytes("VmRSS:");
        work();
        PeakMemory found;
        found.addressBytes = statusBytes("VmPeak:") - size;
        found.residentBytes = statusBytes("VmHWM:") - resident;
        found.measured = true;
        _exit(write(channel[1], &found, sizeof(found)) == (ssize_t)sizeof(found) ? 0 : 1);
    }
    close(channel[1]);
    if (child > 0) {
        if (read(channel[0], &peak, sizeof(peak)) != (ssize_t)sizeof(peak)) {
            peak = PeakMemory();
        }
        waitpid(child, nullptr, 0);
    }
    close(channel[0]);
    return peak;
}

} // namespace VRDX::Testing

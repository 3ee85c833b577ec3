/*
 * Answers questions about the user, machine, process and C heap through Linux and C library calls,
 * and sets the heap's thresholds. The text queries check the caller's buffer and report through
 * PResult, and the two name queries share copyName. The numeric queries have no error result and
 * fall back to a plain value instead.
 */
#include "engine/core/platform/PPlatform.h"

#include <fcntl.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <sched.h>
#include <unistd.h>

namespace VRDX {

static PResult copyName(const char* name, char* buffer, uint32_t* size) {
    if (buffer == nullptr || size == nullptr) {
        return PE_NULL_POINTER;
    }
    // The terminator counts: "bob" needs 4. With 3 in size the buffer stays untouched and size
    // becomes 4, so the caller can retry with enough room.
    uint32_t needed = (uint32_t)std::strlen(name) + 1;
    if (needed > *size) {
        *size = needed;
        return PE_INSUFFICIENT_DATA;
    }
    std::memcpy(buffer, name, needed);
    *size = needed;
    return PE_NO_ERROR;
}

PResult PPlatform::getUserName(char* buffer, uint32_t* size) {
    char record[4096];
    passwd entry;
    passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when the user id has no entry, so both are tested.
    // The USER variable is tried next, then "unknown".
    if (getpwuid_r(getuid(), &entry, record, sizeof(record), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0') {
        return copyName(found->pw_name, buffer, size);
    }
    const char* user = std::getenv("USER");
    return copyName(user != nullptr && user[0] != '\0' ? user : "unknown", buffer, size);
}

PResult PPlatform::getComputerName(char* buffer, uint32_t* size) {
    // Asked once and kept for the life of the process, so a later change of host name is not seen.
    // Threads that arrive during the first call wait for it to finish.
    static char hostName[256];
    static std::once_flag once;
    std::call_once(once, [] {
        if (gethostname(hostName, sizeof(hostName) - 1) != 0 || hostName[0] == '\0') {
            std::strcpy(hostName, "unknown");
        }
        // gethostname may leave a name it had to cut without a terminator.
        hostName[sizeof(hostName) - 1] = '\0';
    });
    return copyName(hostName, buffer, size);
}

PResult PPlatform::getCurrentDirectory(char* buffer, uint32_t size) {
    if (buffer == nullptr) {
        return PE_NULL_POINTER;
    }
    // Read into a local buffer first, so a caller's buffer that is too small is left as it was.
    char path[4096];
    if (getcwd(path, sizeof(path)) == nullptr) {
        return reportLastError();
    }
    if (std::strlen(path) + 1 > size) {
        return PE_INSUFFICIENT_DATA;
    }
    std::strcpy(buffer, path);
    return PE_NO_ERROR;
}

PResult PPlatform::getEnvironmentVariable(const char* name, char* buffer, uint32_t size) {
    if (name == nullptr || buffer == nullptr) {
        return PE_NULL_POINTER;
    }
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') {
        return PE_INVALID_VALUE;
    }
    if (std::strlen(value) + 1 > size) {
        return PE_INSUFFICIENT_DATA;
    }
    std::strcpy(buffer, value);
    return PE_NO_ERROR;
}

PResult PPlatform::getTimestamp(char* buffer, uint32_t size) {
    if (buffer == nullptr) {
        return PE_NULL_POINTER;
    }
    std::tm local;
    if (!getLocalTime(getTime64(), &local)) {
        return reportLastError();
    }
    // tm_mon counts from 0 and tm_year from 1900. The usual text has 22 characters, so the buffer
    // needs 23 bytes.
    int written = std::snprintf(buffer, size, "%02d:%02d:%02d on %02d/%02d/%02d", local.tm_hour, local.tm_min,
                                local.tm_sec, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    // snprintf returns the full length even when it cuts the text, so a result equal to size
    // already means the last character was lost.
    return written < 0 || (uint32_t)written >= size ? PE_INSUFFICIENT_DATA : PE_NO_ERROR;
}

uint64_t PPlatform::getResidentBytes() {
    // The second number of /proc/self/statm: resident pages.
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) {
        return 0;
    }
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    const long page = sysconf(_SC_PAGESIZE);
    // Pages become bytes: 2500 resident pages of 4096 bytes give 10,240,000.
    return read == 2 && page > 0 ? (uint64_t)resident * (uint64_t)page : 0;
}

PHeapFigures PPlatform::getHeapFigures() {
    const struct mallinfo2 info = mallinfo2();
    PHeapFigures figures;
    figures.arenaBytes = info.arena;
    figures.mappedBytes = info.hblkhd;
    figures.usedBytes = info.uordblks;
    figures.freeBytes = info.fordblks;
    return figures;
}

void PPlatform::setHeapBehaviour() {
    (void)mallopt(M_MMAP_THRESHOLD, HEAP_MAP_THRESHOLD);
    (void)mallopt(M_TRIM_THRESHOLD, HEAP_TRIM_THRESHOLD);
}

uint32_t PPlatform::getProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can hold fewer processors than are online, for instance under taskset. The
    // call fails when the kernel's mask is larger than cpu_set_t, and the online count serves
    // instead.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) {
            return (uint32_t)count;
        }
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? (uint32_t)online : 1;
}

PResult PPlatform::reportLastError() {
    return PE_UNKNOWN_ERROR;
}

void PPlatform::terminate() {
}

void PPlatform::syncFolderOf(char* path) {
    // "saves/a.db" opens "saves", "/a.db" opens the root and "a.db" the current folder. The path
    // must be writable memory, not a literal.
    char* slash = strrchr(path, '/');
    int folder;
    if (slash == nullptr) {
        folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else if (slash == path) {
        // Cutting at the first character would leave an empty path, which open refuses.
        folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        *slash = 0;
        folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        *slash = '/';
    }
    if (folder >= 0) {
        fsync(folder);
        ::close(folder);
    }
}

int64_t PPlatform::getTime64() {
    return (int64_t)std::time(nullptr);
}

bool PPlatform::getLocalTime(int64_t time, std::tm* out) {
    time_t t = (time_t)time;
    // localtime_r fills the caller's record, where localtime would share one static record between
    // threads.
    return localtime_r(&t, out) != nullptr;
}

} // namespace VRDX

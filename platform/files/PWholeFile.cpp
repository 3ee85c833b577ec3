/*
 * Turns a caller's path into the system's spelling, then reads or writes the file behind it as one
 * piece, and clears away new files left by interrupted writes. Reading goes through open and
 * readAll, with the descriptor and size kept in the object between the two calls. Writing uses no
 * object state: a new file is filled, synced and renamed over the target. The resolver caches
 * folder listings, so the code that adds or removes names here also tells it to forget the folder.
 */
#include "platform/files/PWholeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/streams/PPathResolver.h"
#include "engine/core/streams/PReadableFile.h"
#include "engine/core/streams/PTemporaryName.h"

namespace VRDX {

// The path as this system names it, in a block of the engine heap; null when the path is null or memory
// runs out (*result says which).
static char* resolvedPath(const char* path, size_t extra, PResult* result) {
    if (path == nullptr) {
        *result = PE_NULL_POINTER;
        return nullptr;
    }
    const size_t size = strlen(path) + 1;
    char* resolved = (char*)PMemory::allocate(size + extra);
    if (resolved == nullptr) {
        *result = PE_OUT_OF_MEMORY;
        return nullptr;
    }
    *result = PPathResolver::resolve(path, resolved, size);
    // An empty resolved name, as from an empty path, names no file and is reported as missing.
    if (*result == PE_NO_ERROR && resolved[0] == 0) {
        *result = PE_FILE_NOT_FOUND;
    }
    if (*result != PE_NO_ERROR) {
        PMemory::free(resolved);
        return nullptr;
    }
    return resolved;
}

PResult PWholeFile::resultOf(int error) {
    return PReadableFile::resultOf(error);
}

PWholeFile::~PWholeFile() {
    close();
}

// Resetting both fields lets close run again without harm, from the destructor or from a later
// open.
void PWholeFile::close() {
    if (file >= 0) {
        ::close(file);
    }
    file = -1;
    size = 0;
}

PResult PWholeFile::open(const char* path, PFileKind kind) {
    // The former file goes first, so a failed open leaves the object closed instead of still
    // holding the old file.
    close();
    PResult result;
    PMemoryHolder resolved(resolvedPath(path, 0, &result));
    if (resolved.get() == nullptr) {
        return result;
    }
    file = PReadableFile::open((const char*)resolved.get(), kind, &size, &result);
    return result;
}

PResult PWholeFile::readAll(void* buffer, size_t capacity) {
    if (file < 0) {
        return PE_NOT_INITIALIZED;
    }
    // The capacity is checked before the buffer: a null buffer with capacity 0 gives
    // PE_OUT_OF_RANGE for a file of 10 bytes, and success for an empty one.
    if (size > capacity) {
        return PE_OUT_OF_RANGE;
    }
    if (buffer == nullptr && size != 0) {
        return PE_NULL_POINTER;
    }
    size_t done = 0;
    while (done < size) {
        // pread takes its offset from done and leaves the descriptor's position alone, so a second
        // readAll starts at the first byte again. A short read just moves done on: 4 of 10 bytes
        // leave 6 to ask for at offset 4.
        const ssize_t got = pread(file, (uint8_t*)buffer + done, (size_t)size - done, (off_t)done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return resultOf(errno);
        }
        if (got == 0) {
            return PE_INSUFFICIENT_DATA;        // the file was cut while we read it
        }
        done += (size_t)got;
    }
    return PE_NO_ERROR;
}

PResult PWholeFile::read(const char* path, PFileKind kind, void* buffer, size_t capacity, size_t* bytesRead) {
    PWholeFile file;
    PResult result = file.open(path, kind);
    if (result == PE_NO_ERROR) {
        result = file.readAll(buffer, capacity);
    }
    // *bytesRead stays untouched on failure. On success the size is the count read, because
    // readAll succeeds only with the whole file.
    if (result == PE_NO_ERROR && bytesRead != nullptr) {
        *bytesRead = (size_t)file.getSize();
    }
    return result;
}

// Goes on after short writes and interrupted calls. On false, errno still holds the error of the
// failed write for the caller to read.
static bool writeAllTo(int file, const void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(file, (const uint8_t*)data + done, size - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += (size_t)put;
    }
    return true;
}

PResult PWholeFile::write(const char* path, const void* data, size_t size, uint32_t mode) {
    if (data == nullptr && size != 0) {
        return PE_NULL_POINTER;
    }
    PResult result;
    PMemoryHolder resolvedBlock(resolvedPath(path, 0, &result));
    char* resolved = (char*)resolvedBlock.get();
    if (resolved == nullptr) {
        return result;
    }
    const size_t length = strlen(resolved);
    // Room for the resolved path, the suffix and the terminating zero. The new file must lie in
    // the target's folder, because rename cannot move a file between file systems.
    PMemoryHolder temporaryBlock(PMemory::allocate(length + PTemporaryName::SUFFIX_LENGTH + 1));
    char* temporary = (char*)temporaryBlock.get();
    if (temporary == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    memcpy(temporary, resolved, length);

    // Only the owner may open the file while it is being filled; the caller's mode is set once the
    // content is complete.
    const int file = PTemporaryName::create(temporary, length, 0600);
    if (file < 0) {
        return resultOf(errno);
    }
    // The bytes must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file. fchmod sets the bits exactly, without the process's umask.
    bool written = writeAllTo(file, data, size) && fsync(file) == 0 && fchmod(file, (mode_t)(mode & 07777)) == 0;
    // Saved at once, because the close below may change errno. A failing close counts only when
    // nothing failed earlier, so the first error is the one reported.
    int error = errno;
    if (::close(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary, resolved) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        // The answer comes from the saved error, so whatever unlink does to errno has no effect on
        // it.
        unlink(temporary);
        PPathResolver::forgetFolderOf(resolved);
        return resultOf(error);
    }
    // The rename is a change to the folder, which the fsync of the file does not cover.
    PPlatform::syncFolderOf(resolved);
    // A creation can fall within the folder's current time stamp: the cached listing would miss it.
    PPathResolver::forgetFolderOf(resolved);
    return PE_NO_ERROR;
}

bool PWholeFile::isTemporaryName(const char* name) {
    return PTemporaryName::matches(name);
}

// When this process started, in nanoseconds of the real-time clock; 0 when the system does not say. The
// start is counted in clock ticks since boot; the boot lies as far before now as the boot-time clock says.
static int64_t processStartTime() {
    FILE* stat = fopen("/proc/self/stat", "r");
    if (stat == nullptr) {
        return 0;
    }
    char text[1024] = {};
    const size_t length = fread(text, 1, sizeof(text) - 1, stat);
    fclose(stat);
    // The fields after the command's closing parenthesis: state is field 3, the start time field 22.
    const char* at = (const char*)memrchr(text, ')', length);
    unsigned long long ticks = 0;
    // Scanning starts after the last parenthesis because the command name may itself hold blanks
    // and parentheses. The skipped items are fields 3 to 21; they do not count in the result, so 1
    // means the start time was read.
    if (at == nullptr || sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d "
                                         "%*d %llu", &ticks) != 1) {
        return 0;
    }
    struct timespec now;
    struct timespec sinceBoot;
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (perSecond <= 0 || clock_gettime(CLOCK_REALTIME, &now) != 0 || clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0) {
        return 0;
    }
    // The nanosecond difference may be negative: 1000.2 s now and 300.5 s since boot give 700 s
    // minus 0.3 s, so boot was at 699.7 s.
    const int64_t boot = ((int64_t)now.tv_sec - sinceBoot.tv_sec) * 1000000000 + (now.tv_nsec - sinceBoot.tv_nsec);
    // Whole seconds and left-over ticks are converted apart, which keeps the products small. At
    // 100 ticks a second, 12345 ticks are 123 s plus 45 times 10000000 ns, or 123.45 s.
    return boot + (int64_t)(ticks / (unsigned long long)perSecond) * 1000000000 +
           (int64_t)(ticks % (unsigned long long)perSecond) * (1000000000 / perSecond);
}

uint32_t PWholeFile::removeStaleTemporaries(const char* folder) {
    const int64_t started = processStartTime();
    // Without a start time no file can be told to be stale, so the folder is not even opened.
    DIR* listing = folder != nullptr && started != 0 ? opendir(folder) : nullptr;
    if (listing == nullptr) {
        return 0;
    }
    uint32_t removed = 0;
    const int folderFile = dirfd(listing);
    while (const struct dirent* entry = readdir(listing)) {
        struct stat status;
        // Links are examined as links and not followed, so a link with a matching name is skipped,
        // as is a folder.
        if (!isTemporaryName(entry->d_name) || fstatat(folderFile, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            continue;
        }
        const int64_t changed = (int64_t)status.st_mtim.tv_sec * 1000000000 + status.st_mtim.tv_nsec;
        // A file changed at the very start time or later stays, since this run may be writing it.
        // One that cannot be unlinked is passed over and not counted.
        if (changed < started && unlinkat(folderFile, entry->d_name, 0) == 0) {
            VRDX::printf("%s/%s: removed, the new file of a write that never ended\n", folder, entry->d_name);
            removed++;
        }
    }
    closedir(listing);
    if (removed != 0) {
        // The resolver is given a path inside the folder; the name x serves only to form one and
        // need not exist.
        PPathResolver::forgetFolderOf((std::string(folder) + "/x").c_str());
    }
    return removed;
}

} // namespace VRDX

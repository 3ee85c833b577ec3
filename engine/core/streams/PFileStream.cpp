#include "engine/core/streams/PFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/streams/PPathResolver.h"
#include "engine/core/streams/PReadableFile.h"
#include "engine/core/streams/PStreamHandler.h"
#include "engine/core/streams/PTemporaryName.h"

namespace VRDX {

PElementType PFileStream::staticType(&PStream::staticType);

static PStreamHandler fileHandler("file", PFileStream::create);

PStreamHandler* PStream::getFileHandler() {
    return &fileHandler;
}

static const size_t SCHEME_LENGTH = 5;          // "file:"
static const uint32_t DEFAULT_BLOCK_SIZE = 2048;
// Network file systems report preferred sizes of megabytes; beyond this a bigger buffer only costs memory.
static const uint32_t MAX_BLOCK_SIZE = 65536;
// The buffer of a stream: whole file system blocks, at least this much, so that a scene read in small
// pieces takes one system call for many of them.
static const uint32_t MIN_STREAM_BUFFER = 65536;
// One system call moves at most this much; larger transfers loop.
static const size_t MAX_TRANSFER = 1u << 30;

// The folder of a "file:" URL: after the scheme, from the drive letter before a ':' that follows the
// first character, or else without a leading "//".
static const char* folderOf(const char* baseURL) {
    const char* folder = baseURL + strnlen(baseURL, SCHEME_LENGTH);
    const char* colon = folder[0] != 0 ? strchr(folder + 1, ':') : nullptr;
    if (colon != nullptr) {
        return colon - 1;
    }
    if (folder[0] == '/' && folder[1] == '/') {
        return folder + 2;
    }
    return folder;
}

// The path of this system for the name against the base URL, in an engine-heap block; null when out of
// memory.
static char* resolvePath(const char* name, const char* baseURL) {
    const char* folder = baseURL != nullptr ? folderOf(baseURL) : nullptr;
    size_t nameLength = strlen(name);
    size_t folderLength = folder != nullptr ? strlen(folder) + 1 : 0;
    size_t size = folderLength + nameLength + 1;
    char* joined = (char*)PMemory::allocate(size);
    char* resolved = (char*)PMemory::allocate(size);
    if (joined == nullptr || resolved == nullptr) {
        PMemory::free(joined);
        PMemory::free(resolved);
        return nullptr;
    }
    if (folder != nullptr) {
        memcpy(joined, folder, folderLength - 1);
        joined[folderLength - 1] = '\\';
    }
    memcpy(joined + folderLength, name, nameLength + 1);
    (void)PPathResolver::resolve(joined, resolved, size); // cannot fail: resolved is as long as joined
    PMemory::free(joined);
    return resolved;
}

PStream* PFileStream::create(const char* name, const char* baseURL, bool readMode) {
    POwner<PFileStream> stream(new PFileStream(name, baseURL, readMode));
    if (stream != nullptr && !stream->hasBuffer()) {
        return nullptr;
    }
    return stream.release();
}

PStream* PFileStream::createReading(const char* name, const char* baseURL, PFileKind kind) {
    POwner<PFileStream> stream(new PFileStream(name, baseURL, READ, kind));
    if (stream != nullptr && !stream->hasBuffer()) {
        return nullptr;
    }
    return stream.release();
}

PFileStream* PFileStream::createReplacement(const char* name, const char* baseURL) {
    POwner<PFileStream> stream(new PFileStream(name, baseURL, REPLACE));
    if (stream != nullptr && !stream->hasBuffer()) {
        return nullptr;
    }
    return stream.release();
}

PFileStream::PFileStream(const char* name, const char* baseURL, bool readMode)
    : PFileStream(name, baseURL, readMode ? READ : WRITE) {
}

PFileStream::PFileStream(const char* name, const char* baseURL, OpenMode mode, PFileKind kind)
    : PFileStream(name, baseURL, mode, kind, getBlockSize(baseURL, name)) {
}

PFileStream::PFileStream(const char* name, const char* baseURL, OpenMode mode, PFileKind kind, uint32_t blockSize)
    : PStream(name, baseURL, (MIN_STREAM_BUFFER + blockSize - 1) / blockSize * blockSize, blockSize),
      readKind(kind) {
    if (name == nullptr) {
        return;
    }
    if (mode == REPLACE) {
        openReplacement(name, baseURL);
    } else {
        openFile(name, baseURL, mode == READ);
    }
}

PFileStream::~PFileStream() {
    if (isOpen()) {
        close();
    }
    discardReplacement();
}

size_t PFileStream::rawRead(void* destination, size_t n) {
    if (file == INVALID_FILE) {
        return 0;
    }
    uint8_t* out = (uint8_t*)destination;
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::read(file, out + done, umin(n - done, MAX_TRANSFER));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && status == PE_NO_ERROR) {
            status = PE_UNKNOWN_ERROR;          // the device failed: what follows is not the end of the file
        }
        if (got <= 0) {
            break;
        }
        done += (size_t)got;
    }
    return done;
}

int64_t PFileStream::rawBytesLeft() const {
    struct stat info;
    if (file == INVALID_FILE || writing || fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    const off_t at = lseek(file, 0, SEEK_CUR);
    return at >= 0 && at <= info.st_size ? (int64_t)(info.st_size - at) : -1;
}

// The system lets a seek go past the end of a file; a read stream that moved there has ended before the n
// bytes, so it stops at the end and the seek fails.
bool PFileStream::rawSeek(int64_t n) {
    if (file == INVALID_FILE) {
        return false;
    }
    const off_t at = lseek(file, (off_t)n, SEEK_CUR);
    if (at < 0) {
        return false;
    }
    struct stat info;
    if (!writing && fstat(file, &info) == 0 && S_ISREG(info.st_mode) && at > info.st_size) {
        lseek(file, 0, SEEK_END);
        return false;
    }
    return true;
}

bool PFileStream::rawWrite(const void* source, size_t n) {
    if (file == INVALID_FILE) {
        return false;
    }
    const uint8_t* in = (const uint8_t*)source;
    size_t done = 0;
    while (done < n) {
        ssize_t put = ::write(file, in + done, umin(n - done, MAX_TRANSFER));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            if (writeError == 0) {
                writeError = put < 0 ? errno : ENOSPC;
            }
            return false;
        }
        done += (size_t)put;
    }
    return true;
}

bool PFileStream::rawClose() {
    if (file == INVALID_FILE) {
        return true;
    }
    if (temporaryPath != nullptr) {
        ::close(file);
        file = INVALID_FILE;
        writing = false;
        discardReplacement();
        return true;
    }
    if (writing) {
        off_t end = lseek(file, 0, SEEK_CUR);
        if (end >= 0) {
            // Not every file can be cut (devices cannot); the bytes written stay either way.
            [[maybe_unused]] int cut = ftruncate(file, end);
        }
    }
    ::close(file);
    file = INVALID_FILE;
    writing = false;
    return true;
}

bool PFileStream::rawOpen(const char* name, const char* baseURL, bool readMode) {
    return openFile(name, baseURL, readMode);
}

PResult PFileStream::getWriteFailureStatus(int error, bool readable) {
    bool refused = error == EACCES || error == EPERM || error == EROFS;
    return refused && readable ? PE_WRITE_PROTECTED : PE_FILE_NOT_FOUND;
}

// The one road every reader of a file takes, with the kind given (COUNT: the kind its name gives): a FIFO or
// a device never blocks the open, and a file longer than its kind may be is refused before a byte is read.
static int openForReading(const char* path, PFileKind kind = PFileKind::COUNT) {
    uint64_t size = 0;
    PResult result = PE_NO_ERROR;
    return PReadableFile::open(path, kind == PFileKind::COUNT ? PReadableFile::kindOfName(path) : kind, &size,
                               &result);
}

bool PFileStream::openFile(const char* name, const char* baseURL, bool readMode) {
    if (name == nullptr) {
        status = PE_NULL_POINTER;
        return false;
    }
    status = PE_FILE_NOT_FOUND;
    char* path = resolvePath(name, baseURL);
    if (path == nullptr) {
        return false;
    }
    if (readMode) {
        file = openForReading(path, readKind);
        if (file != INVALID_FILE) {
            posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL);
        }
    } else {
        file = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (file == INVALID_FILE) {
            int error = errno;
            int probe = openForReading(path);
            if (probe >= 0) {
                ::close(probe);
            }
            status = getWriteFailureStatus(error, probe >= 0);
        } else {
            writing = true;
            // The file may be new, in the same time stamp as a cached listing of its folder.
            PPathResolver::forgetFolderOf(path);
        }
    }
    PMemory::free(path);
    if (file == INVALID_FILE) {
        return false;
    }
    status = PE_NO_ERROR;
    return true;
}

uint32_t PFileStream::getBlockSize(const char* baseURL, const char* name) {
    char* path = name != nullptr ? resolvePath(name, baseURL) : nullptr;
    if (path == nullptr) {
        return DEFAULT_BLOCK_SIZE;
    }
    struct stat info;
    bool known = stat(path, &info) == 0;
    if (!known) {
        // A file about to be created: its folder's file system decides.
        char* slash = strrchr(path, '/');
        if (slash == nullptr) {
            known = stat(".", &info) == 0;
        } else {
            slash[slash == path ? 1 : 0] = 0;
            known = stat(path, &info) == 0;
        }
    }
    PMemory::free(path);
    if (!known || info.st_blksize <= 0) {
        return DEFAULT_BLOCK_SIZE;
    }
    return (uint32_t)umax<blksize_t>(umin<blksize_t>(info.st_blksize, MAX_BLOCK_SIZE), DEFAULT_BLOCK_SIZE);
}

// Replacements.

// A copy of text in an engine-heap block; null when memory runs out.
static char* copyToHeap(const char* text) {
    const size_t size = strlen(text) + 1;
    char* copy = (char*)PMemory::allocate(size);
    if (copy != nullptr) {
        memcpy(copy, text, size);
    }
    return copy;
}

// The file a save must replace: the target of a symbolic link, so that the link stays one.
static char* followLink(char* path) {
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    char* real = realpath(path, nullptr);
    if (real == nullptr) {
        return path;                            // a dangling link: it is replaced like a missing file
    }
    char* copy = copyToHeap(real);
    free(real);
    if (copy == nullptr) {
        return path;
    }
    PMemory::free(path);
    return copy;
}

static PResult commitFailure(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return PE_RESOURCE_UNAVAILABLE;
    case EROFS:
        return PE_WRITE_PROTECTED;
    default:
        return PE_UNKNOWN_ERROR;
    }
}

bool PFileStream::openReplacement(const char* name, const char* baseURL) {
    status = PE_FILE_NOT_FOUND;
    char* target = resolvePath(name, baseURL);
    if (target == nullptr) {
        return false;
    }
    target = followLink(target);
    struct stat info;
    const bool exists = stat(target, &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        PMemory::free(target);
        return openFile(name, baseURL, false); // a device is written where it is
    }
    // A file that may be read but not written stays so: a rename in a writable folder would replace it.
    if (exists && faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        const int probe = openForReading(target);
        if (probe >= 0) {
            ::close(probe);
        }
        status = getWriteFailureStatus(error, probe >= 0);
        PMemory::free(target);
        return false;
    }
    const size_t length = strlen(target);
    char* temporary = (char*)PMemory::allocate(length + PTemporaryName::SUFFIX_LENGTH + 1);
    if (temporary == nullptr) {
        PMemory::free(target);
        return false;
    }
    memcpy(temporary, target, length);
    file = PTemporaryName::create(temporary, length, exists ? 0600 : 0666);
    const int error = errno;
    if (file < 0) {
        file = INVALID_FILE;
        const int probe = openForReading(target);
        if (probe >= 0) {
            ::close(probe);
        }
        status = getWriteFailureStatus(error, probe >= 0);
        PMemory::free(temporary);
        PMemory::free(target);
        return false;
    }
    if (exists) {
        // The new file takes the old one's permission bits; one that cannot keeps its own.
        [[maybe_unused]] int kept = fchmod(file, info.st_mode & 07777);
    }
    replacedPath = target;
    temporaryPath = temporary;
    writing = true;
    writeError = 0;
    PPathResolver::forgetFolderOf(temporary);
    status = PE_NO_ERROR;
    return true;
}

void PFileStream::discardReplacement() {
    if (temporaryPath != nullptr) {
        unlink(temporaryPath);
        PPathResolver::forgetFolderOf(temporaryPath);
    }
    PMemory::free(temporaryPath);
    PMemory::free(replacedPath);
    temporaryPath = nullptr;
    replacedPath = nullptr;
}

PResult PFileStream::getWriteResult() const {
    return writeError == 0 ? PE_NO_ERROR : commitFailure(writeError);
}

PResult PFileStream::commit() {
    if (file == INVALID_FILE || !writing) {
        return PE_NOT_INITIALIZED;
    }
    bool written = writeError == 0 && (pending == 0 || rawWrite(buffer, pending));
    pending = 0;
    if (temporaryPath == nullptr) {
        const int error = writeError;
        close();
        return written ? PE_NO_ERROR : commitFailure(error);
    }
    int error = writeError;
    if (written && fsync(file) != 0) {
        written = false;
        error = errno;
    }
    if (::close(file) != 0 && written) {
        written = false;
        error = errno;
    }
    file = INVALID_FILE;
    writing = false;
    if (written && rename(temporaryPath, replacedPath) != 0) {
        written = false;
        error = errno;
    }
    if (written) {
        PPlatform::syncFolderOf(replacedPath);
        PPathResolver::forgetFolderOf(replacedPath);
        PMemory::free(temporaryPath);
        temporaryPath = nullptr;
    }
    discardReplacement();                       // after a rename there is nothing left to remove
    close();
    return written ? PE_NO_ERROR : commitFailure(error);
}

} // namespace VRDX

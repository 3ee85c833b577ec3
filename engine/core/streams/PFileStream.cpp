#include "engine/core/streams/PFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/streams/PPathResolver.h"
#include "engine/core/streams/PStreamHandler.h"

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

PFileStream::PFileStream(const char* name, const char* baseURL, bool readMode)
    : PStream(name, baseURL, getBlockSize(baseURL, name), 0) {
    if (name != nullptr) {
        openFile(name, baseURL, readMode);
    }
}

PFileStream::~PFileStream() {
    if (isOpen()) {
        close();
    }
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

static int openForReading(const char* path) {
    int file = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (file >= 0 && (fstat(file, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(file);
        return -1;
    }
    return file;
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
        file = openForReading(path);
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

} // namespace VRDX

/*
 * Opens files for reading behind checks made on the descriptor itself, and sorts names into kinds
 * and error numbers into engine results. The open path goes from the descriptor to its file type,
 * then its size against the kind's limit, then its flags; a failure at any step closes the
 * descriptor and returns -1 with the reason in the result.
 */
#include "engine/core/streams/PReadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/base/PPrint.h"

namespace VRDX {

namespace {

// Folds only a, so b must be in upper case already, as the endings in KINDS are. Both need at
// least length bytes.
bool sameLetters(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; i++) {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? (char)(a[i] - 'a' + 'A') : a[i];
        if (x != b[i]) {
            return false;
        }
    }
    return true;
}

const char* whatItIs(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    // Regular files are ruled out by the caller, and open has followed any symbolic link, so what
    // remains is a character or block device.
    return "a device";
}

} // namespace

PResult PReadableFile::resultOf(int error) {
    switch (error) {
    case ENOENT:
    // A component used as a folder is something else, so the file named below it can't exist.
    case ENOTDIR:
        return PE_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:                                 // a socket, or a device without its driver
        return PE_ACCESS_DENIED;
    case EROFS:
        return PE_WRITE_PROTECTED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return PE_RESOURCE_UNAVAILABLE;
    case ENAMETOOLONG:
        return PE_OUT_OF_RANGE;
    case ENOMEM:
        return PE_OUT_OF_MEMORY;
    default:
        return PE_UNKNOWN_ERROR;
    }
}

PFileKind PReadableFile::kindOfName(const char* name) {
    const char* dot = name != nullptr ? strrchr(name, '.') : nullptr;
    // A separator after the last dot means the dot belongs to a folder: "a.b/level" has no ending.
    if (dot == nullptr || strchr(dot, '/') != nullptr || strchr(dot, '\\') != nullptr) {
        return PFileKind::OTHER;
    }
    const size_t length = strlen(dot);
    for (const Kind& record : KINDS) {
        // Each '|' starts an ending that runs to the next '|' or the end of the text.
        // "level.txt.gz" is looked up as ".gz" and gives SCENE. An empty list has no '|' and is
        // passed over.
        for (const char* at = strchr(record.endings, '|'); at != nullptr; at = strchr(at + 1, '|')) {
            const char* end = strchr(at + 1, '|');
            const size_t endingLength = end != nullptr ? (size_t)(end - at - 1) : strlen(at + 1);
            if (endingLength == length && sameLetters(dot, at + 1, length)) {
                return record.kind;
            }
        }
    }
    return PFileKind::OTHER;
}

int PReadableFile::open(const char* path, PFileKind kind, uint64_t* size, PResult* result) {
    *size = 0;
    if (path == nullptr) {
        *result = PE_NULL_POINTER;
        return -1;
    }
    const int file = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        const int error = errno;
        *result = resultOf(error);
        // This refusal comes from open itself, before there is a descriptor to examine, so its
        // line is printed here.
        if (error == ENXIO) {
            VRDX::printf("%s: not read: not a regular file\n", path);
        }
        return -1;
    }
    struct stat status;
    // Asking the descriptor, not the path, ties the checks to the file that will be read even if
    // the path is renamed meanwhile. errno is read before close can change it.
    if (fstat(file, &status) != 0) {
        *result = resultOf(errno);
        ::close(file);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        VRDX::printf("%s: not read: %s, not a regular file\n", path, whatItIs(status.st_mode));
        ::close(file);
        *result = PE_ACCESS_DENIED;
        return -1;
    }
    const uint64_t length = status.st_size > 0 ? (uint64_t)status.st_size : 0;
    // A file of exactly the limit passes.
    if (length > getLimit(kind)) {
        VRDX::printf("%s: not read: %llu bytes, over the %llu of its kind (%s)\n", path, (unsigned long long)length,
                     (unsigned long long)getLimit(kind), getName(kind));
        ::close(file);
        *result = PE_OUT_OF_RANGE;
        return -1;
    }
    // A regular file never blocks a read, but a reader may rely on the descriptor's usual flags.
    const int flags = fcntl(file, F_GETFL);
    // Clears the one flag and writes the others back as they were.
    if (flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *result = resultOf(errno);
        ::close(file);
        return -1;
    }
    *size = length;
    *result = PE_NO_ERROR;
    return file;
}

} // namespace VRDX

/*
 * Makes a new file beside a target under a name not yet taken, and recognises such names later.
 * create puts a suffix from writeSuffix behind the caller's path and lets the exclusive open
 * decide whether the name is free. matches tests for the same marker and letters, so the two must
 * change together.
 */
#include "engine/core/streams/PTemporaryName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace VRDX {

static constexpr char SUFFIX_LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Leaves out the terminating zero, so 62 letters remain; counting it could put a zero into a name
// and cut it short.
static constexpr uint64_t SUFFIX_LETTER_COUNT = sizeof(SUFFIX_LETTERS) - 1;
static constexpr uint32_t CREATE_TRIES = 100;

static bool isSuffixLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Writes the marker and six letters picked from the clock, the process, the thread and the try: two writers
// racing for one target pick apart, and a clash only costs another try.
static void writeSuffix(char* suffix, uint32_t attempt) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t value = ((uint64_t)now.tv_nsec * 0x9E3779B97F4A7C15ull) ^ ((uint64_t)getpid() << 32) ^
                     ((uint64_t)gettid() * 0xBF58476D1CE4E5B9ull) ^ ((uint64_t)(attempt + 1) * 0x94D049BB133111EBull);
    memcpy(suffix, PTemporaryName::MARKER, PTemporaryName::MARKER_LENGTH);
    for (size_t i = 0; i < PTemporaryName::RANDOM_LENGTH; i++) {
        suffix[PTemporaryName::MARKER_LENGTH + i] = SUFFIX_LETTERS[value % SUFFIX_LETTER_COUNT];
        value /= SUFFIX_LETTER_COUNT;
    }
    suffix[PTemporaryName::SUFFIX_LENGTH] = 0;
}

int PTemporaryName::create(char* path, size_t targetLength, uint32_t mode) {
    int error = EEXIST;
    // Only a taken name leads to another try; any other error, such as a missing folder, ends the
    // loop at once.
    for (uint32_t i = 0; i < CREATE_TRIES && error == EEXIST; i++) {
        writeSuffix(path + targetLength, i);
        const int file = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (mode_t)(mode & 07777));
        if (file >= 0) {
            return file;
        }
        error = errno;
    }
    // Cuts the suffix off again, so after a failure path holds the target's path.
    path[targetLength] = 0;
    errno = error;
    return -1;
}

bool PTemporaryName::matches(const char* name) {
    const size_t length = name != nullptr ? strlen(name) : 0;
    // A bare suffix of 16 characters has no target before it and is refused.
    if (length <= SUFFIX_LENGTH || strchr(name, '/') != nullptr) {
        return false;
    }
    const char* suffix = name + length - SUFFIX_LENGTH;
    if (memcmp(suffix, MARKER, MARKER_LENGTH) != 0) {
        return false;
    }
    for (size_t i = MARKER_LENGTH; i < SUFFIX_LENGTH; i++) {
        if (!isSuffixLetter(suffix[i])) {
            return false;
        }
    }
    return true;
}

} // namespace VRDX

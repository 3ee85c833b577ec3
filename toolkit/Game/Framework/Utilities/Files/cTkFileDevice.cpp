/*
 * Reads and writes whole files whose names are given relative to a root path. Each name first
 * becomes a full name, a step that refuses absolute paths and parent components and brings the
 * rest to upper case with forward slashes. Both ways of reading end in one function, which fills
 * the caller's buffer or takes a block from a heap, and reports the byte count or -1.
 */
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"

#include <cstdio>
#include <cstring>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "heaps/cHeap.h"
#include "heaps/cHeapManager.h"
#include "platform/files/PWholeFile.h"

using namespace VRDX;

cTkFileDevice::cTkFileDevice() : mRootPath{} {
}

bool cTkFileDevice::SetRootPath(const char* path) {
    if (path == nullptr || !IsRootPathValid(path)) {
        return false;
    }
    // A longer path is cut to PATH_SIZE - 1 characters, leaving room for the terminator.
    const size_t length = strnlen(path, PATH_SIZE - 1);
    memmove(mRootPath, path, length);           // ResetRootPath hands in the root path itself
    mRootPath[length] = 0;
    return true;
}

bool cTkFileDevice::IsRootPathValid(const char*) {
    return true;
}

// With an empty root, full names are just the normalised paths.
void cTkFileDevice::ResetRootPath() {
    mRootPath[0] = 0;
    SetRootPath(mRootPath);
}

int32_t cTkFileDevice::ReadFile(const char* path, void* buffer, size_t capacity) {
    return Read(path, buffer, nullptr, capacity);
}

static bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Absolute ("/x", "\x", "C:x") or with a ".." component anywhere.
static bool leavesTheRoot(const char* path) {
    // The second character is looked at only after a letter, so an empty path is not read beyond
    // its terminator.
    const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    if (isSeparator(path[0]) || (letter && path[1] == ':')) {
        return true;
    }
    for (const char* at = path; *at != 0;) {
        const char* end = at;
        while (*end != 0 && !isSeparator(*end)) {
            end++;
        }
        // Only a component of exactly two dots counts: "a/../b" is refused, while "a..b" and "..."
        // pass.
        if (end - at == 2 && at[0] == '.' && at[1] == '.') {
            return true;
        }
        at = *end != 0 ? end + 1 : end;
    }
    return false;
}

void* cTkFileDevice::ReadFileIntoHeap(const char* path, int heap, uint32_t alignment, int32_t* size) {
    return ReadFileIntoHeap(gHeapManager, path, heap, alignment, size);
}

void* cTkFileDevice::ReadFileIntoHeap(cHeapManager& heaps, const char* path, int heap, uint32_t alignment,
                                      int32_t* size) {
    cHeap* target = heaps.GetHeap(heap);
    if (target == nullptr) {
        return nullptr;
    }
    // Alloc takes no alignment, so the heap's default is changed for the length of the read and
    // put back whether or not it succeeded.
    const uint32_t previous = target->GetDefaultAlign();
    target->SetDefaultAlign(alignment);
    void* block = nullptr;
    const int32_t read = Read(path, nullptr, target, target->Size(), &block);
    target->SetDefaultAlign(previous);
    if (size != nullptr) {
        *size = read;
    }
    // Zero is a success, the size of an empty file; only a negative count means failure.
    return read < 0 ? nullptr : block;
}

// fullName must have room for PATH_SIZE characters. The root is put in front unchanged and without
// a separator, so a root that names a folder has to end in one: "/r/" and "data\Tex.bin" give
// "/r/DATA/TEX.BIN".
bool cTkFileDevice::MakeFullName(const char* path, char* fullName) const {
    if (path == nullptr || leavesTheRoot(path)) {
        return false;
    }
    char normalised[PATH_SIZE];
    size_t length = 0;
    for (const char* at = path; *at != 0; at++) {
        if (length == PATH_SIZE - 1) {
            return false;
        }
        const char c = *at;
        normalised[length++] = c == '\\' ? '/' : (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }
    normalised[length] = 0;
    const int written = snprintf(fullName, PATH_SIZE, "%s%s", mRootPath, normalised);
    // snprintf returns the length the whole name needs, so a name that was cut short is refused
    // instead of opening some other file.
    return written >= 0 && written < PATH_SIZE;
}

int32_t cTkPCFileDevice::Read(const char* path, void* buffer, cHeap* allocator, size_t capacity, void** block) {
    char fullName[PATH_SIZE];
    if ((buffer == nullptr && allocator == nullptr) || !MakeFullName(path, fullName)) {
        return -1;
    }
    PWholeFile file;
    if (file.open(fullName, PReadableFile::kindOfName(fullName)) != PE_NO_ERROR) {
        return -1;
    }
    const uint64_t size = file.getSize();
    // The size is returned as an int32_t with -1 for failure, so a larger file is refused even if
    // it would fit.
    if (size > capacity || size > (uint64_t)INT32_MAX) {
        return -1;
    }
    void* taken = nullptr;                      // the block taken here, given back when the read fails
    // A buffer from the caller takes precedence; the allocator is used only without one.
    if (buffer == nullptr) {
        buffer = taken = allocator->Alloc((size_t)size);
        if (buffer == nullptr) {
            return -1;
        }
    }
    if (file.readAll(buffer, (size_t)size) != PE_NO_ERROR) {
        // Only a block taken here is freed; the caller's own buffer is left alone.
        if (taken != nullptr) {
            allocator->Free(taken);
        }
        return -1;
    }
    if (block != nullptr) {
        *block = buffer;
    }
    return (int32_t)size;
}

bool cTkPCFileDevice::IsReady(void*) {
    return true;
}

// Nothing is returned: a refused path or a failed write shows only in the printed message.
void cTkPCFileDevice::Write(const char* path, const void* data, size_t size) {
    char fullName[PATH_SIZE];
    if (!MakeFullName(path, fullName)) {
        VRDX::printf("cTkPCFileDevice::Write: refused the path \"%.64s\"\n", path != nullptr ? path : "");
        return;
    }
    const PResult result = PWholeFile::write(fullName, data, size);
    if (result != PE_NO_ERROR) {
        VRDX::printf("cTkPCFileDevice::Write: %s was not written: %s\n", fullName, PError::getErrorString(result));
    }
}

/*
 * Keeps a text in one pool block that grows by replacement. When an append does not fit, reserve
 * copies the content into a fresh block with slack, while the constructors allocate for
 * themselves. A failed allocation leaves the string as it stood before that step; reserve and
 * append report it, the constructors stay silent.
 */
#include "engine/core/containers/PString.h"

#include <cstring>

#include "engine/core/memory/PStringPool.h"

namespace VRDX {

static const uint32_t GROWTH_SLACK = 128;
static const char NULL_TEXT[] = "NULL Pointer";

PString::PString(const char* text) {
    if (text == nullptr) {
        return;
    }
    size_t count = strlen(text);
    // Keeps count + 1 + 128 within 32 bits; a longer text leaves the string empty. For "abc"
    // length becomes 4 and capacity 132.
    if (count > UINT32_MAX - 1 - GROWTH_SLACK) {
        return;
    }
    char* block = (char*)PStringPool::get().allocate(count + 1 + GROWTH_SLACK);
    if (block == nullptr) {
        return;
    }
    memcpy(block, text, count + 1);
    data = block;
    length = (uint32_t)count + 1;
    capacity = length + GROWTH_SLACK;
}

PString::PString(const PString& other) {
    copyFrom(other);
}

PString::PString(const PString& other, const char* text) {
    copyFrom(other);
    (void)append(text);
}

PString::~PString() {
    PStringPool::get().free(data);
}

void PString::copyFrom(const PString& other) {
    // Tests capacity, not length, so a block reserved but still unwritten is copied at its full
    // size too.
    if (other.capacity == 0) {
        return;
    }
    char* block = (char*)PStringPool::get().allocate(other.capacity);
    if (block == nullptr) {
        return;
    }
    if (other.length != 0) {
        memcpy(block, other.data, other.length);
    }
    data = block;
    length = other.length;
    capacity = other.capacity;
}

PResult PString::reserve(uint32_t bytes) {
    // A block smaller than the content would be written past its end.
    if (bytes < length) {
        return PE_OUT_OF_RANGE;
    }
    // The old block is freed only after the copy, so a failed allocation changes nothing.
    char* block = (char*)PStringPool::get().allocate(bytes);
    if (block == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    if (length != 0) {
        memcpy(block, data, length);
    }
    PStringPool::get().free(data);
    data = block;
    capacity = bytes;
    return PE_NO_ERROR;
}

PResult PString::append(const char* characters, size_t count) {
    if (count > UINT32_MAX - GROWTH_SLACK - length) {
        return PE_OUT_OF_MEMORY;
    }
    // An empty string has no terminator yet, so it needs one byte more than its length grows by.
    uint32_t newLength = length == 0 ? (uint32_t)count + 1 : length + (uint32_t)count;
    if (newLength > capacity) {
        PResult result = reserve(length + (uint32_t)count + GROWTH_SLACK);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    // Starts on the old terminator: "abc" has length 4, so "de" goes to data + 3 and length
    // becomes 6.
    char* end = length == 0 ? data : data + length - 1;
    memcpy(end, characters, count);
    end[count] = '\0';
    length = newLength;
    return PE_NO_ERROR;
}

PResult PString::append(const char* text) {
    if (text == nullptr) {
        return append(NULL_TEXT, sizeof(NULL_TEXT) - 1);
    }
    return append(text, strlen(text));
}

} // namespace VRDX

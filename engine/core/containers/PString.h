#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PString

    The engine's growable text, for texts built piece by piece (link texts,
    messages). Its block comes from the string pool, which must be
    initialised first. length counts the characters and the terminating
    zero, so the empty string (no block at all) has length 0; capacity is
    the block's size in bytes. A growth takes 128 bytes more than it needs,
    so that a few more appends fit without another one.

    A null text counts as the text "NULL Pointer" when appended, and as the
    empty string when constructing.

===============================================================================
*/
class PString {
public:
    PString() = default;
    explicit PString(const char* text);
    PString(const PString& other);
    PString(const PString& other, const char* text);    // other's copy with text appended
    ~PString();
    PString& operator=(const PString&) = delete;

    const char* getData() const { return data; }    // null for a string that never had a block
    uint32_t getLength() const { return length; }   // characters + terminator, 0 when empty
    uint32_t getCapacity() const { return capacity; }

    PResult reserve(uint32_t bytes);            // new block of exactly bytes; unchanged when it fails
    PResult append(const char* characters, size_t count);
    PResult append(const char* text);

private:
    void copyFrom(const PString& other);

    char* data = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;
};

} // namespace VRDX

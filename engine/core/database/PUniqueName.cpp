#include "engine/core/database/PUniqueName.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PHashName.h"

namespace VRDX {

// The engine-wide counter lives in the database state. Loads on other threads make names too, so it is read
// and advanced atomically.
static volatile uint32_t& suffixCounter() {
    return PDatabaseState::get()->uniqueNameCounter;
}

uint32_t PUniqueName::getSuffixCounter() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? atomicLoad(&state->uniqueNameCounter) : 0;
}

// The bytes vsnprintf writes for a format whose only conversion is the one "%s" at `conversion`, with that
// string: the text before it, the string and the text after, cut to the capacity less the terminator.
static void joinAroundString(char* out, size_t capacity, const char* format, const char* conversion,
                             const char* text) {
    size_t at = 0;
    const auto append = [&](const char* part, size_t length) {
        const size_t room = capacity - 1 - at;
        const size_t taken = length < room ? length : room;
        std::memcpy(out + at, part, taken);
        at += taken;
    };
    append(format, (size_t)(conversion - format));
    append(text, std::strlen(text));
    append(conversion + 2, std::strlen(conversion + 2));
    out[at] = '\0';
}

PUniqueName::PUniqueName(PDatabase* database, const char* format, ...) {
    char formatted[FORMAT_SIZE];
    const char* name = format;
    const char* conversion = format != nullptr ? std::strchr(format, '%') : nullptr;
    if (conversion != nullptr) {
        // Most names are one string with text around it: joined without the formatter. Anything else, and a
        // null string, goes through it.
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        const char* text = nullptr;
        if (conversion[1] == 's' && std::strchr(conversion + 2, '%') == nullptr &&
            (text = va_arg(copy, const char*)) != nullptr) {
            joinAroundString(formatted, sizeof(formatted), format, conversion, text);
        } else {
            std::vsnprintf(formatted, sizeof(formatted), format, args);
        }
        va_end(copy);
        va_end(args);
        name = formatted;
    }
    if (name == nullptr) {
        result = PE_NULL_POINTER;
        return;
    }
    const size_t size = std::strlen(name) + 32;
    buffer = size < INLINE_SIZE ? inlineBuffer : (char*)PMemory::allocate(size);
    if (buffer == nullptr) {
        result = PE_OUT_OF_MEMORY;
        return;
    }
    result = makeUnique(database, buffer, name, (uint32_t)size, UNLIMITED_TRIES);
    if (result != PE_NO_ERROR) {
        if (buffer != inlineBuffer) {
            PMemory::free(buffer);
        }
        buffer = nullptr;
    }
}

PUniqueName::~PUniqueName() {
    if (buffer != inlineBuffer) {
        PMemory::free(buffer);
    }
}

PResult PUniqueName::makeUnique(PDatabase* database, char* buffer, const char* name, uint32_t bufferSize,
                                uint32_t tries) {
    if (database == nullptr || buffer == nullptr || name == nullptr) {
        return PE_NULL_POINTER;
    }
    const size_t length = std::strlen(name);
    // Written so that a buffer size of 0 cannot wrap round into a size that fits.
    if (length + 9 > bufferSize) {
        return PE_INSUFFICIENT_DATA;
    }
    std::memcpy(buffer, name, length + 1);
    // The name's hash, made once: the lookup of the name itself and the suffixes' hashes go on from it.
    const uint32_t nameHash = hashName(name, NAME_HASH_SEED, 0);
    if (database->findObject(buffer, nameHash) == nullptr) {
        return PE_NO_ERROR;
    }
    for (uint32_t i = 0; i < tries; i++) {
        const uint32_t value = atomicLoad(&suffixCounter());
        uint32_t letters = 0;
        for (uint32_t v = value; v != 0; v >>= 4) {
            buffer[length + letters++] = (char)('A' + (v & 15));
        }
        buffer[length + letters] = '\0';
        const uint32_t hash = letters != 0 ? hashName(buffer + length, nameHash, letters) : nameHash;
        if (database->findObject(buffer, hash) == nullptr) {
            return PE_NO_ERROR;
        }
        compareAndSwap(&suffixCounter(), value + 1, value);
    }
    return PE_RESOURCE_UNAVAILABLE;
}

} // namespace VRDX

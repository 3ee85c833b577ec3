/*
 * Writes numbers and texts into fixed UTF-16 buffers, cutting what does not fit and leaving a
 * buffer of capacity 0 untouched. Score builds on Format, while Lines and Copy move units directly
 * and so read no conversions in their text.
 */
#include "game/ui/hud/cHudText.h"

#include <cstdarg>
#include <cstdio>

#include "game/ui/elements/cUIText.h"

namespace HudText {

void Format(char16_t* out, size_t capacity, const char* format, ...) {
    if (capacity == 0) {
        return;
    }
    char narrow[128];
    va_list arguments;
    va_start(arguments, format);
    const int written = vsnprintf(narrow, sizeof(narrow), format, arguments);
    va_end(arguments);
    size_t length = written < 0 ? 0 : (size_t)written;
    // vsnprintf returns the length the whole text would have had, so a 200-character result is cut
    // to the 127 that narrow holds.
    if (length >= sizeof(narrow)) {
        length = sizeof(narrow) - 1;
    }
    if (length >= capacity) {
        length = capacity - 1;
    }
    for (size_t i = 0; i < length; ++i) {
        out[i] = (char16_t)(unsigned char)narrow[i];
    }
    out[length] = 0;
}

void Score(char16_t* out, size_t capacity, uint64_t value) {
    Format(out, capacity, "%llu", (unsigned long long)value);
    InsertThousandsSeparators(out, capacity, 3);
}

void Lines(char16_t* out, size_t capacity, const char16_t* first, const char16_t* second) {
    if (capacity == 0) {
        return;
    }
    size_t length = 0;
    const char16_t feed[] = {u'\n', 0};
    for (const char16_t* part : {first, (const char16_t*)feed, second}) {
        // The "+ 1" keeps a unit free for the terminator: capacity 4 takes at most three units
        // over all parts.
        for (const char16_t* at = part; at != nullptr && *at != 0 && length + 1 < capacity; ++at) {
            out[length++] = *at;
        }
    }
    out[length] = 0;
}

void Copy(char16_t* out, size_t capacity, const char16_t* text) {
    if (capacity == 0) {
        return;
    }
    size_t length = 0;
    for (const char16_t* at = text; at != nullptr && *at != 0 && length + 1 < capacity; ++at) {
        out[length++] = *at;
    }
    out[length] = 0;
}

} // namespace HudText

#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    utf8ToUtf16

    Converts a zero-terminated UTF-8 text into 16-bit units between buffer and
    bufferEnd (exclusive). Bytes below 0xC0 stand for themselves; a lead byte
    takes as many continuation bytes as it announces (up to five), values
    above 0xFFFF become a surrogate pair, and a terminating zero follows.

    The result is the number of units written, the terminator included. When
    the text is not valid, or it and its terminator do not fit, the conversion
    stops and the result is that count negated (0 when nothing was written):
    a missing or wrong continuation byte (the terminator included, so the
    text is never read past its end), an overlong form, a value in
    0xD800-0xDFFF or above 0x10FFFF. A null text or buffer writes nothing.

===============================================================================
*/
int32_t utf8ToUtf16(const char* text, char16_t* buffer, char16_t* bufferEnd);

} // namespace VRDX

#include "engine/core/streams/PUtf8.h"

namespace VRDX {

// The smallest value each sequence length may carry; anything smaller is an overlong form, which could
// smuggle a '/' or a zero past a check made on the bytes.
static const uint32_t SMALLEST_VALUE[6] = {0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

static int32_t stopInvalid(char16_t* buffer, char16_t* out) {
    return -(int32_t)(out - buffer);
}

int32_t utf8ToUtf16(const char* text, char16_t* buffer, char16_t* bufferEnd) {
    if (text == nullptr || buffer == nullptr || bufferEnd <= buffer) {
        return 0;
    }
    const uint8_t* in = (const uint8_t*)text;
    char16_t* out = buffer;
    while (*in != 0) {
        uint32_t lead = *in++;
        uint32_t value = lead;
        int extra = 0;
        if (lead >= 0xFC) {
            extra = 5;
            value = lead & 0x01;
        } else if (lead >= 0xF8) {
            extra = 4;
            value = lead & 0x03;
        } else if (lead >= 0xF0) {
            extra = 3;
            value = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = 2;
            value = lead & 0x0F;
        } else if (lead >= 0xC0) {
            extra = 1;
            value = lead & 0x1F;
        }
        for (int i = 0; i < extra; i++) {
            // A zero byte fails this test too, so a cut sequence never reads past the terminator.
            if ((*in & 0xC0) != 0x80) {
                return stopInvalid(buffer, out);
            }
            value = (value << 6) | (*in++ & 0x3F);
        }
        if (value < SMALLEST_VALUE[extra] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
            return stopInvalid(buffer, out);
        }
        if (value > 0xFFFF) {
            if (bufferEnd - out < 2) {
                return stopInvalid(buffer, out);
            }
            value -= 0x10000;
            *out++ = (char16_t)(0xD800 + (value >> 10));
            *out++ = (char16_t)(0xDC00 + (value & 0x3FF));
        } else {
            if (out == bufferEnd) {
                return stopInvalid(buffer, out);
            }
            *out++ = (char16_t)value;
        }
    }
    if (out == bufferEnd) {
        return stopInvalid(buffer, out);
    }
    *out++ = 0;
    return (int32_t)(out - buffer);
}

} // namespace VRDX

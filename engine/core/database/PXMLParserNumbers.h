#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/platform/PKernelInstructions.h"
#include "engine/core/types/PDataTypeInfo.h"

namespace VRDX {

/*
===============================================================================

    Number text of the XML scene codec

    The texts printf and atof give in the C locale, whatever the process
    locale is: "%.9e" for floats (enough digits to give every float back
    bit for bit), "%d" for 32-bit integers and "%x" for bytes. A number
    must be the whole text but for white space around it: an integer an
    optional sign and digits; a float an optional sign, decimal digits with
    or without a point and an optional exponent, or the writer's "inf" and
    "nan"; a byte hexadecimal digits after an optional "0x". Anything else
    (junk after the digits, a lone sign or point, "1e", "1.5.2") is damage,
    never a number. Floats read as from_chars has them, values out of the
    float range as atof has them; integers are kept modulo 2^32, so "-1"
    gives the bits of 4294967295 back, and bytes modulo 2^32 as well.

    Data blocks are written component by component in the form of their
    base type, a fixed number of values to a line.

===============================================================================
*/
constexpr size_t NUMBER_TEXT_SIZE = 32; // room for any of the texts written here, without terminator

size_t formatFloat(char* out, float value); // the byte count written to out
size_t formatInteger(char* out, int32_t value);
size_t formatHex(char* out, uint32_t value);

// A float after optional white space, followed by white space or last: end receives the byte after it.
// False, value and end untouched, for no number or any other byte after it.
bool parseFloat(const char* text, const char* last, float* value, const char** end);
// A float filling text up to last but for white space, as parseInteger has its integers.
bool parseWholeFloat(const char* text, const char* last, float* value);
// count floats as parseFloat reads them, one after another with white space between them, filling text
// up to last but for white space; the values missing after the first are 0. False for any other text.
bool parseFloats(const char* text, const char* last, float* values, uint32_t count);
// Only [-]digits[.digits][(e|E)[+-]digits] with at most 19 digits and a normal float value, read from text
// up to last (no terminator needed): the value as parseFloat has it. False for any other text.
bool parsePlainFloat(const char* text, const char* last, float* value, const char** end);
// Runs of values, each after optional white space and followed by one byte of white space (' ', tab, line
// feed or carriage return), from text up to last: floats as parsePlainFloat reads them, integers as an
// optional sign and digits (as parseInteger has them). At most count values, stored one after another at
// out, 4 bytes each: the number read, end the byte after the last one's white space (text when none). A
// value of any other form, or one that last cuts, ends the run.
uint64_t parsePlainFloats(const char* text, const char* last, uint8_t* out, uint64_t count, const char** end);
uint64_t parsePlainIntegers(const char* text, const char* last, uint8_t* out, uint64_t count,
                            const char** end);
// parsePlainIntegers reads 64 bytes of text a step with AVX-512's byte permutes (VBMI and VBMI2, with BMI2)
// where the processor has them, else one value at a time (AVX2 has no path of its own); both give the same
// values and end. parsePlainIntegersWith reads as parsePlainIntegers on the given set (taken: the number
// read); false, and nothing read, when the processor lacks it.
bool parsePlainIntegersWith(KernelInstructions set, const char* text, const char* last, uint8_t* out,
                            uint64_t count, const char** end, uint64_t* taken);
// An integer filling text up to last but for white space (' ', tab, line feed, carriage return) before and
// after it: false, value undefined, for no digits or any other byte after them.
bool parseInteger(const char* text, const char* last, uint32_t* value);
// Hexadecimal digits after an optional "0x" filling text up to last but for white space around them, as
// parseInteger has its integers.
bool parseHex(const char* text, const char* last, uint32_t* value);

// The text form of a data type's components, by its base type: floats (float3x4 and float4x4 too) and
// halves as floats, uint, 11_11_10 and int as 32-bit integers, short and shortun sign-extended, ushort,
// uchar as hexadecimal, char as one quoted run of bytes. None for the others ("NULL", a base type of its
// own) and for a type whose sizes are not those of its base type.
enum PXMLValueForm {
    XML_VALUE_NONE,
    XML_VALUE_FLOAT,
    XML_VALUE_HALF,
    XML_VALUE_INTEGER,
    XML_VALUE_SHORT,
    XML_VALUE_USHORT,
    XML_VALUE_BYTE,
    XML_VALUE_CHAR
};

PXMLValueForm getXMLValueForm(const PDataTypeInfo* type);
uint32_t getXMLValuesPerLine(PXMLValueForm form); // 8 floats, 16 integers, 32 bytes

} // namespace VRDX

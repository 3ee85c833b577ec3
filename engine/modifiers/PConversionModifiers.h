#pragma once

#include <cstdint>

#include "engine/core/startup/PModifier.h"

namespace VRDX {

/*
===============================================================================

    The stream conversion modifiers

    Thirty-four stream modifiers with one untyped input and one untyped
    output and nothing else (no prepare, state or parameters), so a network
    can put one wherever a data type has to change. Each treats its run as
    count x n components and converts them one by one, by the rules of
    the packed-float routines (PPackedFloat.h), which the scene-file reader
    shares; the kernels do four components at a time and give the same
    bits:

    Float{n}ToHalf{n}       float -> half, truncated
    Float{n}ToUByte{n}      x 255 in single precision, NaN and <= 0 give 0,
                            >= 255 gives 255, else truncated toward zero
    Float{n}ToUShort{n}     the same with 65535
    Float{n}ToShort{n}      x 32768: NaN and <= -32768 give -32768,
                            >= 32767 gives 32767, else truncated
    Float3To11_11_10        float3 -> one 11:11:10 word
    UByte{n}ToFloat{n}      u / 255       (no clamping on the way back)
    UShort{n}ToFloat{n}     u / 65535
    Short{n}ToFloat{n}      s x 2^-15, so -32768 gives -1.0
    Half{n}ToFloat{n}       half -> float
    11_11_10ToFloat3        one word -> float3, -1024 gives -1.0009775

    for n = 1 to 4. The first 17 of engine start-up (the sixteen
    from-float ones and Float3To11_11_10) form one family list, the other
    17 the second.

===============================================================================
*/
const uint32_t CONVERSION_MODIFIER_COUNT = 34;

// The records in the order engine start-up registers them: Float-to (Half, UByte, UShort, Short, each n = 1
// to 4), to-Float (UByte, UShort, Short, Half, each n = 1 to 4), Float3To11_11_10, 11_11_10ToFloat3.
PModifier* const* getConversionModifiers();
// Whether record i of that order converts from float (the first family) or to float (the second).
bool isFromFloatConversion(uint32_t index);

} // namespace VRDX

#pragma once

#include <cstddef>
#include <cstdint>

/*
===============================================================================

    HudText

    The few ways the HUD writes numbers and texts into the UTF-16 buffers
    its text elements point at. Every writer is bounded by the buffer's
    capacity in units (the terminator included) and always terminates;
    numbers are formatted in the C locale.

        char16_t score[64];
        HudText::Score(score, 64, 1234567);                     // "1,234,567"
        HudText::Format(lives, 64, "x%d", 3);                   // "x3"
        HudText::Lines(best, 64, label, score);                 // label "\n" score

===============================================================================
*/
namespace HudText {

// An ASCII printf into UTF-16.
void Format(char16_t* out, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A score in decimal with "," between groups of three digits.
void Score(char16_t* out, size_t capacity, uint64_t value);
// first, a line feed, second (a null text counts as empty); cut to the capacity.
void Lines(char16_t* out, size_t capacity, const char16_t* first, const char16_t* second);
// A copy of text (null: empty), cut to the capacity.
void Copy(char16_t* out, size_t capacity, const char16_t* text);

} // namespace HudText

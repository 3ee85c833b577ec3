#pragma once

#include <cstdint>

#include "game/core/screens/cScreenManager.h"

struct cPostControls;
class cProfile;

/*
===============================================================================

    FrontEndReach

    What a front-end screen reaches through its owner, the screen manager:
    the game's context (strings, saves, the options in force), the
    progress record, the post-processing chain and the current group's
    dialog. Every answer is null-safe: without an owner, a bound context
    or a record a screen still runs (strings are empty, nothing is kept).

        const char16_t* title = FrontEndReach::String(owner, 579);
        if (cProfile* record = FrontEndReach::Profile(owner)) { ... }
        FrontEndReach::ShowDialog(owner, FrontEndReach::String(owner, 62), 1);

    And the UTF-16 texts the pages format ("label: value", grouped
    figures), cut to the buffer they are written into.

===============================================================================
*/
namespace FrontEndReach {

cScreenContext* Context(const cScreenManager* owner);
cProfile* Profile(const cScreenManager* owner);
// The post-processing chain's controls; null without an owner or a chain.
cPostControls* PostControls(const cScreenManager* owner);
// The string of that number; an empty text when there is none.
const char16_t* String(const cScreenManager* owner, uint32_t index);
// Opens the current group's dialog (nothing without an owner or a current group).
void ShowDialog(const cScreenManager* owner, const char16_t* text, int32_t mode);
// Whether a developer switch (cScreenBinding::DEVELOPER_...) is on; off without an owner.
bool DeveloperFlag(const cScreenManager* owner, int32_t flag);
// The game's quit request (nothing without a bound context).
void RequestQuit(const cScreenManager* owner);
// A jump (32768) to the group of a row of the manager's table: its group record.
uintptr_t GroupRecord(int32_t row);

// "<label>: <value>" and "<label>: <number>" into out (capacity units, the terminator included; a longer
// text is cut). A null label or value counts as empty.
void FormatLabelText(char16_t* out, int32_t capacity, const char16_t* label, const char16_t* value);
void FormatLabelNumber(char16_t* out, int32_t capacity, const char16_t* label, int32_t value);
// A count or score in decimal with ',' between groups of three digits ("%llu" and the separators), and
// "<text> <number>" ("%ls %i"), both cut to the buffer like the above.
void FormatGroupedNumber(char16_t* out, int32_t capacity, uint64_t value);
void FormatTextAndNumber(char16_t* out, int32_t capacity, const char16_t* text, int32_t value);

} // namespace FrontEndReach

/*
 * Walks from a screen's owner through its binding to the context, profile, post controls and
 * current group, checking each pointer that may be null so that callers need no guards. The
 * formatters build UTF-16 labels and figures in the caller's buffer. They share one appender that
 * stops a unit short of the capacity, and each writes the terminator itself afterwards.
 */
#include "game/ui/frontend/cFrontEndReach.h"

#include <cstdio>

#include "game/core/screens/cScreenGroup.h"
#include "game/core/services/cWorldRoles.h"
#include "game/ui/elements/cUIText.h"

namespace FrontEndReach {

cScreenContext* Context(const cScreenManager* owner) {
    return owner != nullptr ? owner->GetBinding().context : nullptr;
}

cProfile* Profile(const cScreenManager* owner) { return owner != nullptr ? owner->GetBinding().profile : nullptr; }

cPostControls* PostControls(const cScreenManager* owner) {
    cPostEffectsRole* post = owner != nullptr ? owner->GetBinding().roles.postEffects : nullptr;
    return post != nullptr ? &post->GetControls() : nullptr;
}

const char16_t* String(const cScreenManager* owner, uint32_t index) {
    cScreenContext* context = Context(owner);
    // An unbound context and a missing string both end as the empty literal, so the result can go
    // straight into a text element without a null check.
    const char16_t* text = context != nullptr ? context->GetString(index) : nullptr;
    return text != nullptr ? text : u"";
}

void ShowDialog(const cScreenManager* owner, const char16_t* text, int32_t mode) {
    cScreenGroup* group = owner != nullptr ? owner->GetCurrentGroup() : nullptr;
    if (group != nullptr) {
        group->ShowDialog(text, mode);
    }
}

bool DeveloperFlag(const cScreenManager* owner, int32_t flag) {
    return owner != nullptr && owner->GetBinding().IsDeveloperFlagSet(flag);
}

void RequestQuit(const cScreenManager* owner) {
    if (cScreenContext* context = Context(owner)) {
        context->RequestQuit();
    }
}

uintptr_t GroupRecord(int32_t row) {
    // The record is the address of the row's entry in GROUP_IDS, not the id stored there. A row
    // outside the table gives 0.
    return row >= 0 && row < cScreenManager::GROUP_COUNT ? (uintptr_t)&cScreenManager::GROUP_IDS[row] : 0;
}

namespace {

// Appends text at out[at], never past capacity - 1; answers the new end.
int32_t AppendUnits(char16_t* out, int32_t capacity, int32_t at, const char16_t* text) {
    // Stopping at capacity - 1 keeps one unit free for the terminator. With capacity 8, "Score"
    // and ": " fill units 0 to 6, the value adds nothing, and the caller's out[7] = 0 still lands
    // inside.
    for (int32_t i = 0; text != nullptr && text[i] != 0 && at < capacity - 1; ++i) {
        out[at++] = text[i];
    }
    return at;
}

} // namespace

void FormatLabelText(char16_t* out, int32_t capacity, const char16_t* label, const char16_t* value) {
    if (out == nullptr || capacity <= 0) {
        return;
    }
    int32_t at = AppendUnits(out, capacity, 0, label);
    at = AppendUnits(out, capacity, at, u": ");
    at = AppendUnits(out, capacity, at, value);
    out[at] = 0;
}

void FormatLabelNumber(char16_t* out, int32_t capacity, const char16_t* label, int32_t value) {
    char digits[16];
    const int written = snprintf(digits, sizeof(digits), "%d", (int)value);
    char16_t wide[16] = {};
    // The longest value, "-2147483648", takes 11 of the 16 units. The zero-filled array terminates
    // the copy, and FormatLabelText checks out and capacity.
    for (int i = 0; i < written && i < (int)sizeof(digits) - 1; ++i) {
        wide[i] = (char16_t)(unsigned char)digits[i];
    }
    FormatLabelText(out, capacity, label, wide);
}

void FormatGroupedNumber(char16_t* out, int32_t capacity, uint64_t value) {
    if (out == nullptr || capacity <= 0) {
        return;
    }
    char digits[32];
    const int written = snprintf(digits, sizeof(digits), "%llu", (unsigned long long)value);
    char16_t wide[32] = {};
    for (int i = 0; i < written && i < (int)sizeof(digits) - 1; ++i) {
        wide[i] = (char16_t)(unsigned char)digits[i];
    }
    // The plain digits (20 at most for 64 bits) are written and terminated first because the
    // separators are then inserted in place: "1234567" becomes "1,234,567".
    const int32_t at = AppendUnits(out, capacity, 0, wide);
    out[at] = 0;
    // A text the separators would not fit stays without them.
    (void)InsertThousandsSeparators(out, (size_t)capacity, 3);
}

void FormatTextAndNumber(char16_t* out, int32_t capacity, const char16_t* text, int32_t value) {
    if (out == nullptr || capacity <= 0) {
        return;
    }
    char digits[16];
    const int written = snprintf(digits, sizeof(digits), " %d", (int)value);
    char16_t wide[16] = {};
    for (int i = 0; i < written && i < (int)sizeof(digits) - 1; ++i) {
        wide[i] = (char16_t)(unsigned char)digits[i];
    }
    int32_t at = AppendUnits(out, capacity, 0, text);
    at = AppendUnits(out, capacity, at, wide);
    out[at] = 0;
}

} // namespace FrontEndReach

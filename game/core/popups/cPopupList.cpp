/*
 * Runs short score texts from a fixed pool whose entries are chained by index through mNext, each
 * sitting on the free list, on the active list, or on neither while a caller fills it in. Alloc
 * resets an entry, the setters describe it, Add files it by expiry, and the list's Update animates
 * it until Retire hands the slot back. Setters have to follow Alloc, since its reset clears most
 * of what they store. Time is the sum of the dt values passed to Update, and expiries are absolute
 * points on that clock.
 */
#include "game/core/popups/cPopupList.h"

#include <cmath>

#include "engine/core/base/PPrint.h"
#include "engine/scene/math/PVector2.h"
#include "game/core/services/cUIRoles.h"

namespace {

const float QUARTER_TURN = 1.57079633f;         // 90 degrees
const float FADE_IN_TIME = 0.6f;
const float ARRIVAL = 0.9f;                     // the share of the flight after which the score counts
const float RAISE = 50.0f;                      // pixels above the projected point
// Pixels per second.
const float RISE_SPEED = 40.0f;

// Appends what fits of text to out (size units, the last kept for the end); answers the new length.
size_t Append(char16_t* out, size_t length, size_t size, const char16_t* text) {
    while (*text != 0 && length + 1 < size) {
        out[length++] = *text++;
    }
    return length;
}

// Digits come out lowest first and are then reversed behind the sign. The do loop makes zero print
// as "0". The buffers suit bases 10 and up: the largest 64-bit value has 20 decimal digits, which
// leaves room for a sign and the end.
size_t AppendNumber(char16_t* out, size_t length, size_t size, uint64_t value, bool negative, unsigned base) {
    char16_t digits[24];
    int count = 0;
    do {
        const unsigned digit = (unsigned)(value % base);
        digits[count++] = (char16_t)(digit < 10 ? u'0' + digit : u'a' + digit - 10);
        value /= base;
    } while (value != 0);
    char16_t text[26];
    int at = 0;
    if (negative) {
        text[at++] = u'-';
    }
    while (count > 0) {
        text[at++] = digits[--count];
    }
    text[at] = 0;
    return Append(out, length, size, text);
}

// A bounded printf over UTF-16 for the few conversions pop-ups use (see cPopup).
void FormatText(char16_t* out, size_t size, const char16_t* format, const int32_t* const* values, int count) {
    size_t length = 0;
    int used = 0;
    const char16_t percent[] = {u'%', 0};
    for (const char16_t* at = format; *at != 0 && length + 1 < size; ++at) {
        if (*at != u'%') {
            out[length++] = *at;
            continue;
        }
        // At the last character this reads the terminator, so a lone percent sign falls through to
        // the last branch.
        const char16_t kind = at[1];
        const bool integer = kind == u'd' || kind == u'i' || kind == u'u' || kind == u'x';
        if (kind == u'%') {
            length = Append(out, length, size, percent);
            ++at;
        } else if (integer && used < count) {
            const int32_t value = *values[used++];
            if (kind == u'd' || kind == u'i') {
                const bool negative = value < 0;
                // Widened before negating, because the magnitude of -2147483648 does not fit in 32
                // bits.
                const uint64_t magnitude = negative ? (uint64_t)(-(int64_t)value) : (uint64_t)value;
                length = AppendNumber(out, length, size, magnitude, negative, 10);
            } else {
                // The 32-bit cast comes first to prevent sign extension: -3 prints as 4294967293
                // with %u.
                length = AppendNumber(out, length, size, (uint32_t)value, false, kind == u'x' ? 16 : 10);
            }
            ++at;
        } else {
            out[length++] = *at;                // kept as written; the letter follows as plain text
        }
    }
    out[length] = 0;
}

} // namespace

// Entries.

void cPopup::SetText(const char16_t* format, const int32_t* first, const int32_t* second) {
    // The integers are read during this call, so the pointers need not outlive it. A null first
    // hides second as well.
    const int32_t* values[2] = {first, second};
    const int count = first == nullptr ? 0 : second == nullptr ? 1 : 2;
    FormatText(mTextBuffer, TEXT_SIZE, format != nullptr ? format : u"", values, count);
}

void cPopup::SetWorldPosition(float x, float y, float z) {
    mWorld[0] = x;
    mWorld[1] = y;
    mWorld[2] = z;
    mScreenAnchored = 0;
}

void cPopup::SetScreenPosition(float x, float y) {
    mScreen[0] = x;
    mScreen[1] = y;
    mScreenAnchored = 1;
}

void cPopup::FlyTo(float x, float y) {
    mTarget[0] = x;
    mTarget[1] = y;
    mMode = 1;
}

// Leaves the text element, the text buffer and the stored coordinates as the previous use left
// them, so a caller sets text and position anew.
void cPopup::Start() {
    mExpiry = 0.0f;
    mDuration = 0.0f;
    mElapsed = 0.0f;
    mAge = 0.0f;
    mScore = 0;
    mMultiplier = 0;
    mViewport = 0;
    mpOwner = nullptr;
    mMode = 0;
    mScreenAnchored = 0;
    mVisible = 1;
    mState = SET_UP;
}

void cPopup::Update(float dt, cScoreOwner* owner, cHudRole* hud) {
    float x = mScreen[0];
    float y = mScreen[1];
    if (mScreenAnchored == 0) {
        VRDX::PVector2 point(0.0f, 0.0f);
        // Without a hud the base becomes (0, 0), raised to (0, -50).
        if (hud != nullptr) {
            hud->WorldToScreen(point, mWorld[0], mWorld[1], mWorld[2], mViewport);
        }
        x = point.x;
        y = point.y - RAISE;
    }
    mAge += dt;

    float alpha;
    if (mMode == 0) {
        mElapsed += dt;
        // Measured from the base each time, not from the last frame: after 0.5 seconds the text is
        // 20 pixels up.
        y -= mElapsed * RISE_SPEED;
        // A motion of no length is over at once.
        const float t = mDuration > 0.0f ? mElapsed / mDuration : 1.0f;
        alpha = std::cos(t * QUARTER_TURN);
    } else if (mAge <= FADE_IN_TIME) {
        // Starts slowly and ends at full: 0.3 seconds gives about 0.29, and 0.6 gives 1, where the
        // flight's own cosine begins, so there is no jump.
        alpha = 1.0f - std::cos(mAge / FADE_IN_TIME * QUARTER_TURN);
    } else {
        mElapsed += dt;
        const float t = mDuration > 0.0f ? mElapsed / mDuration : 1.0f;
        // The base is worked out afresh on every call, so this blends from where it is now: from
        // 100 to 590, t = 0.5 gives 345.
        x += t * (mTarget[0] - x);
        y += t * (mTarget[1] - y);
        cScoreOwner* credited = mpOwner != nullptr ? mpOwner : owner;
        // The lifetime must outlast the fade-in plus 90% of the duration, or the entry retires
        // uncredited. With a duration of 0.5 that is about 0.6 + 0.45 = 1.05 seconds.
        if (mScore != 0 && credited != nullptr && t > ARRIVAL) {
            credited->AddScore(mScore, mMultiplier);
            // Zero marks the score as paid, so later frames do not add it again.
            mScore = 0;
        }
        alpha = std::cos(t * QUARTER_TURN);
    }
    // Past the end of its motion the cosine turns negative; a text's alpha runs from 0 to 1.
    alpha = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;

    if (mpText != nullptr) {
        mpText->SetAlpha(alpha);
        mpText->SetPositionPixels(VRDX::PVector4(x, y, 0.0f, 0.0f));
        mpText->Update(dt);
    }
}

// The list.

cPopupList::cPopupList() {
    for (int i = 0; i < COUNT; ++i) {
        mEntries[i].mNext = i + 1 < COUNT ? (uint32_t)(i + 1) : NONE;
    }
    mFree = 0;
}

// Active entries return to the free list without their text elements being released; the bound
// texts, hud and score owner stay.
void cPopupList::Init() {
    mClock = 0.0f;
    mActive = NONE;
    for (int i = 0; i < COUNT; ++i) {
        mEntries[i].mNext = i + 1 < COUNT ? (uint32_t)(i + 1) : NONE;
        mEntries[i].mState = cPopup::FREE;
    }
    mFree = 0;
}

// The index must be the head of the active list, because unlinking just moves the head on. The
// slot goes to the front of the free list, so the next Alloc reuses it.
void cPopupList::Retire(uint32_t index) {
    cPopup& entry = mEntries[index];
    mActive = entry.mNext;
    if (entry.mpText != nullptr) {
        entry.mpText->ReleaseResources();
        entry.mpText->Refresh();
    }
    entry.mState = cPopup::FREE;
    entry.mNext = mFree;
    mFree = index;
}

cPopup* cPopupList::Alloc() {
    if (mFree == NONE) {
        if (mActive == NONE) {
            // Every entry was taken and none started: a caller that never Adds what it takes.
            VRDX_ASSERT(mActive != NONE);
            return nullptr;
        }
        // The head expires soonest, and retiring it refills mFree for the lines below.
        Retire(mActive);
    }
    cPopup& entry = mEntries[mFree];
    mFree = entry.mNext;
    entry.mNext = NONE;
    entry.Start();
    return &entry;
}

void cPopupList::Add(cPopup* entry, float lifetime) {
    // Only an entry that Alloc handed out and that is on no list can join the active one.
    if (entry == nullptr || entry < mEntries || entry >= mEntries + COUNT || entry->mState != cPopup::SET_UP) {
        return;
    }
    const uint32_t index = (uint32_t)(entry - mEntries);
    entry->mExpiry = mClock + lifetime;
    entry->mState = cPopup::ACTIVE;

    uint32_t previous = NONE;
    // The strict comparison stops at the first equal expiry: with 1.0 and 1.5 listed, a new 1.0
    // goes in front and a 1.2 between them.
    for (uint32_t at = mActive; at != NONE && mEntries[at].mExpiry < entry->mExpiry; at = mEntries[at].mNext) {
        previous = at;
    }
    if (previous == NONE) {
        entry->mNext = mActive;
        mActive = index;
    } else {
        entry->mNext = mEntries[previous].mNext;
        mEntries[previous].mNext = index;
    }
}

void cPopupList::Update(float dt) {
    mClock += dt;
    // Expiry is checked before animating, so an entry gets no update in the frame that ends it.
    // Sorted order lets the loop stop at the first one still alive.
    while (mActive != NONE && mEntries[mActive].mExpiry <= mClock) {
        Retire(mActive);
    }
    for (uint32_t at = mActive; at != NONE; at = mEntries[at].mNext) {
        mEntries[at].Update(dt, mpScoreOwner, mpHud);
    }
}

void cPopupList::Draw() {
    for (uint32_t at = mActive; at != NONE; at = mEntries[at].mNext) {
        const cPopup& entry = mEntries[at];
        // Hiding affects drawing alone; a hidden entry still moves, expires and credits its score.
        if (entry.mVisible != 0 && entry.mpText != nullptr) {
            entry.mpText->Render();
        }
    }
}

int cPopupList::GetActive(uint32_t* indices, int capacity) const {
    int count = 0;
    for (uint32_t at = mActive; at != NONE; at = mEntries[at].mNext) {
        if (count < capacity) {
            indices[count] = at;
        }
        // Counts past the capacity too: with 5 active and room for 2, it writes 2 and answers 5.
        ++count;
    }
    return count;
}

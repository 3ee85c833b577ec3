/*
 * Writes, resets and reads the fields of a tweakable. The setters store the lock flag they are
 * given without looking at the current one, so a call here changes even a locked tweakable. The
 * STRING tag is the one guard in front of the downcasts to cStringTweakable, so an object may
 * carry that tag only if it really is one.
 */
#include "game/core/tweak/cTweakable.h"

#include <cstring>

void cTweakable::Reset() {
    mInt = mIntDefault;
    mFloat = mFloatDefault;
    mBool = mBoolDefault;
}

void cStringTweakable::Reset() {
    cTweakable::Reset();
    std::memcpy(mString, mStringDefault, STRING_SIZE);
}

const char* cTweakable::GetString() const {
    return mType == STRING ? static_cast<const cStringTweakable*>(this)->mString : "";
}

const char* cTweakable::GetStringDefault() const {
    return mType == STRING ? static_cast<const cStringTweakable*>(this)->mStringDefault : "";
}

void cTweakable::SetInt(int32_t value, bool lock) {
    mInt = value;
    SetLocked(lock);
}

void cTweakable::AddInt(int32_t value, bool lock) {
    mInt = (int32_t)((uint32_t)mInt + (uint32_t)value);
    SetLocked(lock);
}

void cTweakable::SetFloat(float value, bool lock) {
    mFloat = value;
    SetLocked(lock);
}

void cTweakable::AddFloat(float value, bool lock) {
    mFloat += value;
    SetLocked(lock);
}

void cTweakable::SetBool(bool value, bool lock) {
    mBool = value ? 1 : 0;
    SetLocked(lock);
}

void cTweakable::SetString(const char* text, bool lock) {
    SetString(text, STRING_SIZE - 1, lock);
}

void cTweakable::SetString(const char* text, size_t length, bool lock) {
    if (mType == STRING) {
        char* value = static_cast<cStringTweakable*>(this)->mString;
        // Measured before anything is written, so text taken from inside mString is still intact;
        // a 300-character text gives a count of 255.
        const size_t count = strnlen(text, length < STRING_SIZE - 1 ? length : STRING_SIZE - 1);
        std::memmove(value, text, count);      // the text may be this value
        value[count] = 0;
    }
    SetLocked(lock);
}

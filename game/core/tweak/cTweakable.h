#pragma once

#include <cstddef>
#include <cstdint>

/*
===============================================================================

    cTweakable

    A named, typed global variable with a default: gameplay constants,
    level settings, tutorial targets and camera limits. Level scripts set
    them by name through cTweakableRegistry; code reads and writes the
    objects directly. Names carry a type prefix (i, f, b, ac or s) and a
    k in front of tuning constants.

    Every tweakable is a static object built at compile time (constinit):
    it holds its default before anything registers it, so a read at any
    time gives a value. A tweakable keeps one field per type (integer,
    float, boolean; cStringTweakable adds 256 characters of text), and a
    write of one type changes only that field, whatever the tweakable's
    own type: an integer action on a float tweakable changes its integer
    field and leaves the float that readers use. Reset puts every field
    back to its default.

    The lock flag is set by the level-start walk of a level script; while
    it is set, script actions that do not lock leave the value alone (the
    registry checks it; the setters here write whatever they are given
    and store the lock they are given, so code that owns a tweakable
    clears the lock by setting it with lock false).

        constinit cTweakable iLevelCounter("iLevelCounter", 0);
        constinit cStringTweakable acLevelMusic("acLevelMusic", "Track1");
        int counter = iLevelCounter.GetInt();
        iLevelCounter.AddInt(1, false);

===============================================================================
*/
class cTweakable {
public:
    enum eType : int32_t { INT = 0, FLOAT = 1, BOOL = 2, STRING = 3 };
    static constexpr size_t STRING_SIZE = 256;  // 255 characters and the terminating zero

    constexpr cTweakable(const char* name, int32_t value)
        : mpName(name), mType(INT), mInt(value), mIntDefault(value) {}
    constexpr cTweakable(const char* name, float value)
        : mpName(name), mType(FLOAT), mFloat(value), mFloatDefault(value) {}
    constexpr cTweakable(const char* name, bool value)
        : mpName(name), mType(BOOL), mBool(value ? 1 : 0), mBoolDefault(value ? 1 : 0) {}

    cTweakable(const cTweakable&) = delete;
    cTweakable& operator=(const cTweakable&) = delete;

    // Every value takes its default; the lock stays.
    virtual void Reset();

    const char* GetName() const { return mpName; }
    eType GetType() const { return mType; }
    int32_t GetInt() const { return mInt; }
    float GetFloat() const { return mFloat; }
    bool GetBool() const { return mBool != 0; }
    const char* GetString() const;              // "" for a tweakable that holds no text
    int32_t GetIntDefault() const { return mIntDefault; }
    float GetFloatDefault() const { return mFloatDefault; }
    bool GetBoolDefault() const { return mBoolDefault != 0; }
    const char* GetStringDefault() const;
    bool IsLocked() const { return mLocked != 0; }

    // Each writes its value and stores lock as the lock flag.
    void SetInt(int32_t value, bool lock);
    void AddInt(int32_t value, bool lock);      // wraps round as unsigned 32-bit arithmetic
    void SetFloat(float value, bool lock);
    void AddFloat(float value, bool lock);
    void SetBool(bool value, bool lock);
    // Copies at most 255 characters and a terminating zero. A tweakable without text (not a
    // cStringTweakable) has nowhere to put them: only the lock is stored.
    void SetString(const char* text, bool lock);
    void SetString(const char* text, size_t length, bool lock);   // text need not be terminated
    void SetLocked(bool lock) { mLocked = lock ? 1 : 0; }

protected:
    constexpr cTweakable(const char* name, eType type) : mpName(name), mType(type) {}

private:
    const char* mpName;
    eType mType;
    int32_t mInt = 0;
    float mFloat = 0.0f;
    uint8_t mBool = 0;
    int32_t mIntDefault = 0;
    float mFloatDefault = 0.0f;
    uint8_t mBoolDefault = 0;
    uint8_t mLocked = 0;
};

/*
===============================================================================

    cStringTweakable

    A tweakable of text: 255 characters at most, copied into the value
    and the default when the program is built; Reset copies the default
    text back.

===============================================================================
*/
class cStringTweakable : public cTweakable {
public:
    constexpr cStringTweakable(const char* name, const char* text) : cTweakable(name, STRING) {
        for (size_t i = 0; i + 1 < STRING_SIZE && text[i] != 0; ++i) {
            mString[i] = text[i];
            mStringDefault[i] = text[i];
        }
    }

    void Reset() override;

private:
    friend class cTweakable;

    char mString[STRING_SIZE] = {};
    char mStringDefault[STRING_SIZE] = {};
};

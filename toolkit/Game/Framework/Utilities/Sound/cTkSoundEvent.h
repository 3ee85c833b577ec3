#pragma once

#include <cstdint>

#include "heaps/cPoolHandle.h"

namespace VRDX {
class PSoundEvent;
} // namespace VRDX

class cTkSoundEvent;

// A sound handle, passed by value: {record pointer, serial, slot index}, 16 bytes on this 64-bit build. It
// is valid while its record carries its serial; a released record carries 0.
using cTkSoundHandle = cPoolHandle<cTkSoundEvent>;

/*
===============================================================================

    cTkSoundEvent

    One record of the sound manager's pool: a playing effect (PlaySfx) or
    a held music event (GetMusicEvent), bound to an event instance of the
    sound system. The pool runs Init when the record is taken and Clear
    when it is freed; Clear unbinds the event and sets the serial to 0, so
    every handle to the record goes stale.

    The event operations come in two forms: on a record, answering false
    (or 0) when it has no event; and on a handle, doing nothing (false, 0)
    unless the handle is valid, so a handle kept after its sound ended is
    harmless.

        cTkSoundHandle loop = sound.PlaySfx("ChainsawLoop");
        cTkSoundEvent::SetParameter(loop, 0.5f, 0);
        ...
        cTkSoundEvent::Stop(loop);              // fades out; its record goes when it has

===============================================================================
*/
class cTkSoundEvent {
public:
    // Pool hooks: Init stamps the record from the packed id (slot << 16 | serial) at the position.
    void Init(uint32_t packedId, const float* position);
    void Clear();
    uint16_t GetSerial() const { return mSerial; }

    bool Start();
    bool Stop(bool immediate = false);
    bool IsPlaying() const;
    bool SetVolume(float volume);
    float GetVolume() const;
    bool SetPitch(float octaves); // 0 the recorded pitch, -1 an octave lower
    bool SetPaused(bool paused);
    bool SetParameter(float value, int32_t index);

    static bool Start(const cTkSoundHandle& handle);
    static bool Stop(const cTkSoundHandle& handle, bool immediate = false);
    static bool IsPlaying(const cTkSoundHandle& handle);
    static bool SetVolume(const cTkSoundHandle& handle, float volume);
    static float GetVolume(const cTkSoundHandle& handle);
    static bool SetPitch(const cTkSoundHandle& handle, float octaves);
    static bool SetPaused(const cTkSoundHandle& handle, bool paused);
    static bool SetParameter(const cTkSoundHandle& handle, float value, int32_t index);

    VRDX::PSoundEvent* GetEvent() const { return mpEvent; }
    const char* GetName() const { return mpName; }
    uint16_t GetIndex() const { return mIndex; }
    bool IsActive() const { return mActive != 0; }

private:
    friend class cTkSoundManager;

    cTkSoundHandle mOwner; // the record's own handle
    uint16_t mSerial = 0;
    uint16_t mIndex = 0;
    float mPosition[3] = {};
    uint32_t mActive = 0; // 1 for an effect started by PlaySfx
    VRDX::PSoundEvent* mpEvent = nullptr;
    const char* mpName = nullptr; // the caller's text; kept, never read here
};

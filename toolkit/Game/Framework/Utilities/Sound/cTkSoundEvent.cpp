/*
 * Passes playback operations on to the event instance a pool record is bound to and turns the
 * sound system's result codes into true or false. The handle forms check the handle and then call
 * the record forms, which check for a bound event, so a stale handle and an unbound record end in
 * the same answer. Init leaves the record unbound; the sound manager sets the event afterwards.
 */
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

#include "platform/audio/PSoundSystem.h"

// The serial and index are copied from the unpacked handle, so the record and its own handle
// agree: 0x00030007 gives slot 3 and serial 7. A null position means the origin.
void cTkSoundEvent::Init(uint32_t packedId, const float* position) {
    mOwner = cTkSoundHandle::Make(this, packedId);
    mSerial = mOwner.serial;
    mIndex = mOwner.index;
    for (int i = 0; i < 3; i++) {
        mPosition[i] = position != nullptr ? position[i] : 0.0f;
    }
    mActive = 0;
    mpEvent = nullptr;
    mpName = nullptr;
}

// Drops the pointer to the event without stopping it. The index and position stay until the next
// Init.
void cTkSoundEvent::Clear() {
    mpEvent = nullptr;
    mpName = nullptr;
    mActive = 0;
    mSerial = 0;
}

bool cTkSoundEvent::Start() {
    return mpEvent != nullptr && mpEvent->start() == VRDX::PE_NO_ERROR;
}

bool cTkSoundEvent::Stop(bool immediate) {
    return mpEvent != nullptr && mpEvent->stop(immediate) == VRDX::PE_NO_ERROR;
}

bool cTkSoundEvent::IsPlaying() const {
    return mpEvent != nullptr && mpEvent->isPlaying();
}

bool cTkSoundEvent::SetVolume(float volume) {
    return mpEvent != nullptr && mpEvent->setVolume(volume) == VRDX::PE_NO_ERROR;
}

float cTkSoundEvent::GetVolume() const {
    return mpEvent != nullptr ? mpEvent->getVolume() : 0.0f;
}

bool cTkSoundEvent::SetPitch(float octaves) {
    return mpEvent != nullptr && mpEvent->setPitch(octaves) == VRDX::PE_NO_ERROR;
}

bool cTkSoundEvent::SetPaused(bool paused) {
    return mpEvent != nullptr && mpEvent->setPaused(paused) == VRDX::PE_NO_ERROR;
}

bool cTkSoundEvent::SetParameter(float value, int32_t index) {
    // With two parameters, indexes 0 and 1 pass and 2 is refused.
    if (mpEvent == nullptr || index < 0 || index >= mpEvent->getNumParameters()) {
        return false;
    }
    VRDX::PSoundParameter* parameter = nullptr;
    // The order matters: parameter is still null until the lookup has succeeded.
    return mpEvent->getParameterByIndex(index, &parameter) == VRDX::PE_NO_ERROR &&
           parameter->setValue(value) == VRDX::PE_NO_ERROR;
}

bool cTkSoundEvent::Start(const cTkSoundHandle& handle) {
    // The validity check has to come before Get, whose result is used without a further test.
    return handle.IsValid() && handle.Get()->Start();
}

bool cTkSoundEvent::Stop(const cTkSoundHandle& handle, bool immediate) {
    return handle.IsValid() && handle.Get()->Stop(immediate);
}

bool cTkSoundEvent::IsPlaying(const cTkSoundHandle& handle) {
    return handle.IsValid() && handle.Get()->IsPlaying();
}

bool cTkSoundEvent::SetVolume(const cTkSoundHandle& handle, float volume) {
    return handle.IsValid() && handle.Get()->SetVolume(volume);
}

float cTkSoundEvent::GetVolume(const cTkSoundHandle& handle) {
    return handle.IsValid() ? handle.Get()->GetVolume() : 0.0f;
}

bool cTkSoundEvent::SetPitch(const cTkSoundHandle& handle, float octaves) {
    return handle.IsValid() && handle.Get()->SetPitch(octaves);
}

bool cTkSoundEvent::SetPaused(const cTkSoundHandle& handle, bool paused) {
    return handle.IsValid() && handle.Get()->SetPaused(paused);
}

bool cTkSoundEvent::SetParameter(const cTkSoundHandle& handle, float value, int32_t index) {
    return handle.IsValid() && handle.Get()->SetParameter(value, index);
}

#include "toolkit/Game/Framework/Utilities/Steam/cTkSaveDevice.h"

#include "engine/core/base/PPrint.h"
#include "platform/online/POnline.h"

using namespace VRDX;

const char* const cTkSteamSaveDevice::FILE_NAME = "GRX.SAV";

void cTkSaveDevice::Init() {
    mpBuffer = nullptr;
    mSize = 0;
}

bool cTkSaveDevice::ResetFlags() {
    mFlagA = false;
    mFlagB = false;
    mDisabled = false;
    return true;
}

void cTkSaveDevice::Begin(float) {
}

bool cTkSaveDevice::IsReady() {
    return true;
}

void cTkSaveDevice::Shutdown() {
}

bool cTkSaveDevice::Save() {
    return false;
}

bool cTkSaveDevice::Load() {
    return false;
}

uint8_t* cTkSaveDevice::GetBuffer() {
    return mpBuffer;
}

bool cTkSaveDevice::IsDisabled() {
    return mDisabled;
}

bool cTkSaveDevice::GetFlagA() {
    return mFlagA;
}

bool cTkSaveDevice::GetFlagB() {
    return mFlagB;
}

void cTkSaveDevice::SetBuffer(void* buffer, uint32_t size) {
    mpBuffer = (uint8_t*)buffer;
    mSize = size;
}

bool cTkSteamSaveDevice::Save() {
    if (mDisabled) {
        return false;
    }
    POnlineRemoteStorage* storage = POnline::remoteStorage();
    if (storage == nullptr) {
        return false;
    }
    if (!storage->fileWrite(FILE_NAME, mpBuffer, mSize)) {
        VRDX::printf("cTkSteamSaveDevice::Save: %s was not saved; the last save is kept\n", FILE_NAME);
        return false;
    }
    return true;
}

bool cTkSteamSaveDevice::Load() {
    if (mDisabled) {
        return false;
    }
    POnlineRemoteStorage* storage = POnline::remoteStorage();
    if (storage == nullptr || mpBuffer == nullptr || !storage->fileExists(FILE_NAME)) {
        return false;
    }
    return storage->fileRead(FILE_NAME, mpBuffer, mSize) > 0;
}

bool cTkSteamSaveDevice::IsComplete(float) {
    return true;
}

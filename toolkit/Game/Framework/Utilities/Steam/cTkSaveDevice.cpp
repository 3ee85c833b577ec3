/*
 * Moves a save record between a caller's buffer and the platform's remote storage. cTkSaveDevice
 * holds the buffer and flags, with a Save and Load that do nothing and answer false;
 * cTkSteamSaveDevice has the ones that reach storage. SetBuffer has to come before either, and
 * mDisabled turns both off. When a record proves damaged, KeepDamagedFile copies it aside or
 * blocks further saving.
 */
#include "toolkit/Game/Framework/Utilities/Steam/cTkSaveDevice.h"

#include <vector>

#include "engine/core/base/PPrint.h"
#include "platform/online/POnline.h"

using namespace VRDX;

const char* const cTkSteamSaveDevice::FILE_NAME = "GRX.SAV";
const char* const cTkSteamSaveDevice::DAMAGED_FILE_NAME = "GRX.SAV.damaged";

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

// Only the pointer is kept, so the memory must outlive later loads and saves; nothing here frees
// it.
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
    // Set by KeepDamagedFile when the copy failed; writing now would destroy the only copy of the
    // damaged record. ResetFlags does not clear it.
    if (mKeepFile) {
        VRDX::printf("cTkSteamSaveDevice::Save: %s is not saved: the damaged file there could not be kept\n",
                     FILE_NAME);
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
    mLoadedFileSize = 0;
    mLoadedFile = false;
    POnlineRemoteStorage* storage = POnline::remoteStorage();
    if (storage == nullptr || mpBuffer == nullptr || !storage->fileExists(FILE_NAME)) {
        return false;
    }
    // Recorded before the read, so when Load answers false the caller can tell a file that gave no
    // bytes from one that was absent.
    mLoadedFile = true;
    mLoadedFileSize = storage->getFileSize(FILE_NAME);
    return storage->fileRead(FILE_NAME, mpBuffer, mSize) > 0;
}

bool cTkSteamSaveDevice::KeepDamagedFile(const char* reason) {
    POnlineRemoteStorage* storage = POnline::remoteStorage();
    const uint64_t size = storage != nullptr ? storage->getFileSize(FILE_NAME) : 0;
    std::vector<uint8_t> bytes;
    // The size is tested before the vector grows, so an oversized file costs no memory.
    bool kept = storage != nullptr && size <= MAX_DAMAGED_FILE;
    if (kept) {
        bytes.resize((size_t)size);
        // The copy counts only if the whole file was read and written; a short read is a failure.
        kept = (uint64_t)storage->fileRead(FILE_NAME, bytes.data(), (uint32_t)size) == size &&
               storage->fileWrite(DAMAGED_FILE_NAME, bytes.data(), (uint32_t)size);
    }
    if (!kept) {
        mKeepFile = true;
        VRDX::printf("cTkSteamSaveDevice: %s is damaged (%s) and could not be kept as %s; it is left as it is "
                     "and this run saves nothing\n",
                     FILE_NAME, reason, DAMAGED_FILE_NAME);
        return false;
    }
    VRDX::printf("cTkSteamSaveDevice: %s is damaged (%s); its bytes are kept as %s beside it, and a new "
                 "record takes its place\n",
                 FILE_NAME, reason, DAMAGED_FILE_NAME);
    return true;
}

bool cTkSteamSaveDevice::IsComplete(float) {
    return true;
}

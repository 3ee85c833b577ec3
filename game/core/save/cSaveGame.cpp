#include "game/core/save/cSaveGame.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

const int FIRST_LEVELS[] = {0, 1, 2, 3, 7, 11, 15, 19, 23};

} // namespace

void cSaveGame::Init() {
    cTkSteamSaveDevice::Init();
    mProfile.ResetOptionValues();
}

void cSaveGame::Begin(float argument) {
    cTkSteamSaveDevice::Begin(argument);
}

bool cSaveGame::IsReady() {
    cTkSteamSaveDevice::IsReady();
    return true;
}

bool cSaveGame::Save() {
    mProfile.SetSizeField((int32_t)cProfile::BLOCK_SIZE);
    PointAtBlock();
    return cTkSteamSaveDevice::Save();
}

// Why a loaded file is no record of either layout, or null when it is one. A record of this layout or the
// earlier one is the whole block; the earlier one's medals (what its conversion reads) lie in 0 to 4.
const char* cSaveGame::FindDamage() const {
    if (!HasLoadedFile()) {
        return nullptr;
    }
    if (GetLoadedFileSize() != cProfile::BLOCK_SIZE) {
        return GetLoadedFileSize() < cProfile::BLOCK_SIZE ? "shorter than a record" : "longer than a record";
    }
    const int32_t size = mProfile.GetSizeField();
    if (size == (int32_t)cProfile::BLOCK_SIZE || size == 0) {
        return nullptr;
    }
    if (!mProfile.HasPlausibleEarlierMedals()) {
        return "neither this record's layout nor the earlier one";
    }
    return nullptr;
}

bool cSaveGame::Load() {
    mProfile.ResetProgress();
    PointAtBlock();
    const std::vector<uint8_t> before(mProfile.GetBytes(), mProfile.GetBytes() + cProfile::BLOCK_SIZE);
    const bool read = cTkSteamSaveDevice::Load();
    const char* damage = FindDamage();
    mReplaced = damage != nullptr;
    if (mReplaced) {
        // Kept aside before anything can overwrite it; the game goes on with the record it had before.
        (void)KeepDamagedFile(damage);
        memcpy(mProfile.GetBytes(), before.data(), before.size());
    }
    for (int level : FIRST_LEVELS) {
        mProfile.UnlockLevel(level);
    }
    mProfile.SanitizeLoaded();
    return read && !mReplaced;
}

bool cSaveGame::Reset(float argument) {
    mProfile.ResetProgress();
    PointAtBlock();
    return IsComplete(argument);
}

bool cSaveGame::ValidateLoaded() {
    const int32_t size = mProfile.GetSizeField();
    if (size != (int32_t)cProfile::BLOCK_SIZE && size != 0) {
        mProfile.ConvertEarlierLayout();
    }
    mProfile.SanitizeLoaded();
    return !mReplaced;
}

bool cSaveGame::ResetOptions() {
    mProfile.ResetOptionValues();
    mProfile.ResetProgress();
    return Save();
}

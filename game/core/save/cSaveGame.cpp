#include "game/core/save/cSaveGame.h"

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

bool cSaveGame::Load() {
    mProfile.ResetProgress();
    PointAtBlock();
    const bool read = cTkSteamSaveDevice::Load();
    for (int level : FIRST_LEVELS) {
        mProfile.UnlockLevel(level);
    }
    mProfile.SanitizeLoaded();
    return read;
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
    return true;
}

bool cSaveGame::ResetOptions() {
    mProfile.ResetOptionValues();
    mProfile.ResetProgress();
    return Save();
}

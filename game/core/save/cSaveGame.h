#pragma once

#include <cstdint>

#include "game/core/save/cProfile.h"
#include "toolkit/Game/Framework/Utilities/Steam/cTkSaveDevice.h"

/*
===============================================================================

    cSaveGame

    The game's save device: it keeps the progress record (cProfile) and
    moves it whole to and from the online services' remote file through
    the cloud save device. Besides the record it holds the last finished
    game's score and level index, in memory only, for the high-score and
    leaderboard screens.

    Save stamps the size field and writes the block; a failed write keeps
    the old file. Load (reset and load) starts from the first-run record
    and reads the file over it when there is one. A file that is no
    record (cut, longer than a record, or neither this layout nor the
    earlier one: its size field says earlier, its medals say otherwise)
    is damaged: its bytes are kept as "GRX.SAV.damaged" (cTkSteamSaveDevice
    ::KeepDamagedFile, printed) and the game goes on with the first-run
    record. ValidateLoaded then judges the block: a size field other than
    22,776 or 0 marks a record of the earlier layout, which is converted
    in place; it answers false for a replaced record, which the caller
    saves.

        cSaveGame& save = game.mSaveGame;
        save.Load();
        save.ValidateLoaded();
        save.mProfile.UnlockLevel(4);
        save.Save();

===============================================================================
*/
class cSaveGame : public cTkSteamSaveDevice {
public:
    cSaveGame() = default;

    void Init() override;                       // no buffer; volumes 1.0, mouse sensitivity 150, control type 3
    void Begin(float argument) override;
    bool IsReady() override;                    // true
    bool Save() override;                       // true when the block was written
    bool Load() override;                       // reset and load; true when a file was read
    bool ResetAndLoad() { return Load(); }
    // First-run progress, the device pointed at the block, then the completion query.
    virtual bool Reset(float argument);

    // Converts a block of the earlier layout and makes loaded bytes safe to use. True when the loaded
    // record is kept; false when Load found the file damaged and replaced it by a new record (to be saved).
    bool ValidateLoaded();
    // First-run options and progress, then Save.
    bool ResetOptions();

    void SetPendingScore(uint64_t score) { mPendingScore = score; }
    uint64_t GetPendingScore() const { return mPendingScore; }
    void SetPendingLevelIndex(uint32_t index) { mPendingLevelIndex = index; }
    uint32_t GetPendingLevelIndex() const { return mPendingLevelIndex; }

    cProfile mProfile;

private:
    void PointAtBlock() { SetBuffer(mProfile.GetBytes(), cProfile::BLOCK_SIZE); }
    const char* FindDamage() const;

    uint64_t mPendingScore = 0;
    uint32_t mPendingLevelIndex = 0;
    bool mReplaced = false;                     // the last Load found the file damaged
};

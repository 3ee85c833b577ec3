#pragma once

#include <cstdint>

/*
===============================================================================

    cTkSaveDevice

    Moves one block of bytes (the player's progress record) to and from
    permanent storage. The base device's transfers do nothing;
    cTkSteamSaveDevice keeps the block as the remote file "GRX.SAV" of the
    online services (platform/online), exactly the block's bytes.

    The owner points the device at its block (SetBuffer) and calls Save
    or Load. With the disabled flag set neither touches the services.

    Operations in slot order: Init, ResetFlags, Begin, IsReady, Shutdown,
    Save, Load, GetBuffer, IsDisabled, GetFlagA, GetFlagB;
    cTkSteamSaveDevice adds IsComplete.

        device.SetBuffer(block, sizeof(block));
        device.Load();          // no file yet: the block keeps its bytes
        ...
        device.Save();

===============================================================================
*/
class cTkSaveDevice {
public:
    cTkSaveDevice() = default;

    virtual void Init();                        // no buffer, size 0
    virtual bool ResetFlags();                  // clears the three flags; true
    virtual void Begin(float argument);         // nothing
    virtual bool IsReady();                     // true
    virtual void Shutdown();                    // nothing
    virtual bool Save();                        // nothing here; true when the block was written
    virtual bool Load();                        // nothing here; true when the block was read
    virtual uint8_t* GetBuffer();
    virtual bool IsDisabled();
    virtual bool GetFlagA();
    virtual bool GetFlagB();
    virtual ~cTkSaveDevice() = default;

    void SetBuffer(void* buffer, uint32_t size);
    uint32_t GetSize() const { return mSize; }
    void SetDisabled(bool disabled) { mDisabled = disabled; }

protected:
    uint8_t* mpBuffer = nullptr;
    uint32_t mSize = 0;
    bool mFlagA = false;
    bool mFlagB = false;
    bool mDisabled = false;
};

/*
===============================================================================

    cTkSteamSaveDevice

    The save device over the online services' remote files.

    Save writes the block whole as "GRX.SAV"; the write replaces the old
    file atomically, so a failed save (printed) leaves the old one as it
    was. Load reads at most the block's size, and only when the file
    exists: a shorter file fills only the start of the block, and without
    a file (or without the services) the block keeps its bytes. The
    progress record judges what it loaded (GetLoadedFileSize tells a cut
    or an overlong file).

    A file the record finds damaged is kept for the player to rescue
    before anything overwrites it: KeepDamagedFile copies its bytes whole,
    atomically, to "GRX.SAV.damaged" (one copy, the newest) and prints
    where. The game never reads that copy. When the copy cannot be made,
    Save leaves the damaged file alone for the rest of the run.

===============================================================================
*/
class cTkSteamSaveDevice : public cTkSaveDevice {
public:
    static const char* const FILE_NAME;         // "GRX.SAV"
    static const char* const DAMAGED_FILE_NAME; // "GRX.SAV.damaged"
    static const uint64_t MAX_DAMAGED_FILE = 100u << 20;   // larger files are not copied (or overwritten)

    bool Save() override;
    bool Load() override;
    virtual bool IsComplete(float argument);    // true

    // Whether the last Load found the file, and its size (0 when there was none).
    bool HasLoadedFile() const { return mLoadedFile; }
    uint64_t GetLoadedFileSize() const { return mLoadedFileSize; }
    // Copies the file the last Load read to DAMAGED_FILE_NAME; reason says what is wrong with it. False
    // (printed) when it could not be kept: the file is then never overwritten in this run.
    bool KeepDamagedFile(const char* reason);

private:
    uint64_t mLoadedFileSize = 0;
    bool mLoadedFile = false;
    bool mKeepFile = false;                     // holds what could not be kept aside
};

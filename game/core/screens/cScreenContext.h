#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/services/cRoles.h"

class cCameraSystem;
class cProfile;
class cUIScreenEnvironment;
struct cCameraTransform;
struct cGameSettings;

/*
===============================================================================

    cScreenContext

    What the screen manager and its groups ask of the game around them
    beyond the subsystem seams: the start-up step and the global scene's
    load state, the world's loads and unloads with its level and cameras,
    the input/output thread, sounds, strings, the save notices, the heaps
    and the screen fader. The game object binds one over its members;
    tests bind a recording one.

    Names that cRulesContext also declares mean the same thing there, so
    one object can answer both.

===============================================================================
*/
class cScreenContext {
public:
    // The game's progress.
    virtual int32_t GetStartupStep() = 0;       // 0 to 8; 8: running
    virtual int32_t GetGlobalLoadState() = 0;   // the global resources' loader state, read under its lock
    virtual bool AreGibletsEnabled() = 0;       // the detail switch

    // Sounds, music, strings and the save device: its two notice flags (a save, a load under way), the
    // progress record saved, and the record with its options back at their first-run state, then saved.
    virtual void PlaySound(const char* event) = 0;
    virtual void PlayFrontEndMusic() = 0;
    virtual const char16_t* GetString(uint32_t index) = 0;
    virtual bool GetSaveFlagA() = 0;
    virtual bool GetSaveFlagB() = 0;
    virtual bool SaveProgress() = 0;
    virtual bool ResetProgress() = 0;

    // The player's options in force (what the options pages change and the progress record stores): the
    // sound manager's effect and music volumes (0 to 1), the aiming sensitivity the player's mouse aim reads,
    // the input's control-type word (3 keyboard and mouse, 4 pad; also read by rumble and the button icons);
    // the game's language (0 English, 1 French, 2 Italian, 3 German, 4 Spanish).
    virtual float GetEffectsVolume() = 0;
    virtual void SetEffectsVolume(float volume) = 0;
    virtual float GetMusicVolume() = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual int32_t GetAimSensitivity() = 0;
    virtual void SetAimSensitivity(int32_t sensitivity) = 0;
    virtual int32_t GetControlType() = 0;
    virtual void SetControlType(int32_t type) = 0;
    virtual int32_t GetLanguage() = 0;

    // World.
    virtual bool LoadWorld(const char* path, bool uiWorld) = 0;  // one step; true in the call that loads
    virtual void UnloadWorld() = 0;
    virtual void UpdateWorld(float dt) = 0;
    virtual void ReleaseLevel() = 0;
    virtual void ReleaseGiblets() = 0;          // every giblet, and the world's giblet count cleared
    virtual bool FindPlayerStart(int32_t* cellX, int32_t* cellY) = 0;  // the first spawn entry of kind 0
    virtual VRDX::PVector3 GetLevelOrigin() = 0;
    // Stores the transform in the world as its menu camera and puts the world's cameras in the menu mode, which
    // follows the transform's position as it would follow a player.
    virtual void SetMenuCamera(const cCameraTransform& transform) = 0;
    virtual cCameraSystem* GetWorldCameras() = 0;   // the set that carries the weather

    // Input/output thread.
    virtual void StartIOThread() = 0;
    virtual void StopIOThread() = 0;            // its running flag cleared under its lock

    // Memory, the global scene and the fader.
    virtual void PrepareHeaps() = 0;            // every heap rewound for reuse
    virtual void OptimiseGlobalDatabase() = 0;
    virtual void SetFaderLevel(float level) = 0;
    virtual void ResetFade() = 0;

    // The front end's choice of what to play next: the level index (level x 4 + mode for the level tables, the
    // challenge number for challenges) and the difficulty (eDifficulty).
    virtual void SetLevelNumber(int32_t level) = 0;
    virtual void SetDifficulty(int32_t difficulty) = 0;
    // The choice in force (what the end-of-level pages read).
    virtual int32_t GetLevelNumber() = 0;
    virtual int32_t GetDifficulty() = 0;

    // The game's quit request: the program ends after the frame (the main menu's quit question).
    virtual void RequestQuit() = 0;

    virtual ~cScreenContext() = default;
};

// What the screen manager works with; bound once before Init.
struct cScreenBinding {
    // The game object's developer switches (its marker-file flags) that the front end reads, by index.
    static constexpr int32_t DEVELOPER_LEVEL_SELECT = 0;
    static constexpr int32_t DEVELOPER_LEVELS_UNLOCKED = 1;
    static constexpr int32_t DEVELOPER_REWARDS_UNLOCKED = 3;
    static constexpr int32_t DEVELOPER_BUILD = 6;
    static constexpr int32_t DEVELOPER_FLAG_COUNT = 8;

    // Whether a developer switch is on (false without the flags or for an index outside them).
    bool IsDeveloperFlagSet(int32_t flag) const {
        return debugFlags != nullptr && flag >= 0 && flag < DEVELOPER_FLAG_COUNT && debugFlags[flag] != 0;
    }

    cRoles roles;
    cScreenContext* context = nullptr;
    cGameSettings* settings = nullptr;          // the game mode is reset when play is left
    cProfile* profile = nullptr;                // the progress record the front-end pages read (null: none)
    const uint8_t* debugFlags = nullptr;        // DEVELOPER_FLAG_COUNT switches (null: all off)
    cUIScreenEnvironment* environment = nullptr;  // the screens' sounds, typed characters, pad (null: none)
};

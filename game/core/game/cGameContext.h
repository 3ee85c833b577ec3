#pragma once

#include <cstdint>

#include "game/core/flow/cGameRules.h"
#include "game/core/screens/cScreenContext.h"

class cGame;

/*
===============================================================================

    cGameContext

    The rules' and the screens' context over the game object: the world
    (its loads, update, unload, level number and bests, level script and
    level grid), the world's camera system, the global scene camera and
    database, the giblets and the rain through the world objects' roles,
    the input/output thread, the first pad of the input device, the sound
    manager and the music cues, the string table, the save notices, the
    heaps, the fader and the medal award of the achievements. A member of
    the game object, which binds it to the rules and the screen manager.
    The operations both contexts declare are one and the same.

===============================================================================
*/
class cGameContext final : public cRulesContext, public cScreenContext {
public:
    static constexpr int32_t GIBLET_COUNT = 512;    // the giblet pool; each burst takes one record

    explicit cGameContext(cGame& game) : mGame(game) {}
    cGameContext(const cGameContext&) = delete;
    cGameContext& operator=(const cGameContext&) = delete;

    void UpdateWorld(float dt) override;
    void UnloadWorld() override;
    int32_t GetLevelNumber() override;
    uint64_t GetBestScore() override;
    void SetBestScore(uint64_t score) override;
    float GetBestTime() override;
    void SetBestTime(float time) override;
    void SetCameraMode(int32_t mode, cPlayer* player) override;
    float GetCameraFieldOfView() override;
    void SetCameraFieldOfView(float degrees) override;
    void RenderScene(int32_t viewports) override;
    void ReleaseGiblets() override;
    void LaunchGibletBursts(int32_t count, float x, float y, float z) override;
    void SetDisintegrateAmount(cPlayer* player, float amount) override;
    void ResetPlayerAnimationValue(cPlayer* player) override;

    void StartIOThread() override;
    void StopIOThread() override;
    void ClearLevelLoaded() override;
    bool LoadScriptAsync(const char* path) override;
    void RunLevelStartWalk() override;
    void NotifyLevelScript(cTweakable* levelCounter) override;

    void ReleaseRain() override;
    void StartRain() override;
    void SetRainOn() override;
    void FreeLoadedSoundData() override;
    void RunStartOfPlayWalk() override;
    bool FindPlayerStart(int32_t* cellX, int32_t* cellY) override;
    VRDX::PVector3 GetLevelOrigin() override;
    VRDX::PVector3 CellToWorld(int32_t cellX, int32_t cellY) override;
    void SetLevelNumber(int32_t level) override;
    void PlayMusicTrack(const char* name) override;

    bool IsActionPressed(int32_t action) override;
    void PlaySound(const char* event) override;
    bool IsMusicPlaying() override;
    void StopMusic() override;
    void PlayFrontEndMusic() override;

    void AwardLevelMedal(uint64_t score) override;
    void AwardCompletionRewards(int32_t levelKind) override;

    // The screens' own.
    int32_t GetStartupStep() override;
    int32_t GetGlobalLoadState() override;
    bool AreGibletsEnabled() override;
    const char16_t* GetString(uint32_t index) override;
    bool GetSaveFlagA() override;
    bool GetSaveFlagB() override;
    bool SaveProgress() override;
    bool ResetProgress() override;
    // The options in force.
    float GetEffectsVolume() override;
    void SetEffectsVolume(float volume) override;
    float GetMusicVolume() override;
    void SetMusicVolume(float volume) override;
    int32_t GetAimSensitivity() override;
    void SetAimSensitivity(int32_t sensitivity) override;
    int32_t GetControlType() override;
    void SetControlType(int32_t type) override;
    int32_t GetLanguage() override;
    bool LoadWorld(const char* path, bool uiWorld) override;
    void ReleaseLevel() override;
    void SetMenuCamera(const cCameraTransform& transform) override;
    cCameraSystem* GetWorldCameras() override;
    void PrepareHeaps() override;
    void OptimiseGlobalDatabase() override;
    void SetFaderLevel(float level) override;
    void ResetFade() override;
    void SetDifficulty(int32_t difficulty) override;
    int32_t GetDifficulty() override;
    void RequestQuit() override;

private:
    cGame& mGame;
};

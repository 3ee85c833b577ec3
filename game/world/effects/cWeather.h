#pragma once

#include <cstdint>

#include "game/core/services/cWorldRoles.h"

class cModelPool;
class cRenderList;
class cWorldSounds;
struct cSceneTint;
struct cWeatherState;

/*
===============================================================================

    cWeather

    The weather role over the world camera system's weather state
    (cWeatherState): rain with thunder (kind 0) or falling blossoms
    (kind 1), one weather model per player slot placed 10 units towards
    -z of that player's camera focus so that it falls in view.

        SetRain (on, kind)  kind 2 keeps the kind. With rain, "RainThunder"
                            plays on every call, also when nothing changes.
                            A change blackens the scene tint; off stops the
                            loop and takes the models back, on plays the
                            loop ("RainOn" or "Castle"), zeroes the clock
                            and hands out the models.
        UpdateRain (dt)     while on and not kbRainForever: the first frame
                            that finds the clock at fRainForDuration or more
                            switches it off, any other adds dt. While on:
                            the models follow the foci, and a thunder clap
                            (black tint, "RainThunder") when random15() %
                            400 is 0. The camera system updates its modes
                            after this.
        StartRain           level start: clock 0, models handed out while on.
        ReleaseRain         level end: models back while on; the state stays.

    The models come from the pools of the binding (the prop manager makes
    them with its assets: rain, blossoms); a missing pool or an empty one
    leaves the slot without a model. The player slots are one, or two in
    two-player play (cCameraSystem::IsTwoPlayer).

        cWeather weather;
        weather.Bind(binding);                  // sounds, tint, render list, pools, the world's cameras
        cameras.SetRain(true, 0);               // through the camera system's context

    Main thread only.

===============================================================================
*/
class cWeather final : public cWeatherRole {
public:
    static constexpr int32_t KIND_RAIN = 0;
    static constexpr int32_t KIND_BLOSSOMS = 1;
    static constexpr int32_t KEEP_KIND = 2;
    static constexpr float MODEL_OFFSET_Z = -10.0f;
    static constexpr int32_t THUNDER_CHANCE = 400;

    struct cBinding {
        cWorldSounds* sounds = nullptr;
        cSceneTint* tint = nullptr;
        cRenderList* renderList = nullptr;
        cModelPool* pools[2] = {};              // by kind: rain, blossoms
        const cCameraSystem* cameras = nullptr; // the world's, whose weather IsRaining reads
    };

    void Bind(const cBinding& binding) { mBinding = binding; }

    // cWeatherRole
    void SetRain(cCameraSystem* cameras, bool on, int32_t kind) override;
    bool StartRain(cCameraSystem* cameras) override;
    void ReleaseRain(cCameraSystem* cameras) override;
    void UpdateRain(cCameraSystem* cameras, float dt) override;
    bool IsRaining() override;

private:
    void Blacken();
    void HandOutModels(const cCameraSystem& cameras, cWeatherState& weather);
    void TakeBackModels(const cCameraSystem& cameras, cWeatherState& weather, bool allSlots);

    cBinding mBinding;
};

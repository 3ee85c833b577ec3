/*
 * Switches a camera system's weather on and off, lends it a model per player slot while it lasts,
 * and moves those models each frame. The state sits in the camera system passed to each call, so
 * this class keeps only its binding of sounds, tint, render list and pools, and a null binding
 * entry skips its part. A model goes from pool to slot and render list, and back the same way.
 * SetRain does the switching, and UpdateRain calls it when the time runs out.
 */
#include "game/world/effects/cWeather.h"

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/world/cWorld.h"
#include "game/world/effects/cWorldSounds.h"
#include "game/world/effects/cWorldTweakables.h"

using namespace VRDX;

namespace {

const char* const WEATHER_LOOPS[2] = {"RainOn", "Castle"};
const char* const WEATHER_THUNDER = "RainThunder";

int32_t WeatherSlots(const cCameraSystem& cameras) { return cameras.IsTwoPlayer() ? 2 : 1; }

} // namespace

void cWeather::Blacken() {
    if (mBinding.tint != nullptr) {
        mBinding.tint->SetBlack();
    }
}

void cWeather::HandOutModels(const cCameraSystem& cameras, cWeatherState& weather) {
    cModelPool* pool = weather.kind == KIND_BLOSSOMS ? mBinding.pools[KIND_BLOSSOMS] : mBinding.pools[KIND_RAIN];
    // A slot that already holds a model is skipped, so a repeated call, such as StartRain after
    // SetRain, takes no second model from the pool.
    for (int32_t slot = 0; slot < WeatherSlots(cameras); ++slot) {
        if (weather.models[slot] != nullptr || pool == nullptr) {
            continue;
        }
        cModelItem* model = pool->Pop();
        weather.models[slot] = model;
        if (model != nullptr && mBinding.renderList != nullptr) {
            (void)mBinding.renderList->Add(model->GetNode());
        }
    }
}

void cWeather::TakeBackModels(const cCameraSystem& cameras, cWeatherState& weather, bool allSlots) {
    cModelPool* pool = weather.kind == KIND_BLOSSOMS ? mBinding.pools[KIND_BLOSSOMS] : mBinding.pools[KIND_RAIN];
    // ReleaseRain asks for both slots, so a model in the second one goes back even when play is no
    // longer two-player.
    const int32_t slots = allSlots ? 2 : WeatherSlots(cameras);
    for (int32_t slot = 0; slot < slots; ++slot) {
        cModelItem* model = weather.models[slot];
        if (model == nullptr) {
            continue;
        }
        if (mBinding.renderList != nullptr) {
            // Off the render list before the pool gets it, so that a pooled model is not still
            // listed for drawing.
            mBinding.renderList->Remove(model->GetNode());
        }
        if (pool != nullptr) {
            (void)pool->Push(model);
        }
        weather.models[slot] = nullptr;
    }
}

void cWeather::SetRain(cCameraSystem* cameras, bool on, int32_t kind) {
    if (cameras == nullptr) {
        return;
    }
    cWeatherState& weather = cameras->GetWeather();
    if (kind != KEEP_KIND) {
        weather.kind = kind;
    }
    // Tested after the kind is stored, so KEEP_KIND over rain thunders too, even when UpdateRain
    // ends the rain.
    if (weather.kind == KIND_RAIN && mBinding.sounds != nullptr) {
        (void)mBinding.sounds->Play(WEATHER_THUNDER);
    }
    if ((weather.on != 0) == on) {
        return;
    }
    weather.on = on ? 1 : 0;
    Blacken();
    if (!on) {
        if (mBinding.sounds != nullptr && weather.sound.IsValid()) {
            mBinding.sounds->Stop(weather.sound, false);
        }
        TakeBackModels(*cameras, weather, false);
        return;
    }
    if (mBinding.sounds != nullptr) {
        weather.sound = mBinding.sounds->Play(WEATHER_LOOPS[weather.kind == KIND_BLOSSOMS ? 1 : 0]);
    }
    weather.time = 0.0f;
    HandOutModels(*cameras, weather);
}

bool cWeather::StartRain(cCameraSystem* cameras) {
    if (cameras == nullptr) {
        return true;
    }
    cWeatherState& weather = cameras->GetWeather();
    weather.time = 0.0f;
    if (weather.on != 0) {
        HandOutModels(*cameras, weather);
    }
    return true;
}

void cWeather::ReleaseRain(cCameraSystem* cameras) {
    if (cameras == nullptr) {
        return;
    }
    cWeatherState& weather = cameras->GetWeather();
    if (weather.on != 0) {
        TakeBackModels(*cameras, weather, true);
    }
}

void cWeather::UpdateRain(cCameraSystem* cameras, float dt) {
    if (cameras == nullptr) {
        return;
    }
    cWeatherState& weather = cameras->GetWeather();
    if (weather.on != 0 && !tweak::kbRainForever.GetBool()) {
        // The clock is tested before dt is added: with a duration of 10 and a dt of 4 it reads 0,
        // 4, 8, 12, and the fourth call switches off.
        if (weather.time >= tweak::fRainForDuration.GetFloat()) {
            weather.time = 0.0f;
            SetRain(cameras, false, KEEP_KIND);
        } else {
            weather.time += dt;
        }
    }
    // Tested again because SetRain may just have ended the weather above.
    if (weather.on == 0) {
        return;
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (cModelItem* model = weather.models[slot]) {
            const cCameraSystem::cView& view = cameras->GetView(slot);
            PTransform3 place = PTransform3::identity();
            // Only the translation is set, at ground height 0: a focus at z 25 puts the model at z
            // 15.
            place.col[3] = PVector3(view.focusX, 0.0f, view.focusZ + MODEL_OFFSET_Z);
            model->SetTransform(place);
        }
    }
    // Rolled once per call whatever dt is, so a higher frame rate brings more claps.
    if (random15() % THUNDER_CHANCE == 0) {
        Blacken();
        if (mBinding.sounds != nullptr) {
            (void)mBinding.sounds->Play(WEATHER_THUNDER);
        }
    }
}

bool cWeather::IsRaining() { return mBinding.cameras != nullptr && mBinding.cameras->IsRainOn(); }

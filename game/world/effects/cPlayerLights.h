#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/engine/cLightHandle.h"

class cFireManager;
class cRosterRole;
class cWeaponsRole;

/*
===============================================================================

    cPlayerLights

    The level's one dynamic light, a light node under the global scene's
    first root. It rests over the arena at (fLightX, fLightHeight,
    fLightZ); while the only player (slot 0, one-player play) carries a
    PLANK or a FLAMETHROWER it fades over to that weapon, and burning
    fires warm its colour. How sharply the level's shaders let it fall
    off is the shared shader parameter "fallOffAmount".

    Update (dt), only while the settings' "DynamicLights" switch is on:

        base b      what a light handle wrote since the last update (the
                    target's changed byte, then cleared), else black: a
                    colour written from outside adds for one frame
        fade        += 3 dt while the light follows the weapon, else
                    -= 3 dt; kept within [0, 1]
        colour      (fLightR + b.r + 0.5 w, fLightG + b.g + 0.25 w,
                    fLightB + b.b), w = min(active fires, 1)
        fall-off    fade < 0.5: (F + 50)(1 - 2 fade), the light at rest;
                    else 2 (fade - 0.5)(F + 15), the light on the weapon
                    bone's x and z only while it follows (so a dropped
                    weapon fades out in place); F = the active fires,
                    not capped

    Other parts write the light through handles bound to the target
    (cLightHandle); while no light was made they write nothing.

        cPlayerLights lights;
        lights.Bind(binding);                   // roster, weapons, fires, switches
        lights.Load(globalDatabase);            // level load
        lights.Update(dt);                      // every frame, after the weather
        lights.Release();                       // level unload

    Main thread only.

===============================================================================
*/
class cPlayerLights {
public:
    static constexpr int32_t WEAPON_PLANK = 2;
    static constexpr int32_t WEAPON_FLAMETHROWER = 9;
    static constexpr float FADE_RATE = 3.0f;
    static constexpr float REST_FALL_OFF = 50.0f;
    static constexpr float WEAPON_FALL_OFF = 15.0f;
    static constexpr float WARM_RED = 0.5f;
    static constexpr float WARM_GREEN = 0.25f;
    // What Load gives the light before any update.
    static constexpr float LOAD_COLOUR[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    static constexpr float LOAD_POSITION[3] = {30.0f, 1.0f, 30.0f};

    struct cBinding {
        cRosterRole* roster = nullptr;        // player slot 0 and how many are in play
        cWeaponsRole* weapons = nullptr;      // the type of its current weapon; null: it carries none
        const cFireManager* fires = nullptr;  // the active fires of its last update; null: none
        const uint8_t* enabled = nullptr;     // the settings' "DynamicLights" switch; null: on
        const int32_t* playersMode = nullptr; // 0 one player; null: 0
    };

    cPlayerLights() = default;
    ~cPlayerLights() = default;
    cPlayerLights(const cPlayerLights&) = delete;
    cPlayerLights& operator=(const cPlayerLights&) = delete;

    void Bind(const cBinding& binding) { mBinding = binding; }
    const cBinding& GetBinding() const { return mBinding; }
    bool IsEnabled() const { return mBinding.enabled == nullptr || *mBinding.enabled != 0; }

    // Makes the light in the database's first scene (a light left from before goes first); always true.
    bool Load(VRDX::PDatabaseKey database);
    void Update(float dt);
    // The light node out of the scene and deleted.
    void Release();

    cLightTarget& GetTarget() { return mTarget; }
    VRDX::PLightNode* GetLight() const { return mTarget.node; }
    float GetFade() const { return mFade; }
    // Whether the light follows the carried weapon in this state of play.
    bool FollowsWeapon(VRDX::PVector3* bone) const;

private:
    void SetPosition(float x, float y, float z);
    static void WriteFallOff(float amount);

    cBinding mBinding;
    float mFade = 0.0f;
    cLightTarget mTarget; // the light node and the handles' changed byte
    VRDX::PDatabaseKey mDatabase = 0;
};

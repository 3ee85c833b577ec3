#pragma once

#include <cstdint>

#include "game/zombies/cZombieModel.h"

/*
===============================================================================

    cSuperZombieModel

    The SUPER zombie's body: one instance from the super-zombie pool
    (head and body shown, its three other parts hidden), no accessory,
    idle 1 and walk 2, paced by the desired speed, moved by a slide
    around the level's shapes, lit with the super zombie's ambient.

        TakeFromPool    its set-up (the zombie's set-up calls it instead
                        of Setup): false, and no body, when the pool is
                        empty (a fifth live SUPER zombie)
        Update          rate = desired speed / natural speed of the
                        current animation; while walking, a stomp every
                        STOMP_PERIOD / rate seconds: the cameras' shake
                        (AddShake 0.3) and "SuperZombieStomp"
        SetMoving(false) fades to the idle in 0.1 s unless it plays

        model.Bind(&context);
        if (!model.TakeFromPool()) { ...no super zombie... }
        ...each frame: model.SetDesiredSpeed(s); model.Update(dt);
        model.ReleaseModels();

    Main thread only.

===============================================================================
*/
class cSuperZombieModel final : public cZombieModel {
public:
    static constexpr int32_t ANIM_SUPER_IDLE = 1;
    static constexpr int32_t ANIM_SUPER_WALK = 2;
    static constexpr float STOMP_PERIOD = 0.5333333f;
    static constexpr float STOMP_SHAKE = 0.3f;
    static constexpr float SLIDE_RADIUS = 1.0f;

    void Reset() override {}
    void Update(float dt) override;
    void ReleaseModels() override;
    void SetMoving(bool moving) override;

    bool TakeFromPool();

    float GetStompTimer() const { return mStompTimer; }
    int32_t GetSuperAnimation() const { return mSuperAnimation; }

private:
    int32_t mSuperIdle = ANIM_SUPER_IDLE;
    float mStompTimer = 0.0f;
    int32_t mSuperAnimation = ANIM_SUPER_IDLE;
};

#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "heaps/cPoolHandle.h"

class cCameraSystem;
class cProp;

// A camera transform as the game keeps it: the three axis rows (x, y, z) and the position row, 4 x 3 floats.
struct cCameraTransform {
    VRDX::PVector3 axis[3] = {VRDX::PVector3(1.0f, 0.0f, 0.0f), VRDX::PVector3(0.0f, 1.0f, 0.0f),
                              VRDX::PVector3(0.0f, 0.0f, 1.0f)};
    VRDX::PVector3 position = VRDX::PVector3(0.0f);
};

/*
===============================================================================

    cCamera

    One camera behaviour of a cCameraSystem: it turns the players'
    positions into a camera transform every frame. The base holds the
    distance (the camera's height term: y = distance - 4), a state word
    (1: the mode looks at its stored target rather than at the players)
    and the base transform that SelectMode builds (its rotation is the
    view's; its translation the stored target).

    Operations, in slot order: Reset, Start (transform 1, transform 2),
    Update (dt, transform, player), Deactivate, Frame (transform). The
    base does nothing and answers true. The modes:

        cFixedCamera            0   nothing moves it
        cFixedDistanceCamera    1   Reset: distance 20, state 0
        cFollowCamera           2/5 follows the players (below)
        cMidpointCamera         3   a follow camera whose Frame looks at
                                    the players' midpoint
        cMidpointPropCamera     4   the midpoint, and a defence prop
                                    spawned there once
        cOrbitCamera            6   a six-second sweep round each player

===============================================================================
*/
class cCamera {
public:
    static constexpr float DEFAULT_DISTANCE = 20.0f;

    virtual bool Reset() { return true; }
    virtual bool Start(cCameraTransform* first, cCameraTransform* second);
    virtual bool Update(float dt, cCameraTransform* transform, int32_t player);
    virtual bool Deactivate() { return true; }
    virtual bool Frame(cCameraTransform* transform);

    void SetFloat(float distance) { mDistance = distance; }
    float GetDistance() const { return mDistance; }
    int32_t GetState() const { return mState; }
    // The base transform and the state word (1: the stored target is what the camera follows).
    void SetTransform(const cCameraTransform& transform, bool fixedTarget);
    const cCameraTransform& GetTransform() const { return mBase; }

    void Bind(cCameraSystem* system) { mpSystem = system; }

    virtual ~cCamera() = default;

protected:
    cCameraSystem* mpSystem = nullptr;
    float mDistance = DEFAULT_DISTANCE;
    int32_t mState = 0;
    cCameraTransform mBase;
};

class cFixedCamera : public cCamera {};

class cFixedDistanceCamera : public cCamera {
public:
    bool Reset() override;
};

/*
    The follow camera. Start places each player's transform at once;
    Update approaches the point above and behind the players' focus
    (x = cx + f (target.x - cx), z likewise + 23, f the follow percentage
    / 100, (cx, cz) the grid centre) at rate 3 per second, adds the shake,
    keeps y at distance - 4, and with two players and a follow percentage
    above 80 keeps the camera inside the grid's margins (a margin of 0
    switches its side off). Above a shake of 2 the view also rolls.
*/
class cFollowCamera : public cCamera {
public:
    bool Reset() override;
    bool Start(cCameraTransform* first, cCameraTransform* second) override;
    bool Update(float dt, cCameraTransform* transform, int32_t player) override;
    bool Deactivate() override;

    // The shake pair: AddShake adds to the amount and sets the decay per second to half the new amount.
    void AddShake(float amount);
    float GetShake() const { return mShake; }
    float GetShakeDecay() const { return mShakeDecay; }
    float GetFollowPercentage() const { return mFollowPercentage; }
    float GetRunningTime() const { return mRunningTime; }
    const float* GetMargins() const { return mMargins; }

protected:
    // The point the camera looks after for player p: the player's position, the stored target in the fixed-
    // target state; false when there is neither (no live player): the transform is then left as it stands.
    bool GetTarget(int32_t player, VRDX::PVector3* target) const;
    void Place(cCameraTransform* transform, int32_t player);
    VRDX::PVector3 Clamp(const VRDX::PVector3& previous, const VRDX::PVector3& move) const;

    float mShake = 0.0f;
    float mShakeDecay = 0.0f;
    float mRunningTime = 0.0f;
    float mFollowPercentage = 80.0f;
    float mMargins[4] = {};                     // left, right, top, bottom
};

class cMidpointCamera : public cFollowCamera {
public:
    bool Reset() override { return true; }
    bool Deactivate() override { return true; }
    bool Frame(cCameraTransform* transform) override;

protected:
    // The average of the first two live players' positions; false when none is live.
    bool GetMidpoint(VRDX::PVector3* midpoint) const;
    void PlaceAtMidpoint(cCameraTransform* transform, const VRDX::PVector3& midpoint) const;
};

class cMidpointPropCamera : public cMidpointCamera {
public:
    static constexpr int32_t DEFENCE_PROP_KIND = 9;

    bool Reset() override;
    bool Frame(cCameraTransform* transform) override;
    const cPoolHandle<cProp>& GetProp() const { return mProp; }

private:
    cPoolHandle<cProp> mProp;
};

/*
    The orbit camera: over six seconds each player's view sweeps from the
    left of the player to the right, four units away and two up, looking
    at the player's chest; the post effects fade with cos(t x 90 degrees)
    and, once, 5.6 seconds in, the screen manager hears that the sweep
    ends (its world-object message, with 0.8).
*/
class cOrbitCamera : public cCamera {
public:
    static constexpr float DURATION = 6.0f;
    static constexpr float MESSAGE_TIME = 5.6f;

    bool Reset() override;
    bool Start(cCameraTransform*, cCameraTransform*) override { return true; }
    bool Update(float dt, cCameraTransform* transform, int32_t player) override;
    bool Frame(cCameraTransform*) override { return true; }

    void ClearTargets();
    float GetElapsed() const { return mElapsed; }
    float GetFade() const { return mFade; }
    const VRDX::PVector3& GetTarget(int32_t player) const { return mTargets[player & 1]; }

private:
    float mElapsed = 0.0f;
    bool mStarted = false;                      // the end message has been sent
    float mFade = 1.0f;
    VRDX::PVector3 mTargets[2] = {VRDX::PVector3(0.0f), VRDX::PVector3(0.0f)};
};

/*
 * Keeps the table of camera modes, a bit mask of the active ones and two views, and passes calls
 * on to the active modes. Reset fills the table and has to come first; SelectMode then builds the
 * base rotation, hands it to the mode and activates it, after which the start, update and frame
 * passes have something to work on. The rain calls go to the weather role if the context has one,
 * and UpdateRain and ReleaseRain also drive the modes.
 */
#include "game/core/camera/cCameraSystem.h"

#include <cmath>

#include "game/core/services/cWorldRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cGameSettings.h"

using VRDX::PVector3;

namespace {

constexpr float PI = 3.14159265358979f;

// A positive angle turns y towards z: a quarter turn takes (0, 1, 0) to (0, 0, 1).
PVector3 TurnX(const PVector3& v, float angle) {
    const float c = cosf(angle);
    const float s = sinf(angle);
    return PVector3(v.x, v.y * c - v.z * s, v.y * s + v.z * c);
}

// A positive angle turns z towards x: a quarter turn takes (0, 0, 1) to (1, 0, 0).
PVector3 TurnY(const PVector3& v, float angle) {
    const float c = cosf(angle);
    const float s = sinf(angle);
    return PVector3(v.x * c + v.z * s, v.y, v.z * c - v.x * s);
}

} // namespace

cCameraSystem::cCameraSystem() {
    cCamera* const owned[] = {&mFixed, &mFixedDistance, &mFollow, &mMidpoint, &mMidpointProp, &mOrbit};
    for (cCamera* mode : owned) {
        // The modes keep this address, so the system must stay where it was constructed.
        mode->Bind(this);
    }
}

int32_t cCameraSystem::ListModes() {
    mpModes[MODE_FIXED] = &mFixed;
    mpModes[MODE_FIXED_DISTANCE] = &mFixedDistance;
    mpModes[MODE_FOLLOW] = &mFollow;
    mpModes[MODE_MIDPOINT] = &mMidpoint;
    mpModes[MODE_MIDPOINT_PROP] = &mMidpointProp;
    // The menu shares the follow camera's object, so passes over the whole table reach it twice;
    // Reset and SetFloat give the same result when repeated.
    mpModes[MODE_MENU] = &mFollow;
    mpModes[MODE_ORBIT] = &mOrbit;
    return MODE_COUNT;
}

void cCameraSystem::Reset() {
    // The bits are dropped without a Deactivate call, since each mode is reset below anyway.
    mActive[0] = 0;
    mActive[1] = 0;
    mModeCount = ListModes();
    for (int32_t i = 0; i < mModeCount; ++i) {
        mpModes[i]->Reset();
    }
    mViews[0] = cView();
    mViews[1] = cView();
}

bool cCameraSystem::IsActive(int32_t index) const {
    // Two words of 32 bits: index 37 is bit 5 of word 1. The range test keeps the shift and the
    // array access valid.
    return index >= 0 && index < 64 && (mActive[index >> 5] & (1u << (index & 31))) != 0;
}

// Leaves at most one listed mode active. An index outside the table still deactivates the old mode
// and activates nothing.
void cCameraSystem::ActivateMode(int32_t index) {
    for (int32_t i = 0; i < mModeCount; ++i) {
        if (IsActive(i)) {
            mpModes[i]->Deactivate();
            mActive[i >> 5] &= ~(1u << (i & 31));
        }
    }
    if (index >= 0 && index < mModeCount) {
        mActive[index >> 5] |= 1u << (index & 31);
    }
}

void cCameraSystem::SelectMode(cCameraTransform* transform, int32_t index) {
    PVector3 a(0.0f, 0.7f, -0.7f);
    PVector3 b(0.0f, 0.7f, 0.7f);
    PVector3 c(1.0f, 0.0f, 0.0f);
    if (index == MODE_MENU) {
        // The untilted back axis rises 45 degrees. Turning by PI / 20 lowers it by 9 to 36
        // degrees, a flatter view, and the turn about y then swings it 22.5 degrees sideways.
        a = TurnY(TurnX(a, PI / 20.0f), PI / 8.0f);
        b = TurnY(TurnX(b, PI / 20.0f), PI / 8.0f);
        c = TurnY(c, PI / 8.0f);
        a = VRDX::normalize(a);
        b = VRDX::normalize(b);
        c = VRDX::normalize(c);
        if (mContext.decals != nullptr) {
            const int32_t kinds[] = {0, 2, 3};           // blood, scorch, zombie pen
            for (int32_t kind : kinds) {
                mContext.decals->ClearDecals(kind, 0);
            }
        }
    } else if (index == MODE_MIDPOINT) {
        // The negative angle steepens the view from 45 to 56.25 degrees. The x axis needs no
        // change, as a turn about x leaves it alone.
        a = VRDX::normalize(TurnX(a, -PI / 16.0f));
        b = VRDX::normalize(TurnX(b, -PI / 16.0f));
    } else if (tweak::iCameraPlayerFollowAmmount.GetInt() > 80 || IsTwoPlayer()) {
        // Flattens the view by 7.5 degrees, to 37.5.
        a = VRDX::normalize(TurnX(a, PI / 24.0f));
        b = VRDX::normalize(TurnX(b, PI / 24.0f));
        c = VRDX::normalize(c);
    }
    // The view's x axis is c, its up axis a (up and forward), its back axis b (up and towards +z): the view
    // looks down at the arena from behind the players, who face -z.
    cCameraTransform base;
    base.axis[0] = c;
    base.axis[1] = a;
    base.axis[2] = b;
    base.position = PVector3(0.0f, 10.0f, 7.0f);
    if (transform != nullptr) {
        *transform = base;
    }
    // Each mode object has its own base, so it must go to the one being activated. The orbit
    // camera computes its own axes and needs its targets cleared instead.
    switch (index) {
    case MODE_MIDPOINT:
        mMidpoint.SetTransform(base, false);
        break;
    case MODE_MIDPOINT_PROP:
        mMidpointProp.SetTransform(base, false);
        break;
    case MODE_ORBIT:
        mOrbit.ClearTargets();
        break;
    default:
        mFollow.SetTransform(base, false);
        break;
    }
    ActivateMode(index);
}

void cCameraSystem::UpdateModes(float dt) {
    for (int32_t i = 0; i < mModeCount; ++i) {
        if (IsActive(i)) {
            // The view number is also the player number, and view 0 goes first because the orbit
            // camera advances its time on player 0.
            for (int32_t view = 0; view < 2; ++view) {
                mpModes[i]->Update(dt, &mViews[view].transform, view);
                mViews[view].focusX = mViews[view].transform.position.x;
                mViews[view].focusZ = mViews[view].transform.position.z;
            }
        }
    }
}

void cCameraSystem::ReleaseModes() {
    for (int32_t i = 0; i < mModeCount; ++i) {
        if (IsActive(i)) {
            mpModes[i]->Deactivate();
            mActive[i >> 5] &= ~(1u << (i & 31));
        }
    }
    // Also clears bits at or beyond mModeCount, which the loop does not visit.
    mActive[0] = 0;
    mActive[1] = 0;
}

void cCameraSystem::FrameModes(int32_t view) {
    for (int32_t i = 0; i < mModeCount; ++i) {
        if (IsActive(i)) {
            mpModes[i]->Frame(&mViews[view & 1].transform);
        }
    }
}

// Needs a prior SelectMode: the follow camera's Start copies the base axes stored there.
void cCameraSystem::StartModes() {
    for (int32_t i = 0; i < mModeCount; ++i) {
        if (IsActive(i)) {
            mpModes[i]->Start(&mViews[0].transform, &mViews[1].transform);
        }
    }
}

void cCameraSystem::SetFloatOnAll(float distance) {
    for (int32_t i = 0; i < mModeCount; ++i) {
        mpModes[i]->SetFloat(distance);
    }
}

bool cCameraSystem::IsTwoPlayer() const {
    // Without settings the game counts as one-player.
    return mContext.settings != nullptr && mContext.settings->playersMode != PLAYERS_MODE_ONE;
}

void cCameraSystem::SetRain(bool on, int32_t kind) {
    if (mContext.weather != nullptr) {
        mContext.weather->SetRain(this, on, kind);
        return;
    }
    // Kind 2 leaves the stored kind as it was.
    if (kind != 2) {
        mWeather.kind = kind;
    }
    // Repeating the current state may still change the kind but does not restart the time.
    if ((mWeather.on != 0) == on) {
        return;
    }
    mWeather.on = on ? 1 : 0;
    if (on) {
        mWeather.time = 0.0f;
    }
}

bool cCameraSystem::StartRain() {
    if (mContext.weather != nullptr) {
        return mContext.weather->StartRain(this);
    }
    mWeather.time = 0.0f;
    return true;
}

void cCameraSystem::UpdateRain(float dt) {
    if (mContext.weather != nullptr) {
        mContext.weather->UpdateRain(this, dt);
    }
    // Runs with or without a weather role, so the cameras do not depend on it for their update.
    UpdateModes(dt);
}

void cCameraSystem::ReleaseRain() {
    ReleaseModes();
    if (mContext.weather != nullptr) {
        mContext.weather->ReleaseRain(this);
    }
}

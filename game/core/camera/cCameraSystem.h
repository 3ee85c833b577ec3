#pragma once

#include <cstdint>

#include "game/core/camera/cCamera.h"

class cRosterRole;
class cPropsRole;
class cDecalsRole;
class cLevel;
class cModelItem;
class cTkSoundEvent;
class cWeatherRole;
struct cGameSettings;

// Where a camera mode's messages go (the screen manager): message and its parameter, usually an address.
class cCameraMessageSink {
public:
    virtual void Notify(uint32_t message, uintptr_t parameter) = 0;

protected:
    ~cCameraMessageSink() = default;
};

// What a camera system reads and calls while it runs. Every pointer may be null: a mode then works without
// it (no players: the transforms stay where they are; no level: the grid is empty at the origin).
struct cCameraContext {
    cRosterRole* roster = nullptr;
    cPropsRole* props = nullptr;                // the midpoint camera's defended object
    cDecalsRole* decals = nullptr;
    const cLevel* level = nullptr;
    const cGameSettings* settings = nullptr;
    cCameraSystem* worldCameras = nullptr;      // the world's set, whose distance the follow update sets
    cCameraMessageSink* screen = nullptr;
    cWeatherRole* weather = nullptr;            // the weather that SetRain, StartRain, UpdateRain, ReleaseRain run
};

// The weather that the world's camera system carries: on or off, the seconds since it came on, its kind
// (0 rain, 1 blossoms), one weather model per player slot and the loop sound's handle. The weather role
// (game/world) reads and writes it; the camera system only holds it.
struct cWeatherState {
    uint8_t on = 0;
    float time = 0.0f;
    int32_t kind = 0;
    cModelItem* models[2] = {};
    cPoolHandle<cTkSoundEvent> sound;
};

/*
===============================================================================

    cCameraSystem

    A set of seven camera modes of which one is active at a time (the bit
    set allows more; the update runs every active one):

        0 fixed, 1 fixed with distance, 2 follow, 3 midpoint, 4 midpoint
        with the defence prop, 5 follow (the same object as 2, the menu
        camera), 6 orbit

    and the two players' view records: the transform the active mode
    writes each frame for viewport 0 and 1, and the focus point (x, z)
    that the weather follows. The game object owns one set for its views;
    the world owns a second that also carries the weather.

        cameras.Bind(context);
        cameras.Reset();
        cameras.SelectMode(nullptr, cCameraSystem::MODE_MENU);
        ...
        cameras.UpdateRain(dt);                 // each frame: the weather and the active modes
        camera0.setLocalMatrix(ToMatrix(cameras.GetView(0).transform));

    SelectMode builds the base rotation from three axis vectors (the view
    looks down at 45 degrees towards -z; the follow and menu views pitch a
    little further) and hands it to the mode it activates.

    The weather state (cWeatherState) is kept here as data and run by the
    weather role of the context: SetRain, StartRain, UpdateRain and
    ReleaseRain hand this set to the role, which switches the weather,
    hands out its models and plays its sounds and thunder, so every caller
    takes one road. UpdateRain then updates the camera modes (once a
    frame: the world's update is its one caller); ReleaseRain releases
    them before the role takes the models back. Without a role the state
    alone changes: SetRain stores the switch and the kind (2 keeps the
    kind), StartRain zeroes the weather clock.

    Beside the modes: the view-flags byte (0x08, 0x20, 0x40; set by the
    screens, read by the render), the current view index that the render
    reads, and a global camera clock that the follow update advances.

    Main thread only.

===============================================================================
*/
class cCameraSystem {
public:
    enum eMode : int32_t {
        MODE_FIXED = 0,
        MODE_FIXED_DISTANCE = 1,
        MODE_FOLLOW = 2,
        MODE_MIDPOINT = 3,
        MODE_MIDPOINT_PROP = 4,
        MODE_MENU = 5,
        MODE_ORBIT = 6,
    };
    static constexpr int32_t MODE_COUNT = 7;
    static constexpr uint8_t VIEW_FLAG_08 = 0x08;
    static constexpr uint8_t VIEW_FLAG_20 = 0x20;
    static constexpr uint8_t VIEW_FLAG_40 = 0x40;

    // One player's camera record: the focus point the weather follows and the view transform.
    struct cView {
        float focusX = 0.0f;
        float focusZ = 0.0f;
        cCameraTransform transform;
    };

    cCameraSystem();
    cCameraSystem(const cCameraSystem&) = delete;
    cCameraSystem& operator=(const cCameraSystem&) = delete;
    virtual ~cCameraSystem() = default;

    // Fills the mode table; answers the number of modes.
    virtual int32_t ListModes();

    void Bind(const cCameraContext& context) { mContext = context; }
    const cCameraContext& GetContext() const { return mContext; }

    // Active bits cleared, the table listed, every mode reset, the view records back to identity.
    void Reset();
    void ActivateMode(int32_t index);
    // Builds the base transform of the mode (also into transform, when given) and activates the mode.
    void SelectMode(cCameraTransform* transform, int32_t index);
    // Every active mode's Update, for view 0 then view 1.
    void UpdateModes(float dt);
    // Every active mode's Deactivate; the bits cleared.
    void ReleaseModes();
    // Every active mode's Frame on the view's transform.
    void FrameModes(int32_t view);
    // Start of every active mode with the two views' transforms.
    void StartModes();
    void SetFloatOnAll(float distance);

    bool IsActive(int32_t index) const;
    cCamera* GetMode(int32_t index) const { return index >= 0 && index < MODE_COUNT ? mpModes[index] : nullptr; }
    int32_t GetModeCount() const { return mModeCount; }
    cFollowCamera& GetFollow() { return mFollow; }
    cMidpointCamera& GetMidpoint() { return mMidpoint; }
    cMidpointPropCamera& GetMidpointProp() { return mMidpointProp; }
    cOrbitCamera& GetOrbit() { return mOrbit; }

    cView& GetView(int32_t view) { return mViews[view & 1]; }
    const cView& GetView(int32_t view) const { return mViews[view & 1]; }
    int32_t GetCurrentView() const { return mCurrentView; }
    void SetCurrentView(int32_t view) { mCurrentView = view; }
    uint8_t GetViewFlags() const { return mViewFlags; }
    void SetViewFlags(uint8_t flags) { mViewFlags = flags; }
    float GetClock() const { return mClock; }
    void AdvanceClock(float dt) { mClock += dt; }

    // Shake of the follow view (the camera modes that follow share one follow object).
    void AddShake(float amount) { mFollow.AddShake(amount); }

    // Weather, through the context's weather role when there is one.
    void SetRain(bool on, int32_t kind);
    bool StartRain();
    void UpdateRain(float dt);
    void ReleaseRain();
    bool IsRainOn() const { return mWeather.on != 0; }
    int32_t GetRainKind() const { return mWeather.kind; }
    float GetRainTime() const { return mWeather.time; }
    cWeatherState& GetWeather() { return mWeather; }
    const cWeatherState& GetWeather() const { return mWeather; }

    // Two players are playing (the game's players mode is not 0).
    bool IsTwoPlayer() const;

private:
    cCamera* mpModes[MODE_COUNT] = {};
    uint32_t mActive[2] = {};
    int32_t mModeCount = 0;
    int32_t mCurrentView = 0;
    cFixedCamera mFixed;
    cFixedDistanceCamera mFixedDistance;
    cFollowCamera mFollow;
    cMidpointCamera mMidpoint;
    cMidpointPropCamera mMidpointProp;
    cOrbitCamera mOrbit;
    cView mViews[2];
    uint8_t mViewFlags = 0;
    float mClock = 0.0f;

    cWeatherState mWeather;

    cCameraContext mContext;
};

#pragma once

#include <cstdint>

#include "game/core/screens/cUIScreenEnvironment.h"
#include "game/ui/elements/cUIImage.h"

class cUIResources;

/*
===============================================================================

    cMedalPopup

    The medal won during play: its image at the top right of the screen
    for kfDisplayTimerMax seconds, with the "MedalUnlock" sound. Show
    restarts the time and picks the image by medal (1 bronze, 2 silver,
    3 gold, 4 developers'); another number keeps the image it has but
    still plays and shows. The sound goes to the context its owning screen
    hands it at Init.

        popup.Init(&resources, Context());
        popup.Show(2);
        ... popup.Update(dt) each frame (the HUD's update), popup.Render() ...

    The image writes destination alpha (it is created disabled). It is not
    queued: its owner releases it (ReleaseResources). Plain class; main
    thread only.

===============================================================================
*/
class cMedalPopup {
public:
    static constexpr float RIGHT_EDGE_X = 625.0f;
    static constexpr float TOP_Y = 150.0f;

    void Init(const cUIResources* resources, cUIScreenContext context);
    void Show(int32_t medal);
    // The timer: while active, time runs up to kfDisplayTimerMax; then the pop-up goes.
    void Update(float dt);
    // The image while active.
    void Render();
    void ReleaseResources() { mImage.ReleaseResources(); }

    bool IsCreated() const { return mCreated != 0; }
    bool IsActive() const { return mActive != 0; }
    float GetTime() const { return mTime; }
    const cUIImage& GetImage() const { return mImage; }

private:
    uint8_t mCreated = 0;
    uint8_t mActive = 0;
    cUIImage mImage;
    float mTime = 0.0f;
    const cUIResources* mpResources = nullptr;
    cUIScreenContext mContext;
};

#pragma once

#include <cstdint>

class cStateMachine;
class cGameSession;
class cTkInputDevice;

/*
===============================================================================

    cScreenManagerLink

    The screen manager as the game object and the global resources loader
    drive it: the machine that takes the flow messages, its start (Init and
    AttachSession, once the cameras exist), the per-frame input step and
    drawing, the question the frame's render asks (is the gameplay or the
    level-loading group current: then the groups' screens draw the scene
    themselves) and the shut-down calls.

    The game object binds its own manager; until one is bound a link
    without groups answers: messages reach nobody and nothing is drawn.

        screens.Init();
        screens.AttachSession(&session);
        ...
        screens.UpdateInput(dt, &input);        // every frame, paused or not
        screens.Render();                       // after the 3D viewports

===============================================================================
*/
class cScreenManagerLink {
public:
    virtual cStateMachine& GetMachine() = 0;
    virtual void Init() = 0;
    virtual void AttachSession(cGameSession* session) = 0;
    virtual void UpdateInput(float dt, cTkInputDevice* input) = 0;
    virtual void Render() = 0;
    // The gameplay group or the level-loading (front-end) group is current.
    virtual bool IsPlayOrLevelLoadCurrent() = 0;
    virtual bool PrepareShutdown() = 0;
    virtual void Shutdown() = 0;

protected:
    ~cScreenManagerLink() = default;
};

#pragma once

#include "game/app/cGamePlayerLink.h"
#include "game/app/standin/cStandinCast.h"
#include "game/app/standin/cStandinScreens.h"
#include "game/world/cWorldObjects.h"

/*
===============================================================================

    cGameComposition

    What the program binds to the game object's roles before the game's
    Init: the cast (players, zombies, world objects, user interface) with
    the world objects' decals, effects, post-processing and collision
    answered by game/world's cWorldObjects, the
    zombies' model pool over the game's own asset table, render list,
    input/output thread, file device and heaps, the pages of the screen
    groups, and the subsystems' tweakable registrations (one slot each,
    run by the game's Init after the core's, in subsystem order). Until the remaining subsystems land these are the
    stand-ins of game/app/standin; each is replaced here when its
    subsystem arrives.

        cGameComposition composition;
        cGameApplication application;
        composition.Bind();
        FWMain(argc, argv);

===============================================================================
*/
class cGameComposition {
public:
    void Bind();

    cGamePlayerLink playerLink;
    cStandinCast cast;
    cWorldObjects world;
    cStandinScreens screens;
};

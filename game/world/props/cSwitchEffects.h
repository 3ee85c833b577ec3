#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "heaps/cPoolHandle.h"

class cModelItem;
class cProp;

/*
===============================================================================

    cSwitchEffects

    The state of the level switches' long arena effects: the laser, the
    god ray and the UFO. There is one set for the whole level (the prop
    manager holds it), so a second switch cannot start a second long
    effect while one runs; the short effects (dance, bombing run, rain)
    keep nothing here but the dance's flag, set while the zombies are told
    to dance.

    The switch whose press started the running effect drives it: its own
    update advances the effect once a frame, its loop sound and the UFO's
    transform live in it, and its release ends the effect. The models are
    taken from the prop manager's laser, god-ray and flying-saucer pools
    at the start and all given back at the end.

        cSwitchEffects& effects = manager.GetSwitchEffects();
        if (!effects.IsLongEffectRunning()) { ...a press may start one... }
        manager.StopActiveSwitchEffect();       // the level's end

    Main thread only.

===============================================================================
*/
struct cSwitchEffects {
    static constexpr int32_t LASER_BEAMS = 3;

    bool IsLongEffectRunning() const { return laserActive != 0 || godRayActive != 0 || ufoActive != 0; }

    uint8_t laserActive = 0;
    uint8_t godRayActive = 0;
    uint8_t ufoActive = 0;
    uint8_t danceSwitchActive = 0; // set only while the dance switch tells the zombies to dance
    float laserTime = 0.0f;        // seconds since the effect started
    float godRayTime = 0.0f;
    float ufoTime = 0.0f;
    cModelItem* laserBeams[LASER_BEAMS] = {};
    cModelItem* godRayModel = nullptr;
    VRDX::PVector3 godRayStart = VRDX::PVector3(0.0f);
    VRDX::PVector3 godRayEnd = VRDX::PVector3(0.0f);
    cModelItem* ufoModel = nullptr;
    VRDX::PVector3 ufoHome = VRDX::PVector3(0.0f);
    cPoolHandle<cProp> driver; // the switch that started the running effect
};

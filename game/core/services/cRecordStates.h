#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "heaps/cPoolHandle.h"

class cEntity;
class cPlayerCharacter;
class cProp;
class cWeaponInventory;
class cModelPool;
class cEffectPool;

/*
===============================================================================

    Record states

    What the other subsystems read and write of the world's pooled
    records: a plain struct per record, held by the record itself (a
    fire's base, a prop's, a player's and a zombie's state member) and
    handed out by the roles that find the record (a cell's fire, a
    zombie's fire, a prop handle's or the prop met in a cell list, the
    roster's GetPlayerState, the zombies role's GetZombieState). Other
    subsystems read and write the fields directly; what the record does
    with them (a fire's update, a prop's explosion, a player's death, a
    zombie's brain) stays with the record.

    The managers whose own few values the others read likewise hold
    them in a plain struct (cPropsState, cWeaponsState), handed out by
    their role.

    entity is the record itself as an entity, set when the pool hands the
    record out: its position, handle and cell membership.

        if (cFireState* fire = fires->GetLiveFire(zombie.mFire)) {
            fire->entity->SetPosition(position);
            model.SetFireAmount(fire->intensity);
        }

    Main thread only.

===============================================================================
*/

// A fire: its flames' strength (0 to 1), its age in seconds and the player it credits (also the number its
// fires are released by).
struct cFireState {
    cEntity* entity = nullptr;
    float intensity = 0.0f;
    float age = 0.0f;
    int32_t owner = 0;
};

// A prop: its type (cPropTypeInfo's numbers), the player it counts as thrown or dropped by, the chain count its
// explosion carries, its health and full health (noxious gas: seconds of life), its velocity and, for a level
// switch, whether it is armed.
struct cPropState {
    cEntity* entity = nullptr;
    int32_t type = 0;
    int32_t owner = 0;
    int32_t chain = 0;
    float health = 0.0f;
    float maxHealth = 0.0f;
    VRDX::PVector3 velocity = VRDX::PVector3(0.0f);
    uint8_t switchArmed = 0;
};

// The prop manager: the props the others look for (the defended object, present only where the level defends
// one; the renewable explosive; the level switch, with whether the level has one), the remote explosives in
// play and the explosions' pools (its fireballs and rings are ready once IsDone, its debris and effect pools
// once IsCreated). The explosions' pool numbers: models EXPLOSION_FIREBALLS, EXPLOSION_RINGS and
// EXPLOSION_DEBRIS, effects EXPLOSION_TENDRILS and EXPLOSION_TRAILS.
struct cPropsState {
    static constexpr int32_t EXPLOSION_FIREBALLS = 0;
    static constexpr int32_t EXPLOSION_RINGS = 1;
    static constexpr int32_t EXPLOSION_DEBRIS = 2;
    static constexpr int32_t EXPLOSION_MODEL_POOLS = 3;
    static constexpr int32_t EXPLOSION_TENDRILS = 0;
    static constexpr int32_t EXPLOSION_TRAILS = 1;
    static constexpr int32_t EXPLOSION_EFFECT_POOLS = 2;

    cPoolHandle<cProp> defended;
    cPoolHandle<cProp> renewable;
    cPoolHandle<cProp> switchProp;
    uint8_t defendedPresent = 0;
    uint8_t switchPresent = 0;
    int32_t remoteCount = 0;
    cModelPool* explosionModels[EXPLOSION_MODEL_POOLS] = {};
    cEffectPool* explosionEffects[EXPLOSION_EFFECT_POOLS] = {};
};

// The weapon manager: each player's blast radius (slot 0 or 1), the reach the blast rings of his dynamite show
// and its explosions take; back to its start (fStartBlastRadius) at his death. BlastRadiusOf answers 0 for any
// other slot (2: no player).
struct cWeaponsState {
    static constexpr int32_t PLAYERS = 2;

    float blastRadius[PLAYERS] = {};

    float BlastRadiusOf(int32_t slot) const { return slot == 0 || slot == 1 ? blastRadius[slot] : 0.0f; }
};

// A player: the values the rules, the HUD, the pick-ups and the neighbour queries read and write. frozen locks the
// controls, invulnerable is the protected flag, dead out of play, streak the score multiplier, levelOver the
// disabled input; the power-up's time left and full time count while powerUp is on; comboCounts are the nine
// per-level counters (the HUD's per-kind combo counts); touchedByZombie is set when a zombie's disease cloud hit
// the player this frame (cleared at the start of its update). entity's position and aim point are the player's;
// inventory and character are his weapon inventory and his body, what the weapons role and the roster's character
// operations take (set with entity).
struct cPlayerState {
    static constexpr int32_t COMBO_KINDS = 9;

    cEntity* entity = nullptr;
    cWeaponInventory* inventory = nullptr;
    cPlayerCharacter* character = nullptr;
    uint64_t score = 0;
    int32_t streak = 0;
    int32_t lives = 0;
    float health = 0.0f;
    float dynamite = 0.0f;
    float speedMultiplier = 1.0f;
    float powerUpTimeLeft = 0.0f;
    float powerUpDuration = 0.0f;
    int32_t comboCounts[COMBO_KINDS] = {};
    bool frozen = false;
    bool invulnerable = false;
    bool dead = false;
    bool levelOver = false;
    bool powerUp = false;
    bool touchedByZombie = false;
};

// A zombie: whether it is dead, its kind as the level scripts number it (0 NORMAL ... 5 SUPER ... 9 TREK),
// whether it is diseased or burning, the seconds of dancing left (the dance state counts them down; -1.0 ends
// it), the blast flag (set when the explosion that hits it spares players), the chain value a kill's score
// multiplies by and the player slot an explosion that kills it credits (0, 1; 2 none); whom it goes for (target:
// an alert sets it), the direction a push sends it (goal, while goalFlag is set: an explosion's, a dying player's)
// and its slot in the zombie pool (the melee swing's hit mask).
struct cZombieRecordState {
    static constexpr int32_t NO_ATTACKER = 2;

    uint8_t dead = 0;
    int32_t kind = 0;
    uint8_t diseased = 0;
    uint8_t burning = 0;
    float danceTime = 0.0f;
    uint8_t blast = 0;
    int32_t chainValue = 0;
    int32_t attackerIndex = NO_ATTACKER;
    cPoolHandle<cEntity> target;
    VRDX::PVector3 goal = VRDX::PVector3(0.0f);
    uint8_t goalFlag = 0;
    int32_t poolIndex = -1;
};

// The post-processing chain's controls, written by the colour filter, the menus, explosions and the play screens
// and read by the chain each frame: the final pass's look (variant 0 to 4; the chain draws any other as 0), its
// sepia tone (0 to 1, drawn in variant 0) with sepiaChosen set while the colour filter chose the sepia look (the
// pages and the HUD leave the tone alone then), the blur pass's strength (0: none), the bloom subtractor (eased
// back towards 0.5 each frame) and the colour scale by colour component, and a capture of the next frame's final
// image (the loading page shows it; cleared once drawn).
struct cPostControls {
    int32_t variant = 0;
    float sepia = 0.0f;
    bool sepiaChosen = false;
    float blurParameter = 0.0f;
    VRDX::PVector3 bloomSubtractor = VRDX::PVector3(0.5f);
    VRDX::PVector3 colourScale = VRDX::PVector3(1.0f);
    bool captureRequested = false;
};

// A shared text style as the game core defines it (the styles numbered 1 to 7, fonts 0 and 1): its font,
// size, outline width and colour and its two colours, RGBA from 0 to 1 (colour[0] a glyph's lower edge,
// colour[1] its upper edge). The user interface takes the fields in that order; the outline's reach follows
// the size at hand. copyOf (a style number; 0 none) makes the style a whole copy of that style (font, glyph
// image, colours, outline), then takes only the size. outlined false takes only the font and the size, the
// rest stays the style's own.
struct cTextStyleState {
    int32_t font = 0;
    float size = 32.0f;
    float outlineWidth = 0.0f;
    float outline[4] = {};
    float colour[2][4] = {};
    int32_t copyOf = 0;
    bool outlined = true;
};

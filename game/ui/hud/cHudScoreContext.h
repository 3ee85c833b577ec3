#pragma once

#include <cstdint>

#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/services/cRoles.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

class cPlayer;
class cUILayoutEditor;
class cUIResources;
struct cGameSettings;

/*
===============================================================================

    cHudScoreContext, cHudScoreBinding

    What the score panel, the player panel and the pop-ups ask of the game
    around them beyond the subsystem seams (cRoles): sounds (one-shot, and
    a looping one kept by its handle), strings by number, the game
    session's messages, the developer "SCORE" marker, the game-over mark,
    whether the loaded level is a menu background level, the level's best
    score for the kind of play under way and the difficulty chosen. The
    HUD screens bind one over the game; tests bind a recording one.

    The binding also carries what the panels share: the settings of the
    game under way (players mode, game mode, level kind), the layout
    editor that registers their widgets, the user interface's image
    references, and the one last-health level that every player panel's
    portrait compares with (10 at the start).

===============================================================================
*/
class cHudScoreContext {
public:
    virtual void PlaySound(const char* event) = 0;
    virtual cTkSoundHandle StartSound(const char* event) = 0; // a looping event, kept by its handle
    virtual void StopSound(const cTkSoundHandle& sound) = 0;
    virtual bool IsSoundPlaying(const cTkSoundHandle& sound) = 0;
    virtual const char16_t* GetString(uint32_t index) = 0; // an empty text when there is none
    virtual void SendSessionMessage(cSessionMessage) = 0;
    virtual bool IsScoreMarkerSet() = 0; // the developer marker "SCORE"
    virtual bool IsGameOverShown() = 0;  // the game-over mark (the HUD screen's SetGameOver)
    virtual bool IsMenuBackgroundLevel() = 0;
    // The level's record for the play under way: the profile's single-player level score at the chosen
    // difficulty, the challenge record, or the co-operative level score.
    virtual uint64_t GetLevelRecord() = 0;
    virtual int32_t GetDifficulty() = 0; // eDifficulty

    virtual ~cHudScoreContext() = default;
};

struct cHudScoreBinding {
    cRoles roles;
    cHudScoreContext* context = nullptr;
    const cGameSettings* settings = nullptr;
    cUILayoutEditor* layoutEditor = nullptr; // null: nothing registered
    const cUIResources* resources = nullptr; // null: images without textures
    int32_t* lastHealthLevel = nullptr;      // the shared last-health level (null: each panel its own)
};

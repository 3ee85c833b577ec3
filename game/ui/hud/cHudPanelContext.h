#pragma once

#include <cstddef>
#include <cstdint>

#include "game/core/vocabulary/cGameSettings.h"

namespace VRDX {
class PTexture;
struct PVector2;
struct PVector3;
}
class cHudRole;
class cPropsRole;
class cRosterRole;
class cTkInputDevice;
class cTkStringTable;
class cUILayoutEditor;
class cUIResources;
class cUIBar;
class cUIElement;
class cWeaponsRole;

/*
===============================================================================

    cHudPanelHost, cHudPanelContext

    What the HUD panels read of the game around them, handed to every
    panel's set-up by the HUD screen that holds it:

        textures        the textures of the UI image table by row
                        (UIImageRow): the program's cHudResourceTextures
                        over cUIResources; none without it
        layoutEditor    where the set-ups register their widgets (none:
                        nothing registered)
        settings        players mode and game mode of the current game
        roster, weapons, props
                        the seams to the players, their weapons and the
                        prop manager (a null role reads as empty)
        hud             the projection of world points to the virtual
                        screen
        host            the player's pad with its game actions, and the
                        string table
        shared          what every HUD screen shares for the whole
                        program (the blood splats' previous health)

    A two-player screen is one of co-operative or versus play. The
    context is read every time a panel uses it, so it must outlive the
    panels it was handed to.

        cTkHudPanelHost host(&game.GetInput(), &game.GetStrings());
        cHudResourceTextures textures(&ui.GetResources());
        cHudPanelShared shared;
        cHudPanelContext context;
        context.textures = &textures;
        context.layoutEditor = &ui.GetHud().GetLayoutEditor();
        context.settings = &game.GetSettings();
        context.roster = roles.roster; ... context.host = &host; context.shared = &shared;
        weaponsPanel.Setup(&context, 0);

    Main thread only.

===============================================================================
*/
class cHudPanelHost {
public:
    // Whether the player's pad is there, and a game action's value on it (consume: taken, so later reads this
    // frame answer 0).
    virtual bool HasPad(int32_t player) = 0;
    virtual float GetActionValue(int32_t player, int32_t action, bool consume) = 0;
    // A text of the string table; null when it has none.
    virtual const char16_t* GetString(uint32_t index) = 0;

    virtual ~cHudPanelHost() = default;
};

// The program's host: the one input device (its pad answers for player 0 only) and the string table.
class cTkHudPanelHost final : public cHudPanelHost {
public:
    cTkHudPanelHost(cTkInputDevice* input, cTkStringTable* strings) : mpInput(input), mpStrings(strings) {}

    bool HasPad(int32_t player) override;
    float GetActionValue(int32_t player, int32_t action, bool consume) override;
    const char16_t* GetString(uint32_t index) override;

private:
    cTkInputDevice* mpInput;
    cTkStringTable* mpStrings;
};

// The textures of the UI image table's rows.
class cHudTextures {
public:
    virtual VRDX::PTexture* GetTexture(int32_t row) = 0;     // null for a row without one

    virtual ~cHudTextures() = default;
};

// The program's: the loaded references of the user interface's resources.
class cHudResourceTextures final : public cHudTextures {
public:
    explicit cHudResourceTextures(const cUIResources* resources) : mpResources(resources) {}

    VRDX::PTexture* GetTexture(int32_t row) override;

private:
    const cUIResources* mpResources;
};

// What the panels of every HUD screen share for the life of the program.
struct cHudPanelShared {
    int32_t splatPreviousHealth = 0;            // the blood splats' health of the last update
    uint8_t splatHealthTaken = 0;               // set by the first update
};

struct cHudPanelContext {
    cHudTextures* textures = nullptr;
    cUILayoutEditor* layoutEditor = nullptr;
    const cGameSettings* settings = nullptr;
    cRosterRole* roster = nullptr;
    cWeaponsRole* weapons = nullptr;
    cPropsRole* props = nullptr;
    cHudRole* hud = nullptr;
    cHudPanelHost* host = nullptr;
    cHudPanelShared* shared = nullptr;

    // The texture of a row of the UI image table (null without textures or for -1).
    VRDX::PTexture* Texture(int32_t row) const;
    int32_t GameMode() const { return settings != nullptr ? settings->gameMode : GAME_MODE_FREE; }
    bool IsTwoPlayer() const {
        return settings != nullptr &&
               (settings->playersMode == PLAYERS_MODE_COOP || settings->playersMode == PLAYERS_MODE_VERSUS);
    }
    // Registers a widget in the layout editor (which ignores it once it holds its 31).
    void Register(cUIElement* widget, const char16_t* name, int32_t kind) const;
    // A world point in the virtual screen of the player's view (viewport 1 for player 1 of a two-player
    // screen); false, with the point left as it was, without a projection.
    bool Project(VRDX::PVector2& point, const VRDX::PVector3& world, int32_t player) const;
};

namespace HudPanels {

// ASCII into a UTF-16 buffer of capacity units, always ended; the units written.
size_t CopyAscii(char16_t* out, size_t capacity, const char* ascii);

// A float cut towards zero to an int, clamped to the int range first (not-a-number: 0).
int32_t ClampToInt(double value);

// The bar colours of the HUD (RGB 0..1, start and end of the fill's gradient); the bar's own alpha is used.
struct cBarColours {
    float start[3];
    float end[3];
};
extern const cBarColours GREEN;
extern const cBarColours ORANGE;
extern const cBarColours ORANGE_SWAPPED;    // end and start exchanged (player 0's weapon bar on two-player screens)
extern const cBarColours RED;
extern const cBarColours CYAN;
void ApplyBarColours(cUIBar& bar, const cBarColours& colours);

} // namespace HudPanels

namespace HudPanels {

// The icon of a weapon type (the weapons panel and the weapon finder): its row of the UI image table, -1 for a
// type without one.
int32_t WeaponIconRow(int32_t type);

} // namespace HudPanels

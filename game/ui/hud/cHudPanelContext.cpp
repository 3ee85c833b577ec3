/*
 * Joins the HUD panels to the rest of the game with thin forwarders to input, strings, textures,
 * layout editor and projection, plus helpers for text, numbers, bar colours and weapon icons. Each
 * forwarder tests its pointer first and gives null, zero or false, or does nothing, when it is
 * missing, so a panel can work with a partly filled context. Image rows travel as plain ints: a
 * panel's constant or WeaponIconRow gives the row and Texture turns it into a texture.
 */
#include "game/ui/hud/cHudPanelContext.h"

#include <cmath>
#include <limits>

#include "engine/scene/math/PVector2.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/services/cUIRoles.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"

// ---------------------------------------------------------------------------------------------------------
// The program's host

bool cTkHudPanelHost::HasPad(int32_t player) { return mpInput != nullptr && mpInput->GetPad(player) != nullptr; }

// For another player the device is not asked at all, so consume takes nothing.
float cTkHudPanelHost::GetActionValue(int32_t player, int32_t action, bool consume) {
    // One device: its actions are player 0's.
    return mpInput != nullptr && player == 0 ? mpInput->GetActionValue(action, consume) : 0.0f;
}

const char16_t* cTkHudPanelHost::GetString(uint32_t index) {
    return mpStrings != nullptr ? mpStrings->GetString(index) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The context

VRDX::PTexture* cHudResourceTextures::GetTexture(int32_t row) {
    return mpResources != nullptr ? mpResources->GetTexture(row) : nullptr;
}

VRDX::PTexture* cHudPanelContext::Texture(int32_t row) const {
    return textures != nullptr && row >= 0 ? textures->GetTexture(row) : nullptr;
}

void cHudPanelContext::Register(cUIElement* widget, const char16_t* name, int32_t kind) const {
    if (layoutEditor != nullptr) {
        layoutEditor->Register(widget, name, kind);
    }
}

bool cHudPanelContext::Project(VRDX::PVector2& point, const VRDX::PVector3& world, int32_t player) const {
    if (hud == nullptr) {
        return false;
    }
    // Player 1 gets viewport 1 only on a two-player screen; otherwise each player number maps to
    // viewport 0.
    const uint32_t viewport = IsTwoPlayer() && player == 1 ? 1u : 0u;
    hud->WorldToScreen(point, world.x, world.y, world.z, viewport);
    // True tells that the projection ran, not that the point lies on the screen.
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Helpers

namespace HudPanels {

size_t CopyAscii(char16_t* out, size_t capacity, const char* ascii) {
    if (out == nullptr || capacity == 0) {
        return 0;
    }
    size_t i = 0;
    // The test on i + 1 keeps one unit for the end mark: "x10" into 3 units gives "x1" and returns
    // 2. A null source leaves an empty text.
    for (; ascii != nullptr && ascii[i] != '\0' && i + 1 < capacity; ++i) {
        // Going through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
        // 0x00E9, not 0xFFE9.
        out[i] = (char16_t)(unsigned char)ascii[i];
    }
    out[i] = 0;
    return i;
}

int32_t ClampToInt(double value) {
    // Not-a-number fails both range tests below, and converting it to an int is undefined, so it
    // is caught first.
    if (std::isnan(value)) {
        return 0;
    }
    // Both int limits are exact in a double, which they would not be in a float. 3e9 gives
    // 2147483647, while 2.9 passes both tests and is cut to 2.
    if (value >= (double)std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= (double)std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return (int32_t)value;
}

// Channels are written as 0..255 values over 255, the start colour first. The header's extern
// declarations give these constants external linkage, which a const at namespace scope otherwise
// lacks.
const cBarColours GREEN = {{10.0f / 255.0f, 60.0f / 255.0f, 15.0f / 255.0f}, {20.0f / 255.0f, 1.0f, 10.0f / 255.0f}};
const cBarColours ORANGE = {{1.0f, 116.0f / 255.0f, 21.0f / 255.0f}, {1.0f, 209.0f / 255.0f, 39.0f / 255.0f}};
const cBarColours ORANGE_SWAPPED = {{1.0f, 209.0f / 255.0f, 39.0f / 255.0f}, {1.0f, 116.0f / 255.0f, 21.0f / 255.0f}};
const cBarColours RED = {{1.0f, 94.0f / 255.0f, 17.0f / 255.0f}, {180.0f / 255.0f, 20.0f / 255.0f, 20.0f / 255.0f}};
const cBarColours CYAN = {{35.0f / 255.0f, 145.0f / 255.0f, 155.0f / 255.0f},
                          {65.0f / 255.0f, 235.0f / 255.0f, 245.0f / 255.0f}};

void ApplyBarColours(cUIBar& bar, const cBarColours& colours) {
    // Handed back with both ends, so recolouring a bar on each update, as the defence panel does,
    // keeps its transparency.
    const float alpha = bar.GetAlpha();
    bar.SetColour(cUIBar::FILL_START, colours.start[0], colours.start[1], colours.start[2], alpha);
    bar.SetColour(cUIBar::FILL_END, colours.end[0], colours.end[1], colours.end[2], alpha);
}

namespace {

// By weapon type: pistol, baseball bat, torch, shotgun, lawnmower, chainsaw, gatling gun, dynamite, Uzi,
// flamethrower, brain gun, dance gun, cricket bat.
constexpr int32_t WEAPON_ICON_ROWS[] = {
    UIImageRow("pistol_icon.dds"),       UIImageRow("baseball_bat_icon.dds"), UIImageRow("torch_icon.dds"),
    UIImageRow("shotgun_icon.dds"),      UIImageRow("lawnmower_icon.dds"),    UIImageRow("chainsaw_icon.dds"),
    UIImageRow("gatling_gun_icon.dds"),  UIImageRow("dynamite_icon.dds"),     UIImageRow("Uzi_icon.dds"),
    UIImageRow("flamethrower_icon.dds"), UIImageRow("brain_gun_icon.dds"),    UIImageRow("dance gun_icon.dds"),
    UIImageRow("cricket_bat_icon.dds"),
};
// Taken from the table, so an added icon widens the range that WeaponIconRow accepts; each icon
// must sit at the index of its weapon type.
constexpr int32_t WEAPON_ICON_COUNT = (int32_t)(sizeof(WEAPON_ICON_ROWS) / sizeof(WEAPON_ICON_ROWS[0]));

constexpr bool AllIconsListed() {
    for (int32_t row : WEAPON_ICON_ROWS) {
        if (row < 0) {
            return false;
        }
    }
    return true;
}
// Checked while compiling, because in play a wrong name's negative row would look like a type
// without an icon.
static_assert(AllIconsListed(), "every weapon icon is an image of the UI lists");

} // namespace

// With 13 icons, type 12 is the last with a row; 13 and negative types give -1, for which Texture
// answers null.
int32_t WeaponIconRow(int32_t type) { return type >= 0 && type < WEAPON_ICON_COUNT ? WEAPON_ICON_ROWS[type] : -1; }

} // namespace HudPanels

/*
 * Shows a timed compass ring and, around it, blips giving the direction of loose weapons and
 * objectives. Update reads the action, rebuilds the blips from projected world positions, advances
 * the timer and then sets the alpha of the widgets; Render draws the blips and releases them. The
 * two share the blip counts and mShown and are meant to alternate, because MakeBlips appends at
 * the current counts and starts from the first blip again once Render or the timeout has zeroed
 * them. Setup has to come first, since it supplies the context and the player number.
 */
#include "game/ui/hud/cHudWeaponFinder.h"

#include <cmath>

#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/hud/cHudPanelContext.h"

using VRDX::PVector2;
using VRDX::PVector3;
using VRDX::PVector4;

namespace {

// UIImageRow resolves the file names at compile time, as constexpr requires, so the code below
// hands Texture just a row number.
constexpr int32_t FINDER_COMPASS = UIImageRow("compass.dds");
constexpr int32_t FINDER_CHARACTER = UIImageRow("ridur.dds");
constexpr int32_t FINDER_TEDDY = UIImageRow("teddy_icon_1.dds");
constexpr int32_t FINDER_RENEWABLE = UIImageRow("dynamite_head_icon.dds");

constexpr float FINDER_COMPASS_SIZE = 240.0f;
constexpr float FINDER_BLIP_SIZE = 50.0f;
constexpr float FINDER_FADE = 0.5f;         // seconds of fade in and of fade out

} // namespace

cHudWeaponFinder::cHudWeaponFinder() {
    for (cUIImage& blip : mWeaponBlips) {
        blip.Reset();
    }
    for (cUIImage& blip : mObjectiveBlips) {
        blip.Reset();
    }
    mCompass.Reset();
}

void cHudWeaponFinder::Setup(const cHudPanelContext* context, int32_t player) {
    mpContext = context;
    mPlayer = (uint16_t)player;
    mActive = 0;
    mShown = 0;
    mTime = 0.0f;
    mWeaponBlipCount = 0;
    mObjectiveBlipCount = 0;
    // The ring is created at the origin because its place depends on the player; Update moves it
    // to the aim point while there is one.
    mCompass.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(FINDER_COMPASS_SIZE, FINDER_COMPASS_SIZE, 0.0f, 0.0f),
                    context != nullptr ? context->Texture(FINDER_COMPASS) : nullptr, 0, 0, 0);
}

PVector2 cHudWeaponFinder::BlipPosition(const PVector2& centre, const PVector2& target) {
    const float dx = target.x - centre.x;
    const float dy = target.y - centre.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A thing on the centre has no direction: its blip stays there.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        // The negated test also catches a NaN length, and the finite test an overflowed one, which
        // could otherwise put NaN into the blip's position.
        return centre;
    }
    // From centre (300, 200) a target at (330, 240) is 50 away, so the blip lands at (300 + 100 *
    // 30 / 50, 200 + 100 * 40 / 50) = (360, 280).
    return PVector2(centre.x + BLIP_DISTANCE * dx / length, centre.y + BLIP_DISTANCE * dy / length);
}

void cHudWeaponFinder::AddBlip(cUIImage& blip, const PVector2& centre, const PVector2& target, int32_t row) {
    const PVector2 at = BlipPosition(centre, target);
    blip.Create(PVector4(at.x, at.y, 0.0f, 0.0f), PVector4(FINDER_BLIP_SIZE, FINDER_BLIP_SIZE, 0.0f, 0.0f),
                mpContext->Texture(row), 1, 0, 1);
    mShown = 1;
}

void cHudWeaponFinder::MakeBlips(const PVector2& centre) {
    cWeaponsRole* weapons = mpContext->weapons;
    // A missing weapons role skips this loop alone, and the objectives are still handled. The
    // count test keeps the index inside mWeaponBlips however many slots hold a loose weapon.
    for (int32_t slot = 0; weapons != nullptr && slot < cWeaponsRole::WEAPON_SLOTS && mWeaponBlipCount < WEAPON_BLIPS;
         ++slot) {
        int32_t type = -1;
        PVector3 position(0.0f);
        if (!weapons->GetLooseWeapon(slot, type, position)) {
            continue;
        }
        PVector2 target(0.0f, 0.0f);
        (void)mpContext->Project(target, position, mPlayer);
        AddBlip(mWeaponBlips[mWeaponBlipCount++], centre, target, HudPanels::WeaponIconRow(type));
    }
    cPropsRole* props = mpContext->props;
    const cPropsState* manager = props != nullptr ? props->GetPropsState() : nullptr;
    if (manager == nullptr) {
        return;
    }
    struct cObjective {
        cPoolHandle<cProp> prop;
        int32_t row;
    };
    // Entry 0 is for the defended object, entry 1 for the renewable explosive. Outside defence
    // play entry 0 keeps its default handle, and the IsPropAlive test below decides whether it is
    // passed over.
    cObjective objectives[OBJECTIVE_BLIPS] = {{cPoolHandle<cProp>(), -1}, {manager->renewable, FINDER_RENEWABLE}};
    if (mpContext->GameMode() == GAME_MODE_DEFENCE) {
        objectives[0].prop = manager->defended;
    }
    for (cObjective& objective : objectives) {
        if (mObjectiveBlipCount >= OBJECTIVE_BLIPS || !props->IsPropAlive(objective.prop)) {
            continue;
        }
        const cPropState& prop = *props->GetPropState(objective.prop);
        // Only the defended object picks its icon by prop type; a type other than 4 or 9 leaves
        // the row at -1.
        if (&objective == &objectives[0]) {
            const int32_t type = prop.type;
            objective.row = type == 4 ? FINDER_CHARACTER : type == 9 ? FINDER_TEDDY : -1;
        }
        PVector2 target(0.0f, 0.0f);
        (void)mpContext->Project(target, prop.entity->GetPosition(), mPlayer);
        AddBlip(mObjectiveBlips[mObjectiveBlipCount++], centre, target, objective.row);
    }
}

void cHudWeaponFinder::ReleaseBlips() {
    for (cUIImage& blip : mWeaponBlips) {
        blip.ReleaseResources();
    }
    for (cUIImage& blip : mObjectiveBlips) {
        blip.ReleaseResources();
    }
    mWeaponBlipCount = 0;
    mObjectiveBlipCount = 0;
    mShown = 0;
}

void cHudWeaponFinder::Update(float dt) {
    cHudPanelHost* host = mpContext != nullptr ? mpContext->host : nullptr;
    if (host != nullptr && host->HasPad(mPlayer) &&
        std::fabs(host->GetActionValue(mPlayer, ACTION_WEAPON_MAP, true)) > 0.0f) {
        mActive = 1;
    }
    cRosterRole* roster = mpContext != nullptr ? mpContext->roster : nullptr;
    cPlayer* player = roster != nullptr ? roster->GetPlayer(mPlayer) : nullptr;
    if (player != nullptr) {
        PVector2 aim(0.0f, 0.0f);
        (void)mpContext->Project(aim, roster->GetPlayerState(player)->entity->GetAimPoint(), mPlayer);
        if (mActive != 0) {
            MakeBlips(PVector2(aim.x - 20.0f, aim.y - 30.0f));
        }
        // 120 is half of FINDER_COMPASS_SIZE, which centres the ring on the aim point; change the
        // two together.
        mCompass.SetPositionPixels(PVector4(aim.x - 120.0f, aim.y - 120.0f, 0.0f, 0.0f));
    }
    if (mActive != 0) {
        mTime += dt;
        if (mTime > SHOWN_SECONDS) {
            // Zeroing the time here lets the next press start its fade-in from nothing.
            mTime = 0.0f;
            mActive = 0;
            if (mShown != 0) {
                ReleaseBlips();
            }
        }
    }
    // The factor 2 is 1 / FINDER_FADE: at 0.25 s alpha is 0.5, at 2.75 s it is 1 - 2 * (2.75 -
    // 2.5) = 0.5 again. It is applied after MakeBlips because the blips are created anew while the
    // finder is active.
    float alpha = 1.0f;
    if (mTime < FINDER_FADE) {
        alpha = 2.0f * mTime;
    }
    if (mTime > SHOWN_SECONDS - FINDER_FADE) {
        alpha = 1.0f - 2.0f * (mTime - (SHOWN_SECONDS - FINDER_FADE));
    }
    for (cUIImage& blip : mWeaponBlips) {
        blip.Update(dt);
        blip.SetAlpha(alpha);
    }
    mCompass.SetAlpha(alpha);
    for (cUIImage& blip : mObjectiveBlips) {
        blip.Update(dt);
        blip.SetAlpha(alpha);
    }
}

void cHudWeaponFinder::Render() {
    if (mActive == 0) {
        return;
    }
    mCompass.Render();
    for (int32_t i = 0; i < mWeaponBlipCount; ++i) {
        mWeaponBlips[i].Render();
        mWeaponBlips[i].ReleaseResources();
    }
    for (int32_t i = 0; i < mObjectiveBlipCount; ++i) {
        mObjectiveBlips[i].Render();
        mObjectiveBlips[i].ReleaseResources();
    }
    mWeaponBlipCount = 0;
    mObjectiveBlipCount = 0;
    mShown = 0;
}

void cHudWeaponFinder::Reset() {
    for (cUIImage& blip : mWeaponBlips) {
        blip.Reset();
    }
    for (cUIImage& blip : mObjectiveBlips) {
        blip.Reset();
    }
    mCompass.Reset();
    mTime = 0.0f;
    mActive = 0;
    mShown = 0;
    mWeaponBlipCount = 0;
    mObjectiveBlipCount = 0;
}

void cHudWeaponFinder::ReleaseResources() {
    ReleaseBlips();
    mCompass.ReleaseResources();
}

// The blips need no refresh, as the next active Update creates them again.
void cHudWeaponFinder::Refresh() { mCompass.Refresh(); }

// A player's damage, lives and the score it sends to the HUD: everything that hurts a player comes through
// OnHit (zombie swings, a zombie's disease cloud, explosions, the zombie pen).

#include "game/core/services/cHudMessages.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/cPlayer.h"
#include "game/player/binding/cPlayerBinding.h"
#include "game/player/cPlayerManager.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

constexpr int32_t DAMAGE_DIFFICULTY_CASUAL = 0;
constexpr int32_t DAMAGE_DIFFICULTY_EXTREME = 2;
constexpr float DAMAGE_SCALE_CASUAL = 0.6f;
constexpr float DAMAGE_SCALE_EXTREME = 100.0f;
constexpr int32_t DAMAGE_PLAYERS_VERSUS = 2;
constexpr int32_t DAMAGE_GAME_MODE_PEN = 4;
constexpr uint8_t DAMAGE_VIEW_FLAG_NO_PEN = 0x40;
// The hit's two effects a little above the player: the effect, its rate, lifetime and emission time.
constexpr float DAMAGE_EFFECT_RAISE = 1.5f;
struct cHitEffect {
    int32_t effect;
    float rate;
    float lifetime;
    float emission;
};
constexpr cHitEffect DAMAGE_HIT_EFFECTS[2] = {{22, 20.0f, 1.0f, 0.1f}, {9, 20.0f, 1.0f, 0.3f}};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Taking a hit

bool cPlayer::OnHit(float damage, cEntity*, uint32_t, bool, bool, uint32_t, uint32_t forced) {
    // Tested before anything is counted, so a refused hit uses up none of the interval. A forced
    // hit is refused here too.
    if (mState.invulnerable || mState.powerUp) {
        return false;
    }
    // The limiter: a full interval takes only a hit stronger than its strongest (the unscaled damage against
    // the scaled strongest hit) or a forced one.
    if (mHitCount >= tweak::iMaxPlayerHitsPerInterval.GetInt() && !(damage > mStrongestHit) && forced == 0) {
        return false;
    }
    const cPlayerBinding* binding = Binding();
    cPlayerGameLink* game = binding != nullptr ? binding->game : nullptr;
    // Without a game link the difficulty is 1, which matches neither scale and leaves the damage
    // as it came.
    const int32_t difficulty = game != nullptr ? game->GetDifficulty() : 1;
    if (difficulty == DAMAGE_DIFFICULTY_CASUAL) {
        damage *= DAMAGE_SCALE_CASUAL;
    } else if (difficulty == DAMAGE_DIFFICULTY_EXTREME) {
        // An unscaled 0.2 becomes 20.0 here, twice the full health of 10.0.
        damage *= DAMAGE_SCALE_EXTREME;
    }
    // Health stays at or below zero after a death until something sets it again, so further hits
    // in between cannot take a second life.
    if (mState.health <= 0.0f) {
        return false;
    }
    // Kept from before the subtraction to decide below whether this hit kills; damage equal to it
    // is already deadly.
    const float before = mState.health;
    mState.health -= damage;
    // Stored after scaling: on casual a hit of 5.0 is kept as 3.0, so in a full interval an
    // unscaled 4.0 still gets through and takes 2.4.
    if (damage > mStrongestHit) {
        mStrongestHit = damage;
    }
    mHitCount++;
    // Each accepted hit restarts the interval, not just the first one.
    mHitIntervalLeft = tweak::fPlayerDamageInterval.GetFloat();

    const cRoles* roles = binding != nullptr ? &binding->roles : nullptr;
    if (roles != nullptr && roles->effects != nullptr) {
        const PVector3 at = GetPosition() + PVector3(0.0f, DAMAGE_EFFECT_RAISE, 0.0f);
        for (const cHitEffect& hit : DAMAGE_HIT_EFFECTS) {
            // No direction: the pool's instance keeps the identity axes at the point.
            (void)roles->effects->SpawnOriented(hit.effect, at, PVector3(0.0f), hit.rate, hit.lifetime,
                                                hit.emission);
        }
    }
    // The decals come from the entities' shared binding, so the blood does not depend on the
    // player's own binding.
    if (cDecalsRole* decals = cEntity::GetBinding().decals) {
        decals->AddBloodDecal(GetPosition(), 0.0f, 0.0f, 1);
    }
    mBody.SetHitFlash(1.0f);

    if (damage >= before) {
        // Worked out before the count changes, since the death kind below needs it too. With 2
        // lives the player drops to 1 and this is false; with 1 it is true and lives become 0.
        const bool last = mState.lives - 1 <= 0;
        if (!last) {
            mState.lives--;
            mState.speedMultiplier = 1.0f;
        } else {
            mState.lives = 0;
        }
        // The body's death, through the roster (the player manager hands it to the body).
        if (roles != nullptr && roles->roster != nullptr) {
            roles->roster->Die(&mBody, last ? PLAYER_DEATH_LAST_LIFE : PLAYER_DEATH_HIT);
        }
        // This writes the same streak value the HUD state holds, so a death leaves 0 there and not
        // the 1 of the start table.
        SetMultiplier(0);
        if (roles != nullptr && roles->fires != nullptr) {
            // In versus only the fires filed under this player's index are released; in other
            // modes kind 0 is used whichever player died.
            const bool versus = game != nullptr && game->GetPlayersMode() == DAMAGE_PLAYERS_VERSUS;
            roles->fires->ReleaseByKind(versus ? mPlayerIndex : 0);
        }
        if (game != nullptr) {
            game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_PROMPT_RESET>());
            game->StartRumble(mPlayerIndex, tweak::fPlayerDeathRumbleIntensity.GetFloat(),
                              tweak::fPlayerDeathRumbleTime.GetFloat());
        }
        // His blast radius back to its start.
        cWeaponsState* weapons = roles != nullptr && roles->weapons != nullptr ? roles->weapons->GetWeaponsState() : nullptr;
        // Keeps the write within the entries of the two players.
        if (weapons != nullptr && (mPlayerIndex == 0 || mPlayerIndex == 1)) {
            weapons->blastRadius[mPlayerIndex] = tweak::fStartBlastRadius.GetFloat();
        }
        // A deadly hit leaves here, so it gets the death rumble but no flinch, hurt sound or hit
        // rumble.
        return false;
    }

    // A forced hit does not interrupt the player: it skips the flinch and the latches, but the
    // sound and rumble below still come.
    if (forced == 0) {
        mBody.Flinch();
        const cWeapon* weapon = GetCurrentWeapon();
        if (weapon != nullptr && weapon->GetRow() != nullptr &&
            weapon->GetRow()->useState == cWeaponTypeInfo::USE_CONTINUOUS) {
            // Latches hold last frame's buttons. With all three cleared, a trigger kept down reads
            // as newly pressed at the next button step instead of held, so continuous fire has to
            // start again.
            for (uint8_t& latch : mButtonLatches) {
                latch = 0;
            }
        }
    }
    if (game != nullptr) {
        game->PlaySfx("PlayerHurt");
        game->StartRumble(mPlayerIndex, tweak::fPlayerHitRumbleIntensity.GetFloat(),
                          tweak::fPlayerHitRumbleTime.GetFloat());
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// The zombie pen

void cPlayer::ZombiePenDamage(float dt) {
    const cPlayerBinding* binding = Binding();
    cPlayerGameLink* game = binding != nullptr ? binding->game : nullptr;
    // Leaving here does not touch mPenTimer, so time gathered in the pen is kept while the view
    // flag is set.
    if (game == nullptr || game->GetGameMode() != DAMAGE_GAME_MODE_PEN ||
        (game->GetViewFlags() & DAMAGE_VIEW_FLAG_NO_PEN) != 0) {
        return;
    }
    // Without decals the pen has no size and nobody is inside.
    cDecalsRole* decals = cEntity::GetBinding().decals;
    const bool inside = decals != nullptr && decals->IsInZombiePen(GetPosition());
    // Only unbroken time counts. If the limit were 2.0 seconds, 1.9 inside followed by one frame
    // outside would start again from 0.
    mPenTimer = inside ? mPenTimer + dt : 0.0f;
    if (mPenTimer > tweak::fZombiePenPlayerDamageTime.GetFloat()) {
        (void)OnHit(tweak::fZombiePenPlayerDamageAmmount.GetFloat(), nullptr, 0, true, false, 0, 0);
        // Cleared even when OnHit refused the hit, which can happen because the pen's hit is not
        // forced. Time beyond the limit is dropped, so one call deals at most one hit.
        mPenTimer = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Score

void cPlayer::AddScore(int32_t amount, const PVector2* screen, uint8_t flag) {
    // Widened with its sign, so a negative amount subtracts: 200 with -50 gives 150. The sum is
    // unsigned and not clamped, so callers must not take away more than the score holds.
    mState.score += (uint64_t)(int64_t)amount;
    const cPlayerBinding* binding = Binding();
    // The score is already raised at this point; a null screen position or a missing game link
    // only drops the pop-up.
    if (screen == nullptr || binding == nullptr || binding->game == nullptr) {
        return;
    }
    cScoreGainRecord record = {};
    record.x = screen->x;
    record.y = screen->y;
    record.amount = amount;
    record.player = mPlayerIndex;
    record.flag = flag;
    binding->game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_SCORE_GAIN>(record));
}

void cPlayer::PostScorePopup(int32_t score, float x, float y, float z, uint32_t) {
    const cPlayerBinding* binding = Binding();
    if (binding == nullptr || binding->game == nullptr) {
        return;
    }
    // Filled by position, so these values must stay in the order of the record's fields. The point
    // goes out in world coordinates, unlike the screen position AddScore sends.
    cKillScoreRecord record = {x, y, z, 0, score, mPlayerIndex};
    binding->game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_KILL_SCORE>(record));
}

/*
 * Chooses a zombie's hit sound from the type of the weapon that struck it and plays it through the
 * manager's game link. The type number indexes the table directly, so the entries must stay in the
 * order of the weapon types. A hit that fails any check along the way simply makes no sound.
 */
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"

namespace {

// The hit sound of each weapon type; null where the type has none.
const char* const ZOMBIE_HIT_SOUNDS[cWeaponTypeInfo::TYPE_COUNT] = {
    "PistolHit",                                // GUN
    "BaseballBatHit",                           // BASEBALLBAT
    nullptr,                                    // PLANK
    nullptr,                                    // SHOTGUN
    nullptr,                                    // LAWNMOWER
    nullptr,                                    // CHAINSAW
    "GatlingGunHit",                            // GATLINGUN
    nullptr,                                    // DYNAMITE
    "MachineGunHit",                            // MACHINEGUN
    nullptr,                                    // FLAMETHROWER
    nullptr,                                    // BRAINGUN
    nullptr,                                    // DANCEGUN
    "CricketBatHit",                            // CRICKETBAT
};

} // namespace

void cZombie::PlayHitSound(const cPoolHandle<cEntity>& attacker) {
    // The handle is checked before Get is dereferenced, and the kind before the static_cast below,
    // which does no checking itself.
    if (!attacker.IsValid() || !attacker.Get()->IsKind(cEntity::KIND_WEAPON)) {
        return;
    }
    const int32_t type = static_cast<const cWeapon*>(attacker.Get())->GetType();
    // The range tests must precede the table read. Type 2, for example, is in range but finds a
    // null entry and ends here.
    if (type < 0 || type >= cWeaponTypeInfo::TYPE_COUNT || ZOMBIE_HIT_SOUNDS[type] == nullptr) {
        return;
    }
    // Either link in this chain may be null, which leaves the game link null and the hit silent.
    cZombieGameLink* game =
        mpServices != nullptr && mpServices->manager != nullptr ? mpServices->manager->GetBinding().game : nullptr;
    if (game != nullptr) {
        game->PlaySfx(ZOMBIE_HIT_SOUNDS[type]);
    }
}

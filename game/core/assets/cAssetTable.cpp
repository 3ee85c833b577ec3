/*
 * Keeps the game's fixed list of scene files and loads them into one entry for each id. The
 * constant rows are only read: clearing copies a path and load class into the entry, loading
 * rewrites that copy in place and hands it to the entry, and lookups return pointers into the same
 * array. The constructor clears the table, so loading can follow it directly. An id is just a
 * position in the list, so a row inserted in the middle shifts the id of each one after it.
 */
#include "game/core/assets/cAssetTable.h"

#include "engine/core/base/PPrint.h"

// Row i is asset id i. Rows 9, 32, 34, 39, 70 and 105 (a hat, a pie, a first-aid kit, the explosive crate, a
// brain and a desk) are this game's own; 27/28 and 33/61 share a file.
const cAssetTable::cRow cAssetTable::ROWS[ROW_COUNT] = {
    {"NULL", 0},
    {"Assets/GameData/Characters/zombies/zombies.vrdx.gz", 1},
    {"Assets/GameData/Props/hats/football_helmet.vrdx.gz", 2},
    {"Assets/GameData/Props/hats/beanie_cap.vrdx.gz", 2},
    {"Assets/GameData/Props/hats/dreadlocks.vrdx.gz", 2},
    {"Assets/GameData/Props/hats/Saftet_Helmet.vrdx.gz", 2},
    {"Assets/GameData/Props/hats/Military_Helmet.vrdx.gz", 2},
    {"Assets/GameData/Props/hats/welder_mask.vrdx.gz", 2},
    {"Assets/GameData/Props/hats/SpokEars.vrdx.gz", 2},
    {"Assets/GameData/Props/hats/Top_Hat.vrdx.gz", 2},
    {"Assets/GameData/Props/bin_lid/bin_lid.vrdx.gz", 2},
    {"Assets/GameData/Props/PhaseHer/PhaseHer.vrdx.gz", 2},
    {"Assets/GameData/Characters/MainPlayer/MainPlayer.vrdx.gz", 1},
    {"Assets/GameData/Props/Weapons/Pistol/Pistol.vrdx.gz", 2},
    {"Assets/GameData/Props/MoleMe/MoleMe.VRDX.gz", 2},
    {"Assets/GameData/Props/MoleMeSuper/MoleMeSuper.VRDX.gz", 2},
    {"Assets/GameData/Props/Weapons/Baseball_Bat/Baseball_Bat.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Plank/Plank.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Shotgun/Shotgun.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Lawnmower/Lawnmower.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Chainsaw/Chainsaw.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Gatlin_Gun/Gatlin_Gun.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/FlameThrower/FlameThrower.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Brain_gun/brain_gun.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/DanceGun/DanceGun.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Uzi/Uzi.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Cricket_Bat/Cricket_Bat.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/HmmmBurger/HmmmBurger.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/HmmmBurger/HmmmBurger.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/AmplePie/Ample.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/Dognuts/Dognuts.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/HotDog/Hotdog.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/CreamPie/CreamPie.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/dynamite/dynamite.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/FirstAid/FirstAid.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/Ammo_Bullets/Ammo_Bullets.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/Rampage/Rampage.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/AlarmingCock/AlarmingCock.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/HeartShapedBox/HeartShapedBox.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/explosive_crate/explosive_crate.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/jerrican/jerrican.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/crate/crate.vrdx.gz", 2},
    {"Assets/GameData/SVFX/pickup_fx/yellow_pickup_fx.vrdx.gz", 3},
    {"Assets/GameData/SVFX/pickup_fx/pickup_mode.vrdx.gz", 3},
    {"Assets/GameData/SVFX/pickup_fx/pickup_primary_weapon.vrdx.gz", 3},
    {"Assets/GameData/SVFX/pickup_fx/pickup_secondary_weapon.vrdx.gz", 3},
    {"Assets/GameData/SVFX/pickup_fx/pickup_power-up.vrdx.gz", 3},
    {"Assets/GameData/SVFX/football_glow/football_glow.vrdx.gz", 3},
    {"Assets/GameData/Props/explosive/explosive_football.vrdx.gz", 2},
    {"Assets/GameData/Props/Teddy_Bear/Teddy_Bear.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Trasser/Trasser_01.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Bullet/Bullet.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Bullet/Uzi_Tracer.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Bullet/GatlinTracer.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/FlameThrower/flame.vrdx.gz", 2},
    {"Assets/GameData/SVFX/dancegun_soundwave/dancegun_soundwave.vrdx.gz", 3},
    {"Assets/GameData/Props/Pickups/propane_tank/propane.vrdx.gz", 2},
    {"Assets/GameData/Characters/Ridur/Ridur.vrdx.gz", 1},
    {"Assets/GameData/SVFX/TNT_FX/TNT_FX.vrdx.gz", 3},
    {"Assets/GameData/SVFX/brain_glow/brain_glow.vrdx.gz", 3},
    {"Assets/GameData/SVFX/brain_fx/brain_fx.VRDX.gz", 3},
    {"Assets/GameData/Props/Pickups/dynamite/dynamite.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/Mine/Mine.vrdx.gz", 2},
    {"Assets/GameData/Props/Pickups/Nitro/Nitro_ground.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Dynamite/DynamiteAnim.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/HubCap/HubCap.vrdx.gz", 2},
    {"Assets/GameData/Props/Weapons/Nitro/Nitro.vrdx.gz", 2},
    {"Assets/GameData/SVFX/Nuke Explosion/The_Nuke.vrdx.gz", 3},
    {"Assets/GameData/SVFX/Nuke Explosion/Nuke_Ring.vrdx.gz", 3},
    {"Assets/GameData/SVFX/debris/debris.vrdx.gz", 3},
    {"Assets/GameData/Props/brain/brain.vrdx.gz", 2},
    {"Assets/GameData/Characters/super_zombie/Super_zombie.vrdx.gz", 1},
    {"Assets/GameData/Props/Giblets/Bone/Bone.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Bone_Half/Bone_Half.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Bone_Peice/Bone_Peice.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Bone_Spine/Bone_Spine.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Brain_01/Brain_01.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Brain_02/Brain_02.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Brain_03/Brain_03.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Ear/Ear.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/EyeBall/EyeBall.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Hand_Left/Hand_Left.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Hand_Right/Hand_Right.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Heart/Heart.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Kidly/Kidly.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Meat01/Meat01.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Meat02/Meat02.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Meat03/Meat03.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Meat04/Meat04.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Ribs/Ribs01.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Ribs/Ribs02.vrdx.gz", 2},
    {"Assets/GameData/Props/Giblets/Teeth/Teeth.vrdx.gz", 2},
    {"Assets/GameData/SVFX/superzombie_attack/superzombie_attack.vrdx.gz", 3},
    {"Assets/GameData/Characters/super_zombie/Super_zombie_Carcus.vrdx.gz", 1},
    {"Assets/GameData/props/Drop_In/Drop_In.vrdx.gz", 2},
    {"Assets/GameData/props/Drop_In/Leccy.vrdx.gz", 2},
    {"Assets/GameData/props/Grabbing_Hands/GrabbingHands.vrdx.gz", 2},
    {"Assets/GameData/props/push_button/push_button.vrdx.gz", 2},
    {"Assets/GameData/props/push_button/rim.vrdx.gz", 2},
    {"Assets/GameData/SVFX/rain/rain.vrdx.gz", 3},
    {"Assets/GameData/SVFX/sakura_blossoms/sakuara_blossom.vrdx.gz", 3},
    {"Assets/GameData/SVFX/laser/laser.vrdx.gz", 3},
    {"Assets/GameData/SVFX/god_rays/god_rays.vrdx.gz", 3},
    {"Assets/GameData/Characters/FlyingSaucer/FlyingSaucer.vrdx.gz", 1},
    {"Assets/GameData/Props/TrekkyTransporter/TrekkyTransporter.vrdx.gz", 2},
    {"Assets/GameData/Props/Ridur/RidurDesk.vrdx.gz", 2},
    {"Assets/GameData/Props/Ridur/RidurCaddy.vrdx.gz", 2},
    {"Assets/GameData/Props/Ridur/RidurChair.vrdx.gz", 2},
    {"Assets/GameData/Props/warpcore/warpcore.vrdx.gz", 2},
    {"Assets/GameData/Props/discoball/discoball.vrdx.gz", 2},
    {"Assets/GameData/Props/warpcore/plasma_eject.VRDX.gz", 2},
};

// Sets the entries back to their state before loading, with the paths spelled as in ROWS again
// instead of upper-cased. Pointers handed out by GetRow still lead to the same entries, since
// these are reset in place, but what they show changes.
void cAssetTable::Clear() {
    for (int32_t i = 0; i < ROW_COUNT; ++i) {
        cAssetEntry& row = mRows[i];
        row.Clear();
        // The path goes in as an argument, not as the format, so a '%' in a file name would stay
        // plain text. The result is not checked because the listed paths are far below the 255
        // characters that fit. The list must fill the array: with fewer rows the language sets the
        // remaining paths to null, which %s cannot take.
        cAssetPath::Format(row.path, "%s", ROWS[i].path);
        row.loadClass = ROWS[i].loadClass;
    }
}

// A row that fails does not stop the rest: its entry is left without a database and the loop goes
// on. The ascending order decides which of two rows naming one file does the loading, so 27 loads
// it and 28 finds it there. The caller gets no result; GetLoadedCount, or an entry's HasNode,
// tells what arrived.
void cAssetTable::Load() {
    for (int32_t i = 0; i < ROW_COUNT; ++i) {
        cAssetEntry& row = mRows[i];
        // Has to come before the load, which then sees a single spelling:
        // "props/Drop_In/Leccy.vrdx.gz" ends up as "PROPS/DROP_IN/LECCY.VRDX.GZ", under the same
        // "PROPS" as the other rows. A second pass changes nothing. The load gets the entry's own
        // path buffer as its argument, the one it also copies into, so cAssetEntry::Load must not
        // empty that buffer before reading it.
        cAssetPath::Normalise(row.path);
        // Row 0 is the placeholder: it loads nothing, and says nothing about it.
        (void)row.Load(row.path, i == 0);
    }
}

// The pointer leads into the table's own array, so the caller must not free it, and it lasts as
// long as the table. A row comes back whether or not its scene loaded: a non-null result is no
// proof of a model, and HasNode has to be asked before cloning. Id 0 gives the placeholder's
// entry, not null.
cAssetEntry* cAssetTable::GetRow(int32_t id) {
    return id >= 0 && id < ROW_COUNT ? &mRows[id] : nullptr;
}

const cAssetEntry* cAssetTable::GetRow(int32_t id) const {
    return id >= 0 && id < ROW_COUNT ? &mRows[id] : nullptr;
}

// Counts rows, not separate databases: when the file shared by 27 and 28 is loaded, both add one.
// A full load therefore gives 110 for the 111 rows, the placeholder having no database.
int32_t cAssetTable::GetLoadedCount() const {
    int32_t count = 0;
    for (const cAssetEntry& row : mRows) {
        count += row.database != 0 ? 1 : 0;
    }
    return count;
}

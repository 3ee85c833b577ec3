/*
 * Stands in for the game's player, zombie, world object and user interface services in tests, so
 * that game logic can run without real engine objects. Setters store the new value in plain
 * records and add an entry to a shared call log, which lets a test check both the resulting state
 * and the order of calls. The game pointers handed out are really addresses of these records or of
 * small tokens, cast to game types; they may be passed back to these services but not used as real
 * game objects. Asset loading calls return whatever the log's Step answers.
 */
#include "testing/game/cRecordingServices.h"

#include <string>
#include "testing/TextJoin.h"

using VRDX::Testing::join;

// Players.

cRecordingPlayerServices::cRecordingPlayerServices(cCallLog& log)
    : playerPool(log, "PlayerPool"), weaponPool(log, "WeaponPool"), projectilePool(log, "ProjectilePool"),
      weaponManager(log, "WeaponManager"), mLog(log) {
    // Labels are registered for the same addresses that the setters later pass to the log.
    for (int i = 0; i < 2; ++i) {
        // The tokens know their player: the inventory, character and model calls find the player by them.
        mInventories[i].index = i;
        mCharacters[i].index = i;
        mWeaponStates[i].index = i;
        mModels[i].index = i;
        const std::string n = std::to_string(i);
        mLog.Label(&players[i], "player" + n);
        mLog.Label(&mInventories[i], "inventory" + n);
        mLog.Label(&mCharacters[i], "character" + n);
        mLog.Label(&mWeaponStates[i], "weaponState" + n);
        mLog.Label(&mModels[i], "model" + n);
    }
}

// Returns null for an index outside 0 to 1 and for a player whose live flag is off, so a test can
// remove a player by clearing that flag. The lookup itself adds no log entry.
cPlayer* cRecordingPlayerServices::GetPlayer(int index) {
    if (index < 0 || index >= 2 || !players[index].live) {
        return nullptr;
    }
    return (cPlayer*)&players[index];
}

void cRecordingPlayerServices::SetPosition(cPlayer* player, const VRDX::PVector3& position) {
    Of(player).position = position;
    mLog.Add("SetPosition", (const void*)player, position);
}

void cRecordingPlayerServices::SetFrozen(cPlayer* player, bool frozen) {
    Of(player).frozen = frozen;
    mLog.Add("SetFrozen", (const void*)player, frozen);
}

void cRecordingPlayerServices::SetInvulnerable(cPlayer* player, bool invulnerable) {
    Of(player).invulnerable = invulnerable;
    mLog.Add("SetInvulnerable", (const void*)player, invulnerable);
}

void cRecordingPlayerServices::SetLives(cPlayer* player, int32_t lives) {
    Of(player).lives = lives;
    mLog.Add("SetLives", (const void*)player, lives);
}

void cRecordingPlayerServices::SetStreak(cPlayer* player, int32_t streak) {
    Of(player).streak = streak;
    mLog.Add("SetStreak", (const void*)player, streak);
}

void cRecordingPlayerServices::SetDynamiteCount(cPlayer* player, float count) {
    Of(player).dynamite = count;
    mLog.Add("SetDynamiteCount", (const void*)player, count);
}

void cRecordingPlayerServices::SetLevelOver(cPlayer* player, bool over) {
    Of(player).levelOver = over;
    mLog.Add("SetLevelOver", (const void*)player, over);
}

cWeaponInventory* cRecordingPlayerServices::GetInventory(cPlayer* player) {
    // The token carries only the player's index, which is how later calls taking an inventory find
    // their way back to the player.
    return (cWeaponInventory*)&mInventories[IndexOf(player)];
}

cWeaponUseState* cRecordingPlayerServices::GetWeaponUseState(cPlayer* player) {
    return (cWeaponUseState*)&mWeaponStates[IndexOf(player)];
}

cPlayerCharacter* cRecordingPlayerServices::GetCharacter(cPlayer* player) {
    return (cPlayerCharacter*)&mCharacters[IndexOf(player)];
}

void cRecordingPlayerServices::SetDynamiteKind(cWeaponInventory* inventory, int32_t kind) {
    // The pointer must come from GetInventory, since it is read as a Token and its index is used
    // unchecked.
    players[((Token*)inventory)->index].dynamiteKind = kind;
    mLog.Add("SetDynamiteKind", (const void*)inventory, kind);
}

void cRecordingPlayerServices::SetDynamiteCount(cWeaponInventory* inventory, int32_t count) {
    players[((Token*)inventory)->index].dynamiteSticks = count;
    // Logged under a different name from the overload that takes a player, so the two counts can
    // be told apart in the log.
    mLog.Add("SetDynamiteSticks", (const void*)inventory, count);
}

cModelInstance* cRecordingPlayerServices::GetModel(cPlayerCharacter* character) {
    return (cModelInstance*)&mModels[((Token*)character)->index];
}

bool cRecordingPlayerServices::WeaponLoadAssets(const void* script) {
    // Stored before the step runs, so the script pointer is available even when the load reports
    // failure.
    lastScript = script;
    return mLog.Step("WeaponLoadAssets");
}

// Zombies.

cRecordingZombieServices::cRecordingZombieServices(cCallLog& log)
    : zombiePool(log, "ZombiePool"), zombieManager(log, "ZombieManager"), mLog(log) {
    for (int i = 0; i < ZOMBIES; ++i) {
        mLog.Label(&zombies[i], join("zombie", i));
    }
}

void cRecordingZombieServices::MakeZombie(int i, cEntity* entity) {
    zombies[i].entity = entity;
}

cZombie* cRecordingZombieServices::AsZombie(cEntity* entity) {
    for (Zombie& zombie : zombies) {
        // Without the null test, a null argument would match a slot that has no entity.
        if (entity != nullptr && zombie.entity == entity) {
            return (cZombie*)&zombie;
        }
    }
    return nullptr;
}

void cRecordingZombieServices::SetAlertTarget(cZombie* zombie, const cPoolHandle<cEntity>& target) {
    ((Zombie*)zombie)->alertTarget = target;
    mLog.Add("SetAlertTarget", (const void*)zombie, target);
}

void cRecordingZombieServices::SetGoalPosition(cZombie* zombie, const VRDX::PVector3& goal) {
    ((Zombie*)zombie)->goal = goal;
    ((Zombie*)zombie)->hasGoal = true;
    mLog.Add("SetGoalPosition", (const void*)zombie, goal);
}

bool cRecordingZombieServices::ZombieLoadAssets(const void* script) {
    lastScript = script;
    return mLog.Step("ZombieLoadAssets");
}

// World objects.

cRecordingWorldObjectServices::cRecordingWorldObjectServices(cCallLog& log)
    : propPool(log, "PropPool"), pickupPool(log, "PickupPool"), firePool(log, "FirePool"), gibPool(log, "GibPool"),
      propManager(log, "PropManager"), pickupManager(log, "PickupManager"), mLog(log) {
    for (int i = 0; i < PROPS; ++i) {
        mLog.Label(&props[i], join("prop", i));
    }
    for (int i = 0; i < 16; ++i) {
        // A negative age means the cell has no fire; an age of 0 already counts as burning in
        // GetCellFire.
        fireAges[i] = -1.0f;
        mLog.Label(&fireAges[i], join("fire", i));
    }
    mLog.Label(&mDecal, "decal");
    mLog.Label(&mGib, "gib");
}

cDecal* cRecordingWorldObjectServices::AddShadowDecal(const VRDX::PVector3& position) {
    mLog.Add("AddShadowDecal", position);
    // Every call yields the same decal, so the position can be checked only through the log.
    return (cDecal*)&mDecal;
}

bool cRecordingWorldObjectServices::ParticleLoad(cHeap* heap) {
    lastHeap = heap;
    return mLog.Step("ParticleLoad");
}

cPoolHandle<cProp> cRecordingWorldObjectServices::SpawnProp(int32_t kind, const VRDX::PVector3& position,
                                                            const VRDX::PVector3& rotation, int32_t flag) {
    // Logged ahead of the capacity check, so a spawn that fails for lack of room still shows up.
    mLog.Add("SpawnProp", kind, position, rotation, flag);
    if (propsSpawned >= PROPS) {
        return cPoolHandle<cProp>();
    }
    Prop& prop = props[propsSpawned];
    // Serials run one ahead of the index: the first prop gets serial 1 at index 0, the second
    // serial 2 at index 1. Slots are not reused here, even after a prop is destroyed.
    prop.serial = (uint16_t)(propsSpawned + 1);
    prop.kind = kind;
    prop.destroyed = false;
    const uint16_t index = (uint16_t)propsSpawned++;
    return cPoolHandle<cProp>((cProp*)&prop, prop.serial, index);
}

bool cRecordingWorldObjectServices::IsPropAlive(const cPoolHandle<cProp>& handle) {
    const Prop* prop = (const Prop*)handle.record;
    // An empty record, a differing serial or a destroyed prop each make the handle dead.
    return prop != nullptr && prop->serial == handle.serial && !prop->destroyed;
}

bool cRecordingWorldObjectServices::PropLoadAssets(const void* script) {
    lastScript = script;
    return mLog.Step("PropLoadAssets");
}

bool cRecordingWorldObjectServices::PickupLoadAssets(const void* script) {
    lastScript = script;
    return mLog.Step("PickupLoadAssets");
}

cFire* cRecordingWorldObjectServices::GetCellFire(int32_t cell) {
    mLog.Add("GetCellFire", cell);
    if (cell < 0 || cell >= 16 || fireAges[cell] < 0.0f) {
        return nullptr;
    }
    return (cFire*)&fireAges[cell];
}

float cRecordingWorldObjectServices::GetFireAge(const cFire* fire) {
    // The fire pointer is the address of an entry in fireAges, so it must come from GetCellFire.
    return *(const float*)fire;
}

cPoolHandle<cGib> cRecordingWorldObjectServices::AllocGib() {
    mLog.Add("AllocGib");
    return cPoolHandle<cGib>((cGib*)&mGib, 1, 0);
}

// User interface.

bool cRecordingScreen::TransitionInStep(float dt) {
    mLog.Add((mName + " TransitionInStep").c_str(), dt);
    // A negative counter means no transition is under way, so the first call loads it. With
    // transitionSteps at 3, the calls return true, true, false; with 1 or 0 the first call already
    // returns false.
    if (mStepsLeft < 0) {
        mStepsLeft = transitionSteps;
    }
    if (--mStepsLeft > 0) {
        return true;
    }
    // Going back to -1 lets the next transition load a full count.
    mStepsLeft = -1;
    transitioningIn = false;
    return false;
}

bool cRecordingScreen::TransitionOutStep(float dt) {
    mLog.Add((mName + " TransitionOutStep").c_str(), dt);
    // The counter is shared with TransitionInStep, so a transition begun before the other has
    // finished would continue from the steps left over.
    if (mStepsLeft < 0) {
        mStepsLeft = transitionSteps;
    }
    if (--mStepsLeft > 0) {
        return true;
    }
    mStepsLeft = -1;
    transitioningOut = false;
    return false;
}

void cRecordingUIServices::WorldToScreen(VRDX::PVector2& point, float x, float y, float z, uint32_t viewport) {
    mLog.Add("WorldToScreen", x, y, z, viewport);
    // Without a projection set by the test, x and z become the screen point, y is dropped and
    // viewport 1 is shifted right by 320: (10, 5, 20) gives (10, 20) in viewport 0 and (330, 20)
    // in viewport 1.
    point = projection ? projection(x, y, z, viewport) : VRDX::PVector2(x + (viewport == 1 ? 320.0f : 0.0f), z);
}

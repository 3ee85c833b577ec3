/*
 * Answers the game core's calls on players, zombies, props, fires, screens and world systems from
 * fixed arrays of plain records, logging many of the calls before answering. Records leave as the
 * roles' opaque pointer types by a cast and come back by the reverse cast, so such a pointer must
 * be one that the same form handed out. The constructors label the records first, which lets log
 * lines show names in place of addresses.
 */
#include "testing/game/cRecordingRoles.h"

#include <string>

// Players.

cRecordingRoster::cRecordingRoster(cCallLog& log) : cRecordingObject(log) {
    for (int i = 0; i < 2; ++i) {
        // The tokens know their player: the inventory, character and model calls find the player by them.
        mInventories[i].index = i;
        mCharacters[i].index = i;
        players[i].inventory = (cWeaponInventory*)&mInventories[i];
        players[i].character = (cPlayerCharacter*)&mCharacters[i];
        mModels[i].index = i;
        const std::string n = std::to_string(i);
        mLog.Label(&players[i], "player" + n);
        mLog.Label(&mInventories[i], "inventory" + n);
        mLog.Label(&mCharacters[i], "character" + n);
        mLog.Label(&mModels[i], "model" + n);
    }
}

cPlayer* cRecordingRoster::GetPlayer(int index) {
    // A new record has live false, so both players are null here until a test sets it.
    if (index < 0 || index >= 2 || !players[index].live) {
        return nullptr;
    }
    return (cPlayer*)&players[index];
}

// Goes by entity alone and ignores live: a player that GetPlayer still refuses is found by its
// body.
cPlayer* cRecordingRoster::AsPlayer(cEntity* entity) {
    for (Player& player : players) {
        if (entity != nullptr && player.entity == entity) {
            return (cPlayer*)&player;
        }
    }
    return nullptr;
}

// Zombies.

cRecordingZombies::cRecordingZombies(cCallLog& log)
    : cRecordingObject(log) {
    for (int i = 0; i < ZOMBIES; ++i) {
        mLog.Label(&zombies[i], "zombie" + std::to_string(i));
    }
}

cZombie* cRecordingZombies::AsZombie(cEntity* entity) {
    for (Zombie& zombie : zombies) {
        // Entities stay null until MakeZombie, so without the null test a null argument would
        // match zombie 0.
        if (entity != nullptr && zombie.entity == entity) {
            return (cZombie*)&zombie;
        }
    }
    return nullptr;
}

int32_t cRecordingZombies::GetTurnTargets(cZombieTarget* targets, int32_t capacity) {
    VRDX_RECORD(capacity);
    int32_t count = 0;
    for (const Zombie& zombie : zombies) {
        // The capacity test comes before the write, so a capacity of 0 writes nothing. The answers
        // are packed: with zombies 0, 2 and 5 made and 2 dead, targets 0 and 1 hold zombies 0 and
        // 5.
        if (count < capacity && zombie.entity != nullptr && !zombie.dead && !zombie.spawning) {
            targets[count++] = {zombie.aimPoint, zombie.position};
        }
    }
    return count;
}

int32_t cRecordingZombies::GetLiveZombies(cEntity** entities, int32_t capacity) {
    VRDX_RECORD(capacity);
    int32_t count = 0;
    for (const Zombie& zombie : zombies) {
        // Dead and spawning zombies count here, unlike in GetTurnTargets.
        if (count < capacity && zombie.entity != nullptr) {
            entities[count++] = zombie.entity;
        }
    }
    return count;
}

// World objects.

cRecordingProps::cRecordingProps(cCallLog& log)
    : cRecordingObject(log) {
    for (int i = 0; i < PROPS; ++i) {
        mLog.Label(&props[i], "prop" + std::to_string(i));
    }
}

cPoolHandle<cProp> cRecordingProps::SpawnProp(int32_t kind, const VRDX::PVector3& position,
                                              const VRDX::PVector3& rotation, int32_t flag) {
    // Logged before a record is taken, so a spawn that finds no room still leaves its line.
    VRDX_RECORD(kind, position, rotation, flag);
    return Allocate(kind);
}

// Records are taken in order and not reused after destruction, so the ninth spawn gets an empty
// handle.
cPoolHandle<cProp> cRecordingProps::Allocate(int32_t kind) {
    if (propsSpawned >= PROPS) {
        return cPoolHandle<cProp>();
    }
    Prop& prop = props[propsSpawned];
    // The serial is the index plus one: the first prop has index 0 and serial 1, which leaves 0
    // for records not yet spawned. The count must not advance until the index is taken below.
    prop.serial = (uint16_t)(propsSpawned + 1);
    prop.state.type = kind;
    prop.destroyed = false;
    const uint16_t index = (uint16_t)propsSpawned++;
    return cPoolHandle<cProp>((cProp*)&prop, prop.serial, index);
}

cPoolHandle<cProp> cRecordingProps::SpawnPropMoving(int32_t type, const VRDX::PVector3& position, int32_t flag,
                                                    const VRDX::PVector3& velocity) {
    VRDX_RECORD(type, position, flag, velocity);
    cPoolHandle<cProp> prop = Allocate(type);
    // An empty handle has no record to carry the velocity.
    if (prop.record != nullptr) {
        Of(prop.record).state.velocity = velocity;
    }
    return prop;
}

cPropState* cRecordingProps::AsProp(cEntity* entity) {
    for (Prop& prop : props) {
        if (entity != nullptr && prop.state.entity == entity) {
            return &prop.state;
        }
    }
    return nullptr;
}

void cRecordingProps::DetonateOldest(cPropHandleRing& ring) {
    // Handles of props already destroyed are dropped on the way. With prop0 destroyed and prop1
    // and prop2 live, prop0 and prop1 are popped, prop1 is destroyed and prop2 stays in the ring.
    while (ring.Count() > 0) {
        const cPoolHandle<cProp> prop = ring.PopOldest();
        if (IsPropAlive(prop)) {
            Of(prop.record).destroyed = true;
            VRDX_RECORD(prop.record);
            return;
        }
    }
    // The cast gives Record an ordinary pointer type; a bare nullptr would be deduced as
    // nullptr_t.
    VRDX_RECORD((const void*)nullptr);
}

cEntity* cRecordingProps::GetPropSlot(int32_t slot) {
    // A test can write propsSpawned, so the check against PROPS keeps the index inside the array
    // whatever the count says.
    if (slot < 0 || slot >= propsSpawned || slot >= PROPS || props[slot].destroyed) {
        return nullptr;
    }
    return props[slot].state.entity;
}

bool cRecordingProps::IsPropAlive(const cPoolHandle<cProp>& handle) {
    const Prop* prop = (const Prop*)handle.record;
    return prop != nullptr && prop->serial == handle.serial && !prop->destroyed;
}

cPropState* cRecordingProps::GetPropState(const cPoolHandle<cProp>& handle) {
    Prop* prop = (Prop*)handle.record;
    // Neither serial nor destruction is checked, so a destroyed prop's state can still be read;
    // ask IsPropAlive first where that matters.
    return prop != nullptr ? &prop->state : nullptr;
}

cRecordingFires::cRecordingFires(cCallLog& log) : cRecordingObject(log) {
    for (int i = 0; i < CELLS; ++i) {
        fires[i].entity = &fireEntities[i];
        fires[i].age = -1.0f;
        mLog.Label(&fires[i], "fire" + std::to_string(i));
    }
}

cFireState* cRecordingFires::GetCellFire(int32_t cell) {
    VRDX_RECORD(cell);
    // An age of exactly 0 already counts as burning.
    if (cell < 0 || cell >= CELLS || fires[cell].age < 0.0f) {
        return nullptr;
    }
    return &fires[cell];
}

cDecal* cRecordingDecals::AddPlayerRing(int32_t player, const VRDX::PVector3& position) {
    VRDX_RECORD(player, position);
    return player == 0 || player == 1 ? (cDecal*)&mRings[player] : nullptr;
}

// User interface.

bool cRecordingScreen::Transition(uint8_t& running) {
    // A negative count means no transition is under way, so the first step loads the length. With
    // transitionSteps 3 the count goes 2, 1, 0 and the answers are true, true, false; with 1 the
    // first step is the last. Both directions share this count, so one must finish before the
    // other starts.
    if (mStepsLeft < 0) {
        mStepsLeft = transitionSteps;
    }
    if (--mStepsLeft > 0) {
        return true;
    }
    // Back to idle, or the next transition would not load its length.
    mStepsLeft = -1;
    running = 0;
    return false;
}

void cRecordingHud::WorldToScreen(VRDX::PVector2& point, float x, float y, float z, uint32_t viewport) {
    VRDX_RECORD(x, y, z, viewport);
    // Without a projection y is dropped: (5, 2, 7) lands at (5, 7) in viewport 0 and at (325, 7)
    // in viewport 1.
    point = projection ? projection(x, y, z, viewport) : VRDX::PVector2(x + (viewport == 1 ? 320.0f : 0.0f), z);
}

// All of them.

cRecordingRoles::cRecordingRoles(cCallLog& log)
    : roster(log), characterModels(log), weapons(log), projectiles(log), zombies(log), props(log), pickups(log),
      fires(log), gibs(log), decals(log), effects(log), postEffects(log), weather(log),
      collision(log), textStyles(log), imageSets(log), hud(log), fader(log), systems(log) {
}

cRoles cRecordingRoles::Roles() {
    cRoles roles = RolesOf(*this);
    roles.systems = systems.Systems();
    return roles;
}

// The part flags decide what a system admits to having: Fire answers a pool but a null spawn
// manager, Particles null for both.
cRecordingSystems::cRecordingSystems(cCallLog& log)
    : players(log, "Player", cRecordingSystem::POOL), weapons(log, "Weapon", cRecordingSystem::POOL | cRecordingSystem::SPAWN_MANAGER),
      projectiles(log, "Projectile", cRecordingSystem::POOL),
      zombies(log, "Zombie", cRecordingSystem::POOL | cRecordingSystem::SPAWN_MANAGER),
      props(log, "Prop", cRecordingSystem::POOL | cRecordingSystem::SPAWN_MANAGER),
      pickups(log, "Pickup", cRecordingSystem::POOL | cRecordingSystem::SPAWN_MANAGER),
      fires(log, "Fire", cRecordingSystem::POOL), gibs(log, "Gib", cRecordingSystem::POOL),
      playerLights(log, "PlayerLight", cRecordingSystem::NONE), decals(log, "Decals", cRecordingSystem::NONE),
      particles(log, "Particles", cRecordingSystem::NONE), postChain(log, "PostChain", cRecordingSystem::NONE),
      gameImages(log, "GameImages", cRecordingSystem::NONE) {
    players.updatesInMenuLevel = false;
}

// The pointers lead into this object, so it must outlive whatever they are bound to.
cWorldSystems cRecordingSystems::Systems() {
    cWorldSystems systems;
    systems.players = &players;
    systems.weapons = &weapons;
    systems.projectiles = &projectiles;
    systems.zombies = &zombies;
    systems.props = &props;
    systems.pickups = &pickups;
    systems.fires = &fires;
    systems.gibs = &gibs;
    systems.playerLights = &playerLights;
    systems.decals = &decals;
    systems.particles = &particles;
    systems.postChain = &postChain;
    systems.gameImages = &gameImages;
    return systems;
}

// ----- HUD panels.

bool cRecordingWeapons::GetLooseWeapon(int32_t slot, int32_t& type, VRDX::PVector3& position) {
    // On false, type and position are left as the caller had them.
    if (slot < 0 || slot >= WEAPON_SLOTS || looseWeapons[slot].type < 0) {
        return false;
    }
    type = looseWeapons[slot].type;
    position = looseWeapons[slot].position;
    return true;
}

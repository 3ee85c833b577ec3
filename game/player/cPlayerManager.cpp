/*
 * Runs a fixed pool of two player records: loads the models and effects they draw from, places the
 * players at a level start, feeds them input each frame and answers the rest of the game about
 * them. Bind comes first, because the pools take their model and effect services from it; then
 * LoadAssets is called until it answers true, and only then are players created and updated. The
 * forwarding methods in the second half take a player or character pointer and do nothing, or
 * answer null or the origin, when it is null. Player records are looked up by slot, and a slot
 * that isn't live counts as no player.
 */
#include "game/player/cPlayerManager.h"

#include <cfloat>

#include "game/core/level/cLevel.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

using namespace VRDX;

// The binding is kept as a member copy, so a later change to the caller's struct reaches the
// manager only through another Bind.
void cPlayerManager::Bind(const cPlayerBinding& binding) {
    mBinding = binding;
    mCharacters.Bind(binding.models);
    mGrabbingHands.Bind(binding.models);
    for (cModelPool& pool : mGiblets) {
        pool.Bind(binding.models);
    }
    for (cModelPool& pool : mDropIn) {
        pool.Bind(binding.models);
    }
    mSpeedTrails.Bind(binding.effects);
    mDropInEffects.Bind(binding.effects);
}

// Starts the loader over along with the records and pools. The binding, the input override and
// both device pointers keep their values.
void cPlayerManager::Reset() {
    mChargeGlow = 0.0f;
    mPlayers.ClearBits();
    mPlayers.ResetRecords();
    mCharacters.Reset();
    mGrabbingHands.Reset();
    for (cModelPool& pool : mGiblets) {
        pool.Reset();
    }
    for (cModelPool& pool : mDropIn) {
        pool.Reset();
    }
    mSpeedTrails.Reset();
    mDropInEffects.Reset();
    mLoaderState = 0;
    mLoaderSubState = 0;
}

bool cPlayerManager::LoadAssets() {
    // Each pass runs one state. A break goes straight on to the next state in the same call, while
    // a return of false leaves the state as it is, so the next call retries the same pool.
    for (;;) {
        switch (mLoaderState) {
        case 0:
            mPlayers.ClearBits();
            (void)mSpeedTrails.Create(SPEED_TRAIL_COUNT, SPEED_TRAIL_EFFECT);
            (void)mDropInEffects.Create(DROP_IN_EFFECT_COUNT, DROP_IN_EFFECT);
            // Set here because state 3 reads it as its starting point; a load that begins again
            // after an unload must not resume at the old giblet.
            mLoaderSubState = GIBLET_SUB_STATES[0];
            mLoaderState = 1;
            break;
        case 1:
            if (!mCharacters.CreateCharactersAsync(2, CHARACTER_ASSET, 1, 1)) {
                return false;
            }
            mLoaderState = 2;
            break;
        case 2:
            if (!mGrabbingHands.CreateCharactersAsync(4, GRABBING_HANDS_ASSET, 0, 0)) {
                return false;
            }
            mLoaderState = 3;
            break;
        case 3: {
            // The sub-state is both the pool index and the asset offset: 7 fills mGiblets[7] with
            // asset 72 + 7 = 79. The range check keeps the index inside the array, whose entries
            // outside the sub-state list are never created here.
            const int32_t sub = mLoaderSubState >= 0 && mLoaderSubState < GIBLET_POOL_COUNT ? mLoaderSubState : 0;
            if (!mGiblets[sub].CreateAsync(10, GIBLET_ASSET_BASE + sub)) {
                return false;
            }
            // Looks up the entry after the current one: 11 gives 13, skipping 12. The loop stops
            // before the last entry, so 19 finds no successor, next stays -1 and the giblets are
            // done.
            int32_t next = -1;
            for (size_t i = 0; i + 1 < sizeof(GIBLET_SUB_STATES) / sizeof(GIBLET_SUB_STATES[0]); ++i) {
                if (GIBLET_SUB_STATES[i] == sub) {
                    next = GIBLET_SUB_STATES[i + 1];
                }
            }
            if (next < 0) {
                mLoaderState = 4;
                return false;                   // the call that finishes the giblets answers false
            }
            mLoaderSubState = next;
            break;
        }
        case 4:
            if (!mDropIn[0].CreateAsync(2, DROP_IN_ASSET)) {
                return false;
            }
            mLoaderState = 5;
            break;
        case 5:
            if (!mDropIn[1].CreateAsync(2, DROP_IN_SPARKS_ASSET)) {
                return false;
            }
            // Back at the start, so a further call after true would run the whole sequence again;
            // callers have to stop at the first true.
            mLoaderState = 0;
            return true;
        default:
            mLoaderState = 0;
            break;
        }
    }
}

void cPlayerManager::UnloadPlayers() {
    // The model and effect pools stay made from level to level (only Reset forgets them): the world's unload
    // rewinds the Characters heap under them, and nothing takes from it after the first load.
    ReleaseAll();
    // Also covers an unload in the middle of loading: the next LoadAssets begins at state 0, which
    // sets the sub-state itself.
    mLoaderState = 0;
}

cPlayer* cPlayerManager::GetRecord(int32_t index) {
    if (index < 0 || index >= PLAYER_COUNT) {
        return nullptr;
    }
    const cPool::Handle handle = mPlayers.GetHandle((uint16_t)index);
    return handle.IsValid() ? handle.Get() : nullptr;
}

// Creates a player only while fewer than index + 1 are live, otherwise answers the one already in
// that slot. With one live player, index 1 allocates (1 < 2); asked again with two, it returns
// slot 1 and leaves position unused. Indices are therefore to be requested in rising order from 0.
cPoolHandle<cPlayer> cPlayerManager::CreatePlayer(const PVector3& position, int32_t index) {
    if (mPlayers.Count() < index + 1) {
        cPool::Handle handle = mPlayers.Alloc(this, position);
        if (handle.IsValid()) {
            (void)handle.Get()->Spawn(cPlayer::START_COLUMN);
        }
        return handle;
    }
    return index >= 0 && index < PLAYER_COUNT ? mPlayers.GetHandle((uint16_t)index) : cPool::Handle();
}

void cPlayerManager::SpawnAtLevelStart() {
    PVector3 position(DEFAULT_START_X, 0.0f, DEFAULT_START_Z);
    if (const cLevel* level = cEntity::GetBinding().level) {
        for (int32_t i = 0; i < level->GetObjectCount(); ++i) {
            const cLevelObject* object = level->GetObject(i);
            if (object->kind == 0) {
                position = level->CellToWorld(object->column, object->row);
                // The first start in object order wins; later ones are ignored.
                break;
            }
        }
    }
    const int32_t count = tweak::iNumOfPlayers.GetInt();
    // The tweakable is capped at the pool size, so a value of 4 still makes two players, and zero
    // or less makes none.
    for (int32_t i = 0; i < count && i < PLAYER_COUNT; ++i) {
        const cPool::Handle handle = CreatePlayer(position, i);
        if (handle.IsValid()) {
            handle.Get()->SetPlayerIndex(i);
        }
    }
}

void cPlayerManager::UpdatePlayers(float dt, cTkInputDevice* input) {
    mDeviceInput.Bind(input);
    mpDevice = input;
    for (int32_t slot = 0; slot < PLAYER_COUNT; ++slot) {
        if (!mPlayers.IsLive(slot)) {
            continue;
        }
        cPlayerInput* record = nullptr;
        // An override replaces the device for both slots, and an inactive one leaves both without
        // input instead of falling back to the device.
        if (mpInputOverride != nullptr) {
            record = mOverrideActive ? mpInputOverride : nullptr;
        } else if (mDeviceInput.IsActive(slot)) {
            // One input object serves both slots, so it must be pointed at this slot right before
            // the player's Update reads it.
            mDeviceInput.SetSlot(slot);
            record = &mDeviceInput;
        }
        // A live player is updated even without input; the record is then null, which the player's
        // input handlers accept.
        mPlayers.Record(slot).Update(dt, record);
    }
}

cPoolHandle<cPlayer> cPlayerManager::FindNearestPlayer(const PVector3& point) {
    cPool::Handle nearest;
    float best = FLT_MAX;
    for (int32_t slot = 0; slot < PLAYER_COUNT; ++slot) {
        const cPool::Handle handle = mPlayers.GetHandle((uint16_t)slot);
        if (!handle.IsValid() || handle.Get()->IsOutOfPlay()) {
            continue;
        }
        const PVector3 d = handle.Get()->GetPosition() - point;
        // The squared distance is enough for comparing: an offset of (3, 0, 4) gives 25, and the
        // order is the same as with the root taken. If no player qualifies, the default handle is
        // returned, so callers check it.
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distance < best) {
            best = distance;
            nearest = handle;
        }
    }
    return nearest;
}

// ---------------------------------------------------------------------------------------------------------
// The roster role

cPlayerState* cPlayerManager::GetPlayerState(cPlayer* player) {
    return player != nullptr ? &player->GetState() : nullptr;
}

void cPlayerManager::ResetForLevel(cPlayer* player) {
    if (player != nullptr) {
        player->ResetForLevel();
    }
}

void cPlayerManager::SetWeaponLoops(cPlayer* player, int32_t loops) {
    if (player == nullptr) {
        return;
    }
    // Silencing goes to the current weapon-use state and returns early, leaving the continuous
    // weapon's stop flag untouched. Of the other values, paused sets that flag and anything else
    // clears it.
    if (loops == WEAPON_LOOPS_SILENCED) {
        if (cWeaponUseState* use = player->GetBody().GetUseState()) {
            use->StopLoops();
        }
        return;
    }
    player->GetBody().GetContinuous().SetLoopStopped(loops == WEAPON_LOOPS_PAUSED);
}

cPlayer* cPlayerManager::AsPlayer(cEntity* entity) {
    // One of this pool's live records, by address: no other entity is cast.
    const int32_t slot = mPlayers.SlotOf(static_cast<const cEntity*>(entity));
    return mPlayers.IsLive(slot) ? &mPlayers.Record(slot) : nullptr;
}


void cPlayerManager::Die(cPlayerCharacter* character, int32_t death) {
    if (character == nullptr) {
        return;
    }
    switch (death) {
    case PLAYER_DEATH_TIME_OUT:
        character->DieTimeOut();
        break;
    case PLAYER_DEATH_DEFENCE_LOST:
        character->DieDefenceLost();
        break;
    default:
        // Any value not handled above other than a plain hit passes true, which means no life is
        // left.
        character->Die(death != PLAYER_DEATH_HIT);
        break;
    }
}

void cPlayerManager::Respawn(cPlayerCharacter* character) {
    if (character != nullptr) {
        character->Respawn();
    }
}

void cPlayerManager::SetDisintegrateAmount(cPlayerCharacter* character, float amount) {
    cModelInstance* model = character != nullptr ? character->GetModel() : nullptr;
    if (model != nullptr) {
        model->SetDisintegrateAmount(amount);
    }
}

// The attacker travels on as a bare record pointer together with its packed id, both taken from
// the same handle.
void cPlayerManager::HitPlayer(cPlayer* player, float damage, const cPoolHandle<cEntity>& attacker) {
    if (player != nullptr) {
        (void)player->OnHit(damage, attacker.record, attacker.PackedId(), true, false, 0, 0);
    }
}

void cPlayerManager::AddScore(cPlayer* player, int32_t amount, const PVector2* screen, uint8_t flag) {
    if (player != nullptr) {
        player->AddScore(amount, screen, flag);
    }
}

PVector3 cPlayerManager::GetWeaponBonePosition(const cPlayer* player) {
    if (player == nullptr) {
        return PVector3(0.0f);
    }
    const cWeapon* weapon = player->GetCurrentWeapon();
    // Without a current weapon the player's own world matrix stands in, so the answer is the
    // player's position. Column 3 holds the translation in either matrix.
    const PMatrix4 bone = weapon != nullptr ? weapon->GetHolderBoneMatrix() : player->GetWorldMatrix();
    return PVector3(bone.col[3].x, bone.col[3].y, bone.col[3].z);
}

// ----- What the pick-ups change on a player.

void cPlayerManager::SetSpeedUpTime(cPlayer* player, float duration) {
    if (player != nullptr) {
        player->SetSpeedUpTime(duration);
    }
}

void cPlayerManager::SetPowerUpEffect(cPlayer* player, bool on, float duration) {
    if (player != nullptr) {
        player->SetPowerUpEffect(on, 0, duration);
    }
}

// The amount goes to the weapon held at the moment of the call; a player holding none gets
// nothing.
void cPlayerManager::AddAmmo(cPlayer* player, int32_t amount) {
    if (player != nullptr) {
        player->AddAmmo(amount);
    }
}

void cPlayerManager::RumblePad(int32_t pad, float strength, float seconds) {
    // The sign is tested before the cast, since -1 would turn into a huge unsigned pad number.
    if (mpDevice != nullptr && pad >= 0) {
        (void)mpDevice->StartRumble((uint32_t)pad, strength, seconds);
    }
}

cModelInstance* cPlayerManager::GetModel(cPlayerCharacter* character) {
    return character != nullptr ? character->GetModel() : nullptr;
}

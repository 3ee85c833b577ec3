/*
 * Runs fires on level cells and on zombies out of one fixed pool. Each frame the manager first
 * ages all live fires, which derive state and intensity from their age, and then walks them to
 * free those that are out, spread those still burning and sum the volume of one shared sound loop.
 * A per-cell table ties a cell to the fire holding it: ignition writes the entry, and the fire's
 * own release clears it through the manager. Fires on zombies have no cell or record, so they stay
 * out of that table and use the tweakable burn time.
 */
#include "game/world/effects/cFire.h"

#include <algorithm>

#include "game/core/assets/cModelItem.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/world/effects/cWorldSounds.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

const char* const FIRE_LOOP = "FireSound";

} // namespace

// One fire.

bool cFire::Init(uint32_t packedId, cFireManager* manager, const PVector3& position) {
    mpManager = manager;
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    (void)cEntity::Init(manager != nullptr ? (const void*)&manager->GetPool() : nullptr, self.serial, self.index,
                        position);
    SetKindFlags(0);
    mState = STATE_IGNITING;
    entity = this;
    intensity = 0.0f;
    age = 0.0f;
    // Slots are reused, so the fields are set anew here; otherwise the age or owner of the slot's
    // previous fire would carry over.
    mpCellRecord = nullptr;
    mpCellVisual = nullptr;
    owner = 0;
    mCell = -1;
    return true;
}

// Must follow Init, which clears these fields. The visual may be null, and then the intensity
// drives no model.
void cFire::SetCell(int32_t cell, const cGridCell* record, cModelItem* visual) {
    mCell = cell;
    mpCellRecord = record;
    mpCellVisual = visual;
}

void cFire::Release() {
    mState = STATE_OUT;
    const bool quitting = mpManager != nullptr && mpManager->IsQuitting();
    if (!quitting && mpCellVisual != nullptr) {
        mpCellVisual->SetFireAmount(0.0f);
    }
    // Has to run before mCell is reset below, since the manager finds the table entry through it.
    if (mpManager != nullptr) {
        mpManager->ForgetCell(*this);
    }
    mpCellVisual = nullptr;
    mpCellRecord = nullptr;
    mCell = -1;
    cEntity::Release();
}

void cFire::Update(float dt) {
    float burn = tweak::fFireBurningTime.GetFloat() * RECORDLESS_BURN_SCALE;
    float smoulder = RECORDLESS_SMOULDER_SECONDS;
    if (mpCellRecord != nullptr) {
        burn = mpCellRecord->burnTime;
        smoulder = mpCellRecord->smoulderTime;
    }
    // The state from the age as it stands, then the age grows.
    const float now = age;
    // With a burn time of 6 and a smoulder time of 4, the fire ignites until 0.25, burns until
    // 6.25, dies until 8.25 and smoulders until 12.25. At age 7.25 the intensity is 1 - (7.25 -
    // 0.25 - 6) x 0.5 = 0.5.
    if (now < IGNITE_SECONDS) {
        mState = STATE_IGNITING;
        // The factor 4 is 1 / IGNITE_SECONDS, and the 0.5 of the dying branch is 1 /
        // DYING_SECONDS. Each must change with its constant, or the intensity jumps between
        // states.
        intensity = 4.0f * now;
    } else if (burn <= 0.0f || now < burn + IGNITE_SECONDS) {
        mState = STATE_BURNING;
        intensity = 1.0f;
    } else if (now < burn + IGNITE_SECONDS + DYING_SECONDS) {
        mState = STATE_DYING;
        intensity = 1.0f - (now - IGNITE_SECONDS - burn) * 0.5f;
    } else if (now < burn + IGNITE_SECONDS + DYING_SECONDS + smoulder) {
        mState = STATE_SMOULDERING;
        intensity = 0.0f;
    } else {
        mState = STATE_OUT;
        intensity = 0.0f;
    }
    age += dt;
    if (mpCellVisual != nullptr) {
        mpCellVisual->SetFireAmount(intensity);
    }
}

// Uses the unscaled tweakable, while Update shortens it for a fire without a record. With a
// burning time of 10, such a fire reaches intensity 0 at 11.25 but counts as burnt out from 12.25.
bool cFire::IsBurntOut() const {
    const float burning = tweak::fFireBurningTime.GetFloat();
    if (burning <= 0.0f) {
        return false;
    }
    return age >= burning + IGNITE_SECONDS + DYING_SECONDS;
}

// The manager.

cFireManager::cFireManager() : mPool() {}

bool cFireManager::Clear() {
    mPool.Clear();
    std::fill(std::begin(mCellFires), std::end(mCellFires), (uint16_t)0);
    mActiveFires = 0;
    return true;
}

bool cFireManager::IsWeatherOn() const { return mBinding.cameras != nullptr && mBinding.cameras->IsRainOn(); }

// The fire the per-cell entry names, while that slot is live and still burns on the cell (a pool whose bits
// were cleared behind the manager's back leaves a stale entry: it names nothing).
const cFire* cFireManager::TableFire(int32_t cell) const {
    const int32_t slot = (int32_t)mCellFires[cell] - 1;
    // An empty entry gives slot -1 and stops at the first test, before the pool is indexed. The
    // cell comparison rejects a slot that has since gone to another fire.
    return slot >= 0 && mPool.IsLive(slot) && mPool.Record(slot).GetCellIndex() == cell ? &mPool.Record(slot)
                                                                                        : nullptr;
}

bool cFireManager::IsCellBurning(int32_t cell, const cGridCell* record) const {
    if (mLookup == LOOKUP_CELL_TABLE) {
        return TableFire(cell) != nullptr;
    }
    for (int32_t slot = 0; slot < FIRE_COUNT; ++slot) {
        if (mPool.IsLive(slot) && mPool.Record(slot).GetCellRecord() == record) {
            return true;
        }
    }
    return false;
}

bool cFireManager::Ignite(int32_t cell) {
    if (IsWeatherOn()) {
        return true;                            // the weather puts it out before it starts
    }
    cLevel* level = mBinding.level;
    const cGridCell* record = level != nullptr ? level->GetCell(cell) : nullptr;
    // The MAX_CELLS test guards the per-cell table, which is indexed by this number further down.
    if (record == nullptr || cell >= cGridImage::MAX_CELLS || record->flammable == 0) {
        return false;                           // off the grid (-1 included) or cannot burn
    }
    if (IsCellBurning(cell, record)) {
        return false;
    }
    const cLevel::cCellCentre* centre = level->GetCellCentre(cell);
    // Without a stored centre the index is split into column and row: cell 25 on a grid 10 columns
    // wide is column 5, row 2.
    const PVector3 at = centre != nullptr ? PVector3(centre->x, centre->y, centre->z)
                                          : level->CellToWorld(cell % level->GetColumns(), cell / level->GetColumns());
    const cPool::Handle fire = mPool.Alloc(this, at);
    if (fire.record == nullptr) {
        return false;
    }
    cPooledModel* model = level->GetCellModel(cell);
    fire.record->SetCell(cell, record, model != nullptr && model->GetNode() != nullptr ? model : nullptr);
    mCellFires[cell] = (uint16_t)(fire.index + 1);
    return true;
}

// Clears the entry only if it still names this very fire, so a late release cannot wipe the entry
// of a newer fire on the same cell. A zombie's fire has cell -1 and changes nothing.
void cFireManager::ForgetCell(const cFire& fire) {
    const int32_t cell = fire.GetCellIndex();
    if (cell >= 0 && cell < cGridImage::MAX_CELLS && mCellFires[cell] != 0 &&
        &mPool.Record(mCellFires[cell] - 1) == &fire) {
        mCellFires[cell] = 0;
    }
}

cFire* cFireManager::FindCellFire(int32_t cell) {
    cLevel* level = mBinding.level;
    const cGridCell* record = level != nullptr ? level->GetCell(cell) : nullptr;
    if (record == nullptr || cell >= cGridImage::MAX_CELLS) {
        return nullptr;
    }
    if (mLookup == LOOKUP_CELL_TABLE) {
        return const_cast<cFire*>(TableFire(cell));
    }
    for (int32_t slot = 0; slot < FIRE_COUNT; ++slot) {
        if (mPool.IsLive(slot) && mPool.Record(slot).GetCellRecord() == record) {
            return &mPool.Record(slot);
        }
    }
    return nullptr;
}

bool cFireManager::IgniteCharacter(const cPoolHandle<cEntity>& target, int32_t player) {
    if (!tweak::bZombieFireSpread.GetBool() || IsWeatherOn() || !target.IsValid() || mBinding.zombies == nullptr) {
        return false;
    }
    cZombie* zombie = mBinding.zombies->AsZombie(target.record);
    if (zombie == nullptr || !zombie->CanCatchFire()) {
        return false;
    }
    const cPool::Handle fire = mPool.Alloc(this, zombie->GetPosition());
    if (fire.record == nullptr) {
        return false;
    }
    // Any player number but 0 or 1 still lights the zombie, with no igniter to credit.
    cPlayer* igniter = mBinding.roster != nullptr && (player == 0 || player == 1) ? mBinding.roster->GetPlayer(player)
                                                                                 : nullptr;
    zombie->Ignite(fire, igniter);
    return true;
}

PVector3 cFireManager::ListenerPosition() const {
    cPlayer* first = mBinding.roster != nullptr ? mBinding.roster->GetPlayer(0) : nullptr;
    if (first != nullptr) {
        return mBinding.roster->GetPlayerState(first)->entity->GetPosition();
    }
    return mBinding.listener != nullptr ? *mBinding.listener : PVector3(0.0f);
}

// Works from the fire's position rather than its stored cell, so a burning zombie lights flammable
// cells next to the one it stands on. It runs every frame; Ignite refuses neighbours already held,
// which is why its answer is ignored.
void cFireManager::Spread(const cFire& fire) {
    const cLevel* level = mBinding.level;
    const PVector3 position = fire.GetPosition();
    if (level == nullptr || level->WorldToCell(position) < 0) {
        return;                                 // off the grid: nothing next to it
    }
    for (int32_t direction = 0; direction < 4; ++direction) {
        const int32_t next = level->EdgeNeighbourCell(direction, position);
        const cGridCell* record = level->GetCell(next);
        if (record != nullptr && record->flammable != 0 && record->spreadDelay < fire.GetAge()) {
            (void)Ignite(next);
        }
    }
}

void cFireManager::Update(float dt) {
    mPool.Update(dt);
    mActiveFires = 0;
    float loudness = 0.0f;
    const PVector3 listener = ListenerPosition();
    mPool.ForEachLive([&](cFire& fire) {
        switch (fire.GetState()) {
        case cFire::STATE_SMOULDERING:
            return;                             // it keeps its cell until it goes out
        case cFire::STATE_OUT:
            // Freeing the fire also empties its table entry, so the cell can be lit again.
            mPool.Free(fire.GetHandle().PackedId());
            return;
        default:
            break;
        }
        Spread(fire);
        const float near = HEARING_DISTANCE - (listener - fire.GetPosition()).length();
        if (near > 0.0f) {
            // Falls off linearly: a full fire 4 away adds 6 x 1 / 10 = 0.6, and two of them sum to
            // 1.2, clamped to 1 below.
            loudness += near * fire.GetIntensity() / HEARING_DISTANCE;
        }
        ++mActiveFires;
    });
    mLoudness = std::min(loudness, 1.0f);
    cWorldSounds* sounds = mBinding.sounds;
    if (sounds == nullptr) {
        return;
    }
    if (!mSound.IsValid()) {
        // The loop is started even when nothing burns and then simply plays at volume 0.
        mSound = sounds->Play(FIRE_LOOP);       // never started, or the event ended
    }
    if (mSound.IsValid()) {
        sounds->SetVolume(mSound, sounds->GetEffectsVolume() * mLoudness);
    }
}

void cFireManager::StopFireSound() {
    if (mBinding.sounds != nullptr && mSound.IsValid()) {
        mBinding.sounds->Stop(mSound, true);
    }
}

void cFireManager::ReleaseAll() {
    StopFireSound();
    mPool.Clear();
    std::fill(std::begin(mCellFires), std::end(mCellFires), (uint16_t)0);
}

// Ignite leaves the owner at 0, so owner 0 also covers cell fires that were never given one.
void cFireManager::ReleaseByOwner(int32_t owner) {
    mPool.ForEachLive([&](cFire& fire) {
        if (fire.GetOwner() == owner) {
            mPool.Free(fire.GetHandle().PackedId());
        }
    });
}

void cFireManager::ReleaseFire(cFireState* state) {
    cFire* fire = static_cast<cFire*>(state);
    const int32_t slot = mPool.SlotOf(fire);
    // A second release does nothing while the slot is empty. Callers must drop the pointer
    // afterwards, because the slot may pass to another fire.
    if (slot >= 0 && mPool.IsLive(slot)) {
        mPool.Free(fire->GetHandle().PackedId());
    }
}

#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cRecordStates.h"
#include "game/core/level/cGridImage.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cWorldSystem.h"
#include "heaps/cObjectPool.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

class cCameraSystem;
class cFireManager;
class cLevel;
class cModelItem;
class cRosterRole;
class cWorldSounds;
class cZombiesRole;
struct cGridCell;

/*
===============================================================================

    cFire

    One fire of the fire manager's pool: an entity at the fire's place,
    burning on a level cell (its grid record and the cell's model, whose
    "fireAmount" follows the intensity) or on a zombie (neither). Each
    frame Update picks the state from the age before the age grows, with
    B the cell's burnTime and S its smoulderTime (without a record B =
    fFireBurningTime x 0.9 and S = 10):

        1 igniting      age < 0.25                 intensity 4 x age
        2 burning       age < B + 0.25 (B <= 0:    1
                        for ever)
        3 dying         age < B + 2.25             1 - (age - 0.25 - B) x 0.5
        4 smouldering   age < B + 2.25 + S         0
        5 out           otherwise                  0

    IsBurntOut (a burning zombie's end) compares the age with
    fFireBurningTime + 2.25, whatever the record: never true when
    fFireBurningTime <= 0. The owner is the player credited for what the
    fire kills, also the number the fires are released by. Intensity, age
    and owner are the fire's plain state (cFireState), which the zombies
    read and write directly.

===============================================================================
*/
class cFire final : public cEntity, public cFireState {
public:
    enum eState : int32_t {
        STATE_IGNITING = 1,
        STATE_BURNING = 2,
        STATE_DYING = 3,
        STATE_SMOULDERING = 4,
        STATE_OUT = 5,
    };
    static constexpr float IGNITE_SECONDS = 0.25f;
    static constexpr float DYING_SECONDS = 2.0f;
    static constexpr float RECORDLESS_BURN_SCALE = 0.9f;
    static constexpr float RECORDLESS_SMOULDER_SECONDS = 10.0f;

    // The pool's Init: the entity at the position, state 1, intensity and age 0, no cell, owner 0.
    bool Init(uint32_t packedId, cFireManager* manager, const VRDX::PVector3& position);
    // The pool's Release: state 5, the cell model's "fireAmount" back to 0 (not while the game quits), the
    // cell forgotten, the entity released.
    void Release();
    void Update(float dt);
    bool IsBurntOut() const;

    void SetCell(int32_t cell, const cGridCell* record, cModelItem* visual);
    int32_t GetCellIndex() const { return mCell; }
    const cGridCell* GetCellRecord() const { return mpCellRecord; }
    cModelItem* GetCellVisual() const { return mpCellVisual; }
    int32_t GetState() const { return mState; }
    float GetIntensity() const { return intensity; }
    void SetIntensity(float value) { intensity = value; }
    float GetAge() const { return age; }
    int32_t GetOwner() const { return owner; }
    void SetOwner(int32_t player) { owner = player; }

private:
    cFireManager* mpManager = nullptr;
    const cGridCell* mpCellRecord = nullptr;
    int32_t mState = STATE_OUT;
    cModelItem* mpCellVisual = nullptr;
    int32_t mCell = -1;                         // the level cell it burns on; -1 on a zombie
};

/*
===============================================================================

    cFireManager

    The world's fires: a pool of 512, fires started on level cells and on
    zombies, aged every frame, spread from cell to cell over flammable
    ground, and one looping "FireSound" whose volume follows how much
    burns near the listener. It answers the fires role itself.

        IgniteCell (cell)        true, nothing lit, while the weather is on;
                                 false off the grid (callers pass -1), on a
                                 cell that cannot burn, on a cell any live
                                 fire holds (smouldering too) and with a
                                 full pool
        IgniteCharacter          bZombieFireSpread, weather off, a valid
                                 target that may catch fire: a fire at the
                                 zombie handed to it with the igniter
        Update (dt)              the fires' own update; then slot by slot:
                                 smouldering waits, out is freed, states 1
                                 to 3 spread to the edge neighbours whose
                                 spreadDelay is below their age (none from
                                 off the grid), count into the active fires
                                 and add (10 - d) x intensity / 10 to the
                                 loudness (d from player 0, else the
                                 listener); the loudness clamped to 1, the
                                 loop played again when its handle went
                                 stale, its volume set every frame
        Clear / ReleaseAll       the pool emptied; ReleaseAll also stops
                                 the loop at once

    Which fire holds a cell is kept per cell (set when a cell fire starts,
    cleared when it is released), so the ignite test and GetCellFire read
    one entry instead of walking the 512 slots; LOOKUP_SCAN walks them, as
    the reference the per-cell table is checked and measured against.

        cFireManager fires;
        fires.Bind(binding);                    // level, cameras, roster, zombies, sounds, listener
        fires.Clear();                          // level load
        fires.IgniteCell(level.WorldToCell(ahead));
        fires.Update(dt);                       // every frame

    Main thread only.

===============================================================================
*/
class cFireManager final : public cFiresRole, public cWorldSystem {
public:
    static constexpr int32_t FIRE_COUNT = 512;
    static constexpr float HEARING_DISTANCE = 10.0f;
    using cPool = cObjectPool<cFire, FIRE_COUNT>;

    enum eLookup : int32_t {
        LOOKUP_CELL_TABLE = 0,                  // the per-cell entry (the game's)
        LOOKUP_SCAN = 1,                        // every slot compared
    };

    struct cBinding {
        cLevel* level = nullptr;
        const cCameraSystem* cameras = nullptr; // the world's: its weather refuses fires
        cRosterRole* roster = nullptr;          // player 0 is the listener
        cZombiesRole* zombies = nullptr;        // targets of IgniteCharacter
        cWorldSounds* sounds = nullptr;
        const VRDX::PVector3* listener = nullptr;   // without player 0; null: the origin
        const uint8_t* quitting = nullptr;      // set: released fires leave the cell models alone
    };

    cFireManager();
    cFireManager(const cFireManager&) = delete;
    cFireManager& operator=(const cFireManager&) = delete;

    void Bind(const cBinding& binding) { mBinding = binding; }
    void SetLookup(eLookup lookup) { mLookup = lookup; }

    bool Clear();
    bool Ignite(int32_t cell);                  // IgniteCell's answer
    void Update(float dt);
    void ReleaseAll();
    void ReleaseByOwner(int32_t owner);
    cFire* FindCellFire(int32_t cell);

    cPool& GetPool() { return mPool; }
    int32_t GetActiveFires() const { return mActiveFires; }
    float GetLoudness() const { return mLoudness; }
    const cTkSoundHandle& GetSound() const { return mSound; }
    bool IsQuitting() const { return mBinding.quitting != nullptr && *mBinding.quitting != 0; }
    // A released cell fire's cell is free again.
    void ForgetCell(const cFire& fire);

    // cWorldSystem: the records reset with the world, Clear as the load's step, Update, and with the level
    // the looping sound stopped and the pool's live records released.
    void ResetSystem() override { mPool.ResetRecords(); }
    bool LoadSystemAssets(const cScriptNode&) override { return Clear(); }
    void UpdateSystem(float dt) override { Update(dt); }
    void ReleaseSystem() override {
        StopFireSound();
        mPool.ResetLive();
    }
    cPoolControl* GetSystemPool() override { return &mPool; }

    // cFiresRole
    void ReleaseByKind(int32_t kind) override { ReleaseByOwner(kind); }
    void StopFireSound() override;
    cFire* GetCellFire(int32_t cell) override { return FindCellFire(cell); }
    bool IgniteCharacter(const cPoolHandle<cEntity>& target, int32_t player) override;
    bool IgniteCell(int32_t cell) override { return Ignite(cell); }
    cFire* GetLiveFire(const cPoolHandle<cFire>& fire) override { return fire.IsValid() ? fire.record : nullptr; }
    // Every fire state handed out is a cFire's.
    void ReleaseFire(cFireState* fire) override;
    bool IsBurntOut(const cFireState* fire) override {
        return fire != nullptr && static_cast<const cFire*>(fire)->IsBurntOut();
    }

private:
    bool IsWeatherOn() const;
    const cFire* TableFire(int32_t cell) const;
    bool IsCellBurning(int32_t cell, const cGridCell* record) const;
    void Spread(const cFire& fire);
    VRDX::PVector3 ListenerPosition() const;

    cBinding mBinding;
    eLookup mLookup = LOOKUP_CELL_TABLE;
    cPool mPool;
    cTkSoundHandle mSound;
    int32_t mActiveFires = 0;
    float mLoudness = 0.0f;
    uint16_t mCellFires[cGridImage::MAX_CELLS] = {};  // the slot + 1 of the fire on each cell, 0 none
};

#pragma once

#include <cstdint>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cContactHandler.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/core/level/cNavGrid.h"
#include "heaps/cPoolHandle.h"

class cCollisionShapeSet;
class cDecal;
class cLevel;

/*
===============================================================================

    cEntity

    The base of every object that lives in the level: players, zombies,
    weapons, props, fires, pick-ups, projectiles and giblets. It carries
    the object's self handle (whose serial is the record's serial in its
    pool), its world matrix, its kind, and its membership of the level
    grid: a point entity is listed in the cell under its position, an
    entity with collision shapes in every cell of the rectangle its shapes
    cover. Neighbourhood queries walk those cell lists, never all entities.

    SetPosition keeps the membership:
      - the position goes into the world matrix; a position outside the
        grid changes nothing else (the entity stays listed where it was);
      - with shapes: the shapes are placed by the world matrix, the entity
        leaves every cell of its old rectangle and joins every cell of the
        new one (on every call: shaped entities are few and large);
      - a point entity that changes cell joins the new cell first, then
        leaves the old one.

    The level, the zombies and the shadow decal are reached through the
    entities' binding (cEntityBinding), which the program binds once for
    all of them (Bind). Main thread only.

        cEntity::Bind(&binding);                    // the program, once
        entity.Init(&pool, serial, index, position);
        entity.SetPosition(next);                   // cell lists follow
        entity.AlertZombies();                      // the zombies in the 3 x 3 cells around it

===============================================================================
*/
class cEntity : public cContactHandler {
public:
    // Kind flags, set by the derived classes.
    static constexpr uint32_t KIND_PLAYER = 1;
    static constexpr uint32_t KIND_ZOMBIE = 2;
    static constexpr uint32_t KIND_WEAPON = 4;
    static constexpr uint32_t KIND_PROP = 8;

    cEntity() { ResetPooled(); }
    virtual ~cEntity() = default;

    // The binding every entity works with (null: none, every field null); the caller keeps it alive.
    static void Bind(const cEntityBinding* binding);
    static const cEntityBinding& GetBinding() { return *spBinding; }
    // Lists the handle in the level's cell; false, and counted by the level, for a full list or a cell outside
    // the grid.
    static bool AddToCell(cLevel& level, int32_t cell, const cPoolHandle<cEntity>& handle);

    // Virtual operations, in slot order.
    virtual int32_t GetTypeValue() { return 0; }
    virtual bool OnHit(float damage, cEntity* attacker, uint32_t attackerId, bool noReward, bool byFire,
                       uint32_t wordA, uint32_t wordB) {
        return false;
    }
    virtual VRDX::PVector3 GetAimPoint() const { return GetPosition(); }
    virtual VRDX::PVector3 GetPosition() const;
    virtual void SetPosition(const VRDX::PVector3& position);
    virtual int32_t GetCell() const { return mCell; }
    virtual bool Overlaps(const cEntity* other) { return false; }
    // For the entity's own cell and its eight neighbours: every live zombie listed there gets this entity
    // as its alert target and the brain's target-found message. Nothing while the game-over display runs.
    virtual void AlertZombies();
    // Once a frame, what the entity tells the zombies around it (a player's fear, a bait's pull); none here.
    virtual void QueryNeighbours() {}

    // Self handle, world matrix and motion cleared; cell -1, scale 0, kind 0, no shadow decal.
    void ResetTransform();
    // ResetTransform, and no shapes, no occupied rectangle (a released pooled record: serial 0).
    void ResetPooled();
    // The entity leaves the level: identity matrix, out of its cell's list (a shaped entity out of every cell
    // it covered), cell -1. The self handle, kind and shapes stay.
    void Release();
    // Takes the self handle from its pool; motion and kind 0, scale 1, no cell, no shapes; then SetPosition.
    bool Init(const void* pool, uint16_t serial, uint16_t index, const VRDX::PVector3& position);

    // Shows or hides the shadow decal's node.
    void SetNodeEnabled(bool enabled);
    // Puts the shadow decal under the aim point (raised by 0.05, or 0.15 for a decal of kind 4), scale 1.
    void SyncAttachedNode();
    // The nearest point of the first table to which the line from the entity's cell is clear.
    void FindVisibleGridPoint();
    // The nearest point of the second table (no line test); -1 when the table is empty.
    void FindNearestGridPoint();

    // The three axes and the position of the matrix (their fourth floats stay), then SetPosition.
    void SetMatrix(const VRDX::PMatrix4& matrix);
    cPoolHandle<cEntity> GetHandle() const { return mSelf; }
    void SetImpulse(float x, float y, float z) { mMotion = VRDX::PVector3(x, y, z); }

    // The serial of the record in its pool: the self handle's.
    uint16_t GetSerial() const { return mSelf.serial; }
    const void* GetOwner() const { return mpOwner; }
    const VRDX::PVector3& GetMotion() const { return mMotion; }
    void SetMotion(const VRDX::PVector3& motion) { mMotion = motion; }
    uint32_t GetKindFlags() const { return mKindFlags; }
    void SetKindFlags(uint32_t flags) { mKindFlags = flags; }
    bool IsKind(uint32_t flag) const { return (mKindFlags & flag) != 0; }
    float GetScale() const { return mScale; }
    void SetScale(float scale) { mScale = scale; }
    int32_t GetVisibleGridPoint() const { return mVisibleGridPoint; }
    void SetVisibleGridPoint(int32_t point) { mVisibleGridPoint = point; }
    int32_t GetNearestGridPoint() const { return mNearestGridPoint; }
    cDecal* GetShadowDecal() const { return mpShadowDecal; }
    void SetShadowDecal(cDecal* decal) { mpShadowDecal = decal; }
    // A pooled record's shadow at its (re)use: the decal is made the first time and kept for the record's life,
    // and a record starts with it hidden (no decals role: none).
    void ReadyShadowDecal(const VRDX::PVector3& position);
    cCollisionShapeSet* GetShapes() const { return mpShapes; }
    void SetShapes(cCollisionShapeSet* shapes) { mpShapes = shapes; }
    const cCellRect& GetOccupiedCells() const { return mOccupied; }
    const VRDX::PMatrix4& GetWorldMatrix() const { return mWorld; }

private:
    // The point entity's or the shaped entity's half of SetPosition, in a level that holds the cell.
    void MovePoint(cLevel& level, int32_t cell);
    void MoveShaped(cLevel& level);

    static const cEntityBinding* spBinding;

    cPoolHandle<cEntity> mSelf;
    const void* mpOwner = nullptr;          // the pool the entity lives in
    VRDX::PVector3 mMotion;
    uint32_t mKindFlags = 0;
    int32_t mCell = -1;
    float mScale = 0.0f;
    int32_t mVisibleGridPoint = -1;
    cDecal* mpShadowDecal = nullptr;
    int32_t mNearestGridPoint = -1;
    cCollisionShapeSet* mpShapes = nullptr;
    cCellRect mOccupied;
    VRDX::PMatrix4 mWorld;
};

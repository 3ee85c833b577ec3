/*
 * Keeps an entity's world matrix and its entries in the level's cell lists in step. Init and
 * SetMatrix both go through SetPosition, which relists the entity by a single cell or, when it has
 * collision shapes, by the rectangle of cells they cover; Release asks those cells to drop it. The
 * lists identify an entity by handle and serial, so mSelf must be set before the first listing and
 * still be set during Release. The level and the other services come from one binding shared by
 * all entities, and methods that need an absent service do nothing with it.
 */
#include "game/core/entity/cEntity.h"

#include "game/core/entity/cCellList.h"
#include "game/core/level/cCollisionShapeSet.h"
#include "game/core/level/cLevel.h"
#include "game/core/level/cNavGrid.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/core/vocabulary/cAIMessages.h"

using namespace VRDX;

namespace {


// Bound to nothing until the program binds its own.
constexpr cEntityBinding NO_BINDING{};

} // namespace

const cEntityBinding* cEntity::spBinding = &NO_BINDING;

// Null is replaced by the empty binding, so spBinding itself is never null and methods test only
// its members. Just the pointer is kept: the binding must outlive its use.
void cEntity::Bind(const cEntityBinding* binding) { spBinding = binding != nullptr ? binding : &NO_BINDING; }

PVector3 cEntity::GetPosition() const {
    const PVector4& translation = mWorld.col[3];
    return PVector3(translation.x, translation.y, translation.z);
}

// Creates the decal on the first call and keeps it, so position matters only then. Each call
// leaves the decal hidden until SetNodeEnabled shows it.
void cEntity::ReadyShadowDecal(const PVector3& position) {
    cDecalsRole* decals = GetBinding().decals;
    if (decals == nullptr) {
        return;
    }
    if (mpShadowDecal == nullptr) {
        mpShadowDecal = decals->AddShadowDecal(position);
    }
    if (mpShadowDecal != nullptr) {
        decals->SetDecalNodeEnabled(mpShadowDecal, false);
    }
}

// The translation is stored even without a level or outside the grid; only the relisting is
// skipped then.
void cEntity::SetPosition(const PVector3& position) {
    PVector4& translation = mWorld.col[3];
    translation.x = position.x;
    translation.y = position.y;
    translation.z = position.z;
    cLevel* level = spBinding->level;
    if (level == nullptr) {
        return;
    }
    const int32_t cell = level->WorldToCell(position);
    if (cell == -1) {
        return;                                 // outside the grid: listed where it was
    }
    if (mpShapes != nullptr) {
        MoveShaped(*level);
    } else {
        MovePoint(*level, cell);
    }
}

namespace {

void RemoveFromCell(cCellList* list, const cEntity* entity, uint16_t serial) {
    if (list != nullptr) {
        list->Remove(entity, serial);
    }
}

}  // namespace

// A cell without a list and a full list are both counted as refused.
bool cEntity::AddToCell(cLevel& level, int32_t cell, const cPoolHandle<cEntity>& handle) {
    cCellList* list = level.GetCellList(cell);
    if (list == nullptr || !list->Add(handle)) {
        level.CountRefusedAdd();
        return false;
    }
    return true;
}

void cEntity::MovePoint(cLevel& level, int32_t cell) {
    // Staying in the same cell must not add a second entry for the same entity.
    if (cell == mCell) {
        return;
    }
    (void)AddToCell(level, cell, mSelf);        // a full list refuses it; the level counts that
    if (mCell >= 0) {
        RemoveFromCell(level.GetCellList(mCell), this, mSelf.serial);
    }
    mCell = cell;
}

// Leaves the old rectangle's cells before entering the new ones. Both bounds are inclusive: with
// 10 columns, rows 2 to 3 and columns 4 to 5 give cells 24, 25, 34 and 35.
void cEntity::MoveShaped(cLevel& level) {
    const int32_t columns = level.GetColumns();
    if (mOccupied.IsSet()) {
        for (int32_t row = mOccupied.firstRow; row <= mOccupied.lastRow; ++row) {
            for (int32_t column = mOccupied.firstColumn; column <= mOccupied.lastColumn; ++column) {
                RemoveFromCell(level.GetCellList(row * columns + column), this, mSelf.serial);
            }
        }
    }
    // The shapes are moved first, so that the rectangle is taken from where they are now.
    mpShapes->Transform(mWorld);
    cCellRect rect;
    cNavGrid::GetCellRect(level, *mpShapes, rect);
    if (rect.IsSet()) {
        for (int32_t row = rect.firstRow; row <= rect.lastRow; ++row) {
            for (int32_t column = rect.firstColumn; column <= rect.lastColumn; ++column) {
                (void)AddToCell(level, row * columns + column, mSelf);
            }
        }
    }
    // Kept for the next move and for Release, which find the cells to leave from it.
    mOccupied = rect;
}

void cEntity::AlertZombies() {
    cLevel* level = spBinding->level;
    cZombiesRole* zombies = spBinding->zombies;
    const int32_t own = GetCell();
    const bool gameOver = spBinding->gameOverShown != nullptr && *spBinding->gameOverShown != 0;
    if (gameOver || level == nullptr || zombies == nullptr || own < 0) {
        return;
    }
    // The cell itself, then its neighbours 0 to 7 (at the grid's border some of them are the same cell).
    static const int32_t DIRECTIONS[9] = {8, 0, 1, 2, 3, 4, 5, 6, 7};
    for (int32_t direction : DIRECTIONS) {
        cCellList* list = level->GetCellList(level->NeighbourCell(direction, own));
        if (list == nullptr) {
            continue;
        }
        list->ForEachLive([&](cEntity* entity) {
            cZombie* zombie = entity->IsKind(KIND_ZOMBIE) ? zombies->AsZombie(entity) : nullptr;
            if (zombie != nullptr) {
                // The target is stored before the message goes out, so it is already in place for
                // whatever the message sets off.
                zombies->GetZombieState(zombie)->target = mSelf;
                zombies->SendBrainMessage(zombie, cAIMessages::MSG_TARGET_FOUND, 0);
            }
            return true;
        });
    }
}

// Forgets the handle and the cell without touching the cell lists, so Release has to come first if
// the entity is listed.
void cEntity::ResetTransform() {
    mSelf.Clear();
    mpOwner = nullptr;
    mWorld = PMatrix4::identity();
    mMotion = PVector3(0.0f);
    mCell = -1;
    mScale = 0.0f;
    mKindFlags = 0;
    mpShadowDecal = nullptr;
}

void cEntity::Release() {
    cLevel* level = spBinding->level;
    if (level != nullptr) {
        const int32_t columns = level->GetColumns();
        if (mOccupied.IsSet()) {
            for (int32_t row = mOccupied.firstRow; row <= mOccupied.lastRow; ++row) {
                for (int32_t column = mOccupied.firstColumn; column <= mOccupied.lastColumn; ++column) {
                    RemoveFromCell(level->GetCellList(row * columns + column), this, mSelf.serial);
                }
            }
        } else if (mCell >= 0) {
            // Uses the serial in mSelf, which Release leaves set; Remove ignores a serial the
            // entity no longer carries.
            RemoveFromCell(level->GetCellList(mCell), this, mSelf.serial);
        }
    }
    mOccupied = cCellRect();
    mWorld = PMatrix4::identity();
    mCell = -1;
}

void cEntity::ResetPooled() {
    ResetTransform();
    mOccupied = cCellRect();
    mpShapes = nullptr;
}

bool cEntity::Init(const void* pool, uint16_t serial, uint16_t index, const PVector3& position) {
    // The handle must exist before SetPosition below, which puts it in a cell list.
    mSelf = cPoolHandle<cEntity>(this, serial, index);
    mpOwner = pool;
    mMotion = PVector3(0.0f);
    mKindFlags = 0;
    mScale = 1.0f;
    // With no cell and no shapes recorded, SetPosition takes the single-cell path and has no old
    // cell to leave.
    mCell = -1;
    mpShapes = nullptr;
    mOccupied = cCellRect();
    SetPosition(position);
    return true;
}

void cEntity::SetNodeEnabled(bool enabled) {
    cDecalsRole* decals = spBinding->decals;
    if (mpShadowDecal != nullptr && decals != nullptr) {
        decals->SetDecalNodeEnabled(mpShadowDecal, enabled);
    }
}

void cEntity::SyncAttachedNode() {
    cDecalsRole* decals = spBinding->decals;
    // An entity whose own handle has gone stale no longer moves its decal.
    if (!mSelf.IsValid() || mpShadowDecal == nullptr || decals == nullptr) {
        return;
    }
    decals->PlaceDecal(mpShadowDecal, GetAimPoint(), 1.0f);
}

void cEntity::FindVisibleGridPoint() {
    const cLevel* level = spBinding->level;
    if (level == nullptr) {
        return;
    }
    const int32_t cell = level->WorldToCell(GetPosition());
    if (cell == -1) {
        return;
    }
    const int32_t count = level->GetPrimaryPointCount();
    const cGridCell* record = level->GetCell(cell);
    if (record == nullptr || record->walkable == 0) {
        // Standing where no line starts: keep the point found last, when it is one.
        if (mVisibleGridPoint < -1 || mVisibleGridPoint >= count) {
            mVisibleGridPoint = -1;
        }
        return;
    }
    // Cells are numbered row by row: with 10 columns, cell 37 is column 7, row 3.
    const int32_t column = cell % level->GetColumns();
    const int32_t row = cell / level->GetColumns();
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t i = 0; i < count; ++i) {
        const cGridPoint* point = level->GetPrimaryPoint(i);
        // Widened before subtracting, so neither the difference nor its square overflows 32 bits.
        // From column 7, row 3 to column 4, row 7 the squared distance is 9 + 16 = 25.
        const int64_t dColumn = (int64_t)point->column - column;
        const int64_t dRow = (int64_t)point->row - row;
        const int64_t distance = dColumn * dColumn + dRow * dRow;
        // The distance is compared first, so the line is traced only for points that would win. On
        // a tie the lower index stays.
        if ((best == -1 || distance < bestDistance) &&
            cNavGrid::IsLineClear(level->GetGrid(), column, row, point->column, point->row)) {
            best = i;
            bestDistance = distance;
        }
    }
    mVisibleGridPoint = best;
}

// Picks the closest secondary point by distance alone, with no line test. The result is -1 when
// the level has none; off the grid the earlier answer stays.
void cEntity::FindNearestGridPoint() {
    const cLevel* level = spBinding->level;
    if (level == nullptr) {
        return;
    }
    const int32_t cell = level->WorldToCell(GetPosition());
    if (cell == -1) {
        return;
    }
    const int32_t column = cell % level->GetColumns();
    const int32_t row = cell / level->GetColumns();
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t i = 0; i < level->GetSecondaryPointCount(); ++i) {
        const cGridPoint* point = level->GetSecondaryPoint(i);
        const int64_t dColumn = (int64_t)point->column - column;
        const int64_t dRow = (int64_t)point->row - row;
        const int64_t distance = dColumn * dColumn + dRow * dRow;
        if (best == -1 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    mNearestGridPoint = best;
}

// Copies x, y and z of all four columns and leaves each w as it was.
void cEntity::SetMatrix(const PMatrix4& matrix) {
    for (int i = 0; i < 4; ++i) {
        mWorld.col[i].x = matrix.col[i].x;
        mWorld.col[i].y = matrix.col[i].y;
        mWorld.col[i].z = matrix.col[i].z;
    }
    // Setting the position it already has relists the entity, and shapes are then transformed by
    // the complete new matrix.
    SetPosition(GetPosition());
}

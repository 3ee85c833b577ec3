#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/entity/cEntity.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cCollisionShapeSet.h"
#include "game/core/level/cLevel.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using VRDX::PMatrix4;
using VRDX::PVector3;
using VRDX::PVector4;
using VRDX::Tools::GridWriter;

namespace {

// The centre of the cell at (column, row) of the test grid (origin 0).
PVector3 At(int32_t column, int32_t row) {
    return PVector3(2.0f * (float)column + 1.0f, 0.0f, 2.0f * (float)row + 1.0f);
}

// An 8 x 4 grid: a wall at (4, 1) and (4, 2), a block at (6, 3); primary points (3, 1), (7, 1), (5, 3);
// secondary points (0, 3), (7, 0) and (0, 3) again.
std::string TestGrid() {
    GridWriter grid(8, 4);
    grid.cell(4, 1).walkable = false;
    grid.cell(4, 2).walkable = false;
    grid.cell(6, 3).walkable = false;
    grid.addPoint(0, 3, 1);
    grid.addPoint(0, 7, 1);
    grid.addPoint(0, 5, 3);
    grid.addPoint(1, 0, 3);
    grid.addPoint(1, 7, 0);
    grid.addPoint(1, 0, 3);
    return grid.bytes();
}

// Entities on the test grid, with their binding's level and seams bound to it and to recording doubles.
class cEntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.files.files["grid"] = TestGrid();
        ASSERT_TRUE(test.LoadAll("grid"));
        binding.level = &test.level;
        binding.zombies = &roles.zombies;
        binding.decals = &roles.decals;
        binding.fires = &roles.fires;
        binding.gameOverShown = &gameOverShown;
        cEntity::Bind(&binding);
        for (int i = 0; i < COUNT; ++i) {
            log.Label(&entities[i], join("entity", i));
        }
    }
    void TearDown() override { cEntity::Bind(nullptr); }

    // Entity i, initialised afresh at the position with a new serial, of the given kind.
    cEntity& Make(int i, const PVector3& position, uint32_t kind = 0) {
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        EXPECT_TRUE(entities[i].Init(entities, serial, (uint16_t)i, position));
        entities[i].SetKindFlags(kind);
        return entities[i];
    }
    cCellList& List(int32_t cell) { return *test.level.GetCellList(cell); }
    // The cells whose lists hold a live entry of the entity, in cell order.
    std::vector<int32_t> CellsOf(const cEntity& entity) {
        std::vector<int32_t> cells;
        for (int32_t cell = 0; cell < test.level.GetCellCount(); ++cell) {
            for (int32_t i = 0; i < List(cell).count; ++i) {
                if (List(cell).IsLive(i) && List(cell).entries[i].Get() == &entity) {
                    cells.push_back(cell);
                }
            }
        }
        return cells;
    }

    static const int COUNT = 8;
    cCallLog log;
    cRecordingRoles roles{log};
    cTestLevel test;
    uint8_t gameOverShown = 0;
    cEntityBinding binding;
    cEntity entities[COUNT];
};

TEST_F(cEntityTest, APointEntityIsListedInTheCellUnderIt) {
    cEntity& entity = Make(0, PVector3(11.0f, 0.0f, 1.0f));    // cell 5
    EXPECT_EQ(entity.GetCell(), 5);
    ASSERT_EQ(List(5).count, 1);
    EXPECT_EQ(List(5).entries[0], entity.GetHandle());
    EXPECT_EQ(entity.GetHandle().index, 0);
    EXPECT_EQ(entity.GetOwner(), entities);
    EXPECT_EQ(entity.GetScale(), 1.0f);

    // A move inside the cell changes no list.
    entity.SetPosition(PVector3(11.9f, 0.5f, 1.9f));
    EXPECT_EQ(List(5).count, 1);
    EXPECT_EQ(CellsOf(entity), std::vector<int32_t>{5});

    // From cell 5 to cell 6: listed in 6, gone from 5.
    entity.SetPosition(PVector3(13.0f, 0.0f, 1.0f));
    EXPECT_EQ(entity.GetCell(), 6);
    EXPECT_EQ(List(5).count, 0);
    EXPECT_EQ(List(6).count, 1);
    EXPECT_EQ(CellsOf(entity), std::vector<int32_t>{6});

    // Outside the grid only the position changes: still listed in 6.
    entity.SetPosition(PVector3(-5.0f, 0.0f, 1.0f));
    EXPECT_EQ(entity.GetCell(), 6);
    EXPECT_EQ(CellsOf(entity), std::vector<int32_t>{6});
    EXPECT_EQ(entity.GetPosition().x, -5.0f);

    // The matrix form: axes copied with their fourth floats kept, then the position's cell.
    PMatrix4 matrix = PMatrix4::identity();
    matrix.col[0] = PVector4(0.0f, 0.0f, -1.0f, 7.0f);
    matrix.col[3] = PVector4(3.0f, 2.0f, 5.0f, 9.0f);
    entity.SetMatrix(matrix);
    EXPECT_EQ(entity.GetWorldMatrix().col[0].z, -1.0f);
    EXPECT_EQ(entity.GetWorldMatrix().col[0].w, 0.0f);
    EXPECT_EQ(entity.GetWorldMatrix().col[3].w, 1.0f);
    EXPECT_EQ(entity.GetCell(), 2 * 8 + 1);
    EXPECT_EQ(CellsOf(entity), std::vector<int32_t>{17});
}

TEST_F(cEntityTest, AShapedEntityIsListedInEveryCellItsShapesCover) {
    cCollisionShapeSet shapes;
    ASSERT_TRUE(shapes.AddShape(cCollisionShapeSet::AABB, -1.5f, 1.5f, -2.5f, 2.5f, 0.5f));
    cEntity& entity = Make(0, PVector3(-10.0f, 0.0f, -10.0f));   // outside: not listed as a point
    entity.SetShapes(&shapes);
    // x 0.5 to 3.5 and z 0.5 to 5.5: columns 0 and 1, rows 0 to 2.
    entity.SetPosition(PVector3(2.0f, 0.0f, 3.0f));
    EXPECT_EQ(CellsOf(entity), (std::vector<int32_t>{0, 1, 8, 9, 16, 17}));
    EXPECT_EQ(entity.GetOccupiedCells(), (cCellRect{0, 1, 0, 2}));
    EXPECT_EQ(shapes.world[0].values[0], 0.5f);         // the shapes follow the world matrix

    // Every SetPosition lists it again, even inside the same cells: once in each.
    entity.SetPosition(PVector3(2.1f, 0.0f, 3.0f));
    EXPECT_EQ(CellsOf(entity), (std::vector<int32_t>{0, 1, 8, 9, 16, 17}));
    entity.SetPosition(PVector3(6.0f, 0.0f, 5.0f));     // x 4.5 to 7.5, z 2.5 to 7.5
    EXPECT_EQ(CellsOf(entity), (std::vector<int32_t>{10, 11, 18, 19, 26, 27}));
    EXPECT_EQ(List(0).count, 0);
    // Across the far edge only the cells inside the grid.
    entity.SetPosition(PVector3(14.0f, 0.0f, 7.0f));    // x 12.5 to 15.5, z 4.5 to 9.5
    EXPECT_EQ(CellsOf(entity), (std::vector<int32_t>{22, 23, 30, 31}));
}

// Release takes an entity out of the level and keeps its identity: a point entity and a shaped one leave every
// list they were in, and placed again in the same cell they are listed afresh.
TEST_F(cEntityTest, ReleaseLeavesTheCellListsAndKeepsTheHandle) {
    cCollisionShapeSet shapes;
    ASSERT_TRUE(shapes.AddShape(cCollisionShapeSet::AABB, -1.5f, 1.5f, -0.5f, 0.5f, 0.5f));
    cEntity& point = Make(0, At(2, 1), cEntity::KIND_PLAYER);
    cEntity& shaped = Make(1, PVector3(-10.0f, 0.0f, -10.0f));
    shaped.SetShapes(&shapes);
    shaped.SetPosition(At(5, 2));                       // x 9.5 to 12.5: columns 4 to 6 of row 2
    cEntity& neighbour = Make(2, At(2, 1));
    ASSERT_EQ(CellsOf(shaped), (std::vector<int32_t>{20, 21, 22}));
    const cPoolHandle<cEntity> handle = point.GetHandle();

    point.Release();
    shaped.Release();
    for (cEntity* released : {&point, &shaped}) {
        EXPECT_EQ(released->GetCell(), -1);
        EXPECT_TRUE(CellsOf(*released).empty());
        const PMatrix4 identity = PMatrix4::identity();
        for (int c = 0; c < 4; ++c) {
            const PVector4& column = released->GetWorldMatrix().col[c];
            EXPECT_EQ(column.x, identity.col[c].x) << "column " << c;
            EXPECT_EQ(column.y, identity.col[c].y) << "column " << c;
            EXPECT_EQ(column.z, identity.col[c].z) << "column " << c;
            EXPECT_EQ(column.w, identity.col[c].w) << "column " << c;
        }
        EXPECT_FALSE(released->GetOccupiedCells().IsSet());
    }
    EXPECT_EQ(point.GetHandle(), handle);
    EXPECT_TRUE(point.GetHandle().IsValid());
    EXPECT_EQ(point.GetKindFlags(), cEntity::KIND_PLAYER);
    EXPECT_EQ(shaped.GetShapes(), &shapes);
    EXPECT_EQ(CellsOf(neighbour), std::vector<int32_t>{10});   // the other entity of the cell stays

    // Placed again where it was: listed there once more.
    point.SetPosition(At(2, 1));
    EXPECT_EQ(CellsOf(point), std::vector<int32_t>{10});
    shaped.SetPosition(At(5, 2));
    EXPECT_EQ(CellsOf(shaped), (std::vector<int32_t>{20, 21, 22}));

    // Without a level only the entity's own fields change.
    cEntity::Bind(nullptr);
    point.Release();
    EXPECT_EQ(point.GetCell(), -1);
    cEntity::Bind(&binding);
    EXPECT_EQ(CellsOf(point), std::vector<int32_t>{10});
}

TEST_F(cEntityTest, RemovalStopsAtTheFirstStaleEntry) {
    cEntity& stale = Make(0, At(2, 0));
    cEntity& entity = Make(1, At(2, 0));
    stale.ResetPooled();                                // released: serial 0, its entry stale
    ASSERT_EQ(List(2).count, 2);
    List(2).Remove(&entity, entity.GetSerial());
    ASSERT_EQ(List(2).count, 1);
    EXPECT_EQ(List(2).entries[0], entity.GetHandle());  // the stale entry went, the entity stays
    EXPECT_EQ(List(2).entries[1], cPoolHandle<cEntity>());
    List(2).Remove(&entity, entity.GetSerial());
    EXPECT_EQ(List(2).count, 0);
    // Nothing happens for a null entity or a serial the entity no longer carries.
    Make(2, At(2, 0));
    List(2).Remove(nullptr, 0);
    List(2).Remove(&entities[2], (uint16_t)(entities[2].GetSerial() + 1));
    EXPECT_EQ(List(2).count, 1);
}

// The walk over a list's live entries: stale entries are passed over, a visit that answers false ends it, and a
// visit may take its own entity out of the list (the last entry moves into its place and is passed over).
TEST_F(cEntityTest, ForEachLiveWalksTheLiveEntriesInListOrder) {
    for (int i = 0; i < 4; ++i) {
        Make(i, At(2, 0));
    }
    entities[1].ResetPooled();                          // entry 1 stale
    const cCellList& list = List(2);
    ASSERT_EQ(list.count, 4);
    using cSeen = std::vector<const cEntity*>;
    cSeen seen;
    EXPECT_TRUE(list.ForEachLive([&](cEntity* entity) {
        seen.push_back(entity);
        return true;
    }));
    EXPECT_EQ(seen, (cSeen{&entities[0], &entities[2], &entities[3]}));

    seen.clear();
    EXPECT_FALSE(list.ForEachLive([&](cEntity* entity) {
        seen.push_back(entity);
        return entity != &entities[2];
    }));
    EXPECT_EQ(seen, (cSeen{&entities[0], &entities[2]}));

    seen.clear();
    EXPECT_TRUE(list.ForEachLive([&](cEntity* entity) {
        seen.push_back(entity);
        if (entity == &entities[0]) {
            entity->Release();
        }
        return true;
    }));
    EXPECT_EQ(seen, (cSeen{&entities[0], &entities[2]}));
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(CellsOf(entities[3]), std::vector<int32_t>{2});
}

TEST_F(cEntityTest, AFullCellListRefusesAndCounts) {
    cEntity& entity = Make(0, At(0, 3));
    for (int i = 1; i < cCellList::CAPACITY; ++i) {
        ASSERT_TRUE(cEntity::AddToCell(test.level, 24, entity.GetHandle()));
    }
    EXPECT_EQ(test.level.GetRefusedAdds(), 0);
    EXPECT_FALSE(cEntity::AddToCell(test.level, 24, entity.GetHandle()));
    EXPECT_FALSE(cEntity::AddToCell(test.level, -1, entity.GetHandle()));
    EXPECT_FALSE(cEntity::AddToCell(test.level, 32, entity.GetHandle()));
    EXPECT_EQ(test.level.GetRefusedAdds(), 3);
    EXPECT_EQ(List(24).count, cCellList::CAPACITY);
    // A point entity that moves into the full cell is not listed there, and leaves its old cell all the same.
    cEntity& mover = Make(1, At(1, 3));
    mover.SetPosition(At(0, 3));
    EXPECT_EQ(mover.GetCell(), 24);
    EXPECT_TRUE(CellsOf(mover).empty());
    EXPECT_EQ(test.level.GetRefusedAdds(), 4);
}

TEST_F(cEntityTest, AlertZombiesReachesTheZombiesOfTheNineCells) {
    cEntity& alerter = Make(0, At(3, 1));
    cEntity& diagonal = Make(1, At(4, 2), cEntity::KIND_ZOMBIE);
    cEntity& released = Make(2, At(2, 1), cEntity::KIND_ZOMBIE);
    Make(3, At(3, 0), cEntity::KIND_PROP);
    Make(4, At(6, 1), cEntity::KIND_ZOMBIE);           // two cells away
    roles.zombies.MakeZombie(1, &diagonal);
    roles.zombies.MakeZombie(2, &released);
    roles.zombies.MakeZombie(4, &entities[4]);
    released.ResetPooled();                             // its stale entry stays in cell (2, 1)
    log.Label(&alerter, "alerter");

    alerter.AlertZombies();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"SendBrainMessage zombie1 5 0"}));
    EXPECT_EQ(roles.zombies.zombies[1].target, alerter.GetHandle());

    // Nothing while the game-over display runs.
    log.Clear();
    gameOverShown = 1;
    alerter.AlertZombies();
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(cEntityTest, FindVisibleGridPoint) {
    struct Case {
        const char* name;
        PVector3 position;
        int32_t before;
        int32_t found;
    };
    const Case cases[] = {
        // (3, 1) lies behind the wall; (7, 1) and (5, 3) are as near as it and clear: the first of them.
        {"behind the wall, a tie", At(5, 1), -1, 1},
        {"the nearest", At(0, 0), -1, 0},
        {"on its own point", At(5, 3), -1, 2},
        {"a blocked cell keeps a valid point", At(6, 3), 2, 2},
        {"a blocked cell keeps none", At(6, 3), -1, -1},
        {"a blocked cell drops a point out of the table", At(6, 3), 3, -1},
        {"outside the grid nothing changes", PVector3(-3.0f, 0.0f, 1.0f), 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cEntity& entity = Make(0, c.position);
        entity.SetVisibleGridPoint(c.before);
        entity.FindVisibleGridPoint();
        EXPECT_EQ(entity.GetVisibleGridPoint(), c.found);
    }
}

TEST_F(cEntityTest, FindNearestGridPoint) {
    cEntity& entity = Make(0, At(1, 2));
    entity.FindNearestGridPoint();
    EXPECT_EQ(entity.GetNearestGridPoint(), 0);         // (0, 3), before its twin at index 2
    entity.SetPosition(At(6, 1));
    entity.FindNearestGridPoint();
    EXPECT_EQ(entity.GetNearestGridPoint(), 1);

    // A grid whose second table is empty: -1.
    test.Unload();
    test.files.files["bare"] = GridWriter(8, 4).bytes();
    ASSERT_TRUE(test.LoadAll("bare"));
    cEntity& bare = Make(1, At(1, 2));
    bare.FindNearestGridPoint();
    EXPECT_EQ(bare.GetNearestGridPoint(), -1);
    bare.FindVisibleGridPoint();
    EXPECT_EQ(bare.GetVisibleGridPoint(), -1);
}

TEST_F(cEntityTest, TheShadowDecalFollowsTheEntity) {
    cEntity& entity = Make(0, PVector3(3.0f, 1.0f, 5.0f));
    entity.SyncAttachedNode();                          // no decal: nothing
    entity.SetNodeEnabled(true);
    EXPECT_TRUE(log.calls.empty());

    entity.SetShadowDecal(roles.decals.AddShadowDecal(entity.GetPosition()));
    log.Clear();
    entity.SyncAttachedNode();
    entity.SetNodeEnabled(false);
    entity.SetPosition(PVector3(4.0f, 1.0f, 6.0f));
    entity.SyncAttachedNode();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"PlaceDecal decal (3,1,5) 1", "SetDecalNodeEnabled decal 0",
                                                   "PlaceDecal decal (4,1,6) 1"}));

    // Without a valid self handle the decal stays where it is.
    log.Clear();
    cDecal* decal = entity.GetShadowDecal();
    entity.ResetTransform();
    EXPECT_FALSE(entity.GetHandle().IsValid());
    EXPECT_EQ(entity.GetShadowDecal(), nullptr);
    entity.SetShadowDecal(decal);
    entity.SyncAttachedNode();
    EXPECT_TRUE(log.calls.empty());
}

// Unbound (or bound to nothing) an entity keeps its own fields and reaches no level and no seam.
TEST_F(cEntityTest, WithoutABindingAnEntityIsListedNowhereAndCallsNoSeam) {
    cEntity::Bind(nullptr);
    EXPECT_EQ(cEntity::GetBinding().level, nullptr);
    cEntity& entity = Make(0, At(3, 1), cEntity::KIND_ZOMBIE);
    cEntity& neighbour = Make(1, At(3, 2), cEntity::KIND_ZOMBIE);
    roles.zombies.MakeZombie(1, &neighbour);
    entity.SetShadowDecal(roles.decals.AddShadowDecal(entity.GetPosition()));
    log.Clear();

    entity.SetPosition(At(5, 1));
    entity.AlertZombies();
    entity.SyncAttachedNode();
    entity.SetNodeEnabled(false);
    entity.FindVisibleGridPoint();
    entity.FindNearestGridPoint();
    EXPECT_EQ(entity.GetCell(), -1);
    EXPECT_EQ(entity.GetPosition().x, 11.0f);           // the matrix still takes the position
    EXPECT_EQ(entity.GetPosition().z, 3.0f);
    EXPECT_EQ(entity.GetVisibleGridPoint(), -1);
    EXPECT_EQ(entity.GetNearestGridPoint(), -1);
    EXPECT_TRUE(log.calls.empty());
    for (int32_t cell = 0; cell < test.level.GetCellCount(); ++cell) {
        EXPECT_EQ(List(cell).count, 0) << cell;
    }
}

TEST_F(cEntityTest, ResetsClearTheHandleAndTheMembershipFields) {
    cCollisionShapeSet shapes;
    cEntity& entity = Make(0, At(1, 1), cEntity::KIND_ZOMBIE);
    entity.SetShapes(&shapes);
    entity.SetMotion(PVector3(1.0f, 2.0f, 3.0f));
    const cPoolHandle<cEntity> handle = entity.GetHandle();
    EXPECT_TRUE(handle.IsValid());
    entity.ResetTransform();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(entity.GetSerial(), 0);
    EXPECT_EQ(entity.GetCell(), -1);
    EXPECT_EQ(entity.GetKindFlags(), 0u);
    EXPECT_EQ(entity.GetScale(), 0.0f);
    EXPECT_TRUE(entity.GetMotion().isZero());
    EXPECT_EQ(entity.GetShapes(), &shapes);             // ResetTransform keeps the shapes
    entity.ResetPooled();
    EXPECT_EQ(entity.GetShapes(), nullptr);
    EXPECT_FALSE(entity.GetOccupiedCells().IsSet());
    EXPECT_EQ(entity.GetPosition().x, 0.0f);
    // The base's virtual defaults.
    EXPECT_EQ(entity.GetTypeValue(), 0);
    EXPECT_FALSE(entity.OnHit(1.0f, nullptr, 0, false, false, 0, 0));
    EXPECT_FALSE(entity.Overlaps(&entities[1]));
    EXPECT_FALSE(entity.OnContact(handle, handle));
}

} // namespace

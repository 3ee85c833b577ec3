/*
 * Checks the game core's roles in two forms and the ring of prop handles. The null set is asked
 * for its empty answers, while the recording set is called with known arguments and compared with
 * the lines in the one log its members share, or with the public fields where they keep what was
 * written. Each test builds its own objects, so nothing carries over from one test to the next.
 * Within a test the order of calls counts, since log lines, prop slots and moved positions build
 * up from call to call.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector2.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/services/cAttachedEffects.h"
#include "game/core/services/cPropHandleRing.h"
#include "game/core/services/null/cNullRoles.h"
#include "testing/game/cRecordingRoles.h"

namespace {

// Vectors are compared as text, so a failed check prints all three coordinates at once.
// std::to_string writes six decimals: (3, 1, -2) becomes "3.000000,1.000000,-2.000000", and
// differences smaller than that do not show.
std::string Text(const VRDX::PVector3& v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

// Every pointer of a record of pointers (the roles before the systems, the systems), in member order.
template <typename Record>
std::vector<const void*> Pointers(const Record& record, size_t size) {
    // The bytes are copied out as an array of pointers, so each member in the range read must be a
    // plain pointer. The size is passed apart from the type so that a caller can stop before a
    // member that follows.
    static_assert(sizeof(Record) % sizeof(void*) == 0, "a record of pointers only");
    std::vector<const void*> pointers(size / sizeof(void*));
    std::memcpy(pointers.data(), &record, size);
    return pointers;
}

// Compares each pointer with those before it, so every pair is met once: 18 pointers make 153
// comparisons. The checks are EXPECT, not ASSERT, so a single run names every member left null or
// bound twice.
void ExpectEachBoundApart(const std::vector<const void*>& pointers) {
    for (size_t i = 0; i < pointers.size(); ++i) {
        EXPECT_NE(pointers[i], nullptr) << "member " << i;
        for (size_t j = 0; j < i; ++j) {
            EXPECT_NE(pointers[i], pointers[j]) << "members " << j << " and " << i;
        }
    }
}

// The null and recording sets bind every role, each to an object of its own; the recording set binds every
// world system too (the null set none: the world then walks nothing).
TEST(cRolesTest, NullAndRecordingSetsBindEveryRole) {
    cNullRoles nulls;
    cCallLog log;
    cRecordingRoles recording(log);
    // The braced list holds copies of the two role records. The objects they point to belong to
    // nulls and recording, which live until the test ends, so the pointers stay good.
    for (const cRoles& roles : {nulls.Roles(), recording.Roles()}) {
        // Stops at the offset of the systems member, because the null set leaves the systems null
        // and they would fail the check for null pointers.
        const std::vector<const void*> pointers = Pointers(roles, offsetof(cRoles, systems));
        // The count is written out so that a role added to the record makes this test fail until
        // the number, and with it the binding in both sets, has been looked at.
        EXPECT_EQ(pointers.size(), 18u);
        ExpectEachBoundApart(pointers);
    }
    const std::vector<const void*> systems = Pointers(recording.Roles().systems, sizeof(cWorldSystems));
    EXPECT_EQ(systems.size(), 13u);
    ExpectEachBoundApart(systems);
    // The whole list is compared with 13 nulls, so one system bound in the null set by accident is
    // enough to fail.
    EXPECT_EQ(Pointers(nulls.Roles().systems, sizeof(cWorldSystems)), std::vector<const void*>(13, nullptr));
    EXPECT_TRUE(log.calls.empty());             // binding calls nothing
}

// The null roles are what the program runs with before the subsystems land: every polled step is done,
// every question answered empty, and nothing they hand out can be dereferenced by mistake.
TEST(cNullRolesTest, StepsAreDoneAndAnswersEmpty) {
    cNullRoles nulls;
    const VRDX::PVector3 origin(0.0f);

    EXPECT_EQ(nulls.roster.GetPlayer(0), nullptr);
    EXPECT_EQ(nulls.roster.GetPlayer(1), nullptr);
    EXPECT_EQ(nulls.zombies.AsZombie(nullptr), nullptr);
    EXPECT_TRUE(nulls.weather.StartRain(nullptr));
    EXPECT_EQ(nulls.props.SpawnProp(4, origin, origin, 0).record, nullptr);
    EXPECT_EQ(nulls.weapons.GetWeaponsState(), nullptr);
    EXPECT_EQ(nulls.fires.GetCellFire(3), nullptr);
    EXPECT_EQ(nulls.decals.AddShadowDecal(origin), nullptr);
    EXPECT_EQ(nulls.effects.CreateEffect(0, VRDX::PMatrix4(), 1.0f), nullptr);
    EXPECT_EQ(nulls.effects.Start(nullptr, 0, origin, 0, nullptr, origin, false, 0.0f), -1);
    EXPECT_TRUE(nulls.textStyles.DefineTextStyles());
    EXPECT_TRUE(nulls.imageSets.LoadFrontEndImagesTask());
    EXPECT_FALSE(nulls.hud.IsLayoutEditorEditing());
    // Starts away from zero, so that reading (0, 0) afterwards proves that the call wrote the
    // point rather than left it alone.
    VRDX::PVector2 point(5.0f, 5.0f);
    nulls.hud.WorldToScreen(point, 1.0f, 2.0f, 3.0f, 1);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);

    // The operations of players, zombies and the world's objects answer empty too.
    EXPECT_EQ(nulls.roster.GetPlayerState(nullptr), nullptr);
    EXPECT_EQ(nulls.zombies.GetZombieState(nullptr), nullptr);
    EXPECT_FALSE(nulls.zombies.IsSweptThrough(nullptr));
    EXPECT_EQ(nulls.props.SpawnPropMoving(2, origin, 0, origin).record, nullptr);
    EXPECT_EQ(nulls.props.AsProp(nullptr), nullptr);
    EXPECT_EQ(nulls.props.GetPropsState(), nullptr);
    EXPECT_EQ(nulls.pickups.SpawnPickup(origin, 5, origin).record, nullptr);
    EXPECT_FALSE(nulls.fires.IgniteCharacter(cPoolHandle<cEntity>(), 0));
    EXPECT_EQ(nulls.fires.GetLiveFire(cPoolHandle<cFire>()), nullptr);
    EXPECT_FALSE(nulls.weather.IsRaining());
    EXPECT_EQ(nulls.decals.AddPlayerRing(0, origin), nullptr);
    // The count begins at 7 for the same reason: the 0 read below can only come from GetRing,
    // which has to set it even when it returns no ring.
    int32_t count = 7;
    EXPECT_EQ(nulls.decals.GetRing(0, count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(nulls.decals.IsInZombiePen(origin));
    EXPECT_EQ(nulls.effects.SpawnOriented(0, origin, origin, 1.0f, 1.0f, 1.0f), false);
    EXPECT_EQ(nulls.postEffects.GetControls().colourScale.y, 1.0f);   // the reset chain's: no change
    EXPECT_EQ(nulls.imageSets.GetPlayerTexture("Main_Char_rampage.dds"), nullptr);
    cPropHandleRing ring;
    // The ring's own address serves as a non-null record pointer. No cProp lives there, so the
    // handle may be stored and counted but never followed.
    ring.Push(cPoolHandle<cProp>((cProp*)&ring, 1, 0));
    nulls.props.DetonateOldest(ring);
    EXPECT_EQ(ring.Count(), 1);                                 // nothing to set off: the ring keeps it

    // Nothing blocks a mover: every move goes the whole way and reports no hit.
    const VRDX::PVector3 target(3.0f, 1.0f, -2.0f);
    cNullCollision& collision = nulls.collision;
    // The five moves differ in their parameters, so each is wrapped to take only the position,
    // which it both reads as the start and overwrites with the place reached.
    const std::function<bool(VRDX::PVector3&)> moves[] = {
        [&](VRDX::PVector3& at) { return collision.SlideMove(at, target, 1.0f); },
        [&](VRDX::PVector3& at) { return collision.SweepMovePlayer(at, target); },
        [&](VRDX::PVector3& at) { return collision.SweepMoveZombie(nullptr, at, target); },
        [&](VRDX::PVector3& at) { return collision.SegmentHitsShapes(at, target, 0.5f); },
        [&](VRDX::PVector3& at) { return collision.SweepMoveGib(at, target, 0.5f); },
    };
    for (const auto& move : moves) {
        // A fresh start for every move: if the position were shared, the first move would bring it
        // to the target and the other four would pass without moving anything.
        VRDX::PVector3 at(0.0f);
        EXPECT_FALSE(move(at));
        EXPECT_EQ(Text(at), Text(target));
    }
    EXPECT_EQ(collision.FindKickable(origin, 2.0f).record, nullptr);
}

// The recording forms log every call, in order, across the roles of the four subsystems.
TEST(cRecordingRolesTest, OneLogKeepsTheOrderAcrossRoles) {
    // The log is declared before the roles that write to it, so it is also destroyed after them.
    cCallLog log;
    cRecordingRoles roles(log);

    cRecordingSystems& systems = roles.systems;
    // The calls jump between subsystems, and between a system, its pool and its spawn manager. A
    // separate log for each could not show the order in which they were made.
    systems.zombies.GetSystemPool()->PreUpdate(0.5f);
    systems.zombies.UpdateSystem(0.5f);
    systems.zombies.GetSpawnManager()->UpdateSpawnQueue(0.5f);
    systems.players.UpdateSystem(0.5f);
    systems.props.GetSpawnManager()->UpdateSpawnQueue(0.5f);
    systems.props.GetSystemPool()->Update(0.5f);
    roles.weather.UpdateRain(nullptr, 0.5f);
    systems.fires.ReleaseSystem();
    systems.gibs.ResetSystem();
    cTextStyleState style;
    style.size = 40.0f;
    // The log line holds only the style's index, so the size is checked further down in the copy
    // that the recording form keeps under that index.
    roles.textStyles.DefineTextStyle(2, style);
    EXPECT_EQ(log.calls, (std::vector<std::string>{
                             "ZombiePool PreUpdate 0.5",
                             "Zombie Update 0.5",
                             "ZombieManager UpdateSpawnQueue 0.5",
                             "Player Update 0.5",
                             "PropManager UpdateSpawnQueue 0.5",
                             "PropPool Update 0.5",
                             "UpdateRain null 0.5",
                             "Fire Release",
                             "Gib Reset",
                             "DefineTextStyle 2",
                         }));
    EXPECT_EQ(roles.textStyles.styles[2].size, 40.0f);
    // The systems without a pool or a spawn queue say so; the players sit a menu level out.
    EXPECT_EQ(systems.playerLights.GetSystemPool(), nullptr);
    EXPECT_EQ(systems.fires.GetSpawnManager(), nullptr);
    EXPECT_FALSE(systems.players.UpdatesInMenuLevel());
    EXPECT_TRUE(systems.zombies.UpdatesInMenuLevel());
}

// Follows one player, one polled step, one zombie and one prop through the recording set. Fields
// are written through the pointers that the game core would use and read back from the recording
// objects, to show that both are the same storage.
TEST(cRecordingRolesTest, RecordsKeepWhatTheGameCoreWrites) {
    cCallLog log;
    cRecordingRoles roles(log);
    cRecordingRoster& players = roles.roster;
    EXPECT_EQ(players.GetPlayer(0), nullptr);
    // GetPlayer answers null for a slot until its live flag is set, as the check on slot 0 above
    // shows.
    players.players[1].live = true;
    cPlayer* player = players.GetPlayer(1);
    ASSERT_NE(player, nullptr);
    // The record's state is the recording player's own fields, written without a line in the log.
    cPlayerState* state = players.GetPlayerState(player);
    // ASSERT rather than EXPECT, since the lines below write through this pointer.
    ASSERT_EQ(state, &players.players[1]);
    state->frozen = true;
    state->lives = 3;
    // The position is set on the recording body and read through the state's entity, which shows
    // that the entity pointer leads to that same body.
    players.players[1].body.position = VRDX::PVector3(3.0f, 0.0f, 4.0f);
    EXPECT_EQ(Text(state->entity->GetPosition()), Text(VRDX::PVector3(3.0f, 0.0f, 4.0f)));
    roles.weapons.SetDynamiteKind(state->inventory, 0);
    roles.weapons.SetDynamiteCount(state->inventory, 4);
    // Die is only recorded here: frozen and lives keep the values set above, so a test that needs
    // a death to change them must write the change itself.
    players.Die(state->character, 0);
    EXPECT_TRUE(players.players[1].frozen);
    EXPECT_EQ(players.players[1].lives, 3);
    EXPECT_EQ(roles.weapons.inventories[1].dynamiteSticks, 4);
    // Three lines and no more: the writes through the state and the reads of the player left
    // nothing in the log.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"SetDynamiteKind inventory1 0", "SetDynamiteCount inventory1 4",
                                                   "Die character1 0"}));

    // Polled steps answer "not yet" as often as asked.
    log.notYet["Player Load"] = 2;
    // An empty node is enough, as only its address is compared with lastScript.
    const cScriptNode root = {};
    EXPECT_FALSE(roles.systems.players.LoadSystemAssets(root));
    EXPECT_FALSE(roles.systems.players.LoadSystemAssets(root));
    EXPECT_TRUE(roles.systems.players.LoadSystemAssets(root));
    EXPECT_EQ(roles.systems.players.lastScript, &root);

    // A zombie met as an entity, and the alert the entity code sends it.
    int entity = 0;
    roles.zombies.MakeZombie(2, (cEntity*)&entity);
    EXPECT_EQ(roles.zombies.AsZombie((cEntity*)&log), nullptr);
    cZombie* zombie = roles.zombies.AsZombie((cEntity*)&entity);
    ASSERT_EQ(zombie, roles.zombies.GetZombie(2));
    // Drops the player lines gathered so far, so that the comparison below can ask for the message
    // alone.
    log.Clear();
    roles.zombies.SendBrainMessage(zombie, 5, 0);
    EXPECT_EQ(log.calls, std::vector<std::string>{"SendBrainMessage zombie2 5 0"});

    // Props spawned by the recording form are alive until destroyed or re-used.
    cPoolHandle<cProp> prop = roles.props.SpawnProp(4, VRDX::PVector3(1.0f, 2.0f, 3.0f), VRDX::PVector3(0.0f), 0);
    EXPECT_TRUE(roles.props.IsPropAlive(prop));
    roles.props.props[0].destroyed = true;
    EXPECT_FALSE(roles.props.IsPropAlive(prop));
    // Looks at the last line only, because the brain message is still in the log. That the spawn
    // is last also shows that the two IsPropAlive calls wrote nothing.
    EXPECT_EQ(log.calls.back(), "SpawnProp 4 (1,2,3) (0,0,0) 0");
}

// Every operation the players, zombies and world objects reach across the seams is one line of the log, with
// its arguments in order.
TEST(cRecordingRolesTest, TheSeamOperationsAreRecorded) {
    cCallLog log;
    cRecordingRoles roles(log);
    const VRDX::PVector3 a(1.0f, 2.0f, 3.0f);
    const VRDX::PVector3 b(0.0f, 0.5f, -1.0f);
    cAttachedEffects attached;
    // Gives the address a name, so that the lines below can be spelled out as fixed text instead
    // of a pointer value that differs between runs.
    log.Label(&attached, "attached");
    roles.zombies.MakeZombie(1, nullptr);
    cZombie* zombie = roles.zombies.GetZombie(1);
    cPoolHandle<cProp> prop = roles.props.SpawnProp(4, a, b, 0);
    log.Clear();
    cPlayer* player = nullptr;
    // A cell of -1 has no fire, so this is null, and the ReleaseFire row expects the word null in
    // its line.
    cFireState* fire = roles.fires.GetCellFire(-1);
    log.Clear();
    // Shared by the five moving rows, each of which leaves it at its target. SlideMove takes it
    // from (0,0,0) to a, SweepMovePlayer from a to b, SweepMoveZombie back to a, and so on.
    // Moving, adding or removing one of these rows changes the start that the next one must
    // expect.
    VRDX::PVector3 at(0.0f);
    int32_t count = 0;

    // A call and the log text it must leave. The lambdas capture by reference and run in the loop
    // below, so they see the variables as the earlier rows left them.
    struct Row {
        std::function<void()> call;
        const char* line;
    };
    const Row rows[] = {
        {[&] { roles.props.SpawnPropMoving(3, a, 1, b); }, "SpawnPropMoving 3 (1,2,3) 1 (0,0.5,-1)"},
        {[&] { roles.props.SetPropTransform(roles.props.GetPropState(prop), VRDX::PMatrix4()); },
         "SetPropTransform prop0 matrix"},
        {[&] { roles.props.KickProp(roles.props.GetPropState(prop)); }, "KickProp prop0"},
        {[&] { roles.props.SpawnDynamiteExplosion(a, 3, true, 1, false); }, "SpawnDynamiteExplosion (1,2,3) 3 1 1 0"},
        {[&] { roles.pickups.OnZombieKilled(a, true, b); }, "OnZombieKilled (1,2,3) 1 (0,0.5,-1)"},
        {[&] { roles.pickups.SpawnPickup(a, 5, b); }, "SpawnPickup (1,2,3) 5 (0,0.5,-1)"},
        {[&] { roles.pickups.Collect(roles.pickups.SpawnPickup(a, 0, b).record, player); },
         "SpawnPickup (1,2,3) 0 (0,0.5,-1)|Collect pickup null"},
        {[&] { roles.fires.IgniteCharacter(cPoolHandle<cEntity>(), 1); }, "IgniteCharacter null 1"},
        {[&] { roles.fires.IgniteCell(9); }, "IgniteCell 9"},
        {[&] { roles.fires.ReleaseFire(fire); }, "ReleaseFire null"},
        {[&] { roles.decals.AddBloodDecal(a, 0.0f, 0.0f, 1); }, "AddBloodDecal (1,2,3) 0 0 1"},
        {[&] { roles.decals.AddScorchMark(a, 30.0f, 2.0f); }, "AddScorchMark (1,2,3) 30 2"},
        {[&] { roles.decals.ReturnPlayerRing(roles.decals.AddPlayerRing(1, a)); },
         "AddPlayerRing 1 (1,2,3)|ReturnPlayerRing ring1"},
        {[&] { roles.decals.GetRing(4, count); }, "GetRing 4"},
        {[&] { roles.effects.UpdateAttached(&attached, 0.25f); }, "UpdateAttached attached 0.25"},
        {[&] { roles.effects.ReleaseSlot(&attached, 3); }, "ReleaseSlot attached 3"},
        {[&] { roles.effects.StopAllAttached(&attached); }, "StopAllAttached attached"},
        {[&] { roles.effects.SpawnOriented(21, a, b, 40.0f, 2.0f, 0.5f); },
         "SpawnOriented 21 (1,2,3) (0,0.5,-1) 40 2 0.5"},
        {[&] { roles.effects.AddTimedEffect(nullptr, a, 40.0f, 2.0f, 0.5f); }, "AddTimedEffect null (1,2,3) 40 2 0.5"},
        {[&] { roles.postEffects.PostEffectsBeginScene(); }, "PostEffectsBeginScene"},
        {[&] { roles.collision.SlideMove(at, a, 1.0f); }, "SlideMove (0,0,0) (1,2,3) 1"},
        {[&] { roles.collision.SweepMovePlayer(at, b); }, "SweepMovePlayer (1,2,3) (0,0.5,-1)"},
        {[&] { roles.collision.SweepMoveZombie(zombie, at, a); }, "SweepMoveZombie zombie1 (0,0.5,-1) (1,2,3)"},
        {[&] { roles.collision.SegmentHitsShapes(at, b, 0.5f); }, "SegmentHitsShapes (1,2,3) (0,0.5,-1) 0.5"},
        {[&] { roles.collision.SweepMoveGib(at, a, 0.5f); }, "SweepMoveGib (0,0.5,-1) (1,2,3) 0.5"},
        {[&] { roles.collision.FindKickable(a, 2.0f); }, "FindKickable (1,2,3) 2"},
        {[&] { roles.imageSets.GetPlayerTexture("Second_Char_Diffuse.dds"); },
         "GetPlayerTexture Second_Char_Diffuse.dds"},
    };
    for (const Row& row : rows) {
        log.Clear();
        row.call();
        std::string joined;
        for (const std::string& line : log.calls) {
            // Lines are joined with a bar, so a row that makes two recorded calls is still one
            // string, as in "AddPlayerRing 1 (1,2,3)|ReturnPlayerRing ring1". An unexpected extra
            // call lengthens the string and fails the row.
            joined += (joined.empty() ? "" : "|") + line;
        }
        EXPECT_EQ(joined, row.line);
    }
}

// The recording doubles keep what a test needs to see the effect: prop states, a zombie's reads, a stopped
// move.
TEST(cRecordingRolesTest, SeamRecordsKeepTheirFields) {
    cCallLog log;
    cRecordingRoles roles(log);
    // The first spawn takes slot 0. The type and the velocity passed here are read back from that
    // slot's state below.
    cPoolHandle<cProp> prop = roles.props.SpawnPropMoving(7, VRDX::PVector3(0.0f), 0, VRDX::PVector3(0.0f, 4.0f, 0.0f));
    cPropState* state = roles.props.GetPropState(prop);
    ASSERT_EQ(state, &roles.props.props[0].state);
    EXPECT_EQ(state->type, 7);
    EXPECT_EQ(state->velocity.y, 4.0f);
    EXPECT_EQ(roles.props.GetPropState(cPoolHandle<cProp>()), nullptr);
    int entity = 0;
    // Ties slot 0 to an entity after the spawn, so AsProp must lead to the same state that the
    // handle gave, not to a second record.
    roles.props.MakeProp(0, (cEntity*)&entity);
    EXPECT_EQ(roles.props.AsProp((cEntity*)&entity), state);
    EXPECT_EQ(state->entity, (cEntity*)&entity);

    roles.zombies.zombies[2].dead = true;
    roles.zombies.zombies[2].position = VRDX::PVector3(4.0f, 0.0f, 5.0f);
    EXPECT_TRUE(roles.zombies.GetZombieState(roles.zombies.GetZombie(2))->dead);
    EXPECT_FALSE(roles.zombies.GetZombieState(roles.zombies.GetZombie(3))->dead);
    EXPECT_EQ(roles.zombies.GetZombieState(nullptr), nullptr);
    EXPECT_EQ(roles.zombies.GetBodyPosition(roles.zombies.GetZombie(2)).z, 5.0f);

    VRDX::PVector3 at(1.0f, 0.0f, 1.0f);
    // With stop set, a move reports a hit and leaves the position where it was. With stop cleared,
    // the same call reports none and goes the whole way to (9, 9, 9).
    roles.collision.stop = true;
    EXPECT_TRUE(roles.collision.SweepMovePlayer(at, VRDX::PVector3(9.0f)));
    EXPECT_EQ(Text(at), Text(VRDX::PVector3(1.0f, 0.0f, 1.0f)));
    roles.collision.stop = false;
    EXPECT_FALSE(roles.collision.SweepMovePlayer(at, VRDX::PVector3(9.0f)));
    EXPECT_EQ(Text(at), Text(VRDX::PVector3(9.0f)));

    // The two ages lie on either side of the burning time: a fire aged 8 counts as burnt out and
    // one aged 1 does not. The fire in slot 5 is given no age, and its handle finds nothing live.
    roles.fires.fires[3].age = 8.0f;
    roles.fires.fires[4].age = 1.0f;
    EXPECT_TRUE(roles.fires.IsBurntOut(roles.fires.GetCellFire(3)));
    EXPECT_FALSE(roles.fires.IsBurntOut(roles.fires.GetCellFire(4)));
    EXPECT_EQ(roles.fires.GetLiveFire(roles.fires.FireHandle(4)), roles.fires.GetCellFire(4));
    EXPECT_EQ(roles.fires.GetLiveFire(roles.fires.FireHandle(5)), nullptr);
}

// The ring of thrown explosives keeps the newest 30, oldest first; setting off the oldest passes over props
// that are gone already.
TEST(cPropHandleRingTest, KeepsTheNewestThirtyAndDetonatesTheOldestAlive) {
    cCallLog log;
    cRecordingRoles roles(log);
    cPropHandleRing ring;
    // Popping an empty ring is allowed and gives a handle with a null record.
    EXPECT_EQ(ring.PopOldest().record, nullptr);
    cPoolHandle<cProp> props[3];
    for (cPoolHandle<cProp>& prop : props) {
        prop = roles.props.SpawnProp(2, VRDX::PVector3(0.0f), VRDX::PVector3(0.0f), 0);
        ring.Push(prop);
    }
    roles.props.props[0].destroyed = true;              // the oldest blew up on its own
    log.Clear();
    // The ring holds props 0, 1 and 2. Prop 0 is taken out and passed over because it is
    // destroyed, prop 1 is set off, and prop 2 stays, which gives the count of 1.
    roles.props.DetonateOldest(ring);
    EXPECT_EQ(log.calls, std::vector<std::string>{"DetonateOldest prop1"});
    EXPECT_EQ(ring.Count(), 1);
    EXPECT_EQ(ring.PopOldest(), props[2]);
    log.Clear();
    roles.props.DetonateOldest(ring);
    // With nothing left to set off, the recording form still writes a line, with null in place of
    // the prop.
    EXPECT_EQ(log.calls, std::vector<std::string>{"DetonateOldest null"});

    // Thirty-two pushes: the first two gave way, and the ring wraps in order.
    cProp* const base = (cProp*)&ring;
    for (uint16_t i = 0; i < 32; ++i) {
        ring.Push(cPoolHandle<cProp>(base, (uint16_t)(i + 1), i));
    }
    EXPECT_EQ(ring.Count(), cPropHandleRing::CAPACITY);
    // Indices 0 to 31 went in and 0 and 1 were overwritten, so the 30 pops give 2 to 31 in order
    // and leave the ring empty.
    for (uint16_t i = 2; i < 32; ++i) {
        EXPECT_EQ(ring.PopOldest().index, i);
    }
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_EQ(ring.PopOldest().record, nullptr);
}

} // namespace

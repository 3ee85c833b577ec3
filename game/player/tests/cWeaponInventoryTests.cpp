// The weapon inventory and the weapon manager's collection: players walking over weapons lying in the level,
// what they take, merge or refuse, what they keep through the charge rules, and the defaults the start weapons
// name. The weapons are records of the weapon data file (the demo file with a few numbers changed) made in
// the manager's pool; there are no model pools here, so no weapon has a model and the manager makes none.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/entity/cEntity.h"
#include "game/player/cPlayerManager.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/cWeaponSeam.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"
#include "tools/content/game/WeaponWriter/WeaponWriter.h"

using VRDX::PVector3;
using VRDX::Tools::GridWriter;
using VRDX::Tools::WeaponWriter;

namespace {

using Types = cWeaponTypeInfo;

// The game around the players: the sounds it was asked for, in order.
struct cInventoryTestGame final : cPlayerGameLink {
    bool IsPaused() override { return false; }
    uint8_t GetViewFlags() override { return 0; }
    bool IsWeaponDebugOn() override { return weaponDebug; }
    int32_t GetControlType() override { return cPlayer::CONTROL_PAD; }
    int32_t GetMouseSensitivity() override { return 150; }
    void SetMouseSensitivity(int32_t) override {}
    int32_t GetPlayersMode() override { return 0; }
    void SendScreenMessage(cScreenMessage) override {}
    // Each name ends in a semicolon, so two pick-ups would read "PickupWeapon;PickupWeapon;" and a
    // test can check the number and the order of sounds with one comparison.
    void PlaySfx(const char* name) override { sounds += std::string(name) + ";"; }

    bool weaponDebug = false;
    std::string sounds;
};

// What became of a weapon handed to a player.
enum class Outcome { REFUSED, APPENDED, MERGED };

// A weapon as a case names it: its record's name and its charge.
struct cHeld {
    const char* name;
    // -1 is unlimited and 0 is empty; other values are units of charge.
    float charge;
};

} // namespace

// Two players on a 10 x 10 grid, the weapon manager (its seam answering the players' weapons role) and weapons
// of the demo records made in its pool.
class cWeaponInventoryTest : public ::testing::Test {
protected:
    // Written into every record by SetUp, so the tests can place weapons at known distances
    // whatever the demo data says.
    static constexpr float PICKUP_RADIUS = 1.0f;

    void SetUp() override {
        GridWriter grid(10, 10);
        test.files.files["grid"] = grid.bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
        entities.level = &test.level;
        entities.zombies = &roles.zombies;
        entities.decals = &roles.decals;
        entities.fires = &roles.fires;
        entities.gameOverShown = &gameOverShown;
        cEntity::Bind(&entities);

        records = WeaponWriter::demo();
        // Every record gets the same reach and the same maximum of 100, which makes the expected
        // sums easy to follow: 80 + 50 stops at 100 for whichever weapon a case picks.
        for (WeaponWriter::Record& record : records) {
            record.pickupRadius = PICKUP_RADIUS;
            record.maximumCharge = 100;
        }
        const std::string bytes = WeaponWriter::bytes(records);
        // Whole 8-byte words keep the bytes aligned for the records. The + 1 leaves room for a
        // remainder: 20 bytes give 20 / 8 + 1 = 3 words. Read still gets the true size, not the
        // padded one.
        storage.assign(bytes.size() / 8 + 1, 0);
        std::memcpy(storage.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(file.Read(storage.data(), (int64_t)bytes.size(), "test"));

        cWeaponBinding weaponBinding;
        weaponBinding.roles = roles.Roles();
        // The two managers know each other: the weapon manager gets the players by address here,
        // and the players get the weapon manager through the seam further down.
        weaponBinding.players = &players;
        weaponBinding.game = &game;
        manager.Bind(weaponBinding);
        manager.Reset();
        seam.Bind(&manager);

        cPlayerBinding playerBinding;
        playerBinding.roles = roles.Roles();
        // Puts the real weapon manager behind the players' weapons role, so the spawn's request
        // for start weapons also reaches it and sets its defaults.
        playerBinding.roles.weapons = &seam;
        playerBinding.game = &game;
        players.Bind(playerBinding);
        players.Reset();
    }
    void TearDown() override {
        manager.GetPool().Clear();
        players.GetPool().Clear();
        // The tweakables outlive the fixture, so the names set by the tests have to be put back
        // for the next one.
        for (int i = 0; i < PLAYER_TWEAKABLE_COUNT; ++i) {
            PLAYER_TWEAKABLES[i]->Reset();
        }
        cEntity::Bind(nullptr);
    }

    // A weapon of the named record with the charge, lying at the position (set up half a unit higher).
    cWeapon& Make(const char* name, float charge, const PVector3& position = PVector3(0.0f)) {
        // Looks the record up by its exact name. An unknown name is reported as a failure of the
        // running case, with the name in the message.
        const cWeaponData* record = file.FindRecord(name);
        EXPECT_NE(record, nullptr) << name;
        cPoolHandle<cWeapon> handle = manager.GetPool().Alloc(&manager.GetPool(), position, &manager);
        EXPECT_TRUE(handle.IsValid());
        (void)handle.Get()->Setup(record, record != nullptr ? Types::FromType(record->GetType()) : nullptr);
        // Done after Setup, so the charge that a case asks for is the one the weapon ends up with.
        handle.Get()->SetCharge(charge);
        return *handle.Get();
    }
    // A player spawned in slot i at the position, holding the weapons (none shown until enabled).
    cPlayer& Spawn(int32_t i, const PVector3& position, const std::vector<cHeld>& held) {
        cPoolHandle<cPlayer> handle = players.CreatePlayer(position, i);
        EXPECT_TRUE(handle.IsValid());
        cPlayer& player = *handle.Get();
        player.SetPlayerIndex(i);
        for (const cHeld& h : held) {
            cWeapon& weapon = Make(h.name, h.charge);
            // The weapon is tied to its player before it is listed, since nobody but the holder's
            // pointer marks it as taken: a weapon without a holder counts as lying free.
            weapon.AttachToHolder(&player);
            weapon.SetVisible(false);
            // Add lists the weapon as it is, without the merge and emptying rules of AddWeapon.
            // That lets the cases build lists that normal play would not leave, such as a charged
            // gatling gun next to a charged chainsaw.
            EXPECT_TRUE(player.GetInventory().Add(&weapon));
        }
        return player;
    }
    // Writes the list in its own order, for example "SHOTGUN=-1 GATLINGUN=80", so one comparison
    // covers the weapons, their order and their charges. The charge is cut to a whole number: 0.3
    // reads as 0.
    static std::string Charges(const cWeaponInventory& inventory) {
        std::string text;
        for (int32_t i = 0; i < inventory.GetCount(); ++i) {
            const cWeapon* weapon = inventory.GetWeapon(i);
            text += (text.empty() ? "" : " ") + std::string(Types::ROWS[weapon->GetType()].name) + "=" +
                    std::to_string((int)weapon->GetCharge());
        }
        return text;
    }

    cCallLog log;
    // Takes the log in its initialiser, so the log must stay declared before it.
    cRecordingRoles roles{log};
    cTestLevel test;
    uint8_t gameOverShown = 0;
    cEntityBinding entities;
    cInventoryTestGame game;
    std::vector<WeaponWriter::Record> records;
    // Holds the bytes that the data file was read from. It is declared before the file and so is
    // destroyed after it.
    std::vector<uint64_t> storage;
    cWeaponDataFile file;
    cWeaponManager manager;
    cWeaponSeam seam;
    cPlayerManager players;
};

// ---------------------------------------------------------------------------------------------------------
// Collection

TEST_F(cWeaponInventoryTest, APlayerTakesMergesOrRefusesTheWeaponItStandsOn) {
    // Each case gives the list before, the weapon in the hand, the one on the ground and the list
    // after. A merge adds the charges as plain numbers up to the maximum: 80 + 50 gives 100, and
    // an unlimited -1 + 8 gives 7, so the weapon is no longer unlimited. An appended weapon can
    // empty a rival in the list, as the chainsaw does with the gatling gun.
    const struct Case {
        const char* name;
        std::vector<cHeld> held;
        int32_t current;            // the shown weapon's index (the inventory enabled)
        cHeld lying;
        Outcome outcome;
        const char* after;          // the held weapons' charges
    } cases[] = {
        {"a second baseball bat is refused", {{"SHOTGUN", -1}, {"BASEBALLBAT", 1}}, 0, {"BASEBALLBAT", 1},
         Outcome::REFUSED, "SHOTGUN=-1 BASEBALLBAT=1"},
        {"a second cricket bat is refused", {{"SHOTGUN", -1}, {"CRICKETBAT", 1}}, 0, {"CRICKETBAT", 1},
         Outcome::REFUSED, "SHOTGUN=-1 CRICKETBAT=1"},
        {"a cricket bat beside a baseball bat is taken, the baseball bat emptied",
         {{"SHOTGUN", -1}, {"BASEBALLBAT", 1}}, 0, {"CRICKETBAT", 1}, Outcome::APPENDED,
         "SHOTGUN=-1 BASEBALLBAT=0 CRICKETBAT=1"},
        {"an empty baseball bat refuses no bat", {{"SHOTGUN", -1}, {"BASEBALLBAT", 0}}, 0, {"BASEBALLBAT", 1},
         Outcome::MERGED, "SHOTGUN=-1 BASEBALLBAT=1"},
        {"gatling gun 80 + 50 is 100 and the picked-up record freed", {{"SHOTGUN", -1}, {"GATLINGUN", 80}}, 0,
         {"GATLINGUN", 50}, Outcome::MERGED, "SHOTGUN=-1 GATLINGUN=100"},
        {"at 100 the gatling gun is refused", {{"SHOTGUN", -1}, {"GATLINGUN", 100}}, 0, {"GATLINGUN", 50},
         Outcome::REFUSED, "SHOTGUN=-1 GATLINGUN=100"},
        {"an unlimited shotgun + 8 is 7", {{"SHOTGUN", -1}, {"PLANK", -1}}, 0, {"SHOTGUN", 8}, Outcome::MERGED,
         "SHOTGUN=7 PLANK=-1"},
        {"a dynamite merges to 0", {{"SHOTGUN", -1}, {"DYNAMITE", 3}}, 0, {"DYNAMITE", 0}, Outcome::MERGED,
         "SHOTGUN=-1 DYNAMITE=0"},
        {"a chainsaw empties the gatling gun", {{"SHOTGUN", -1}, {"GATLINGUN", 80}}, 1, {"CHAINSAW", 30},
         Outcome::APPENDED, "SHOTGUN=-1 GATLINGUN=0 CHAINSAW=30"},
        {"a pocketed gun and secondary refuse a weapon", {{"GUN", 5}, {"PLANK", -1}, {"SHOTGUN", -1}}, 2,
         {"SHOTGUN", 8}, Outcome::REFUSED, "GUN=5 PLANK=-1 SHOTGUN=-1"},
        {"... but not a dynamite", {{"GUN", 5}, {"PLANK", -1}, {"SHOTGUN", -1}}, 2, {"DYNAMITE", 0},
         Outcome::APPENDED, "GUN=5 PLANK=-1 SHOTGUN=-1 DYNAMITE=0"},
        {"a gun in the hand takes it (and is emptied by it)", {{"GUN", 5}, {"PLANK", -1}, {"SHOTGUN", -1}}, 0,
         {"SHOTGUN", 8}, Outcome::MERGED, "GUN=0 PLANK=-1 SHOTGUN=7"},
    };
    const PVector3 at(5.0f, 0.0f, 5.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.GetPool().Clear();
        manager.GetPool().Clear();
        // Also takes the flash ring back to its first record. Otherwise a pick-up in an earlier
        // case would shift the ring's value checked at the end.
        manager.Reset();
        cPlayer& player = Spawn(0, at, c.held);
        cWeaponInventory& inventory = player.GetInventory();
        // Pending is set before enabling, because enabling shows the pending weapon. The other way
        // round, the first entry would be in the hand, and the cases that depend on the shown
        // weapon would test something else.
        inventory.SetPending(c.current);
        inventory.SetEnabled(true);
        // Made at the player's own point and set up half a unit higher, which is a squared
        // distance of at most 0.25 against a squared radius of 1, so it is within reach.
        cWeapon& lying = Make(c.lying.name, c.lying.charge, at);
        // Taken before the collection, since a merge returns the weapon to the pool. The handle
        // can then tell whether the weapon is still there without touching it.
        const cPoolHandle<cWeapon> lyingHandle = manager.HandleOf(&lying);
        // Leaves only the sounds of the collection itself to be compared.
        game.sounds.clear();

        manager.CollectWeapons(0.02f);

        const bool taken = c.outcome != Outcome::REFUSED;
        EXPECT_EQ(Charges(inventory), c.after);
        EXPECT_EQ(game.sounds, taken ? "PickupWeapon;" : "");
        EXPECT_EQ(lyingHandle.IsValid(), c.outcome != Outcome::MERGED) << "a merged weapon goes back to the pool";
        // The reference to the lying weapon may be used only if it was not merged, because a
        // merged one is no longer live.
        if (c.outcome != Outcome::MERGED) {
            EXPECT_EQ(lying.GetHolder(), c.outcome == Outcome::APPENDED ? &player : nullptr);
            // An appended weapon goes to the end of the list; for a refused one the last entry
            // must be some other weapon.
            EXPECT_EQ(inventory.GetWeapon(inventory.GetCount() - 1) == &lying, c.outcome == Outcome::APPENDED);
        }
        // One flash a pick-up, from the ring's first record.
        EXPECT_EQ(manager.GetFlashRing(), taken ? 1 : 0);
    }
}

// Two players far enough apart that neither can reach the other's weapons, handled by a single
// call. The first has one weapon inside the radius and one exactly on it, and the second has
// announcements turned off.
TEST_F(cWeaponInventoryTest, CollectionReachesStrictlyInsideThePickupRadiusAndAnnouncesOnlyWhenAsked) {
    const PVector3 at(5.0f, 0.0f, 5.0f);
    cPlayer& first = Spawn(0, at, {{"SHOTGUN", -1}});
    cPlayer& second = Spawn(1, PVector3(1.0f, 0.0f, 1.0f), {{"SHOTGUN", -1}});
    ASSERT_TRUE(first.IsAnnouncingWeapons()) << "set by the spawn";
    second.SetAnnouncingWeapons(false);
    // Set up half a unit higher: made 0.5 below the players' height, they lie level with them.
    cWeapon& near = Make("GATLINGUN", 10, at + PVector3(0.75f, -0.5f, 0.0f));
    // Exactly one radius away: 5 - 1 = 4 has no rounding in a float, so the squared distance is
    // 1.0 and tests the limit itself.
    cWeapon& edge = Make("CHAINSAW", 10, at + PVector3(-PICKUP_RADIUS, -0.5f, 0.0f));
    cWeapon& quiet = Make("GUN", 10, PVector3(1.0f, -0.5f, 1.0f));
    game.sounds.clear();

    // One call goes through both players, so the sounds and the ring below are the sum of their
    // pick-ups.
    manager.CollectWeapons(0.02f);

    EXPECT_EQ(near.GetHolder(), &first);
    EXPECT_EQ(edge.GetHolder(), nullptr) << "a squared distance equal to the radius's is out of reach";
    EXPECT_EQ(quiet.GetHolder(), &second);
    EXPECT_EQ(game.sounds, "PickupWeapon;") << "the second player's pick-up is not announced";
    EXPECT_EQ(manager.GetFlashRing(), 0) << "both pick-ups flashed: the ring went 0, 1, 0";
    EXPECT_EQ(first.GetInventory().GetCount(), 2);
    EXPECT_EQ(second.GetInventory().GetCount(), 2);
}

// ---------------------------------------------------------------------------------------------------------
// The list's own rules

TEST_F(cWeaponInventoryTest, AddingKeepsWalkingAfterAMergeAndSwitchesToATakenWeaponOfTheShownClass) {
    // AddWeapon has two answers. The return value says whether the weapon joined the list, and the
    // second argument whether it was taken at all. Appended means both are true, merged means
    // taken only, refused means neither. In the cases the switch request goes together with a move
    // of pending to the weapon that gained the charge.
    const struct Case {
        const char* name;
        std::vector<cHeld> held;
        int32_t current;
        cHeld added;
        bool appended;
        bool taken;
        const char* after;
        int32_t pending;
        bool switchAsked;           // the owner's body was asked for a switch
    } cases[] = {
        // A merge into the first gatling gun empties the chainsaw after it (left there by an odd earlier state).
        {"the walk goes on after a merge", {{"SHOTGUN", -1}, {"GATLINGUN", 20}, {"CHAINSAW", 5}}, 0,
         {"GATLINGUN", 30}, false, true, "SHOTGUN=-1 GATLINGUN=50 CHAINSAW=0", 1, true},
        {"a refusal keeps what it emptied before", {{"SHOTGUN", -1}, {"CHAINSAW", 5}, {"GATLINGUN", 100}}, 0,
         {"GATLINGUN", 30}, false, false, "SHOTGUN=-1 CHAINSAW=0 GATLINGUN=100", 0, false},
        {"an empty pick-up merges into a full one", {{"SHOTGUN", -1}, {"GATLINGUN", 100}}, 0, {"GATLINGUN", 0},
         false, true, "SHOTGUN=-1 GATLINGUN=100", 1, true},
        {"a third weapon of the shown class is shown next", {{"SHOTGUN", -1}, {"PLANK", -1}}, 0,
         {"GATLINGUN", 30}, true, true, "SHOTGUN=-1 PLANK=-1 GATLINGUN=30", 2, true},
        {"one of another class is not", {{"SHOTGUN", -1}, {"PLANK", -1}}, 0, {"FLAMETHROWER", 30}, true, true,
         "SHOTGUN=-1 PLANK=-1 FLAMETHROWER=30", 0, false},
        {"a merge into a weapon of the shown class shows it", {{"SHOTGUN", -1}, {"PLANK", -1}, {"GUN", 2}}, 0,
         {"GUN", 3}, false, true, "SHOTGUN=-1 PLANK=-1 GUN=5", 2, true},
        {"the second weapon of a list does not move pending", {{"SHOTGUN", -1}}, 0, {"GATLINGUN", 30}, true, true,
         "SHOTGUN=-1 GATLINGUN=30", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.GetPool().Clear();
        manager.GetPool().Clear();
        cPlayer& player = Spawn(0, PVector3(5.0f, 0.0f, 5.0f), c.held);
        cWeaponInventory& inventory = player.GetInventory();
        // Both are needed before the weapon is added, since whether the list switches depends on
        // the class of the weapon being shown.
        inventory.SetPending(c.current);
        inventory.SetEnabled(true);
        cWeapon& added = Make(c.added.name, c.added.charge, PVector3(1.0f, 0.0f, 1.0f));
        const cPoolHandle<cWeapon> handle = manager.HandleOf(&added);
        // Counted after the new weapon is made, so it includes that weapon, and a merge must bring
        // the total down by exactly one.
        const int32_t live = manager.GetPool().Count();
        // Starts as the opposite of the expected answer, so the check below passes only if
        // AddWeapon really writes it.
        bool taken = !c.taken;

        EXPECT_EQ(inventory.AddWeapon(&added, taken), c.appended);

        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(Charges(inventory), c.after);
        EXPECT_EQ(inventory.GetPending(), c.pending);
        EXPECT_EQ(player.GetBody().IsWeaponSwitchRequested(), c.switchAsked);
        // Taken without being appended means that the charge went into a listed weapon and the
        // weapon itself was given back.
        const bool merged = c.taken && !c.appended;
        EXPECT_EQ(handle.IsValid(), !merged) << "a merged weapon goes back to the pool";
        EXPECT_EQ(manager.GetPool().Count(), merged ? live - 1 : live);
    }
}

// Clearing sets the charge of each held weapon to 0 unless its type is one of the two defaults. A
// default keeps the charge it has and is not made unlimited: a GUN at 5 stays at 5.
TEST_F(cWeaponInventoryTest, ChargesKeepTheDefaultsTheStartWeaponsNamed) {
    const struct Case {
        const char* primary;        // acPrimaryDefaultWeapon, acSecondaryDefaultWeapon
        const char* secondary;
        int32_t defaults[2];
        const char* afterClear;
    } cases[] = {
        {"SHOTGUN", "PLANK", {Types::TYPE_SHOTGUN, Types::TYPE_PLANK},
         "SHOTGUN=-1 PLANK=-1 GUN=0 FLAMETHROWER=0 DYNAMITE=0"},
        {"GUN", "FLAMETHROWER", {Types::TYPE_GUN, Types::TYPE_FLAMETHROWER},
         "SHOTGUN=0 PLANK=0 GUN=5 FLAMETHROWER=20 DYNAMITE=0"},
        // A name that is no row (the compare is exact) leaves the default as it was.
        {"gun", "NOTHING", {Types::TYPE_GUN, Types::TYPE_FLAMETHROWER},
         "SHOTGUN=0 PLANK=0 GUN=5 FLAMETHROWER=20 DYNAMITE=0"},
    };
    // The manager is not reset between the cases, so its defaults carry over. The last case relies
    // on that: it expects the GUN and FLAMETHROWER set by the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primary);
        players.GetPool().Clear();
        manager.GetPool().Clear();
        tweak::acPrimaryDefaultWeapon.SetString(c.primary, false);
        tweak::acSecondaryDefaultWeapon.SetString(c.secondary, false);
        // The spawn asks for the start weapons: the defaults are taken from the tweakables.
        cPlayer& player = Spawn(0, PVector3(5.0f, 0.0f, 5.0f),
                                {{"SHOTGUN", -1}, {"PLANK", -1}, {"GUN", 5}, {"FLAMETHROWER", 20}, {"DYNAMITE", 2}});
        EXPECT_EQ(manager.GetDefaults().types[0], c.defaults[0]);
        EXPECT_EQ(manager.GetDefaults().types[1], c.defaults[1]);

        cWeaponInventory& inventory = player.GetInventory();
        // Goes through the seam, as the players' weapons role does, and works on the defaults that
        // the spawn has just stored in the manager.
        seam.ClearCharges(&inventory);
        EXPECT_EQ(Charges(inventory), c.afterClear);
    }
}

// The search takes a class number: 0 primary, 1 secondary, 2 throwable. A charged weapon that is
// not a default wins over the default, and an empty one is passed over.
TEST_F(cWeaponInventoryTest, TheBestOfAClassIsTheLastUsableNonDefaultOrElseTheFirstEntry) {
    cPlayer& player = Spawn(0, PVector3(5.0f, 0.0f, 5.0f),
                            {{"SHOTGUN", -1}, {"PLANK", -1}, {"GATLINGUN", 80}, {"CHAINSAW", 0}});
    const cWeaponInventory& inventory = player.GetInventory();
    // The chainsaw is listed later but has no charge, so the gatling gun at 80 is the last usable
    // one and beats the unlimited shotgun.
    EXPECT_EQ(inventory.FindBestInSlot(0), inventory.GetWeapon(2));
    // The plank is the only secondary in the list, so the default itself is the answer.
    EXPECT_EQ(inventory.FindBestInSlot(1), inventory.GetWeapon(1));
    EXPECT_EQ(inventory.FindBestInSlot(2), inventory.GetWeapon(0)) << "no throwable: the first entry";
    // With both special weapons empty the search has to fall back to the shotgun, the first entry
    // of the list.
    inventory.GetWeapon(2)->SetCharge(0.0f);
    EXPECT_EQ(inventory.FindBestInSlot(0), inventory.GetWeapon(0)) << "the gatling gun is empty: the shotgun";

    // The fallback needs a first entry; an empty list gives null, so a caller must be ready for
    // that.
    cPlayer& empty = Spawn(1, PVector3(1.0f, 0.0f, 1.0f), {});
    EXPECT_EQ(empty.GetInventory().FindBestInSlot(0), nullptr);
}

// What the HUD panels read through the seams: the best of each class and the hand with type, charge and full charge,
// the weapons lying free in the pool, the aim point, the dynamite kind and the bats' shared charge.
TEST_F(cWeaponInventoryTest, TheHudReadsTheWeaponsThroughTheSeams) {
    cPlayer& player = Spawn(0, PVector3(5.0f, 0.0f, 5.0f), {{"SHOTGUN", -1}, {"PLANK", -1}, {"GATLINGUN", 80}});
    cWeaponInventory& inventory = player.GetInventory();
    // The same reading is used for all the calls on purpose: it still holds the earlier values
    // when null is read, so the -1 checks show that ReadInventory clears what it does not fill.
    cInventoryReading reading;
    seam.ReadInventory(&inventory, reading);
    EXPECT_EQ(reading.best[0].type, Types::TYPE_GATLINGUN);
    EXPECT_FLOAT_EQ(reading.best[0].charge, 80.0f);
    EXPECT_EQ(reading.best[0].fullCharge, 100) << "the record's maximum";
    EXPECT_EQ(reading.best[1].type, Types::TYPE_PLANK);
    EXPECT_EQ(reading.held.type, -1) << "nothing shown until enabled";
    EXPECT_FALSE(reading.bestShown);
    // Entry 1 is the plank, which is both the weapon in the hand and the best of its class, the
    // combination that bestShown reports.
    inventory.SetPending(1);
    inventory.SetEnabled(true);
    seam.ReadInventory(&inventory, reading);
    EXPECT_EQ(reading.held.type, Types::TYPE_PLANK);
    EXPECT_TRUE(reading.bestShown) << "the best secondary is the one shown";
    seam.ReadInventory(nullptr, reading);
    EXPECT_EQ(reading.best[0].type, -1) << "null reads empty";
    EXPECT_EQ(reading.held.type, -1);

    // Only a live weapon that nobody holds is loose.
    cWeapon& lying = Make("CHAINSAW", 10, PVector3(3.0f, 0.0f, 7.0f));
    // A handle's index is the weapon's slot in the pool, the same number that GetLooseWeapon
    // takes.
    const int32_t slot = manager.HandleOf(&lying).index;
    int32_t type = -1;
    PVector3 position(0.0f);
    ASSERT_TRUE(seam.GetLooseWeapon(slot, type, position));
    EXPECT_EQ(type, Types::TYPE_CHAINSAW);
    EXPECT_FLOAT_EQ(position.x, lying.GetPosition().x);
    EXPECT_FLOAT_EQ(position.z, lying.GetPosition().z);
    int32_t loose = 0;
    // Walks every slot the role offers. The three held weapons are live too, so a count of 1 shows
    // that the holder decides and not just whether the slot is in use.
    for (int32_t i = 0; i < cWeaponsRole::WEAPON_SLOTS; ++i) {
        loose += seam.GetLooseWeapon(i, type, position) ? 1 : 0;
    }
    EXPECT_EQ(loose, 1) << "the held weapons and the hand dynamite are not loose";
    // -1 and WEAPON_SLOTS lie just outside the valid range at either end; both are answered with
    // false.
    EXPECT_FALSE(seam.GetLooseWeapon(-1, type, position));
    EXPECT_FALSE(seam.GetLooseWeapon(cWeaponsRole::WEAPON_SLOTS, type, position));

    // The roster's share, and the dynamite kind through the weapons over the roster's inventory.
    EXPECT_EQ(players.GetPlayerState(&player)->entity, &player) << "the aim point is the player's own";
    // Set directly on the inventory and read back through the pointer in the player's state, which
    // shows that both lead to the same inventory.
    inventory.SetDynamiteKind(2);
    seam.ReadInventory(players.GetPlayerState(&player)->inventory, reading);
    EXPECT_EQ(reading.dynamiteKind, 2);
    // The glow is stored on the player manager, not on a player, and is what GetBatCharge returns,
    // so the bats share one value.
    players.SetChargeGlow(0.4f);
    EXPECT_FLOAT_EQ(players.GetBatCharge(), 0.4f);
}

// Dropping works in two steps. DropCurrentClass empties the special weapon, makes the class's
// default pending and asks the body for a switch; what is visible changes only when ApplyPending
// runs.
TEST_F(cWeaponInventoryTest, DroppingEmptiesTheShownClassAndFallsBackToItsDefault) {
    cPlayer& player = Spawn(0, PVector3(5.0f, 0.0f, 5.0f),
                            {{"SHOTGUN", -1}, {"GATLINGUN", 80}, {"PLANK", -1}, {"FLAMETHROWER", 20}});
    cWeaponInventory& inventory = player.GetInventory();
    inventory.SetPending(1);
    inventory.SetEnabled(true);
    ASSERT_EQ(inventory.GetHeldWeapon(), inventory.GetWeapon(1));
    EXPECT_TRUE(inventory.GetWeapon(1)->IsVisible()) << "applying shows the current weapon";

    inventory.DropCurrentClass();
    // The shotgun is of the same class but is the default and keeps its -1. The secondaries are of
    // another class and are not touched.
    EXPECT_EQ(Charges(inventory), "SHOTGUN=-1 GATLINGUN=0 PLANK=-1 FLAMETHROWER=20");
    EXPECT_EQ(inventory.GetPending(), 0);
    // The inventory only asks; the body decides when the switch happens, so the test calls
    // ApplyPending itself in its place.
    EXPECT_TRUE(player.GetBody().IsWeaponSwitchRequested());

    inventory.ApplyPending();
    EXPECT_FALSE(inventory.GetWeapon(1)->IsVisible()) << "the weapon shown before is hidden";
    EXPECT_TRUE(inventory.GetWeapon(0)->IsVisible());
}

// Ammunition follows other rules than picking up a weapon. AddCharge leaves an unlimited weapon at
// -1, where a merge would add to it and end the unlimited charge.
TEST_F(cWeaponInventoryTest, AmmunitionAndDynamiteCountsGoToEveryHeldWeaponOfTheirType) {
    cPlayer& player = Spawn(0, PVector3(5.0f, 0.0f, 5.0f),
                            {{"SHOTGUN", -1}, {"GATLINGUN", 80}, {"DYNAMITE", 0}, {"CHAINSAW", 0.3f}});
    cWeaponInventory& inventory = player.GetInventory();
    // These three are not added to the list; they only tell AddCharge which type the ammunition is
    // for, so their own charge is 0.
    cWeapon& shells = Make("SHOTGUN", 0);
    cWeapon& belt = Make("GATLINGUN", 0);
    cWeapon& fuel = Make("CHAINSAW", 0);
    inventory.AddCharge(&shells, 10);
    // 80 + 30 would be 110 and stops at the maximum of 100.
    inventory.AddCharge(&belt, 30);
    // The 0.3 counts as 1, and 1 + 2 gives 3. Charges cuts fractions off, so a plain 2.3 would
    // have read as 2.
    inventory.AddCharge(&fuel, 2);
    EXPECT_EQ(Charges(inventory), "SHOTGUN=-1 GATLINGUN=100 DYNAMITE=0 CHAINSAW=3")
        << "unlimited left alone, at most the maximum, a fraction counted as a whole unit";

    // Written through the seam and read from the inventory, so this also checks that the seam
    // passes the count on. The maximum of 100 is the one SetUp put into the records.
    seam.SetDynamiteCount(&inventory, 4);
    EXPECT_EQ(inventory.GetDynamiteCount(), 4);
    EXPECT_EQ(inventory.GetDynamiteMax(), 100);
    inventory.SetDynamiteCount(2.7f);
    EXPECT_EQ(inventory.GetDynamiteCount(), 2) << "truncated";

    // The kind is kept by the inventory and also copied to the dynamite in the list, entry 2, so
    // both places are checked.
    seam.SetDynamiteKind(&inventory, cWeapon::DYNAMITE_REMOTE);
    EXPECT_EQ(inventory.GetDynamiteKind(), cWeapon::DYNAMITE_REMOTE);
    EXPECT_EQ(inventory.GetWeapon(2)->GetDynamiteKind(), cWeapon::DYNAMITE_REMOTE);

    // Without a dynamite in the list there is no weapon to ask, and both the count and the maximum
    // read as 0.
    cPlayer& none = Spawn(1, PVector3(1.0f, 0.0f, 1.0f), {{"SHOTGUN", -1}});
    EXPECT_EQ(none.GetInventory().GetDynamiteCount(), 0);
    EXPECT_EQ(none.GetInventory().GetDynamiteMax(), 0);
}

TEST_F(cWeaponInventoryTest, TheSpawnEmptiesTheListAndNamesTheDynamiteKind) {
    // The names are compared exactly, including case: "Remote" gives 2, while "remote" matches
    // nothing and falls back to kind 0.
    const struct Case {
        const char* name;
        int32_t kind;
    } cases[] = {{"Fuse", 0}, {"Flamable", 1}, {"Remote", 2}, {"remote", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.GetPool().Clear();
        manager.GetPool().Clear();
        tweak::acDefaultDynamite.SetString(c.name, false);
        cPlayer& player = Spawn(0, PVector3(5.0f, 0.0f, 5.0f), {{"SHOTGUN", -1}});
        cWeaponInventory& inventory = player.GetInventory();
        // Together with the shotgun given at the spawn, this makes sure there is something to
        // undo; otherwise the checks for an empty and disabled inventory would pass without a
        // reset.
        inventory.SetEnabled(true);
        // The reset empties the list but leaves the inventory tied to its player and its manager,
        // and it takes the dynamite kind from the tweakable again.
        seam.ResetDynamiteHolder(&player);
        EXPECT_EQ(inventory.GetCount(), 0);
        EXPECT_FALSE(inventory.IsEnabled());
        EXPECT_EQ(inventory.GetHeldWeapon(), nullptr);
        EXPECT_EQ(inventory.GetOwner(), &player);
        EXPECT_EQ(inventory.GetManager(), &manager);
        EXPECT_EQ(inventory.GetDynamiteKind(), c.kind);
        // The manager has no models: no hand dynamite, and its operations do nothing.
        EXPECT_EQ(inventory.GetHandDynamite(), nullptr);
        // Showing is asked for although there is no weapon to show, and the fuse must stay unlit,
        // so a later update has nothing to blow up.
        inventory.ShowHandDynamite(true);
        EXPECT_FALSE(inventory.IsHandDynamiteArmed());
    }
}

// The weapon manager: its level load over frames with a test input/output thread (the test runs the queued jobs
// as the worker would), the data file it reads or refuses, the pools and spawn points it makes, and the weapon
// sets. Without character models here its weapon model pools stay empty, so no weapon can be made.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/math/PRandom.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/weapons/cWeaponManager.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"
#include "testing/streams/TempFolder.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"
#include "tools/content/game/WeaponWriter/WeaponWriter.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using VRDX::Tools::ScriptWriter;
using VRDX::Tools::WeaponWriter;

using namespace VRDX;

namespace {

using Types = cWeaponTypeInfo;

const cHeapConfig WEAPON_MANAGER_TEST_HEAPS[HEAP_WEAPON_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096},
    {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 1 << 20},
    {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", 4096},
    {HEAP_KIND_LINEAR, "WeaponData", 30720},
};

// A script whose root lists level objects: weapon points 4 and 149, a weapon object of index 150 and one of -1
// (no point of the manager's), a zombie point 5 and a player start.
std::vector<uint32_t> WeaponPointsScript() {
    ScriptWriter script;
    auto object = [&](int32_t kind, int32_t index, int32_t column, int32_t row) {
        ScriptWriter::Object record;
        record.kind = kind;
        record.spawnPoint = index;
        record.column = column;
        record.row = row;
        script.addObject(0, record);
    };
    object(2, 4, 3, 2);
    object(2, 150, 6, 6);
    object(2, -1, 7, 7);
    object(1, 5, 1, 1);
    object(2, 149, 7, 1);
    object(0, 0, 5, 5);
    const std::string bytes = script.bytes();
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

std::string DemoWeaponData() { return WeaponWriter::bytes(WeaponWriter::demo()); }

// Values seen in a row once each, in the order first seen.
std::string Runs(const std::vector<int32_t>& values) {
    std::string text;
    int32_t last = INT32_MIN;
    for (int32_t value : values) {
        if (value != last) {
            text += (text.empty() ? "" : ",") + std::to_string(value);
            last = value;
        }
    }
    return text;
}

// The manager over the heaps, a test input/output thread and a file device rooted in a fresh folder, where a
// test writes the weapon data file it wants (or none).
class cWeaponManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(heaps.Setup(WEAPON_MANAGER_TEST_HEAPS, HEAP_WEAPON_DATA + 1));
        io.Init();
        ASSERT_TRUE(files.SetRootPath((folder.path + "/").c_str()));
        words = WeaponPointsScript();
        ASSERT_TRUE(image.Read(words.data(), words.size() * 4, "points"));
        manager = std::make_unique<cWeaponManager>();
        cWeaponBinding binding;
        binding.models.ioThread = &io;
        binding.models.heaps = &heaps;
        binding.models.files = &files;
        binding.effects.heaps = &heaps;
        manager->Bind(binding);
        manager->Reset();
    }

    void TearDown() override {
        while (io.RunNextJob()) {
        }
        tweak::iWeaponSet.SetInt(0, false);
        tweak::fStartBlastRadius.SetFloat(2.0f, false);
    }

    void WriteData(const std::string& bytes) { (void)folder.write(cWeaponDataFile::PATH, bytes); }

    // One frame of the level load; then the worker runs one queued job. Answers the load's result.
    bool Frame() {
        const bool done = manager->LoadAssets(&image.GetRoot());
        (void)io.RunNextJob();
        return done;
    }

    void LoadAll() {
        bool done = false;
        for (int frame = 0; frame < 100 && !done; ++frame) {
            done = Frame();
        }
        ASSERT_TRUE(done);
    }

    Testing::PrintCapture capture;
    Testing::TempFolder folder;
    cHeapManager heaps;
    cTkIOThread io;
    cTkPCFileDevice files;
    std::vector<uint32_t> words;
    cScriptImage image;
    std::unique_ptr<cWeaponManager> manager;
};

TEST_F(cWeaponManagerTest, TheLoadRunsItsStatesOverFramesWithTheDataJobOnTheWorker) {
    const std::string data = DemoWeaponData();
    WriteData(data);
    tweak::fStartBlastRadius.SetFloat(3.5f, false);     // as a level script may set it before the load ends

    // State 1 queues the data job and waits for it: the job alone reads the file and makes the markers.
    EXPECT_FALSE(manager->LoadAssets(&image.GetRoot()));
    EXPECT_EQ(manager->GetLoadState(), 1);
    EXPECT_TRUE(manager->IsDataLoading());
    EXPECT_FALSE(manager->IsDataLoaded());
    EXPECT_EQ(io.GetJobCount(), 1);
    ASSERT_NE(manager->GetDataBuffer(), nullptr);
    EXPECT_EQ((uintptr_t)manager->GetDataBuffer() % 16, 0u);
    EXPECT_EQ(manager->GetDataBuffer(), heaps.GetHeap(HEAP_WEAPON_DATA)->GetBase()) << "the rewound heap's start";
    EXPECT_FALSE(manager->GetMarkerModels(0).IsCreated());
    EXPECT_FALSE(manager->LoadAssets(&image.GetRoot())) << "still loading";
    EXPECT_EQ(io.GetJobCount(), 1) << "queued once";
    EXPECT_TRUE(manager->GetData().IsEmpty()) << "the buffer is not read before the job has finished";

    ASSERT_TRUE(io.RunNextJob());
    EXPECT_FALSE(manager->IsDataLoading());
    EXPECT_TRUE(manager->IsDataLoaded());
    EXPECT_EQ(manager->GetBytesRead(), (int32_t)data.size());
    for (int32_t type = 0; type < Types::TYPE_COUNT; ++type) {
        const bool mode = type == Types::TYPE_PLANK || type == Types::TYPE_FLAMETHROWER || type == Types::TYPE_DANCEGUN;
        EXPECT_TRUE(manager->GetMarkerModels(type).IsCreated()) << type;
        EXPECT_EQ(manager->GetMarkerModels(type).GetAssetId(), mode ? 43 : 46) << type;
        EXPECT_EQ(manager->GetMarkerModels(type).GetCapacity(), 10) << type;
    }

    // Then one model pool a call, each waiting for its own job: never two in the queue.
    std::vector<int32_t> states;
    std::vector<int32_t> steps;
    bool done = false;
    for (int frame = 0; frame < 100 && !done; ++frame) {
        done = manager->LoadAssets(&image.GetRoot());
        states.push_back(manager->GetLoadState());
        if (manager->GetLoadState() == 2) {
            steps.push_back(manager->GetLoadStep());
        }
        EXPECT_LE(io.GetJobCount(), 1) << "frame " << frame;
        (void)io.RunNextJob();
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(Runs(states), "2,0");
    EXPECT_EQ(Runs(steps), "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14");
    EXPECT_EQ(manager->GetData().GetCount(), 13);
    EXPECT_FALSE(manager->IsDataLoaded()) << "the flags are cleared once the load has used them";
    EXPECT_FALSE(manager->IsDataLoading());

    for (int32_t type = 0; type < Types::TYPE_COUNT; ++type) {
        const bool mode = type == Types::TYPE_PLANK || type == Types::TYPE_FLAMETHROWER || type == Types::TYPE_DANCEGUN;
        EXPECT_TRUE(manager->GetWeaponModels(type).IsCreated()) << type;
        EXPECT_EQ(manager->GetWeaponModels(type).GetAssetId(), Types::ROWS[type].modelAsset) << type;
        EXPECT_TRUE(manager->GetFlashEffects(type).IsCreated()) << type;
        EXPECT_EQ(manager->GetFlashEffects(type).GetEffect(), mode ? 31 : 33) << type;
        EXPECT_TRUE(manager->GetGlowEffects(type).IsCreated()) << type;
        EXPECT_EQ(manager->GetGlowEffects(type).GetEffect(), mode ? 30 : 32) << type;
    }
    EXPECT_EQ(manager->GetFlamableModels().GetAssetId(), 65);
    EXPECT_EQ(manager->GetRemoteModels().GetAssetId(), 66);
    const int32_t effects[] = {11, 12, 13, 14, 15, 16, 29};
    for (int32_t i = 0; i < cWeaponManager::WEAPON_EFFECT_COUNT; ++i) {
        EXPECT_TRUE(manager->GetWeaponEffects(i).IsCreated()) << i;
        EXPECT_EQ(manager->GetWeaponEffects(i).GetEffect(), effects[i]) << i;
        EXPECT_EQ(manager->FindWeaponEffects(effects[i]), &manager->GetWeaponEffects(i)) << i;
    }
    EXPECT_EQ(manager->FindWeaponEffects(17), nullptr);

    // The spawn points: every one listed in the head; the weapon objects of 0..149 assigned, nothing else.
    std::vector<int32_t> active;
    for (int32_t i = 0; i < cWeaponManager::SPAWN_POINT_COUNT; ++i) {
        EXPECT_EQ(manager->GetSpawnPoint(i), &manager->GetWeaponSpawnPoint(i)) << i;
        if (manager->GetWeaponSpawnPoint(i).IsActive()) {
            active.push_back(i);
        }
    }
    EXPECT_EQ(Runs(active), "4,149");
    EXPECT_EQ(manager->GetWeaponSpawnPoint(4).GetRecord()->column, 3);
    EXPECT_FLOAT_EQ(manager->GetBlastRadius(0), 3.5f);
    EXPECT_FLOAT_EQ(manager->GetBlastRadius(1), 3.5f);
    EXPECT_EQ(manager->GetRecordKind(), 1);
    EXPECT_EQ(capture.output, "") << "a sound file loads without a word";
}

TEST_F(cWeaponManagerTest, AJobRefusedByAFullQueueIsQueuedAgainOnALaterCall) {
    WriteData(DemoWeaponData());
    auto idle = [](uintptr_t, uintptr_t) {};
    while (io.AddJob(idle, 0, 0) >= 0) {
    }
    EXPECT_FALSE(manager->LoadAssets(&image.GetRoot()));
    EXPECT_FALSE(manager->IsDataLoading()) << "refused: not taken for queued";
    while (io.RunNextJob()) {
    }
    EXPECT_FALSE(manager->LoadAssets(&image.GetRoot()));
    EXPECT_TRUE(manager->IsDataLoading());
    EXPECT_EQ(io.GetJobCount(), 1);
    ASSERT_NO_FATAL_FAILURE(LoadAll());
    EXPECT_EQ(manager->GetData().GetCount(), 13);
}

// A data file that cannot be trusted: the level loads all the same, without weapons, after one line naming the
// file; nothing the manager makes reads the bytes.
TEST_F(cWeaponManagerTest, AMissingShortOrLyingDataFileLoadsTheLevelWithoutWeapons) {
    const std::string demo = DemoWeaponData();
    std::string overCounted = demo;
    const uint32_t fourteen = 14;
    std::memcpy(&overCounted[0], &fourteen, 4);
    struct cCase {
        const char* name;
        bool write;
        std::string bytes;
    };
    const cCase cases[] = {
        {"missing", false, ""},
        {"short", true, demo.substr(0, 6)},
        {"cut in a record", true, demo.substr(0, 8 + 96 * 3 + 40)},
        {"over-counted", true, overCounted},
        {"longer than the buffer", true, demo + std::string(cWeaponManager::DATA_SIZE, '\0')},
    };
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove(std::filesystem::path(folder.path) / cWeaponDataFile::PATH);
        if (test.write) {
            WriteData(test.bytes);
        }
        manager->Reset();
        capture.clear();
        ASSERT_NO_FATAL_FAILURE(LoadAll());
        EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
        EXPECT_NE(capture.output.find("WeaponsData.bin"), std::string::npos) << capture.output;
        EXPECT_TRUE(manager->GetData().IsEmpty());
        EXPECT_EQ(manager->GetWeaponSpawnPoint(4).IsActive(), true) << "the rest of the load went on";
        EXPECT_FALSE(manager->CreateWeaponOfType(PVector3(1.0f, 0.0f, 1.0f), Types::TYPE_GUN).IsValid());
        EXPECT_FALSE(manager->CreateWeaponByName(PVector3(1.0f, 0.0f, 1.0f), "GUN").IsValid());
        EXPECT_EQ(manager->CreateWeapon(Types::TYPE_SHOTGUN, PVector3()), nullptr);
        cSpawnRecord record{};
        record.kind = 1;
        record.weaponType = Types::TYPE_GUN;
        EXPECT_FALSE(manager->GetWeaponSpawnPoint(4).Spawn(record));
        EXPECT_EQ(manager->GetPool().Count(), 0);
        EXPECT_EQ(manager->GetLiveCount(Types::TYPE_GUN), 0);
    }
}

// With the data but no model to be had (the pools are empty here), a weapon is never made: its record goes back
// and no count changes.
TEST_F(cWeaponManagerTest, AWeaponWithoutAModelIsNotMade) {
    WriteData(DemoWeaponData());
    ASSERT_NO_FATAL_FAILURE(LoadAll());
    for (int32_t type = 0; type < Types::TYPE_COUNT; ++type) {
        EXPECT_FALSE(manager->CreateWeaponOfType(PVector3(1.0f, 0.0f, 1.0f), type).IsValid()) << type;
        EXPECT_EQ(manager->GetPool().Count(), 0) << type;
        EXPECT_EQ(manager->GetLiveCount(type), 0) << type;
    }
    cSpawnRecord record{};
    record.weaponType = Types::TYPE_GATLINGUN;
    EXPECT_FALSE(manager->GetWeaponSpawnPoint(149).Spawn(record));
    EXPECT_FALSE(manager->GetWeaponSpawnPoint(149).GetWeapon().IsValid());
    EXPECT_EQ(manager->GetPool().Count(), 0);
}

// Types a spawn entry or a caller may name that index no table: nothing is made, nothing is counted.
TEST_F(cWeaponManagerTest, TypesOutsideTheTableMakeNothing) {
    WriteData(DemoWeaponData());
    ASSERT_NO_FATAL_FAILURE(LoadAll());
    for (int32_t set : {0, 2}) {
        manager->SetWeaponSet(set);
        for (int32_t type : {-1, 13, 99, INT32_MIN}) {
            SCOPED_TRACE(testing::Message() << "set " << set << " type " << type);
            cSpawnRecord record{};
            record.weaponType = type;
            EXPECT_FALSE(manager->GetWeaponSpawnPoint(4).Spawn(record));
            EXPECT_FALSE(manager->CanSpawnType(type));
            EXPECT_EQ(manager->GetLiveCount(type), 0);
            manager->IncreaseLiveCount(type);
            EXPECT_EQ(manager->CreateWeapon(type, PVector3()), nullptr);
            EXPECT_FALSE(manager->CreateWeaponOfType(PVector3(), type).IsValid());
        }
    }
    EXPECT_FALSE(manager->CreateWeaponByName(PVector3(), "NOSUCHGUN").IsValid());
    EXPECT_FALSE(manager->CreateWeaponByName(PVector3(), nullptr).IsValid());
    EXPECT_EQ(manager->GetPool().Count(), 0);
}

TEST_F(cWeaponManagerTest, TheWeaponSetComesFromTheTweakableOrTheLevelSelectionsChoice) {
    struct cCase {
        int32_t tweakable;
        int32_t choice;
        int32_t set;
    };
    const cCase cases[] = {
        {0, 0, 0}, {1, 0, 1}, {4, 0, 4}, {5, 0, 0}, {-1, 0, 0}, {2, 3, 3}, {2, 7, 2}, {0, 4, 4},
    };
    for (const cCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "iWeaponSet " << test.tweakable << " choice " << test.choice);
        tweak::iWeaponSet.SetInt(test.tweakable, false);
        manager->SetWeaponSetChoice(test.choice);
        manager->Reset();
        EXPECT_EQ(manager->GetWeaponSet(), test.set);
    }
    // A choice made after the reset is in force at once; clearing it gives the tweakable's set back.
    tweak::iWeaponSet.SetInt(1, false);
    manager->SetWeaponSetChoice(3);
    EXPECT_EQ(manager->GetWeaponSet(), 3);
    manager->SetWeaponSetChoice(0);
    EXPECT_EQ(manager->GetWeaponSet(), 1);
    // The sets' types in type order; set 0 holds nothing, so every type is taken as it comes.
    const char* const sets[cWeaponManager::SET_COUNT] = {
        "",
        "BASEBALLBAT,FLAMETHROWER",
        "GUN,SHOTGUN,GATLINGUN,MACHINEGUN",
        "BASEBALLBAT,LAWNMOWER,CHAINSAW,CRICKETBAT",
        "BASEBALLBAT,FLAMETHROWER,BRAINGUN,DANCEGUN",
    };
    for (int32_t set = 0; set < cWeaponManager::SET_COUNT; ++set) {
        manager->SetWeaponSet(set);
        std::string names;
        for (int32_t type = 0; type <= Types::TYPE_COUNT; ++type) {
            if (manager->IsInWeaponSet(type)) {
                names += (names.empty() ? "" : ",") + std::string(type < Types::TYPE_COUNT ? Types::ROWS[type].name : "none");
            }
        }
        EXPECT_EQ(names, sets[set]) << "set " << set;
    }
    manager->SetWeaponSet(0);
    EXPECT_EQ(manager->PickFromWeaponSet(), Types::TYPE_NONE);
}

TEST_F(cWeaponManagerTest, APickFromASetIsUniformOverItsPlaces) {
    manager->SetWeaponSet(2);
    seedRandom(20261215);
    int32_t counts[Types::TYPE_COUNT + 1] = {};
    const int32_t draws = 4000;
    for (int32_t i = 0; i < draws; ++i) {
        const int32_t type = manager->PickFromWeaponSet();
        ASSERT_TRUE(type >= 0 && type <= Types::TYPE_COUNT);
        ++counts[type];
    }
    for (int32_t type : {Types::TYPE_GUN, Types::TYPE_GATLINGUN, Types::TYPE_SHOTGUN, Types::TYPE_MACHINEGUN}) {
        EXPECT_NEAR(counts[type], draws / 4, draws / 20) << Types::ROWS[type].name;
    }
    EXPECT_EQ(counts[Types::TYPE_GUN] + counts[Types::TYPE_GATLINGUN] + counts[Types::TYPE_SHOTGUN] +
                  counts[Types::TYPE_MACHINEGUN],
              draws);
}

TEST_F(cWeaponManagerTest, ThePickupFlashRingAlternatesBetweenTheFirstTwoRecords) {
    WriteData(DemoWeaponData());
    ASSERT_NO_FATAL_FAILURE(LoadAll());
    // Without a particle manager no instance is had: the ring moves on all the same and no record runs.
    std::vector<int32_t> ring;
    for (int32_t i = 0; i < 5; ++i) {
        manager->StartPickupFlash(PMatrix4::identity(), Types::TYPE_GUN);
        ring.push_back(manager->GetFlashRing());
    }
    EXPECT_EQ(Runs(ring), "1,0,1,0,1");
    for (int32_t i = 0; i < cWeaponManager::FLASH_COUNT; ++i) {
        EXPECT_EQ(manager->GetPickupFlash(i).active, 0) << i;
        EXPECT_EQ(manager->GetPickupFlash(i).instance, nullptr) << i;
    }
    manager->CollectWeapons(1.0f);
}

} // namespace

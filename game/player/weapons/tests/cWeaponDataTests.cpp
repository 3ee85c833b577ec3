#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "testing/PrintCapture.h"
#include "testing/SeedCorpus.h"
#include "tools/content/game/WeaponWriter/WeaponWriter.h"

using VRDX::Testing::PrintCapture;
using VRDX::Tools::WeaponWriter;

namespace {

// Bytes in a buffer as aligned as the weapon manager's, with room to spare past their end.
struct WeaponBuffer {
    explicit WeaponBuffer(const std::string& bytes) : words(bytes.size() / 4 + 2, 0u) {
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    const void* data() const { return words.data(); }
    std::vector<uint32_t> words;
};

std::string DemoWeaponBytes() {
    return WeaponWriter::bytes(WeaponWriter::demo());
}

std::string Patched(std::string bytes, size_t at, uint32_t value) {
    std::memcpy(&bytes[at], &value, sizeof(value));
    return bytes;
}

// Damaged weapon data the game refuses, each with the reason it prints. The fuzz target starts from these.
struct HostileWeaponFile {
    const char* name;
    std::string bytes;
    const char* reason;
};

std::vector<HostileWeaponFile> HostileWeaponFiles() {
    const std::string demo = DemoWeaponBytes();
    const size_t records = WeaponWriter::HEADER_SIZE;
    const size_t lastRecord = records + 12 * WeaponWriter::RECORD_SIZE;
    std::string unterminated = demo;
    unterminated.back() = 'X';      // CRICKETBAT's zero, the file's last byte
    std::string longNames = Patched(demo, 0, 1);
    longNames.resize(WeaponWriter::HEADER_SIZE + WeaponWriter::RECORD_SIZE);
    longNames += std::string(cWeaponDataFile::MAX_SIZE, 'N');
    longNames += '\0';              // a name whose zero lies past the bytes read
    return {
        {"empty", std::string(), "fewer bytes than the header"},
        {"header-cut", demo.substr(0, 7), "fewer bytes than the header"},
        {"truncated", demo.substr(0, demo.size() / 2), "more records than the bytes hold"},
        {"records-cut", demo.substr(0, lastRecord + 95), "more records than the bytes hold"},
        {"count-15", Patched(demo, 0, 15), "more records than the bytes hold"},
        {"count-huge", Patched(demo, 0, 0x7fffffff), "more records than the bytes hold"},
        {"count-negative", Patched(demo, 0, 0xffffffff), "a negative record count"},
        {"records-outside", Patched(demo, 4, 0x00100000), "a record offset past the end"},
        {"records-misaligned", Patched(demo, 4, 9), "a misaligned record offset"},
        {"name-outside", Patched(demo, records + 4, 0x7fffffff), "a record name outside the bytes"},
        {"name-before-file", Patched(demo, records + 4, 0xfffffff0), "a record name outside the bytes"},
        {"name-at-end", Patched(demo, lastRecord + 4, (uint32_t)(demo.size() - lastRecord)),
         "a record name outside the bytes"},
        {"unterminated-name", unterminated, "a record name without its terminating zero"},
        {"name-past-cut", longNames, "a record name without its terminating zero"},
    };
}

// The demo file: 13 records in type order, each named as its row, found by type and by exact name.
TEST(WeaponDataTest, DemoFileLoadsWithOneRecordPerType) {
    const std::string bytes = DemoWeaponBytes();
    WeaponBuffer buffer(bytes);
    cWeaponDataFile file;
    PrintCapture capture;
    ASSERT_TRUE(file.Read(buffer.data(), (int64_t)bytes.size(), WeaponWriter::PATH));
    EXPECT_EQ(capture.output, "");
    EXPECT_FALSE(file.IsEmpty());
    EXPECT_EQ(file.GetSize(), bytes.size());
    ASSERT_EQ(file.GetCount(), cWeaponTypeInfo::TYPE_COUNT);
    for (int32_t type = 0; type < cWeaponTypeInfo::TYPE_COUNT; ++type) {
        const cWeaponData* record = file.GetRecord(type);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->GetName(), cWeaponTypeInfo::ROWS[type].name);
        EXPECT_EQ(record->GetType(), type);
        EXPECT_EQ(file.FindRecord(cWeaponTypeInfo::ROWS[type].name), record);
        EXPECT_EQ(record->secondOffset, 0u);
        // Records lie one after another from byte 8.
        EXPECT_EQ((const uint8_t*)record - (const uint8_t*)buffer.data(), 8 + 96 * type);
    }
    EXPECT_EQ(file.GetRecord(-1), nullptr);
    EXPECT_EQ(file.GetRecord(13), nullptr);
    for (const char* name : {"gun", "Dynamite", "GATLINGGUN", "GUN ", "", "CRICKET"}) {
        EXPECT_EQ(file.FindRecord(name), nullptr) << name;
    }
    EXPECT_EQ(file.FindRecord(nullptr), nullptr);
    // The reading never writes into the bytes.
    EXPECT_EQ(std::memcmp(buffer.data(), bytes.data(), bytes.size()), 0);
}

// What the demo's numbers promise the use states.
TEST(WeaponDataTest, DemoNumbersLetEachUseStateWork) {
    const std::string bytes = DemoWeaponBytes();
    WeaponBuffer buffer(bytes);
    cWeaponDataFile file;
    ASSERT_TRUE(file.Read(buffer.data(), (int64_t)bytes.size(), nullptr));
    const cWeaponData& dynamite = *file.GetRecord(cWeaponTypeInfo::TYPE_DYNAMITE);
    EXPECT_STREQ(dynamite.GetName(), "DYNAMITE");
    EXPECT_EQ(dynamite.initialCharge, 0);
    const cWeaponData& flames = *file.FindRecord("FLAMETHROWER");
    EXPECT_GT(flames.range, 5.0f);
    EXPECT_EQ(flames.muzzleRadius, 0.0f);
    const cWeaponData& shotgun = *file.FindRecord("SHOTGUN");
    EXPECT_EQ(shotgun.shotsPerVolley, 5);
    EXPECT_FLOAT_EQ(shotgun.spread, 0.3f);
    // Slower than one volley per shotgun attack animation (the demo character's clip 21 lasts a second).
    EXPECT_LT(shotgun.rateOfFire, 1.0f);
    EXPECT_GT(shotgun.rateOfFire, 0.0f);
    for (const char* bat : {"BASEBALLBAT", "CRICKETBAT"}) {
        const cWeaponData& record = *file.FindRecord(bat);
        EXPECT_NEAR(record.spread, 1.5707964f, 0.1f) << bat;
        EXPECT_FLOAT_EQ(record.range, 2.5f) << bat;
    }
    const cWeaponData& gun = *file.FindRecord("GUN");
    EXPECT_FLOAT_EQ(gun.rateOfFire, 4.0f);
    EXPECT_FLOAT_EQ(gun.chargePerShot, 1.0f);
    for (int32_t type = 0; type < file.GetCount(); ++type) {
        EXPECT_GT(file.GetRecord(type)->pickupRadius, 0.0f) << type;
    }
}

// Each damaged file is refused whole with one line naming the file and the reason: no records.
TEST(WeaponDataTest, HostileFilesAreRefusedWithOneLine) {
    std::vector<HostileWeaponFile> files = HostileWeaponFiles();
    files.push_back({"missing", std::string(), "a file that could not be read"});
    for (const HostileWeaponFile& hostile : files) {
        SCOPED_TRACE(hostile.name);
        // Exactly the bytes, so that ASan sees a read past them.
        std::vector<uint8_t> exact(hostile.bytes.begin(), hostile.bytes.end());
        exact.reserve(1);
        const int64_t bytesRead = std::string(hostile.name) == "missing" ? -1 : (int64_t)exact.size();
        cWeaponDataFile file;
        // Loaded first, so a refusal also forgets what was there.
        const std::string demo = DemoWeaponBytes();
        WeaponBuffer sound(demo);
        ASSERT_TRUE(file.Read(sound.data(), (int64_t)demo.size(), nullptr));
        PrintCapture capture;
        EXPECT_FALSE(file.Read(exact.data(), bytesRead, "WeaponsData.bin"));
        EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
        EXPECT_NE(capture.output.find("\"WeaponsData.bin\""), std::string::npos) << capture.output;
        EXPECT_NE(capture.output.find(hostile.reason), std::string::npos) << capture.output;
        EXPECT_TRUE(file.IsEmpty());
        EXPECT_EQ(file.GetCount(), 0);
        EXPECT_EQ(file.GetRecord(0), nullptr);
        EXPECT_EQ(file.FindRecord("GUN"), nullptr);
    }
}

// Sound files beyond the demo's shape: no records, a name shared by two records through an offset that
// points back before its record, and a name no type has.
TEST(WeaponDataTest, OddButSoundFilesLoad) {
    {
        const std::string bytes = Patched(DemoWeaponBytes(), 0, 0);
        WeaponBuffer buffer(bytes);
        cWeaponDataFile file;
        ASSERT_TRUE(file.Read(buffer.data(), (int64_t)bytes.size(), nullptr));
        EXPECT_EQ(file.GetCount(), 0);
        EXPECT_EQ(file.GetRecord(0), nullptr);
        EXPECT_EQ(file.FindRecord("GUN"), nullptr);
    }
    {
        // Record 1 takes record 0's name ("GUN"): its offset reaches back 96 bytes further than record 0's.
        std::string bytes = DemoWeaponBytes();
        uint32_t first;
        std::memcpy(&first, &bytes[8 + 4], sizeof(first));
        bytes = Patched(bytes, 8 + 96 + 4, first - 96);
        WeaponBuffer buffer(bytes);
        cWeaponDataFile file;
        ASSERT_TRUE(file.Read(buffer.data(), (int64_t)bytes.size(), nullptr));
        EXPECT_STREQ(file.GetRecord(1)->GetName(), "GUN");
        EXPECT_EQ(file.GetRecord(1)->GetType(), cWeaponTypeInfo::TYPE_GUN);
        EXPECT_EQ(file.FindRecord("GUN"), file.GetRecord(0));     // the first record of the name
        EXPECT_EQ(file.FindRecord("BASEBALLBAT"), nullptr);
    }
    {
        // A name pointing at the header's bytes before the records: "\x0d" then zeros, no type's name.
        std::string bytes = Patched(DemoWeaponBytes(), 8 + 4, (uint32_t)-8);
        WeaponBuffer buffer(bytes);
        cWeaponDataFile file;
        ASSERT_TRUE(file.Read(buffer.data(), (int64_t)bytes.size(), nullptr));
        EXPECT_STREQ(file.GetRecord(0)->GetName(), "\x0d");
        EXPECT_EQ(file.GetRecord(0)->GetType(), cWeaponTypeInfo::TYPE_NONE);
    }
}

// The file is looked at up to 24,576 bytes: a file of exactly that size loads whole, a longer one is cut
// (its tail never read), and a record or name that needs the bytes past the cut refuses the file.
TEST(WeaponDataTest, FileIsCutAtItsBufferSize) {
    std::string full = DemoWeaponBytes();
    full.resize(cWeaponDataFile::MAX_SIZE, '\0');
    {
        WeaponBuffer buffer(full);
        cWeaponDataFile file;
        ASSERT_TRUE(file.Read(buffer.data(), (int64_t)full.size(), nullptr));
        EXPECT_EQ(file.GetSize(), cWeaponDataFile::MAX_SIZE);
        EXPECT_EQ(file.GetCount(), 13);
    }
    {
        // The most records the buffer holds, all zero (each named "" by its own first byte), and one more.
        const uint32_t most = (uint32_t)((cWeaponDataFile::MAX_SIZE - 8) / 96);
        std::string longer = Patched(Patched(std::string(cWeaponDataFile::MAX_SIZE, '\0'), 0, most), 4, 8);
        longer += std::string(200, 'T');
        WeaponBuffer buffer(longer);
        cWeaponDataFile file;
        PrintCapture capture;
        ASSERT_TRUE(file.Read(buffer.data(), (int64_t)longer.size(), nullptr));
        EXPECT_EQ(file.GetSize(), cWeaponDataFile::MAX_SIZE);
        EXPECT_EQ(file.GetCount(), (int32_t)most);
        EXPECT_STREQ(file.GetRecord((int32_t)most - 1)->GetName(), "");
        EXPECT_EQ(file.GetRecord((int32_t)most - 1)->GetType(), cWeaponTypeInfo::TYPE_NONE);
        const std::string over = Patched(longer, 0, most + 1);
        WeaponBuffer overBuffer(over);
        EXPECT_FALSE(file.Read(overBuffer.data(), (int64_t)over.size(), nullptr));
        EXPECT_NE(capture.output.find("more records than the bytes hold"), std::string::npos);
    }
}

// With VRDX_SEED_CORPUS set, writes the seeds of the weapon data fuzz target into that folder: the demo file
// and the damaged shapes above.
TEST(WeaponDataTest, WriteFuzzSeeds) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    seeds["WeaponsData.bin"] = DemoWeaponBytes();
    for (const HostileWeaponFile& hostile : HostileWeaponFiles()) {
        seeds[hostile.name] = hostile.bytes;
    }
    VRDX::Testing::writeSeeds(folder, seeds);
}

} // namespace

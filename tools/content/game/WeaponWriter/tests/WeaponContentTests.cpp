#include <gtest/gtest.h>

#include <cstdint>

#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "tools/content/game/WeaponWriter/WeaponWriter.h"
#include "tools/content/game/tests/LoadedContent.h"

using VRDX::Tools::WeaponWriter;

namespace {

// The generated weapon data read as the game reads it: through the file device into a 24,576-byte buffer,
// at the path the weapon manager loads, with a record for each type in type order.
TEST(WeaponContentTest, DemoWeaponDataReadsBackAsWritten) {
    VRDX::Testing::LoadedContent<cWeaponDataFile> loaded(cWeaponDataFile::PATH);
    ASSERT_TRUE(loaded.read);
    EXPECT_EQ((size_t)loaded.size, WeaponWriter::bytes(WeaponWriter::demo()).size());
    const cWeaponDataFile& file = loaded.image;
    ASSERT_EQ(file.GetCount(), cWeaponTypeInfo::TYPE_COUNT);
    const std::vector<WeaponWriter::Record> demo = WeaponWriter::demo();
    for (int32_t type = 0; type < file.GetCount(); ++type) {
        const cWeaponData& record = *file.GetRecord(type);
        SCOPED_TRACE(record.GetName());
        EXPECT_EQ(record.GetType(), type);
        EXPECT_EQ(cWeaponTypeInfo::FromName(record.GetName()), cWeaponTypeInfo::FromType(type));
        EXPECT_EQ(record.initialCharge, demo[type].initialCharge);
        EXPECT_EQ(record.damage, demo[type].damage);
        EXPECT_EQ(record.rateOfFire, demo[type].rateOfFire);
        EXPECT_EQ(record.ignites != 0, demo[type].ignites);
        EXPECT_EQ(record.chargePerShot, demo[type].chargePerShot);
    }
}

} // namespace

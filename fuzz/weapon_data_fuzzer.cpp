// Reads the input as the weapon data file. It either loads whole, and then every record and every record's
// name lies inside the bytes looked at (the first 24,576), each name with its terminating zero and each record
// answering a type or none; or it is refused with exactly one printed line and no records.

#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::LineCount lines;
    // A block of exactly the input's size, as aligned as the weapon manager's buffer.
    const Fuzz::ExactCopy copy(data, size, 16);
    const uint8_t* bytes = copy.get();
    cWeaponDataFile file;
    const bool read = file.Read(bytes, (int64_t)size, "fuzz");
    Fuzz::check(lines.lines == (read ? 0 : 1));
    Fuzz::check(read != file.IsEmpty());
    if (!read) {
        Fuzz::check(file.GetCount() == 0 && file.GetRecord(0) == nullptr && file.FindRecord("GUN") == nullptr);
        return 0;
    }
    const size_t seen = size < cWeaponDataFile::MAX_SIZE ? size : cWeaponDataFile::MAX_SIZE;
    Fuzz::check(file.GetSize() == seen);
    const uint8_t* end = bytes + seen;
    for (int32_t i = 0; i < file.GetCount(); ++i) {
        const cWeaponData* record = file.GetRecord(i);
        const uint8_t* at = (const uint8_t*)record;
        Fuzz::check(at >= bytes && at + sizeof(cWeaponData) <= end);
        const uint8_t* name = (const uint8_t*)record->GetName();
        Fuzz::check(name >= bytes && name < end && std::memchr(name, 0, (size_t)(end - name)) != nullptr);
        const int32_t type = record->GetType();
        Fuzz::check(type >= 0 && type <= cWeaponTypeInfo::TYPE_NONE);
        Fuzz::check(type == cWeaponTypeInfo::TYPE_NONE || file.FindRecord(record->GetName()) != nullptr);
    }
    Fuzz::check(file.GetRecord(file.GetCount()) == nullptr);
    return 0;
}

/*
 * Checks a block of bytes for a table of fixed-size weapon records, then serves those records
 * straight out of the block without copying them. Read lets Check judge the bytes first and keeps
 * pointers into them only when no problem comes back, so the lookups test nothing but their own
 * argument. The block must stay alive and unchanged for as long as the view is used. A refused
 * block leaves the view empty, and each lookup then answers null.
 */
#include "game/player/weapons/cWeaponData.h"

#include <cstring>

#include "engine/core/base/PPrint.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

// Names match whole and the table's names differ, so the row found does not depend on the order searched.
int32_t cWeaponData::GetType() const { return cWeaponTypeInfo::TypeOfName(GetName()); }

cWeaponDataFile::cProblem cWeaponDataFile::Check(const void* bytes, int64_t bytesRead) {
    if (bytesRead < 0) {
        return {"a file that could not be read", 0};
    }
    if (bytes == nullptr) {
        return {"no bytes", 0};
    }
    if (((uintptr_t)bytes & 3) != 0) {
        return {"bytes that are not 4-aligned in memory", 0};
    }
    const size_t size = (uint64_t)bytesRead < MAX_SIZE ? (size_t)bytesRead : MAX_SIZE;
    if (size < HEADER_SIZE) {
        return {"fewer bytes than the header", size};
    }
    const uint8_t* base = (const uint8_t*)bytes;
    int32_t count;
    uint32_t offset;
    std::memcpy(&count, base, sizeof(count));
    std::memcpy(&offset, base + 4, sizeof(offset));
    if (count < 0) {
        return {"a negative record count", 0};
    }
    if (offset > size) {
        return {"a record offset past the end", 4};
    }
    if ((offset & 3) != 0) {
        return {"a misaligned record offset", 4};
    }
    // Offsets past size were refused above, so the subtraction cannot wrap. With size 1000 and
    // offset 8, 992 / 96 is 10 whole records, and a count of 11 is refused.
    if ((uint64_t)count > (size - offset) / RECORD_SIZE) {
        return {"more records than the bytes hold", 0};
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t at = offset + (uint64_t)i * RECORD_SIZE;
        uint32_t nameOffset;
        std::memcpy(&nameOffset, base + at + offsetof(cWeaponData, nameOffset), sizeof(nameOffset));
        // Offsets wrap round as 32-bit numbers, so a name may also lie before its record.
        const uint32_t name = (uint32_t)(at + nameOffset);
        // A record at byte 104 with the stored offset 0xFFFFFFA0 wraps to byte 8, which is
        // accepted.
        if (name >= size) {
            return {"a record name outside the bytes", at + offsetof(cWeaponData, nameOffset)};
        }
        // The search stops at the end of the bytes. GetName hands out a plain C string, so strcmp
        // in FindRecord relies on this zero being there.
        if (std::memchr(base + name, 0, size - name) == nullptr) {
            return {"a record name without its terminating zero", name};
        }
    }
    return {};
}

bool cWeaponDataFile::Read(const void* bytes, int64_t bytesRead, const char* name) {
    const cProblem problem = Check(bytes, bytesRead);
    if (problem.what != nullptr) {
        Clear();
        VRDX::printf("Weapon data %s%s%s(%lld bytes): %s at byte %llu; the level has no weapons\n",
                     name != nullptr ? "\"" : "", name != nullptr ? name : "", name != nullptr ? "\" " : "",
                     (long long)bytesRead, problem.what, (unsigned long long)problem.at);
        return false;
    }
    const uint8_t* base = (const uint8_t*)bytes;
    uint32_t offset;
    // Check has already passed these same bytes, so count and offset are taken over without
    // further tests.
    std::memcpy(&mCount, base, sizeof(mCount));
    std::memcpy(&offset, base + 4, sizeof(offset));
    mpBytes = base;
    mSize = (uint64_t)bytesRead < MAX_SIZE ? (size_t)bytesRead : MAX_SIZE;
    mpRecords = reinterpret_cast<const cWeaponData*>(base + offset);
    return true;
}

void cWeaponDataFile::Clear() {
    *this = cWeaponDataFile();
}

const cWeaponData* cWeaponDataFile::GetRecord(int32_t i) const {
    if (i < 0 || i >= mCount) {
        return nullptr;
    }
    return &mpRecords[i];
}

const cWeaponData* cWeaponDataFile::FindRecord(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < mCount; ++i) {
        if (std::strcmp(mpRecords[i].GetName(), name) == 0) {
            return &mpRecords[i];
        }
    }
    return nullptr;
}

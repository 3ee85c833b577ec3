#pragma once

// Shared by the scene loading benchmarks: the runtime they load into, and the linked objects and data
// blocks their synthetic scenes are made of.
//
//     Bench::startSceneRuntime();                                  // once, before the first database
//     uint64_t userData = Bench::addObjectChain(database, 1000, 10, [](uint32_t i) { return (int32_t)i; });
//     Bench::addBlocks<float>(database, "block", 4, DATA_TYPE_FLOAT4, 256,
//                             [](uint32_t block, uint32_t i) { return (float)(i + block); });

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/platform/PPlatform.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestDataObject.h"
#include "testing/database/PTestObject.h"

namespace VRDX::Bench {

// Swallows the shut-down report of the databases the program leaves behind.
class Silence : public PPrintfCallback {
public:
    void print(const char*) override {}
};

// The test scene classes and the database runtime, up for the rest of the program, with prints silenced, over
// the heap behaviour the game and the viewer have (their engine runtime sets it).
inline void startSceneRuntime() {
    PPlatform::setHeapBehaviour();
    static Silence silence;
    PPrintfCallback::setCallback(&silence);
    Testing::registerTestDataTypes();
    static Testing::DatabaseRuntime runtime;
}

// count objects "object0", "object1", ... holding value(i), each linked to the one made after it, which the
// file holds earlier (newest first), so every link resolves as it is read; every userDataEvery-th one also
// carries that one as user data. The number of user data.
template <typename Value>
uint64_t addObjectChain(PDatabase* database, uint32_t count, uint32_t userDataEvery, Value value) {
    std::vector<Testing::PTestObject*> objects(count);
    char id[32];
    for (uint32_t i = 0; i < count; i++) {
        std::snprintf(id, sizeof(id), "object%u", i);
        objects[i] = database->createObject<Testing::PTestObject>(id, nullptr);
        objects[i]->value = value(i);
    }
    uint64_t userData = 0;
    for (uint32_t i = 0; i + 1 < count; i++) {
        (void)objects[i]->setLinkTo(objects[i + 1]);
        if (i % userDataEvery == 0) {
            (void)objects[i]->addUserData(objects[i + 1], PLinkHandler::getDefault());
            userData++;
        }
    }
    return userData;
}

// blocks data block objects "<prefix>0", "<prefix>1", ..., each of count elements of the data type, whose
// values, read as T, are value(block, i).
template <typename T, typename Value>
void addBlocks(PDatabase* database, const char* prefix, uint32_t blocks, uint32_t typeId, uint32_t count,
               Value value) {
    char id[32];
    for (uint32_t b = 0; b < blocks; b++) {
        std::snprintf(id, sizeof(id), "%s%u", prefix, b);
        Testing::PTestDataObject* block = database->createObject<Testing::PTestDataObject>(id, nullptr);
        block->setBlock(typeId, count);
        T* values = (T*)block->values;
        for (uint32_t i = 0; i < block->getByteSize() / sizeof(T); i++) {
            values[i] = value(b, i);
        }
    }
}

} // namespace VRDX::Bench

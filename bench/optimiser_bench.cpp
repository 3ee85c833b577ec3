// The database optimiser's merge step on a level of 2,000 data blocks and 500 textures, a quarter of each a
// copy of another, every one used by a node: the time of mergeDuplicateObjects, and the content comparisons it
// made (objects whose hashes collide: the name hash keeps 5 bits of each byte, so float data collides often),
// against its floor, a pass that only hashes the same bytes. Building the level and deleting it are outside
// both times. Both run in interleaved rounds; the last line is the merge's time as a ratio of the hash pass's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/tools/PDatabaseOptimiser.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

constexpr uint32_t BLOCKS = 2000;
constexpr uint32_t TEXTURES = 500;
constexpr uint32_t FLOATS = 96;

void use(PDatabase* database, PObject* object, const std::string& id) {
    PNode* user = database->createObject<PNode>(("user" + id).c_str(), nullptr);
    Bench::mustSucceed(user != nullptr);
    Bench::mustSucceed(user->addUserData(object, PLinkHandler::getDefault()));
}

// Every fourth object is a copy of the one before it.
PDatabase* buildLevel(int serial) {
    PResult result = PE_NO_ERROR;
    PDatabase* database = PLinkResolver::findDatabase(
        PDatabase::createDatabase((join("level", serial, ".vrdx")).c_str(), "file:bench", &result));
    Bench::mustSucceed(result);
    float values[FLOATS];
    for (uint32_t i = 0; i < BLOCKS; i++) {
        const std::string id = join("block", i);
        PDataBlock* block = database->createObject<PDataBlock>(id.c_str(), &result);
        Bench::mustSucceed(result);
        Bench::mustSucceed(block->initialiseSingleStream(FLOATS / 3, getDataTypeInfo(DATA_TYPE_FLOAT3),
                                                         &PRenderDataType::vertex));
        const uint32_t pattern = i % 4 == 3 ? i - 1 : i;
        for (uint32_t k = 0; k < FLOATS; k++) {
            values[k] = (float)(k % 7) * 0.5f + (float)pattern;
        }
        std::memcpy(block->getData(), values, sizeof values);
        use(database, block, id);
    }
    for (uint32_t i = 0; i < TEXTURES; i++) {
        const std::string id = join("texture", i);
        PTexture* texture = database->createObject<PTexture>(id.c_str(), &result);
        Bench::mustSucceed(result);
        Bench::mustSucceed(texture->setFormat2D(16, 16, TEXEL_U8X4, 0));
        const uint32_t pattern = i % 4 == 3 ? i - 1 : i;
        uint8_t* pixels = texture->getImageData(0);
        for (uint32_t k = 0; k < 16 * 16 * 4; k++) {
            pixels[k] = (uint8_t)(k * 3 + pattern * 11);
        }
        use(database, texture, id);
    }
    return database;
}

uint32_t hashBytes(uint32_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        hash = hash * 33 + (bytes[i] & 31);
    }
    return hash;
}

class Engine {
public:
    Engine() {
        Bench::mustSucceed(engine.start());
        PLinkResolver::setLinkTracking(true);
    }
    ~Engine() { engine.stop(); }
    PEngineRuntime engine;
};

uint32_t hashPass(PDatabase* level) {
    uint32_t sink = 0;
    for (PDatabase::TypeIterator it(level, &PDataBlock::staticType); it.get() != nullptr; it.next()) {
        const PDataBlock* block = static_cast<const PDataBlock*>(it.get());
        sink += hashBytes(1973, block->getData(), block->getSize());
    }
    for (PDatabase::TypeIterator it(level, &PTexture::staticType); it.get() != nullptr; it.next()) {
        const PTextureImageBlock* raw =
            static_cast<const PTexture*>(it.get())->findImageBlock(&PTextureImageBlockType::raw);
        sink += hashBytes(1973, raw->data, raw->size);
    }
    return sink;
}

} // namespace

int main() {
    Engine engine;
    PDatabase* hashed = buildLevel(0);
    PDatabase* merged = nullptr;
    int serial = 1;
    Extra::PMergeStatistics statistics;
    Bench::Rounds rounds;
    rounds.add(
        "mergeDuplicateObjects", [&] { Bench::mustSucceed(Extra::mergeDuplicateObjects(merged, &statistics)); },
        [&] {
            if (merged != nullptr) {
                Bench::mustSucceed(Extra::removeUnusedObjects(merged));
                Bench::mustSucceed(PLinkResolver::deleteDatabase(merged->getId()));
            }
            merged = buildLevel(serial++);
            statistics = Extra::PMergeStatistics();
        });
    rounds.add("hash pass", [&] { benchmark::DoNotOptimize(hashPass(hashed)); });
    rounds.run(7);
    Bench::mustSucceed(PLinkResolver::deleteDatabase(merged->getId()));
    Bench::mustSucceed(PLinkResolver::deleteDatabase(hashed->getId()));
    std::printf("%u blocks and %u textures, a quarter copies (%u merged, %u full comparisons):\n", BLOCKS, TEXTURES,
                (unsigned)statistics.merged, (unsigned)statistics.fullComparisons);
    rounds.printRatio("mergeDuplicateObjects", "hash pass");
    return 0;
}

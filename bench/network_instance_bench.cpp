// A level load with 1,000 modifier network instances against the same level without them. Both levels hold
// 1,000 skinned meshes of 200 vertices, one SkinLocal network and one shader; the one with instances gives
// each mesh a network instance saved unbound from its shader streams and unbuilt, as a level file holds them
// before their first frame. "without": the level loaded; "with": the level loaded, then each instance bound
// automatically (its shader's streams to its network's outputs and its network's inputs to its mesh) and
// compiled. Deleting the level is outside both times. Both run in interleaved rounds of the loading thread's
// CPU time (the machine's other work stays out); the last line is the load with instances as a ratio of the
// load without them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/modifiers/ModifierRecords.h"
#include "testing/render/RenderRecords.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

const uint32_t MESHES = 1000;
const uint32_t VERTICES = 200;

struct Runtime {
    Runtime() {
        registerRenderRecords();
        registerModifierRecords();
        database = new DatabaseRuntime();
        Bench::mustSucceed(database->result);
    }
    DatabaseRuntime* database; // lives until the program ends
};

std::string level(bool instances) {
    static Runtime runtime;
    PDatabase* database = createTestDatabase(instances ? "with.vrdx" : "without.vrdx");
    Bench::mustSucceed(database != nullptr);
    PResult result = PE_NO_ERROR;
    PModifierNetwork* network = PModifierNetwork::create(database, "skin", &result);
    Bench::mustSucceed(result);
    Bench::mustSucceed(network->setModifierCount(1));
    Bench::mustSucceed(network->setModifier(0, PModifier::findModifier("SkinLocal")));
    Bench::mustSucceed(network->build());
    PShaderGroup* group = database->createObject<PShaderGroup>("look", &result);
    Bench::mustSucceed(result);
    Bench::mustSucceed(group->setStreamCount(3));
    Bench::mustSucceed(group->setStreamDefinition(0, "position", &PRenderDataType::vertex));
    Bench::mustSucceed(group->setStreamDefinition(1, "normal", &PRenderDataType::normal));
    Bench::mustSucceed(group->setStreamDefinition(2, "uv", &PRenderDataType::st));
    PShaderInstance* material = database->createObject<PShaderInstance>("material", &result);
    Bench::mustSucceed(result);
    Bench::mustSucceed(material->setShaderGroup(group));
    const PStreamTypeId pairs[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::skinnableVertex},
                                   {DATA_TYPE_FLOAT3, &PRenderDataType::skinnableNormal},
                                   {DATA_TYPE_FLOAT4, &PRenderDataType::skinWeights},
                                   {DATA_TYPE_UCHAR4, &PRenderDataType::skinIndices},
                                   {DATA_TYPE_FLOAT2, &PRenderDataType::st}};
    for (uint32_t m = 0; m < MESHES; m++) {
        const std::string id = join("mesh", m);
        PRenderDataSource* mesh = database->createObject<PRenderDataSource>(id.c_str(), &result);
        Bench::mustSucceed(result);
        Bench::mustSucceed(mesh->createInterleavedStreams(5, pairs, VERTICES));
        if (!instances) {
            continue;
        }
        PModifierNetworkInstance* instance =
            database->createObject<PModifierNetworkInstance>((join("instance", m)).c_str(), &result);
        Bench::mustSucceed(result);
        Bench::mustSucceed(instance->addSource(mesh, PLinkHandler::getDefault()));
        Bench::mustSucceed(instance->setNetwork(network, true));
        Bench::mustSucceed(instance->setShaderInstance(material, false)); // linked, not bound yet
    }
    std::string bytes;
    Bench::mustSucceed(saveToBytes(database, true, &bytes));
    Bench::mustSucceed(PLinkResolver::deleteDatabase(database->getId()));
    return bytes;
}

// One load of the level (and the instances' binding and compile).
PDatabase* loadLevel(const std::string& bytes, bool instances) {
    PDatabase* database = createTestDatabase(instances ? "levelWith.vrdx" : "levelWithout.vrdx");
    Bench::mustSucceed(database != nullptr);
    Bench::mustSucceed(loadFromBytes(database, bytes, 1u << 20));
    Bench::mustSucceed(PLinkResolver::resolveRequestsForDatabase(database));
    if (instances) {
        for (PDatabase::TypeIterator it(database, &PModifierNetworkInstance::staticType); it.get() != nullptr;
             it.next()) {
            PModifierNetworkInstance* instance = static_cast<PModifierNetworkInstance*>(it.get());
            Bench::mustSucceed(instance->bindAutomatically(true));
        }
    }
    return database;
}

void drop(PDatabase*& database) {
    if (database != nullptr) {
        Bench::mustSucceed(PLinkResolver::deleteDatabase(database->getId()));
        database = nullptr;
    }
}

} // namespace

int main() {
    const std::string without = level(false);
    const std::string with = level(true);
    PDatabase* withLoaded = nullptr;
    PDatabase* withoutLoaded = nullptr;
    Bench::Rounds rounds;
    rounds.add(
        "with instances", [&] { withLoaded = loadLevel(with, true); }, [&] { drop(withLoaded); });
    rounds.add(
        "without instances", [&] { withoutLoaded = loadLevel(without, false); }, [&] { drop(withoutLoaded); });
    rounds.run(15);
    drop(withLoaded);
    drop(withoutLoaded);
    std::printf("a level of %u skinned meshes of %u vertices (the instances add %.0f us):\n", MESHES, VERTICES,
                (rounds.seconds("with instances") - rounds.seconds("without instances")) * 1e6);
    rounds.printRatio("with instances", "without instances");
    return 0;
}

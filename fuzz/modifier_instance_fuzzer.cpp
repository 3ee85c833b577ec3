// Loads the input as a scene file (either codec) with the render, node and modifier records registered, so
// that modifier network instances, their bindings and the process plans they saved are read from outside
// bytes, then compiles every network instance. A load or a compile may fail but must not crash, and what
// a built instance holds must fit what it runs over: every unique input names a stream of a source, in
// stream mode each unique input holds maxElementCount elements, and the output block's layout lies within
// memorySizeForProcess. A built instance whose prepares succeed is then processed once, inline, into
// buffers of the sizes it asked for, and must finish at once with no more elements and indices than it
// reserved. A file that loads is saved again and must load again.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/PScratchAllocator.h"
#include "engine/modifiers/PModifierProcess.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "fuzz/FuzzRuntime.h"
#include "fuzz/SceneFuzzTarget.h"

using namespace VRDX;
using Fuzz::check;

namespace {

void checkPlan(const PModifierNetworkInstance* instance) {
    for (uint32_t u = 0; u < instance->getUniqueInputCount(); u++) {
        const PModifierUniqueInput* input = instance->getUniqueInput(u);
        check(input->source < instance->getSourceCount());
        const PRenderDataSource* source = instance->getSource(input->source);
        check(source != nullptr && input->stream < source->getStreamCount());
        const PRenderStream* stream = source->getStream(input->stream);
        if (instance->getPacketCount() == 0 && stream != nullptr && stream->getDataBlock() != nullptr) {
            check(stream->getElementCount() >= instance->getMaxElementCount());
        }
    }
    const PDataBlock* block = instance->getDynamicStreams().getBlock();
    if (block != nullptr && instance->getDynamicStreams().getCount() != 0) {
        check(block->getSize() <= instance->getVertexBytesNeeded());
    }
    if (instance->getIndexCountNeeded() != 0) {
        const int32_t reserve = instance->getIndexCountNeeded();
        check((uint32_t)(reserve < 0 ? -reserve : reserve) >= instance->getMaxIndexCount());
    }
}

// One frame of the instance, inline: nothing may run past the buffers it reserved.
void processOnce(PModifierNetworkInstance* instance, uint32_t stamp) {
    constexpr uint32_t MOST_BYTES = 1u << 24;
    const int32_t needed = instance->getIndexCountNeeded();
    const uint64_t indexBytes = needed < 0 ? 2 * (uint64_t)-(int64_t)needed : 4 * (uint64_t)needed;
    if (instance->getVertexBytesNeeded() > MOST_BYTES || indexBytes > MOST_BYTES ||
        !instance->updateForTraversal(stamp, nullptr)) {
        return;
    }
    std::vector<uint8_t> vertices(instance->getVertexBytesNeeded());
    std::vector<uint8_t> indices(indexBytes);
    if (!instance->startProcessing(nullptr, vertices.data(), indices.data())) {
        return;
    }
    check(instance->isProcessingFinished(nullptr));
    check(instance->getLastElementCount() <= instance->getMaxElementCount());
    check(instance->getLastIndexCount() <= instance->getMaxIndexCount());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::startSceneRuntime();
    (void)initializeModifierProcessStatics();
    PScratchAllocator::get().initialize(16384);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint32_t stamp = 0;
    (void)PScratchAllocator::get().newFrame();
    PDatabase* database = Fuzz::loadScene("fuzz.vrdx", std::string((const char*)data, size));
    if (database == nullptr) {
        return 0;
    }
    // The links inside the file, then the instances' checks after a load, as a loader runs them.
    (void)PLinkResolver::resolveRequestsForDatabase(database);
    for (PDatabase::TypeIterator it(database, &PModifierNetworkInstance::staticType); it.get() != nullptr;
         it.next()) {
        PModifierNetworkInstance* instance = static_cast<PModifierNetworkInstance*>(it.get());
        (void)instance->postLoadCheck();
        if (instance->isBuilt()) {
            checkPlan(instance); // a loaded plan that survived the checks after the load
        }
        if (instance->rebuild() == PE_NO_ERROR) {
            checkPlan(instance);
            processOnce(instance, ++stamp);
        }
    }
    std::string saved;
    check(Testing::saveToBytes(database, true, &saved) == PE_NO_ERROR);
    Fuzz::deleteScene(Fuzz::reloadScene("again.vrdx", saved));
    Fuzz::deleteScene(database);
    return 0;
}

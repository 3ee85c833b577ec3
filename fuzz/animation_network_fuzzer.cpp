// Loads the input as a scene file into a fresh database with the scene, render and animation records, links
// what the file names within itself, runs the fix-ups (which compile the animation network instances), then
// compiles every network instance again and evaluates it once on this thread. A file may fail to load or
// hold networks that do not compile (cycles, oversized nodes); none may crash, and an instance that did not
// compile must do nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSlot.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "fuzz/FuzzRuntime.h"
#include "fuzz/SceneFuzzTarget.h"

using namespace VRDX;
using Fuzz::check;

static std::vector<PAnimationSlotValue> slotMemory(4096);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::startSceneRuntime();
    check(PAnimationNetworkInstance::initialize(nullptr) == PE_NO_ERROR); // evaluate inline
    PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), (uint32_t)slotMemory.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PDatabase* database = Fuzz::loadScene("fuzz.vrdx", std::string((const char*)data, size));
    if (database == nullptr) {
        return 0;
    }
    (void)PLinkResolver::resolveRequestsForDatabase(database);
    (void)database->runFixups();
    check(PScratchAllocator::get().newFrame() == PE_NO_ERROR);
    for (PDatabase::TypeIterator it(database, &PAnimationNetworkInstance::staticType); it.get() != nullptr;
         it.next()) {
        PAnimationNetworkInstance* instance = static_cast<PAnimationNetworkInstance*>(it.get());
        if (instance->compile() != PE_NO_ERROR) {
            check(instance->getNodeRecordCount() == 0);
        }
        const PResult begun = instance->beginUpdate();
        check(begun == PE_NO_ERROR || begun == PE_INSUFFICIENT_DATA);
        check(!instance->hasPendingJob());
        check(instance->endUpdate() == PE_NO_ERROR);
    }
    Fuzz::deleteScene(database);
    return 0;
}

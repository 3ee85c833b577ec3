#include "engine/core/startup/PEngine.h"

#include <cstdlib>

#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/PBinaryParser.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseRequest.h"
#include "engine/core/database/PDatabaseTypes.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/core/database/PUserAttributeSemantic.h"
#include "engine/core/database/PXMLParser.h"
#include "engine/core/memory/PPageAllocator.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/platform/PTimer.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/startup/PStartupHooks.h"
#include "engine/core/startup/PUtility.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/threads/PThreadPool.h"

namespace VRDX {

static const uint32_t STRING_POOL_CHUNK_SIZE = 10240;
static const size_t SCRATCH_PAGE_SIZE = 16384;
static const uint32_t WORKER_SCRATCH_SIZE = 0x40000;
static const uint32_t WORKER_STACK_SIZE = 10240;
static const uint32_t WORKER_QUEUE_SIZE = 2048;

static bool initialised = false;

// Instance sizes give the creatable types their per-type pools once the tables are built. Results of this
// step and of the registrations after it are not checked: they fail only for unnamed or duplicate records.
static void setInstanceSizes() {
    (void)runStartupHook(HOOK_SET_ANIMATION_INSTANCE_SIZES);
    (void)runStartupHook(HOOK_SET_NODE_INSTANCE_SIZES);
    (void)runStartupHook(HOOK_SET_RENDER_INSTANCE_SIZES);
    (void)runStartupHook(HOOK_SET_MODIFIER_INSTANCE_SIZES);
    PBinaryObject::staticType.setInstanceSize(sizeof(PBinaryObject));
    PUserAttributeList::staticType.setInstanceSize(sizeof(PUserAttributeList));
    PObject::staticType.setInstanceSize(sizeof(PObject));
    PDatabase::staticType.setInstanceSize(sizeof(PDatabase));
    PDatabaseRequest::staticType.setInstanceSize(sizeof(PDatabaseRequest));
    PStream::staticType.setInstanceSize(sizeof(PStream));
    PFileStream::staticType.setInstanceSize(sizeof(PFileStream));
    PParser::staticType.setInstanceSize(sizeof(PParser));
    PXMLParser::staticType.setInstanceSize(sizeof(PXMLParser));
    PBinaryParser::staticType.setInstanceSize(sizeof(PBinaryParser));
}

static void registerTypesOfData() {
    PAnimationKeyType::registerBuiltInKeyTypes();
    (void)runStartupHook(HOOK_REGISTER_RENDER_DATA_TYPES);
    (void)runStartupHook(HOOK_REGISTER_MODIFIERS);
}

// The pools and lists every later step relies on, then the type tables: steps 5 to 13 of start-up, with the
// database layer's engine-wide state made before its first step.
PResult startFoundation() {
    PStringPool::get().initialize(STRING_POOL_CHUNK_SIZE);
    PResult result = createDatabaseState();
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = initializeLinkRequestPools();
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = PLinkResolver::initialize();
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = runStartupHook(HOOK_INITIALIZE_ANIMATION_CHANNELS);
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = runStartupHook(HOOK_INITIALIZE_SHADER_VALUE_FREELIST);
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = PObject::initializeUserDataPool();
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = runStartupHook(HOOK_INITIALIZE_MODIFIER_STATICS);
    if (result != PE_NO_ERROR) {
        return result;
    }
    PScratchAllocator::get().initialize(SCRATCH_PAGE_SIZE);
    return PElementType::buildAllTables();
}

// Steps 6 to 10 of shut-down: the internal database, the semantics and the attribute table, the link
// resolver with every database left, the pools, the database layer's state, the type tables, the string pool
// and the scratch and allocator pages.
void stopFoundation() {
    if (PDatabase::getInternalDatabasePointer() != nullptr) {
        // Nothing links into the internal database: it goes.
        (void)PLinkResolver::deleteDatabase(PDatabase::getInternalDatabase());
    }
    (void)runStartupHook(HOOK_TERMINATE_IMAGE_BLOCK_TYPES);
    PUserAttributeSemantic::terminate();
    PElementType::freeAttributeTable();
    PLinkResolver::terminate();

    PObject::terminateUserDataPool();
    (void)runStartupHook(HOOK_TERMINATE_SHADER_VALUE_FREELIST);
    (void)runStartupHook(HOOK_TERMINATE_MODIFIER_STATICS);
    terminateLinkRequestPools();
    (void)runStartupHook(HOOK_TERMINATE_ANIMATION_CHANNELS);
    destroyDatabaseState();
    PElementType::freeSortedTypeTable();

    PStringPool::get().terminate();
    PScratchAllocator::get().terminate();
    PPageAllocator::getGlobal().freeAll();
}

// Plug-ins register further types, so the tables are built again after them.
static PResult startPlugins() {
    (void)runStartupHook(HOOK_INITIALIZE_SHADER_GROUP_DEFAULTS);
    for (PUtility* utility = PUtility::getFirst(); utility != nullptr; utility = utility->getNext()) {
        const PResult result = utility->initialise();
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PElementType::buildAllTables();
}

// The job modules take the shared worker pools, which start on that first request with these settings.
static PResult startJobs() {
    (void)runStartupHook(HOOK_CREATE_BUILT_IN_NETWORKS);
    PTimer::start();
    PStream::registerHandler(PStream::getFileHandler());
    PThreadPool::setScratchSize(WORKER_SCRATCH_SIZE);
    PThreadPool::setStackSize(WORKER_STACK_SIZE);
    PThreadPool::setQueueSize(WORKER_QUEUE_SIZE);
    PResult result = runStartupHook(HOOK_INITIALIZE_MODIFIER_JOBS);
    if (result == PE_NO_ERROR) {
        result = runStartupHook(HOOK_INITIALIZE_ANIMATION_JOBS);
    }
    if (result == PE_NO_ERROR) {
        result = runStartupHook(HOOK_INITIALIZE_COMPILE_JOBS);
    }
    return result;
}

static void terminateAtExit() {
    terminate();
}

PResult initialize() {
    if (initialised) {
        return PE_NO_ERROR;
    }
    setInstanceSizes();
    registerTypesOfData();
    PResult result = startFoundation();
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = startPlugins();
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = startJobs();
    if (result != PE_NO_ERROR) {
        return result;
    }
    std::atexit(terminateAtExit);
    initialised = true;
    return PE_NO_ERROR;
}

void terminate() {
    if (!initialised) {
        return;
    }
    (void)runStartupHook(HOOK_TERMINATE_MODIFIER_JOBS);
    (void)runStartupHook(HOOK_TERMINATE_ANIMATION_JOBS);
    (void)runStartupHook(HOOK_TERMINATE_COMPILE_JOBS);
    // Nothing uses the worker pools any more; their workers and scratch blocks must go before the memory
    // the engine frees below, and the next start-up creates the pools again.
    PThreadPool::stopAll();
    for (PUtility* utility = PUtility::getFirst(); utility != nullptr; utility = utility->getNext()) {
        (void)utility->terminate(); // shut-down goes on whatever a plug-in answers
    }
    PPlatform::terminate();
    (void)runStartupHook(HOOK_CLEAR_BUILT_IN_NETWORKS);
    (void)runStartupHook(HOOK_RELEASE_RENDER_FLAGS);
    stopFoundation();
    initialised = false;
}

} // namespace VRDX

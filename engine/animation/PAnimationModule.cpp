/*
 * Connects the animation classes to the engine: their type records, their start-up and shut-down
 * functions and the hooks through which databases update network instances.
 * registerAnimationModule runs first and only stores the functions; the stored ones do their work
 * when the start-up code calls them. The update hooks are installed once the job resources exist
 * and are withdrawn before those resources go away, so the two job functions have to stay a pair.
 */
#include "engine/animation/PAnimationModule.h"

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationControllerPerlinNoise.h"
#include "engine/animation/PAnimationEventList.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationSlotFilter.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PAnimationUpdateHooks.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/startup/PEngineClock.h"
#include "engine/core/startup/PStartupHooks.h"

namespace VRDX {

// What the databases' animation update calls for each network instance.
static PResult beginInstanceUpdate(PObject* object) {
    // The cast is unchecked. It relies on the hooks being called only for objects of the type
    // given first in updateHooks.
    return static_cast<PAnimationNetworkInstance*>(object)->beginUpdate();
}

static PResult endInstanceUpdate(PObject* object) {
    return static_cast<PAnimationNetworkInstance*>(object)->endUpdate();
}

// The table has static storage because the database receives its address, not a local copy that
// would end with the call.
static const PAnimationUpdateHooks updateHooks = {
    &PAnimationNetworkInstance::staticType, beginInstanceUpdate, endInstanceUpdate,
    PAnimationNetworkInstance::resetSlotBufferMemory, PAnimationNetworkInstance::getPool};

PResult initializeAnimationJobs() {
    const PResult result = PAnimationNetworkInstance::initializeJobs();
    // A failed set-up installs null instead of the table, so no update is routed to instances
    // without job resources. Running without a pool is not a failure: initializeJobs then succeeds
    // and the hooks are installed for evaluation on the calling thread.
    PDatabase::setAnimationUpdateHooks(result == PE_NO_ERROR ? &updateHooks : nullptr);
    return result;
}

PResult terminateAnimationJobs() {
    // The hooks go first. In the other order an update could still be started through them after
    // the pool and the job freelist were dropped.
    PDatabase::setAnimationUpdateHooks(nullptr);
    return PAnimationNetworkInstance::terminate();
}

void registerAnimationModule() {
    // The engine clock reads the animation time: the particle effects step by it.
    setEngineClock(&PTimeController::getGlobalTime);
    // Base types come before the types derived from them, for example PAnimationNetworkInstance
    // before its simple hierarchy and morph target variants, whose records name it as their
    // parent. Element types such as renameType follow the class that reads and writes them. A new
    // type belongs behind its base.
    PAnimationHierarchyNode::staticType.registerType();
    PAnimationDataSource::staticType.registerType();
    PTimeController::staticType.registerType();
    PTimeIntervalController::staticType.registerType();
    PTimeScaleOffsetController::staticType.registerType();
    PAnimationChannelDataBlock::staticType.registerType();
    PAnimationChannelDataBlock::keysType.registerType();
    PAnimationChannel::staticType.registerType();
    PAnimation::staticType.registerType();
    PAnimation::channelRefType.registerType();
    PAnimation::constantChannelType.registerType();
    PAnimationSet::staticType.registerType();
    PAnimationSet::animationRefType.registerType();
    PAnimationEventList::staticType.registerType();
    PAnimationEventList::eventType.registerType();
    PAnimationEventController::staticType.registerType();
    PAnimationController::staticType.registerType();
    PAnimationControllerPerlinNoise::staticType.registerType();
    PAnimationSlotFilter::staticType.registerType();
    PAnimationSlotFilter::blockType.registerType();
    PAnimationBlenderController::staticType.registerType();
    PAnimationBlenderController::inputType.registerType();
    PAnimationWeightedBlenderController::staticType.registerType();
    PAnimationWeightedBlenderController::weightType.registerType();
    PAnimationOrvTargetBlenderController::staticType.registerType();
    PAnimationTargetBlenderController::staticType.registerType();
    PAnimationTargetBlenderMorphTarget::staticType.registerType();
    PAnimationNetworkInstance::staticType.registerType();
    PAnimationNetworkInstance::renameType.registerType();
    PAnimationNetworkInstanceSimpleHierarchy::staticType.registerType();
    PAnimationNetworkInstanceMorphTarget::staticType.registerType();
    // These calls only fill slots. Nothing is allocated or started until the engine runs the
    // hooks.
    setStartupHook(HOOK_INITIALIZE_ANIMATION_JOBS, initializeAnimationJobs);
    setStartupHook(HOOK_TERMINATE_ANIMATION_JOBS, terminateAnimationJobs);
    setStartupHook(HOOK_SET_ANIMATION_INSTANCE_SIZES, setAnimationInstanceSizes);
    setStartupHook(HOOK_INITIALIZE_ANIMATION_CHANNELS, PAnimationChannel::initialize);
    setStartupHook(HOOK_TERMINATE_ANIMATION_CHANNELS, PAnimationChannel::terminate);
}

// Gives the listed records the size of their C++ class. Element types such as keysType, eventType
// and renameType have no entry, and neither do the bases PAnimationHierarchyNode,
// PAnimationDataSource and PAnimationBlenderController. A new class that can be instantiated needs
// a line here as well as its registration above.
PResult setAnimationInstanceSizes() {
    PTimeController::staticType.setInstanceSize(sizeof(PTimeController));
    PTimeIntervalController::staticType.setInstanceSize(sizeof(PTimeIntervalController));
    PTimeScaleOffsetController::staticType.setInstanceSize(sizeof(PTimeScaleOffsetController));
    PAnimationChannelDataBlock::staticType.setInstanceSize(sizeof(PAnimationChannelDataBlock));
    PAnimationChannel::staticType.setInstanceSize(sizeof(PAnimationChannel));
    PAnimation::staticType.setInstanceSize(sizeof(PAnimation));
    PAnimationSet::staticType.setInstanceSize(sizeof(PAnimationSet));
    PAnimationEventList::staticType.setInstanceSize(sizeof(PAnimationEventList));
    PAnimationEventController::staticType.setInstanceSize(sizeof(PAnimationEventController));
    PAnimationController::staticType.setInstanceSize(sizeof(PAnimationController));
    PAnimationControllerPerlinNoise::staticType.setInstanceSize(sizeof(PAnimationControllerPerlinNoise));
    PAnimationSlotFilter::staticType.setInstanceSize(sizeof(PAnimationSlotFilter));
    PAnimationWeightedBlenderController::staticType.setInstanceSize(
        sizeof(PAnimationWeightedBlenderController));
    PAnimationOrvTargetBlenderController::staticType.setInstanceSize(
        sizeof(PAnimationOrvTargetBlenderController));
    PAnimationTargetBlenderController::staticType.setInstanceSize(sizeof(PAnimationTargetBlenderController));
    PAnimationTargetBlenderMorphTarget::staticType.setInstanceSize(
        sizeof(PAnimationTargetBlenderMorphTarget));
    PAnimationNetworkInstance::staticType.setInstanceSize(sizeof(PAnimationNetworkInstance));
    PAnimationNetworkInstanceSimpleHierarchy::staticType.setInstanceSize(
        sizeof(PAnimationNetworkInstanceSimpleHierarchy));
    PAnimationNetworkInstanceMorphTarget::staticType.setInstanceSize(
        sizeof(PAnimationNetworkInstanceMorphTarget));
    return PE_NO_ERROR;
}

} // namespace VRDX

/*
 * Connects the modifier layer to engine start-up. registerModifierModule registers the data types
 * and stores the other functions in start-up hooks, so sizes, built-in modifiers, networks,
 * processing statics and jobs are set up when the engine runs those hooks, not here. The
 * conversion modifiers are also linked into two family lists, whose heads are kept in this file
 * and handed out by the getters.
 */
#include "engine/modifiers/PModifierModule.h"

#include "engine/core/startup/PModifier.h"
#include "engine/core/startup/PStartupHooks.h"
#include "engine/modifiers/PConversionModifiers.h"
#include "engine/modifiers/PCullTriModifiers.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PModifierProcess.h"
#include "engine/modifiers/PMorphModifiers.h"
#include "engine/modifiers/PTransformModifiers.h"

namespace VRDX {

// Heads of the conversion lists, filled through registerInFamily. They stay null until
// registerBuiltInModifiers has run, and shutting down the built-in networks does not clear them.
static PModifier* fromFloatFamily = nullptr;
static PModifier* toFloatFamily = nullptr;

void registerModifierModule() {
    PModifierNetwork::staticType.registerType();
    PModifierNetwork::entryType.registerType();
    PModifierNetwork::connectionType.registerType();
    // Further types come from the instance class's own table, so a type added there is registered
    // without a change here.
    for (uint32_t i = 0; i < PModifierNetworkInstance::fileTypeCount; i++) {
        PModifierNetworkInstance::fileTypes[i]->registerType();
    }
    PMorphModifierWeightsUserDataObject::staticType.registerType();
    PMorphModifierWeightsUserDataObject::weightsType.registerType();
    setStartupHook(HOOK_SET_MODIFIER_INSTANCE_SIZES, setModifierInstanceSizes);
    setStartupHook(HOOK_REGISTER_MODIFIERS, registerBuiltInModifiers);
    setStartupHook(HOOK_CREATE_BUILT_IN_NETWORKS, PModifierNetwork::createBuiltInNetworks);
    setStartupHook(HOOK_CLEAR_BUILT_IN_NETWORKS, shutDownBuiltInNetworks);
    setStartupHook(HOOK_INITIALIZE_MODIFIER_STATICS, initializeModifierProcessStatics);
    setStartupHook(HOOK_TERMINATE_MODIFIER_STATICS, terminateModifierProcessStatics);
    setStartupHook(HOOK_INITIALIZE_MODIFIER_JOBS, PModifierNetworkInstance::initialize);
    setStartupHook(HOOK_TERMINATE_MODIFIER_JOBS, PModifierNetworkInstance::terminate);
}

// Gives each type record the sizeof of its C++ class; a class missing here would keep whatever
// size its record had.
PResult setModifierInstanceSizes() {
    PModifierNetwork::staticType.setInstanceSize(sizeof(PModifierNetwork));
    PDynamicStream::staticType.setInstanceSize(sizeof(PDynamicStream));
    PModifierNetworkInstance::staticType.setInstanceSize(sizeof(PModifierNetworkInstance));
    PModifierNetworkMultiInstance::staticType.setInstanceSize(sizeof(PModifierNetworkMultiInstance));
    PMorphModifierWeightsUserDataObject::staticType.setInstanceSize(sizeof(PMorphModifierWeightsUserDataObject));
    return PE_NO_ERROR;
}

// A second start-up finds every record registered still; the refusals change nothing.
PResult registerBuiltInModifiers() {
    PModifier* const* transforms = getTransformModifiers();
    for (uint32_t i = 0; i < TRANSFORM_MODIFIER_COUNT; i++) {
        (void)PModifier::registerModifier(transforms[i]);
    }
    PModifier* const* morphs = getMorphModifiers();
    for (uint32_t i = 0; i < MORPH_MODIFIER_COUNT; i++) {
        (void)PModifier::registerModifier(morphs[i]);
    }
    PModifier* const* conversions = getConversionModifiers();
    // isFromFloatConversion picks the list by table index, so it must stay in step with the order
    // of getConversionModifiers.
    for (uint32_t i = 0; i < CONVERSION_MODIFIER_COUNT; i++) {
        (void)PModifier::registerInFamily(isFromFloatConversion(i) ? &fromFloatFamily : &toFloatFamily,
                                          conversions[i]);
    }
    PModifier* const* culling = getCullTriModifiers();
    for (uint32_t i = 0; i < CULLTRI_MODIFIER_COUNT; i++) {
        (void)PModifier::registerModifier(culling[i]);
    }
    return PE_NO_ERROR;
}

// The prepare caches are dropped before the networks they were used with. Only the result of
// clearing the networks is reported.
PResult shutDownBuiltInNetworks() {
    resetTransformModifierCaches();
    return PModifierNetwork::clearBuiltInNetworks();
}

PModifier* getFromFloatFamily() {
    return fromFloatFamily;
}

PModifier* getToFloatFamily() {
    return toFloatFamily;
}

} // namespace VRDX

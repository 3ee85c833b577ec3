#include "engine/registration/PEngineModules.h"

#include "engine/animation/PAnimationModule.h"
#include "engine/core/database/PDatabaseTypes.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/types/PElementType.h"
#include "engine/modifiers/PModifierModule.h"
#include "engine/modifiers/particles/PUtilityParticle.h"
#include "engine/modifiers/particles/effects/PEffectModifiers.h"
#include "engine/render/data/PRenderDataModule.h"
#include "engine/render/gl/PUtilityCoreGL.h"
#include "engine/render/image/PUtilityDDS.h"
#include "engine/render/image/PUtilityInflate.h"
#include "engine/render/image/PUtilityPNG.h"
#include "engine/render/image/PUtilityTGA.h"
#include "engine/render/instances/PRenderInstanceModule.h"
#include "engine/render/interface/PRenderInterfaceModule.h"
#include "engine/render/nodes/PRenderNodeModule.h"
#include "engine/render/shading/PShadingModule.h"
#include "engine/render/shading/PUtilityCg.h"
#include "engine/render/shading/PUtilitySemantic.h"
#include "engine/scene/nodes/PSceneNodeTypes.h"

namespace VRDX {

static PUtilityParticle* particlePlugin = nullptr;
static PUtilityCg* cgPlugin = nullptr;
static PUtilitySemantic* semanticPlugin = nullptr;
static PUtilityDDS* ddsPlugin = nullptr;
static PUtilityPNG* pngPlugin = nullptr;
static PUtilityTGA* tgaPlugin = nullptr;
static PUtilityInflate* inflatePlugin = nullptr;
static PUtilityCoreGL* coreGLPlugin = nullptr;

template <typename T> static PResult constructPlugin(T*& plugin) {
    if (plugin == nullptr) {
        plugin = PMemory::create<T>();
    }
    return plugin != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

PResult registerEngineModules() {
    // Engine foundation.
    PElementType::registerBaseTypes();
    registerDatabaseTypes();
    PUserAttributeList::registerTypes();
    PStream::staticType.registerType();
    PFileStream::staticType.registerType();

    // Scene graph.
    registerSceneNodeTypes();

    // Rendering: the render interface, render data and the shading model with their start-up hooks.
    registerRenderInterfaceModule();
    registerRenderDataModule();
    registerShadingModule();
    registerRenderInstanceModule();
    registerRenderNodeModule();
    PUtilityCoreGL::registerModule();

    // Modifier networks and particles: their records, kernels and start-up hooks.
    registerModifierModule();
    registerParticleModule();
    registerEffectModifiers();

    // Animation: its records and start-up hooks.
    registerAnimationModule();

    // Plug-ins, constructed in this order so that their list (ascending priority, the newest first among
    // equal priorities) runs Cg, CoreGL, Inflate, TGA, PNG, DDS, Semantic, Particle:
    //   "Particle" (255)                   modifier networks and particles
    //   "Cg" (64), "Semantic" (255)        render back end
    //   "DDS", "PNG", "TGA" (255 each)     image loaders
    //   "Inflate" (255)
    //   "CoreGL" (128)                     render back end
    PResult result = constructPlugin(particlePlugin);
    if (result == PE_NO_ERROR) {
        result = constructPlugin(cgPlugin);
    }
    if (result == PE_NO_ERROR) {
        result = constructPlugin(semanticPlugin);
    }
    if (result == PE_NO_ERROR) {
        result = constructPlugin(ddsPlugin);
    }
    if (result == PE_NO_ERROR) {
        result = constructPlugin(pngPlugin);
    }
    if (result == PE_NO_ERROR) {
        result = constructPlugin(tgaPlugin);
    }
    if (result == PE_NO_ERROR) {
        result = constructPlugin(inflatePlugin);
    }
    if (result == PE_NO_ERROR) {
        result = constructPlugin(coreGLPlugin);
    }
    return result;
}

} // namespace VRDX

#include "game/core/assets/cEffectPlacement.h"
#include "game/core/assets/cEffectPool.h"

#include <new>

#include "engine/animation/PTimeController.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/platform/POwner.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/assets/cRenderList.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/cWorldRoles.h"

using namespace VRDX;

namespace {

// Every particle network instance of the emitter starts again from now with all its particles dead.
void RestartParticles(const cEffectInstance& instance) {
    const float now = PTimeController::getGlobalTime();
    for (PRenderInstance* render = instance.emitter->getNode()->getRenderInstanceList(); render != nullptr;
         render = render->next) {
        if (PParticleModifierNetworkInstance* particles = castTo<PParticleModifierNetworkInstance>(render)) {
            particles->resetParticles(now);
        }
    }
}

// Each copy of the effect draws its own particles. Copies may share their instances' names, and a stream started
// from the name alone would make them all alike; the seed comes from the effect and the copy's place in the
// pool instead, so copies differ and a run draws what the last one drew, whatever threads draw.
void SeedCopy(const cEffectInstance& instance, int32_t effect, int32_t copy) {
    if (instance.emitter == nullptr) {
        return;
    }
    const uint32_t seed = ((uint32_t)effect + 1u) * 0x85EBCA6Bu ^ ((uint32_t)copy + 1u) * 0x9E3779B9u;
    for (PRenderInstance* render = instance.emitter->getNode()->getRenderInstanceList(); render != nullptr;
         render = render->next) {
        if (PParticleModifierNetworkInstance* particles = castTo<PParticleModifierNetworkInstance>(render)) {
            particles->setRandomSeed(seed);
        }
    }
}

} // namespace

PDatabaseKey cEffectPool::GetSceneDatabase() const {
    return mContext.scene != nullptr ? mContext.scene->GetDatabase() : 0;
}

bool cEffectPool::Create(int32_t count, int32_t effect) {
    // Made once: the world's unload rewinds the heap under the instances, and they stay in use because nothing
    // takes from that heap after the first load (the stamp reports a pool made again after a rewind).
    if (mCreated) {
        return true;
    }
    mCreated = true;
    mEffect = effect;
    if (count < 1) {
        mFree.Init(nullptr, 0);
        return true;
    }
    cHeap* characters = mContext.heaps != nullptr ? mContext.heaps->GetHeap(HEAP_CHARACTERS) : nullptr;
    cEffectInstance** items = (cEffectInstance**)mStamp.AllocAligned(
        characters, (size_t)count * sizeof(cEffectInstance*), alignof(cEffectInstance*), "cEffectPool");
    int32_t made = 0;
    while (items != nullptr && made < count) {
        void* block = mStamp.AllocAligned(characters, sizeof(cEffectInstance), alignof(cEffectInstance), "cEffectPool");
        if (block == nullptr) {
            break;                              // a smaller pool, never a null instance
        }
        cEffectInstance* instance = new (block) cEffectInstance();
        const cEffectInstance* filled =
            mContext.particles != nullptr ? mContext.particles->CreateEffect(effect, PMatrix4::identity(), 0.0f)
                                          : nullptr;
        if (filled != nullptr) {
            *instance = *filled;
        }
        instance->pool = this;
        SeedCopy(*instance, effect, made);
        items[made++] = instance;
    }
    if (made < count) {
        VRDX::printf("Effect pool of effect %d: room for %d of %d instances in the Characters heap\n", (int)effect,
                     (int)made, (int)count);
    }
    mFree.Init(items, made);
    return true;
}

cEffectInstance* cEffectPool::Take() {
    cEffectInstance* instance = mFree.Peek();
    if (instance == nullptr || instance->emitter == nullptr) {
        return nullptr;
    }
    PDatabaseWriteLock scene(GetSceneDatabase(), false);
    PNode* root = Extra::getFirstRootNode(scene.get());
    if (root == nullptr || root->addChild(instance->emitter->getNode()) != PE_NO_ERROR) {
        return nullptr;                         // nowhere to show it: it stays free
    }
    (void)mFree.Pop();
    RestartParticles(*instance);
    return instance;
}

bool cEffectPool::SpawnAt(const PVector3& position, float rate, float start, float end) {
    cEffectInstance* instance = mFree.Pop();
    if (instance == nullptr) {
        return false;
    }
    if (mContext.particles != nullptr) {
        mContext.particles->AddTimedEffect(instance, position, rate, start, end);
    }
    if (instance->emitter == nullptr) {
        return false;
    }
    // Shown like a taken instance: below the scene root (the timed list detaches it when it comes back).
    PDatabaseWriteLock scene(GetSceneDatabase(), false);
    PNode* root = Extra::getFirstRootNode(scene.get());
    if (root != nullptr) {
        (void)root->addChild(instance->emitter->getNode());
    }
    RestartParticles(*instance);
    return true;
}

void cEffectPool::Release(cEffectInstance* instance) {
    // Only what was taken comes back: a full ring refuses it, and the instance is left as it is.
    if (instance == nullptr || !mFree.Push(instance)) {
        return;
    }
    if (instance->emitter != nullptr) {
        (void)instance->emitter->setEmissionRate(0.0f);
    }
    cEffectPlacement::SetTransform(instance, PMatrix4::identity());
    PNode* node = instance->emitter != nullptr ? instance->emitter->getNode() : nullptr;
    if (node != nullptr && node->getParent() != nullptr) {
        PDatabaseWriteLock scene(node->getDatabase()->getId(), false);
        if (PNode* parent = node->getParent()) {
            (void)parent->removeChild(node);
        }
    }
}

void cEffectPool::Clear() {
    // Each free instance's emitter node (detached since it came back) goes with its network instances.
    while (cEffectInstance* instance = mFree.Pop()) {
        PNode* node = instance->emitter != nullptr ? instance->emitter->getNode() : nullptr;
        instance->emitter = nullptr;
        if (node == nullptr) {
            continue;
        }
        PDatabaseWriteLock scene(node->getDatabase()->getId(), false);
        if (PNode* parent = node->getParent()) {
            (void)parent->removeChild(node);
        }
        POwner<PNode> destroyed(node);
    }
    Reset();
}

#include "engine/core/database/PAnimationUpdateHooks.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/threads/PThreadPoolQueued.h"

namespace VRDX {

// Large enough that the instances of a frame usually go to the workers in one kick: each kick costs the
// workers a wake-up, and the main thread waits for the slowest of them.
static const uint32_t ANIMATION_BATCH = 256;
static const PAnimationUpdateHooks* animationHooks = nullptr;

void PDatabase::setAnimationUpdateHooks(const PAnimationUpdateHooks* hooks) {
    animationHooks = hooks;
}

// Batches of prepared instances: the pool is kicked once per batch and the batch is finished in order.
// An instance that finds no job ends its batch and starts the next one; when it is the first of a batch
// there is no job to wait for that could free one, so the update ends for this frame.
void PDatabase::updateAnimation() {
    const PAnimationUpdateHooks* hooks = animationHooks;
    if (hooks == nullptr || hooks->instanceType == nullptr) {
        return;
    }
    PThreadPoolQueued* pool = hooks->getPool != nullptr ? hooks->getPool() : nullptr;
    PObject* batch[ANIMATION_BATCH];
    TypeIterator it(this, hooks->instanceType);
    bool stalled = false;
    while (it.get() != nullptr && !stalled) {
        hooks->resetSlotBufferMemory();
        uint32_t count = 0;
        while (it.get() != nullptr && count < ANIMATION_BATCH) {
            const PResult result = hooks->beginUpdate(it.get());
            if (result == PE_OUT_OF_MEMORY) {
                stalled = count == 0;
                break;
            }
            if (result == PE_NO_ERROR) {
                batch[count++] = it.get();
            }
            it.next();
        }
        if (pool != nullptr && count != 0) {
            pool->kick();
        }
        for (uint32_t i = 0; i < count; i++) {
            (void)hooks->endUpdate(batch[i]);
        }
    }
    hooks->resetSlotBufferMemory();
}

} // namespace VRDX

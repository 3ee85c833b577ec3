/*
 * Takes contexts and their light arrays from one shared page allocator, so copies are cheap and
 * nothing here frees them.
 */
#include "engine/scene/nodes/PTraversalContext.h"

#include <new>

#include "engine/core/memory/PPageAllocator.h"

namespace VRDX {

PPageAllocator& getFramePageAllocator() {
    return PPageAllocator::getGlobal();
}

PTraversalContext* PTraversalContext::create() {
    void* block = getFramePageAllocator().allocate(sizeof(PTraversalContext));
    return block != nullptr ? new (block) PTraversalContext() : nullptr;
}

uintptr_t PTraversalContext::createArgument() {
    return toArgument(create());
}

PTraversalContext* PTraversalContext::clone(PTraversalContext* target) const {
    PTraversalContext* copy = target != nullptr ? target : create();
    if (copy != nullptr) {
        copy->value = value;
        copy->lightCount = lightCount;
        // The array is shared, not duplicated: an element written through either context shows in
        // both, until allocateLights gives one of them an array of its own.
        copy->lights = lights;
    }
    return copy;
}

bool PTraversalContext::allocateLights(uint32_t count) {
    lightCount = 0;
    lights = nullptr;
    if (count == 0) {
        return true;
    }
    // The entries start out unset; lightCount stays 0 until the caller has filled them, so
    // containsLight reads none too early.
    lights = (PLightNode**)getFramePageAllocator().allocate(sizeof(PLightNode*) * (size_t)count);
    return lights != nullptr;
}

bool PTraversalContext::containsLight(const PLightNode* light) const {
    for (uint32_t i = 0; i < lightCount; i++) {
        if (lights[i] == light) {
            return true;
        }
    }
    return false;
}

} // namespace VRDX

#pragma once

#include <cstdint>

namespace VRDX {

class PLightNode;
class PPageAllocator;

/*
===============================================================================

    PTraversalContext

    The light set of a branch, and the default argument word of the
    visible traversals: a float (-1 after construction), a light count and
    an array of that many light nodes. Root nodes hand their children a
    copy holding their enabled lights; light-influence nodes hand theirs a
    copy with the set their behaviour makes; render nodes keep the one
    that reached them for the renderer.

    Contexts and their light arrays live in the engine's frame page
    allocator (getFramePageAllocator): never freed one by one, gone when
    the render entry points reset it before each root is rendered. So a
    context is good only for the traversal that made it.

    Usage:
        PTraversalContext* copy = PTraversalContext::fromArgument(argument)->clone(nullptr);
        if (copy != nullptr && copy->allocateLights(count)) { copy->lights[copy->lightCount++] = light; }

===============================================================================
*/
class PTraversalContext {
public:
    PTraversalContext() = default;
    virtual ~PTraversalContext() = default;

    // Copies the three fields into target, or into a new context from the frame page allocator when target
    // is null. The target, the new context, or null when it cannot be allocated.
    virtual PTraversalContext* clone(PTraversalContext* target) const;

    // Replaces the light array with room for count lights from the frame page allocator and sets the count
    // to 0. False (no array, count 0) when it cannot be allocated; a count of 0 needs no array.
    bool allocateLights(uint32_t count);
    bool containsLight(const PLightNode* light) const;

    static PTraversalContext* create(); // a new context from the frame page allocator; null without room
    static uintptr_t createArgument();  // the same as an argument word: a traversal's argument function
    static PTraversalContext* fromArgument(uintptr_t argument) { return (PTraversalContext*)argument; }
    static uintptr_t toArgument(PTraversalContext* context) { return (uintptr_t)context; }

    float value = -1.0f;
    uint32_t lightCount = 0;
    PLightNode** lights = nullptr;
};

// The engine's frame page allocator (4096-byte pages, 16-byte alignment): traversal contexts and light
// arrays. Reset by the render entry points before each root is rendered.
PPageAllocator& getFramePageAllocator();

} // namespace VRDX

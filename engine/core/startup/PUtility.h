#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"

namespace VRDX {

/*
===============================================================================

    PUtility

    The base of the engine's plug-ins (the image loaders, the inflate
    filter, the render back end, ...). A plug-in is constructed by an
    explicit call from the module registration before the engine starts,
    never as a static object. Its constructor links it into one global list
    in ascending priority; among equal priorities the most recently
    constructed comes first. Destroying it takes it off the list.

        class PUtilityFoo : public PUtility {
        public:
            PUtilityFoo() : PUtility("Foo", 255) {}
            PResult initialise() override;      // registers what the plug-in adds
            PResult terminate() override;       // undoes it
        };

    The engine's initialize runs initialise of every listed plug-in in list
    order and stops at the first failure, leaving the plug-ins before it
    initialised; the next initialize runs them all again, so initialise must
    cope with being called twice. The engine's terminate runs terminate in
    the same order.

    Every successful initialize also registers the engine's terminate to
    run at program exit, so a plug-in's terminate may run after the things
    it worked with are gone (a window and its rendering context, for one):
    a terminate must check that its context is still alive before it
    touches it, and do nothing otherwise.

    The list is changed and walked on the main thread only.

===============================================================================
*/
class PUtility {
public:
    PUtility(const char* name, uint32_t priority);
    virtual ~PUtility(); // unlinks the plug-in
    PUtility(const PUtility&) = delete;
    PUtility& operator=(const PUtility&) = delete;

    virtual PResult initialise(); // base: 0
    virtual PResult terminate();  // base: 0

    static PUtility* getFirst(); // the list head: the lowest priority
    PUtility* getNext() const { return next; }
    const char* getName() const { return name; }
    uint32_t getPriority() const { return priority; }

    static void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    PUtility* next = nullptr;
    const char* name;
    uint32_t priority;

    static PRegistry<PUtility, &PUtility::next> registry;
};

} // namespace VRDX

#pragma once

#include <memory>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

/*
===============================================================================

    POwner / PHeapOwner

    One owner per object. A POwner holds an engine object and deletes it
    when it goes: delete runs the object's own class operator, which hands
    the memory back to the engine heap (PMemoryBase) or to the pool the
    object came from (database objects, link requests). A PHeapOwner holds
    a record made with PMemory::create and destroys it with
    PMemory::destroy. Both are std::unique_ptr with the engine's deleter:
    move-only, get, release, reset.

    An object made on an error-prone path is held from the start, so every
    early return frees it and the success path hands it on with release:

        POwner<PTexture2D> texture(createImageTexture<PTexture2D>(database));
        if (texture == nullptr) {
            return nullptr;
        }
        if (texture->setFormat(...) != PE_NO_ERROR) {
            return nullptr;                     // the texture goes with the owner
        }
        return texture.release();

===============================================================================
*/
struct PDeleteObject {
    template <typename T> void operator()(T* object) const { delete object; }
};

struct PDestroyHeapObject {
    template <typename T> void operator()(T* object) const { PMemory::destroy(object); }
};

template <typename T> using POwner = std::unique_ptr<T, PDeleteObject>;
template <typename T> using PHeapOwner = std::unique_ptr<T, PDestroyHeapObject>;

// A T made by PMemory::create, held; empty when the heap is exhausted.
template <typename T, typename... Args> PHeapOwner<T> makeHeapOwner(Args&&... args) {
    return PHeapOwner<T>(PMemory::create<T>(static_cast<Args&&>(args)...));
}

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"

namespace VRDX {

/*
===============================================================================

    PUserAttributeSemantic

    The name a user attribute is tagged with. Names are interned in one
    engine-wide list, newest first, so that equal names share one record
    and a semantic can be compared by address.

    A record constructed by code keeps the caller's text, is not owned and
    registers itself unless its name is null or already listed; its
    destructor takes it out again. findOrCreate makes owned records: the
    name is a string-pool copy and the record comes from the semantic pool.
    Engine shut-down (terminate) unlists and frees every owned record and
    the pool; records of code stay listed.

    One spin lock guards the list and the pool, so loads on any thread may
    look up and create semantics.

===============================================================================
*/
class PUserAttributeSemantic {
public:
    explicit PUserAttributeSemantic(const char* name);
    ~PUserAttributeSemantic();
    PUserAttributeSemantic(const PUserAttributeSemantic&) = delete;
    PUserAttributeSemantic& operator=(const PUserAttributeSemantic&) = delete;

    static PUserAttributeSemantic* find(const char* name);             // exact match; null for null or none
    // PE_INSUFFICIENT_DATA no name, PE_DUPLICATE_NAME name listed
    static PResult registerSemantic(PUserAttributeSemantic* semantic);
    static void unregisterSemantic(PUserAttributeSemantic* semantic);  // unlinks it when listed
    // The listed record of the name, else a new owned one; null for a null name or without memory.
    static PUserAttributeSemantic* findOrCreate(const char* name);
    static void terminate();
    static PUserAttributeSemantic* getFirst();

    const char* getName() const { return name; }
    PUserAttributeSemantic* getNext() const { return next; }
    bool isOwned() const { return owned != 0; }

private:
    PUserAttributeSemantic(const char* name, bool owned); // fills the record only; the caller lists it

    const char* name;
    PUserAttributeSemantic* next = nullptr;
    uint8_t owned;

    static PRegistry<PUserAttributeSemantic, &PUserAttributeSemantic::next, &PUserAttributeSemantic::name>
        registry;
};

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"
#include "engine/core/types/PMemoryBase.h"

namespace VRDX {

/*
===============================================================================

    PRenderFlag

    One named render flag: a name that scene files store and a single bit
    taken when the flag is made. Bits come from a process-wide counter that
    starts at 1 and doubles on every take, so the first flag gets 0x1 and the
    64th 0x8000000000000000; after that the counter is 0 and no flag can be
    made (findOrCreate answers null, registerFlag PE_OUT_OF_MEMORY). Bits are
    never given back, also not by a failed creation or at shut-down.

    The registry is a list, newest first; names are unique in it and
    compared byte for byte. Flags made from names while files load
    (findOrCreate) belong to the registry and are freed by
    releaseNamedFlags at engine shut-down; flags that code constructs and
    registers itself stay listed until engine shut-down (terminate), which
    unlists them with their names. The registry is not locked: flags are
    made while files load, and two threads must not make flags at once.

===============================================================================
*/
class PRenderFlag : public PMemoryBase {
public:
    explicit PRenderFlag(bool owned = false); // takes the next bit; no name yet
    PRenderFlag(const PRenderFlag&) = delete;
    PRenderFlag& operator=(const PRenderFlag&) = delete;

    const char* getName() const { return name; }
    uint64_t getBit() const { return bit; }
    PRenderFlag* getNext() const { return next; }
    bool isOwned() const { return owned != 0; }

    // PE_NULL_POINTER null name, PE_INVALID_VALUE a flag of that name is registered, PE_OUT_OF_MEMORY the
    // string pool is exhausted; else the name is copied and the flag registered (its code on failure, the
    // name then dropped again).
    PResult setName(const char* name);

    static uint64_t allocateBit();              // the counter's value; the counter doubles
    static PRenderFlag* find(const char* name); // null for null or an unknown name
    static PRenderFlag* getFirst();
    // PE_INSUFFICIENT_DATA without a name, PE_DUPLICATE_NAME the name is registered, PE_OUT_OF_MEMORY the
    // flag has no bit (the 64 bits are taken).
    static PResult registerFlag(PRenderFlag* flag);
    // The registered flag of that name, else (create) a new registry-owned flag; null on failure.
    static PRenderFlag* findOrCreate(const char* name, bool create);
    // Frees the registry-owned flags; the others stay listed, in reverse order.
    static PResult releaseNamedFlags();
    // Engine shut-down: releaseNamedFlags, then the flags that code made leave the list as well and lose
    // their names, which are in the string pool that goes with the engine; their code may name them again
    // in the next engine. Their bits stay taken.
    static PResult terminate();

private:
    const char* name = nullptr; // in the string pool
    PRenderFlag* next = nullptr;
    uint64_t bit;
    uint8_t owned;

    static PRegistry<PRenderFlag, &PRenderFlag::next, &PRenderFlag::name> registry;
};

} // namespace VRDX

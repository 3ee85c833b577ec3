#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PDatabase;
class PElementType;
class PObject;

/*
===============================================================================

    Instances of a type inside a database

    createInstance makes one object of the type in the database with the
    given id, from the instance pool of the database's entry at the type's
    poolIndex (made on first use: instanceSize rounded up to 16 plus the
    16-byte header, the entry's type's growth and the type's poolName), or
    from the heap for a type without instance size. The object is not added
    to the database. presize grows that pool by count objects at once.

===============================================================================
*/
// PE_INSUFFICIENT_INFORMATION and null without create function, PE_OUT_OF_MEMORY and null when none could be
// made.
PObject* createInstance(PElementType* type, PDatabase* database, const char* id, PResult* result);
// PE_OUT_OF_MEMORY when the pool cannot be made or grown; nothing for a type without instance size.
PResult presize(PElementType* type, PDatabase* database, uint32_t count);

} // namespace VRDX

#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

class PObject;

// Hangs object under owner (its parent object), as data sources hold their streams and index sources
// and segment sets their data sources; a null owner lets the object's database own it again. 5 when the
// owner lives in another database, or is the object or below it (a cycle); nothing changes then.
PResult setOwnerObject(PObject* object, PObject* owner);

} // namespace VRDX

// The roles are abstract classes; this unit gives their library a body and checks that each header stands on
// its own.
#include "game/core/services/cRoles.h"
#include "game/core/services/cAttachedEffects.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cPropHandleRing.h"
#include "game/core/services/cSpawnManagerLink.h"
#include "game/core/services/cSweepContact.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"

// The seams are abstract classes; this unit gives their library a body and checks that each header
// stands on its own.
#include "game/core/services/cPlayerServices.h"
#include "game/core/services/cSpawnManager.h"
#include "game/core/services/cUIServices.h"
#include "game/core/services/cWorldObjectServices.h"
#include "game/core/services/cZombieServices.h"

#pragma once

#include <cstdint>

#include "game/player/character/cClipList.h"

/*
===============================================================================

    cCharacterBuilds

    What the builds of character models and streamed models share across
    models, held by their one owner (cCharacterModels) and used on the
    input/output thread: the build counters that number the networks'
    objects ("TimeController_%d" ...), one for character networks and
    one for streamed models, each advanced once per network built, and
    the clip records of the list being assembled.

===============================================================================
*/
struct cCharacterBuilds {
    int32_t characterNetworks = 0;
    int32_t streamedNetworks = 0;
    cClipRecord clips[cClipList::CAPACITY] = {};
};

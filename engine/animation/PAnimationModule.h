#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Registration of the animation layer

    registerAnimationModule registers its records in this order:
    "ANIMATIONHIERARCHYNODE", "ANIMATIONDATASOURCE", "TIMECONTROLLER",
    "TIMEINTERVALCONTROLLER", "TIMESCALEOFFSETCONTROLLER",
    "ANIMATIONCHANNELDATABLOCK", "KEYS", "ANIMATIONCHANNEL", "ANIMATION",
    "CHANNELREF", "CONSTANTCHANNEL", "ANIMATIONSET", "ANIMATIONREF",
    "ANIMATIONEVENTLIST", "ANIMATIONEVENT", "ANIMATIONEVENTCONTROLLER",
    "ANIMATIONCONTROLLER", "ANIMATIONCONTROLLERPERLINNOISE",
    "ANIMATIONSLOTFILTER", "ANIMATIONSLOTFILTERBLOCK",
    "ANIMATIONBLENDERCONTROLLER", "BLENDERINPUT",
    "ANIMATIONWEIGHTEDBLENDERCONTROLLER", "BLENDERWEIGHT",
    "ANIMATIONORVTARGETBLENDERCONTROLLER",
    "ANIMATIONTARGETBLENDERCONTROLLER",
    "ANIMATIONTARGETBLENDERMORPHTARGET", and fills the start-up slots of
    the animation instance sizes (setAnimationInstanceSizes) and of the
    global channel list (PAnimationChannel::initialize and terminate).
    The engine's key types are registered by engine start-up itself.

===============================================================================
*/
void registerAnimationModule();
PResult setAnimationInstanceSizes();

} // namespace VRDX

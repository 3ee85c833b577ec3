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
    "ANIMATIONTARGETBLENDERMORPHTARGET", "ANIMATIONNETWORKINSTANCE",
    "ANIMCLONERENAME", "ANIMATIONNETWORKINSTANCESIMPLEHIERARCHY",
    "ANIMATIONNETWORKINSTANCEMORPHTARGET", and fills the start-up slots of
    the animation instance sizes (setAnimationInstanceSizes), of the
    global channel list (PAnimationChannel::initialize and terminate) and
    of the network instances' jobs (initializeAnimationJobs: the engine's
    queued pool, the job freelist and the databases' animation update
    hooks; terminateAnimationJobs), and installs the global time
    (PTimeController::getGlobalTime) as the engine clock's reader.
    The engine's key types are registered by engine start-up itself.

===============================================================================
*/
void registerAnimationModule();
PResult setAnimationInstanceSizes();
PResult initializeAnimationJobs();
PResult terminateAnimationJobs();

} // namespace VRDX

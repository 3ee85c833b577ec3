#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

class PModifier;

/*
===============================================================================

    Registration of the modifier layer

    registerModifierModule registers its records in this order:
    "MODIFIERNETWORK", "MODIFIERNETWORKENTRY", "MODIFIERNETWORKCONNECTION",
    "DYNAMICSTREAM", the network instances' elements and the multi
    instance (PModifierNetworkInstance::fileTypes), "MORPHMODIFIERWEIGHTS"
    and "WEIGHTS", and fills the start-up slots of the modifier instance sizes, of the
    built-in modifiers (registerBuiltInModifiers), of the nine built-in
    networks and, at shut-down, of clearing their table (with the prepare
    callbacks' remembered blocks), of the processing statics (the context
    arena and the instances' process hooks) and of the processing jobs
    (PModifierNetworkInstance::initialize and terminate).

    registerBuiltInModifiers registers, results unchecked (they fail only
    for a name registered before): the fourteen transform, skinning and
    lighting modifiers; the nine morph modifiers; the sixteen from-float
    and the sixteen to-float conversions, Float3To11_11_10 and
    11_11_10ToFloat3, each linked into its family list first; the eight
    triangle culling modifiers.

===============================================================================
*/
void registerModifierModule();
PResult setModifierInstanceSizes();
PResult registerBuiltInModifiers(); // 0
PResult shutDownBuiltInNetworks();  // clears the built-in table and the prepare caches; 0

// The family lists of the conversions: from float, to float.
PModifier* getFromFloatFamily();
PModifier* getToFloatFamily();

} // namespace VRDX

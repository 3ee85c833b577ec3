#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/types/PElementType.h"

namespace VRDX {

class PParser;
class PRenderFlag;

/*
===============================================================================

    PLayerUser

    A 64-bit mask of render flags, the base that shader groups and render
    instances carry their flags in. In scene files the mask is a run of
    "LAYER" children, one per flag, each with the flag's name; loading
    makes a flag for every name not met before, so the bits follow the
    order in which names are first met in the running program. Saving
    lists the flags newest first; the order carries no meaning.

===============================================================================
*/
class PLayerUser {
public:
    bool hasFlag(const PRenderFlag* flag) const;
    bool hasAll(uint64_t value) const { return (mask & value) == value; }
    PResult addFlag(const PRenderFlag* flag); // PE_INVALID_VALUE when every bit is in already
    PResult addMask(uint64_t value);          // likewise
    uint64_t getMask() const { return mask; }

    // Reads "LAYER" children while the parser stands on one: PE_CORRUPT_DATA for one without a name or a flag
    // that cannot be made, PE_INVALID_VALUE for a name listed twice; the flags added before a failure stay.
    PResult load(PParser* parser);
    PResult save(PParser* writer) const; // the first failing writer call

    static PElementType layerType; // "LAYER": no parent, not creatable
    static int32_t attributeName;

private:
    uint64_t mask = 0;
};

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/containers/PRegistry.h"
#include "engine/core/types/PDataTypeInfo.h"

namespace VRDX {

/*
===============================================================================

    PDataTypeRegistration

    Makes a data type of a tool or plug-in known to getDataTypeId and
    getDataTypeInfo. The registrant owns the entry and fills in its name,
    sizes and base type; constructing the registration links it at the head
    of the global list and gives it the next id from a counter that starts
    at DATA_TYPE_FIRST_REGISTERED and never goes back, so an id is never
    handed out twice. The id is written into the entry as well. Destroying
    the registration unlinks it. A type of a new component kind is its own
    base type: set entry.baseTypeId = getId() after construction.

    Like the element type registry, the list is changed on the main thread
    during start-up and shut-down only, and only read in between.

===============================================================================
*/
class PDataTypeRegistration {
public:
    explicit PDataTypeRegistration(PDataTypeInfo& entry);
    ~PDataTypeRegistration();
    PDataTypeRegistration(const PDataTypeRegistration&) = delete;
    PDataTypeRegistration& operator=(const PDataTypeRegistration&) = delete;

    uint32_t getId() const { return id; }
    const PDataTypeInfo* getEntry() const { return entry; }

    static const PDataTypeRegistration* findById(uint32_t id);      // null when none
    static const PDataTypeRegistration* findByName(const char* name);   // exact match; null when none

private:
    PDataTypeRegistration* next = nullptr;
    uint32_t id;
    const PDataTypeInfo* entry;

    static PRegistry<PDataTypeRegistration, &PDataTypeRegistration::next> registry;
};

} // namespace VRDX

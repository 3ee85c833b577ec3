#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    Index scans

    findIndexRange: the lowest and highest of count indices, skipping those
    equal to the restart value in the restart forms. It answers false and
    leaves minimum and maximum as they were when no index counts (none, or
    every one is the restart value).

    checkIndices: prints "Index #n (value=v) falls outside of permissable
    range min->max" for every index outside minimum..maximum (restart
    values excepted in the restart forms) and answers how many it printed.

===============================================================================
*/
bool findIndexRange(const uint8_t* indices, uint32_t count, uint32_t* minimum, uint32_t* maximum);
bool findIndexRange(const uint16_t* indices, uint32_t count, uint32_t* minimum, uint32_t* maximum);
bool findIndexRange(const uint32_t* indices, uint32_t count, uint32_t* minimum, uint32_t* maximum);
bool findIndexRange(const uint8_t* indices, uint32_t count, uint8_t restart, uint32_t* minimum,
                    uint32_t* maximum);
bool findIndexRange(const uint16_t* indices, uint32_t count, uint16_t restart, uint32_t* minimum,
                    uint32_t* maximum);
bool findIndexRange(const uint32_t* indices, uint32_t count, uint32_t restart, uint32_t* minimum,
                    uint32_t* maximum);

uint32_t checkIndices(const uint8_t* indices, uint32_t count, uint32_t minimum, uint32_t maximum);
uint32_t checkIndices(const uint16_t* indices, uint32_t count, uint32_t minimum, uint32_t maximum);
uint32_t checkIndices(const uint32_t* indices, uint32_t count, uint32_t minimum, uint32_t maximum);
uint32_t checkIndices(const uint8_t* indices, uint32_t count, uint8_t restart, uint32_t minimum,
                      uint32_t maximum);
uint32_t checkIndices(const uint16_t* indices, uint32_t count, uint16_t restart, uint32_t minimum,
                      uint32_t maximum);
uint32_t checkIndices(const uint32_t* indices, uint32_t count, uint32_t restart, uint32_t minimum,
                      uint32_t maximum);

} // namespace VRDX

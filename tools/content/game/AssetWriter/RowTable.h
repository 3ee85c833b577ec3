#pragma once

#include <cstddef>
#include <cstdint>

namespace VRDX::Tools {

/*
===============================================================================

    findRow

    The entry of a writer's model table (props, pick-ups, explosions,
    giblets, weapons, character props) that stands for an asset table
    row: each table lists its rows once, in any order, with a `row`
    field. Null when the row is none of the table's. The table's bound
    must be known where it is called (the file that defines it).

        const GameProps::Model* GameProps::ofRow(int32_t row) { return findRow(MODELS, row); }

===============================================================================
*/
template <typename Entry, std::size_t N>
const Entry* findRow(const Entry (&table)[N], int32_t row) {
    for (const Entry& entry : table) {
        if (entry.row == row) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace VRDX::Tools

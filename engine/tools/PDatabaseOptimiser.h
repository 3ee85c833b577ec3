#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PDatabase;
class PElementType;
class PObject;

/*
===============================================================================

    Database optimiser

    Shrinks a loaded level database, in this order, under its writer lock:

        mergeDuplicateObjects       every tracked link to an object whose
                                    content equals an earlier one's is
                                    re-pointed at that earlier one; the
                                    duplicate stays for the next step
        removeUnusedObjects         deletes, type by type, every object
                                    that is not external and that no
                                    tracked link points at (deleting one
                                    releases its own links, so what only it
                                    used goes in a later pass)
        removeUnusedSegmentSets     deletes the segment sets that nothing
                                    links to, neither the set nor any of
                                    its segments
        Extra::removeUnusedLeafTransforms (engine/scene/tools)

    All of it needs every link recorded: link tracking switched on before
    the first link anywhere (PLinkResolver::setLinkTracking). Without
    complete records, or with tracking off, each step answers
    PE_INSUFFICIENT_INFORMATION and changes nothing.

    Merge passes, one per type and only for objects of exactly that type:
    shader programs, textures, data blocks, shader groups, shader
    instances, animation channel data blocks. Each object gets a content
    hash (the engine name hash, h = h x 33 + (byte AND 31) from 1973, over
    the bytes compared); the records are sorted by (hash, position in the
    database's type order), and only records of one hash are compared in
    full, so the survivor of a group of equal objects is the earliest in
    database order on every run. No address goes into a hash: a linked
    object enters by its id. Content equality starts with the object
    test (same no-save byte, same user data), then per type:

        shader program  the code blocks: kind, profile, type, entry name,
                        flags, streams, parameters and code bytes
        texture         both have a "Raw" block with identical bytes, and
                        the same dimensions, texel format and mip levels
        data block      element count, size, stream descriptors (render
                        type, data type, stride, offset) and data
        shader group    no render-interface shader attached to either;
                        the parameter definitions and the default values
                        (the same values present in both), sorting flag,
                        sort priority, streams and every pass field
        shader instance the same shader group and sort key, and the same
                        overrides present in both, each of the same type,
                        format, links and numbers (an instance with an
                        override more is never merged into one without)
        channel data    key count, key type and keys

    The removal pass of modifier networks finds their records by element
    name ("MODIFIERNETWORK"); a process that has not registered them skips
    it.

        PLinkResolver::setLinkTracking(true);   // at start-up, before any load
        ...load the level...
        result = Extra::mergeDuplicateObjects(level);
        result = Extra::removeUnusedObjects(level);
        Extra::removeUnusedLeafTransforms(level);

===============================================================================
*/
namespace Extra {

// What the merge passes did.
struct PMergeStatistics {
    uint32_t hashed = 0;          // objects hashed
    uint32_t fullComparisons = 0; // content comparisons of two objects with one hash
    uint32_t merged = 0;          // duplicates whose links went to an earlier object
};

// The first non-zero pass result, else 0; PE_OUT_OF_MEMORY when a pass cannot make its work array.
PResult mergeDuplicateObjects(PDatabase* database, PMergeStatistics* statistics = nullptr);
PResult removeUnusedObjects(PDatabase* database);
PResult removeUnusedSegmentSets(PDatabase* database);

// Whether the link records are complete enough for the steps above: tracking on, no link unrecorded.
bool areLinkRecordsComplete();

// The content test of the merge passes for two objects of one type (false for types without a pass).
bool haveEqualContent(const PObject* a, const PObject* b);

} // namespace Extra

} // namespace VRDX

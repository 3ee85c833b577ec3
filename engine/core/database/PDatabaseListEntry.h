#pragma once

#include <cstdint>

#include "engine/core/containers/PRedBlackTreeNode.h"

namespace VRDX {

/*
===============================================================================

    PDatabaseListEntry

    The node by which the database registry's tree holds a database, kept
    in id order by the link resolver.

    beingRead is set by a loader that reads a file into the database,
    while it holds the database's writer lock. Until the database is
    marked loaded, or deleted because the read failed, load requests and
    the loading steps of its links wait for the read to end instead of
    touching it.

    The rest belongs to the registry: the chain of its name index and the
    hash of the name the database is indexed under, and the mark by which
    a graph walk knows the databases it has met (both written under the
    registry's locks).

===============================================================================
*/
class PDatabaseListEntry : public PRedBlackTreeNode {
public:
    volatile uint32_t beingRead = 0;
    PDatabaseListEntry* nextWithNameHash = nullptr;
    uint32_t nameHash = 0;
    uint64_t walkMark = 0;
};

} // namespace VRDX

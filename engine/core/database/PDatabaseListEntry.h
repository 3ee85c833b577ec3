#pragma once

#include "engine/core/containers/PRedBlackTreeNode.h"

namespace VRDX {

/*
===============================================================================

    PDatabaseListEntry

    The node by which the database registry's tree holds a database, kept
    in id order by the link resolver.

===============================================================================
*/
class PDatabaseListEntry : public PRedBlackTreeNode {};

} // namespace VRDX

#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

class PRenderInstance;
class PVisibleRenderNode;

namespace Extra {

/*
===============================================================================

    Render node lists, as the builders use them

    The one place where the builders put render instances into a visible
    render node's list and take them out again.

    SEAM: the render nodes' own list operations (PVisibleRenderNode::
    addRenderInstance and removeRenderInstance, with the node owning,
    saving, cloning and deleting its instances) are not in the node yet.
    Until they are, addToRenderNode refuses what they refuse (PE_INVALID_VALUE
    for no node or instance, an instance of another database or one that
    is in a list already), makes the node the instance's render node and
    pushes it at the head of the list through setRenderInstanceList;
    removeFromRenderNode unlinks it (PE_NOT_FOUND when it is not listed).
    The instance's parent link is not set, so its database still owns,
    saves and deletes it. Once the node has the operations, these two
    forward to them and nothing else in the builders changes.

===============================================================================
*/
PResult addToRenderNode(PVisibleRenderNode* node, PRenderInstance* instance);
PResult removeFromRenderNode(PVisibleRenderNode* node, PRenderInstance* instance);

} // namespace Extra

} // namespace VRDX

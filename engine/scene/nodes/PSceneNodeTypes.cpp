#include "engine/scene/nodes/PSceneNodeTypes.h"

#include "engine/core/startup/PStartupHooks.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

void registerSceneNodeTypes() {
    PNode::staticType.registerType();
    PNode::transformType.registerType();
    PNode::boundingBoxType.registerType();
    setStartupHook(HOOK_SET_NODE_INSTANCE_SIZES, setNodeInstanceSizes);
}

PResult setNodeInstanceSizes() {
    PNode::staticType.setInstanceSize(sizeof(PNode));
    return PE_NO_ERROR;
}

} // namespace VRDX

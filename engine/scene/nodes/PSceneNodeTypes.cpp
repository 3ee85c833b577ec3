/*
 * Registers the scene node types and their data elements, and puts three functions into start-up
 * slots for later. setNodeInstanceSizes is one of them: it is not called here but runs through its
 * hook, after registration has made the types known.
 */
#include "engine/scene/nodes/PSceneNodeTypes.h"

#include "engine/core/startup/PStartupHooks.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PLightInfluenceNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PPortalNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PSkeleton.h"

namespace VRDX {

void registerSceneNodeTypes() {
    // Base types come before the types derived from them: PNode leads, and PVisiblePortalNode
    // precedes PPortalNode.
    PNode::staticType.registerType();
    PNode::transformType.registerType();
    PNode::boundingBoxType.registerType();
    PRootNode::staticType.registerType();
    PCompileNode::staticType.registerType();
    PLightNode::staticType.registerType();
    PCameraNode::staticType.registerType();
    PLightInfluenceNode::staticType.registerType();
    PLightInfluenceNode::influenceType.registerType();
    PVisiblePortalNode::staticType.registerType();
    PPortalNode::staticType.registerType();
    PLightInfluenceBehavior::registerBuiltInBehaviors();
    PJointNode::staticType.registerType();
    PBundleNode::staticType.registerType();
    PSkeleton::staticType.registerType();
    PSkeleton::inverseBindType.registerType();
    // The slots take plain function addresses, so nothing is sized and no job is set up at this
    // point.
    setStartupHook(HOOK_SET_NODE_INSTANCE_SIZES, setNodeInstanceSizes);
    setStartupHook(HOOK_INITIALIZE_COMPILE_JOBS, PCompileNode::initialiseJobs);
    setStartupHook(HOOK_TERMINATE_COMPILE_JOBS, PCompileNode::terminateJobs);
}

PResult setNodeInstanceSizes() {
    // Each size must be that of the type's own class, since a derived node can be larger than its
    // base. A new node class needs a line here as well as in registerSceneNodeTypes. Data elements
    // such as PSkeleton::inverseBindType, which has no create function, get no size.
    PNode::staticType.setInstanceSize(sizeof(PNode));
    PRootNode::staticType.setInstanceSize(sizeof(PRootNode));
    PCompileNode::staticType.setInstanceSize(sizeof(PCompileNode));
    PLightNode::staticType.setInstanceSize(sizeof(PLightNode));
    PCameraNode::staticType.setInstanceSize(sizeof(PCameraNode));
    PLightInfluenceNode::staticType.setInstanceSize(sizeof(PLightInfluenceNode));
    PVisiblePortalNode::staticType.setInstanceSize(sizeof(PVisiblePortalNode));
    PPortalNode::staticType.setInstanceSize(sizeof(PPortalNode));
    PJointNode::staticType.setInstanceSize(sizeof(PJointNode));
    PBundleNode::staticType.setInstanceSize(sizeof(PBundleNode));
    PSkeleton::staticType.setInstanceSize(sizeof(PSkeleton));
    return PE_NO_ERROR;
}

} // namespace VRDX

/*
 * Makes the render node classes known to the type system and supplies their object sizes at
 * start-up. Registration comes first; the sizes follow when the start-up hook runs.
 */
#include "engine/render/nodes/PRenderNodeModule.h"

#include "engine/core/startup/PStartupHooks.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/instances/PRenderInstanceModule.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/nodes/PSkyBoxNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"

namespace VRDX {

void registerRenderNodeTypes() {
    PVisibleRenderNode::staticType.registerType();
    PRenderNode::staticType.registerType();
    PSkinNode::staticType.registerType();
    PSkinNode::jointType.registerType();
    Extra::PSkyBoxNode::staticType.registerType();
    // The instance code gets the detach function as a pointer, so it can call the node class
    // without depending on it.
    PRenderInstance::setRenderNodeDetach(&PVisibleRenderNode::detachRenderInstance);
}

void registerRenderNodeModule() {
    registerRenderNodeTypes();
    setStartupHook(HOOK_SET_RENDER_INSTANCE_SIZES, setRenderNodeInstanceSizes);
}

PResult setRenderNodeInstanceSizes() {
    // The render records below them first: instances, shading, render data.
    const PResult result = setRenderInstanceTypeSizes();
    // These sizes are set even if the call above failed; its result is still what the caller gets.
    // The joint type has no size here because no object is created from it.
    PVisibleRenderNode::staticType.setInstanceSize(sizeof(PVisibleRenderNode));
    PRenderNode::staticType.setInstanceSize(sizeof(PRenderNode));
    PSkinNode::staticType.setInstanceSize(sizeof(PSkinNode));
    Extra::PSkyBoxNode::staticType.setInstanceSize(sizeof(Extra::PSkyBoxNode));
    return result;
}

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PModifierNetwork;
class PModifierNetworkInstance;
class PModifierNetworkMultiInstance;
class PObject;
class PRenderDataSource;
class PRenderStreamInstance;
class PRenderStreamMultiInstance;
class PSegmentSet;
class PShaderInstance;
class PVisibleRenderNode;

namespace Extra {

/*
===============================================================================

    Render instance creation

    Makes a visible render node draw geometry: a render instance per data
    source or per segment of a segment set, created in the node's database
    under a name made unique ("instance", "multiInstance",
    "instancedInstance"), put into the node's list (at its head) and given
    its sources, its index source and its shader instance, in that order:

        createRenderStreamInstance        add source; indices from the
                                          source; shader instance
        createRenderStreamMultiInstance   instance count; add source; add
                                          instanceSource; indices from
                                          the first; shader instance

    The shader instance is set with rebinding, so the instance's stream
    slots are bound to the sources' streams by render type and resolved
    (PRenderStreamInstance::setShaderInstance). Every builder answers the
    first failing step's code unchanged and is all or nothing: on failure
    each instance (and shader instance) it made is taken out of the node's
    list and deleted, so the list is as it was. The segment-set forms call
    the single form for every non-null segment in order.

        Extra::createRenderStreamInstances(node, Extra::createCubeSegmentSet(database, 1, 0, 0, 1, &result),
                                           material);

    Modifier network instances (createModifierNetworkInstance and the
    forms below) answer PE_UNSUPPORTED: that render instance kind is not
    in the engine yet.

===============================================================================
*/

PResult createRenderStreamInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                                   PShaderInstance* shaderInstance);
PResult createRenderStreamMultiInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                                        PRenderDataSource* instanceSource, PShaderInstance* shaderInstance,
                                        uint32_t instanceCount);
PResult createRenderStreamInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet,
                                    PShaderInstance* shaderInstance);
PResult createRenderStreamMultiInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet,
                                         PRenderDataSource* instanceSource, PShaderInstance* shaderInstance,
                                         uint32_t instanceCount);

// PE_UNSUPPORTED until modifier network instances exist.
PResult createModifierNetworkInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                                      PShaderInstance* shaderInstance, PModifierNetwork* network);
PResult createModifierNetworkMultiInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                                           PRenderDataSource* instanceSource, PShaderInstance* shaderInstance,
                                           PModifierNetwork* network, uint32_t instanceCount);
PResult createModifierNetworkInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet,
                                       PShaderInstance* shaderInstance, PModifierNetwork* network);
PResult createModifierNetworkMultiInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet,
                                            PRenderDataSource* instanceSource,
                                            PShaderInstance* shaderInstance, PModifierNetwork* network,
                                            uint32_t instanceCount);
// For every render stream instance of the node with a shader instance, a modifier network instance over the
// same segments of the shared segment set (findSharedSegmentSet) or of replacementSet.
PResult addModifierNetworkInstances(PVisibleRenderNode* node, PModifierNetwork* network,
                                    PSegmentSet* replacementSet = nullptr);

// An empty instance under the name (not made unique), put into the node's list; null with the creation's or
// the list's failure (the instance is deleted then).
PRenderStreamInstance* createRenderStreamInstanceChild(PVisibleRenderNode* node, const char* name,
                                                       PResult* result);
PRenderStreamMultiInstance* createRenderStreamMultiInstanceChild(PVisibleRenderNode* node, const char* name,
                                                                 PResult* result);
PModifierNetworkInstance* createModifierNetworkInstanceChild(PVisibleRenderNode* node, const char* name,
                                                             PResult* result); // PE_UNSUPPORTED
PModifierNetworkMultiInstance* createModifierNetworkMultiInstanceChild(PVisibleRenderNode* node,
                                                                       const char* name,
                                                                       PResult* result); // PE_UNSUPPORTED

// The object as that kind, else null.
PShaderInstance* asShaderInstance(PObject* object);
PRenderStreamInstance* asRenderStreamInstance(PObject* object);
PModifierNetworkInstance* asModifierNetworkInstance(PObject* object); // null until the kind exists

// Every render stream instance of the node (in list order, as the list was before the call) drawn again
// instanceCount times: a render stream multi-instance "instancedInstance" with the instance's sources plus
// instanceSource after them, its index source, and as shader instance either the one given or, for a
// shader group, a new "<group id>Instance" of the group with the instance's parameter values by name.
// PE_INVALID_VALUE (nothing made) unless shaderGroupOrInstance is a shader group or a shader instance. The
// existing instances stay.
PResult createInstancedInstances(PVisibleRenderNode* node, PObject* shaderGroupOrInstance,
                                 PRenderDataSource* instanceSource, uint32_t instanceCount);

} // namespace Extra

} // namespace VRDX

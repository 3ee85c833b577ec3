#pragma once

#include <cstdint>

#include "engine/core/startup/PModifier.h"

namespace VRDX {

class PNode;

/*
===============================================================================

    The transform, skinning and lighting modifiers

    Fourteen stream modifiers ({render data type, data type} per stream):

    ScreenTransform, SkinToScreenTransform  Vertex / SkinnableVertex float3
                                            -> ScreenVertex float4, by the
                                            screen matrix
    ScreenTransform4f                       Vertex float4 -> ScreenVertex
                                            float4 (its w ignored)
    objectToWorldNormals                    Normal float3 -> WorldNormal
                                            float3, by the world matrix
    WorldScreenTransform                    WorldVertex float3 ->
                                            ScreenVertex float4, by VP
    Skin, SkinVertex                        SkinnableVertex, SkinnableNormal
                                            float3, SkinWeights float4,
                                            SkinIndices uchar4 (SkinVertex
                                            without the normal) ->
                                            WorldVertex, WorldNormal float3,
                                            by the world palette
    SkinLocal, SkinLocalTangent,            the same (SkinLocalTangent with
    SkinVertexLocal                         SkinnableTangent after the
                                            normal) -> Vertex, Normal,
                                            Tangent float3, by the node
                                            palette
    BasicLight, BasicMaterialLight          Vertex, Normal float3 -> Color
                                            float4, node-space lights
    BasicWorldLight, BasicWorldMaterialLight WorldVertex, WorldNormal ->
                                            Color, world-space lights

    The material variants declare the shader parameter {"color", 1, 2}
    and scale each light's colour by its first four floats. The blocks and
    kernels are in PModifierBlocks.h and PTransformKernels.h.

    The matrix and light prepares keep one block each (the material ones
    none: they go through the plain light prepares), by stamp and node,
    and the camera for the three matrix blocks. The palette prepares keep
    a palette per node and space from frame to frame (PJointPaletteCache),
    built again only when the node moved or its pose or skeleton changed.
    resetTransformModifierCaches forgets them all (engine shut-down).

===============================================================================
*/
const uint32_t TRANSFORM_MODIFIER_COUNT = 14;

// The fourteen records in the order engine start-up registers them.
PModifier* const* getTransformModifiers();

void resetTransformModifierCaches();

// The node-dependent blocks of the prepares, for the node an instance is drawn for. The joint palette of a
// skin node (world space: joint world matrices; node space: the skin's joint matrices), identity for any
// other node; JOINT_PALETTE_SIZE bytes.
void buildNodeJointPalette(void* block, const PNode* node, bool worldSpace);
// The light block of the lights that reached the node in the traversal of the stamp (none for a node that
// is no render node), positions in world or node space; sizeof(PLightBlock) bytes.
void buildNodeLightBlock(void* block, const PNode* node, uint32_t stamp, bool nodeSpace);

} // namespace VRDX

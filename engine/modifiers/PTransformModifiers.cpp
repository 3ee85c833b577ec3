/*
 * Defines the built-in modifiers that transform, skin and light vertex streams. Each ties a
 * prepare callback to a kernel and to tables naming the streams it reads and writes. The prepare
 * turns an instance's node, and where needed the camera, into one block of constants, which the
 * kernel applies to the vertices. Matrix and light blocks are requested by stamp, node and camera,
 * joint palettes by node and frame number, and the caches for both sit in one shared state. A
 * prepare that lacks its node or matrix returns null with size zero.
 */
#include "engine/modifiers/PTransformModifiers.h"

#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PJointPaletteCache.h"
#include "engine/modifiers/PModifierBlocks.h"
#include "engine/modifiers/PModifierSceneAccess.h"
#include "engine/modifiers/PTransformKernels.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

namespace {

// The prepares' state: the remembered block of each matrix and light prepare, and the joint palettes of
// the two spaces. One for the engine, reached by the prepares only (plain callbacks without a context);
// shut-down frees what it holds.
struct PTransformPrepareState {
    // Each prepare needs a cache of its own. A request carries stamp, node, camera and size but
    // not which matrix is wanted, so with a shared cache two prepares asking for the same node and
    // camera could not be told apart.
    PModifierBlockCache screenMatrix;
    PModifierBlockCache worldMatrix;
    PModifierBlockCache viewProjection;
    PJointPaletteCache worldPalettes;
    PJointPaletteCache nodePalettes;
    PModifierBlockCache worldLights;
    PModifierBlockCache nodeLights;
};

// Built on the first call, so it does not depend on the order in which static objects of other
// sources are initialised. The language guards only this construction against concurrent callers,
// not later use of the caches.
PTransformPrepareState& prepareState() {
    static PTransformPrepareState state;
    return state;
}

// The shared way out for a prepare with nothing to offer. The size is cleared along with the null
// result so that the caller is not left with the value it passed in.
const void* noBlock(uint32_t* size) {
    *size = 0;
    return nullptr;
}

const void* prepareScreenMatrix(uint32_t stamp, PModifierNetworkInstance* instance, const PNode* camera,
                                uint32_t* size) {
    const PNode* node = PModifierSceneAccess::getInstanceNode(instance);
    const PMatrix4* viewProjection = PModifierSceneAccess::getViewProjection(camera);
    if (node == nullptr || viewProjection == nullptr) {
        return noBlock(size);
    }
    // The matrix depends on both node and camera, so both identify the block. The lambda captures
    // locals by reference and is therefore valid only until this function returns.
    return prepareState().screenMatrix.prepare(stamp, node, camera, sizeof(PMatrix4), size, [&](void* block) {
        buildScreenMatrix(block, *viewProjection, node->getWorldMatrix());
    });
}

const void* prepareWorldMatrix(uint32_t stamp, PModifierNetworkInstance* instance, const PNode* camera,
                               uint32_t* size) {
    const PNode* node = PModifierSceneAccess::getInstanceNode(instance);
    if (node == nullptr) {
        return noBlock(size);
    }
    return prepareState().worldMatrix.prepare(stamp, node, camera, sizeof(PMatrix4), size,
                                              [&](void* block) { *(PMatrix4*)block = node->getWorldMatrix(); });
}

// The content comes from the camera alone, so a missing node does not stop this prepare as it does
// the others; the node only goes along as part of the request.
const void* prepareViewProjection(uint32_t stamp, PModifierNetworkInstance* instance, const PNode* camera,
                                  uint32_t* size) {
    const PNode* node = PModifierSceneAccess::getInstanceNode(instance);
    const PMatrix4* viewProjection = PModifierSceneAccess::getViewProjection(camera);
    if (viewProjection == nullptr) {
        return noBlock(size);
    }
    return prepareState().viewProjection.prepare(stamp, node, camera, sizeof(PMatrix4), size,
                                                 [&](void* block) { *(PMatrix4*)block = *viewProjection; });
}

// What the palettes are made of: a node that is no skin, or a skin without skeleton, fills no entry (its
// palettes are identity).
PModifierSkin getNodeSkin(const PNode* node) {
    PModifierSkin skin = {0, nullptr, nullptr};
    if (!PModifierSceneAccess::getSkin(node, &skin)) {
        // Set back to empty, so that nothing getSkin may have written before reporting failure
        // reaches the palette.
        skin = {0, nullptr, nullptr};
    }
    return skin;
}

// The node's palette of the space, kept from frame to frame and built again when its inputs changed.
const void* preparePalette(PJointPaletteCache& palettes, PModifierNetworkInstance* instance, bool worldSpace,
                           uint32_t* size) {
    const PNode* node = PModifierSceneAccess::getInstanceNode(instance);
    if (node == nullptr) {
        return noBlock(size);
    }
    // A null matrix asks for the palette in node space, a matrix for one that also carries the
    // node into world space. The frame number stands in for the stamp the other caches use.
    const void* block = palettes.prepare(node, PScratchAllocator::get().getFrameNumber(), getNodeSkin(node),
                                         worldSpace ? &node->getWorldMatrix() : nullptr);
    *size = block != nullptr ? JOINT_PALETTE_SIZE : 0;
    return block;
}

// Stamp and camera are ignored: a palette depends on the node, its skin and, here, its world
// matrix.
const void* prepareWorldPalette(uint32_t, PModifierNetworkInstance* instance, const PNode*, uint32_t* size) {
    return preparePalette(prepareState().worldPalettes, instance, true, size);
}

const void* prepareNodePalette(uint32_t, PModifierNetworkInstance* instance, const PNode*, uint32_t* size) {
    return preparePalette(prepareState().nodePalettes, instance, false, size);
}

const void* prepareWorldLights(uint32_t stamp, PModifierNetworkInstance* instance, const PNode*,
                               uint32_t* size) {
    const PNode* node = PModifierSceneAccess::getInstanceNode(instance);
    if (node == nullptr) {
        return noBlock(size);
    }
    // No camera is given because the lights are chosen from the node's matrix and bounds, so
    // requests from different cameras under one stamp ask for the same block.
    return prepareState().worldLights.prepare(stamp, node, nullptr, sizeof(PLightBlock), size,
                                              [&](void* block) { buildNodeLightBlock(block, node, stamp, false); });
}

// Brings the lights into the node's space, which lets the kernel work on untransformed positions
// and normals instead of moving every vertex to world space first.
const void* prepareNodeLights(uint32_t stamp, PModifierNetworkInstance* instance, const PNode*,
                              uint32_t* size) {
    const PNode* node = PModifierSceneAccess::getInstanceNode(instance);
    if (node == nullptr) {
        return noBlock(size);
    }
    return prepareState().nodeLights.prepare(stamp, node, nullptr, sizeof(PLightBlock), size,
                                             [&](void* block) { buildNodeLightBlock(block, node, stamp, true); });
}

// A new block every call: the light block of the plain prepare, colours scaled by "color".
const void* prepareMaterialLights(const void* lights, PModifierNetworkInstance* instance, uint32_t* size) {
    const float* color = PModifierSceneAccess::getInstanceParameter(instance, "color");
    // The block stays null when there are no lights or no color, so the single test below covers
    // these cases together with an allocation that yields nothing.
    void* block = lights != nullptr && color != nullptr
                      ? PModifierBlockCache::allocateScratch(sizeof(PLightBlock))
                      : nullptr;
    if (block == nullptr) {
        return noBlock(size);
    }
    // The scaled colours go to a new block because the source is the remembered one, which the
    // plain light modifiers use too. Scaled in place by 0.5, it would darken those as well, and a
    // second material instance on the same node would bring it to 0.25.
    buildMaterialLightBlock((PLightBlock*)block, *(const PLightBlock*)lights, color);
    *size = sizeof(PLightBlock);
    return block;
}

const void* prepareWorldMaterialLights(uint32_t stamp, PModifierNetworkInstance* instance,
                                       const PNode* camera, uint32_t* size) {
    // The plain prepare reports its size into a local, leaving prepareMaterialLights alone to set
    // the caller's size to match the block really returned.
    uint32_t lightSize = *size;
    return prepareMaterialLights(prepareWorldLights(stamp, instance, camera, &lightSize), instance, size);
}

const void* prepareNodeMaterialLights(uint32_t stamp, PModifierNetworkInstance* instance, const PNode* camera,
                                      uint32_t* size) {
    uint32_t lightSize = *size;
    return prepareMaterialLights(prepareNodeLights(stamp, instance, camera, &lightSize), instance, size);
}

// Stream tables.
constexpr PModifierStream vertex3[] = {{&PRenderDataType::vertex, DATA_TYPE_FLOAT3, 0}};
constexpr PModifierStream vertex4[] = {{&PRenderDataType::vertex, DATA_TYPE_FLOAT4, 0}};
constexpr PModifierStream normal3[] = {{&PRenderDataType::normal, DATA_TYPE_FLOAT3, 0}};
constexpr PModifierStream worldVertex3[] = {{&PRenderDataType::worldVertex, DATA_TYPE_FLOAT3, 0}};
constexpr PModifierStream worldNormal3[] = {{&PRenderDataType::worldNormal, DATA_TYPE_FLOAT3, 0}};
constexpr PModifierStream screenVertex4[] = {{&PRenderDataType::screenVertex, DATA_TYPE_FLOAT4, 0}};
constexpr PModifierStream skinnableVertex3[] = {{&PRenderDataType::skinnableVertex, DATA_TYPE_FLOAT3, 0}};
constexpr PModifierStream color4[] = {{&PRenderDataType::color, DATA_TYPE_FLOAT4, 0}};

// The order is a contract with the kernel, which finds its inputs by position: position, normal,
// weights, joints. The tangent variant below puts the tangent before the weights.
constexpr PModifierStream skinInputs[] = {
    {&PRenderDataType::skinnableVertex, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::skinnableNormal, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::skinWeights, DATA_TYPE_FLOAT4, 0},
    {&PRenderDataType::skinIndices, DATA_TYPE_UCHAR4, 0},
};
constexpr PModifierStream skinTangentInputs[] = {
    {&PRenderDataType::skinnableVertex, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::skinnableNormal, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::skinnableTangent, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::skinWeights, DATA_TYPE_FLOAT4, 0},
    {&PRenderDataType::skinIndices, DATA_TYPE_UCHAR4, 0},
};
constexpr PModifierStream skinVertexInputs[] = {
    {&PRenderDataType::skinnableVertex, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::skinWeights, DATA_TYPE_FLOAT4, 0},
    {&PRenderDataType::skinIndices, DATA_TYPE_UCHAR4, 0},
};
// Also serves SkinVertex, which declares one output and so uses only the first entry; the position
// must stay first.
constexpr PModifierStream worldSkinOutputs[] = {
    {&PRenderDataType::worldVertex, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::worldNormal, DATA_TYPE_FLOAT3, 0},
};
// Shared by three modifiers that use the first one, two or three entries, so new streams may only
// be added at the end.
constexpr PModifierStream localSkinOutputs[] = {
    {&PRenderDataType::vertex, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::normal, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::tangent, DATA_TYPE_FLOAT3, 0},
};
constexpr PModifierStream localLightInputs[] = {
    {&PRenderDataType::vertex, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::normal, DATA_TYPE_FLOAT3, 0},
};
constexpr PModifierStream worldLightInputs[] = {
    {&PRenderDataType::worldVertex, DATA_TYPE_FLOAT3, 0},
    {&PRenderDataType::worldNormal, DATA_TYPE_FLOAT3, 0},
};
// The name must equal the string prepareMaterialLights looks up, or the material lights get no
// block.
constexpr PModifierParameter colorParameter[] = {{"color", 1, 2}};

// The two numbers after the kernel count the inputs and outputs taken from the tables. Since
// constinit demands constant initialisation, the modifiers are complete before any dynamic
// initialiser runs.
constinit PModifier screenTransform("ScreenTransform", prepareScreenMatrix, transformPoints, 1, 1, vertex3,
                                    screenVertex4, 0, nullptr, 0);
constinit PModifier screenTransform4f("ScreenTransform4f", prepareScreenMatrix, transformPoints4, 1, 1,
                                      vertex4, screenVertex4, 0, nullptr, 0);
// The kernel leaves out column c3, so the node's translation does not shift the normals.
constinit PModifier objectToWorldNormals("objectToWorldNormals", prepareWorldMatrix, transformDirections, 1,
                                         1, normal3, worldNormal3, 0, nullptr, 0);
// Starts from world positions, such as those Skin writes, so its matrix must not contain the
// node's world matrix again. Output of SkinLocal goes through ScreenTransform instead, which does
// include it.
constinit PModifier worldScreenTransform("WorldScreenTransform", prepareViewProjection, transformPoints, 1, 1,
                                         worldVertex3, screenVertex4, 0, nullptr, 0);
constinit PModifier skin("Skin", prepareWorldPalette, skinPositionsNormals, 4, 2, skinInputs,
                         worldSkinOutputs, 0, nullptr, 0);
constinit PModifier skinLocal("SkinLocal", prepareNodePalette, skinPositionsNormals, 4, 2, skinInputs,
                              localSkinOutputs, 0, nullptr, 0);
constinit PModifier skinLocalTangent("SkinLocalTangent", prepareNodePalette, skinPositionsNormalsTangents, 5,
                                     3, skinTangentInputs, localSkinOutputs, 0, nullptr, 0);
constinit PModifier skinVertex("SkinVertex", prepareWorldPalette, skinPositions, 3, 1, skinVertexInputs,
                               worldSkinOutputs, 0, nullptr, 0);
constinit PModifier skinVertexLocal("SkinVertexLocal", prepareNodePalette, skinPositions, 3, 1,
                                    skinVertexInputs, localSkinOutputs, 0, nullptr, 0);
// Prepare and streams must agree on the space: node-space lights go with vertex and normal,
// world-space lights with worldVertex and worldNormal.
constinit PModifier basicLight("BasicLight", prepareNodeLights, lightVertices, 2, 1, localLightInputs, color4,
                               0, nullptr, 0);
constinit PModifier basicWorldLight("BasicWorldLight", prepareWorldLights, lightVertices, 2, 1,
                                    worldLightInputs, color4, 0, nullptr, 0);
constinit PModifier basicMaterialLight("BasicMaterialLight", prepareNodeMaterialLights, lightVertices, 2, 1,
                                       localLightInputs, color4, 1, colorParameter, 0);
constinit PModifier basicWorldMaterialLight("BasicWorldMaterialLight", prepareWorldMaterialLights,
                                            lightVertices, 2, 1, worldLightInputs, color4, 1, colorParameter,
                                            0);
// Reads the skinnable positions directly and applies no joints, so the vertices reach the screen
// in their unskinned pose.
constinit PModifier skinToScreenTransform("SkinToScreenTransform", prepareScreenMatrix, transformPoints, 1, 1,
                                          skinnableVertex3, screenVertex4, 0, nullptr, 0);

// A new modifier needs an entry here and a higher count. Raising the count alone compiles but
// leaves a null pointer at the end.
PModifier* const transformModifiers[TRANSFORM_MODIFIER_COUNT] = {
    &screenTransform,
    &screenTransform4f,
    &objectToWorldNormals,
    &worldScreenTransform,
    &skin,
    &skinLocal,
    &skinLocalTangent,
    &skinVertex,
    &skinVertexLocal,
    &basicLight,
    &basicWorldLight,
    &basicMaterialLight,
    &basicWorldMaterialLight,
    &skinToScreenTransform,
};

} // namespace

// Builds a palette straight into the caller's block, past the caches. The block must have room for
// JOINT_PALETTE_ENTRIES matrices, and the node must not be null.
void buildNodeJointPalette(void* block, const PNode* node, bool worldSpace) {
    const uint32_t filled =
        buildSkinPaletteEntries(block, getNodeSkin(node), worldSpace ? &node->getWorldMatrix() : nullptr);
    PMatrix4* palette = (PMatrix4*)block;
    // Joint numbers are bytes and can name any of the 256 entries, so those the skin does not fill
    // become identity rather than stay undefined. If 40 were filled, entries 40 to 255 are set
    // here.
    for (uint32_t k = filled; k < JOINT_PALETTE_ENTRIES; k++) {
        palette[k] = PMatrix4::identity();
    }
}

// Gathers the lights for the node's bounds, then writes the chosen ones. All lights must be added
// before the write, and the node must not be null.
void buildNodeLightBlock(void* block, const PNode* node, uint32_t stamp, bool nodeSpace) {
    PLightSelection selection(node->getWorldMatrix(), node->getBoundsMin(), node->getBoundsMax());
    PModifierSceneAccess::addLights(node, stamp, &selection);
    // Declared outside the branch because inverseWorld may point to it until the write at the end.
    PMatrix4 inverse;
    const PMatrix4* inverseWorld = nullptr;
    if (nodeSpace) {
        inverseWorld = PModifierSceneAccess::getInverseWorldMatrix(node);
        // Without a ready inverse from the scene, one is computed from the world matrix. In world
        // space the pointer stays null, which tells the write to leave the lights untransformed.
        if (inverseWorld == nullptr) {
            inverse = PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(node->getWorldMatrix()));
            inverseWorld = &inverse;
        }
    }
    selection.write((PLightBlock*)block, inverseWorld);
}

// Hands out the static table of TRANSFORM_MODIFIER_COUNT pointers; the caller does not own it or
// the modifiers.
PModifier* const* getTransformModifiers() {
    return transformModifiers;
}

// Every cache in the state has to be listed here; one added to the struct but not to this list
// would keep its memory past the reset.
void resetTransformModifierCaches() {
    PTransformPrepareState& state = prepareState();
    state.screenMatrix.reset();
    state.worldMatrix.reset();
    state.viewProjection.reset();
    state.worldPalettes.reset();
    state.nodePalettes.reset();
    state.worldLights.reset();
    state.nodeLights.reset();
}

} // namespace VRDX

#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/scene/math/PMatrix4.h"

namespace VRDX {

/*
===============================================================================

    Constant blocks of the transform, skinning and lighting modifiers

    What their prepare callbacks build once per render traversal, from
    plain inputs (matrices, joint matrices, light records), so the
    builders do not care where the scene keeps them. Matrices are
    column-major 4x4 floats.

        screen matrix   64 bytes  VP x world (world as an affine transform)
        world matrix    64 bytes  the node's world matrix
        view-projection 64 bytes  the camera's VP
        joint palette   16384     256 matrices: joint k x inverse bind k
                                  (affine product) below the joint count,
                                  identity from there on and for all when
                                  the skin has no skeleton
        light block     112 bytes x of lights 0-3, y of lights 0-3, z of
                                  lights 0-3, then four colours of four
                                  floats

    A vertex's joint numbers are bytes, so every number reaches a palette
    entry: those past the skin's joints transform by identity.

    PModifierBlockCache keeps one block per prepare callback, by stamp and
    keys: every instance of one node prepared in one traversal shares the
    block, and a new stamp forgets it. The palettes are kept per node from
    frame to frame instead (PJointPaletteCache), built again only when
    their inputs change.

        cache.prepare(stamp, node, camera, sizeof(PMatrix4), &size,
                      [&](void* block) { buildScreenMatrix(block, vp, world); });

===============================================================================
*/
const uint32_t JOINT_PALETTE_ENTRIES = 256;
const uint32_t JOINT_PALETTE_SIZE = JOINT_PALETTE_ENTRIES * sizeof(PMatrix4);
const uint32_t MAX_BLOCK_LIGHTS = 4;

struct PLightBlock {
    float x[MAX_BLOCK_LIGHTS];
    float y[MAX_BLOCK_LIGHTS];
    float z[MAX_BLOCK_LIGHTS];
    float colours[MAX_BLOCK_LIGHTS][4];
};
static_assert(sizeof(PLightBlock) == 112);

// VP x world, world taken as an affine transform.
void buildScreenMatrix(void* block, const PMatrix4& viewProjection, const PMatrix4& world);

// The entries of a palette a skin fills: its joints paired with an inverse bind, none without skeleton.
inline uint32_t getJointPaletteFill(uint32_t jointCount, const PMatrix4* inverseBinds) {
    return inverseBinds == nullptr              ? 0
           : jointCount < JOINT_PALETTE_ENTRIES ? jointCount
                                                : JOINT_PALETTE_ENTRIES;
}

// The skin's entries of a palette (getJointPaletteFill of them), the rest untouched: jointMatrix(k) answers
// joint k's matrix (a joint's world matrix for the world palette, the skin's joint matrix k for the node
// one); inverseBinds holds one matrix per joint, or is null for a skin without skeleton. Answers the count.
template <typename JointMatrix>
uint32_t buildJointPaletteEntries(void* block, uint32_t jointCount, JointMatrix&& jointMatrix,
                                  const PMatrix4* inverseBinds) {
    PMatrix4* palette = (PMatrix4*)block;
    const uint32_t filled = getJointPaletteFill(jointCount, inverseBinds);
    for (uint32_t k = 0; k < filled; k++) {
        palette[k] = PTransform3::multiplyToMatrix4(jointMatrix(k), inverseBinds[k]);
    }
    return filled;
}

// The whole palette of a skin: its entries, identity from there on.
template <typename JointMatrix>
void buildJointPalette(void* block, uint32_t jointCount, JointMatrix&& jointMatrix,
                       const PMatrix4* inverseBinds) {
    PMatrix4* palette = (PMatrix4*)block;
    const uint32_t filled = buildJointPaletteEntries(block, jointCount, jointMatrix, inverseBinds);
    for (uint32_t k = filled; k < JOINT_PALETTE_ENTRIES; k++) {
        palette[k] = PMatrix4::identity();
    }
}

/*
===============================================================================

    PLightSelection

    The up to four lights of a light block, fed in the order of the node's
    light list: with at most four, all of them in list order; with more,
    the four nearest to the centre of the node's box by squared distance,
    nearest first, the earlier one first on a tie. write fills the block
    from the chosen ones: world positions as given, or taken through the
    node's inverse world matrix for a node-space block; empty slots zero.

===============================================================================
*/
class PLightSelection {
public:
    // The centre is the node's world matrix applied to the middle of its local box.
    PLightSelection(const PMatrix4& world, const PVector3& boundsMin, const PVector3& boundsMax);

    void add(const PVector4& worldPosition, const PVector4& colour);
    void write(PLightBlock* block, const PMatrix4* inverseWorld) const; // null: world space
    uint32_t getCount() const { return count; }

private:
    struct Light {
        PVector4 position;
        PVector4 colour;
        float distance;
    };

    PVector3 centre;
    uint32_t count = 0;
    Light inOrder[MAX_BLOCK_LIGHTS];
    Light nearest[MAX_BLOCK_LIGHTS];
};

// The same positions with each light's colour multiplied component by component by color.
void buildMaterialLightBlock(PLightBlock* block, const PLightBlock& lights, const float color[4]);

/*
===============================================================================

    PModifierBlockCache

    The one remembered block of a prepare callback. prepare answers the
    remembered block when the stamp and the keys are those it was made for
    (writing its size again); otherwise it takes a new block from the
    per-frame scratch memory, has build fill it and remembers it. Without
    scratch memory it answers null with size 0 and remembers nothing. A
    new stamp always forgets the remembered block. Main thread only.

===============================================================================
*/
class PModifierBlockCache {
public:
    typedef void* (*Allocate)(size_t bytes);

    constexpr explicit PModifierBlockCache(Allocate allocate = allocateScratch) : allocate(allocate) {}

    template <typename Build>
    const void* prepare(uint32_t stamp, const void* node, const void* camera, uint32_t bytes, uint32_t* size,
                        Build&& build) {
        if (stamp != this->stamp) {
            this->stamp = stamp;
            block = nullptr;
        }
        if (block == nullptr || node != this->node || camera != this->camera) {
            block = allocate(bytes);
            this->node = node;
            this->camera = camera;
            if (block != nullptr) {
                build(block);
            }
        }
        *size = block != nullptr ? bytes : 0;
        return block;
    }

    void reset(); // forgets the block and the stamp

    static void* allocateScratch(size_t bytes); // the engine's per-frame scratch memory

private:
    Allocate allocate;
    uint32_t stamp = 0xFFFFFFFF;
    void* block = nullptr;
    const void* node = nullptr;
    const void* camera = nullptr;
};

} // namespace VRDX

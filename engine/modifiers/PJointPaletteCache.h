#pragma once

#include <cstdint>

#include "engine/core/platform/PArray.h"
#include "engine/modifiers/PModifierSceneAccess.h"
#include "engine/scene/math/PMatrix4.h"

namespace VRDX {

// The entries a skin fills in a palette (joint k x inverse bind k below getJointPaletteFill), the rest
// untouched: in the world when world is given (the node's world matrix), else in the skin's space. Answers
// the count written.
uint32_t buildSkinPaletteEntries(void* block, const PModifierSkin& skin, const PMatrix4* world);

/*
===============================================================================

    PJointPaletteCache

    The joint palettes of the skinning modifiers' prepares, kept per node
    and space from frame to frame in memory of their own, so that a frame
    of many skinned characters neither builds 256 matrices per node and
    traversal nor takes fresh per-frame memory for them.

    A palette is built again only when what it is made of changed since
    its last build: the joint count it fills, the joint matrices and the
    inverse binds of those joints, and in world space the node's world
    matrix (all kept beside the palette as they were at that build). A
    node drawn by several instances, passes or views therefore builds
    once while it keeps still, and a moved node, a new pose or another
    skeleton builds at its next prepare: the bytes are always those
    buildNodeJointPalette writes for the same inputs. A build writes only
    the skin's entries and puts identity back where an earlier, longer
    fill had written; every other entry has held identity since the
    palette was made.

    A palette not prepared for FORGET_FRAMES frames (the frame numbers of
    the per-frame scratch memory) is forgotten and its memory taken by the
    next node that needs one, so the cache allocates only when a frame
    draws more skinned nodes than any before (a node deleted and one made
    at its address later are told apart by the same comparison). A block
    answered stays as it is until a later prepare of the same node and
    space finds its inputs changed, or until FORGET_FRAMES frames have
    passed without one. Main thread only.

        const void* block = cache.prepare(node, frame, &skin, worldMatrix);  // null: no memory

===============================================================================
*/
class PJointPaletteCache {
public:
    static constexpr uint32_t FORGET_FRAMES = 3;

    PJointPaletteCache() = default;
    ~PJointPaletteCache() { reset(); }
    PJointPaletteCache(const PJointPaletteCache&) = delete;
    PJointPaletteCache& operator=(const PJointPaletteCache&) = delete;

    // The palette of the node (any key the caller's space is unique for) built from the skin, in the world
    // when world is given; JOINT_PALETTE_SIZE bytes, 16-byte aligned; null without memory.
    const void* prepare(const void* node, uint32_t frame, const PModifierSkin& skin, const PMatrix4* world);

    void reset(); // frees every palette

    uint32_t getBuildCount() const { return builds; } // palettes built since the cache was made
    uint32_t getPaletteCount() const { return (uint32_t)palettes.size(); }
    uint32_t getNodeCount() const { return nodes; }   // nodes with a palette

private:
    struct Palette {
        PMatrix4* entries;    // JOINT_PALETTE_ENTRIES; identity from `written` on
        PMatrix4* inputs;     // the world matrix, then `capacity` joint matrices and `capacity` inverse binds
        uint32_t written;     // entries a build may have left other than identity
        uint32_t capacity;
        uint32_t filled;      // the fill of the last build
        uint32_t built;       // 0 until the first build
    };
    struct Slot {
        const void* node;     // null: free
        uint32_t palette;     // index in palettes
        uint32_t lastFrame;
    };

    Slot* find(const void* node);
    Slot* insert(const void* node, uint32_t palette, uint32_t frame);
    bool grow();
    void forgetOld(uint32_t frame);
    bool takePalette(uint32_t* index);
    bool matches(const Palette& palette, const PModifierSkin& skin, uint32_t fill, const PMatrix4* world) const;
    bool build(Palette& palette, const PModifierSkin& skin, uint32_t fill, const PMatrix4* world);

    PArray<Slot> slots;       // open addressing, a power of two long, at most half used
    PArray<Slot> kept;        // the slots that outlive a sweep, while the table is made again
    PArray<Palette> palettes; // every palette made
    PArray<uint32_t> unused;  // palettes no node holds
    uint32_t nodes = 0;
    uint32_t sweptFrame = 0;
    uint32_t builds = 0;
};

} // namespace VRDX

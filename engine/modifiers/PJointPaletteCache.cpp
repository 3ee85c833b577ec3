/*
 * Answers a skinning matrix block per node and rebuilds it only when a byte of its inputs differs.
 * prepare drives everything: on a new frame number it sweeps out stale nodes, then it finds or
 * makes the node's slot, compares the skin with the copy kept at the last build, and builds on a
 * difference. Slots name palettes by index, and each palette's entries are an allocation of their
 * own, so an answered pointer survives growth of either table. Room for the bookkeeping is
 * reserved when a palette is made, which lets later sweeps and give-backs push without a check.
 */
#include "engine/modifiers/PJointPaletteCache.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/modifiers/PModifierBlocks.h"

namespace VRDX {

// With a world matrix, entry k is world x joint k x inverse bind k. The world matrix is converted
// to an affine transform once, outside the per-joint callback.
uint32_t buildSkinPaletteEntries(void* block, const PModifierSkin& skin, const PMatrix4* world) {
    if (world != nullptr) {
        const PTransform3 placed = PTransform3::fromMatrix4(*world);
        return buildJointPaletteEntries(
            block, skin.jointCount,
            [&](uint32_t k) -> PMatrix4 {
                return PTransform3::multiplyToMatrix4(placed, PTransform3::fromMatrix4(skin.jointMatrices[k]));
            },
            skin.inverseBinds);
    }
    // Returning a reference hands the stored joint matrix on without copying its 64 bytes per
    // joint.
    return buildJointPaletteEntries(
        block, skin.jointCount, [&](uint32_t k) -> const PMatrix4& { return skin.jointMatrices[k]; },
        skin.inverseBinds);
}

namespace {

// Must be a power of two, since probes wrap with size - 1 as a mask. 64 slots take 32 nodes; the
// 33rd insert makes 2 * 33 > 64 and doubles the table.
constexpr uint32_t FIRST_SLOTS = 64;

// The shift drops the low four address bits, which barely differ between aligned objects. The
// upper half of the product is kept because the caller masks its low bits, and there every lower
// key bit has had its influence.
uint32_t hashPaletteNode(const void* node) {
    const uint64_t bits = (uint64_t)(uintptr_t)node;
    return (uint32_t)((bits >> 4) * 0x9E3779B97F4A7C15ull >> 32);
}

} // namespace

// Linear probing: a free slot ends the search, which holds because slots are not freed one by one;
// a sweep places all survivors again. An empty table gives a meaningless mask, but the loop
// condition stops before it is used.
PJointPaletteCache::Slot* PJointPaletteCache::find(const void* node) {
    const uint32_t mask = (uint32_t)slots.size() - 1;
    for (uint32_t at = hashPaletteNode(node) & mask; slots.size() != 0; at = (at + 1) & mask) {
        if (slots[at].node == node) {
            return &slots[at];
        }
        if (slots[at].node == nullptr) {
            return nullptr;
        }
    }
    return nullptr;
}

// The table is at most half full after this, so a probe always ends on a free slot.
PJointPaletteCache::Slot* PJointPaletteCache::insert(const void* node, uint32_t palette, uint32_t frame) {
    // Growth comes before the mask is taken, as it changes the table's length. The node must not
    // be in the table yet: nothing here looks for a duplicate.
    if (2 * (nodes + 1) > slots.size() && !grow()) {
        return nullptr;
    }
    const uint32_t mask = (uint32_t)slots.size() - 1;
    uint32_t at = hashPaletteNode(node) & mask;
    while (slots[at].node != nullptr) {
        at = (at + 1) & mask;
    }
    slots[at] = {node, palette, frame};
    nodes++;
    return &slots[at];
}

// Twice the slots (FIRST_SLOTS at first), every node placed again.
bool PJointPaletteCache::grow() {
    const size_t wanted = slots.size() == 0 ? FIRST_SLOTS : 2 * slots.size();
    // The nodes are copied out first, and until both reserves have succeeded the table and its
    // count stay in use unchanged, so a failure costs only the new node.
    if (!kept.reserve(nodes)) {
        return false;
    }
    kept.truncate(0);
    for (const Slot& slot : slots) {
        if (slot.node != nullptr) {
            (void)kept.push(slot);
        }
    }
    if (!slots.reserve(wanted)) {
        return false;
    }
    (void)slots.extend(wanted - slots.size());
    // Old slots are wiped too: their positions followed the shorter mask. Zero bytes make node
    // null, which marks a slot free.
    std::memset((void*)slots.data(), 0, slots.size() * sizeof(Slot));
    nodes = 0;
    for (const Slot& slot : kept) {
        (void)insert(slot.node, slot.palette, slot.lastFrame);
    }
    return true;
}

// Once per frame: the nodes not prepared for FORGET_FRAMES frames give their palettes up, and the others are
// placed again (no tombstones to skip).
void PJointPaletteCache::forgetOld(uint32_t frame) {
    // With FORGET_FRAMES at 3, a node last prepared in frame 10 survives the sweeps of 11 and 12
    // and loses its palette in 13, as 13 - 10 = 3. Placing the survivors again cannot trigger
    // grow, which would overwrite kept during the loop, because there are no more of them than the
    // table already held.
    sweptFrame = frame;
    if (nodes == 0) {
        return;
    }
    kept.truncate(0);
    for (Slot& slot : slots) {
        if (slot.node == nullptr) {
            continue;
        }
        // Frame numbers wrap; the difference stays right.
        const bool old = frame - slot.lastFrame >= FORGET_FRAMES;
        // Room for every palette was reserved when it was made.
        (void)(old ? unused.push(slot.palette) : kept.push(slot));
        slot.node = nullptr;
    }
    nodes = 0;
    for (const Slot& slot : kept) {
        (void)insert(slot.node, slot.palette, slot.lastFrame);
    }
}

// A palette no node holds, or a new one of identity entries; false without memory.
bool PJointPaletteCache::takePalette(uint32_t* index) {
    if (!unused.isEmpty()) {
        *index = unused[unused.size() - 1];
        unused.truncate(unused.size() - 1);
        // Forces a build for the new owner. The written count stays, as build needs it to find the
        // former owner's entries that must return to identity.
        palettes[*index].built = 0;
        return true;
    }
    // Room to give every palette back, and to keep every node through a sweep, made now: a sweep never
    // allocates.
    const size_t count = palettes.size() + 1;
    // All three reserves precede the allocation of the entries, so the push below cannot fail and
    // lose them.
    if (!unused.reserve(count) || !kept.reserve(count) || !palettes.reserve(count)) {
        return false;
    }
    PMatrix4* entries = (PMatrix4*)PMemory::allocate(JOINT_PALETTE_SIZE);
    if (entries == nullptr) {
        return false;
    }
    for (uint32_t k = 0; k < JOINT_PALETTE_ENTRIES; k++) {
        entries[k] = PMatrix4::identity();
    }
    *index = (uint32_t)palettes.size();
    (void)palettes.push({entries, nullptr, 0, 0, 0, 0});
    return true;
}

// Compares bits, not values: 0 against -0 counts as a change and merely costs a build. Whether the
// last build had a world matrix is not compared, so one key must stay with one space.
bool PJointPaletteCache::matches(const Palette& palette, const PModifierSkin& skin, uint32_t fill,
                                 const PMatrix4* world) const {
    if (palette.built == 0 || palette.filled != fill) {
        return false;
    }
    // Must come before the compares: with nothing to fill, the inverse binds may be null and the
    // inputs buffer may not exist.
    if (fill == 0) {
        return true;                            // all identity, whatever else the skin holds
    }
    const size_t bytes = fill * sizeof(PMatrix4);
    return (world == nullptr || std::memcmp(&palette.inputs[0], world, sizeof(PMatrix4)) == 0) &&
           std::memcmp(&palette.inputs[1], skin.jointMatrices, bytes) == 0 &&
           std::memcmp(&palette.inputs[1 + palette.capacity], skin.inverseBinds, bytes) == 0;
}

// The new buffer is allocated before the old one is freed, so on failure the palette still matches
// its recorded inputs. The inverse binds start at 1 + capacity, not 1 + fill: with capacity 60 and
// fill 50, joints lie at 1 to 50 and inverse binds at 61 to 110.
bool PJointPaletteCache::build(Palette& palette, const PModifierSkin& skin, uint32_t fill, const PMatrix4* world) {
    if (fill > palette.capacity) {
        PMatrix4* inputs = (PMatrix4*)PMemory::allocate((1 + 2 * (size_t)fill) * sizeof(PMatrix4));
        if (inputs == nullptr) {
            return false;
        }
        PMemory::free(palette.inputs);
        palette.inputs = inputs;
        palette.capacity = fill;
    }
    const uint32_t written = buildSkinPaletteEntries(palette.entries, skin, world);
    // After a fill of 60, a fill of 50 resets entries 50 to 59; the rest already hold identity.
    for (uint32_t k = written; k < palette.written; k++) {
        palette.entries[k] = PMatrix4::identity();
    }
    palette.written = written;
    palette.filled = fill;
    palette.built = 1;
    if (fill != 0) {
        if (world != nullptr) {
            palette.inputs[0] = *world;
        }
        std::memcpy(&palette.inputs[1], skin.jointMatrices, fill * sizeof(PMatrix4));
        std::memcpy(&palette.inputs[1 + palette.capacity], skin.inverseBinds, fill * sizeof(PMatrix4));
    }
    builds++;
    return true;
}

const void* PJointPaletteCache::prepare(const void* node, uint32_t frame, const PModifierSkin& skin,
                                        const PMatrix4* world) {
    // The sweep runs before find because it moves slots, and a slot pointer taken earlier would
    // name another node.
    if (frame != sweptFrame) {
        forgetOld(frame);
    }
    Slot* slot = find(node);
    if (slot == nullptr) {
        uint32_t index = 0;
        if (!takePalette(&index)) {
            return nullptr;
        }
        // If no slot can be had, the palette goes back to unused, where takePalette reserved room
        // for it.
        slot = insert(node, index, frame);
        if (slot == nullptr) {
            (void)unused.push(index);
            return nullptr;
        }
    }
    slot->lastFrame = frame;
    // The reference stays valid through build, which does not add to palettes.
    Palette& palette = palettes[slot->palette];
    const uint32_t fill = getJointPaletteFill(skin.jointCount, skin.inverseBinds);
    if (!matches(palette, skin, fill, world) && !build(palette, skin, fill, world)) {
        return nullptr;
    }
    return palette.entries;
}

// Every block answered so far becomes invalid. The build count is left running.
void PJointPaletteCache::reset() {
    for (Palette& palette : palettes) {
        PMemory::free(palette.entries);
        PMemory::free(palette.inputs);
    }
    palettes.clear();
    slots.clear();
    kept.clear();
    unused.clear();
    nodes = 0;
    sweptFrame = 0;
}

} // namespace VRDX

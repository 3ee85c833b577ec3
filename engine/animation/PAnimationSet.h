#pragma once

#include <cstdint>

#include "engine/animation/PAnimationArrays.h"
#include "engine/animation/PAnimationHierarchyNode.h"
#include "engine/animation/PAnimationSlot.h"

namespace VRDX {

class PAnimation;
class PAnimationKeyType;

/*
===============================================================================

    PAnimationSet

    The animations that the data sources of one network may play, the
    target names they animate and the slot table over them. As a network
    node it has no inputs; its outputs are its animations (type
    animation, named by each animation's id).

    buildSlotTable makes the target names and the slot table from the
    animations:

        1. the distinct target names of the channel references, then of
           the constant channels, of every animation in set order, in
           order of first appearance (exact text; found through a
           temporary hash table of "PHashEntryConst" entries, hash 1973,
           h * 33 + (c & 31));
        2. one slot per distinct pair (key type, target), the key type of
           a channel being its value block's (a channel without one, and
           a constant channel without key type, make no slot);
        3. sorted in DESCENDING order of (key type id << 24) | target
           index;
        4. per-target order: each target t starts at the number of slots
           of the targets before it; walking the sorted table, slot i of
           target t is written into the order field of the record at t's
           next position. Reading the order fields in table order lists
           the slot indices grouped by target, each group ascending.

    With targets A (0) and B (1) both animating "Rotation" (1) and
    "Translation" (2) the table is (Translation, B), (Translation, A),
    (Rotation, B), (Rotation, A) and the order fields read 1, 3, 0, 2.
    A failed build (PE_OUT_OF_MEMORY) keeps the names and the table as
    they were. Each successful build gives the table a new stamp, which
    channel maps cached on the animations are checked against.

    Scene files: "ANIMATIONSET" (under "ANIMATIONHIERARCHYNODE") with the
    required animationCount, the object part, then animationCount
    "ANIMATIONREF" children with the link attribute animation. The fix-up
    builds the slot table when it is empty; target names and slots are
    not saved.

===============================================================================
*/
class PAnimationSet : public PAnimationHierarchyNode {
public:
    PAnimationSet(PDatabase* database, const char* id);
    ~PAnimationSet() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    PResult fixup() override;

    uint32_t getOutputCount() const override { return animations.getCount(); }
    PObject* getOutput(uint32_t index) const override;
    uint32_t getInputCount() const override { return 0; }
    PObject* getInput(uint32_t) const override { return nullptr; }
    PResult setInput(uint32_t, PObject*, PLinkHandler*) override { return PE_OUT_OF_RANGE; }
    uint32_t getInputType(uint32_t) const override { return ANIMATION_CONNECTION_NONE; }
    PResult getInputName(uint32_t, char*, uint32_t) const override { return PE_OUT_OF_RANGE; }
    uint32_t getOutputType(uint32_t index) const override;
    PResult getOutputName(uint32_t index, char* buffer, uint32_t size) const override; // the animation's id

    // Animations.
    PResult addAnimation(PAnimation* animation);    // PE_NULL_POINTER, PE_OUT_OF_MEMORY
    PResult removeAnimation(PAnimation* animation); // PE_NOT_FOUND; the last moves into its place
    PAnimation* containsAnimation(const PAnimation* animation) const; // the animation, or null
    PAnimation* findAnimation(const char* name) const; // the first whose id matches ignoring ASCII case
    uint32_t getAnimationCount() const { return animations.getCount(); }
    PAnimation* getAnimation(uint32_t index) const { return animations.get(index); }

    // Target names (exact texts).
    PResult addTargetName(const char* name);        // a copy at the end; PE_NULL_POINTER, PE_OUT_OF_MEMORY
    int32_t findTargetName(const char* name) const; // -1 when absent
    const char* getTargetName(uint32_t index) const;
    uint32_t getTargetNameCount() const { return targetNames.getCount(); }
    // Drops every name no animation of the set uses, filling each hole with the last used name from
    // the end. The slot table is not rebuilt.
    PResult removeUnusedTargetNames();

    // The slot table.
    PResult buildSlotTable();
    int32_t findSlot(const PAnimationKeyType* type, uint32_t targetIndex) const; // -1 when none
    uint32_t getSlotCount() const { return slotCount; }
    const PAnimationSlot* getSlots() const { return slots; }
    uint32_t getStamp() const { return stamp; }

    // When sourceSet holds the animation: a deep clone of it (its channels and key blocks copied) in the
    // database, appended to this set, which takes the clone's target names it lacks unless it is the
    // source set. Null when it fails. The caller holds the writer locks of both databases.
    PAnimation* cloneAnimationDeep(PAnimation* animation, PAnimationSet* sourceSet, PDatabase* database);

    static PElementType staticType;       // "ANIMATIONSET"
    static PElementType animationRefType; // "ANIMATIONREF"
    static int32_t attributeAnimationCount;
    static int32_t attributeAnimation;

private:
    void freeTargetNames();
    static uint32_t nextTableStamp(); // a new one for every set and every table built

    PLinkArray<PAnimation> animations;
    PSmallArray<char*> targetNames; // owned pooled copies
    uint32_t slotCount = 0;
    PAnimationSlot* slots = nullptr;
    uint32_t stamp;
};

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/animation/PAnimationDataSource.h"

namespace VRDX {

class PAnimationKeyType;

/*
===============================================================================

    PAnimationSlotFilter

    Passes its input through except a list of blocked slots, which stay
    empty (to play an animation on part of a skeleton only). The blocked
    slots are slot indices of the set's table, kept sorted ascending;
    addBlockedSlot and removeBlockedSlot name them by (key type, target
    index) and ignore pairs the table lacks.

    Input: 0 "Anim Data Source" (slot array), of this node's set.

    Scene files: "ANIMATIONSLOTFILTER" (under "ANIMATIONDATASOURCE") with
    the optional link attribute animDataSource and the optional
    blockCount (0), the data source part, then blockCount
    "ANIMATIONSLOTFILTERBLOCK" children, each with blockNodeName (a target
    name, text or link) and blockKeyType (a registered key type). A block
    names its slot only once the set has a slot table; until then it
    waits as a pending (key type, name) pair, and the fix-up builds the
    set's table and turns the pending blocks whose names the set holds
    into blocked slots. A save writes the blocked slots, then any blocks
    still pending. A clone takes the blocked slots over by (key type,
    target index), as pending blocks while its set has no table.

===============================================================================
*/
class PAnimationSlotFilter : public PAnimationDataSource {
public:
    PAnimationSlotFilter(PDatabase* database, const char* id) : PAnimationDataSource(database, id) {}
    ~PAnimationSlotFilter() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    PResult fixup() override; // the set's table build, PE_OUT_OF_MEMORY; PE_NO_ERROR without pending blocks

    uint32_t getInputCount() const override { return 1; }
    PObject* getInput(uint32_t index) const override;
    PResult setInput(uint32_t index, PObject* object, PLinkHandler* handler) override;
    uint32_t getInputType(uint32_t index) const override;
    PResult getInputName(uint32_t index, char* buffer, uint32_t size) const override;

    // PE_INSUFFICIENT_DATA, PE_NOT_FOUND (checkSourceInput).
    PResult setDataSource(PAnimationDataSource* source, PLinkHandler* handler);
    PAnimationDataSource* getDataSource() const { return dataSource; }

    PResult addBlockedSlot(const PAnimationKeyType* type, uint32_t targetIndex); // PE_OUT_OF_MEMORY
    PResult removeBlockedSlot(const PAnimationKeyType* type, uint32_t targetIndex);
    uint32_t getBlockedSlotCount() const { return blockedCount; }
    const uint32_t* getBlockedSlots() const { return blocked; }
    uint32_t getPendingBlockCount() const { return pendingCount; }

    // Evaluation: the blocked slots as prepared data.
    uint32_t getPreparedDataSize() const override;
    void* prepare(PAnimationNetworkInstance* instance, uint32_t* size, void* state) override;
    PAnimationKernel getKernel() const override;

    static PElementType staticType; // "ANIMATIONSLOTFILTER"
    static PElementType blockType;  // "ANIMATIONSLOTFILTERBLOCK"
    static int32_t attributeDataSource;
    static int32_t attributeBlockCount;
    static int32_t attributeBlockNodeName;
    static int32_t attributeBlockKeyType;

private:
    struct PendingBlock {
        const PAnimationKeyType* keyType;
        char* name; // owned pooled copy
    };

    // Blocks the slot of (type, name) now when the set has a table, else keeps the pair for the fix-up.
    PResult addBlock(const PAnimationKeyType* type, const char* name, uint32_t expected);
    // PE_OUT_OF_MEMORY.
    PResult addPendingBlock(const PAnimationKeyType* type, const char* name, uint32_t expected);
    void clearPendingBlocks();
    bool isResolvable() const; // a set with a slot table

    uint32_t blockedCount = 0;
    uint32_t* blocked = nullptr;
    PAnimationDataSource* dataSource = nullptr;
    uint32_t pendingCount = 0;
    uint32_t pendingCapacity = 0;
    PendingBlock* pending = nullptr;
};

} // namespace VRDX

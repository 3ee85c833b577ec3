/*
 * Keeps the slots an animation filter holds back, and edits, resolves, loads, saves and clones
 * that choice. Two lists carry it: sorted slot indices, and (key type, name) pairs that wait for
 * the set to have a slot table. Loading sends each block through addBlock, which picks the list by
 * isResolvable; fixup later builds the table and turns the waiting pairs into indices. Saving and
 * cloning read both lists and go back from index to record through the set's table, so an index
 * has meaning only against that table.
 */
#include "engine/animation/PAnimationSlotFilter.h"

#include <algorithm>
#include <cstring>

#include "engine/animation/PAnimationFile.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/startup/PAnimationKeyType.h"

namespace VRDX {

// The descriptor tables below hold the addresses of these ids, and load and save name attributes
// by them.
int32_t PAnimationSlotFilter::attributeDataSource = 0;
int32_t PAnimationSlotFilter::attributeBlockCount = 0;
int32_t PAnimationSlotFilter::attributeBlockNodeName = 0;
int32_t PAnimationSlotFilter::attributeBlockKeyType = 0;

static const PAttributeDescriptor filterAttributes[] = {
    {"animDataSource", &PAnimationSlotFilter::attributeDataSource, ATTRIBUTE_TEXT},
    {"blockCount", &PAnimationSlotFilter::attributeBlockCount, ATTRIBUTE_INT},
};

static const PAttributeDescriptor blockAttributes[] = {
    {"blockNodeName", &PAnimationSlotFilter::attributeBlockNodeName, ATTRIBUTE_TEXT},
    {"blockKeyType", &PAnimationSlotFilter::attributeBlockKeyType, ATTRIBUTE_TEXT},
};

PElementType PAnimationSlotFilter::staticType("ANIMATIONSLOTFILTER",
                                              &PObject::createFunction<PAnimationSlotFilter>,
                                              &PAnimationDataSource::staticType, filterAttributes);
// Null stands where the filter type passes its create function and its parent type: a block
// element makes no object, as load and save handle it within the filter itself.
PElementType PAnimationSlotFilter::blockType("ANIMATIONSLOTFILTERBLOCK", nullptr, nullptr, blockAttributes);

static const char DATA_SOURCE_NAME[] = "Anim Data Source";

// The pending list goes through clearPendingBlocks because each entry owns a pooled name, while
// the blocked list is plain indices in one allocation.
PAnimationSlotFilter::~PAnimationSlotFilter() {
    (void)PLinkResolver::releaseLink<PAnimationDataSource>(this, &dataSource);
    PMemory::free(blocked);
    clearPendingBlocks();
}

// ---------------------------------------------------------------------------------------------------------
// Blocked slots

PResult PAnimationSlotFilter::addBlockedSlot(const PAnimationKeyType* type, uint32_t targetIndex) {
    const PAnimationSet* set = getAnimationSet();
    const int32_t slot = set != nullptr ? set->findSlot(type, targetIndex) : -1;
    // The sign test has to come first: -1 cast to unsigned would be searched for as 4294967295.
    // The binary search relies on the ascending order that each edit restores, and a slot already
    // in the list counts as success.
    if (slot < 0 || std::binary_search(blocked, blocked + blockedCount, (uint32_t)slot)) {
        return PE_NO_ERROR;
    }
    // The list grows by exactly one entry into a new array, and the old one is freed only after
    // the copy, so running out of memory leaves the filter as it was.
    uint32_t* fresh = (uint32_t*)PMemory::allocate(((size_t)blockedCount + 1) * sizeof(uint32_t));
    if (fresh == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    if (blockedCount != 0) {
        std::memcpy(fresh, blocked, blockedCount * sizeof(uint32_t));
    }
    fresh[blockedCount] = (uint32_t)slot;
    PMemory::free(blocked);
    blocked = fresh;
    blockedCount++;
    // Restores the ascending order after the append: {2, 7} with 5 added is {2, 7, 5} here and {2,
    // 5, 7} afterwards.
    std::sort(blocked, blocked + blockedCount);
    return PE_NO_ERROR;
}

// Only resolved slots are removed; a pair still waiting in the pending list stays there. Without a
// set, or for a pair the table lacks, nothing changes and the result is still PE_NO_ERROR.
PResult PAnimationSlotFilter::removeBlockedSlot(const PAnimationKeyType* type, uint32_t targetIndex) {
    const PAnimationSet* set = getAnimationSet();
    const int32_t slot = set != nullptr ? set->findSlot(type, targetIndex) : -1;
    for (uint32_t i = 0; slot >= 0 && i < blockedCount; i++) {
        if (blocked[i] == (uint32_t)slot) {
            // The last entry fills the gap and the sort repairs the order: removing 2 from {2, 5,
            // 9} gives {9, 5}, then {5, 9}. The array keeps its size; only the count shrinks.
            blocked[i] = blocked[--blockedCount];
            std::sort(blocked, blocked + blockedCount);
            break;
        }
    }
    return PE_NO_ERROR;
}

// A table with no slots counts as no table, so blocks added to such a set wait as pending pairs.
bool PAnimationSlotFilter::isResolvable() const {
    return getAnimationSet() != nullptr && getAnimationSet()->getSlotCount() != 0;
}

PResult PAnimationSlotFilter::addPendingBlock(const PAnimationKeyType* type, const char* name,
                                              uint32_t expected) {
    if (pendingCount == pendingCapacity) {
        // The expected total lets a caller that knows its block count ask for the room at the
        // first growth; pendingCount + 1 covers a total that is too low.
        const uint32_t capacity = nextListCapacity(pendingCapacity, umax(expected, pendingCount + 1));
        PendingBlock* grown = (PendingBlock*)PMemory::allocate((size_t)capacity * sizeof(PendingBlock));
        if (grown == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        if (pendingCount != 0) {
            std::memcpy((void*)grown, (const void*)pending, pendingCount * sizeof(PendingBlock));
        }
        // Only the old array is freed. The names it pointed to now belong to the entries copied
        // into the new one.
        PMemory::free(pending);
        pending = grown;
        pendingCapacity = capacity;
    }
    // The text is copied before the count goes up, so a failed copy leaves no entry with a null
    // name.
    char* copy = PStringPool::get().copyText(name);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    pending[pendingCount++] = {type, copy};
    return PE_NO_ERROR;
}

PResult PAnimationSlotFilter::addBlock(const PAnimationKeyType* type, const char* name, uint32_t expected) {
    if (!isResolvable()) {
        return addPendingBlock(type, name, expected);
    }
    // With a table at hand, a name the set does not hold is dropped without an error; only the
    // pending path keeps unknown names.
    const int32_t target = getAnimationSet()->findTargetName(name);
    return target >= 0 ? addBlockedSlot(type, (uint32_t)target) : PE_NO_ERROR;
}

void PAnimationSlotFilter::clearPendingBlocks() {
    for (uint32_t i = 0; i < pendingCount; i++) {
        PStringPool::get().free(pending[i].name);
    }
    PMemory::free(pending);
    pending = nullptr;
    pendingCount = 0;
    pendingCapacity = 0;
}

PResult PAnimationSlotFilter::fixup() {
    PAnimationSet* set = getAnimationSet();
    // Without pending pairs the table is left alone, so this fix-up causes no rebuild.
    if (set == nullptr || pendingCount == 0) {
        return PE_NO_ERROR;
    }
    const PResult built = set->buildSlotTable();
    if (built != PE_NO_ERROR) {
        return built;
    }
    for (uint32_t i = 0; i < pendingCount; i++) {
        const int32_t target = set->findTargetName(pending[i].name);
        // A failure returns with the pending list intact. Pairs already resolved do no harm if
        // fixup runs again, since addBlockedSlot ignores a slot it already holds.
        if (target >= 0 && addBlockedSlot(pending[i].keyType, (uint32_t)target) == PE_OUT_OF_MEMORY) {
            return PE_OUT_OF_MEMORY;
        }
    }
    // Drops the pairs that found no slot as well, so a later save no longer writes them.
    clearPendingBlocks();
    return PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// Input

PObject* PAnimationSlotFilter::getInput(uint32_t index) const {
    return index == 0 ? dataSource : nullptr;
}

PResult PAnimationSlotFilter::setInput(uint32_t index, PObject* object, PLinkHandler* handler) {
    return index == 0 ? linkSourceInput(&dataSource, object, handler) : PE_OUT_OF_RANGE;
}

uint32_t PAnimationSlotFilter::getInputType(uint32_t index) const {
    return index == 0 ? ANIMATION_CONNECTION_SLOT_ARRAY : ANIMATION_CONNECTION_NONE;
}

PResult PAnimationSlotFilter::getInputName(uint32_t index, char* buffer, uint32_t size) const {
    return index == 0 ? copyName(DATA_SOURCE_NAME, buffer, size) : PE_OUT_OF_RANGE;
}

PResult PAnimationSlotFilter::setDataSource(PAnimationDataSource* source, PLinkHandler* handler) {
    return linkSourceInput(&dataSource, source, handler);
}

// ---------------------------------------------------------------------------------------------------------
// Scene files

PResult PAnimationSlotFilter::load(PParser* parser) {
    const char* link = nullptr;
    PResult result = PE_NO_ERROR;
    // The text fetched here only shows that the optional attribute is present;
    // requestLinkAttribute reads it again for the actual request.
    if (parser->getAttribute(attributeDataSource, &link)) {
        result = requestLinkAttribute<PAnimationDataSource>(this, parser, attributeDataSource, &dataSource);
    }
    uint32_t count = 0;
    int32_t value = 0;
    // An absent count leaves 0 and reads no children, while one that is present but that
    // readFileCount rejects fails the load.
    if (result == PE_NO_ERROR && parser->getAttribute(attributeBlockCount, &value) &&
        !readFileCount(parser, attributeBlockCount, &count)) {
        result = PE_CORRUPT_DATA;
    }
    if (result == PE_NO_ERROR) {
        result = PAnimationDataSource::load(parser);
    }
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        const char* name = nullptr;
        const PAnimationKeyType* type = nullptr;
        if (!isAtElement(parser, &blockType) || !readLinkText(parser, attributeBlockNodeName, &name) ||
            (type = readKeyTypeAttribute(parser, attributeBlockKeyType)) == nullptr) {
            return PE_CORRUPT_DATA;
        }
        // The block is stored before the parser moves on; a pending block takes its own copy of
        // the name, and count serves as the expected size of that list.
        result = addBlock(type, name, count);
        parser->skipChildElement();
    }
    return result;
}

PResult PAnimationSlotFilter::save(PParser* writer) const {
    const PAnimationSet* set = getAnimationSet();
    // An index past the end of the table has no record to name it by. The count and the writing
    // loop both use this test, so blockCount matches the children written.
    const auto describes = [set](uint32_t slot) { return set != nullptr && slot < set->getSlotCount(); };
    uint32_t count = pendingCount;
    for (uint32_t i = 0; i < blockedCount; i++) {
        count += describes(blocked[i]) ? 1 : 0;
    }
    PResult result = writeLinkAttribute<PAnimationDataSource>(writer, attributeDataSource, &dataSource);
    if (result == PE_NO_ERROR) {
        result = writeIntAttribute(writer, attributeBlockCount, count);
    }
    if (result == PE_NO_ERROR) {
        // The base part goes between the filter's own attributes and the block children, the order
        // in which load reads them.
        result = PAnimationDataSource::save(writer);
    }
    const auto writeBlock = [&](const PAnimationKeyType* type, const char* name) {
        return writeEmptyElement(writer, &blockType, [&] {
            const PResult written = writeTextAttribute(writer, attributeBlockNodeName, name);
            return written == PE_NO_ERROR ? writeTextAttribute(writer, attributeBlockKeyType, type->getName())
                                          : written;
        });
    };
    for (uint32_t i = 0; i < blockedCount && result == PE_NO_ERROR; i++) {
        if (describes(blocked[i])) {
            const PAnimationSlot& slot = set->getSlots()[blocked[i]];
            const PAnimationKeyType* type = slot.getKeyType();
            const char* name = set->getTargetName(slot.targetIndex);
            // A slot without a registered key type or a target name fails the save instead of
            // being skipped, because blockCount has already been written with it included.
            result = type != nullptr && name != nullptr ? writeBlock(type, name) : PE_INVALID_VALUE;
        }
    }
    for (uint32_t i = 0; i < pendingCount && result == PE_NO_ERROR; i++) {
        result = writeBlock(pending[i].keyType, pending[i].name);
    }
    return result;
}

PResult PAnimationSlotFilter::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PAnimationDataSource::copyInto(target, handler);
    PAnimationSlotFilter* copy = castTo<PAnimationSlotFilter>(target);
    // A target that is not a slot filter gets the base part only, and the base result is returned.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    result = relinkSourceInput<PAnimationDataSource>(copy, dataSource, &copy->dataSource, handler);
    const PAnimationSet* set = getAnimationSet();
    for (uint32_t i = 0; i < blockedCount && result == PE_NO_ERROR && set != nullptr; i++) {
        if (blocked[i] >= set->getSlotCount()) {
            continue;
        }
        const PAnimationSlot& slot = set->getSlots()[blocked[i]];
        const PAnimationKeyType* type = slot.getKeyType();
        if (copy->isResolvable()) {
            // The target index is passed on as it stands, so it relies on both sets numbering
            // their targets alike. A null key type is harmless here, as findSlot answers -1 for
            // it.
            result = copy->addBlockedSlot(type, slot.targetIndex);
        } else if (type != nullptr && set->getTargetName(slot.targetIndex) != nullptr) {
            // Without a table on the clone's side the pair travels by name, to be looked up by the
            // clone's own fix-up.
            result = copy->addPendingBlock(type, set->getTargetName(slot.targetIndex), blockedCount);
        }
    }
    for (uint32_t i = 0; i < pendingCount && result == PE_NO_ERROR; i++) {
        // Pairs still pending here stay pending in the clone even if its set has a table, and are
        // resolved when its fixup runs.
        result = copy->addPendingBlock(pending[i].keyType, pending[i].name, pendingCount);
    }
    return result;
}

} // namespace VRDX

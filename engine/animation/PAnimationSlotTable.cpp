/*
 * Builds an animation set's slot table from the channels and constant channels of its animations,
 * and finds slots in it. One walk counts the references to size the temporary arrays; a second
 * numbers the target names and collects (key type, target) pairs, which are sorted, stripped of
 * duplicates and written out as records. A counting pass then fills the order fields, which group
 * the slots by target. The allocations that can fail come before the set is changed, so a failed
 * build keeps the old table.
 */
#include <algorithm>
#include <cstring>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/types/PHashName.h"

namespace VRDX {

namespace {

// One distinct target name of the build, in the temporary hash table.
struct PHashEntryConst {
    PHashEntryConst* next;
    uint32_t hash;
    // Borrowed, not copied: the animation's text has to outlive the table.
    const char* name;
    uint32_t index;
};

// The distinct names in order of first appearance, found by hash; the texts stay the animations'.
class TargetNameTable {
public:
    TargetNameTable() : entries(sizeof(PHashEntryConst), 32, "PHashEntryConst") {}

    // Room for up to capacity names; false without memory.
    bool reserve(uint32_t capacity) {
        // The bucket count stays a power of two, so that indexOf can mask the hash instead of
        // dividing: a capacity of 100 gives 128 buckets.
        bucketCount = 16;
        while (bucketCount < capacity && bucketCount < (1u << 30)) {
            bucketCount *= 2;
        }
        buckets = (PHashEntryConst**)PMemory::allocate((size_t)bucketCount * sizeof(PHashEntryConst*));
        names = (const char**)PMemory::allocate((size_t)umax(capacity, 1u) * sizeof(const char*));
        // The holders take both arrays before the null test, so if only one allocation succeeded
        // it is still released.
        bucketHolder.reset(buckets);
        nameHolder.reset(names);
        if (buckets == nullptr || names == nullptr) {
            return false;
        }
        std::memset((void*)buckets, 0, (size_t)bucketCount * sizeof(PHashEntryConst*));
        return true;
    }

    // The index of the name, added when new; -1 without memory.
    int64_t indexOf(const char* name) {
        const uint32_t hash = hashName(name, NAME_HASH_SEED, 0);
        PHashEntryConst** bucket = &buckets[hash & (bucketCount - 1)];
        for (const PHashEntryConst* entry = *bucket; entry != nullptr; entry = entry->next) {
            // Comparing the hashes first spares most string compares; the strcmp decides, since
            // different names can share a hash.
            if (entry->hash == hash && std::strcmp(entry->name, name) == 0) {
                return entry->index;
            }
        }
        PHashEntryConst* entry = (PHashEntryConst*)entries.allocate();
        if (entry == nullptr) {
            return -1;
        }
        *entry = {*bucket, hash, name, count};
        *bucket = entry;
        // No bounds test is needed as long as reserve was given the number of references, because
        // each reference adds at most one name.
        names[count] = name;
        return count++;
    }

    uint32_t getCount() const { return count; }
    const char* getName(uint32_t index) const { return names[index]; }

private:
    PFreelist entries;
    PHashEntryConst** buckets = nullptr;
    uint32_t bucketCount = 0;
    const char** names = nullptr;
    uint32_t count = 0;
    PMemoryHolder bucketHolder;
    PMemoryHolder nameHolder;
};

// A (key type, target) pair met by the walk, with the key type's flags.
struct SlotPair {
    uint64_t key; // key type id in the high half, target index in the low half
    uint32_t flags;
};

// Null when the channel, its value block or the key type is missing. The build then still numbers
// the target's name but makes no slot for it.
const PAnimationKeyType* channelKeyType(const PAnimation* animation, uint32_t index) {
    const PAnimationChannel* channel = animation->getChannel(index);
    const PAnimationChannelDataBlock* values = channel != nullptr ? channel->getValueBlock() : nullptr;
    return values != nullptr ? values->getKeyType() : nullptr;
}

} // namespace

PResult PAnimationSet::buildSlotTable() {
    // Summed in 64 bits so that large channel counts cannot wrap before the limit is tested; past
    // that test the total fits the 32-bit capacity given to reserve.
    uint64_t references = 0;
    for (uint32_t a = 0; a < animations.getCount(); a++) {
        const PAnimation* animation = animations.get(a);
        if (animation != nullptr) {
            references += (uint64_t)animation->getChannelCount() + animation->getConstantChannelCount();
        }
    }
    if (references > (1u << 30)) {
        return PE_OUT_OF_MEMORY;
    }
    TargetNameTable names;
    SlotPair* pairs = (SlotPair*)PMemory::allocate((size_t)umax<uint64_t>(references, 1) * sizeof(SlotPair));
    PMemoryHolder pairHolder(pairs);
    if (pairs == nullptr || !names.reserve((uint32_t)references)) {
        return PE_OUT_OF_MEMORY;
    }

    // Names in order of first appearance (channel references before constant channels), and the pairs.
    uint32_t pairCount = 0;
    // False means out of memory and nothing else. A reference without a name is passed over, and
    // each reference adds at most one pair, so the pairs array cannot overflow.
    const auto meet = [&](const char* name, const PAnimationKeyType* type) {
        if (name == nullptr) {
            return true;
        }
        const int64_t target = names.indexOf(name);
        if (target < 0) {
            return false;
        }
        if (type != nullptr) {
            // The id is widened before the shift so that it reaches the high half: id 3 with
            // target 2 gives 0x300000002. Comparing keys thus compares key types first, then
            // targets.
            pairs[pairCount++] = {((uint64_t)type->getId() << 32) | (uint64_t)target, type->getFlags()};
        }
        return true;
    };
    for (uint32_t a = 0; a < animations.getCount(); a++) {
        const PAnimation* animation = animations.get(a);
        for (uint32_t i = 0; animation != nullptr && i < animation->getChannelCount(); i++) {
            if (!meet(animation->getChannelTargetName(i), channelKeyType(animation, i))) {
                return PE_OUT_OF_MEMORY;
            }
        }
        for (uint32_t i = 0; animation != nullptr && i < animation->getConstantChannelCount(); i++) {
            const PAnimationConstantChannel* constant = animation->getConstantChannel(i);
            if (!meet(constant->targetName, constant->keyType)) {
                return PE_OUT_OF_MEMORY;
            }
        }
    }

    // Descending by (key type, target); each pair once.
    std::sort(pairs, pairs + pairCount, [](const SlotPair& x, const SlotPair& y) { return x.key > y.key; });
    // Equal keys are neighbours after the sort, so comparing with the last one kept is enough:
    // keys 9, 9, 7, 7, 4 shrink in place to 9, 7, 4.
    uint32_t distinct = 0;
    for (uint32_t i = 0; i < pairCount; i++) {
        if (distinct == 0 || pairs[distinct - 1].key != pairs[i].key) {
            pairs[distinct++] = pairs[i];
        }
    }

    const uint32_t targetCount = names.getCount();
    PAnimationSlot* table = nullptr;
    uint32_t* next = nullptr;
    // With no pairs both arrays stay null, the loops over next are skipped, and the set ends up
    // with its names but zero slots.
    if (distinct != 0) {
        table = (PAnimationSlot*)PMemory::allocate((size_t)distinct * sizeof(PAnimationSlot));
        next = (uint32_t*)PMemory::allocate((size_t)targetCount * sizeof(uint32_t));
    }
    PMemoryHolder tableHolder(table);
    PMemoryHolder nextHolder(next);
    if (distinct != 0 && (table == nullptr || next == nullptr)) {
        return PE_OUT_OF_MEMORY;
    }
    PSmallArray<char*> copies;
    if (copies.resize(targetCount) != PE_NO_ERROR) {
        return PE_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < targetCount; i++) {
        copies[i] = PStringPool::get().copyText(names.getName(i));
        if (copies[i] == nullptr) {
            // The array holds bare pointers, so the texts copied so far have to go back to the
            // pool by hand.
            for (uint32_t j = 0; j < i; j++) {
                PStringPool::get().free(copies[j]);
            }
            return PE_OUT_OF_MEMORY;
        }
    }

    // The records; then each target's first position, and the order fields walked in table order.
    for (uint32_t i = 0; i < targetCount && next != nullptr; i++) {
        next[i] = 0;
    }
    for (uint32_t i = 0; i < distinct; i++) {
        const uint32_t id = (uint32_t)(pairs[i].key >> 32);
        const uint32_t target = (uint32_t)pairs[i].key;
        table[i] = {id + 1, target, pairs[i].flags, 0};
        // During this pass next counts the slots of each target; the loop after it turns the
        // counts into start positions.
        next[target]++;
    }
    uint32_t position = 0;
    for (uint32_t t = 0; t < targetCount && next != nullptr; t++) {
        const uint32_t slotsOfTarget = next[t];
        // Running sum: two slots for target 0 and one for target 1 turn the counts 2, 1 into the
        // starts 0, 2.
        next[t] = position;
        position += slotsOfTarget;
    }
    for (uint32_t i = 0; i < distinct; i++) {
        // The order field at position p names the p-th slot in target order and says nothing of
        // record p itself. With slots 0, 1, 2 on targets 1, 0, 0, the fields become 1, 2, 0: both
        // slots of target 0, then the one of target 1. applyToTargets depends on this grouping to
        // visit each target once.
        table[next[table[i].targetIndex]++].order = i;
    }

    // The old texts are freed while targetNames still refers to them; after the swap it holds the
    // new copies.
    freeTargetNames();
    targetNames.swap(copies);
    PMemory::free(slots);
    // Releasing the holder hands the array to the set; otherwise the holder would free it on
    // return.
    slots = (PAnimationSlot*)tableHolder.release();
    slotCount = distinct;
    stamp = nextTableStamp();
    return PE_NO_ERROR;
}

// A linear search in which the first match is the only one, because the build keeps each pair
// once. Returns -1 for a null type, an absent pair or a set with no slots.
int32_t PAnimationSet::findSlot(const PAnimationKeyType* type, uint32_t targetIndex) const {
    if (type == nullptr) {
        return -1;
    }
    for (uint32_t i = 0; i < slotCount; i++) {
        if (slots[i].hasKeyTypeId(type->getId()) && slots[i].targetIndex == targetIndex) {
            return (int32_t)i;
        }
    }
    return -1;
}

} // namespace VRDX

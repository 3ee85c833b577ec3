#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/database/PObject.h"

namespace VRDX {

class PAnimationKeyType;

/*
===============================================================================

    PAnimationChannelDataBlock

    An array of keys of one key type: key count x component count floats,
    followed by max(4, component count) spare floats (zero), so that four
    floats can always be read from the last key. Time blocks use the key
    type "Time" (one float per key, ascending). A block without a key type
    holds no keys.

        block->setKeyCount(PAnimationKeyType::findKeyType("Rotation"), 2);
        float* second = block->getKey(1);       // 4 floats

    Scene files: "ANIMATIONCHANNELDATABLOCK" (under "XXX") with the
    required keyCount and, optionally, keyType (a registered name), the
    object part, then with a key type a "KEYS" data element of
    keyCount x components floats. The keys are read as the element
    delivers them, never sized from the count alone; a "KEYS" element
    that holds fewer values fails the load with 6.

===============================================================================
*/
class PAnimationChannelDataBlock : public PObject {
public:
    PAnimationChannelDataBlock(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PAnimationChannelDataBlock() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    // New count (with a key type, or null to keep the current one): PE_INSUFFICIENT_INFORMATION without
    // any key type, PE_OUT_OF_MEMORY without memory or beyond 2^32 - 1 floats (nothing changes then). The
    // first keys stay, added keys are zero.
    PResult setKeyCount(PAnimationKeyType* type, uint32_t count);
    // Takes count keys out from first on; the later keys move down. PE_OUT_OF_RANGE when the range
    // is not in the block.
    PResult removeKeys(uint32_t first, uint32_t count);

    PAnimationKeyType* getKeyType() const { return keyType; }
    uint32_t getKeyCount() const { return keyCount; }
    uint32_t getComponentCount() const; // 0 without a key type
    float* getKeys() { return keys; }
    const float* getKeys() const { return keys; }
    float* getKey(uint32_t index); // null out of range
    const float* getKey(uint32_t index) const;
    // Same key type, same count, every float equal.
    bool equals(const PAnimationChannelDataBlock& other) const;

    // Changes with every change that moves, frees, re-types or recounts any block's keys, and with every
    // channel's change of blocks: a table of key pointers built at one value stays valid while the value
    // holds. Only writes of key values (getKeys()[i] = ...) leave it.
    static uint64_t getKeyGeneration() { return keyGeneration.load(std::memory_order_relaxed); }
    static void changeKeyGeneration() { keyGeneration.fetch_add(1, std::memory_order_relaxed); }

    static PElementType staticType; // "ANIMATIONCHANNELDATABLOCK"
    static PElementType keysType;   // "KEYS": the float data
    static int32_t attributeKeyCount;
    static int32_t attributeKeyType;

private:
    // The float count of count keys of the type with the spare floats; false when the values would not be
    // countable in 32 bits or the type has more than four components.
    static bool floatCount(const PAnimationKeyType* type, uint64_t count, size_t* floats);
    void replaceKeys(float* block, PAnimationKeyType* type, uint32_t count); // frees the old keys

    static std::atomic<uint64_t> keyGeneration;

    float* keys = nullptr;
    PAnimationKeyType* keyType = nullptr;
    uint32_t keyCount = 0;
};

} // namespace VRDX

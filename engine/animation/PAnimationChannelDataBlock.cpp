/*
 * Owns one array of float keys of a single key type, with four zeroed spare floats behind the last
 * key so that a four-float read there stays inside the allocation. New arrays are sized by
 * floatCount, filled completely, and then put in place by replaceKeys, which frees the old one; a
 * failed load or resize therefore leaves the present keys as they were. Removing keys works within
 * the existing array. Each of these steps changes a global generation counter, by which holders of
 * key pointers can tell that their pointers are out of date.
 */
#include "engine/animation/PAnimationChannelDataBlock.h"

#include <cstring>

#include "engine/animation/PAnimationFile.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/types/PDataTypeInfo.h"

namespace VRDX {

int32_t PAnimationChannelDataBlock::attributeKeyCount = 0;
int32_t PAnimationChannelDataBlock::attributeKeyType = 0;
std::atomic<uint64_t> PAnimationChannelDataBlock::keyGeneration{0};

static const PAttributeDescriptor blockAttributes[] = {
    {"keyCount", &PAnimationChannelDataBlock::attributeKeyCount, ATTRIBUTE_INT},
    {"keyType", &PAnimationChannelDataBlock::attributeKeyType, ATTRIBUTE_TEXT},
};

PElementType PAnimationChannelDataBlock::staticType("ANIMATIONCHANNELDATABLOCK",
                                                    &PObject::createFunction<PAnimationChannelDataBlock>,
                                                    &PObject::staticType, blockAttributes);
// Has no create function and no attributes: load and save use it to mark the data element that
// holds the floats.
PElementType PAnimationChannelDataBlock::keysType("KEYS", nullptr, nullptr, nullptr, 0);

PAnimationChannelDataBlock::~PAnimationChannelDataBlock() {
    changeKeyGeneration();
    PMemory::free(keys);
}

// Ten keys of three components need 34 floats, spare ones included. The 32-bit limit applies to
// the 30 values, which load and save pass on as a 32-bit count.
bool PAnimationChannelDataBlock::floatCount(const PAnimationKeyType* type, uint64_t count, size_t* floats) {
    // The values of all keys stay countable in 32 bits: a data element holds no more.
    const uint64_t components = type->getComponentCount();
    if (components > 4 || count * components > UINT32_MAX) {
        return false;
    }
    *floats = (size_t)(count * components + 4);
    return true;
}

uint32_t PAnimationChannelDataBlock::getComponentCount() const {
    return keyType != nullptr ? keyType->getComponentCount() : 0;
}

// The pointer holds until the key generation changes. A nonzero keyCount implies a key type, since
// replaceKeys sets both together.
float* PAnimationChannelDataBlock::getKey(uint32_t index) {
    return index < keyCount ? keys + (size_t)index * getComponentCount() : nullptr;
}

const float* PAnimationChannelDataBlock::getKey(uint32_t index) const {
    return index < keyCount ? keys + (size_t)index * getComponentCount() : nullptr;
}

// Takes ownership of the new array, which must come from PMemory. Whatever is to be kept of the
// old keys must be copied before this call, as they are freed here.
void PAnimationChannelDataBlock::replaceKeys(float* block, PAnimationKeyType* type, uint32_t count) {
    changeKeyGeneration();
    PMemory::free(keys);
    keys = block;
    keyType = type;
    keyCount = count;
}

PResult PAnimationChannelDataBlock::setKeyCount(PAnimationKeyType* type, uint32_t count) {
    if (type == nullptr) {
        type = keyType;
    }
    if (type == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    size_t floats = 0;
    if (!floatCount(type, count, &floats)) {
        return PE_OUT_OF_MEMORY;
    }
    float* block = (float*)PMemory::allocate(floats * sizeof(float));
    if (block == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    std::memset(block, 0, floats * sizeof(float));
    // Floats are carried over as a flat run, not key by key. Going from 4 keys of three floats to
    // 2 keys of four keeps the first 8 floats, so the new second key starts with the old fourth
    // float.
    const size_t kept =
        umin((size_t)keyCount * getComponentCount(), (size_t)count * type->getComponentCount());
    // A block that has had no keys yet has a null array, which must not reach memcpy.
    if (kept != 0) {
        std::memcpy(block, keys, kept * sizeof(float));
    }
    replaceKeys(block, type, count);
    return PE_NO_ERROR;
}

PResult PAnimationChannelDataBlock::removeKeys(uint32_t first, uint32_t count) {
    // Written as a subtraction because first + count could wrap around in 32 bits and pass the
    // check.
    if (first > keyCount || count > keyCount - first) {
        return PE_OUT_OF_RANGE;
    }
    if (count == 0) {
        return PE_NO_ERROR;
    }
    const size_t components = getComponentCount();
    const size_t tail = (size_t)(keyCount - first - count) * components;
    // The ranges can overlap, hence memmove. Removing 2 of 5 one-float keys at index 1 moves
    // floats 3 and 4 to 1 and 2; floats 3 and 4 are then cleared.
    std::memmove(keys + first * components, keys + (first + count) * components, tail * sizeof(float));
    keyCount -= count;
    changeKeyGeneration();
    // The spare floats after the new last key are zero again; the block keeps its size.
    const size_t end = (size_t)keyCount * components;
    std::memset(keys + end, 0, (size_t)count * components * sizeof(float));
    return PE_NO_ERROR;
}

// Floats are compared as numbers, not bits: 0 equals -0, and a block containing a NaN differs even
// from itself.
bool PAnimationChannelDataBlock::equals(const PAnimationChannelDataBlock& other) const {
    if (keyType != other.keyType || keyCount != other.keyCount) {
        return false;
    }
    const size_t floats = (size_t)keyCount * getComponentCount();
    for (size_t i = 0; i < floats; i++) {
        if (keys[i] != other.keys[i]) {
            return false;
        }
    }
    return true;
}

// Without a key type the load ends after the object part, and the count read from the file is not
// stored.
PResult PAnimationChannelDataBlock::load(PParser* parser) {
    uint32_t count = 0;
    if (!readFileCount(parser, attributeKeyCount, &count)) {
        return PE_CORRUPT_DATA;
    }
    PAnimationKeyType* type = nullptr;
    const char* name = nullptr;
    if (parser->readStringAttribute(attributeKeyType, &name)) {
        type = PAnimationKeyType::findKeyType(name);
        if (type == nullptr) {
            return PE_CORRUPT_DATA;
        }
    }
    PResult result = PObject::load(parser);
    if (result != PE_NO_ERROR || type == nullptr) {
        return result;
    }
    size_t floats = 0;
    if (!isAtElement(parser, &keysType) || !floatCount(type, count, &floats)) {
        return PE_CORRUPT_DATA;
    }
    // floatCount has limited this product to 32 bits, so the cast in the call below loses nothing.
    const size_t values = (size_t)count * type->getComponentCount();
    const size_t spare = floats - values;
    void* block = nullptr;
    result = readFileValues(parser, getDataTypeInfo(DATA_TYPE_FLOAT), (uint32_t)values, 16,
                            spare * sizeof(float), &block);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The spare floats are not part of the file and must be cleared here.
    std::memset((float*)block + values, 0, spare * sizeof(float));
    replaceKeys((float*)block, type, count);
    parser->skipChildElement();
    return PE_NO_ERROR;
}

// Without a key type no data element is written, which matches where load stops.
PResult PAnimationChannelDataBlock::save(PParser* writer) const {
    PResult result = writeIntAttribute(writer, attributeKeyCount, keyCount);
    if (result == PE_NO_ERROR && keyType != nullptr) {
        result = writeTextAttribute(writer, attributeKeyType, keyType->getName());
    }
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    if (result != PE_NO_ERROR || keyType == nullptr) {
        return result;
    }
    result = writer->beginElement(&keysType);
    if (result == PE_NO_ERROR) {
        result = writer->writeValues(getDataTypeInfo(DATA_TYPE_FLOAT), keys, keyCount * getComponentCount());
    }
    return result == PE_NO_ERROR ? writer->endElement(&keysType) : result;
}

// setKeyCount gives the copy its own array with zeroed spare floats, so copying the real keys is
// enough. A source without a key type leaves the target's keys as they are.
PResult PAnimationChannelDataBlock::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PAnimationChannelDataBlock* copy = castTo<PAnimationChannelDataBlock>(target);
    if (result != PE_NO_ERROR || copy == nullptr || keyType == nullptr) {
        return result;
    }
    result = copy->setKeyCount(keyType, keyCount);
    if (result == PE_NO_ERROR && keyCount != 0) {
        std::memcpy(copy->keys, keys, (size_t)keyCount * getComponentCount() * sizeof(float));
    }
    return result;
}

} // namespace VRDX

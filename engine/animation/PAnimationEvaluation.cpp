// The prepare steps and kernels of the animation data sources: key-frame and event controllers, the
// weighted blender, the slot filter, the noise and the pass-through blender. Prepare runs on the updating
// thread and takes its block from the frame's scratch memory; the kernels run on a worker (or inline) and
// read only their prepared data, the key arrays it points at, their input buffers and their state.

#include <cmath>
#include <cstring>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationControllerPerlinNoise.h"
#include "engine/animation/PAnimationEventList.h"
#include "engine/animation/PAnimationInterpolation.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationSlotFilter.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

namespace {

// Prepared blocks: the payload offset (16) in the first word, then 12 zero bytes, then the
// payload.
const uint32_t PREPARED_HEADER = 16;

void* allocatePrepared(uint32_t bytes, uint32_t* size) {
    void* block = PScratchAllocator::get().allocate(bytes);
    if (block == nullptr) {
        *size = 0;
        return nullptr;
    }
    std::memset(block, 0, bytes);
    *(uint32_t*)block = PREPARED_HEADER;
    *size = bytes;
    return block;
}

// Every prepared block starts with the byte offset of its payload from the block's start.
template <typename T> const T* payloadOf(const void* prepared) {
    return reinterpret_cast<const T*>((const uint8_t*)prepared + *(const uint32_t*)prepared);
}

uint32_t roundDown16(uint32_t value) {
    return value & ~15u;
}

// ---------------------------------------------------------------------------------------------------------
// Channel maps

// After the cache header: the counts, then c pairs {channel index, slot} in slot-table order, then k pairs
// {constant channel index, slot}.
struct MapCounts {
    uint32_t byteSize;
    uint32_t channelCount;
    uint32_t constantCount;
    uint32_t reserved;
};
struct MapPair {
    uint32_t index;
    uint32_t slot;
};

const MapCounts* countsOf(const PAnimationChannelMap* map) {
    return reinterpret_cast<const MapCounts*>(map + 1);
}
const MapPair* pairsOf(const PAnimationChannelMap* map) {
    return reinterpret_cast<const MapPair*>(countsOf(map) + 1);
}

// What the kernel reads of one animated channel: its key arrays, the keys in both, the value type's
// components and interpolation flags, and its slot. A channel the kernel skips has no keys here.
struct ChannelKeys {
    const float* times;
    const float* values;
    uint32_t count;
    uint32_t components;
    uint32_t flags;
    uint32_t slot;
};

// The map's generation before its table was first filled: the key generation never reaches it.
const uint64_t NO_KEY_GENERATION = ~(uint64_t)0;

// The table follows the pairs of the map's block, aligned for its pointers.
size_t keyTableOffset(size_t pairCount) {
    const size_t end = sizeof(PAnimationChannelMap) + sizeof(MapCounts) + pairCount * sizeof(MapPair);
    return (end + alignof(ChannelKeys) - 1) & ~(alignof(ChannelKeys) - 1);
}

ChannelKeys* keyTableOf(PAnimationChannelMap* map) {
    const MapCounts* counts = countsOf(map);
    return reinterpret_cast<ChannelKeys*>((uint8_t*)map +
                                          keyTableOffset((size_t)counts->channelCount + counts->constantCount));
}

// The keys of one channel as the kernel reads them; no keys when it is missing a block, a key type of
// values or a time block of one component.
ChannelKeys resolveKeys(const PAnimationChannel* channel, uint32_t slot) {
    const ChannelKeys none = {nullptr, nullptr, 0, 0, 0, slot};
    const PAnimationChannelDataBlock* times = channel != nullptr ? channel->getTimeBlock() : nullptr;
    const PAnimationChannelDataBlock* values = channel != nullptr ? channel->getValueBlock() : nullptr;
    const PAnimationKeyType* type = values != nullptr ? values->getKeyType() : nullptr;
    if (times == nullptr || type == nullptr || type->getComponentCount() == 0) {
        return none;
    }
    const uint32_t n = umin(times->getKeyCount(), values->getKeyCount());
    const PAnimationKeyType* timeType = times->getKeyType();
    if (n == 0 || timeType == nullptr || timeType->getComponentCount() != 1) {
        return none;
    }
    return {times->getKeys(), values->getKeys(), n, type->getComponentCount(), type->getFlags(), slot};
}

// Brings the map's table up to the channels' blocks of now. Runs on the updating thread before any kernel
// of the update is handed the map; an entry is written only when it changed, which takes an edit of a block
// or a channel the animation uses - an edit that must not overlap the update anyway. Blocks change through
// their own and their channels' calls only, and each of those changes the key generation, so a table
// checked at the current generation points at live keys.
void refreshKeyTable(PAnimationChannelMap* map, const PAnimation* animation) {
    const uint64_t generation = PAnimationChannelDataBlock::getKeyGeneration();
    if (map->keyGeneration == generation) {
        return;
    }
    const MapPair* pairs = pairsOf(map);
    ChannelKeys* table = keyTableOf(map);
    for (uint32_t i = 0; i < countsOf(map)->channelCount; i++) {
        const ChannelKeys keys = resolveKeys(animation->getChannel(pairs[i].index), pairs[i].slot);
        if (map->keyGeneration == NO_KEY_GENERATION || std::memcmp(&table[i], &keys, sizeof(keys)) != 0) {
            table[i] = keys;
        }
    }
    map->keyGeneration = generation;
}

int32_t slotOf(const PAnimationSet* set, const PAnimationKeyType* type, const char* name) {
    if (type == nullptr || name == nullptr) {
        return -1;
    }
    const int32_t target = set->findTargetName(name);
    return target < 0 ? -1 : set->findSlot(type, (uint32_t)target);
}

// The map of the animation on the set's current table, built and cached on first use; null without memory.
// A slot takes the first channel aimed at it, so the animated channels never outnumber the slots.
PAnimationChannelMap* getChannelMap(PAnimation* animation, const PAnimationSet* set) {
    PAnimationChannelMap* map = animation->findChannelMap(set, set->getStamp());
    if (map != nullptr) {
        return map;
    }
    const uint32_t slotCount = set->getSlotCount();
    const uint32_t channels = animation->getChannelCount();
    const uint32_t constants = animation->getConstantChannelCount();
    const size_t bytes = keyTableOffset(channels + constants) + (size_t)channels * sizeof(ChannelKeys);
    map = (PAnimationChannelMap*)PMemory::allocate(bytes);
    uint8_t* taken = (uint8_t*)PMemory::allocate(slotCount != 0 ? slotCount : 1);
    PMemoryHolder takenHolder(taken);
    if (map == nullptr || taken == nullptr) {
        PMemory::free(map);
        return nullptr;
    }
    std::memset(taken, 0, slotCount != 0 ? slotCount : 1);
    *map = {nullptr, set, set->getStamp(), NO_KEY_GENERATION};
    MapCounts* counts = const_cast<MapCounts*>(countsOf(map));
    MapPair* pairs = const_cast<MapPair*>(pairsOf(map));
    uint32_t c = 0;
    for (uint32_t i = 0; i < channels; i++) {
        const PAnimationChannel* channel = animation->getChannel(i);
        const PAnimationChannelDataBlock* values = channel != nullptr ? channel->getValueBlock() : nullptr;
        const int32_t slot = slotOf(set, values != nullptr ? values->getKeyType() : nullptr,
                                    animation->getChannelTargetName(i));
        if (slot >= 0 && !taken[slot]) {
            taken[slot] = 1;
            pairs[c++] = {i, (uint32_t)slot};
        }
    }
    // Slot-table order is ascending slot index (the table is sorted); insertion sort keeps it stable.
    for (uint32_t i = 1; i < c; i++) {
        const MapPair pair = pairs[i];
        uint32_t j = i;
        while (j > 0 && pairs[j - 1].slot > pair.slot) {
            pairs[j] = pairs[j - 1];
            j--;
        }
        pairs[j] = pair;
    }
    uint32_t k = 0;
    for (uint32_t i = 0; i < constants; i++) {
        const PAnimationConstantChannel* constant = animation->getConstantChannel(i);
        const int32_t slot = slotOf(set, constant->keyType, constant->targetName);
        if (slot >= 0) {
            pairs[c + k++] = {i, (uint32_t)slot};
        }
    }
    const size_t used = sizeof(MapCounts) + ((size_t)c + k) * sizeof(MapPair);
    *counts = {(uint32_t)((used + 15) & ~(size_t)15), c, k, 0};
    animation->addChannelMap(map);
    return map;
}

// The controller's prepared block, after the offset word's 16 bytes: the time, the counts and where the
// animation's channel map lists its channels and their keys. The table of keys is shared by every
// controller of the animation on the set and checked once per prepare against the key generation, so the
// thread that drives the instances does a fixed amount of work per controller (unless blocks changed) and
// the per-channel work runs on the worker that evaluates the instance.
struct ControllerHeader {
    float time;
    uint32_t channelCount;
    uint32_t constantCount;
    uint32_t reserved;
    const PAnimation* animation;
    const MapPair* pairs;      // channelCount animated channels, then constantCount constants
    const ChannelKeys* keys;   // the animated channels' keys, in the order of the pairs
};

void writeSlot(PAnimationSlotValue* out, const float* value, const PAnimationSlot* slots, uint32_t slot) {
    std::memcpy(out[slot].value, value, sizeof(out[slot].value));
    out[slot].slot = slots[slot];
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Key-frame controller

uint32_t PAnimationController::getStateSize() const {
    const PAnimationSet* set = getAnimationSet();
    return set != nullptr ? 4 * set->getSlotCount() : 0;
}

uint32_t PAnimationController::getPreparedDataSize() const {
    const PAnimationSet* set = getAnimationSet();
    const PAnimationChannelMap* map =
        animation != nullptr && set != nullptr ? animation->findChannelMap(set, set->getStamp()) : nullptr;
    const uint32_t c = map != nullptr ? countsOf(map)->channelCount : 0;
    const uint32_t k = map != nullptr ? countsOf(map)->constantCount : 0;
    const int64_t headerBytes = ((int64_t)6 * c - 6 + 31) & ~(int64_t)15; // 16 without channels
    return roundDown16(((2 * c + 2 + (k > 0 ? 1 : 0)) / 2) * 16 + 31) + (uint32_t)headerBytes;
}

uint32_t PAnimationController::getJobInputSize() const {
    const PAnimationSet* set = getAnimationSet();
    const PAnimationChannelMap* map =
        animation != nullptr && set != nullptr ? animation->findChannelMap(set, set->getStamp()) : nullptr;
    if (map == nullptr) {
        return 0;
    }
    return 176 * countsOf(map)->channelCount + 32 * countsOf(map)->constantCount + countsOf(map)->byteSize;
}

void* PAnimationController::prepare(PAnimationNetworkInstance*, uint32_t* size, void* state) {
    *size = 0;
    PAnimationSet* set = getAnimationSet();
    if (animation == nullptr || set == nullptr || state == nullptr) {
        return nullptr;
    }
    const float time = timeController != nullptr ? timeController->getTime() : 0.0f;
    PAnimationChannelMap* map = getChannelMap(animation, set); // built here: the workers only read it
    if (map == nullptr) {
        return nullptr;
    }
    refreshKeyTable(map, animation);
    const MapCounts* counts = countsOf(map);
    uint8_t* block = (uint8_t*)allocatePrepared(PREPARED_HEADER + (uint32_t)sizeof(ControllerHeader), size);
    if (block == nullptr) {
        return nullptr;
    }
    ControllerHeader* header = const_cast<ControllerHeader*>(payloadOf<ControllerHeader>(block));
    *header = {time, counts->channelCount, counts->constantCount, 0, animation, pairsOf(map), keyTableOf(map)};
    return block;
}

uint32_t PAnimationController::searchKeys(const float* keys, uint32_t count, float time) {
    if (count == 0) {
        return 0;
    }
    int64_t lo = 0;
    int64_t hi = (int64_t)count - 1;
    int64_t mid = (lo + hi) / 2;
    while (lo != hi) {
        if (keys[mid] <= time) {
            lo = mid + 1 < hi ? mid + 1 : hi;
        } else {
            hi = mid - 1 > lo ? mid - 1 : lo;
        }
        mid = (lo + hi) / 2;
    }
    return (uint32_t)(mid > 0 && keys[mid] > time ? mid - 1 : mid);
}

uint32_t PAnimationController::findKey(const float* times, uint32_t keyCount, uint32_t components,
                                       uint32_t windowStart, uint32_t cached, float time) {
    const uint32_t span = 32 / components - 1;
    const uint32_t window = keyCount - windowStart < span ? keyCount - windowStart : span;
    const float* keys = times + windowStart;
    if (window == 0) {
        return cached;
    }
    if (keys[0] <= time && time <= keys[window - 1]) {
        int64_t i = (int64_t)cached - windowStart;
        i = i < (int64_t)window ? i : (int64_t)window - 1;
        while (i >= 3) {
            if (keys[i] <= time) {
                break;
            }
            if (keys[i - 1] <= time) {
                i -= 1;
                break;
            }
            if (keys[i - 2] <= time) {
                i -= 2;
                break;
            }
            if (keys[i - 3] <= time) {
                i -= 3;
                break;
            }
            i -= 4;
        }
        while (i >= 0 && keys[i] > time) {
            i--;
        }
        while (i + 1 < (int64_t)window && keys[i + 1] < time) {
            i++;
        }
        return windowStart + (uint32_t)(i < 0 ? 0 : i);
    }
    if (time < keys[0]) {
        return searchKeys(times, windowStart, time);
    }
    if (time > keys[window - 1]) {
        return windowStart + searchKeys(keys, keyCount - windowStart, time);
    }
    return cached; // not a number: the key stays
}

uint32_t PAnimationController::evaluateKernel(PAnimationSlotValue** output, PAnimationSlotValue** const*,
                                              uint32_t, const void* prepared, void* state,
                                              const PAnimationSlotInfo* slotInfo) {
    if (prepared == nullptr || state == nullptr) {
        return 0;
    }
    const ControllerHeader* header = payloadOf<ControllerHeader>(prepared);
    const PAnimation* clip = header->animation;
    const MapPair* pairs = header->pairs;
    PAnimationSlotValue* out = *output;
    const float time = header->time;
    // Held in locals: the stores into the slots could alias the header for all the compiler knows, and it
    // would read them again for every channel.
    const uint32_t channelCount = header->channelCount;
    const ChannelKeys* const channelKeys = header->keys;
    const PAnimationSlot* const slots = slotInfo->slots;
    for (uint32_t i = 0; i < header->constantCount; i++) {
        const MapPair& pair = pairs[channelCount + i];
        writeSlot(out, clip->getConstantChannel(pair.index)->value, slots, pair.slot);
    }
    uint32_t* cached = (uint32_t*)state;
    for (uint32_t i = 0; i < channelCount; i++) {
        const ChannelKeys& keys = channelKeys[i];
        const uint32_t n = keys.count;
        if (n == 0) {
            continue; // skipped: its slot stays empty
        }
        const uint32_t components = keys.components;
        const float* keyTimes = keys.times;
        // The search starts from the key found last frame, within a window from the group of four before it.
        const uint32_t start = cached[i] < n - 1 ? cached[i] : n - 1;
        const int64_t before = (int64_t)start - 1;
        const uint32_t windowStart = before < 1 ? 0 : (uint32_t)(before / 4 * 4);
        // Most frames the time still lies between the key found last and the next one (both in the window):
        // the answer findKey gives then, without its walk.
        const uint32_t window = umin(32 / components - 1, n - windowStart);
        const uint32_t offset = start - windowStart;
        const bool stays = offset + 1 < window && keyTimes[windowStart] <= time &&
                           time <= keyTimes[windowStart + window - 1] && keyTimes[start] <= time &&
                           !(keyTimes[start + 1] < time);
        const uint32_t j = stays ? start : findKey(keyTimes, n, components, windowStart, start, time);
        cached[i] = j;
        const float* a = keys.values + (size_t)j * components;
        if (time <= keyTimes[j] || j >= n - 1) {
            writeSlot(out, a, slots, keys.slot); // the block keeps spare floats after the last key
            continue;
        }
        const float f = (time - keyTimes[j]) / (keyTimes[j + 1] - keyTimes[j]);
        float value[4];
        interpolateKeysInline(a, a + components, f, keys.flags, value);
        writeSlot(out, value, slots, keys.slot);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Event controller

namespace {

struct EventFiring {
    PAnimationNetworkInstance* instance;
    float from;
    float to;
};

void fireEvent(const PAnimationEvent* event, void* context) {
    const EventFiring* firing = (const EventFiring*)context;
    firing->instance->onAnimationEvent(event, firing->from, firing->to);
}

uint32_t emptyKernel(PAnimationSlotValue**, PAnimationSlotValue** const*, uint32_t, const void*, void*,
                     const PAnimationSlotInfo*) {
    return 0;
}

} // namespace

void* PAnimationEventController::prepare(PAnimationNetworkInstance* instance, uint32_t* size, void* memory) {
    *size = 0;
    State* state = (State*)memory;
    if (timeController == nullptr || eventList == nullptr || state == nullptr || instance == nullptr) {
        return nullptr;
    }
    const float time = timeController->getTime();
    state->instance = instance;
    state->currentTime = time;
    EventFiring firing = {instance, state->previousTime, time};
    (void)eventList->forEachEventInRange(state->previousTime, time, &fireEvent, &firing);
    state->previousTime = time;
    return nullptr;
}

PAnimationKernel PAnimationEventController::getKernel() const {
    return &emptyKernel;
}

// ---------------------------------------------------------------------------------------------------------
// Weighted blender

namespace {

// Four floats as one value: the weighted sums run lane by lane, each lane the same arithmetic as one
// component would have on its own.
typedef float BlendLanes __attribute__((vector_size(16)));

uint32_t weightedBlendKernel(PAnimationSlotValue** output, PAnimationSlotValue** const* inputs,
                             uint32_t inputCount, const void* prepared, void*,
                             const PAnimationSlotInfo* slotInfo) {
    if (prepared == nullptr) {
        return 0;
    }
    const float* weights = payloadOf<float>(prepared);
    PAnimationSlotValue* out = *output;
    const uint32_t slotCount = slotInfo->slotCount; // locals: the stores below could alias the table
    const PAnimationSlot* const slots = slotInfo->slots;
    for (uint32_t s = 0; s < slotCount; s++) {
        BlendLanes sum = {0.0f, 0.0f, 0.0f, 0.0f};
        float total = 0.0f;
        bool present = false;
        for (uint32_t j = 0; j < inputCount; j++) {
            const PAnimationSlotValue& in = (*inputs[j])[s];
            if (in.slot.isEmpty()) {
                continue;
            }
            present = true;
            float weight = weights[j];
            total += weight;
            const float* v = in.value;
            if (in.slot.hasKeyTypeId(KEY_TYPE_ROTATION) &&
                v[0] * sum[0] + v[1] * sum[1] + v[2] * sum[2] + v[3] * sum[3] < 0.0f) {
                weight = -weight;
            }
            BlendLanes value;
            std::memcpy(&value, v, sizeof(value));
            sum += weight * value;
        }
        if (!present) {
            continue;
        }
        if (total > 0.0f) {
            const BlendLanes blended = sum / total;
            std::memcpy(out[s].value, &blended, sizeof(blended));
            out[s].slot = slots[s];
        } else {
            std::memcpy(out[s].value, &sum, sizeof(sum)); // not produced: the record stays empty
        }
    }
    return 0;
}

} // namespace

uint32_t PAnimationWeightedBlenderController::getPreparedDataSize() const {
    return (PREPARED_HEADER + 4 * getInputCount() + 15) & ~15u;
}

void* PAnimationWeightedBlenderController::prepare(PAnimationNetworkInstance*, uint32_t* size, void*) {
    // Kernel input j is the j-th linked input, so its weight comes j-th. There is room for the 32 inputs a
    // compiled node may have, so a kernel compiled before the inputs changed reads zeros, never past the
    // block.
    const uint32_t bytes = getPreparedDataSize();
    const uint32_t least = PREPARED_HEADER + 32 * (uint32_t)sizeof(float);
    void* block = allocatePrepared(bytes > least ? bytes : least, size);
    if (block == nullptr) {
        return nullptr;
    }
    float* weights = const_cast<float*>(payloadOf<float>(block));
    uint32_t linked = 0;
    for (uint32_t i = 0; i < getInputCount(); i++) {
        if (getDataSource(i) != nullptr) {
            weights[linked++] = getWeight(i);
        }
    }
    return block;
}

PAnimationKernel PAnimationWeightedBlenderController::getKernel() const {
    return &weightedBlendKernel;
}

// ---------------------------------------------------------------------------------------------------------
// Slot filter

namespace {

uint32_t slotFilterKernel(PAnimationSlotValue** output, PAnimationSlotValue** const* inputs,
                          uint32_t inputCount, const void* prepared, void*,
                          const PAnimationSlotInfo* slotInfo) {
    if (prepared == nullptr || inputCount == 0) {
        return 0;
    }
    const uint32_t* blocked = payloadOf<uint32_t>(prepared);
    const uint32_t blockedCount = blocked[0];
    const uint32_t* list = blocked + 1;
    const PAnimationSlotValue* in = *inputs[0];
    PAnimationSlotValue* out = *output;
    uint32_t next = 0;
    for (uint32_t s = 0; s < slotInfo->slotCount; s++) {
        while (next < blockedCount && list[next] < s) {
            next++;
        }
        if (next < blockedCount && list[next] == s) {
            next++;
            continue;
        }
        out[s] = in[s];
    }
    return 0;
}

} // namespace

uint32_t PAnimationSlotFilter::getPreparedDataSize() const {
    return PREPARED_HEADER + roundDown16(4 * blockedCount + 19);
}

void* PAnimationSlotFilter::prepare(PAnimationNetworkInstance*, uint32_t* size, void*) {
    void* block = allocatePrepared(getPreparedDataSize(), size);
    if (block == nullptr) {
        return nullptr;
    }
    uint32_t* payload = const_cast<uint32_t*>(payloadOf<uint32_t>(block));
    payload[0] = blockedCount;
    if (blockedCount != 0) {
        std::memcpy(payload + 1, blocked, (size_t)blockedCount * sizeof(uint32_t));
    }
    return block;
}

PAnimationKernel PAnimationSlotFilter::getKernel() const {
    return &slotFilterKernel;
}

// ---------------------------------------------------------------------------------------------------------
// Noise

float PAnimationControllerPerlinNoise::n(int32_t k) {
    // Wrapping 32-bit arithmetic: unsigned, so no overflow is undefined.
    uint32_t x = (uint32_t)k;
    x = (x << 13) ^ x;
    const uint32_t m = (x * (x * x * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    return 1.0f - (float)m / 1073741824.0f;
}

float PAnimationControllerPerlinNoise::smoothedNoise(int32_t i) {
    const uint32_t u = (uint32_t)i;
    return n((int32_t)(u - 1)) / 4.0f + n(i) / 2.0f + n((int32_t)(u + 1)) / 4.0f;
}

float PAnimationControllerPerlinNoise::noise(float x) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int octave = 0; octave < 4; octave++) {
        const float y = frequency * x;
        // Truncated toward zero; a value beyond the 32-bit range (or not a number) is clamped into it.
        int32_t i = 0;
        if (y >= 2147483520.0f) {
            i = 2147483520;
        } else if (y <= -2147483648.0f) {
            i = INT32_MIN;
        } else if (y == y) {
            i = (int32_t)y;
        }
        const float f = y - (float)i;
        const float a = smoothedNoise(i);
        const float b = smoothedNoise((int32_t)((uint32_t)i + 1));
        sum += amplitude * (a + f * (b - a));
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum;
}

namespace {

uint32_t noiseKernel(PAnimationSlotValue** output, PAnimationSlotValue** const* inputs, uint32_t inputCount,
                     const void* prepared, void*, const PAnimationSlotInfo* slotInfo) {
    if (prepared == nullptr || inputCount == 0) {
        return 0;
    }
    float x = *payloadOf<float>(prepared);
    const PAnimationSlotValue* in = *inputs[0];
    PAnimationSlotValue* out = *output;
    for (uint32_t s = 0; s < slotInfo->slotCount; s++) {
        out[s].slot = in[s].slot;
        if (in[s].slot.hasKeyTypeId(KEY_TYPE_ROTATION)) {
            float q[4] = {in[s].value[0], in[s].value[1], in[s].value[2], in[s].value[3]};
            q[3] += PAnimationControllerPerlinNoise::noise(x);
            const float scale = 1.0f / std::sqrt(dotQuaternion(q, q));
            for (float& c : q) {
                c *= scale;
            }
            if (dotQuaternion(q, in[s].value) < 0.0f) {
                q[3] = -q[3];
            }
            std::memcpy(out[s].value, q, sizeof(q));
            x += 100.0f;
        } else {
            for (int c = 0; c < 4; c++) {
                out[s].value[c] = PAnimationControllerPerlinNoise::noise(x);
                x += 100.0f;
            }
        }
    }
    return 0;
}

} // namespace

void* PAnimationControllerPerlinNoise::prepare(PAnimationNetworkInstance*, uint32_t* size, void*) {
    void* block = allocatePrepared(getPreparedDataSize(), size);
    if (block != nullptr) {
        *const_cast<float*>(payloadOf<float>(block)) =
            timeController != nullptr ? timeController->getTime() : 0.0f;
    }
    return block;
}

PAnimationKernel PAnimationControllerPerlinNoise::getKernel() const {
    return &noiseKernel;
}

// ---------------------------------------------------------------------------------------------------------
// Pass-through blender

namespace {

uint32_t passThroughKernel(PAnimationSlotValue** output, PAnimationSlotValue** const* inputs,
                           uint32_t inputCount, const void*, void*, const PAnimationSlotInfo* slotInfo) {
    if (inputCount != 0) {
        std::memcpy((void*)*output, (const void*)*inputs[0],
                    (size_t)slotInfo->slotCount * sizeof(PAnimationSlotValue));
    }
    return 0;
}

} // namespace

uint32_t PAnimationOrvTargetBlenderController::getPreparedDataSize() const {
    const PAnimationSet* set = getAnimationSet();
    const uint32_t slots = set != nullptr ? set->getSlotCount() : 0;
    return PREPARED_HEADER + roundDown16((uint32_t)sizeof(void*) * slots + 19);
}

void* PAnimationOrvTargetBlenderController::prepare(PAnimationNetworkInstance* instance, uint32_t* size,
                                                    void*) {
    const PAnimationSet* set = getAnimationSet();
    const uint32_t slots = set != nullptr ? set->getSlotCount() : 0;
    // One address per slot and a terminating null: the size counts pointer-sized words.
    const uint32_t bytes = PREPARED_HEADER + (uint32_t)(((size_t)slots + 1) * sizeof(void*) + 15) / 16 * 16;
    void* block = allocatePrepared(bytes, size);
    if (block == nullptr || set == nullptr || instance == nullptr) {
        return block;
    }
    const void** matrices = const_cast<const void**>(payloadOf<const void*>(block));
    for (uint32_t s = 0; s < slots; s++) {
        const PAnimationSlot& slot = set->getSlots()[s];
        const PAnimationBinding* binding = instance->getBinding(slot.targetIndex);
        const PNode* node = binding != nullptr ? castTo<PNode>(binding->object) : nullptr;
        matrices[s] =
            (slot.flags & KEY_FLAGS_LOCAL_MATRIX) != 0 && node != nullptr ? &node->getLocalMatrix() : nullptr;
    }
    return block;
}

PAnimationKernel PAnimationOrvTargetBlenderController::getKernel() const {
    return &passThroughKernel;
}

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"

namespace VRDX {

class PAnimationChannel;
class PAnimationKeyType;
class PAnimationSet;

// One channel of an animation, aimed at a target name (an owned pooled copy).
struct PAnimationChannelRef {
    PAnimationChannel* channel; // link
    char* targetName;
};

// One fixed value of an animation, for a target name and a key type.
struct PAnimationConstantChannel {
    float value[4];
    char* targetName; // owned pooled copy; null until set
    PAnimationKeyType* keyType;
};

/*
    A channel map: how the channels of one animation fall onto the slots of one set, built by the
    controller on first use and cached on the animation. The header is followed by the map's 16-bit
    words, then by the controller's table of each channel's keys; the whole map is one engine-heap
    block. A map belongs to the set's slot table of one moment
    (the set's stamp): a set rebuilt or gone never finds its old maps again.
*/
struct PAnimationChannelMap {
    PAnimationChannelMap* next;
    const PAnimationSet* set;
    uint32_t stamp;
    // The key generation (PAnimationChannelDataBlock::getKeyGeneration) the controller's table of each
    // channel's keys, kept in the map's block, was last checked at; the table is stale when it differs.
    uint64_t keyGeneration;
};

/*
===============================================================================

    PAnimation

    One animation: channel references (a shared channel aimed at a target
    name) and constant channels (one fixed value per target name and key
    type), with an optional time range of the constant channels (end below
    start: none; 1 and -1 at construction).

    The slot-map cache holds the channel maps built for the sets that play
    this animation; it is emptied whenever a target name or a channel
    count changes.

    Editing whole animations (trimToRange, cutRange) first gives every
    channel its own blocks, so channels outside this animation keep their
    keys.

    Scene files: "ANIMATION" (under "XXX") with the required channelCount,
    the optional constantChannelCount (0), constantChannelStartTime and
    constantChannelEndTime (used when both are there), the object part,
    then channelCount "CHANNELREF" children (link channel, targetName) and
    constantChannelCount "CONSTANTCHANNEL" children (value, targetName,
    keyType naming a registered key type). A missing attribute or a child
    of another kind fails the load with 6.

===============================================================================
*/
class PAnimation : public PObject {
public:
    PAnimation(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PAnimation() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    // Channel references.
    // PE_NULL_POINTER, PE_OUT_OF_MEMORY without a copy of the name, PE_OUT_OF_RANGE without room.
    PResult addChannel(PAnimationChannel* channel, const char* targetName);
    PResult removeChannel(PAnimationChannel* channel); // PE_NOT_FOUND when absent; the last moves in
    // PE_NULL_POINTER, PE_OUT_OF_RANGE, PE_OUT_OF_MEMORY.
    PResult setChannelTargetName(uint32_t index, const char* name);
    uint32_t getChannelCount() const { return channelCount; }
    PAnimationChannel* getChannel(uint32_t index) const {
        return index < channelCount ? channels[index].channel : nullptr;
    }
    const char* getChannelTargetName(uint32_t index) const;

    // Constant channels. New ones are zero, without name or key type. Setters: PE_NULL_POINTER,
    // PE_OUT_OF_RANGE for a bad index.
    PResult setConstantChannelCount(uint32_t count); // PE_OUT_OF_MEMORY
    PResult setConstantChannelValue(uint32_t index, const float* value);
    PResult setConstantChannelTargetName(uint32_t index, const char* name); // PE_OUT_OF_MEMORY
    PResult setConstantChannelKeyType(uint32_t index, PAnimationKeyType* type);
    PResult removeConstantChannel(uint32_t index); // PE_OUT_OF_RANGE; the last moves into its place
    uint32_t getConstantChannelCount() const { return constantCount; }
    const PAnimationConstantChannel* getConstantChannel(uint32_t index) const;

    PResult setConstantChannelTimeRange(float start, float end);         // 3 unless end >= start
    PResult getConstantChannelTimeRange(float* start, float* end) const; // 21 while there is none
    // The earliest first and latest last time key of the channels (PE_INSUFFICIENT_INFORMATION when one
    // has no time keys), widened by the constant range; without channels the constant range, or
    // PE_INSUFFICIENT_INFORMATION without one.
    PResult getTimeRange(float* start, float* end) const;

    PResult trimToRange(float t0, float t1); // see PAnimationChannel::trimToRange; 3 when t1 < t0
    PResult cutRange(float t0, float t1);    // 7 without channels

    // The slot-map cache.
    PAnimationChannelMap* findChannelMap(const PAnimationSet* set, uint32_t stamp) const;
    void addChannelMap(PAnimationChannelMap* map); // takes the block; drops older maps of the same set
    void clearChannelMaps();
    PAnimationChannelMap* getFirstChannelMap() const { return channelMaps; }

    static PElementType staticType;          // "ANIMATION"
    static PElementType channelRefType;      // "CHANNELREF"
    static PElementType constantChannelType; // "CONSTANTCHANNEL"
    static int32_t attributeChannelCount;
    static int32_t attributeConstantChannelCount;
    static int32_t attributeConstantChannelStartTime;
    static int32_t attributeConstantChannelEndTime;
    static int32_t attributeRefChannel; // of CHANNELREF
    static int32_t attributeRefTargetName;
    static int32_t attributeConstantValue; // of CONSTANTCHANNEL
    static int32_t attributeConstantTargetName;
    static int32_t attributeConstantKeyType;

private:
    PResult reserveChannels(uint32_t capacity); // PE_OUT_OF_MEMORY
    PResult loadChannelRefs(PParser* parser, uint32_t count);
    PResult loadConstantChannels(PParser* parser, uint32_t count);
    bool isSaved(const PAnimationConstantChannel& constant) const {
        return constant.targetName && constant.keyType;
    }

    uint32_t channelCount = 0;
    uint32_t channelCapacity = 0;
    PAnimationChannelRef* channels = nullptr;
    uint32_t constantCount = 0;
    PAnimationConstantChannel* constants = nullptr;
    float constantStart = 1.0f;
    float constantEnd = -1.0f;
    PAnimationChannelMap* channelMaps = nullptr;
};

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"

namespace VRDX {

class PAnimationChannelDataBlock;

/*
===============================================================================

    PAnimationChannel

    One animated value: a block of time keys ("Time", ascending) paired
    with a block of value keys of one key type, key i of each belonging
    together. Channels are shared: animations refer to them with a target
    name, and blocks may be shared by several channels.

    Every channel sits on one global list of all channels (its own lock;
    set up by initialize at engine start-up); the editing operations use
    it to find the other users of a block, and unshareBlocks gives the
    channel its own copy of a block some other channel uses.

    evaluate finds the value at a time: the key j at or before the time
    (by binary search, or from a cached index stepping forward, then
    back); before the first key, on a key and after the last key that
    key's value holds; between keys j and j + 1 the value is interpolated
    (interpolateKeys) at (t - T[j]) / (T[j + 1] - T[j]). The four floats
    are written; those beyond the key type's count don't care. Only keys
    present in both blocks count. 7 without both blocks or without keys.

    Scene files: "ANIMATIONCHANNEL" (under "XXX") with the required link
    attributes timeBlock and valueBlock, then the object part. The fix-up
    answers 22, with the message "Different numbers of time and value keys
    for PAnimationDataBlock <id>", when both blocks are linked and hold
    different key counts.

===============================================================================
*/
class PAnimationChannel : public PObject {
public:
    PAnimationChannel(PDatabase* database, const char* id);
    ~PAnimationChannel() override; // off the global list, then the links go

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    PResult fixup() override;

    PResult setTimeBlock(PAnimationChannelDataBlock* block, PLinkHandler* handler);
    PResult setValueBlock(PAnimationChannelDataBlock* block, PLinkHandler* handler);
    PAnimationChannelDataBlock* getTimeBlock() const { return timeBlock; }
    PAnimationChannelDataBlock* getValueBlock() const { return valueBlock; }
    uint32_t getKeyCount() const; // keys in both blocks

    PResult getTimeRange(float* start, float* end) const; // the first and last time key
    PResult evaluate(float time, float* value) const;
    PResult evaluate(float time, uint32_t* index, float* value) const; // index: cached key in and out

    // Editing. Each first gives the channel its own blocks (unshareBlocks), so other channels keep theirs.
    PResult removeKey(uint32_t index); // PE_OUT_OF_RANGE
    // Keeps the keys in [t0, t1]; a bound between two keys replaces the outermost kept key by a key at
    // exactly the bound holding the value there; then every time moves by -t0.
    // PE_OUT_OF_RANGE when t1 < t0.
    PResult trimToRange(float t0, float t1);
    // Removes the keys with t0 < time <= t1 and moves every later key back by t1 - t0.
    PResult cutRange(float t0, float t1);

    // A block another channel of the global list uses is cloned into this channel's database (a new id
    // after the block's) and linked instead. PE_OUT_OF_MEMORY when a clone cannot be
    // made.
    PResult unshareBlocks();
    bool isBlockShared(const PAnimationChannelDataBlock* block) const; // by another channel

    // The global list; engine start-up and shut-down.
    static PResult initialize();
    static PResult terminate();
    static uint32_t getChannelCount(); // on the list

    static PElementType staticType; // "ANIMATIONCHANNEL"
    static int32_t attributeTimeBlock;
    static int32_t attributeValueBlock;

private:
    uint32_t findKey(float time) const; // the key at or before the time, else 0
    PResult valueAt(uint32_t key, float time, float* value) const;
    PResult unshare(PAnimationChannelDataBlock** member);

    PAnimationChannel* next = nullptr; // the global list, under its lock
    PAnimationChannel* previous = nullptr;
    PAnimationChannelDataBlock* timeBlock = nullptr;
    PAnimationChannelDataBlock* valueBlock = nullptr;
};

} // namespace VRDX

/*
 * Pairs a block of time keys with a block of value keys and gives the value at a time, found by a
 * search or from a cached key index. Loading requests the two block links, the fix-up compares
 * their key counts, and evaluation passes the key at or before the time to valueAt, which holds or
 * interpolates it. Editing calls first run unshareBlocks, which uses the locked global channel
 * list to find other users of a block and clones the block if there are any. A change of block
 * links also changes the key generation, which marks tables of key pointers as stale.
 */
#include "engine/animation/PAnimationChannel.h"

#include <cstring>
#include <initializer_list>

#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationFile.h"
#include "engine/animation/PAnimationInterpolation.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/platform/PSpinLock.h"
#include "engine/core/startup/PAnimationKeyType.h"

namespace VRDX {

int32_t PAnimationChannel::attributeTimeBlock = 0;
int32_t PAnimationChannel::attributeValueBlock = 0;

static const PAttributeDescriptor channelAttributes[] = {
    {"timeBlock", &PAnimationChannel::attributeTimeBlock, ATTRIBUTE_TEXT},
    {"valueBlock", &PAnimationChannel::attributeValueBlock, ATTRIBUTE_TEXT},
};

PElementType PAnimationChannel::staticType("ANIMATIONCHANNEL", &PObject::createFunction<PAnimationChannel>,
                                           &PObject::staticType, channelAttributes);

// The global list of channels, newest first.
namespace {
// Guards firstChannel, listedChannels and the next and previous members of the listed channels.
PSpinLock channelListLock;
PAnimationChannel* firstChannel = nullptr;
uint32_t listedChannels = 0;
} // namespace

// Entering at the head takes constant time. previous stays null for the newest channel, which is
// how the destructor recognises the head.
PAnimationChannel::PAnimationChannel(PDatabase* database, const char* id) : PObject(database, id) {
    PSpinLockScope scope(channelListLock);
    next = firstChannel;
    if (next != nullptr) {
        next->previous = this;
    }
    firstChannel = this;
    listedChannels++;
}

// The channel leaves the list before it releases its links, so isBlockShared on another channel no
// longer counts it as a user. The inner braces end the lock scope first, so the links are released
// without the spin lock held.
PAnimationChannel::~PAnimationChannel() {
    {
        PSpinLockScope scope(channelListLock);
        if (previous != nullptr) {
            previous->next = next;
        } else {
            firstChannel = next;
        }
        if (next != nullptr) {
            next->previous = previous;
        }
        listedChannels--;
    }
    (void)PLinkResolver::releaseLink<PAnimationChannelDataBlock>(this, &timeBlock);
    (void)PLinkResolver::releaseLink<PAnimationChannelDataBlock>(this, &valueBlock);
    PAnimationChannelDataBlock::changeKeyGeneration();
}

// The list needs no set-up: it is empty from the start, and the channels of an engine run go with their
// databases before shut-down ends.
PResult PAnimationChannel::initialize() {
    return PE_NO_ERROR;
}

PResult PAnimationChannel::terminate() {
    return PE_NO_ERROR;
}

uint32_t PAnimationChannel::getChannelCount() {
    PSpinLockScope scope(channelListLock);
    return listedChannels;
}

// The links are requested before the object part, the same order in which save writes them. The
// generation changes here and once more in fixup, since a requested link may be filled in between
// the two.
PResult PAnimationChannel::load(PParser* parser) {
    PAnimationChannelDataBlock::changeKeyGeneration();
    PResult result =
        requestLinkAttribute<PAnimationChannelDataBlock>(this, parser, attributeTimeBlock, &timeBlock);
    if (result == PE_NO_ERROR) {
        result =
            requestLinkAttribute<PAnimationChannelDataBlock>(this, parser, attributeValueBlock, &valueBlock);
    }
    return result == PE_NO_ERROR ? PObject::load(parser) : result;
}

PResult PAnimationChannel::save(PParser* writer) const {
    PResult result = writeLinkAttribute<PAnimationChannelDataBlock>(writer, attributeTimeBlock, &timeBlock);
    if (result == PE_NO_ERROR) {
        result = writeLinkAttribute<PAnimationChannelDataBlock>(writer, attributeValueBlock, &valueBlock);
    }
    return result == PE_NO_ERROR ? PObject::save(writer) : result;
}

// A target that is not a channel gets the object part alone. The blocks are handed on as links
// through the handler; this method clones no keys itself.
PResult PAnimationChannel::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PAnimationChannel* copy = castTo<PAnimationChannel>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    result = copy->setTimeBlock(timeBlock, handler);
    return result == PE_NO_ERROR ? copy->setValueBlock(valueBlock, handler) : result;
}

// A channel with one block or none passes, as the counts are compared when both links are set.
PResult PAnimationChannel::fixup() {
    PAnimationChannelDataBlock::changeKeyGeneration(); // the links are resolved by now
    if (timeBlock != nullptr && valueBlock != nullptr &&
        timeBlock->getKeyCount() != valueBlock->getKeyCount()) {
        printf("Different numbers of time and value keys for PAnimationDataBlock %s", getID());
        return PE_LINK_INVALIDATED;
    }
    return PE_NO_ERROR;
}

// The generation changes even if setLink fails: a needless change costs a rebuild of key tables,
// while a missed one would leave them pointing at the old block's keys.
PResult PAnimationChannel::setTimeBlock(PAnimationChannelDataBlock* block, PLinkHandler* handler) {
    const PResult result = PLinkHandler::setLink<PAnimationChannelDataBlock>(handler, this, block, &timeBlock);
    PAnimationChannelDataBlock::changeKeyGeneration();
    return result;
}

PResult PAnimationChannel::setValueBlock(PAnimationChannelDataBlock* block, PLinkHandler* handler) {
    const PResult result = PLinkHandler::setLink<PAnimationChannelDataBlock>(handler, this, block, &valueBlock);
    PAnimationChannelDataBlock::changeKeyGeneration();
    return result;
}

// The smaller count keeps every index below it valid in both blocks: 5 time keys and 3 value keys
// make 3 usable keys. A result above zero also tells callers that both blocks are linked.
uint32_t PAnimationChannel::getKeyCount() const {
    if (timeBlock == nullptr || valueBlock == nullptr) {
        return 0;
    }
    return umin(timeBlock->getKeyCount(), valueBlock->getKeyCount());
}

// Looks at the time block alone, so time keys without a matching value key count here, unlike in
// getKeyCount. On failure start and end are not written.
PResult PAnimationChannel::getTimeRange(float* start, float* end) const {
    if (timeBlock == nullptr || timeBlock->getKeyCount() == 0) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    *start = timeBlock->getKey(0)[0];
    *end = timeBlock->getKey(timeBlock->getKeyCount() - 1)[0];
    return PE_NO_ERROR;
}

// Searches for the first key later than the time, then steps back by one. For times 0, 1, 2 and
// time 1.5, mid 1 gives lo = 2, mid 2 gives hi = 2, and the answer is key 1.
uint32_t PAnimationChannel::findKey(float time) const {
    uint32_t lo = 0;
    uint32_t hi = getKeyCount(); // the first key after the time lies in [lo, hi]
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        // Equal times go to the right half, so of several keys at the same time the last one is
        // found.
        if (timeBlock->getKey(mid)[0] <= time) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo > 0 ? lo - 1 : 0;
}

// The key must be below getKeyCount and be the one at or before the time, or key 0. The next key
// is then later than the time, so the divisor below is positive even where keys share a time. For
// keys at 2 and 4 and time 2.5, f is 0.25.
PResult PAnimationChannel::valueAt(uint32_t key, float time, float* value) const {
    const uint32_t count = getKeyCount();
    const float t0 = timeBlock->getKey(key)[0];
    const float* a = valueBlock->getKey(key);
    if (time <= t0 || key + 1 >= count) {
        // Copies four floats whatever the component count; the spare floats of the block make this
        // readable for the last key too.
        std::memcpy(value, a, 4 * sizeof(float));
        return PE_NO_ERROR;
    }
    const float t1 = timeBlock->getKey(key + 1)[0];
    const float f = (time - t0) / (t1 - t0);
    interpolateKeys(a, valueBlock->getKey(key + 1), f, valueBlock->getKeyType()->getFlags(), value);
    return PE_NO_ERROR;
}

PResult PAnimationChannel::evaluate(float time, float* value) const {
    if (getKeyCount() == 0) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    return valueAt(findKey(time), time, value);
}

// Suits playback, where the time moves little between calls and few steps are needed. The index
// may be stale: one beyond the keys, say 9 after a cut to 4 keys, starts from key 3. It is written
// back on success alone.
PResult PAnimationChannel::evaluate(float time, uint32_t* index, float* value) const {
    const uint32_t count = getKeyCount();
    if (count == 0) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    uint32_t key = *index < count ? *index : count - 1;
    while (key + 1 < count && timeBlock->getKey(key + 1)[0] <= time) {
        key++;
    }
    // Runs when the time has jumped back; after a forward step the key is already at or before the
    // time.
    while (key > 0 && timeBlock->getKey(key)[0] > time) {
        key--;
    }
    *index = key;
    return valueAt(key, time, value);
}

// ---------------------------------------------------------------------------------------------------------
// Editing

bool PAnimationChannel::isBlockShared(const PAnimationChannelDataBlock* block) const {
    if (block == nullptr) {
        return false;
    }
    PSpinLockScope scope(channelListLock);
    // Use as either the time or the value block counts. The lock is held for the whole walk, so
    // the cost grows with the number of channels.
    for (const PAnimationChannel* channel = firstChannel; channel != nullptr; channel = channel->next) {
        if (channel != this && (channel->timeBlock == block || channel->valueBlock == block)) {
            return true;
        }
    }
    return false;
}

// member is the address of timeBlock or valueBlock, so the link itself is switched to the clone. A
// block pointer taken before this call still leads to the shared block and must be read again from
// the member.
PResult PAnimationChannel::unshare(PAnimationChannelDataBlock** member) {
    if (!isBlockShared(*member)) {
        return PE_NO_ERROR;
    }
    PResult result = PE_NO_ERROR;
    PObject* clone = PDatabase::cloneObject(*member, getDatabase(), PLinkHandler::getDefault(), &result);
    if (clone == nullptr) {
        return result != PE_NO_ERROR ? result : PE_OUT_OF_MEMORY;
    }
    const PResult linked = PLinkHandler::setLink<PAnimationChannelDataBlock>(
        PLinkHandler::getDefault(), this, static_cast<PAnimationChannelDataBlock*>(clone), member);
    PAnimationChannelDataBlock::changeKeyGeneration();
    return linked;
}

// If the value block cannot be cloned, the time block may already be a private copy. Its keys are
// the same, so the channel still gives the same values.
PResult PAnimationChannel::unshareBlocks() {
    const PResult result = unshare(&timeBlock);
    return result == PE_NO_ERROR ? unshare(&valueBlock) : result;
}

// The index is checked before unsharing, so a bad one clones nothing. Clones keep their key count,
// so the index still fits afterwards.
PResult PAnimationChannel::removeKey(uint32_t index) {
    if (timeBlock == nullptr || valueBlock == nullptr || index >= timeBlock->getKeyCount() ||
        index >= valueBlock->getKeyCount()) {
        return PE_OUT_OF_RANGE;
    }
    PResult result = unshareBlocks();
    if (result == PE_NO_ERROR) {
        result = timeBlock->removeKeys(index, 1);
    }
    return result == PE_NO_ERROR ? valueBlock->removeKeys(index, 1) : result;
}

// Takes the keys before first and from end on out of both blocks (each block to its own end). The ranges lie
// within each block, so the removals cannot fail.
static void keepKeys(PAnimationChannelDataBlock* times, PAnimationChannelDataBlock* values, uint32_t first,
                     uint32_t end) {
    // The tail goes first, while end still counts from the original start. With 6 keys, first 2
    // and end 5, key 5 is removed, then keys 0 and 1, and three keys remain.
    for (PAnimationChannelDataBlock* block : {times, values}) {
        const uint32_t count = block->getKeyCount();
        if (end < count) {
            (void)block->removeKeys(end, count - end);
        }
        (void)block->removeKeys(0, umin(first, block->getKeyCount()));
    }
}

static void shiftTimes(PAnimationChannelDataBlock* times, uint32_t from, float offset) {
    for (uint32_t i = from; i < times->getKeyCount(); i++) {
        times->getKey(i)[0] += offset;
    }
}

// Trace for keys at 0, 1, 2, 3 and the range 0.5 to 2.5: first is 1 and end is 3; key 0 moves to
// 0.5 and key 3 to 2.5; the shift then gives 0, 0.5, 1.5, 2. A bound outside the keys adds no key.
PResult PAnimationChannel::trimToRange(float t0, float t1) {
    if (t1 < t0) {
        return PE_OUT_OF_RANGE;
    }
    const uint32_t count = getKeyCount();
    if (count == 0) {
        return PE_NO_ERROR;
    }
    PResult result = unshareBlocks();
    if (result != PE_NO_ERROR) {
        return result;
    }
    const auto time = [this](uint32_t i) { return timeBlock->getKey(i)[0]; };
    uint32_t first = 0; // the first key at or after t0
    while (first < count && time(first) < t0) {
        first++;
    }
    uint32_t end = count; // one past the last key at or before t1
    while (end > 0 && time(end - 1) > t1) {
        end--;
    }
    // Both bound values are sampled before any key is changed, because the steps below overwrite
    // the very keys they are interpolated from.
    float low[4];
    float high[4];
    (void)valueAt(findKey(t0), t0, low); // the channel has keys: a value is always there
    (void)valueAt(findKey(t1), t1, high);
    // Limits the copies below to the key's own floats. Writing all four into a three-component key
    // would overwrite the first float of the next key.
    const uint32_t components = valueBlock->getComponentCount();

    // A bound strictly between two keys: the key outside it is kept and moved onto the bound.
    if (first > 0 && first < count && time(first) > t0) {
        first--;
        timeBlock->getKey(first)[0] = t0;
        std::memcpy(valueBlock->getKey(first), low, components * sizeof(float));
    }
    if (end < count && end > 0 && time(end - 1) < t1) {
        // With keys at 0 and 10 and the range 4 to 6, first and end both start at 1. Key 0 has
        // just become the key at 4, and key 1 becomes the key at 6, so two keys survive.
        timeBlock->getKey(end)[0] = t1;
        std::memcpy(valueBlock->getKey(end), high, components * sizeof(float));
        end++;
    }
    if (first >= end) {
        first = end = 0; // the range holds no key and lies beside them all
    }
    keepKeys(timeBlock, valueBlock, first, end);
    shiftTimes(timeBlock, 0, -t0);
    return PE_NO_ERROR;
}

// A key exactly at t0 stays and one exactly at t1 goes. Cutting 1 to 3 from keys at 0, 1, 2, 3, 4
// removes those at 2 and 3, and the key at 4 moves to 2.
PResult PAnimationChannel::cutRange(float t0, float t1) {
    const uint32_t count = getKeyCount();
    if (count == 0) {
        return PE_NO_ERROR;
    }
    PResult result = unshareBlocks();
    if (result != PE_NO_ERROR) {
        return result;
    }
    uint32_t first = 0; // the first key after t0
    while (first < count && timeBlock->getKey(first)[0] <= t0) {
        first++;
    }
    uint32_t end = first; // the first key after t1
    while (end < count && timeBlock->getKey(end)[0] <= t1) {
        end++;
    }
    if (end > first) { // below the key count of both blocks: the removals cannot fail
        (void)timeBlock->removeKeys(first, end - first);
        (void)valueBlock->removeKeys(first, end - first);
    }
    // The removal has brought the first key after t1 down to index first, so the shift starts
    // there.
    shiftTimes(timeBlock, first, -(t1 - t0));
    return PE_NO_ERROR;
}

} // namespace VRDX

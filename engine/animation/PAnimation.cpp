/*
 * Keeps an animation as two lists, references to shared channels and constant channels holding one
 * value each, beside a time range for the constants and a cache of slot maps. Each entry owns its
 * target name, a string pool copy, while the channel is held through a tracked link. Changing a
 * list's length or a target name clears the cache, since a map made earlier may no longer fit.
 * Loading appends the file's channel references but replaces the constant channels whole, and
 * expects the elements in the order saving writes them.
 */
#include "engine/animation/PAnimation.h"

#include <cstring>

#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationFile.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/startup/PAnimationKeyType.h"

namespace VRDX {

// The handles by which load and save ask the parser for an attribute; the tables below tie each
// one to its name in the file.
int32_t PAnimation::attributeChannelCount = 0;
int32_t PAnimation::attributeConstantChannelCount = 0;
int32_t PAnimation::attributeConstantChannelStartTime = 0;
int32_t PAnimation::attributeConstantChannelEndTime = 0;
int32_t PAnimation::attributeRefChannel = 0;
int32_t PAnimation::attributeRefTargetName = 0;
int32_t PAnimation::attributeConstantValue = 0;
int32_t PAnimation::attributeConstantTargetName = 0;
int32_t PAnimation::attributeConstantKeyType = 0;

static const PAttributeDescriptor animationAttributes[] = {
    {"channelCount", &PAnimation::attributeChannelCount, ATTRIBUTE_INT},
    {"constantChannelCount", &PAnimation::attributeConstantChannelCount, ATTRIBUTE_INT},
    {"constantChannelStartTime", &PAnimation::attributeConstantChannelStartTime, ATTRIBUTE_FLOAT},
    {"constantChannelEndTime", &PAnimation::attributeConstantChannelEndTime, ATTRIBUTE_FLOAT},
};

static const PAttributeDescriptor channelRefAttributes[] = {
    {"channel", &PAnimation::attributeRefChannel, ATTRIBUTE_TEXT},
    {"targetName", &PAnimation::attributeRefTargetName, ATTRIBUTE_TEXT},
};

static const PAttributeDescriptor constantChannelAttributes[] = {
    {"value", &PAnimation::attributeConstantValue, ATTRIBUTE_FLOAT4},
    {"targetName", &PAnimation::attributeConstantTargetName, ATTRIBUTE_TEXT},
    {"keyType", &PAnimation::attributeConstantKeyType, ATTRIBUTE_TEXT},
};

// Only this type has a create function and a base type. The two child element types that follow
// have neither: they make no objects, and the animation reads and writes them itself.
PElementType PAnimation::staticType("ANIMATION", &PObject::createFunction<PAnimation>, &PObject::staticType,
                                    animationAttributes);
PElementType PAnimation::channelRefType("CHANNELREF", nullptr, nullptr, channelRefAttributes);
PElementType PAnimation::constantChannelType("CONSTANTCHANNEL", nullptr, nullptr, constantChannelAttributes);

// Names are freed one by one, as the arrays hold only pointers to them. Each channel link is
// released with this object as its owner before the array that holds the link goes.
PAnimation::~PAnimation() {
    for (uint32_t i = 0; i < channelCount; i++) {
        (void)PLinkResolver::releaseLink<PAnimationChannel>(this, &channels[i].channel);
        PStringPool::get().free(channels[i].targetName);
    }
    PMemory::free(channels);
    for (uint32_t i = 0; i < constantCount; i++) {
        PStringPool::get().free(constants[i].targetName);
    }
    PMemory::free(constants);
    clearChannelMaps();
}

// ---------------------------------------------------------------------------------------------------------
// Channel references

// A new array of the capacity; the references move over, their links with them.
PResult PAnimation::reserveChannels(uint32_t capacity) {
    // Capacity only grows; a smaller request leaves the array and the addresses of its references
    // as they were.
    if (capacity <= channelCapacity) {
        return PE_NO_ERROR;
    }
    // Keeps the byte size passed to the allocator from wrapping round to a small block that the
    // loops below would overrun.
    if ((size_t)capacity > SIZE_MAX / sizeof(PAnimationChannelRef)) {
        return PE_OUT_OF_MEMORY;
    }
    PAnimationChannelRef* fresh =
        (PAnimationChannelRef*)PMemory::allocate(capacity * sizeof(PAnimationChannelRef));
    if (fresh == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // Every slot starts empty, also those beyond channelCount, so that setLink and requestLink
    // later write into a null link and not into raw memory.
    for (uint32_t i = 0; i < capacity; i++) {
        fresh[i] = {nullptr, nullptr};
    }
    // Each link, and any request still pending for it, follows its reference whatever copyLink answers:
    // PE_NOT_FOUND only says that link tracking kept no record of it.
    for (uint32_t i = 0; i < channelCount; i++) {
        (void)PLinkResolver::copyLink<PAnimationChannel>(&channels[i].channel, &fresh[i].channel);
        // The pointer moves and the string is not copied, so freeing the old array below must not
        // free the names.
        fresh[i].targetName = channels[i].targetName;
    }
    PMemory::free(channels);
    channels = fresh;
    channelCapacity = capacity;
    return PE_NO_ERROR;
}

// Appends a reference. The count goes up last, so a failed name copy or link leaves the list as it
// was. The same channel may be added more than once, as nothing here looks for duplicates.
PResult PAnimation::addChannel(PAnimationChannel* channel, const char* targetName) {
    if (channel == nullptr || targetName == nullptr) {
        return PE_NULL_POINTER;
    }
    // Room doubles from a minimum of four: the first add reserves 4, the fifth 8, the ninth 16.
    // Growing moves the array, so a pointer to a reference does not outlive an add.
    if (channelCount == channelCapacity &&
        reserveChannels(channelCapacity < 4 ? 4 : channelCapacity * 2) != PE_NO_ERROR) {
        return PE_OUT_OF_RANGE;
    }
    char* name = PStringPool::get().copyText(targetName);
    if (name == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PAnimationChannelRef& ref = channels[channelCount];
    const PResult result =
        PLinkHandler::setLink<PAnimationChannel>(PLinkHandler::getDefault(), this, channel, &ref.channel);
    if (result != PE_NO_ERROR) {
        PStringPool::get().free(name);
        return result;
    }
    ref.targetName = name;
    channelCount++;
    clearChannelMaps();
    return PE_NO_ERROR;
}

// Removes the first reference to the channel; a second one to the same channel stays. The order is
// not kept: taking B out of A, B, C, D leaves A, D, C, so indices held by a caller may now name
// another reference.
PResult PAnimation::removeChannel(PAnimationChannel* channel) {
    for (uint32_t i = 0; i < channelCount; i++) {
        if (channels[i].channel != channel) {
            continue;
        }
        // The reference is cleared whatever the release answers; the last one moves into its place.
        (void)PLinkResolver::releaseLink<PAnimationChannel>(this, &channels[i].channel);
        PStringPool::get().free(channels[i].targetName);
        const uint32_t last = channelCount - 1;
        if (i != last) {
            (void)PLinkResolver::copyLink<PAnimationChannel>(&channels[last].channel, &channels[i].channel);
            channels[i].targetName = channels[last].targetName;
        }
        // The last slot's name has either moved or been freed, so it is emptied without freeing
        // anything, ready for the next add.
        channels[last] = {nullptr, nullptr};
        channelCount--;
        clearChannelMaps();
        return PE_NO_ERROR;
    }
    return PE_NOT_FOUND;
}

PResult PAnimation::setChannelTargetName(uint32_t index, const char* name) {
    if (name == nullptr) {
        return PE_NULL_POINTER;
    }
    if (index >= channelCount) {
        return PE_OUT_OF_RANGE;
    }
    // The copy is made before the old name is freed: name may be the very string held now, and a
    // failed copy must leave the old one in place.
    char* copy = PStringPool::get().copyText(name);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PStringPool::get().free(channels[index].targetName);
    channels[index].targetName = copy;
    clearChannelMaps();
    return PE_NO_ERROR;
}

const char* PAnimation::getChannelTargetName(uint32_t index) const {
    return index < channelCount ? channels[index].targetName : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Constant channels

PResult PAnimation::setConstantChannelCount(uint32_t count) {
    if (count == constantCount) {
        return PE_NO_ERROR;
    }
    PAnimationConstantChannel* fresh = nullptr;
    if (count != 0) {
        if ((size_t)count > SIZE_MAX / sizeof(PAnimationConstantChannel)) {
            return PE_OUT_OF_MEMORY;
        }
        fresh = (PAnimationConstantChannel*)PMemory::allocate(count * sizeof(PAnimationConstantChannel));
        if (fresh == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        // Added entries start with a zero value, no name and no key type. Until both are set, such
        // an entry counts as unfinished and save leaves it out.
        std::memset((void*)fresh, 0, count * sizeof(PAnimationConstantChannel));
        if (constantCount != 0) {
            std::memcpy((void*)fresh, (const void*)constants,
                        umin(count, constantCount) * sizeof(PAnimationConstantChannel));
        }
    }
    // Only the names cut off by shrinking are freed. Going from 5 to 3 frees those of entries 3
    // and 4; the first three pointers were copied into the new array and live on.
    for (uint32_t i = count; i < constantCount; i++) {
        PStringPool::get().free(constants[i].targetName);
    }
    PMemory::free(constants);
    constants = fresh;
    constantCount = count;
    clearChannelMaps();
    return PE_NO_ERROR;
}

// Copies the whole value field whatever the key type, so value must point to that many floats. The
// names are untouched and the cached maps stay.
PResult PAnimation::setConstantChannelValue(uint32_t index, const float* value) {
    if (value == nullptr) {
        return PE_NULL_POINTER;
    }
    if (index >= constantCount) {
        return PE_OUT_OF_RANGE;
    }
    std::memcpy(constants[index].value, value, sizeof(constants[index].value));
    return PE_NO_ERROR;
}

PResult PAnimation::setConstantChannelTargetName(uint32_t index, const char* name) {
    if (name == nullptr) {
        return PE_NULL_POINTER;
    }
    if (index >= constantCount) {
        return PE_OUT_OF_RANGE;
    }
    char* copy = PStringPool::get().copyText(name);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PStringPool::get().free(constants[index].targetName);
    constants[index].targetName = copy;
    clearChannelMaps();
    return PE_NO_ERROR;
}

PResult PAnimation::setConstantChannelKeyType(uint32_t index, PAnimationKeyType* type) {
    if (type == nullptr) {
        return PE_NULL_POINTER;
    }
    if (index >= constantCount) {
        return PE_OUT_OF_RANGE;
    }
    constants[index].keyType = type;
    return PE_NO_ERROR;
}

// The last entry takes the place of the removed one, so the order changes as in removeChannel.
// Removing the last entry itself copies it onto itself, and clearing its freed name below keeps
// the shrink from freeing it twice.
PResult PAnimation::removeConstantChannel(uint32_t index) {
    if (index >= constantCount) {
        return PE_OUT_OF_RANGE;
    }
    PStringPool::get().free(constants[index].targetName);
    constants[index] = constants[constantCount - 1];
    constants[constantCount - 1].targetName = nullptr; // moved, or the one just freed
    return setConstantChannelCount(constantCount - 1) == PE_NO_ERROR ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

const PAnimationConstantChannel* PAnimation::getConstantChannel(uint32_t index) const {
    return index < constantCount ? &constants[index] : nullptr;
}

// A single moment, with start equal to end, is accepted. The negated comparison also refuses a NaN
// on either side, which end < start would let through.
PResult PAnimation::setConstantChannelTimeRange(float start, float end) {
    if (!(end >= start)) {
        return PE_OUT_OF_RANGE;
    }
    constantStart = start;
    constantEnd = end;
    return PE_NO_ERROR;
}

// An end before the start, or a NaN, means that no range is set. The outputs are then left
// untouched.
PResult PAnimation::getConstantChannelTimeRange(float* start, float* end) const {
    if (!(constantEnd >= constantStart)) {
        return PE_NOT_INITIALIZED;
    }
    *start = constantStart;
    *end = constantEnd;
    return PE_NO_ERROR;
}

// The span covering all channels and, when set, the constants' range. Channels over 0.5 to 2 and 1
// to 3 with constants over 0 to 2.5 give 0 to 3. The outputs are written only on success.
PResult PAnimation::getTimeRange(float* start, float* end) const {
    float first = 0.0f;
    float last = 0.0f;
    for (uint32_t i = 0; i < channelCount; i++) {
        float channelStart = 0.0f;
        float channelEnd = 0.0f;
        // One channel that is unlinked or has no range fails the whole query, as a span made from
        // the others could be too short.
        if (channels[i].channel == nullptr ||
            channels[i].channel->getTimeRange(&channelStart, &channelEnd) != PE_NO_ERROR) {
            return PE_INSUFFICIENT_INFORMATION;
        }
        // The first channel seeds both ends. Starting from the zeros above would stretch a lone
        // channel over 2 to 3 into 0 to 3.
        first = i == 0 ? channelStart : umin(first, channelStart);
        last = i == 0 ? channelEnd : umax(last, channelEnd);
    }
    const bool constantRange = constantEnd >= constantStart;
    if (channelCount == 0) {
        if (!constantRange) {
            return PE_INSUFFICIENT_INFORMATION;
        }
        first = constantStart;
        last = constantEnd;
    } else if (constantRange) {
        first = umin(first, constantStart);
        last = umax(last, constantEnd);
    }
    *start = first;
    *end = last;
    return PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// Editing

PResult PAnimation::trimToRange(float t0, float t1) {
    if (t1 < t0) {
        return PE_OUT_OF_RANGE;
    }
    for (uint32_t i = 0; i < channelCount; i++) {
        if (channels[i].channel != nullptr) {
            const PResult result = channels[i].channel->trimToRange(t0, t1);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    return PE_NO_ERROR;
}

// Unlike trimToRange, this reports an animation without channels as an error and leaves checking
// the order of t0 and t1 to the channels. A failure halfway leaves the earlier channels cut.
PResult PAnimation::cutRange(float t0, float t1) {
    if (channelCount == 0) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    for (uint32_t i = 0; i < channelCount; i++) {
        if (channels[i].channel != nullptr) {
            const PResult result = channels[i].channel->cutRange(t0, t1);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    return PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// The slot-map cache

PAnimationChannelMap* PAnimation::findChannelMap(const PAnimationSet* set, uint32_t stamp) const {
    for (PAnimationChannelMap* map = channelMaps; map != nullptr; map = map->next) {
        if (map->set == set && map->stamp == stamp) {
            return map;
        }
    }
    return nullptr;
}

// Takes ownership of the map, which must come from PMemory and not be in the cache already. Maps
// of the same set are dropped whatever their stamp, so a set has at most one: adding stamp 4 frees
// the one with stamp 3.
void PAnimation::addChannelMap(PAnimationChannelMap* map) {
    // Walking the address of each next pointer lets the head and a later map be unlinked in the
    // same way. After an unlink, link stays put, as it already points at the following map.
    for (PAnimationChannelMap** link = &channelMaps; *link != nullptr;) {
        PAnimationChannelMap* old = *link;
        if (old->set == map->set) {
            *link = old->next;
            PMemory::free(old);
        } else {
            link = &old->next;
        }
    }
    map->next = channelMaps;
    channelMaps = map;
}

void PAnimation::clearChannelMaps() {
    while (channelMaps != nullptr) {
        PAnimationChannelMap* map = channelMaps;
        channelMaps = map->next;
        PMemory::free(map);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Scene files

PResult PAnimation::loadChannelRefs(PParser* parser, uint32_t count) {
    PFileTextList links;
    PFileTextList names;
    for (uint32_t i = 0; i < count; i++) {
        const char* link = nullptr;
        const char* name = nullptr;
        if (!isAtElement(parser, &channelRefType) || !readLinkText(parser, attributeRefChannel, &link) ||
            !readLinkText(parser, attributeRefTargetName, &name)) {
            return PE_CORRUPT_DATA;
        }
        PResult result = links.add(link);
        if (result == PE_NO_ERROR) {
            result = names.add(name);
        }
        if (result != PE_NO_ERROR) {
            return result;
        }
        parser->skipChildElement();
    }
    // The references in place, then their links.
    PResult result = reserveChannels(channelCount + count);
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        // The reference is counted before its link is requested, so if the request fails the
        // destructor still releases the link and frees the name.
        PAnimationChannelRef& ref = channels[channelCount++];
        ref.targetName = names.take(i);
        result = PLinkResolver::requestLink<PAnimationChannel>(this, links.get(i), &ref.channel);
    }
    return result;
}

// Builds a separate list and installs it only when all count entries have been read, so a bad file
// leaves the present constants as they are. A count of zero installs an empty list.
PResult PAnimation::loadConstantChannels(PParser* parser, uint32_t count) {
    uint32_t capacity = 0;
    PAnimationConstantChannel* list = nullptr; // grows as the children arrive
    PResult result = PE_NO_ERROR;
    uint32_t loaded = 0;
    for (; loaded < count && result == PE_NO_ERROR; loaded++) {
        float value[4];
        const char* name = nullptr;
        PAnimationKeyType* type = nullptr;
        if (!isAtElement(parser, &constantChannelType) ||
            !parser->getAttribute(attributeConstantValue, value) ||
            !readLinkText(parser, attributeConstantTargetName, &name) ||
            (type = readKeyTypeAttribute(parser, attributeConstantKeyType)) == nullptr) {
            result = PE_CORRUPT_DATA;
            break;
        }
        if (loaded == capacity) {
            capacity = nextListCapacity(capacity, count);
            PAnimationConstantChannel* grown = (PAnimationConstantChannel*)PMemory::allocate(
                (size_t)capacity * sizeof(PAnimationConstantChannel));
            if (grown == nullptr) {
                result = PE_OUT_OF_MEMORY;
                break;
            }
            if (loaded != 0) {
                std::memcpy((void*)grown, (const void*)list,
                            (size_t)loaded * sizeof(PAnimationConstantChannel));
            }
            PMemory::free(list);
            list = grown;
        }
        PAnimationConstantChannel& constant = list[loaded];
        std::memcpy(constant.value, value, sizeof(value));
        constant.keyType = type;
        constant.targetName = PStringPool::get().copyText(name);
        if (constant.targetName == nullptr) {
            result = PE_OUT_OF_MEMORY;
            break;
        }
        parser->skipChildElement();
    }
    // Here loaded counts the finished entries only. An entry that failed has no name of its own to
    // free, since its name is copied last.
    if (result != PE_NO_ERROR) {
        for (uint32_t i = 0; i < loaded; i++) {
            PStringPool::get().free(list[i].targetName);
        }
        PMemory::free(list);
        return result;
    }
    // Installed whole: the list holds exactly the constant channels of the file.
    for (uint32_t i = 0; i < constantCount; i++) {
        PStringPool::get().free(constants[i].targetName);
    }
    PMemory::free(constants);
    constants = list;
    constantCount = count;
    return PE_NO_ERROR;
}

PResult PAnimation::load(PParser* parser) {
    uint32_t refs = 0;
    uint32_t constantsInFile = 0;
    if (!readFileCount(parser, attributeChannelCount, &refs)) {
        return PE_CORRUPT_DATA;
    }
    // This count may be absent, which means no constant channels; when present it must read as a
    // valid count.
    int32_t value = 0;
    if (parser->getAttribute(attributeConstantChannelCount, &value) &&
        !readFileCount(parser, attributeConstantChannelCount, &constantsInFile)) {
        return PE_CORRUPT_DATA;
    }
    float start = 0.0f;
    float end = 0.0f;
    // The range is taken only when both ends are present. Their order is not checked: a reversed
    // pair is stored and then reads as no range set.
    if (parser->getAttribute(attributeConstantChannelStartTime, &start) &&
        parser->getAttribute(attributeConstantChannelEndTime, &end)) {
        constantStart = start;
        constantEnd = end;
    }
    clearChannelMaps();
    PResult result = PObject::load(parser);
    if (result == PE_NO_ERROR) {
        result = loadChannelRefs(parser, refs);
    }
    return result == PE_NO_ERROR ? loadConstantChannels(parser, constantsInFile) : result;
}

// Writes the attributes, the base object's part, the channel references and the constants, in the
// order load takes them up.
PResult PAnimation::save(PParser* writer) const {
    uint32_t savedConstants = 0;
    for (uint32_t i = 0; i < constantCount; i++) {
        // Counts with the same test that the writing loop uses, as loading demands exactly this
        // many elements. With three constants, one lacking a key type, the file says 2 and holds
        // 2.
        savedConstants += isSaved(constants[i]) ? 1 : 0;
    }
    PResult result = writeIntAttribute(writer, attributeChannelCount, channelCount);
    if (result == PE_NO_ERROR) {
        result = writeIntAttribute(writer, attributeConstantChannelCount, savedConstants);
    }
    if (result == PE_NO_ERROR && constantEnd >= constantStart) {
        result = writeFloatAttribute(writer, attributeConstantChannelStartTime, constantStart);
        if (result == PE_NO_ERROR) {
            result = writeFloatAttribute(writer, attributeConstantChannelEndTime, constantEnd);
        }
    }
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    for (uint32_t i = 0; i < channelCount && result == PE_NO_ERROR; i++) {
        const PAnimationChannelRef& ref = channels[i];
        result = writeEmptyElement(writer, &channelRefType, [&] {
            const PResult linked =
                writeLinkAttribute<PAnimationChannel>(writer, attributeRefChannel, &ref.channel);
            return linked == PE_NO_ERROR ? writeTextAttribute(writer, attributeRefTargetName, ref.targetName)
                                         : linked;
        });
    }
    // A constant channel still without a name or key type has nothing a file could hold.
    for (uint32_t i = 0; i < constantCount && result == PE_NO_ERROR; i++) {
        const PAnimationConstantChannel& constant = constants[i];
        if (!isSaved(constant)) {
            continue;
        }
        result = writeEmptyElement(writer, &constantChannelType, [&] {
            PResult written =
                writer->writeAttribute(attributeConstantValue, ATTRIBUTE_FLOAT4, constant.value);
            if (written == PE_NO_ERROR) {
                written = writeTextAttribute(writer, attributeConstantTargetName, constant.targetName);
            }
            return written == PE_NO_ERROR
                       ? writeTextAttribute(writer, attributeConstantKeyType, constant.keyType->getName())
                       : written;
        });
    }
    return result;
}

// Copies names and values but shares key types, and sets each channel link through the given
// handler. The target must have no channels or constants yet: room is reserved for the source's
// references only, while they are appended after the target's own.
PResult PAnimation::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PAnimation* copy = castTo<PAnimation>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    result = copy->reserveChannels(channelCount);
    for (uint32_t i = 0; i < channelCount && result == PE_NO_ERROR; i++) {
        PAnimationChannelRef& ref = copy->channels[copy->channelCount];
        ref.targetName = PStringPool::get().copyText(channels[i].targetName);
        if (ref.targetName == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        // Counted once it has its name and before the link is set, so that a failing setLink
        // leaves an entry the copy's destructor can clean up.
        copy->channelCount++;
        result = PLinkHandler::setLink<PAnimationChannel>(handler, copy, channels[i].channel, &ref.channel);
    }
    if (result == PE_NO_ERROR) {
        result = copy->setConstantChannelCount(constantCount);
    }
    for (uint32_t i = 0; i < constantCount && result == PE_NO_ERROR; i++) {
        PAnimationConstantChannel& constant = copy->constants[i];
        std::memcpy(constant.value, constants[i].value, sizeof(constant.value));
        constant.keyType = constants[i].keyType;
        // A constant without a name stays without one in the copy, and this is no error.
        if (constants[i].targetName != nullptr) {
            constant.targetName = PStringPool::get().copyText(constants[i].targetName);
            result = constant.targetName != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
        }
    }
    if (result == PE_NO_ERROR && constantEnd >= constantStart) {
        copy->constantStart = constantStart;
        copy->constantEnd = constantEnd;
    }
    copy->clearChannelMaps();
    return result;
}

} // namespace VRDX

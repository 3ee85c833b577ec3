/*
 * Keeps a growable array of timed events for one object, moves it to and from scene files, and
 * reports the events that a stretch of time covers. The insert, load and resize paths all get
 * their memory from reserve, which alone replaces the array. The range walk stops at the first
 * event past its end, so it depends on ascending times; addEvent maintains that order, while
 * setEvent, setEventCount and load store what they are given.
 */
#include "engine/animation/PAnimationEventList.h"

#include <cstring>

#include "engine/animation/PAnimationFile.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

// The descriptor tables below hold the addresses of these three ids, and load and save pass their
// values to the parser to pick an attribute.
int32_t PAnimationEventList::attributeEventCount = 0;
int32_t PAnimationEventList::attributeEventTime = 0;
int32_t PAnimationEventList::attributeEventId = 0;

static const PAttributeDescriptor eventListAttributes[] = {
    {"eventCount", &PAnimationEventList::attributeEventCount, ATTRIBUTE_INT},
};

static const PAttributeDescriptor eventAttributes[] = {
    {"animationEventTime", &PAnimationEventList::attributeEventTime, ATTRIBUTE_FLOAT},
    {"animationEventId", &PAnimationEventList::attributeEventId, ATTRIBUTE_INT},
};

PElementType PAnimationEventList::staticType("ANIMATIONEVENTLIST",
                                             &PObject::createFunction<PAnimationEventList>,
                                             &PObject::staticType, eventListAttributes);
// Has no create function and no parent type: an event is a plain struct inside the list, not an
// object of its own.
PElementType PAnimationEventList::eventType("ANIMATIONEVENT", nullptr, nullptr, eventAttributes);

PAnimationEventList::~PAnimationEventList() {
    PMemory::free(events);
}

PResult PAnimationEventList::reserve(uint32_t count) {
    if (count <= capacity) {
        return PE_NO_ERROR;
    }
    // Keeps the byte size from wrapping where size_t is 32 bits wide, which would allocate too
    // small a block.
    if ((size_t)count > SIZE_MAX / sizeof(PAnimationEvent)) {
        return PE_OUT_OF_MEMORY;
    }
    PAnimationEvent* fresh = (PAnimationEvent*)PMemory::allocate((size_t)count * sizeof(PAnimationEvent));
    if (fresh == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // An empty list may still have a null array, which must not reach memcpy.
    if (eventCount != 0) {
        std::memcpy(fresh, events, (size_t)eventCount * sizeof(PAnimationEvent));
    }
    // The old block goes only after the copy, so a failed allocation leaves the list as it was.
    PMemory::free(events);
    events = fresh;
    capacity = count;
    return PE_NO_ERROR;
}

PResult PAnimationEventList::setEventCount(uint32_t count) {
    const PResult result = reserve(count);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Shrinking skips this loop and keeps the capacity. Growing again clears the reused slots, so
    // dropped events don't come back.
    for (uint32_t i = eventCount; i < count; i++) {
        events[i] = {0.0f, 0};
    }
    eventCount = count;
    return PE_NO_ERROR;
}

PResult PAnimationEventList::setEvent(uint32_t index, const PAnimationEvent& event) {
    if (index >= eventCount) {
        return PE_OUT_OF_RANGE;
    }
    events[index] = event;
    return PE_NO_ERROR;
}

const PAnimationEvent* PAnimationEventList::getEvent(uint32_t index) const {
    // The pointer leads into the list's own array and is good only until reserve replaces it.
    return index < eventCount ? &events[index] : nullptr;
}

PResult PAnimationEventList::addEvent(const PAnimationEvent& event) {
    if (eventCount == capacity) {
        // Capacity runs 0, 4, 8, 16 and so on, and is capped at UINT32_MAX instead of wrapping. At
        // that cap reserve succeeds without growing, which the second half of the next test
        // catches.
        const PResult result =
            reserve(capacity < 4 ? 4 : (capacity > UINT32_MAX / 2 ? UINT32_MAX : capacity * 2));
        if (result != PE_NO_ERROR || eventCount == capacity) {
            return PE_OUT_OF_MEMORY;
        }
    }
    uint32_t at = eventCount;
    // Searches from the back, so appending in time order moves nothing. With times 1, 2, 2, 5, a
    // new 2 stops at index 3, after its equals.
    while (at > 0 && events[at - 1].time > event.time) {
        at--;
    }
    // The ranges overlap, hence memmove.
    std::memmove(&events[at + 1], &events[at], (size_t)(eventCount - at) * sizeof(PAnimationEvent));
    events[at] = event;
    eventCount++;
    return PE_NO_ERROR;
}

PResult PAnimationEventList::load(PParser* parser) {
    uint32_t count = 0;
    // The count is an attribute of the list element itself, so it is read before any child.
    if (!readFileCount(parser, attributeEventCount, &count)) {
        return PE_CORRUPT_DATA;
    }
    PResult result = PObject::load(parser);
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        PAnimationEvent event = {0.0f, 0};
        if (!isAtElement(parser, &eventType) || !parser->getAttribute(attributeEventTime, &event.time) ||
            !parser->getAttribute(attributeEventId, &event.id)) {
            // Events stored before the bad child stay in the list.
            return PE_CORRUPT_DATA;
        }
        // The list grows as the events arrive, not from the count.
        if (eventCount == capacity) {
            result = reserve(nextListCapacity(capacity, count));
        }
        // A failed reserve leaves no free slot, so the event is dropped and the loop ends with
        // that error.
        if (result == PE_NO_ERROR) {
            events[eventCount++] = event;
        }
        parser->skipChildElement();
    }
    return result;
}

PResult PAnimationEventList::save(PParser* writer) const {
    // Same order as load reads: count, object part, then the events.
    PResult result = writeIntAttribute(writer, attributeEventCount, eventCount);
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    for (uint32_t i = 0; i < eventCount && result == PE_NO_ERROR; i++) {
        const PAnimationEvent& event = events[i];
        result = writeEmptyElement(writer, &eventType, [&] {
            const PResult written = writeFloatAttribute(writer, attributeEventTime, event.time);
            return written == PE_NO_ERROR ? writer->writeAttribute(attributeEventId, ATTRIBUTE_INT, &event.id)
                                          : written;
        });
    }
    return result;
}

PResult PAnimationEventList::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PAnimationEventList* copy = castTo<PAnimationEventList>(target);
    // A target of another type gets the base part only, and the base result is returned.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    result = copy->setEventCount(eventCount);
    if (result == PE_NO_ERROR && eventCount != 0) {
        std::memcpy(copy->events, events, (size_t)eventCount * sizeof(PAnimationEvent));
    }
    return result;
}

PResult PAnimationEventList::forEachEventInRange(float from, float to, EventCallback callback,
                                                 void* context) const {
    if (callback == nullptr) {
        return PE_NULL_POINTER;
    }
    // The first event at or after from: four at a time while four remain, then one at a time.
    uint32_t i = 0;
    // Ascending order lets the fourth time speak for the three before it. With times 1 to 6 and
    // from 5, one jump reaches index 4, where the single steps stop at once.
    while (i + 4 <= eventCount && events[i + 3].time < from) {
        i += 4;
    }
    while (i < eventCount && events[i].time < from) {
        i++;
    }
    // With times 1, 2, 3, 4, from 3.5 and to 1.5, this reports 4, then restarts at index 0 and the
    // last loop reports 1.
    if (to < from) {
        for (; i < eventCount; i++) {
            callback(&events[i], context);
        }
        i = 0;
    }
    for (; i < eventCount && events[i].time <= to; i++) {
        callback(&events[i], context);
    }
    return PE_NO_ERROR;
}

} // namespace VRDX

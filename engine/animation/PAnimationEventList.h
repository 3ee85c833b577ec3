#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"

namespace VRDX {

// One timed event: a number the network instance's event hook is told of when its time is passed.
struct PAnimationEvent {
    float time;
    int32_t id;
};

/*
===============================================================================

    PAnimationEventList

    Timed, numbered events, in ascending time order for the event range
    walk of the event controllers: addEvent keeps that order (a new event
    goes after every event whose time is less or equal), setEvent and a
    file's order are the caller's business.

    Scene files: "ANIMATIONEVENTLIST" (under "XXX") with the required
    eventCount, the object part, then eventCount "ANIMATIONEVENT"
    children with animationEventTime and animationEventId, kept in file
    order.

===============================================================================
*/
class PAnimationEventList : public PObject {
public:
    PAnimationEventList(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PAnimationEventList() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    PResult setEventCount(uint32_t count); // the first events stay, new ones are zero; PE_OUT_OF_MEMORY
    PResult setEvent(uint32_t index, const PAnimationEvent& event); // PE_OUT_OF_RANGE
    const PAnimationEvent* getEvent(uint32_t index) const;          // null out of range
    PResult addEvent(const PAnimationEvent& event);                 // PE_OUT_OF_MEMORY
    uint32_t getEventCount() const { return eventCount; }

    // Calls back for every event from the first at or after from up to to, both ends included; when to is
    // below from (the time wrapped), the events from there to the end, then from the first. PE_NULL_POINTER
    // without a callback.
    typedef void (*EventCallback)(const PAnimationEvent* event, void* context);
    PResult forEachEventInRange(float from, float to, EventCallback callback, void* context) const;

    static PElementType staticType; // "ANIMATIONEVENTLIST"
    static PElementType eventType;  // "ANIMATIONEVENT"
    static int32_t attributeEventCount;
    static int32_t attributeEventTime;
    static int32_t attributeEventId;

private:
    PResult reserve(uint32_t count); // PE_OUT_OF_MEMORY

    uint32_t eventCount = 0;
    uint32_t capacity = 0;
    PAnimationEvent* events = nullptr;
};

} // namespace VRDX

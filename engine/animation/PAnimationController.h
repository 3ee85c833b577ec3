#pragma once

#include <cstdint>

#include "engine/animation/PAnimationDataSource.h"

namespace VRDX {

class PAnimation;
class PAnimationEventList;
class PTimeController;

/*
===============================================================================

    PAnimationController

    Plays one animation of its set at the time of its time controller:
    every channel's value into that channel's slot, every constant
    channel's value into its slot.

    Inputs: 0 "Time Controller" (time), 1 "Animation" (animation).
    setAnimation answers PE_INSUFFICIENT_DATA while the controller has no
    set and PE_NOT_FOUND for an animation the set does not hold; null
    unlinks.

    Scene files: "ANIMATIONCONTROLLER" (under "ANIMATIONDATASOURCE") with
    the required link attributes animation and timeController, then the
    data source part. A clone relinks its time controller, and its
    animation when the clone's set holds it.

===============================================================================
*/
class PAnimationController : public PAnimationDataSource {
public:
    PAnimationController(PDatabase* database, const char* id) : PAnimationDataSource(database, id) {}
    ~PAnimationController() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    uint32_t getInputCount() const override { return 2; }
    PObject* getInput(uint32_t index) const override;
    PResult setInput(uint32_t index, PObject* object, PLinkHandler* handler) override; // PE_WRONG_TYPE
    uint32_t getInputType(uint32_t index) const override;
    PResult getInputName(uint32_t index, char* buffer, uint32_t size) const override;

    PResult setAnimation(PAnimation* animation, PLinkHandler* handler);
    PResult setTimeController(PTimeController* controller, PLinkHandler* handler);
    PAnimation* getAnimation() const { return animation; }
    PTimeController* getTimeController() const { return timeController; }

    // Evaluation: one cached key index per slot of the set as state.
    uint32_t getStateSize() const override;
    uint32_t getPreparedDataSize() const override;
    uint32_t getJobInputSize() const override;
    void* prepare(PAnimationNetworkInstance* instance, uint32_t* size, void* state) override;
    PAnimationKernel getKernel() const override { return &evaluateKernel; }
    static uint32_t evaluateKernel(PAnimationSlotValue** output, PAnimationSlotValue** const* inputs,
                                   uint32_t inputCount, const void* prepared, void* state,
                                   const PAnimationSlotInfo* slotInfo);
    // The index of the key at or before the time among keys[0 .. count-1] by halving: 0 before the first.
    static uint32_t searchKeys(const float* keys, uint32_t count, float time);
    // The key at or before the time as the kernel finds it from the cached key (see evaluateKernel).
    static uint32_t findKey(const float* times, uint32_t keyCount, uint32_t components, uint32_t windowStart,
                            uint32_t cached, float time);

    static PElementType staticType; // "ANIMATIONCONTROLLER"
    static int32_t attributeAnimation;
    static int32_t attributeTimeController;

private:
    PAnimation* animation = nullptr;
    PTimeController* timeController = nullptr;
};

/*
===============================================================================

    PAnimationEventController

    Fires the events of an event list whose times its time controller
    passed since the previous frame, through the network instance's event
    hook; it writes no slots.

    Input: 0 "Time Controller" (time). Scene files:
    "ANIMATIONEVENTCONTROLLER" (under "ANIMATIONDATASOURCE") with the
    required link attributes animationEventlist and timeController, then
    the data source part. A clone relinks both.

===============================================================================
*/
class PAnimationEventController : public PAnimationDataSource {
public:
    PAnimationEventController(PDatabase* database, const char* id) : PAnimationDataSource(database, id) {}
    ~PAnimationEventController() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    uint32_t getInputCount() const override { return 1; }
    PObject* getInput(uint32_t index) const override;
    PResult setInput(uint32_t index, PObject* object, PLinkHandler* handler) override;
    uint32_t getInputType(uint32_t index) const override;
    PResult getInputName(uint32_t index, char* buffer, uint32_t size) const override;

    PResult setEventList(PAnimationEventList* list, PLinkHandler* handler);
    PResult setTimeController(PTimeController* controller, PLinkHandler* handler);
    PAnimationEventList* getEventList() const { return eventList; }
    PTimeController* getTimeController() const { return timeController; }

    // Evaluation: the events fire inside prepare, on the updating thread; the kernel does nothing.
    struct State {
        PAnimationNetworkInstance* instance;
        float previousTime;
        float currentTime;
    };
    uint32_t getStateSize() const override { return (uint32_t)sizeof(State); }
    void* prepare(PAnimationNetworkInstance* instance, uint32_t* size, void* state) override;
    PAnimationKernel getKernel() const override;

    static PElementType staticType; // "ANIMATIONEVENTCONTROLLER"
    static int32_t attributeEventList;
    static int32_t attributeTimeController;

private:
    PAnimationEventList* eventList = nullptr;
    PTimeController* timeController = nullptr;
};

} // namespace VRDX

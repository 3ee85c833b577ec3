/*
 * Implements two animation data sources: one links an animation with a time controller, the other
 * an event list with a time controller. Both expose their links as numbered inputs, with the time
 * controller at index 0, and the four input methods of each class must agree on that numbering.
 * Loading requests the class's own links before the base part, and saving writes them in the same
 * order. Setting an animation depends on the controller's animation set, so the base class must be
 * able to supply that set first; the event list and time controllers have no such condition.
 */
#include "engine/animation/PAnimationController.h"

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationEventList.h"
#include "engine/animation/PAnimationFile.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkHandler.h"

namespace VRDX {

int32_t PAnimationController::attributeAnimation = 0;
int32_t PAnimationController::attributeTimeController = 0;
// Both classes have an attribute called timeController, yet each keeps its own slot, because each
// type has its own descriptor table.
int32_t PAnimationEventController::attributeEventList = 0;
int32_t PAnimationEventController::attributeTimeController = 0;

static const PAttributeDescriptor controllerAttributes[] = {
    {"animation", &PAnimationController::attributeAnimation, ATTRIBUTE_TEXT},
    {"timeController", &PAnimationController::attributeTimeController, ATTRIBUTE_TEXT},
};

// The lower-case l in animationEventlist is part of the attribute name, so changing the spelling
// here would change what is read and written.
static const PAttributeDescriptor eventControllerAttributes[] = {
    {"animationEventlist", &PAnimationEventController::attributeEventList, ATTRIBUTE_TEXT},
    {"timeController", &PAnimationEventController::attributeTimeController, ATTRIBUTE_TEXT},
};

PElementType PAnimationController::staticType("ANIMATIONCONTROLLER",
                                              &PObject::createFunction<PAnimationController>,
                                              &PAnimationDataSource::staticType, controllerAttributes);
PElementType PAnimationEventController::staticType("ANIMATIONEVENTCONTROLLER",
                                                   &PObject::createFunction<PAnimationEventController>,
                                                   &PAnimationDataSource::staticType,
                                                   eventControllerAttributes);

// Shared by both controllers as the display name of input 0.
static const char TIME_CONTROLLER_NAME[] = "Time Controller";
static const char ANIMATION_NAME[] = "Animation";

// ---------------------------------------------------------------------------------------------------------
// Animation controller

PAnimationController::~PAnimationController() {
    (void)PLinkResolver::releaseLink<PAnimation>(this, &animation);
    (void)PLinkResolver::releaseLink<PTimeController>(this, &timeController);
}

// A failed request ends the load before the base part is read, and its error is returned.
PResult PAnimationController::load(PParser* parser) {
    PResult result = requestLinkAttribute<PAnimation>(this, parser, attributeAnimation, &animation);
    if (result == PE_NO_ERROR) {
        result =
            requestLinkAttribute<PTimeController>(this, parser, attributeTimeController, &timeController);
    }
    return result == PE_NO_ERROR ? PAnimationDataSource::load(parser) : result;
}

PResult PAnimationController::save(PParser* writer) const {
    PResult result = writeLinkAttribute<PAnimation>(writer, attributeAnimation, &animation);
    if (result == PE_NO_ERROR) {
        result = writeLinkAttribute<PTimeController>(writer, attributeTimeController, &timeController);
    }
    return result == PE_NO_ERROR ? PAnimationDataSource::save(writer) : result;
}

// The base part must be copied first, because the copy is then asked for its own animation set.
PResult PAnimationController::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PAnimationDataSource::copyInto(target, handler);
    PAnimationController* copy = castTo<PAnimationController>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // The set belongs to the copy, not to this controller. If it is missing or does not contain
    // the animation, the animation link is skipped without an error, and the time controller is
    // still copied.
    const PAnimationSet* set = copy->getAnimationSet();
    if (animation != nullptr && set != nullptr && set->containsAnimation(animation) != nullptr) {
        // Links directly, as the set has just been checked; going through setAnimation without
        // that check would turn a missing set into a failed copy.
        result = PLinkHandler::setLink<PAnimation>(handler, copy, animation, &copy->animation);
    }
    return result == PE_NO_ERROR ? copy->setTimeController(timeController, handler) : result;
}

// Null can mean an input that is not linked or an index beyond 1; getInputType tells the two
// apart. The casts give both branches the common type PObject.
PObject* PAnimationController::getInput(uint32_t index) const {
    return index == 0 ? (PObject*)timeController : index == 1 ? (PObject*)animation : nullptr;
}

// Index 0 goes to the time controller helper, index 1 to the animation, and anything else is
// PE_OUT_OF_RANGE with no link touched.
PResult PAnimationController::setInput(uint32_t index, PObject* object, PLinkHandler* handler) {
    if (index == 0) {
        return linkTimeController(&timeController, object, handler);
    }
    if (index != 1) {
        return PE_OUT_OF_RANGE;
    }
    PAnimation* linked = castTo<PAnimation>(object);
    // A null object is a request to unlink, not a type error: it reaches setAnimation as null and
    // skips the set check there. An object of another type is refused before the present link
    // changes.
    return object != nullptr && linked == nullptr ? PE_WRONG_TYPE : setAnimation(linked, handler);
}

// An index beyond the two inputs gives ANIMATION_CONNECTION_NONE instead of an error, so a caller
// can probe indices with it.
uint32_t PAnimationController::getInputType(uint32_t index) const {
    return index == 0   ? ANIMATION_CONNECTION_TIME
           : index == 1 ? ANIMATION_CONNECTION_ANIMATION
                        : ANIMATION_CONNECTION_NONE;
}

// The index is checked first, so the buffer is left alone when it is out of range.
PResult PAnimationController::getInputName(uint32_t index, char* buffer, uint32_t size) const {
    if (index > 1) {
        return PE_OUT_OF_RANGE;
    }
    return copyName(index == 0 ? TIME_CONTROLLER_NAME : ANIMATION_NAME, buffer, size);
}

// The animation must belong to the controller's set. Without a set the answer is
// PE_INSUFFICIENT_DATA, for an animation outside it PE_NOT_FOUND, and in both cases the old link
// stays. Null needs no set, so a controller can be unlinked at any time.
PResult PAnimationController::setAnimation(PAnimation* linked, PLinkHandler* handler) {
    if (linked != nullptr) {
        const PAnimationSet* set = getAnimationSet();
        if (set == nullptr) {
            return PE_INSUFFICIENT_DATA;
        }
        if (set->containsAnimation(linked) == nullptr) {
            return PE_NOT_FOUND;
        }
    }
    return PLinkHandler::setLink<PAnimation>(handler, this, linked, &animation);
}

PResult PAnimationController::setTimeController(PTimeController* controller, PLinkHandler* handler) {
    return PLinkHandler::setLink<PTimeController>(handler, this, controller, &timeController);
}

// ---------------------------------------------------------------------------------------------------------
// Event controller

PAnimationEventController::~PAnimationEventController() {
    (void)PLinkResolver::releaseLink<PAnimationEventList>(this, &eventList);
    (void)PLinkResolver::releaseLink<PTimeController>(this, &timeController);
}

// The event list is requested first, then the time controller, then the base part is read; the
// first error stops the sequence.
PResult PAnimationEventController::load(PParser* parser) {
    PResult result = requestLinkAttribute<PAnimationEventList>(this, parser, attributeEventList, &eventList);
    if (result == PE_NO_ERROR) {
        result =
            requestLinkAttribute<PTimeController>(this, parser, attributeTimeController, &timeController);
    }
    return result == PE_NO_ERROR ? PAnimationDataSource::load(parser) : result;
}

PResult PAnimationEventController::save(PParser* writer) const {
    PResult result = writeLinkAttribute<PAnimationEventList>(writer, attributeEventList, &eventList);
    if (result == PE_NO_ERROR) {
        result = writeLinkAttribute<PTimeController>(writer, attributeTimeController, &timeController);
    }
    return result == PE_NO_ERROR ? PAnimationDataSource::save(writer) : result;
}

// Unlike the animation in the other controller, the event list is handed to the copy without
// looking at its animation set. A target of another type receives the base part alone.
PResult PAnimationEventController::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PAnimationDataSource::copyInto(target, handler);
    PAnimationEventController* copy = castTo<PAnimationEventController>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    result = copy->setEventList(eventList, handler);
    return result == PE_NO_ERROR ? copy->setTimeController(timeController, handler) : result;
}

// The event list is not an input: it is reached through setEventList, and index 1 gives null here.
PObject* PAnimationEventController::getInput(uint32_t index) const {
    return index == 0 ? timeController : nullptr;
}

// There is one input, so index 1, which is the animation in the other controller, is
// PE_OUT_OF_RANGE here.
PResult PAnimationEventController::setInput(uint32_t index, PObject* object, PLinkHandler* handler) {
    return index == 0 ? linkTimeController(&timeController, object, handler) : PE_OUT_OF_RANGE;
}

uint32_t PAnimationEventController::getInputType(uint32_t index) const {
    return index == 0 ? ANIMATION_CONNECTION_TIME : ANIMATION_CONNECTION_NONE;
}

PResult PAnimationEventController::getInputName(uint32_t index, char* buffer, uint32_t size) const {
    return index == 0 ? copyName(TIME_CONTROLLER_NAME, buffer, size) : PE_OUT_OF_RANGE;
}

// Takes any event list, or null, without a check of its own; the result is that of setLink.
PResult PAnimationEventController::setEventList(PAnimationEventList* list, PLinkHandler* handler) {
    return PLinkHandler::setLink<PAnimationEventList>(handler, this, list, &eventList);
}

PResult PAnimationEventController::setTimeController(PTimeController* controller, PLinkHandler* handler) {
    return PLinkHandler::setLink<PTimeController>(handler, this, controller, &timeController);
}

} // namespace VRDX

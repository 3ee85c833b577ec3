/*
 * Implements the animation clocks as a pull model. A call to getTime climbs the parent links by
 * recursion to a controller without a parent, which reads the single float kept here, and each
 * derived controller transforms the value on the way back. No result is cached, so a change of the
 * global time, a parent or a parameter shows at the next call. The recursion has no depth limit,
 * so it relies on setParent and fixup to refuse looping chains beforehand.
 */
#include "engine/animation/PTimeController.h"

#include <cmath>

#include "engine/animation/PAnimationFile.h"
#include "engine/core/database/PLinkHandler.h"

namespace VRDX {

// The descriptor tables below take the addresses of these variables, and load and save pass their
// values to the parser to name an attribute.
int32_t PTimeIntervalController::attributeParent = 0;
int32_t PTimeIntervalController::attributeLocalBase = 0;
int32_t PTimeIntervalController::attributeLocalRange = 0;
int32_t PTimeScaleOffsetController::attributeParent = 0;
int32_t PTimeScaleOffsetController::attributeScale = 0;
int32_t PTimeScaleOffsetController::attributeOffset = 0;

static const PAttributeDescriptor intervalAttributes[] = {
    {"parent", &PTimeIntervalController::attributeParent, ATTRIBUTE_TEXT},
    {"localBase", &PTimeIntervalController::attributeLocalBase, ATTRIBUTE_FLOAT},
    {"localRange", &PTimeIntervalController::attributeLocalRange, ATTRIBUTE_FLOAT},
};

static const PAttributeDescriptor scaleOffsetAttributes[] = {
    {"parent", &PTimeScaleOffsetController::attributeParent, ATTRIBUTE_TEXT},
    {"scale", &PTimeScaleOffsetController::attributeScale, ATTRIBUTE_FLOAT},
    {"offset", &PTimeScaleOffsetController::attributeOffset, ATTRIBUTE_FLOAT},
};

PElementType PTimeController::staticType("TIMECONTROLLER", &PObject::createFunction<PTimeController>,
                                         &PAnimationHierarchyNode::staticType, nullptr, 0);
// PParentTimeController has no element type of its own, so both derived types name PTimeController
// as their parent type.
PElementType PTimeIntervalController::staticType("TIMEINTERVALCONTROLLER",
                                                 &PObject::createFunction<PTimeIntervalController>,
                                                 &PTimeController::staticType, intervalAttributes);
PElementType PTimeScaleOffsetController::staticType("TIMESCALEOFFSETCONTROLLER",
                                                    &PObject::createFunction<PTimeScaleOffsetController>,
                                                    &PTimeController::staticType, scaleOffsetAttributes);

static const char TIME_NAME[] = "Time";
static const char PARENT_NAME[] = "Parent Time Controller";

static float globalTime = 0.0f;

// ---------------------------------------------------------------------------------------------------------
// The global time and the base clock

PResult PTimeController::advanceGlobalTime(float step) {
    // A NaN is not below 0 either: only a finite, non-negative step moves the clock.
    if (!std::isfinite(step) || step < 0.0f) {
        return PE_OUT_OF_RANGE;
    }
    // A NaN or infinite step would stay in the sum for good, which is why the test comes first. A
    // step of 0 is accepted and leaves the time as it was.
    globalTime += step;
    return PE_NO_ERROR;
}

float PTimeController::getGlobalTime() {
    return globalTime;
}

// Takes the value unchecked, so unlike advanceGlobalTime it can also move the time backwards.
void PTimeController::setGlobalTime(float time) {
    globalTime = time;
}

// Uses no state of the object, so all plain PTimeController objects give the same answer. The
// derived clocks override it.
float PTimeController::getTime() {
    return globalTime;
}

uint32_t PTimeController::getOutputType(uint32_t index) const {
    return index == 0 ? ANIMATION_CONNECTION_TIME : ANIMATION_CONNECTION_NONE;
}

PResult PTimeController::getOutputName(uint32_t index, char* buffer, uint32_t size) const {
    return index == 0 ? copyName(TIME_NAME, buffer, size) : PE_OUT_OF_RANGE;
}

// Whether the parent chain from `from` reaches target, or loops without it (then no walk up ever ends
// either). Two walkers at single and double pace meet on any loop.
static bool chainReaches(const PTimeController* from, const PTimeController* target) {
    // Example of a loop without the target, A -> B -> A, starting at A: after one round fast is
    // back at A and slow is at B; after the second both are at A, and the answer is true.
    const PTimeController* slow = from;
    const PTimeController* fast = from;
    while (fast != nullptr) {
        for (int step = 0; step < 2 && fast != nullptr; step++) {
            // Tested before each single step, so fast skips no node although it moves two per
            // round. The start itself is tested too, which catches a controller made its own
            // parent.
            if (fast == target) {
                return true;
            }
            fast = fast->getParentController();
        }
        // Cannot meet a null here: slow only steps over nodes that fast has already passed.
        slow = slow->getParentController();
        // The null test matters for a chain of one node: both walkers are null after the first
        // round, and without it that plain end would count as a loop.
        if (fast != nullptr && fast == slow) {
            return true;
        }
    }
    return false;
}

// A null parent is valid and means the global time. If B already has parent A, then making B the
// parent of A walks B, A, reaches this controller and is refused.
PResult PTimeController::checkParent(const PTimeController* parent) const {
    return parent != nullptr && chainReaches(parent, this) ? PE_INVALID_VALUE : PE_NO_ERROR;
}

PResult PTimeController::checkParentChain() const {
    return checkParent(getParentController());
}

// The object of a parent input as a clock: PE_WRONG_TYPE for an object that is none.
static PResult asController(PObject* object, PTimeController** controller) {
    *controller = castTo<PTimeController>(object);
    // A null object is no error, so setInput can use it to clear the parent.
    return object != nullptr && *controller == nullptr ? PE_WRONG_TYPE : PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// A parent clock

PParentTimeController::~PParentTimeController() {
    (void)PLinkResolver::releaseLink<PTimeController>(this, &parent);
}

// getTime is virtual, so the parent applies its own mapping first and the transformations nest
// from the top of the chain down.
float PParentTimeController::getParentTime() {
    return parent != nullptr ? parent->getTime() : getGlobalTime();
}

PResult PParentTimeController::loadParentAndObject(PParser* parser, int32_t attributeParent) {
    const PResult result = requestLinkAttribute<PTimeController>(this, parser, attributeParent, &parent);
    return result == PE_NO_ERROR ? PObject::load(parser) : result;
}

PResult PParentTimeController::saveParent(PParser* writer, int32_t attributeParent) const {
    return writeLinkAttribute<PTimeController>(writer, attributeParent, &parent);
}

// Goes through setParent and not a plain assignment, so the copy's link is checked and made by the
// handler like any other.
PResult PParentTimeController::copyParentInto(PParentTimeController* copy, PLinkHandler* handler) const {
    return copy->setParent(parent, handler);
}

// load hands the address of parent to the link request without passing through setParent, so a
// loop in scene data is caught here.
PResult PParentTimeController::fixup() {
    return checkParentChain();
}

PObject* PParentTimeController::getInput(uint32_t index) const {
    return index == 0 ? parent : nullptr;
}

// Index, type and loop are checked in that order, and a refusal at any of them comes before the
// link is touched.
PResult PParentTimeController::setInput(uint32_t index, PObject* object, PLinkHandler* handler) {
    if (index != 0) {
        return PE_OUT_OF_RANGE;
    }
    PTimeController* controller = nullptr;
    const PResult result = asController(object, &controller);
    return result == PE_NO_ERROR ? setParent(controller, handler) : result;
}

uint32_t PParentTimeController::getInputType(uint32_t index) const {
    return index == 0 ? ANIMATION_CONNECTION_TIME : ANIMATION_CONNECTION_NONE;
}

PResult PParentTimeController::getInputName(uint32_t index, char* buffer, uint32_t size) const {
    return index == 0 ? copyName(PARENT_NAME, buffer, size) : PE_OUT_OF_RANGE;
}

// The check must come before the link is made: with a loop in place, the next getTime would
// recurse without end.
PResult PParentTimeController::setParent(PTimeController* controller, PLinkHandler* handler) {
    const PResult result = checkParent(controller);
    return result == PE_NO_ERROR ? PLinkHandler::setLink<PTimeController>(handler, this, controller, &parent)
                                 : result;
}

// ---------------------------------------------------------------------------------------------------------
// Interval

float PTimeIntervalController::mapTime(float parentTime, float start, float localBase, float localRange) {
    // Splits the range into direction and magnitude. With time 7, start 1 and base 10, a range of
    // 4 gives w = 2 and the answer 12; a range of -4 gives the same w and the answer 8.
    const float sign = localRange < 0.0f ? -1.0f : 1.0f;
    const float range = localRange * sign;
    if (range == 0.0f) {
        return localBase; // no interval: the remainder would be NaN
    }
    // The subtraction is still done in float; only the remainder is taken in double.
    float w = (float)std::fmod((double)(parentTime - start), (double)range);
    // fmod keeps the sign of the dividend, so times before start need a shift: time 0, start 1,
    // range 4 gives -1, then 3, which continues the same repetition backwards.
    if (w < 0.0f) {
        w += range;
    }
    return localBase + w * sign;
}

// A new controller has range 0 and base 0, so it answers 0 until its values are set.
float PTimeIntervalController::getTime() {
    return mapTime(getParentTime(), start, localBase, localRange);
}

PResult PTimeIntervalController::load(PParser* parser) {
    // Stops at the first attribute that cannot be read; localBase may already have changed when
    // localRange fails.
    if (!parser->getAttribute(attributeLocalBase, &localBase) ||
        !parser->getAttribute(attributeLocalRange, &localRange)) {
        return PE_CORRUPT_DATA;
    }
    return loadParentAndObject(parser, attributeParent);
}

PResult PTimeIntervalController::save(PParser* writer) const {
    // Each step runs only if the one before succeeded, so the first error is the one returned.
    PResult result = saveParent(writer, attributeParent);
    if (result == PE_NO_ERROR) {
        result = writeFloatAttribute(writer, attributeLocalBase, localBase);
    }
    if (result == PE_NO_ERROR) {
        result = writeFloatAttribute(writer, attributeLocalRange, localRange);
    }
    return result == PE_NO_ERROR ? PObject::save(writer) : result;
}

PResult PTimeIntervalController::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PTimeIntervalController* copy = castTo<PTimeIntervalController>(target);
    // A target of another class keeps just the object part, and the result of that copy is
    // returned.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // start is copied although scene files do not hold it, so a copy runs in step with its source.
    copy->start = start;
    copy->localBase = localBase;
    copy->localRange = localRange;
    return copyParentInto(copy, handler);
}

// ---------------------------------------------------------------------------------------------------------
// Scale and offset

float PTimeScaleOffsetController::getTime() {
    // Scale applies before offset: parent time 10, scale 0.5 and offset 2 give 7. A scale of 0
    // holds the clock at offset, and a negative one runs it backwards.
    return getParentTime() * scale + offset;
}

PResult PTimeScaleOffsetController::load(PParser* parser) {
    if (!parser->getAttribute(attributeScale, &scale) || !parser->getAttribute(attributeOffset, &offset)) {
        return PE_CORRUPT_DATA;
    }
    return loadParentAndObject(parser, attributeParent);
}

PResult PTimeScaleOffsetController::save(PParser* writer) const {
    PResult result = saveParent(writer, attributeParent);
    if (result == PE_NO_ERROR) {
        result = writeFloatAttribute(writer, attributeScale, scale);
    }
    if (result == PE_NO_ERROR) {
        result = writeFloatAttribute(writer, attributeOffset, offset);
    }
    return result == PE_NO_ERROR ? PObject::save(writer) : result;
}

PResult PTimeScaleOffsetController::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PTimeScaleOffsetController* copy = castTo<PTimeScaleOffsetController>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // The parent comes last, so scale and offset are already in the copy if linking fails.
    copy->scale = scale;
    copy->offset = offset;
    return copyParentInto(copy, handler);
}

} // namespace VRDX

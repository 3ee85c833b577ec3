/*
 * Implements what slot-producing nodes share: the link to one animation set, a single output that
 * is the node itself, and the checked linking of inputs for derived classes. An input passes from
 * linkSourceInput through checkSourceInput to PLinkHandler::setLink, and a refusal on the way
 * leaves the member as it was. The set comes first in any setup, since a node without one refuses
 * every non-null source.
 */
#include "engine/animation/PAnimationDataSource.h"

#include "engine/animation/PAnimationFile.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkHandler.h"

namespace VRDX {

int32_t PAnimationDataSource::attributeAnimationSet = 0;

static const PAttributeDescriptor dataSourceAttributes[] = {
    {"animationSet", &PAnimationDataSource::attributeAnimationSet, ATTRIBUTE_TEXT},
};

// The null create function fits the abstract role: the type serves as a parent for concrete ones
// such as the noise controller.
PElementType PAnimationDataSource::staticType("ANIMATIONDATASOURCE", nullptr,
                                              &PAnimationHierarchyNode::staticType, dataSourceAttributes);

static const char SLOT_ARRAY_NAME[] = "Slot Array";

PAnimationDataSource::~PAnimationDataSource() {
    (void)PLinkResolver::releaseLink<PAnimationSet>(this, &animationSet);
}

PResult PAnimationDataSource::load(PParser* parser) {
    const PResult result =
        requestLinkAttribute<PAnimationSet>(this, parser, attributeAnimationSet, &animationSet);
    return result == PE_NO_ERROR ? PObject::load(parser) : result;
}

PResult PAnimationDataSource::save(PParser* writer) const {
    const PResult result = writeLinkAttribute<PAnimationSet>(writer, attributeAnimationSet, &animationSet);
    return result == PE_NO_ERROR ? PObject::save(writer) : result;
}

// Derived copyInto methods call this before relinking their own inputs, because relinkSourceInput
// needs the clone's set in place.
PResult PAnimationDataSource::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PAnimationDataSource* copy = castTo<PAnimationDataSource>(target);
    if (result == PE_NO_ERROR && copy != nullptr) {
        result = copy->setAnimationSet(animationSet, handler);
    }
    return result;
}

PObject* PAnimationDataSource::getOutput(uint32_t index) const {
    return index == 0 ? const_cast<PAnimationDataSource*>(this) : nullptr;
}

uint32_t PAnimationDataSource::getOutputType(uint32_t index) const {
    return index == 0 ? ANIMATION_CONNECTION_SLOT_ARRAY : ANIMATION_CONNECTION_NONE;
}

PResult PAnimationDataSource::getOutputName(uint32_t index, char* buffer, uint32_t size) const {
    return index == 0 ? copyName(SLOT_ARRAY_NAME, buffer, size) : PE_OUT_OF_RANGE;
}

// Null with size 0 means there is nothing to hand to a kernel. A null size is tolerated only in
// this base version; the overrides in PAnimationEvaluation.cpp write through it directly.
void* PAnimationDataSource::prepare(PAnimationNetworkInstance*, uint32_t* size, void*) {
    if (size != nullptr) {
        *size = 0;
    }
    return nullptr;
}

// Inputs that are already linked are not compared with the new set.
PResult PAnimationDataSource::setAnimationSet(PAnimationSet* set, PLinkHandler* handler) {
    return PLinkHandler::setLink<PAnimationSet>(handler, this, set, &animationSet);
}

PResult PAnimationDataSource::checkSourceInput(const PAnimationDataSource* source) const {
    // Tested before the set, so an input can be unlinked even while this node has no set.
    if (source == nullptr) {
        return PE_NO_ERROR;
    }
    if (animationSet == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    // Compares identity, not content, because kernels index an input's buffer with this node's own
    // slot numbers. A source that has no set also ends as PE_NOT_FOUND.
    return source->getAnimationSet() == animationSet ? PE_NO_ERROR : PE_NOT_FOUND;
}

PResult PAnimationDataSource::linkSourceInput(PAnimationDataSource** member, PObject* object,
                                              PLinkHandler* handler) {
    PAnimationDataSource* source = castTo<PAnimationDataSource>(object);
    // A null cast result has two causes: a null object, which means unlink, and an object of
    // another type, which is refused.
    if (object != nullptr && source == nullptr) {
        return PE_WRONG_TYPE;
    }
    const PResult result = checkSourceInput(source);
    return result == PE_NO_ERROR ? PLinkHandler::setLink<PAnimationDataSource>(handler, this, source, member)
                                 : result;
}

// Works like linkSourceInput without the set check, as a time controller is not compared with any
// animation set.
PResult PAnimationDataSource::linkTimeController(PTimeController** member, PObject* object,
                                                 PLinkHandler* handler) {
    PTimeController* controller = castTo<PTimeController>(object);
    if (object != nullptr && controller == nullptr) {
        return PE_WRONG_TYPE;
    }
    return PLinkHandler::setLink<PTimeController>(handler, this, controller, member);
}

} // namespace VRDX

/*
 * Implements the two blender nodes and registers them, with the morph target variant, as scene
 * element types. Both nodes revolve around one link, dataSource: load requests it from a scene
 * file, setInput and setDataSource make it through the same helper, and the destructors release
 * it. In load and save the node's own attribute comes before the base class part, and a failure
 * there stops the base part. copyInto works the other way round, base first and then the link.
 */
#include "engine/animation/PAnimationTargetBlenderController.h"

#include "engine/animation/PAnimationFile.h"
#include "engine/core/database/PLinkHandler.h"

namespace VRDX {

// The attribute is called dataSource in both classes, but each class keeps its own number, since
// each registers its own descriptor table. Using one class's number in the other's load or save
// would address the wrong table.
int32_t PAnimationOrvTargetBlenderController::attributeDataSource = 0;
int32_t PAnimationTargetBlenderController::attributeDataSource = 0;

static const PAttributeDescriptor orvAttributes[] = {
    {"dataSource", &PAnimationOrvTargetBlenderController::attributeDataSource, ATTRIBUTE_TEXT},
};

static const PAttributeDescriptor targetAttributes[] = {
    {"dataSource", &PAnimationTargetBlenderController::attributeDataSource, ATTRIBUTE_TEXT},
};

PElementType PAnimationOrvTargetBlenderController::staticType(
    "ANIMATIONORVTARGETBLENDERCONTROLLER", &PObject::createFunction<PAnimationOrvTargetBlenderController>,
    &PAnimationDataSource::staticType, orvAttributes);
PElementType
    PAnimationTargetBlenderController::staticType("ANIMATIONTARGETBLENDERCONTROLLER",
                                                  &PObject::createFunction<PAnimationTargetBlenderController>,
                                                  &PAnimationDataSource::staticType, targetAttributes);
// Has no attribute table because the class adds no fields: it inherits load, save and copyInto,
// which work with the attribute number of PAnimationTargetBlenderController, its registered
// parent.
PElementType PAnimationTargetBlenderMorphTarget::staticType(
    "ANIMATIONTARGETBLENDERMORPHTARGET", &PObject::createFunction<PAnimationTargetBlenderMorphTarget>,
    &PAnimationTargetBlenderController::staticType, nullptr, 0);

static const char DATA_SOURCE_NAME[] = "Anim Data Source";

// ---------------------------------------------------------------------------------------------------------
// Pass-through

PAnimationOrvTargetBlenderController::~PAnimationOrvTargetBlenderController() {
    (void)PLinkResolver::releaseLink<PAnimationDataSource>(this, &dataSource);
}

PResult PAnimationOrvTargetBlenderController::load(PParser* parser) {
    const char* link = nullptr;
    PResult result = PE_NO_ERROR;
    // The text in link is fetched only to learn whether the attribute is present. Without it no
    // link is requested, dataSource keeps its value (null on a new node) and loading goes on with
    // the base part.
    if (parser->getAttribute(attributeDataSource, &link)) {
        result = requestLinkAttribute<PAnimationDataSource>(this, parser, attributeDataSource, &dataSource);
    }
    return result == PE_NO_ERROR ? PAnimationDataSource::load(parser) : result;
}

PResult PAnimationOrvTargetBlenderController::save(PParser* writer) const {
    const PResult result = writeLinkAttribute<PAnimationDataSource>(writer, attributeDataSource, &dataSource);
    return result == PE_NO_ERROR ? PAnimationDataSource::save(writer) : result;
}

PResult PAnimationOrvTargetBlenderController::copyInto(PObject* target, PLinkHandler* handler) const {
    const PResult result = PAnimationDataSource::copyInto(target, handler);
    PAnimationOrvTargetBlenderController* copy = castTo<PAnimationOrvTargetBlenderController>(target);
    // A base error is passed on before the link is touched. If the base succeeded but target is
    // not of this class, the result is still PE_NO_ERROR and only the base part was copied.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // The link is made for the copy, with the address of the copy's own field. Just assigning the
    // pointer would leave the copy's destructor releasing a link that was never made.
    return relinkSourceInput<PAnimationDataSource>(copy, dataSource, &copy->dataSource, handler);
}

PObject* PAnimationOrvTargetBlenderController::getInput(uint32_t index) const {
    // Null has two meanings here: input 0 is not connected, or the index is out of range.
    // getInputCount tells them apart.
    return index == 0 ? dataSource : nullptr;
}

PResult PAnimationOrvTargetBlenderController::setInput(uint32_t index, PObject* object,
                                                       PLinkHandler* handler) {
    // Goes through linkSourceInput because dataSource is a tracked link that the destructor
    // releases, so it must not be assigned directly.
    return index == 0 ? linkSourceInput(&dataSource, object, handler) : PE_OUT_OF_RANGE;
}

uint32_t PAnimationOrvTargetBlenderController::getInputType(uint32_t index) const {
    return index == 0 ? ANIMATION_CONNECTION_SLOT_ARRAY : ANIMATION_CONNECTION_NONE;
}

PResult PAnimationOrvTargetBlenderController::getInputName(uint32_t index, char* buffer,
                                                           uint32_t size) const {
    return index == 0 ? copyName(DATA_SOURCE_NAME, buffer, size) : PE_OUT_OF_RANGE;
}

PResult PAnimationOrvTargetBlenderController::setDataSource(PAnimationDataSource* source,
                                                            PLinkHandler* handler) {
    return linkSourceInput(&dataSource, source, handler);
}

// ---------------------------------------------------------------------------------------------------------
// Target blender

PAnimationTargetBlenderController::~PAnimationTargetBlenderController() {
    (void)PLinkResolver::releaseLink<PAnimationDataSource>(this, &dataSource);
}

PResult PAnimationTargetBlenderController::load(PParser* parser) {
    const PResult result =
        requestLinkAttribute<PAnimationDataSource>(this, parser, attributeDataSource, &dataSource);
    return result == PE_NO_ERROR ? PAnimationDataSource::load(parser) : result;
}

PResult PAnimationTargetBlenderController::save(PParser* writer) const {
    const PResult result = writeLinkAttribute<PAnimationDataSource>(writer, attributeDataSource, &dataSource);
    return result == PE_NO_ERROR ? PAnimationDataSource::save(writer) : result;
}

PResult PAnimationTargetBlenderController::copyInto(PObject* target, PLinkHandler* handler) const {
    const PResult result = PAnimationDataSource::copyInto(target, handler);
    PAnimationTargetBlenderController* copy = castTo<PAnimationTargetBlenderController>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // Also serves morph target nodes, which have no fields of their own to copy after this.
    return relinkSourceInput<PAnimationDataSource>(copy, dataSource, &copy->dataSource, handler);
}

PObject* PAnimationTargetBlenderController::getInput(uint32_t index) const {
    return index == 0 ? dataSource : nullptr;
}

PResult PAnimationTargetBlenderController::setInput(uint32_t index, PObject* object, PLinkHandler* handler) {
    return index == 0 ? linkSourceInput(&dataSource, object, handler) : PE_OUT_OF_RANGE;
}

uint32_t PAnimationTargetBlenderController::getInputType(uint32_t index) const {
    return index == 0 ? ANIMATION_CONNECTION_SLOT_ARRAY : ANIMATION_CONNECTION_NONE;
}

PResult PAnimationTargetBlenderController::getInputName(uint32_t index, char* buffer, uint32_t size) const {
    return index == 0 ? copyName(DATA_SOURCE_NAME, buffer, size) : PE_OUT_OF_RANGE;
}

PResult PAnimationTargetBlenderController::setDataSource(PAnimationDataSource* source,
                                                         PLinkHandler* handler) {
    // Same path as setInput with index 0, so typed and generic callers get the same checks and
    // errors.
    return linkSourceInput(&dataSource, source, handler);
}

} // namespace VRDX

/*
 * Implements blender nodes that hold a resizable list of data-source links and, in the weighted
 * kind, one float weight per link. Loading, cloning and direct edits size the list through the
 * virtual setInputCount, so the weighted class resizes its weights together with the inputs even
 * when base-class code makes the call. Both load and save run base part first for the weights: the
 * count, the data source part, the input children, then the weight children. The number of weights
 * is not stored separately, since it follows from the input count.
 */
#include "engine/animation/PAnimationBlenderController.h"

#include <cstdio>

#include "engine/animation/PAnimationFile.h"
#include "engine/core/database/PLinkHandler.h"

namespace VRDX {

int32_t PAnimationBlenderController::attributeInputCount = 0;
int32_t PAnimationBlenderController::attributeInput = 0;
int32_t PAnimationWeightedBlenderController::attributeWeight = 0;

static const PAttributeDescriptor blenderAttributes[] = {
    {"inputCount", &PAnimationBlenderController::attributeInputCount, ATTRIBUTE_INT},
};

static const PAttributeDescriptor inputAttributes[] = {
    {"input", &PAnimationBlenderController::attributeInput, ATTRIBUTE_TEXT},
};

static const PAttributeDescriptor weightAttributes[] = {
    {"weight", &PAnimationWeightedBlenderController::attributeWeight, ATTRIBUTE_FLOAT},
};

// The null second argument stands where the weighted type passes its create function: this type
// has none, as it is only a base for concrete blenders.
PElementType PAnimationBlenderController::staticType("ANIMATIONBLENDERCONTROLLER", nullptr,
                                                     &PAnimationDataSource::staticType, blenderAttributes);
PElementType PAnimationBlenderController::inputType("BLENDERINPUT", nullptr, nullptr, inputAttributes);
PElementType PAnimationWeightedBlenderController::staticType(
    "ANIMATIONWEIGHTEDBLENDERCONTROLLER", &PObject::createFunction<PAnimationWeightedBlenderController>,
    &PAnimationBlenderController::staticType, nullptr, 0);
PElementType PAnimationWeightedBlenderController::weightType("BLENDERWEIGHT", nullptr, nullptr,
                                                             weightAttributes);

static const char DATA_SOURCE_NAME[] = "Anim Data Source";

// ---------------------------------------------------------------------------------------------------------
// Blender

PAnimationBlenderController::~PAnimationBlenderController() {
    // The array's own destructor frees only its block. The links have to be released here, while
    // this object can still be named as their owner.
    inputs.releaseAll(this);
}

PResult PAnimationBlenderController::setInputCount(uint32_t count) {
    return inputs.resize(this, count);
}

PObject* PAnimationBlenderController::getInput(uint32_t index) const {
    return inputs.get(index);
}

PResult PAnimationBlenderController::setInput(uint32_t index, PObject* object, PLinkHandler* handler) {
    PAnimationDataSource* source = castTo<PAnimationDataSource>(object);
    if (object != nullptr && source == nullptr) {
        return PE_WRONG_TYPE;
    }
    // Checked before the index, so a source that is refused reports its own error even when the
    // index is bad as well.
    const PResult result = checkSourceInput(source);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // getMember does no bounds check, so this test must come before the link is set.
    if (index >= inputs.getCount()) {
        return PE_OUT_OF_RANGE;
    }
    return PLinkHandler::setLink<PAnimationDataSource>(handler, this, source, inputs.getMember(index));
}

uint32_t PAnimationBlenderController::getInputType(uint32_t index) const {
    return index < inputs.getCount() ? ANIMATION_CONNECTION_SLOT_ARRAY : ANIMATION_CONNECTION_NONE;
}

PResult PAnimationBlenderController::getInputName(uint32_t index, char* buffer, uint32_t size) const {
    if (index >= inputs.getCount()) {
        return PE_OUT_OF_RANGE;
    }
    // Room for the longest index: 16 characters of text, a space, 10 digits for 4294967295 and the
    // terminator make 28, and the buffer has 17 + 12 = 29.
    char name[sizeof(DATA_SOURCE_NAME) + 12];
    std::snprintf(name, sizeof(name), "%s %u", DATA_SOURCE_NAME, index);
    return copyName(name, buffer, size);
}

PResult PAnimationBlenderController::load(PParser* parser) {
    uint32_t count = 0;
    if (!readFileCount(parser, attributeInputCount, &count)) {
        return PE_CORRUPT_DATA;
    }
    PResult result = PAnimationDataSource::load(parser);
    // Link texts are gathered before the inputs are resized. With inputCount 3 but only two
    // BLENDERINPUT children, the third pass fails with PE_CORRUPT_DATA and the inputs are still as
    // they were.
    PFileTextList links;
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        const char* link = nullptr;
        if (!isAtElement(parser, &inputType) || !readLinkText(parser, attributeInput, &link)) {
            return PE_CORRUPT_DATA;
        }
        result = links.add(link);
        parser->skipChildElement();
    }
    if (result == PE_NO_ERROR) {
        // A virtual call: for a weighted blender it also creates the weights, which the derived
        // load then fills. It must precede the requests below, which need the addresses of
        // existing members.
        result = setInputCount(count);
    }
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        result = PLinkResolver::requestLink<PAnimationDataSource>(this, links.get(i), inputs.getMember(i));
    }
    return result;
}

PResult PAnimationBlenderController::save(PParser* writer) const {
    PResult result = writeIntAttribute(writer, attributeInputCount, inputs.getCount());
    if (result == PE_NO_ERROR) {
        result = PAnimationDataSource::save(writer);
    }
    for (uint32_t i = 0; i < inputs.getCount() && result == PE_NO_ERROR; i++) {
        result = writeEmptyElement(writer, &inputType, [&] {
            return writeLinkAttribute<PAnimationDataSource>(writer, attributeInput, inputs.getMember(i));
        });
    }
    return result;
}

PResult PAnimationBlenderController::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PAnimationDataSource::copyInto(target, handler);
    PAnimationBlenderController* copy = castTo<PAnimationBlenderController>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // Sizes the clone through its own override, so a weighted clone has its weights in place
    // before the derived copyInto sets them.
    result = copy->setInputCount(inputs.getCount());
    for (uint32_t i = 0; i < inputs.getCount() && result == PE_NO_ERROR; i++) {
        result =
            relinkSourceInput<PAnimationDataSource>(copy, inputs.get(i), copy->inputs.getMember(i), handler);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Weighted blender

PResult PAnimationWeightedBlenderController::setInputCount(uint32_t count) {
    // The weights first: growing them is the step that can fail before anything changed.
    const uint32_t old = weights.getCount();
    if (count > old) {
        const PResult result = weights.resize(count);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    // This can fail when shrinking too, since going from 4 inputs to 3 allocates a new block. The
    // weights are therefore cut only after it succeeds; on failure, weights grown from 2 to 4 go
    // back to 2.
    const PResult result = PAnimationBlenderController::setInputCount(count);
    if (result != PE_NO_ERROR) {
        weights.shrink(old);
        return result;
    }
    // Does nothing after growth. Dropped weights are not remembered: 0.5, 0.3, 0.2 cut to two
    // inputs and grown back to three gives 0.5, 0.3, 0.
    weights.shrink(count);
    return PE_NO_ERROR;
}

PResult PAnimationWeightedBlenderController::setWeight(uint32_t index, float weight) {
    if (index >= weights.getCount()) {
        return PE_OUT_OF_RANGE;
    }
    weights[index] = weight;
    return PE_NO_ERROR;
}

PResult PAnimationWeightedBlenderController::load(PParser* parser) {
    PResult result = PAnimationBlenderController::load(parser);
    // The base load has already sized the weights through setInputCount, so exactly one
    // BLENDERWEIGHT child is required per input, linked or not.
    for (uint32_t i = 0; i < weights.getCount() && result == PE_NO_ERROR; i++) {
        float weight = 0.0f;
        if (!isAtElement(parser, &weightType) || !parser->getAttribute(attributeWeight, &weight)) {
            return PE_CORRUPT_DATA;
        }
        weights[i] = weight;
        parser->skipChildElement();
    }
    return result;
}

PResult PAnimationWeightedBlenderController::save(PParser* writer) const {
    PResult result = PAnimationBlenderController::save(writer);
    for (uint32_t i = 0; i < weights.getCount() && result == PE_NO_ERROR; i++) {
        result = writeEmptyElement(writer, &weightType,
                                   [&] { return writeFloatAttribute(writer, attributeWeight, weights[i]); });
    }
    return result;
}

PResult PAnimationWeightedBlenderController::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PAnimationBlenderController::copyInto(target, handler);
    PAnimationWeightedBlenderController* copy = castTo<PAnimationWeightedBlenderController>(target);
    for (uint32_t i = 0; i < weights.getCount() && result == PE_NO_ERROR && copy != nullptr; i++) {
        result = copy->setWeight(i, weights[i]);
    }
    return result;
}

} // namespace VRDX

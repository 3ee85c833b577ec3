/*
 * Stores, clones and wires up a node that lays noise over another data source; the noise itself is
 * computed in PAnimationEvaluation.cpp, where prepare reads the time from the controller linked
 * here. The node holds two links, and each setter hands the handler on to the link code. A source
 * is accepted only when its animation set is this node's, so the set inherited from the base has
 * to be linked before setDataSource or setInput(0) can succeed with a non-null source.
 */
#include "engine/animation/PAnimationControllerPerlinNoise.h"

#include "engine/animation/PAnimationFile.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkHandler.h"

namespace VRDX {

int32_t PAnimationControllerPerlinNoise::attributeDataSource = 0;
int32_t PAnimationControllerPerlinNoise::attributeTimeController = 0;

static const PAttributeDescriptor noiseAttributes[] = {
    {"animDataSource", &PAnimationControllerPerlinNoise::attributeDataSource, ATTRIBUTE_TEXT},
    {"timeController", &PAnimationControllerPerlinNoise::attributeTimeController, ATTRIBUTE_TEXT},
};

// The final 2 is the number of entries in noiseAttributes and has to change together with that
// table.
PElementType
    PAnimationControllerPerlinNoise::staticType("ANIMATIONCONTROLLERPERLINNOISE",
                                                &PObject::createFunction<PAnimationControllerPerlinNoise>,
                                                &PAnimationDataSource::staticType, noiseAttributes, 2);

static const char DATA_SOURCE_NAME[] = "Anim Data Source";
static const char TIME_CONTROLLER_NAME[] = "Time controller";

// Only the links declared in this class are released here; the base destructor runs afterwards and
// releases the animation set.
PAnimationControllerPerlinNoise::~PAnimationControllerPerlinNoise() {
    (void)PLinkResolver::releaseLink<PAnimationDataSource>(this, &dataSource);
    (void)PLinkResolver::releaseLink<PTimeController>(this, &timeController);
}

PResult PAnimationControllerPerlinNoise::load(PParser* parser) {
    PResult result =
        requestLinkAttribute<PAnimationDataSource>(this, parser, attributeDataSource, &dataSource);
    // The first failure ends the load: the time controller is not requested, and the base part,
    // which requests the animation set, is not read.
    if (result == PE_NO_ERROR) {
        result =
            requestLinkAttribute<PTimeController>(this, parser, attributeTimeController, &timeController);
    }
    return result == PE_NO_ERROR ? PAnimationDataSource::load(parser) : result;
}

PResult PAnimationControllerPerlinNoise::save(PParser* writer) const {
    PResult result = writeLinkAttribute<PAnimationDataSource>(writer, attributeDataSource, &dataSource);
    if (result == PE_NO_ERROR) {
        result = writeLinkAttribute<PTimeController>(writer, attributeTimeController, &timeController);
    }
    return result == PE_NO_ERROR ? PAnimationDataSource::save(writer) : result;
}

// The base copy runs first because it links the clone's animation set, which relinkSourceInput
// then compares with the source's set. In the reverse order a fresh clone would still have no set
// and would lose its data source.
PResult PAnimationControllerPerlinNoise::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PAnimationDataSource::copyInto(target, handler);
    PAnimationControllerPerlinNoise* copy = castTo<PAnimationControllerPerlinNoise>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // Differing sets also yield PE_NO_ERROR, so the clone then has an empty data source but still
    // gets its time controller.
    result = relinkSourceInput<PAnimationDataSource>(copy, dataSource, &copy->dataSource, handler);
    return result == PE_NO_ERROR ? copy->setTimeController(timeController, handler) : result;
}

PObject* PAnimationControllerPerlinNoise::getInput(uint32_t index) const {
    return index == 0 ? (PObject*)dataSource : index == 1 ? (PObject*)timeController : nullptr;
}

PResult PAnimationControllerPerlinNoise::setInput(uint32_t index, PObject* object, PLinkHandler* handler) {
    if (index == 0) {
        return linkSourceInput(&dataSource, object, handler);
    }
    return index == 1 ? linkTimeController(&timeController, object, handler) : PE_OUT_OF_RANGE;
}

uint32_t PAnimationControllerPerlinNoise::getInputType(uint32_t index) const {
    return index == 0   ? ANIMATION_CONNECTION_SLOT_ARRAY
           : index == 1 ? ANIMATION_CONNECTION_TIME
                        : ANIMATION_CONNECTION_NONE;
}

PResult PAnimationControllerPerlinNoise::getInputName(uint32_t index, char* buffer, uint32_t size) const {
    // Without this test the choice below would answer index 2 with the time controller's name.
    if (index > 1) {
        return PE_OUT_OF_RANGE;
    }
    return copyName(index == 0 ? DATA_SOURCE_NAME : TIME_CONTROLLER_NAME, buffer, size);
}

// Shares linkSourceInput with setInput(0), so both routes apply the same set check.
PResult PAnimationControllerPerlinNoise::setDataSource(PAnimationDataSource* source, PLinkHandler* handler) {
    return linkSourceInput(&dataSource, source, handler);
}

PResult PAnimationControllerPerlinNoise::setTimeController(PTimeController* controller,
                                                           PLinkHandler* handler) {
    return PLinkHandler::setLink<PTimeController>(handler, this, controller, &timeController);
}

} // namespace VRDX

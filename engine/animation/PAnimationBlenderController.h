#pragma once

#include <cstdint>

#include "engine/animation/PAnimationArrays.h"
#include "engine/animation/PAnimationDataSource.h"

namespace VRDX {

/*
===============================================================================

    PAnimationBlenderController

    The base of the blenders: N data-source inputs of this node's set,
    named "Anim Data Source 0" .. "Anim Data Source N-1". setInput
    answers PE_INSUFFICIENT_DATA while the blender has no set,
    PE_NOT_FOUND for a source of another set, PE_OUT_OF_RANGE for an
    index at or beyond the input count; null unlinks.

    Scene files: "ANIMATIONBLENDERCONTROLLER" (abstract, under
    "ANIMATIONDATASOURCE") with the required inputCount, the data source
    part, then inputCount "BLENDERINPUT" children with the link attribute
    input, linked once every input is read (PFileTextList). A clone gets the same
    input count and the inputs whose set is the clone's.

===============================================================================
*/
class PAnimationBlenderController : public PAnimationDataSource {
public:
    PAnimationBlenderController(PDatabase* database, const char* id) : PAnimationDataSource(database, id) {}
    ~PAnimationBlenderController() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    uint32_t getInputCount() const override { return inputs.getCount(); }
    PObject* getInput(uint32_t index) const override;
    PResult setInput(uint32_t index, PObject* object, PLinkHandler* handler) override;
    uint32_t getInputType(uint32_t index) const override;
    PResult getInputName(uint32_t index, char* buffer, uint32_t size) const override;

    // The first min(old, new) inputs stay, removed ones are unlinked, new ones empty; PE_OUT_OF_MEMORY
    // (nothing changes).
    virtual PResult setInputCount(uint32_t count);
    PAnimationDataSource* getDataSource(uint32_t index) const { return inputs.get(index); }

    static PElementType staticType; // "ANIMATIONBLENDERCONTROLLER"
    static PElementType inputType;  // "BLENDERINPUT"
    static int32_t attributeInputCount;
    static int32_t attributeInput;

private:
    PLinkArray<PAnimationDataSource> inputs;
};

/*
===============================================================================

    PAnimationWeightedBlenderController

    The weighted average of its inputs, slot by slot, with one weight per
    input (0 when added).

    Scene files: "ANIMATIONWEIGHTEDBLENDERCONTROLLER" (under
    "ANIMATIONBLENDERCONTROLLER"): the blender, then one "BLENDERWEIGHT"
    child per input with the float weight.

===============================================================================
*/
class PAnimationWeightedBlenderController : public PAnimationBlenderController {
public:
    PAnimationWeightedBlenderController(PDatabase* database, const char* id)
        : PAnimationBlenderController(database, id) {}

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    PResult setInputCount(uint32_t count) override;  // the weights too; old ones stay, new ones are 0
    PResult setWeight(uint32_t index, float weight); // 3 at or beyond the weight count
    float getWeight(uint32_t index) const { return index < weights.getCount() ? weights[index] : 0.0f; }
    uint32_t getWeightCount() const { return weights.getCount(); }

    // Evaluation: the weights of the linked inputs, in input order, as prepared data.
    uint32_t getPreparedDataSize() const override;
    void* prepare(PAnimationNetworkInstance* instance, uint32_t* size, void* state) override;
    PAnimationKernel getKernel() const override;

    static PElementType staticType; // "ANIMATIONWEIGHTEDBLENDERCONTROLLER"
    static PElementType weightType; // "BLENDERWEIGHT"
    static int32_t attributeWeight;

private:
    PSmallArray<float> weights;
};

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"
#include "engine/core/startup/PModifier.h"

namespace VRDX {

class PModifierNetworkInstance;
class PNode;

/*
===============================================================================

    The morph modifiers and their weights

    Morph22 to Morph44 (Morph<inputs><components>): stream modifiers that
    blend two to four untyped streams of float2, float3 or float4 into one
    with four weights from their block: out = w0 in0, then + w1 in1, then
    + w2 in2, then + w3 in3, each partial sum a float. They declare the
    shader parameter {"weights", 0, 30}.

    prepareMorphWeights builds the block (16 bytes of scratch memory): with
    a PMorphModifierWeightsUserDataObject among the instance's user data,
    input k of the entry weighs 1 when another modifier feeds it, else the
    datum's weight of the source bound to that network input (0 for an
    unbound one or one beyond weightCount); without one, the first four
    floats of the instance's "weights" parameter; without that, 1, 1, 1, 1.

    PMorphModifierWeightsUserDataObject ("MORPHMODIFIERWEIGHTS" under
    "XXX"): weightCount, then the object part, then, for a count above 0,
    one "WEIGHTS" element of as many floats. A load takes the weights as
    they arrive: a file holding fewer than it claims fails (PE_CORRUPT_DATA)
    without the claimed array being made.

        PMorphModifierWeightsUserDataObject* weights = ...createObject<...>("w");
        weights->setWeightCount(2);
        weights->setWeight(0, 0.25f);
        instance->addUserData(weights, PLinkHandler::getDefault());

===============================================================================
*/

const uint32_t MORPH_MODIFIER_COUNT = 9;
PModifier* const* getMorphModifiers(); // Morph22, Morph23, Morph24, Morph32 ... Morph44

const void* prepareMorphWeights(uint32_t stamp, PModifierNetworkInstance* instance, const PNode* camera,
                                uint32_t* inOutSize);

class PMorphModifierWeightsUserDataObject : public PObject {
public:
    PMorphModifierWeightsUserDataObject(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PMorphModifierWeightsUserDataObject() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    PResult setWeightCount(uint32_t count); // keeps the first weights, the rest 0; PE_OUT_OF_MEMORY keeps all
    uint32_t getWeightCount() const { return weightCount; }
    float getWeight(uint32_t i) const { return i < weightCount ? weights[i] : 0.0f; }
    void setWeight(uint32_t i, float value) {
        if (i < weightCount) {
            weights[i] = value;
        }
    }

    static PElementType staticType;  // "MORPHMODIFIERWEIGHTS"
    static PElementType weightsType; // "WEIGHTS"
    static int32_t attributeWeightCount;

private:
    uint32_t weightCount = 0;
    float* weights = nullptr;
};

} // namespace VRDX

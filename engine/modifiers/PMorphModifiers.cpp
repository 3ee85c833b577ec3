/*
 * Blends two to four input streams into one output stream as a weighted sum, for elements of two,
 * three or four floats, and supplies the weights for that sum. For each network entry the prepare
 * callback builds a block of four floats, which the kernel then reads as its constants. The
 * weights come from a user data object attached to the instance, indexed by the source that feeds
 * each input, or else from the instance's shader parameter. That object owns a resizable float
 * array, and its load and save must agree on the order of attribute, base data and weights
 * element.
 */
#include "engine/modifiers/PMorphModifiers.h"

#include <cstring>

#include "engine/core/platform/PArray.h"
#include "engine/core/containers/PClaimedCount.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierBlocks.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PModifierSceneAccess.h"

namespace VRDX {

// Morph modifiers.

namespace {

// Treats the streams as flat, densely packed float arrays, so one loop serves every width: 8
// elements of 3 components are 24 floats. The weights are used as given and not normalised. With
// two inputs, weights 0.25 and 0.75 and values 4 and 8, the result is 1 + 6 = 7. The block must
// hold at least as many floats as there are inputs.
template <uint32_t Inputs, uint32_t Components>
void morphKernel(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                 const PModifierKernelContext*) {
    const float* w = (const float*)block;
    float* out = (float*)outputs[0];
    const uint32_t n = count * Components;
    for (uint32_t j = 0; j < n; j++) {
        float sum = w[0] * ((const float*)inputs[0])[j];
        for (uint32_t k = 1; k < Inputs; k++) {
            const float term = w[k] * ((const float*)inputs[k])[j];
            sum = sum + term;
        }
        out[j] = sum;
    }
}

// The inputs and the output of a morph over one width: streams of one data type (up to four inputs, or the
// output).
template <uint32_t DataType>
constexpr PModifierStream widthStreams[] = {
    {nullptr, DataType, 0}, {nullptr, DataType, 0}, {nullptr, DataType, 0}, {nullptr, DataType, 0},
    {nullptr, DataType, 0}};
constexpr const PModifierStream* float2Streams = widthStreams<DATA_TYPE_FLOAT2>;
constexpr const PModifierStream* float3Streams = widthStreams<DATA_TYPE_FLOAT3>;
constexpr const PModifierStream* float4Streams = widthStreams<DATA_TYPE_FLOAT4>;
constexpr PModifierParameter weightsParameter[] = {{"weights", 0, 30}};

// The kernel's template arguments must match the input count and the stream type passed beside
// them, because the kernel takes its loop bounds from the template alone.
constinit PModifier morph22("Morph22", prepareMorphWeights, morphKernel<2, 2>, 2, 1, float2Streams, float2Streams,
                            1, weightsParameter, 0);
constinit PModifier morph23("Morph23", prepareMorphWeights, morphKernel<2, 3>, 2, 1, float3Streams, float3Streams,
                            1, weightsParameter, 0);
constinit PModifier morph24("Morph24", prepareMorphWeights, morphKernel<2, 4>, 2, 1, float4Streams, float4Streams,
                            1, weightsParameter, 0);
constinit PModifier morph32("Morph32", prepareMorphWeights, morphKernel<3, 2>, 3, 1, float2Streams, float2Streams,
                            1, weightsParameter, 0);
constinit PModifier morph33("Morph33", prepareMorphWeights, morphKernel<3, 3>, 3, 1, float3Streams, float3Streams,
                            1, weightsParameter, 0);
constinit PModifier morph34("Morph34", prepareMorphWeights, morphKernel<3, 4>, 3, 1, float4Streams, float4Streams,
                            1, weightsParameter, 0);
constinit PModifier morph42("Morph42", prepareMorphWeights, morphKernel<4, 2>, 4, 1, float2Streams, float2Streams,
                            1, weightsParameter, 0);
constinit PModifier morph43("Morph43", prepareMorphWeights, morphKernel<4, 3>, 4, 1, float3Streams, float3Streams,
                            1, weightsParameter, 0);
constinit PModifier morph44("Morph44", prepareMorphWeights, morphKernel<4, 4>, 4, 1, float4Streams, float4Streams,
                            1, weightsParameter, 0);

// Ordered by input count, then by component count, so a modifier's index is (inputs - 2) * 3 +
// (components - 2). Morph34, for example, is at 3 + 2 = 5.
PModifier* const morphModifiers[MORPH_MODIFIER_COUNT] = {
    &morph22, &morph23, &morph24, &morph32, &morph33, &morph34, &morph42, &morph43, &morph44,
};

} // namespace

PModifier* const* getMorphModifiers() {
    return morphModifiers;
}

const void* prepareMorphWeights(uint32_t, PModifierNetworkInstance* instance, const PNode*, uint32_t* inOutSize) {
    // The word holds the entry index on the way in and the block size on the way out, so it has to
    // be read before it is overwritten below.
    const uint32_t entryIndex = *inOutSize;
    float* block = (float*)PModifierBlockCache::allocateScratch(4 * sizeof(float));
    if (block == nullptr) {
        *inOutSize = 0;
        return nullptr;
    }
    *inOutSize = 4 * sizeof(float);
    const PObject* datum = instance->findUserData(&PMorphModifierWeightsUserDataObject::staticType);
    const PModifierNetwork* network = instance->getNetwork();
    const PModifierNetworkEntry* entry = network != nullptr ? network->getEntry(entryIndex) : nullptr;
    // The user data object takes precedence over the shader parameter, but it can only be applied
    // when the entry and its modifier are known, since the connections decide which weight goes to
    // which input.
    if (datum != nullptr && entry != nullptr && entry->modifier != nullptr) {
        const PMorphModifierWeightsUserDataObject* weights = (const PMorphModifierWeightsUserDataObject*)datum;
        const uint32_t inputs = entry->modifier->getInputCount();
        for (uint32_t k = 0; k < 4; k++) {
            block[k] = 0.0f;
            // Slots past the modifier's input count stay 0; the kernel for that count does not
            // read them.
            if (k >= inputs) {
                continue;
            }
            // An input fed by another entry's output, or whose index lies outside the instance's
            // inputs, has no source to look up and passes at full weight.
            block[k] = 1.0f;
            const PModifierNetworkConnection c = entry->connections[k];
            if (c.sourceEntry != PModifierNetworkConnection::NOT_CONNECTED ||
                c.sourceOutput >= instance->getModifierInputCount()) {
                continue;
            }
            int32_t source = -1;
            int32_t stream = -1;
            (void)instance->getModifierInput(c.sourceOutput, &source, &stream);
            // The weight is chosen by source and not by input slot: if input 1 is fed by source 3,
            // block[1] gets weight 3. The stream index is ignored, so streams of one source share
            // its weight.
            block[k] = source >= 0 ? weights->getWeight((uint32_t)source) : 0.0f;
        }
        return block;
    }
    const float* parameter = PModifierSceneAccess::getInstanceParameter(instance, "weights");
    for (uint32_t k = 0; k < 4; k++) {
        // Without the parameter each weight is 1, which makes the result a plain sum of the
        // inputs.
        block[k] = parameter != nullptr ? parameter[k] : 1.0f;
    }
    return block;
}

// The weights object.

int32_t PMorphModifierWeightsUserDataObject::attributeWeightCount = 0;

static const PAttributeDescriptor weightsAttributes[] = {
    {"weightCount", &PMorphModifierWeightsUserDataObject::attributeWeightCount, ATTRIBUTE_INT},
};

PElementType PMorphModifierWeightsUserDataObject::staticType(
    "MORPHMODIFIERWEIGHTS", &PObject::createFunction<PMorphModifierWeightsUserDataObject>,
    &PObject::staticType, weightsAttributes);
// Has no create function: it only marks the element around the values, and load recognises it by
// address.
PElementType PMorphModifierWeightsUserDataObject::weightsType("WEIGHTS", nullptr, nullptr, nullptr, 0);

PMorphModifierWeightsUserDataObject::~PMorphModifierWeightsUserDataObject() {
    PMemory::free(weights);
}

// Keeps the leading weights and sets new ones to 0: going from {0.5, 0.25} to four gives {0.5,
// 0.25, 0, 0}. The old array is freed only after the new one is filled, so running out of memory
// leaves the object unchanged.
PResult PMorphModifierWeightsUserDataObject::setWeightCount(uint32_t count) {
    if (count == weightCount) {
        return PE_NO_ERROR;
    }
    float* grown = nullptr;
    if (count != 0) {
        grown = (float*)PMemory::allocate((size_t)count * sizeof(float));
        if (grown == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        const uint32_t kept = count < weightCount ? count : weightCount;
        for (uint32_t i = 0; i < count; i++) {
            grown[i] = i < kept ? weights[i] : 0.0f;
        }
    }
    PMemory::free(weights);
    weights = grown;
    weightCount = count;
    return PE_NO_ERROR;
}

PResult PMorphModifierWeightsUserDataObject::load(PParser* parser) {
    int32_t claimed = 0;
    if (!parser->getAttribute(attributeWeightCount, &claimed) || claimed < 0) {
        return PE_CORRUPT_DATA;
    }
    // The old weights go first, so a failure from here on leaves the object with no weights
    // instead of stale ones.
    PResult result = setWeightCount(0);
    if (result == PE_NO_ERROR) {
        result = PObject::load(parser);
    }
    // A count of 0 ends here, as save writes no weights element for an empty array.
    if (result != PE_NO_ERROR || claimed == 0) {
        return result;
    }
    if (parser->getCurrentElement() != &weightsType) {
        return PE_CORRUPT_DATA;
    }
    // The array grows as values arrive: a count the file does not back is never allocated.
    constexpr size_t FIRST_PIECE = 256;
    const PDataTypeInfo* floatType = getDataTypeInfo(DATA_TYPE_FLOAT);
    // Values are collected outside the object, which takes them over only once all have been read.
    PArray<uint8_t> bytes;
    result = readClaimedCount(bytes, (uint64_t)claimed, sizeof(float), FIRST_PIECE, [&](uint8_t* into, size_t n) {
        return parser->readValues(floatType, into, (uint32_t)n);
    });
    if (result != PE_NO_ERROR) {
        return result == PE_OUT_OF_MEMORY ? result : PE_CORRUPT_DATA;
    }
    result = setWeightCount((uint32_t)claimed);
    if (result != PE_NO_ERROR) {
        return result;
    }
    std::memcpy(weights, bytes.data(), (size_t)claimed * sizeof(float));
    parser->skipChildElement();
    return PE_NO_ERROR;
}

PResult PMorphModifierWeightsUserDataObject::save(PParser* writer) const {
    const int32_t count = (int32_t)weightCount;
    // Written even when the count is 0, because load rejects data without this attribute.
    PResult result = writer->writeAttribute(attributeWeightCount, ATTRIBUTE_INT, &count);
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    if (result == PE_NO_ERROR && weightCount != 0) {
        result = writer->beginElement(&weightsType);
        if (result == PE_NO_ERROR) {
            result = writer->writeValues(getDataTypeInfo(DATA_TYPE_FLOAT), weights, weightCount);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endElement(&weightsType);
        }
    }
    return result;
}

PResult PMorphModifierWeightsUserDataObject::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PMorphModifierWeightsUserDataObject* copy = castTo<PMorphModifierWeightsUserDataObject>(target);
    // A target of another type gets only the base copy, and the base result is returned.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // The target gets an array of its own, so later changes to either object do not reach the
    // other.
    result = copy->setWeightCount(weightCount);
    if (result == PE_NO_ERROR && weightCount != 0) {
        std::memcpy(copy->weights, weights, (size_t)weightCount * sizeof(float));
    }
    return result;
}

} // namespace VRDX

/*
 * Stores the kind, colour, attenuation and cone angles of a light, moves them to and from scene
 * files, and picks the lights nearest to a point. Loading and saving handle the light's own
 * attributes first and then pass on to PNode, while copying runs the PNode part first. The
 * nearest-light selection is independent of any one node and works only on arrays supplied by the
 * caller.
 */
#include "engine/scene/nodes/PLightNode.h"

#include <cstring>
#include <limits>

#include "engine/core/database/PParser.h"
#include "engine/scene/nodes/PRootNode.h"

namespace VRDX {

int32_t PLightNode::attributeType = 0;
int32_t PLightNode::attributeColor = 0;
int32_t PLightNode::attributeAttenuation = 0;
int32_t PLightNode::attributeInnerConeAngle = 0;
int32_t PLightNode::attributeOuterConeAngle = 0;

static const PAttributeDescriptor lightAttributes[] = {
    {"type", &PLightNode::attributeType, ATTRIBUTE_TEXT},
    {"color", &PLightNode::attributeColor, ATTRIBUTE_FLOAT4},
    {"attenuation", &PLightNode::attributeAttenuation, ATTRIBUTE_FLOAT3},
    {"innerConeAngle", &PLightNode::attributeInnerConeAngle, ATTRIBUTE_FLOAT},
    {"outerConeAngle", &PLightNode::attributeOuterConeAngle, ATTRIBUTE_FLOAT},
};

PElementType PLightNode::staticType("LIGHTNODE", &PObject::createFunction<PLightNode>, &PNode::staticType,
                                    lightAttributes);

// The index is the stored kind, so the order has to follow PLightKind. The literal 4 in
// getKindName and loadNodeStart is the length of this table and must change with it.
static const char* const kindNames[] = {"point", "directional", "ambient", "spot"};

// The PNode part is still alive while this body runs, so the parent chain can be walked. The walk
// goes on past the first root, since roots may be nested and each would otherwise keep a dangling
// pointer.
PLightNode::~PLightNode() {
    for (PNode* above = getParent(); above != nullptr; above = above->getParent()) {
        if (PRootNode* root = castTo<PRootNode>(above)) {
            (void)root->removeLight(this);
        }
    }
}

const char* PLightNode::getKindName(uint32_t kind) {
    return kind < 4 ? kindNames[kind] : nullptr;
}

PResult PLightNode::loadNodeStart(PParser* parser) {
    const char* text = nullptr;
    if (!parser->readStringAttribute(attributeType, &text)) {
        return PE_CORRUPT_DATA;
    }
    // 4 is one past the last index and marks that no name has matched.
    uint32_t found = 4;
    for (uint32_t i = 0; i < 4; i++) {
        if (std::strcmp(text, kindNames[i]) == 0) {
            found = i;
        }
    }
    if (found == 4) {
        return PE_CORRUPT_DATA;
    }
    kind = found;
    float values[4];
    if (!parser->getAttribute(attributeColor, values)) {
        return PE_CORRUPT_DATA;
    }
    color = PVector4(values[0], values[1], values[2], values[3]);
    // Optional, unlike the colour: when it is absent the attenuation keeps its current value.
    if (parser->getAttribute(attributeAttenuation, values)) {
        attenuation = PVector3(values[0], values[1], values[2]);
    }
    parser->getAttribute(attributeInnerConeAngle, &innerConeAngle);
    parser->getAttribute(attributeOuterConeAngle, &outerConeAngle);
    return PNode::loadNodeStart(parser);
}

// Each write runs only if the one before succeeded, so the first error is the one returned.
PResult PLightNode::saveNodeStart(PParser* writer) const {
    PResult result = PE_NO_ERROR;
    if (const char* name = getKindName(kind)) {
        result = writer->writeAttribute(attributeType, ATTRIBUTE_TEXT, name);
    }
    if (result == PE_NO_ERROR) {
        const float values[4] = {color.x, color.y, color.z, color.w};
        result = writer->writeAttribute(attributeColor, ATTRIBUTE_FLOAT4, values);
    }
    if (result == PE_NO_ERROR) {
        const float values[3] = {attenuation.x, attenuation.y, attenuation.z};
        result = writer->writeAttribute(attributeAttenuation, ATTRIBUTE_FLOAT3, values);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeInnerConeAngle, ATTRIBUTE_FLOAT, &innerConeAngle);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeOuterConeAngle, ATTRIBUTE_FLOAT, &outerConeAngle);
    }
    return result == PE_NO_ERROR ? PNode::saveNodeStart(writer) : result;
}

PResult PLightNode::copyNodeStart(PNode* target, PLinkHandler* handler) const {
    const PResult result = PNode::copyNodeStart(target, handler);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The cast is unchecked, so target has to be a light node.
    PLightNode* clone = static_cast<PLightNode*>(target);
    clone->kind = kind;
    clone->color = color;
    clone->attenuation = attenuation;
    clone->innerConeAngle = innerConeAngle;
    clone->outerConeAngle = outerConeAngle;
    return PE_NO_ERROR;
}

void PLightNode::setColor(const float* rgba) {
    if (rgba != nullptr) {
        color = PVector4(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
}

void PLightNode::setColor(float red, float green, float blue) {
    // The current alpha is read before the assignment replaces the vector.
    color = PVector4(red, green, blue, color.w);
}

uint32_t PLightNode::setKind(uint32_t newKind) {
    const uint32_t previous = kind;
    kind = newKind;
    return previous;
}

void PLightNode::setAttenuation(float constant, float linear, float quadratic) {
    attenuation = PVector3(constant, linear, quadratic);
}

// Keeps the output arrays sorted by insertion, without allocating. Both must have room for
// maxCount entries, and the world matrices are read as they stand, so they should be up to date.
// With maxCount 2 and squared distances 9, 4, 4, the first light takes slot 0, the second pushes
// it to slot 1, and the third stops at slot 1 and drops the 9.
void PLightNode::selectNearestLights(const PVector3& point, uint32_t maxCount, uint32_t lightCount,
                                     PLightNode* const* lights, PLightNode** outLights,
                                     float* outDistancesSquared) {
    for (uint32_t i = 0; i < maxCount; i++) {
        outDistancesSquared[i] = std::numeric_limits<float>::max();
        outLights[i] = nullptr;
    }
    if (lightCount <= maxCount) {
        for (uint32_t i = 0; i < lightCount; i++) {
            outLights[i] = lights[i];
        }
        return;
    }
    for (uint32_t i = 0; i < lightCount; i++) {
        const PVector3 offset = lights[i]->getWorldMatrix().getCol(3).getXYZ() - point;
        const float d = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        uint32_t slot = 0;
        // An equal distance moves on to the next slot, which keeps the earlier light first. The
        // negated test also moves past every slot when d is NaN, so such a light is not selected.
        while (slot < maxCount && !(outDistancesSquared[slot] > d)) {
            slot++;
        }
        // Also taken for every light when maxCount is 0, before maxCount - 1 below could wrap
        // round.
        if (slot == maxCount) {
            continue;
        }
        // Shifts from the back so that no entry is overwritten before it is moved; the farthest
        // one falls off the end.
        for (uint32_t j = maxCount - 1; j > slot; j--) {
            outDistancesSquared[j] = outDistancesSquared[j - 1];
            outLights[j] = outLights[j - 1];
        }
        outDistancesSquared[slot] = d;
        outLights[slot] = lights[i];
    }
}

} // namespace VRDX

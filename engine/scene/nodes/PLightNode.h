#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "engine/scene/math/PVector4.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

// The kinds of light, as stored in a light node and named by its `type` attribute.
enum PLightKind : uint32_t {
    LIGHT_POINT = 0,       // "point"
    LIGHT_DIRECTIONAL = 1, // "directional"
    LIGHT_AMBIENT = 2,     // "ambient"
    LIGHT_SPOT = 3,        // "spot"
};

/*
===============================================================================

    PLightNode

    A light placed by its world matrix: its position is the world
    translation (column 3), its direction the world z axis (column 2). It
    has a colour (red, green, blue, alpha; 0.5 each by default),
    attenuation factors (constant, linear, quadratic; 1, 0, 0), a kind
    (point, directional, ambient, spot) and the cone angles of a spot
    light (inner 0, outer 45). Every root node above a light lists it
    (PRootNode); the light leaves those lists when it is destroyed.

    Scene files (LIGHTNODE, under NODE): `type` (required, one of "point",
    "directional", "ambient", "spot", exactly as written: any other text,
    "Point" included, fails the load with PE_CORRUPT_DATA), `color`
    (required, four floats), `attenuation` (three floats),
    `innerConeAngle`, `outerConeAngle`; then the node part.

    selectNearestLights picks the lights a renderer enables for one drawn
    node: the n nearest to a point, nearest first, the earlier light first
    among equal distances; with no more lights than n, all of them in
    their own order.

===============================================================================
*/
class PLightNode : public PNode {
public:
    PLightNode(PDatabase* database, const char* id) : PNode(database, id) {}
    ~PLightNode() override; // leaves the light list of every root node above it

    PElementType* getType() const override { return &staticType; }
    PResult loadNodeStart(PParser* parser) override;
    PResult saveNodeStart(PParser* writer) const override;
    PResult copyNodeStart(PNode* clone, PLinkHandler* handler) const override;

    void setColor(const float* rgba);                  // null leaves the colour unchanged
    void setColor(float red, float green, float blue); // alpha unchanged
    const PVector4& getColor() const { return color; }
    uint32_t setKind(uint32_t newKind); // the previous kind
    uint32_t getKind() const { return kind; }
    void setAttenuation(float constant, float linear, float quadratic);
    const PVector3& getAttenuation() const { return attenuation; }
    void setInnerConeAngle(float angle) { innerConeAngle = angle; }
    void setOuterConeAngle(float angle) { outerConeAngle = angle; }
    float getInnerConeAngle() const { return innerConeAngle; }
    float getOuterConeAngle() const { return outerConeAngle; }

    static const char* getKindName(uint32_t kind); // null outside the four kinds

    // Fills outLights[0..maxCount) and outDistancesSquared[0..maxCount) with the maxCount lights of
    // lights[0..lightCount) nearest to point (squared distances to their world translations), nearest
    // first; unused slots hold null and the largest float. With lightCount <= maxCount every light is
    // taken in order and the distances stay at the largest float.
    static void selectNearestLights(const PVector3& point, uint32_t maxCount, uint32_t lightCount,
                                    PLightNode* const* lights, PLightNode** outLights,
                                    float* outDistancesSquared);

    static PElementType staticType; // "LIGHTNODE"
    static int32_t attributeType;
    static int32_t attributeColor;
    static int32_t attributeAttenuation;
    static int32_t attributeInnerConeAngle;
    static int32_t attributeOuterConeAngle;

private:
    PVector4 color = PVector4(0.5f, 0.5f, 0.5f, 0.5f);
    PVector3 attenuation = PVector3(1.0f, 0.0f, 0.0f);
    uint32_t kind = LIGHT_POINT;
    float innerConeAngle = 0.0f;
    float outerConeAngle = 45.0f;
};

} // namespace VRDX

#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"

namespace VRDX {

/*
===============================================================================

    PRenderDataType

    What a stream of vertex or index data means (positions, normals,
    texture coordinates, indices ...). Records are identified by their
    address: once a stream holds one, code compares pointers, never names.

    The engine's records are static objects below. registerEngineTypes
    registers them at start-up; "VertexIndexWithRestart" is left out, so it
    cannot be found by name and code that uses it refers to the record.
    Plug-ins register further records the same way. The list is newest
    first and find takes the first match, so the registration order
    decides which record a name finds.

    perInstance: streams of such a type supply one value per repetition of
    a repeated draw instead of one per vertex, and are left out of the
    vertex-count check of render stream instances. No engine record has it.

===============================================================================
*/
class PRenderDataType {
public:
    constexpr explicit PRenderDataType(const char* name, uint8_t perInstance = 0)
        : name(name), perInstance(perInstance) {}
    PRenderDataType(const PRenderDataType&) = delete;
    PRenderDataType& operator=(const PRenderDataType&) = delete;

    const char* getName() const { return name; }
    bool isPerInstance() const { return perInstance != 0; }
    PRenderDataType* getNext() const { return next; }

    // PE_INSUFFICIENT_DATA without a name, PE_DUPLICATE_NAME the name is registered
    static PResult registerType(PRenderDataType* type);
    static void unregisterType(PRenderDataType* type);  // nothing when it is not listed
    static PRenderDataType* find(const char* name);     // exact match; null for null or none
    static PRenderDataType* getFirst();
    static PResult registerEngineTypes(); // the engine's records in start-up order; 0

    static PRenderDataType vertex;
    static PRenderDataType normal;
    static PRenderDataType st;
    static PRenderDataType lightMapST;
    static PRenderDataType color;
    static PRenderDataType tangent;
    static PRenderDataType binormal;
    static PRenderDataType triangleVertexIndex;
    static PRenderDataType triangleEdgeIndex;
    static PRenderDataType edgeVertexIndex;
    static PRenderDataType edgeFaceIndex;
    static PRenderDataType boundaryTriangleVertexIndex;
    static PRenderDataType vertexIndex;
    static PRenderDataType vertexIndexWithRestart; // never registered
    static PRenderDataType none;                   // "NULL": the type of every unset stream
    static PRenderDataType worldVertex;
    static PRenderDataType worldNormal;
    static PRenderDataType screenVertex;
    static PRenderDataType skinnableVertex;
    static PRenderDataType skinnableNormal;
    static PRenderDataType skinnableTangent;
    static PRenderDataType skinnableBinormal;
    static PRenderDataType skinWeights;
    static PRenderDataType skinIndices;

private:
    const char* name;
    PRenderDataType* next = nullptr;
    uint8_t perInstance;

    static PRegistry<PRenderDataType, &PRenderDataType::next, &PRenderDataType::name> registry;
};

} // namespace VRDX

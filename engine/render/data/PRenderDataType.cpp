/*
 * Defines the engine's data type records and the one registry that lists them. Registering,
 * removing and finding are passed straight to that registry, which chains the records through
 * their own next field. registerEngineTypes fills it at start-up, in an order that decides what a
 * walk from getFirst meets first.
 */
#include "engine/render/data/PRenderDataType.h"

namespace VRDX {

// constinit makes the compiler build these records, so code running during static initialisation
// can already take their address or read their name. The constructor keeps the name pointer
// without copying, which a string literal outlives.
constinit PRenderDataType PRenderDataType::vertex("Vertex");
constinit PRenderDataType PRenderDataType::normal("Normal");
constinit PRenderDataType PRenderDataType::st("ST");
constinit PRenderDataType PRenderDataType::lightMapST("LightMapST");
constinit PRenderDataType PRenderDataType::color("Color");
constinit PRenderDataType PRenderDataType::tangent("Tangent");
constinit PRenderDataType PRenderDataType::binormal("Binormal");
constinit PRenderDataType PRenderDataType::triangleVertexIndex("TriangleVertexIndex");
constinit PRenderDataType PRenderDataType::triangleEdgeIndex("TriangleEdgeIndex");
constinit PRenderDataType PRenderDataType::edgeVertexIndex("EdgeVertexIndex");
constinit PRenderDataType PRenderDataType::edgeFaceIndex("EdgeFaceIndex");
constinit PRenderDataType PRenderDataType::boundaryTriangleVertexIndex("BoundaryTriangleVertexIndex");
constinit PRenderDataType PRenderDataType::vertexIndex("VertexIndex");
constinit PRenderDataType PRenderDataType::vertexIndexWithRestart("VertexIndexWithRestart");
constinit PRenderDataType PRenderDataType::none("NULL");
constinit PRenderDataType PRenderDataType::worldVertex("WorldVertex");
constinit PRenderDataType PRenderDataType::worldNormal("WorldNormal");
constinit PRenderDataType PRenderDataType::screenVertex("ScreenVertex");
constinit PRenderDataType PRenderDataType::skinnableVertex("SkinnableVertex");
constinit PRenderDataType PRenderDataType::skinnableNormal("SkinnableNormal");
constinit PRenderDataType PRenderDataType::skinnableTangent("SkinnableTangent");
constinit PRenderDataType PRenderDataType::skinnableBinormal("SkinnableBinormal");
constinit PRenderDataType PRenderDataType::skinWeights("SkinWeights");
constinit PRenderDataType PRenderDataType::skinIndices("SkinIndices");

// Works on the next and name members of the records themselves. A listed record must therefore
// stay alive and in place until it is unregistered.
constinit PRegistry<PRenderDataType, &PRenderDataType::next, &PRenderDataType::name>
    PRenderDataType::registry;

PResult PRenderDataType::registerType(PRenderDataType* type) {
    return registry.add(type);
}

// The result is dropped, so a caller is not told whether the record was listed.
void PRenderDataType::unregisterType(PRenderDataType* type) {
    (void)registry.remove(type);
}

PRenderDataType* PRenderDataType::find(const char* wanted) {
    return registry.find(wanted);
}

PRenderDataType* PRenderDataType::getFirst() {
    return registry.getFirst();
}

PResult PRenderDataType::registerEngineTypes() {
    // "NULL" last: it heads the list once start-up is done, and plug-in types go in front of it.
    PRenderDataType* const order[] = {
        &screenVertex,
        &worldVertex,
        &worldNormal,
        &skinnableVertex,
        &skinnableNormal,
        &skinnableTangent,
        &skinnableBinormal,
        &skinWeights,
        &skinIndices,
        &vertex,
        &normal,
        &lightMapST,
        &st,
        &color,
        &tangent,
        &binormal,
        &triangleVertexIndex,
        &triangleEdgeIndex,
        &edgeVertexIndex,
        &edgeFaceIndex,
        &boundaryTriangleVertexIndex,
        &vertexIndex,
        &none,
    };
    // Results are ignored, so a name that is already taken does not stop the rest, and the
    // function still reports PE_NO_ERROR. A second call finds the names registered and adds
    // nothing. With the newest first, a walk after start-up meets "NULL", then "VertexIndex".
    for (PRenderDataType* type : order) {
        (void)registerType(type);
    }
    return PE_NO_ERROR;
}

} // namespace VRDX

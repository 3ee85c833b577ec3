#include "engine/render/data/PRenderDataType.h"

#include <cstring>

namespace VRDX {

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

static PRenderDataType* firstType = nullptr;

PResult PRenderDataType::registerType(PRenderDataType* type) {
    if (type->name == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    if (find(type->name) != nullptr) {
        return PE_DUPLICATE_NAME;
    }
    type->next = firstType;
    firstType = type;
    return PE_NO_ERROR;
}

void PRenderDataType::unregisterType(PRenderDataType* type) {
    for (PRenderDataType** link = &firstType; *link != nullptr; link = &(*link)->next) {
        if (*link == type) {
            *link = type->next;
            type->next = nullptr;
            return;
        }
    }
}

PRenderDataType* PRenderDataType::find(const char* wanted) {
    if (wanted == nullptr) {
        return nullptr;
    }
    for (PRenderDataType* type = firstType; type != nullptr; type = type->next) {
        if (std::strcmp(type->name, wanted) == 0) {
            return type;
        }
    }
    return nullptr;
}

PRenderDataType* PRenderDataType::getFirst() {
    return firstType;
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
    for (PRenderDataType* type : order) {
        (void)registerType(type);
    }
    return PE_NO_ERROR;
}

} // namespace VRDX

#pragma once

#include "engine/core/database/PDatabase.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PUtilityCg.h"

namespace VRDX::Tools {

// A one-pass shader group over two programs made from Cg source texts: the vertex program vertexId, the
// fragment program fragmentId and the group groupId, made in that order; null when one of them cannot be
// made. The content tool's scenes make their looks with it.
inline PShaderGroup* addProgramGroup(PDatabase* database, const char* groupId, const char* vertexId,
                                     const char* vertexText, const char* fragmentId,
                                     const char* fragmentText) {
    PShaderProgram* vertex = PUtilityCg::createProgramWithCode(
        database, vertexId, vertexText, nullptr, PShaderProgramCode::PROFILE_ANY,
        PShaderProgramCode::KIND_VERTEX, &PShaderProgramCodeType::cgSource, nullptr, 0);
    PShaderProgram* fragment = PUtilityCg::createProgramWithCode(
        database, fragmentId, fragmentText, nullptr, PShaderProgramCode::PROFILE_ANY,
        PShaderProgramCode::KIND_FRAGMENT, &PShaderProgramCodeType::cgSource, nullptr, 0);
    if (vertex == nullptr || fragment == nullptr) {
        return nullptr;
    }
    return Extra::createShaderGroup(vertex, fragment, database, groupId, nullptr);
}

} // namespace VRDX::Tools

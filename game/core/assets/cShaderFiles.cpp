/*
 * Builds the source and compiled paths of a shader file and leaves the loading to PUtilityCg.
 */
#include "game/core/assets/cShaderFiles.h"

#include <cstdio>

#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PUtilityCg.h"

VRDX::PShaderProgram* LoadGameProgram(VRDX::PDatabase* database, const char* id, const char* file, uint32_t kind,
                                      VRDX::PResult* result) {
    using namespace VRDX;
    char source[256];
    char compiled[256];
    const int sourceLength = std::snprintf(source, sizeof(source), "ASSETS/GAMEDATA/SHADERS/%s", file);
    const int compiledLength = std::snprintf(compiled, sizeof(compiled), "ASSETS/GAMEDATA/SHADERS/COMPILED/%sPO", file);
    // snprintf returns the full length even when it cuts the text. The compiled path adds 35
    // characters, so a 220-character name just fits (255 and the terminator) and 221 is refused.
    if (sourceLength < 0 || (size_t)sourceLength >= sizeof(source) || compiledLength < 0 ||
        (size_t)compiledLength >= sizeof(compiled)) {
        *result = PE_INVALID_VALUE;
        return nullptr;
    }
    return PUtilityCg::createShaderProgram(database, id, source, compiled, kind, result);
}
